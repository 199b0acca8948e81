// The controller's pane slots with a small pane of the Line Properties
// template: opening and closing, the corner and open state kept for the
// run, retargeting, reopening, hiding when there is nothing to show, and
// the commit before a click into the page.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "dialogs/properties_manager.h"
#include "dialogs/property_pane.h"
#include "resources/dialogs/dialog_ids.h"
#include "views/text_view.h"

namespace {

bool gShowsSomething = true;
bool gApplies = true;
int gApplied = 0;

class SlotPane final : public cPropertyPane {
public:
    SlotPane(platform::ToolFrame* frame, bool keep) : cPropertyPane(kLinePropertiesDialog, frame, keep) {}
    void OnItem(std::uint32_t, void*) override {}

protected:
    bool Load() override { return gShowsSomething; }
    void DoApply() override { ++gApplied; }
};

struct Slots : ::testing::Test {
    void SetUp() override {
        gShowsSomething = gApplies = true;
        gApplied = 0;
        // The table pane stays when empty; the frame pane closes.
        InstallPaneMaker(ePaneSlot::kTable, {[](platform::ToolFrame* f) -> cPropertyPane* { return new SlotPane(f, true); },
                                             [](PPageView&) { return gApplies; }});
        InstallPaneMaker(ePaneSlot::kFrame, {[](platform::ToolFrame* f) -> cPropertyPane* { return new SlotPane(f, false); },
                                             [](PPageView&) { return gApplies; }});
    }
    void TearDown() override {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallPaneMaker(ePaneSlot::kTable, {});
        InstallPaneMaker(ePaneSlot::kFrame, {});
        PaneSlot(ePaneSlot::kTable) = {};
        PaneSlot(ePaneSlot::kFrame) = {};
    }
    void Close(ePaneSlot slot) { PaneSlot(slot).frame->Frame().RequestClose(); }

    cTextView first, second;
    std::unique_ptr<cPropertiesManager> manager = std::make_unique<cPropertiesManager>();
};

}  // namespace

TEST_F(Slots, AClosedPaneComesBackWhereItWasClosed) {
    manager->ShowTableProperties(&first);
    cPaneSlot& s = PaneSlot(ePaneSlot::kTable);
    ASSERT_TRUE(manager->IsTablePropertiesVisible());
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.pane->Target(), &first);
    s.frame->Frame().MoveTo(150, 120);
    Close(ePaneSlot::kTable);
    EXPECT_EQ(s.pane, nullptr);
    EXPECT_FALSE(s.open);
    EXPECT_FALSE(manager->IsTablePropertiesVisible());
    EXPECT_EQ(s.cornerTop, 120);
    EXPECT_EQ(s.cornerLeft, 150);
    manager->ShowTableProperties(&second);
    ASSERT_TRUE(manager->IsTablePropertiesVisible());
    EXPECT_EQ(s.frame->Frame().Frame().left, 150);
    EXPECT_EQ(s.frame->Frame().Frame().top, 120);
    EXPECT_EQ(s.pane->Target(), &second);
}

TEST_F(Slots, ActivationRetargetsAndBecomingTheTargetReopens) {
    manager->ShowFrameProperties(&first);
    ASSERT_TRUE(manager->IsFramePropertiesVisible());
    manager->SetCurrentView(&second, true);
    EXPECT_EQ(PaneSlot(ePaneSlot::kFrame).pane->Target(), &second);

    // Nothing to show closes the frame pane; it stays remembered open only
    // when the user did not close it, which the pane itself decides later.
    gShowsSomething = false;
    manager->RefreshPanes();
    EXPECT_EQ(PaneSlot(ePaneSlot::kFrame).pane, nullptr);
    PaneSlot(ePaneSlot::kFrame).open = true;
    gShowsSomething = true;
    manager->SetCurrentView(&first, true);  // activation alone reopens nothing
    EXPECT_FALSE(manager->IsFramePropertiesVisible());
    manager->SetCurrentView(&first, false);
    ASSERT_TRUE(manager->IsFramePropertiesVisible());
    EXPECT_EQ(PaneSlot(ePaneSlot::kFrame).pane->Target(), &first);
}

TEST_F(Slots, AKeptPaneHidesWithItsFrameAndReturnsAtTheNextRefresh) {
    manager->ShowTableProperties(&first);
    cPaneSlot& s = PaneSlot(ePaneSlot::kTable);
    gShowsSomething = false;
    manager->RefreshPanes();
    ASSERT_NE(s.pane, nullptr);
    EXPECT_FALSE(manager->IsTablePropertiesVisible());
    EXPECT_FALSE(s.frame->Frame().IsShown());
    EXPECT_TRUE(s.open);
    gShowsSomething = true;
    gApplies = false;  // the caret is still outside every table
    manager->RefreshPanes();
    EXPECT_FALSE(manager->IsTablePropertiesVisible());
    gApplies = true;
    manager->RefreshPanes();
    EXPECT_TRUE(manager->IsTablePropertiesVisible());
    EXPECT_TRUE(s.frame->Frame().IsShown());
}

TEST_F(Slots, ClosingViewsCommitsAndMissingMakers) {
    manager->ShowTableProperties(&first);
    manager->ShowFrameProperties(&first);
    manager->CommitPanes();
    EXPECT_EQ(gApplied, 2);
    manager->ViewClosing(&second);
    EXPECT_TRUE(manager->IsFramePropertiesVisible());
    manager->ViewClosing(&first);
    EXPECT_EQ(manager->CurrentView(), nullptr);
    EXPECT_FALSE(manager->IsFramePropertiesVisible());  // closed
    EXPECT_FALSE(manager->IsTablePropertiesVisible());  // hidden, kept
    EXPECT_NE(PaneSlot(ePaneSlot::kTable).pane, nullptr);

    manager.reset();  // its panes' frames go with it
    EXPECT_EQ(PaneSlot(ePaneSlot::kTable).pane, nullptr);
    InstallPaneMaker(ePaneSlot::kTable, {});
    cPropertiesManager bare;
    bare.ShowTableProperties(&first);
    EXPECT_FALSE(bare.IsTablePropertiesVisible());
    EXPECT_TRUE(PaneSlot(ePaneSlot::kTable).open);
}
