// The pane base with a small pane of the Line Properties template, on page
// views that answer focus and Undo as the test says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

#include "dialogs/property_pane.h"
#include "platform/tool_frame.h"
#include "resources/dialogs/dialog_ids.h"
#include "views/text_view.h"

namespace {

// A page view reduced to what the pane asks of its target: whether it has the keyboard focus,
// whether Undo is available, and running Undo. Commands other than Undo still go to cTextView, so
// the tests control these answers without changing the rest of the view.
class FakeView final : public cTextView {
public:
    bool HasKeyboardFocus() const override { return focused; }
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override {
        if (id != kUndoCommand) return cTextView::DoCommand(id, parameter);
        ++undos;
        return true;
    }
    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                 unsigned char* text) override {
        if (id != kUndoCommand) return cTextView::GetCommandState(id, enabled, usesCheck, mark, text);
        // The answer is read from canUndo at each call, so a test can switch Undo off between two
        // questions to the same pane.
        enabled = canUndo;
        return 0;
    }
    bool focused = false;
    bool canUndo = true;
    int undos = 0;
};

// Applies by counting; Load answers what the test sets, and may refresh
// itself from inside an apply as a selection change would.
class TestPane final : public cPropertyPane, public platform::ToolFrameListener {
public:
    // The base is constructed before the frame member, so at that point it is handed only the
    // address. CreatePane has to wait for the constructor body, where the frame exists.
    explicit TestPane(bool keep) : cPropertyPane(kLinePropertiesDialog, &frame, keep), frame(*this, "Pane") {
        EXPECT_TRUE(CreatePane());
    }
    void OnItem(std::uint32_t, void*) override {}
    // Returning true lets the close go ahead, so one request is followed by OnFrameDestroyed.
    bool OnFrameCloseRequest() override {
        ++closeRequests;
        return true;
    }
    // Only a flag is set here. The pane object outlives its frame, which lets the tests read the
    // counters after a close.
    void OnFrameDestroyed() override { frameGone = true; }

    platform::ToolFrame frame;
    bool hasSelection = true;
    bool refreshDuringApply = false;
    int applies = 0, loads = 0, focusMoves = 0, closeRequests = 0;
    bool frameGone = false;

protected:
    bool Load() override {
        ++loads;
        return hasSelection;
    }
    // With refreshDuringApply set, the selection vanishes and Refresh runs while Apply is still on
    // the stack. Load then answers false inside the pane's own apply, where destroying the frame
    // would pull it from under the running call.
    void DoApply() override {
        ++applies;
        if (refreshDuringApply) {
            hasSelection = false;
            Refresh();
        }
    }
    void FocusTarget() override { ++focusMoves; }
};

// The pane's window is made before the frame hosts it: build in that order.
std::unique_ptr<TestPane> MakePane(bool keep) {
    auto pane = std::make_unique<TestPane>(keep);
    pane->frame.Show(true);
    pane->Window()->Show(true);
    return pane;
}

}  // namespace

TEST(PropertyPane, ApplyRefusesWhatItMust) {
    // The first two flags describe the view, the next two are the arguments of Apply. A focused
    // view stops the apply only when checkFocus is set: the second row expects 0 applies, the
    // third 1. A refused apply moves no focus either, as the last row shows with refocus set and
    // no target.
    const struct {
        const char* name;
        bool target, viewFocused, checkFocus, refocus;
        int applies, focusMoves;
    } cases[] = {
        {"applies and refocuses", true, false, true, true, 1, 1},
        {"view focused, checked", true, true, true, false, 0, 0},
        {"view focused, unchecked", true, true, false, true, 1, 1},
        {"no refocus", true, false, true, false, 1, 0},
        {"no target", false, false, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        FakeView view;
        view.focused = c.viewFocused;
        auto pane = MakePane(false);
        if (c.target) pane->SetTarget(&view);
        pane->Apply(c.checkFocus, c.refocus);
        EXPECT_EQ(pane->applies, c.applies) << c.name;
        EXPECT_EQ(pane->focusMoves, c.focusMoves) << c.name;
        // The lock must be back at 0 on the refused paths as well as after a completed apply; a
        // count left behind would make later refreshes believe they run inside an apply.
        EXPECT_EQ(pane->ApplyLock(), 0) << c.name;
    }
}

TEST(PropertyPane, NothingToShowClosesOrHides) {
    // An empty Load destroys the frame unless the pane is kept or the refresh comes from inside an
    // apply. In those two cases the pane drops its target and hides its window instead.
    const struct {
        const char* name;
        bool keep, duringApply;
        bool closed;
    } cases[] = {
        {"closes", false, false, true},
        {"keeps when asked", true, false, false},
        {"hides inside its own apply", false, true, false},
    };
    for (const auto& c : cases) {
        FakeView view;
        auto pane = MakePane(c.keep);
        // Load still answers true here, so the target sticks. The selection is taken away only
        // afterwards, which makes the later refresh the step under test.
        pane->SetTarget(&view);
        ASSERT_EQ(pane->Target(), &view);
        if (c.duringApply) {
            pane->refreshDuringApply = true;
            pane->Apply(false, false);
        } else {
            pane->hasSelection = false;
            pane->Refresh();
        }
        EXPECT_EQ(pane->frameGone, c.closed) << c.name;
        if (!c.closed) {
            EXPECT_EQ(pane->Target(), nullptr) << c.name;
            EXPECT_FALSE(pane->Window()->IsShown()) << c.name;
        }
    }
    // No event loop runs in the test body, so deletions posted with deleteLater are delivered here
    // explicitly rather than spilling into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PropertyPane, TargetClosingIgnoresOtherViews) {
    FakeView view, other;
    auto pane = MakePane(true);
    pane->SetTarget(&view);
    // A view that is not the target may close without any effect. Closing the target itself clears
    // the pointer, so the pane does not hold a view that is going away; being a kept pane, it
    // leaves its frame alone.
    pane->TargetClosing(&other);
    EXPECT_EQ(pane->Target(), &view);
    pane->TargetClosing(&view);
    EXPECT_EQ(pane->Target(), nullptr);
    EXPECT_FALSE(pane->frameGone);
}

TEST(PropertyPane, KeysApplyCloseAndUndoThroughTheTarget) {
    FakeView view;
    auto pane = MakePane(true);
    platform::Dialog& w = *pane->Window();
    pane->SetTarget(&view);
    // The keys are sent from inside an edit field, where Return and Ctrl+Z could otherwise be
    // taken by the control itself.
    w.FocusItem(kRuleWidthItem);
    ASSERT_TRUE(w.UserKey("Return"));
    EXPECT_EQ(pane->applies, 1);
    EXPECT_EQ(pane->focusMoves, 1);
    ASSERT_TRUE(w.UserKey("Ctrl+Z"));  // the target's Undo, not the edit's
    EXPECT_EQ(view.undos, 1);
    EXPECT_TRUE(pane->UndoEnabled());
    // The same pane changes its answer without a refresh, so UndoEnabled has to ask the target
    // each time and not remember an earlier state.
    view.canUndo = false;
    EXPECT_FALSE(pane->UndoEnabled());
    ASSERT_TRUE(w.UserKey("Escape"));  // closes also a pane kept when empty
    EXPECT_EQ(pane->closeRequests, 1);
    EXPECT_TRUE(pane->frameGone);

    // With no target, Undo reports failure and disabled. Return is still consumed by the pane, but
    // nothing is applied.
    auto lone = MakePane(false);
    EXPECT_FALSE(lone->DoUndo());
    EXPECT_FALSE(lone->UndoEnabled());
    lone->Window()->FocusItem(kRuleWidthItem);
    ASSERT_TRUE(lone->Window()->UserKey("Return"));
    EXPECT_EQ(lone->applies, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PropertyPane, APressOnThePaneRaisesTheClickFlagWhileItIsHandled) {
    auto pane = MakePane(false);
    QWidget* frame = nullptr;
    // The frame's widget is found by its title among Qt's top-level widgets. The visibility test
    // skips hidden frames with the same title.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "Pane" && top->isVisible()) frame = top;
    ASSERT_NE(frame, nullptr);
    // childAt gives null where no child lies, hence the assertion before the press is sent to it.
    QWidget* child = frame->childAt(frame->width() / 2, 5);
    ASSERT_NE(child, nullptr);

    // The filter records the flag at the moment the press reaches the child and returns false, so
    // the event goes on to its normal handling.
    struct Seen : QObject {
        bool flagAtPress = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) flagAtPress = PaneClickFlag();
            return false;
        }
    } seen;
    child->installEventFilter(&seen);
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, child->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(child, &press);
    EXPECT_TRUE(seen.flagAtPress);
    // The flag has to be down only after the pending events have run, not as soon as sendEvent
    // returns.
    QApplication::processEvents();
    EXPECT_FALSE(PaneClickFlag());
    child->removeEventFilter(&seen);
}

// Concrete panes delete themselves when their frame goes, which happens
// inside the pane's own key handling.
TEST(PropertyPane, APaneThatDeletesItselfOnEscapeLeavesNothingBehind) {
    struct SelfDeleting final : cPropertyPane, platform::ToolFrameListener {
        explicit SelfDeleting(bool* gone) : cPropertyPane(kLinePropertiesDialog, &frame, false), frame(*this, "Pane"), gone_(gone) {
            EXPECT_TRUE(CreatePane());
        }
        void OnItem(std::uint32_t, void*) override {}
        bool OnFrameCloseRequest() override { return true; }
        void OnFrameDestroyed() override {
            *gone_ = true;
            // The flag belongs to the test and is written before the delete, because no member may
            // be touched once the object is gone.
            delete this;
        }
        platform::ToolFrame frame;
        bool* gone_;
    };
    bool gone = false;
    // The pane is held by a plain pointer because it deletes itself in OnFrameDestroyed; an owning
    // pointer would delete it a second time.
    auto* pane = new SelfDeleting(&gone);
    pane->frame.Show(true);
    pane->Window()->Show(true);
    QApplication::processEvents();
    pane->Window()->FocusItem(kRuleWidthItem);
    // The key call starts in the pane's window and must still return normally although the pane is
    // destroyed during it. After this line the pointer is dangling, so only the local flag is
    // read.
    ASSERT_TRUE(pane->Window()->UserKey("Escape"));
    EXPECT_TRUE(gone);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
