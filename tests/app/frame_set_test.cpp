#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "app/window_registry.h"
#include "engine/flow_engine.h"
#include "elements/frame_set.h"
#include "toolbox/attr_list.h"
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
    std::string Path(const std::string& name) const { return (home_ / name).string(); }
    std::string Read(const std::string& name) const {
        std::ifstream in(home_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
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
    // The window's first view, which took the drops, left the set for the
    // pending list: once the tick has destroyed it, the window still closes.
    DestroyPendingFrameWindows();
    EXPECT_TRUE(document->GetFrame()->RequestClose());
    app_->Reap();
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

// Saving a frame set saves its changed frames first, each into its own
// file; the page itself is written only when it changed: its NOFRAMES page
// edited in its window, or the set.
TEST_F(FrameSets, SavingTheFrameSetSavesChangedFramesThenThePageWhenItChanged) {
    PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"50%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    const std::string set = Read("set.htm"), a = Read("a.htm"), b = Read("b.htm");
    PPageView* frame = Frames(Root(document))[0];
    frame->SetChangeCount(3, false);
    EXPECT_TRUE(document->IsModified());
    document->Save(nullptr);
    EXPECT_EQ(frame->ChangeCount(), 0);
    EXPECT_NE(Read("a.htm"), a);
    EXPECT_EQ(Read("b.htm"), b);
    EXPECT_EQ(Read("set.htm"), set);
    EXPECT_FALSE(document->IsModified());

    PPageView* noFrames = document->NoFramesView();
    ASSERT_NE(noFrames, nullptr);
    noFrames->SetChangeCount(1, false);
    document->Save(nullptr);
    EXPECT_EQ(noFrames->ChangeCount(), 0);
    EXPECT_NE(Read("set.htm"), set);
    EXPECT_EQ(Read("b.htm"), b);
}

// The FRAMESET the panes give: sizes rounded half to even, "%" for a
// relative size, the list's blank before the closing quote, one entry for a
// single child; SRC only from a saved file, NORESIZE kept.
TEST_F(FrameSets, TheGridFollowsThePanes) {
    const struct {
        const char* frameset;
        std::vector<std::pair<double, bool>> sizes;  // set on the frames in order, when given
        const char* sizeText;
        std::vector<std::string> srcs;               // per frame cell, "-" for none
    } cases[] = {
        {"<FRAMESET COLS=\"*,*,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"><FRAME SRC=\"c.htm\"></FRAMESET>",
         {{33.5, true}, {32.5, true}, {150, false}}, " COLS = \"34%,32%,150 \"", {"a.htm", "b.htm", "c.htm"}},
        {"<FRAMESET ROWS=\"*\"><FRAME SRC=\"a.htm\"></FRAMESET>", {}, " COLS = \"100% \"", {"a.htm"}},
        {"<FRAMESET ROWS=\"20%,*\"><FRAME SRC=\"gone.htm\"><FRAME SRC=\"http://example.com/x.htm\"></FRAMESET>", {},
         "ROWS = \"20%,80% \"", {"-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameset);
        PHtmlDoc* document = OpenSet(c.frameset);
        ASSERT_NE(document, nullptr);
        const std::vector<PPageView*> frames = Frames(Root(document));
        for (std::size_t i = 0; i < c.sizes.size() && i < frames.size(); ++i)
            frames[i]->SetFrameSize(c.sizes[i].first, c.sizes[i].second);
        Str255 base;
        std::unique_ptr<cFrameSetGrid> grid = Root(document).BuildFrameSetGrid(Spec(Path("set.htm"), base));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(grid->attrText + 1), grid->attrText[0]), c.sizeText);
        ASSERT_EQ(grid->CellCount(), static_cast<std::int32_t>(c.srcs.size()));
        for (std::int32_t i = 0; i < grid->CellCount(); ++i) {
            const cFrameCell* cell = grid->Cell(i);
            EXPECT_EQ(cell->src ? std::string(cell->src, static_cast<std::size_t>(cell->srcLength)) : "-",
                      c.srcs[static_cast<std::size_t>(i)]);
        }
        EXPECT_TRUE(document->GetFrame()->RequestClose());
        app_->Reap();
    }
}

TEST_F(FrameSets, NestedPanesGiveNestedGridsWithTheirFramesValues) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET COLS=\"25%,*\" BORDER=\"0\"><FRAME SRC=\"a.htm\" NAME=\"left\" MARGINWIDTH=\"4\" data-x=\"y\">"
        "<FRAMESET ROWS=\"120,*\"><FRAME SRC=\"b.htm\" NAME=\"top\" SCROLLING=\"no\" NORESIZE>"
        "<FRAME SRC=\"c.htm\"></FRAMESET></FRAMESET>");
    ASSERT_NE(document, nullptr);
    std::unique_ptr<cFrameSetGrid> grid = Root(document).BuildFrameSetGrid(nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->CellCount(), 2);
    ASSERT_NE(grid->ExtraAttrs(), nullptr);
    EXPECT_EQ(grid->ExtraAttrs()->Count(), 1);
    const cFrameCell* left = grid->Cell(0);
    EXPECT_EQ(std::string(left->name, static_cast<std::size_t>(left->nameLength)), "left");
    EXPECT_EQ(left->marginWidth, 4);
    EXPECT_EQ(left->marginHeight, -1);
    EXPECT_EQ(left->resize, 1);
    ASSERT_NE(left->extraAttrs, nullptr);
    EXPECT_EQ(left->extraAttrs->Count(), 1);
    // Without a base the SRC stays the file's absolute link.
    ASSERT_NE(left->src, nullptr);
    EXPECT_EQ(std::string(left->src, static_cast<std::size_t>(left->srcLength)).rfind("file:", 0), 0u);
    const cFrameCell* nested = grid->Cell(1);
    ASSERT_EQ(nested->kind, kFrameCellNestedSet);
    ASSERT_NE(nested->nested, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(nested->nested->attrText + 1), nested->nested->attrText[0]),
              "ROWS = \"120,100% \"");
    ASSERT_EQ(nested->nested->CellCount(), 2);
    EXPECT_EQ(nested->nested->Cell(0)->scrolling, 0);
    EXPECT_EQ(nested->nested->Cell(0)->resize, 0);
}

// The set as read is written back as read until it is edited; a SRC is
// kept while it names the same file from where the page goes, else it is
// the frame's file, or the link the SRC made, relative to the new place.
TEST_F(FrameSets, TheKeptGridAndTheSrcRule) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET COLS=\"30%,*\"><FRAME SRC=\"a.htm\"><FRAMESET ROWS=\"1*,2*\"><FRAME SRC=\"gone.htm\">"
        "<FRAME SRC=\"http://example.com/x.htm\"></FRAMESET></FRAMESET>");
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->WritesKeptGrid());
    fs::create_directories(home_ / "sub");
    Str255 path;
    document->Save(Spec(Path("beside.htm"), path));
    const std::string beside = Read("beside.htm");
    EXPECT_NE(beside.find("COLS = \"30%,*\""), std::string::npos) << beside;
    EXPECT_NE(beside.find("ROWS = \"*,2*\""), std::string::npos) << beside;
    EXPECT_NE(beside.find("SRC=\"a.htm\""), std::string::npos) << beside;
    EXPECT_NE(beside.find("SRC=\"gone.htm\""), std::string::npos) << beside;
    EXPECT_NE(beside.find("SRC=\"http://example.com/x.htm\""), std::string::npos) << beside;
    document->Save(Spec(Path("sub/away.htm"), path));
    const std::string away = Read("sub/away.htm");
    EXPECT_NE(away.find("SRC=\"../a.htm\""), std::string::npos) << away;
    EXPECT_NE(away.find("SRC=\"../gone.htm\""), std::string::npos) << away;
    EXPECT_NE(away.find("SRC=\"http://example.com/x.htm\""), std::string::npos) << away;
    // A split: the panes describe the set, the SRCs by the same rule.
    PPageView* first = Frames(Root(document))[0];
    first->SplitFrameCommand(false);
    EXPECT_FALSE(document->WritesKeptGrid());
    document->Save(Spec(Path("split.htm"), path));
    const std::string split = Read("split.htm");
    EXPECT_EQ(split.find("*,2*"), std::string::npos) << split;
    EXPECT_NE(split.find("SRC=\"a.htm\""), std::string::npos) << split;
    EXPECT_NE(split.find("SRC=\"gone.htm\""), std::string::npos) << split;
    EXPECT_NE(split.find("SRC=\"http://example.com/x.htm\""), std::string::npos) << split;
}

TEST_F(FrameSets, ARemovedFrameOrAMovedBorderEndsTheKeptGrid) {
    for (int edit = 0; edit < 2; ++edit) {
        SCOPED_TRACE(edit);
        PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"50%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(document->WritesKeptGrid());
        PFramePane& root = Root(document);
        const std::vector<PPageView*> frames = Frames(root);
        if (edit == 0) {
            ASSERT_NE(root.RemoveChild(frames[1], true), nullptr);
        } else {
            document->PostAction(new cFrameResizeAction(&root, frames[0], frames[1], 10), true);
        }
        EXPECT_FALSE(document->WritesKeptGrid());
        document->SetModified(false);
        EXPECT_TRUE(document->GetFrame()->RequestClose());
        app_->Reap();
    }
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
    // Without an active frame no view takes the window's commands.
    auto* window = dynamic_cast<cPageWindow*>(frame);
    ASSERT_NE(window, nullptr);
    PCommonView* active = frame->GetActiveView();
    frame->SetActiveView(nullptr);
    EXPECT_EQ(window->ActiveViewTarget(), nullptr);
    frame->SetActiveView(active);
    EXPECT_TRUE(frame->RequestClose());
    app_->Reap();
    EXPECT_TRUE(Open().empty());
}

// The frame commands follow the active frame: Save Frame and Revert Frame
// need its changes (Revert Frame a file of its own too), No Frames Page a
// frame set; Save Frame writes the frame's page alone, Revert Frame asks
// with the file's name and reads it again.
TEST_F(FrameSets, TheFrameCommandsActOnTheActiveFrame) {
    PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"50%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"gone.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    const std::vector<PPageView*> frames = Frames(Root(document));
    auto state = [&](std::uint32_t id) {
        bool enabled = false, usesCheck = false;
        std::uint16_t mark = 0;
        Str255 text;
        static_cast<void>(document->GetCommandState(id, enabled, usesCheck, mark, text));
        return enabled;
    };
    const struct {
        PPageView* active;
        std::int32_t changes;
        bool saveFrame, revertFrame;
    } cases[] = {
        {frames[0], 0, false, false},
        {frames[0], 2, true, true},
        {frames[1], 1, true, false},  // no file of its own
    };
    for (const auto& c : cases) {
        document->SetActiveView(c.active);
        c.active->SetChangeCount(c.changes, false);
        EXPECT_EQ(state(kSaveFrameCommand), c.saveFrame);
        EXPECT_EQ(state(kRevertFrameCommand), c.revertFrame);
        EXPECT_TRUE(state(kNoFramesPageCommand));
        c.active->SetChangeCount(0, false);
    }

    const std::string set = Read("set.htm"), a = Read("a.htm");
    document->SetActiveView(frames[0]);
    frames[0]->SetChangeCount(1, false);
    EXPECT_TRUE(document->DoCommand(kSaveFrameCommand, 0));
    EXPECT_NE(Read("a.htm"), a);
    EXPECT_EQ(Read("set.htm"), set);
    EXPECT_EQ(frames[0]->ChangeCount(), 0);

    Write("a.htm", "<HTML><BODY><P>again</P></BODY></HTML>");
    frames[0]->SetChangeCount(1, false);
    prompts_.answers.push_back(platform::BoxAnswer::Yes);
    const std::size_t boxes = prompts_.boxes.size();
    EXPECT_TRUE(document->DoCommand(kRevertFrameCommand, 0));
    ASSERT_EQ(prompts_.boxes.size(), boxes + 1);
    EXPECT_EQ(prompts_.boxes.back(), "Revert to the last saved version of document \"a.htm\" ?");
    EXPECT_EQ(frames[0]->ChangeCount(), 0);
    ASSERT_NE(frames[0]->Engine(), nullptr);

    EXPECT_TRUE(document->DoCommand(kNoFramesPageCommand, 0));
    EXPECT_EQ(document->NoFramesWindow()->GetShowState(), platform::kShowNormal);
}

// New Frame Set: an untitled set of two empty frames side by side with its
// no-frames window, written with two FRAMEs and no SRC.
TEST_F(FrameSets, ANewFrameSetHasTwoFramesSideBySide) {
    platform::SetNewChildClientSize(804, 604);
    PHtmlDoc* document = app_->NewFrameSet();
    platform::SetNewChildClientSize(0, 0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetKind(), kFrameSetDocument);
    ASSERT_NE(document->FrameSetRoot(), nullptr);
    EXPECT_EQ(Shape(Root(document).Snapshot()), "804x604@0,0[400x604@0,0 400x604@404,0]");
    const std::vector<PPageView*> frames = Frames(Root(document));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(document->PageView(), frames[0]);
    ASSERT_NE(document->NoFramesWindow(), nullptr);
    EXPECT_EQ(document->NoFramesWindow()->Title(), document->GetTitle() + " (No Frames)");
    Str255 path;
    document->Save(Spec(Path("new.htm"), path));
    const std::string saved = Read("new.htm");
    EXPECT_NE(saved.find("COLS = \"50%,50% \""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("SRC="), std::string::npos) << saved;
    std::size_t count = 0;
    for (std::size_t at = saved.find("<FRAME "); at != std::string::npos; at = saved.find("<FRAME ", at + 1)) ++count;
    EXPECT_EQ(count, 2u) << saved;
}

// A frame set's source is its FRAMESET as a save would write it, then its
// NOFRAMES page; Revert Frame Set reads the set again as it was saved.
TEST_F(FrameSets, TheSourceAndTheRevertOfAFrameSet) {
    PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"30%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    auto sourceText = [&]() -> std::string {
        app_->ReloadPage(nullptr, false);
        for (PCommonDoc* each : Open())
            if (each->GetKind() == kSourceDocument)
                if (auto* source = dynamic_cast<PHtmlDoc*>(each); source && source->PageView()) {
                    const cTextBuffer& text = source->PageView()->Engine()->Text();
                    return std::string(reinterpret_cast<const char*>(text.Bytes()), static_cast<std::size_t>(text.Length()));
                }
        return {};
    };
    ActivateFrame(document->GetFrame());
    std::string text = sourceText();
    EXPECT_NE(text.find("COLS = \"30%,*\""), std::string::npos) << text;
    EXPECT_NE(text.find("none"), std::string::npos) << text;
    Frames(Root(document))[1]->SplitFrameCommand(true);
    ActivateFrame(document->GetFrame());
    text = sourceText();
    EXPECT_EQ(text.find("30%,*"), std::string::npos) << text;
    EXPECT_NE(text.find("COLS = \"30%,70% \""), std::string::npos) << text;

    ActivateFrame(document->GetFrame());
    prompts_.answers.push_back(platform::BoxAnswer::Yes);
    EXPECT_TRUE(document->DoCommand(kRevertCommand, 0));
    app_->Reap();
    QApplication::processEvents();
    PHtmlDoc* reopened = nullptr;
    for (PCommonDoc* each : Open())
        if (each->GetKind() == kFrameSetDocument) reopened = dynamic_cast<PHtmlDoc*>(each);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->WritesKeptGrid());
    EXPECT_EQ(Frames(*reopened->FrameSetRoot()).size(), 2u);
}
