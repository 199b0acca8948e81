#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "platform/input_state.h"
#include "toolbox/drag_ref.h"
#include "toolbox/link_ref.h"
#include "platform/windows.h"
#include "views/frame_actions.h"
#include "views/frame_geometry.h"
#include "views/frame_pane.h"
#include "views/page_view.h"
#include "tests/app/frame_set_fixture.h"

namespace {

// A frame or pane as "WxH@X,Y", depth first, panes in brackets.
std::string Shape(const cFrameNode& node) {
    std::string text = std::to_string(node.width) + "x" + std::to_string(node.height) + "@" +
                       std::to_string(node.x) + "," + std::to_string(node.y);
    if (!node.pane) return text;
    text += "[";
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (i) text += " ";
        text += Shape(node.children[i]);
    }
    return text + "]";
}

std::vector<PPageView*> Frames(PFramePane& root) {
    std::vector<PPageView*> frames;
    cFrameIterator it(root);
    while (PPageView* view = it.Next()) frames.push_back(view);
    return frames;
}

std::string Name(const PPageView* view) {
    const unsigned char* name = view->FrameName();
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

platform::EventRecord At(int h, int v, bool control = false) {
    platform::EventRecord record;
    record.h = static_cast<std::int16_t>(h);
    record.v = static_cast<std::int16_t>(v);
    record.modifiers = control ? platform::kModifierControl : 0;
    return record;
}

class FrameSets : public FrameSetFixture {
protected:
    static PFramePane& Root(PHtmlDoc* document) { return *document->FrameSetRoot(); }
};

TEST_F(FrameSets, ThreeFramesAreLaidOutAndTheNoFramesPageWaits) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET COLS=\"25%,*\"><FRAME SRC=\"a.htm\" NAME=\"left\"><FRAMESET ROWS=\"120,*\">"
        "<FRAME SRC=\"b.htm\" NAME=\"top\" SCROLLING=\"no\"><FRAME SRC=\"c.htm\"></FRAMESET></FRAMESET>");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->FrameSetRoot(), nullptr);
    EXPECT_EQ(document->GetKind(), kFrameSetDocument);
    EXPECT_EQ(Shape(Root(document).Snapshot()), "804x604@0,0[200x604@0,0 600x604@204,0[600x120@0,0 600x480@0,124]]");
    const std::vector<PPageView*> frames = Frames(Root(document));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Name(frames[0]), "left");
    EXPECT_EQ(frames[1]->Scrolling(), 0);
    // A FRAME without a NAME ends up without one.
    EXPECT_EQ(Name(frames[2]), "");
    for (const PPageView* frame : frames) ASSERT_NE(frame->PageFile(), nullptr);
    EXPECT_EQ(document->FindFrameByName(reinterpret_cast<const unsigned char*>("\x03TOP")), frames[1]);
    EXPECT_EQ(document->PageView(), frames[0]);
    // The NOFRAMES page and the grid as read stay with the no-frames window.
    ASSERT_NE(document->NoFramesWindow(), nullptr);
    EXPECT_EQ(document->NoFramesWindow()->Title(), "set.htm (No Frames)");
    EXPECT_EQ(document->NoFramesWindow()->GetShowState(), platform::kShowMinimized);
    EXPECT_NE(document->FrameSetGrid(), nullptr);
    // Resizing keeps the pixel frame and shares the rest by percentage.
    auto* sub = static_cast<QMdiSubWindow*>(document->GetFrame()->Widget());
    sub->resize(sub->size() + QSize(400, 100));
    QApplication::processEvents();
    EXPECT_EQ(Shape(Root(document).Snapshot()), "1204x704@0,0[300x704@0,0 900x704@304,0[900x120@0,0 900x580@0,124]]");
    // Closing the frame set closes the no-frames window with it.
    EXPECT_TRUE(document->GetFrame()->RequestClose());
    app_->Reap();
    EXPECT_TRUE(Open().empty());
}

TEST_F(FrameSets, AMissingFrameIsReportedOnceAndLeftEmpty) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET ROWS=\"*,*,*\"><FRAME SRC=\"gone.htm\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"also-gone.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    const std::vector<PPageView*> frames = Frames(Root(document));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0]->PageFile(), nullptr);
    EXPECT_NE(frames[1]->PageFile(), nullptr);
    EXPECT_EQ(frames[2]->PageFile(), nullptr);
    EXPECT_EQ(prompts_.boxes.size(), 1u);
}

TEST_F(FrameSets, TwoDimensionalGridsIterateRowByRow) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET ROWS=\"50%,50%\" COLS=\"50%,50%\"><FRAME NAME=\"n1\"><FRAME NAME=\"n2\"><FRAME NAME=\"n3\">"
        "<FRAME NAME=\"n4\"></FRAMESET>",
        404, 404);
    ASSERT_NE(document, nullptr);
    std::vector<std::string> names;
    for (const PPageView* frame : Frames(Root(document))) names.push_back(Name(frame));
    EXPECT_EQ(names, (std::vector<std::string>{"n1", "n2", "n3", "n4"}));
    EXPECT_EQ(Root(document).GetOrientation(), kFrameRows);
    EXPECT_EQ(Shape(Root(document).Snapshot()), "404x404@0,0[404x200@0,0[200x200@0,0 200x200@204,0] 404x200@0,204[200x200@0,0 200x200@204,0]]");
}

// Splits: the shape after the split, after Undo (as before) and after Redo.
TEST_F(FrameSets, SplitsAreUndoneAndRedoneWhole) {
    struct Case {
        const char* frameset;
        int frame;
        int direction;
        const char* split;
    } cases[] = {
        // 301 pixels side by side: 149 kept, 148 new.
        {"<FRAMESET COLS=\"301,*\"><FRAME><FRAME></FRAMESET>", 0, 0,
         "606x100@0,0[149x100@0,0 148x100@153,0 301x100@305,0]"},
        // 40 percent among columns: 20 and 20, no nested pane.
        {"<FRAMESET COLS=\"40%,*\"><FRAME><FRAME></FRAMESET>", 0, 0,
         "604x100@0,0[119x100@0,0 119x100@123,0 358x100@246,0]"},
        // Stacked in a pane of columns: a nested pane of 40 percent.
        {"<FRAMESET COLS=\"40%,*\"><FRAME><FRAME></FRAMESET>", 0, 1,
         "604x100@0,0[240x100@0,0[240x48@0,0 240x48@0,52] 360x100@244,0]"},
        // The only frame of a pane never nests.
        {"<FRAMESET ROWS=\"*\"><FRAME></FRAMESET>", 0, 1, "604x100@0,0[604x48@0,0 604x48@0,52]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameset);
        const int width = std::string(c.frameset).find("301") != std::string::npos ? 606 : 604;
        PHtmlDoc* document = OpenSet(c.frameset, width, 100);
        ASSERT_NE(document, nullptr);
        PFramePane& root = Root(document);
        const std::string before = Shape(root.Snapshot());
        PPageView* view = Frames(root)[static_cast<std::size_t>(c.frame)];
        view->SplitFrameCommand(c.direction == 1);
        EXPECT_EQ(Shape(root.Snapshot()), c.split);
        PCommonWindow* window = document->GetFrame();
        ASSERT_NE(window->GetLastAction(), nullptr);
        EXPECT_EQ(window->GetLastAction()->Code(), kActionSplitFrame);
        EXPECT_EQ(window->GetActiveView(), Frames(root)[static_cast<std::size_t>(c.frame) + 1]);
        ASSERT_TRUE(window->DoCommand(57643, 0));
        EXPECT_EQ(Shape(root.Snapshot()), before);
        EXPECT_EQ(window->GetActiveView(), view);
        EXPECT_GE(PendingFrameWindowCount(), 1u);
        ASSERT_TRUE(window->DoCommand(57643, 0));
        EXPECT_EQ(Shape(root.Snapshot()), c.split);
        EXPECT_TRUE(document->IsModified());
        app_->RunPeriodicTasks();
        EXPECT_EQ(PendingFrameWindowCount(), 0u);
        document->SetModified(false);
        for (PCommonView* each : document->Views()) each->SetChangeCount(0, false);
        window->SetChanged(false);
        ASSERT_TRUE(window->RequestClose());
        app_->Reap();
    }
}

TEST_F(FrameSets, RemovingOneOfTwoNestedFramesCollapsesThePane) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET COLS=\"25%,*\"><FRAME SRC=\"a.htm\"><FRAMESET ROWS=\"120,*\">"
        "<FRAME SRC=\"b.htm\"><FRAME SRC=\"c.htm\"></FRAMESET></FRAMESET>");
    ASSERT_NE(document, nullptr);
    PFramePane& root = Root(document);
    std::vector<PPageView*> frames = Frames(root);
    MakeFrameActive(frames[2], false);
    PFramePane* nested = PFramePane::PaneOf(frames[2]);
    ASSERT_NE(nested, &root);
    EXPECT_EQ(nested->RemoveChild(frames[2], true), nested);
    // The frame left stands where the nested pane stood, with its size.
    EXPECT_EQ(Shape(root.Snapshot()), "804x604@0,0[200x604@0,0 600x604@204,0]");
    EXPECT_EQ(PFramePane::PaneOf(frames[1]), &root);
    double size = 0;
    bool relative = false;
    frames[1]->GetFrameSize(size, relative);
    EXPECT_EQ(size, 75);
    EXPECT_TRUE(relative);
    // The removed frame had the active role: the first frame takes it.
    EXPECT_EQ(document->GetFrame()->GetActiveView(), frames[0]);
    EXPECT_EQ(document->GetActiveView(), frames[0]);
    EXPECT_EQ(Frames(root).size(), 2u);
    // Two removals before a tick both wait; the tick destroys both.
    EXPECT_EQ(root.RemoveChild(frames[1], true), frames[1]);
    EXPECT_EQ(PendingFrameWindowCount(), 2u);
    app_->RunPeriodicTasks();
    EXPECT_EQ(PendingFrameWindowCount(), 0u);
    EXPECT_EQ(Shape(root.Snapshot()), "804x604@0,0[804x604@0,0]");
}

// Border drags: live, with Control once at release, never past 10 pixels
// from the far edges, and Undo/Redo of the whole move.
TEST_F(FrameSets, BorderDragsMoveLiveOrOnceAndUndoWhole) {
    PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"25%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    PFramePane& root = Root(document);
    PCommonWindow* window = document->GetFrame();
    const std::string start = "804x604@0,0[200x604@0,0 600x604@204,0]";
    ASSERT_EQ(Shape(root.Snapshot()), start);

    root.PaneMouseMoved(At(201, 50));
    EXPECT_EQ(platform::CurrentCursor(), kColumnBorderCursor);
    root.PaneMouseMoved(At(100, 50));
    EXPECT_NE(platform::CurrentCursor(), kColumnBorderCursor);

    // Live: every step moves the border.
    root.PaneMouseDown(At(200, 50));
    root.PaneMouseMoved(At(215, 50));
    EXPECT_EQ(Shape(root.Snapshot()), "804x604@0,0[215x604@0,0 585x604@219,0]");
    root.PaneMouseUp(At(230, 50));
    const std::string moved = "804x604@0,0[230x604@0,0 570x604@234,0]";
    EXPECT_EQ(Shape(root.Snapshot()), moved);
    ASSERT_NE(window->GetLastAction(), nullptr);
    EXPECT_EQ(window->GetLastAction()->Code(), kActionFrameResize);
    ASSERT_TRUE(window->DoCommand(57643, 0));
    EXPECT_EQ(Shape(root.Snapshot()), start);
    ASSERT_TRUE(window->DoCommand(57643, 0));
    EXPECT_EQ(Shape(root.Snapshot()), moved);

    // Control: nothing moves until the release.
    root.PaneMouseDown(At(231, 50, true));
    root.PaneMouseMoved(At(300, 50, true));
    EXPECT_EQ(Shape(root.Snapshot()), moved);
    root.PaneMouseUp(At(300, 50, true));
    EXPECT_EQ(Shape(root.Snapshot()), "804x604@0,0[300x604@0,0 500x604@304,0]");

    // The far edge: the border stops 10 pixels short of it.
    root.PaneMouseDown(At(301, 50));
    root.PaneMouseMoved(At(793, 50));
    root.PaneMouseMoved(At(800, 50));
    root.PaneMouseUp(At(802, 50));
    EXPECT_EQ(Shape(root.Snapshot()), "804x604@0,0[793x604@0,0 7x604@797,0]");

    // A Control release outside the limit does nothing.
    root.PaneMouseDown(At(794, 50, true));
    root.PaneMouseMoved(At(5, 50, true));
    root.PaneMouseUp(At(5, 50, true));
    EXPECT_EQ(Shape(root.Snapshot()), "804x604@0,0[793x604@0,0 7x604@797,0]");

    // While the document previews no border drags and the cursor stays.
    document->TogglePreview();
    platform::SetCursor(platform::kCursorArrow);
    root.PaneMouseMoved(At(795, 50));
    EXPECT_EQ(platform::CurrentCursor(), platform::kCursorArrow);
    root.PaneMouseDown(At(795, 50));
    root.PaneMouseMoved(At(400, 50));
    root.PaneMouseUp(At(400, 50));
    EXPECT_EQ(Shape(root.Snapshot()), "804x604@0,0[793x604@0,0 7x604@797,0]");
}

}  // namespace

namespace {

// Saving a frame set writes its own file only: a frame's changed page keeps
// counting as changed, and the NOFRAMES page edited in its window is saved.
TEST_F(FrameSets, SavingTheFrameSetLeavesTheFramesChanges) {
    PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"50%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    PPageView* frame = Frames(Root(document))[0];
    frame->SetChangeCount(3, false);
    PPageView* noFrames = document->NoFramesView();
    ASSERT_NE(noFrames, nullptr);
    noFrames->SetChangeCount(1, false);
    EXPECT_TRUE(document->IsModified());
    document->Save(nullptr);
    EXPECT_EQ(frame->ChangeCount(), 3);
    EXPECT_EQ(noFrames->ChangeCount(), 0);
}

}  // namespace

TEST_F(FrameSets, ALinksTargetNamesTheFrameItOpensIn) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET COLS=\"25%,*\"><FRAME SRC=\"a.htm\" NAME=\"left\"><FRAMESET ROWS=\"120,*\">"
        "<FRAME SRC=\"b.htm\" NAME=\"top\"><FRAME SRC=\"c.htm\"></FRAMESET></FRAMESET>");
    ASSERT_NE(document, nullptr);
    const std::vector<PPageView*> frames = Frames(Root(document));
    ASSERT_EQ(frames.size(), 3u);
    const struct {
        std::int32_t code;
        const char* name;  // length-prefixed
        PPageView* frame;
    } cases[] = {
        {kNoTarget, nullptr, frames[0]},     {kTargetSelf, nullptr, frames[0]},
        {kTargetNamed, "\x03Top", frames[1]}, {kTargetNamed, "\x07nowhere", nullptr},
        {kTargetBlank, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        cLinkRef link;
        ASSERT_EQ(link.SetURL("c.htm", 5), kNoErr);
        if (c.code != kNoTarget)
            ASSERT_EQ(link.SetTarget(c.code, reinterpret_cast<const unsigned char*>(c.name), -1), kNoErr);
        EXPECT_EQ(frames[0]->TargetFrame(link), c.frame);
    }
    // The mark is drawn and taken away without touching the page.
    const std::int32_t changes = frames[1]->ChangeCount();
    frames[1]->DrawDragHilite(true);
    frames[1]->DrawDragHilite(false);
    EXPECT_EQ(frames[1]->ChangeCount(), changes);
}

// The window's drop target sits on the view it was made with; once that
// view is taken out and destroyed, closing the window must not touch it.
TEST_F(FrameSets, ClosingAfterTheFirstViewWentLeavesNothingDangling) {
    // A grid of rows and columns starts from nested sets: the window's
    // first view is taken out.
    PHtmlDoc* document = OpenSet("<FRAMESET ROWS=\"*,*\" COLS=\"*,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\">"
                                 "<FRAME SRC=\"c.htm\"><FRAME></FRAMESET>");
    ASSERT_NE(document, nullptr);
    DestroyPendingFrameWindows();
    // Drops still reach the window, through the frame that is active now.
    PCommonWindow* frame = document->GetFrame();
    ASSERT_NE(frame->DropTarget(), nullptr);
    EXPECT_EQ(frame->DropTarget()->AttachedWindow(), document->PageView()->Surface());
    EXPECT_TRUE(frame->RequestClose());
    app_->Reap();
    EXPECT_TRUE(Open().empty());
}
