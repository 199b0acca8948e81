// Frame settings on a real frame set: each field of a "frms" record changes
// only what it names and Undo puts it back; sizes fit the pane; the Frame
// Properties pane counts an unchanged record as nothing to do and converts
// a size between units from the unit it showed.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/common_window.h"
#include "app/html_doc.h"
#include "dialogs/frame_settings_dlg.h"
#include "platform/dialog.h"
#include "platform/windows.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/app/frame_set_fixture.h"
#include "toolbox/drag_ref.h"
#include "toolbox/pstring.h"
#include "views/frame_pane.h"
#include "views/frame_settings.h"
#include "views/page_view.h"

namespace {

// Frame names are length-prefixed: byte 0 holds the count and the text starts at byte 1, so
// "\x07renamed" reads as seven characters. A nameless frame gives an empty string.
std::string Name(const PPageView* view) {
    const unsigned char* name = view->FrameName();
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

std::string File(const PPageView* view) {
    Str255 path;
    // A dash stands for a frame that has no page file, which keeps it distinct from every real
    // file name in the compared text.
    if (!view->GetBaseURL(path)) return "-";
    // The folder is dropped so that the expected strings hold wherever the pages were written.
    return std::filesystem::path(PStringText(path)).filename().string();
}

// Measures the frame's child window, not the page inside it. The view must be in a pane, since
// neither pointer is checked on the way.
int Width(PPageView* view) { return PFramePane::PaneOf(view)->ChildWindowOf(view)->WindowRect().Width(); }

// In frame order this gives left, top and main at indexes 0, 1 and 2. "left" sits in the outermost
// set, while "top" and "main" sit in a nested set that has a size of its own, the 60% left over
// beside the 40% column.
const char kThree[] =
    "<FRAMESET COLS=\"40%,*\"><FRAME SRC=\"a.htm\" NAME=\"left\"><FRAMESET ROWS=\"120,*\">"
    "<FRAME SRC=\"b.htm\" NAME=\"top\" SCROLLING=\"no\"><FRAME SRC=\"c.htm\" NAME=\"main\"></FRAMESET></FRAMESET>";

class FrameSettings : public FrameSetFixture {
protected:
    // At 604 x 404, with d.htm beside the pages as another source.
    PHtmlDoc* OpenSet(const std::string& frameset) {
        Write("d.htm", "<HTML><BODY><P>d</P></BODY></HTML>");
        return FrameSetFixture::OpenSet(frameset, 604, 404);
    }
    static std::vector<PPageView*> Frames(PHtmlDoc* document) {
        // The pointers stay good only while their frames do, so take the list again after a change
        // that removes a frame.
        std::vector<PPageView*> frames;
        cFrameIterator it(*document->FrameSetRoot());
        while (PPageView* view = it.Next()) frames.push_back(view);
        return frames;
    }
    static void Undo(PHtmlDoc* document) {
        // A failed assertion here leaves this helper only; the calling test runs on.
        ASSERT_TRUE(document->GetFrame()->GetLastAction());
        // The same command toggles: run once more it redoes the action, which the size test below
        // relies on.
        static_cast<void>(document->GetFrame()->DoCommand(kUndoCommand, 0));
        QApplication::processEvents();
    }
    // One buffer serves every PathOf call, so a returned path is good only until the next call.
    Str255 path_{};
    const unsigned char* PathOf(const std::string& name) {
        PStringAssignC(path_, (home_ / name).string().c_str());
        return path_;
    }
};

// What a frame shows, in one line, for comparing before and after.
std::string State(PPageView* view) {
    double size = 0, setSize = 0;
    // A frame size belongs to the frame within its set, the set size to the pane that holds it;
    // the outermost set reads as 100%.
    bool relative = true, setRelative = true;
    view->GetFrameSize(size, relative);
    PFramePane::PaneOf(view)->GetSize(setSize, setRelative);
    std::int16_t mw = 0, mh = 0;
    view->GetMargins(mw, mh);
    // Sizes are cut to whole numbers, so small fractions do not show. For "top" as opened the line
    // reads "top scroll 0 margins -1,-1 resize 1 size 120px set 60% file b.htm", where -1 marks a
    // margin the page leaves unset.
    return Name(view) + " scroll " + std::to_string(view->Scrolling()) + " margins " + std::to_string(mw) + "," +
           std::to_string(mh) + " resize " + std::to_string(view->Resizable()) + " size " +
           std::to_string(static_cast<int>(size)) + (relative ? "%" : "px") + " set " +
           std::to_string(static_cast<int>(setSize)) + (setRelative ? "%" : "px") + " file " + File(view);
}

TEST_F(FrameSettings, EachMaskedFieldChangesAloneAndUndoes) {
    struct Case {
        const char* name;
        int frame;  // 0 left, 1 top
        // A plain function pointer, so the lambdas cannot capture anything; the path of the other
        // page has to come in as an argument.
        void (*fill)(cFrameSettings&, const unsigned char* other);
        const char* after;
        // After Undo; null for the state before.
        const char* undone = nullptr;
    };
    // Static, so that the lambdas can use it without a capture. The leading byte is the length and
    // must match the text.
    static const unsigned char kRenamed[] = "\x07renamed";
    // The cases share one document and run in order, each starting from what the previous Undo
    // left. The nested set size has to stay last: its Undo gives 50%, not the first 60%, and the
    // source case before it expects 60%.
    const Case cases[] = {
        {"name", 0, [](cFrameSettings& s, const unsigned char*) { s.SetName(kRenamed); },
         "renamed scroll -1 margins -1,-1 resize 1 size 40% set 100% file a.htm"},
        {"no name", 0, [](cFrameSettings& s, const unsigned char*) { s.SetName(nullptr); },
         " scroll -1 margins -1,-1 resize 1 size 40% set 100% file a.htm"},
        {"scrolling", 0, [](cFrameSettings& s, const unsigned char*) { s.SetScrolling(kScrollingYes); },
         "left scroll 1 margins -1,-1 resize 1 size 40% set 100% file a.htm"},
        {"margins", 0, [](cFrameSettings& s, const unsigned char*) { s.SetMargins(7, 3); },
         "left scroll -1 margins 7,3 resize 1 size 40% set 100% file a.htm"},
        {"resizable", 0, [](cFrameSettings& s, const unsigned char*) { s.SetResizable(0); },
         "left scroll -1 margins -1,-1 resize 0 size 40% set 100% file a.htm"},
        {"frame size", 0, [](cFrameSettings& s, const unsigned char*) { s.SetFrameSize(30, true); },
         "left scroll -1 margins -1,-1 resize 1 size 30% set 100% file a.htm"},
        {"outermost set size ignored", 0, [](cFrameSettings& s, const unsigned char*) { s.SetFrameSetSize(50, false); },
         "left scroll -1 margins -1,-1 resize 1 size 40% set 100% file a.htm"},
        {"source", 1, [](cFrameSettings& s, const unsigned char* other) { s.SetSource(other); },
         "top scroll 0 margins -1,-1 resize 1 size 120px set 60% file d.htm"},
        // Back to a percentage the sizes are re-derived from the extents the
        // pixel size left (the frame set and its neighbour share the pane).
        {"nested set size", 1, [](cFrameSettings& s, const unsigned char*) { s.SetFrameSetSize(300, false); },
         "top scroll 0 margins -1,-1 resize 1 size 120px set 300px file b.htm",
         "top scroll 0 margins -1,-1 resize 1 size 120px set 50% file b.htm"},
    };
    PHtmlDoc* document = OpenSet(kThree);
    ASSERT_NE(document, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PPageView* view = Frames(document)[static_cast<std::size_t>(c.frame)];
        const std::string before = State(view);
        // A new record names no field; the case fills in one, and the record then passes to the
        // view, so it cannot be used after the move.
        auto record = std::make_unique<cFrameSettings>();
        c.fill(*record, PathOf("d.htm"));
        view->ApplyFrameSettings(std::move(record));
        QApplication::processEvents();
        EXPECT_EQ(State(view), c.after);
        // This holds for the ignored set size too: the apply still leaves an action, so the Undo
        // below takes back this case and not an earlier one.
        EXPECT_EQ(document->GetFrame()->GetLastAction()->Code(), kActionFrameSettings);
        Undo(document);
        EXPECT_EQ(State(view), c.undone ? std::string(c.undone) : before);
    }
    // The nested set and the frame beside it fill the pane again.
    std::vector<PPageView*> frames = Frames(document);
    // "top" is as wide as the nested set, because that set is split into rows. The 4 is the border
    // between the two columns.
    EXPECT_EQ(Width(frames[0]) + 4 + Width(frames[1]), 604);
}

// A pixel size takes exactly its extent and the relative frames share the
// rest; back to a percentage, the frames fill the pane again.
TEST_F(FrameSettings, SizesFitThePaneBothWays) {
    PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"40%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    std::vector<PPageView*> frames = Frames(document);
    ASSERT_EQ(frames.size(), 2u);
    // The border takes 4 of the 604 pixels. Of the remaining 600, 40% is 240 and the other frame
    // gets 360.
    EXPECT_EQ(Width(frames[0]), 240);
    EXPECT_EQ(Width(frames[1]), 360);
    auto record = std::make_unique<cFrameSettings>();
    // The fixed 200 comes off the 600 first, which leaves 400 for the relative frame. Its window
    // then starts at 200 + 4 = 204.
    record->SetFrameSize(200, false);
    frames[0]->ApplyFrameSettings(std::move(record));
    EXPECT_EQ(Width(frames[0]), 200);
    EXPECT_EQ(Width(frames[1]), 400);
    EXPECT_EQ(PFramePane::PaneOf(frames[1])->ChildWindowOf(frames[1])->WindowRect().left, 204);
    Undo(document);
    double size = 0;
    bool relative = false;
    frames[0]->GetFrameSize(size, relative);
    EXPECT_TRUE(relative);
    // Undo restores the stored percentage itself, not one worked out from pixels, so an exact
    // comparison is right here.
    EXPECT_EQ(size, 40);
    EXPECT_EQ(Width(frames[0]), 240);
    EXPECT_EQ(Width(frames[1]), 360);
    static_cast<void>(document->GetFrame()->DoCommand(kUndoCommand, 0));  // Redo
    EXPECT_EQ(Width(frames[0]), 200);
    EXPECT_EQ(Width(frames[1]), 400);
}

TEST_F(FrameSettings, FrameHasSourceComparesFiles) {
    PHtmlDoc* document = OpenSet(kThree);
    ASSERT_NE(document, nullptr);
    PPageView* left = Frames(document)[0];
    static const unsigned char kEmpty[1] = {0};
    EXPECT_TRUE(FrameHasSource(*left, PathOf("a.htm")));
    // Another spelling of the same file must match, so comparing the path bytes would not do.
    EXPECT_TRUE(FrameHasSource(*left, PathOf("sub/../a.htm")));
    EXPECT_FALSE(FrameHasSource(*left, PathOf("b.htm")));
    // An empty path matches no frame that has a page.
    EXPECT_FALSE(FrameHasSource(*left, kEmpty));
}

// Remove Frame of the frame that holds the window's drops: they pass on,
// and nothing touches its window once the tick has destroyed it.
TEST_F(FrameSettings, RemovedFramesHandTheWindowsDropsOn) {
    PHtmlDoc* document = OpenSet(
        "<FRAMESET ROWS=\"50%,50%\" COLS=\"50%,50%\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\">"
        "<FRAME SRC=\"c.htm\"><FRAME SRC=\"d.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    // Clears the windows already waiting, so that the count below speaks for the removed frame
    // alone.
    DestroyPendingFrameWindows();
    PPageView* first = Frames(document)[0];
    // The frame leaves the set at once, but its window waits for the next
    // DestroyPendingFrameWindows. The pointer must not be used from here on.
    first->RemoveFrame();
    EXPECT_EQ(Frames(document).size(), 3u);
    DestroyPendingFrameWindows();
    EXPECT_EQ(PendingFrameWindowCount(), 0u);
    PCommonWindow* frame = document->GetFrame();
    ASSERT_NE(frame->DropTarget(), nullptr);
    // The drops must now belong to the page view the document has after the removal, not to the
    // destroyed window.
    EXPECT_EQ(frame->DropTarget()->AttachedWindow(), document->PageView()->Surface());
}

class FramePane : public FrameSettings {
protected:
    void TearDown() override {
        // The pane keeps a view as its target, so it goes before the base class tears down.
        pane_.reset();
        FrameSettings::TearDown();
    }
    CFrameSettingsDialog& Pane(PPageView* view) {
        // The window is made on the first call; later calls only change the target, which lets a
        // test watch the fields refresh.
        if (!pane_) {
            pane_ = std::make_unique<CFrameSettingsDialog>(kFramePropertiesDialog, nullptr);
            // An ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE(pane_->CreatePane());
            pane_->Window()->Show(true);
        }
        pane_->SetTarget(view);
        return *pane_;
    }
    std::string Text(std::int32_t id) { return pane_->Window()->ItemText(id); }
    // The pane's record of the fields as they stand, source included.
    std::unique_ptr<cFrameSettings> Record(PPageView* view) {
        auto record = std::make_unique<cFrameSettings>();
        const unsigned char* name = view->FrameName();
        // A null name means "no name", so a zero length is turned into null.
        record->SetName(name[0] ? name : nullptr);
        record->SetScrolling(view->Scrolling());
        std::int16_t mw = 0, mh = 0;
        view->GetMargins(mw, mh);
        record->SetMargins(mw, mh);
        record->SetResizable(view->Resizable());
        double size = 0;
        bool relative = true;
        view->GetFrameSize(size, relative);
        record->SetFrameSize(size, relative);
        PFramePane::PaneOf(view)->GetSize(size, relative);
        record->SetFrameSetSize(size, relative);
        Str255 path;
        // Without a page file the record still carries a source, as an empty path.
        if (!view->GetBaseURL(path)) path[0] = 0;
        record->SetSource(path);
        return record;
    }
    std::unique_ptr<CFrameSettingsDialog> pane_;
};

TEST_F(FramePane, SameAsCurrentTellsEachFieldApart) {
    PHtmlDoc* document = OpenSet(kThree);
    ASSERT_NE(document, nullptr);
    // "top" suits the table: it has a name, a pixel size and a nested set with its own size, so
    // each of these can differ by value or by unit.
    PPageView* top = Frames(document)[1];
    CFrameSettingsDialog& pane = Pane(top);
    static const unsigned char kOther[] = "\x05other";
    struct Case {
        const char* name;
        void (*change)(cFrameSettings&, const unsigned char* other);
        bool same;
    };
    // Sizes compare as rounded numbers together with their unit: against 120px, 120.4px is the
    // same, 121px is not, and 120% differs by its unit alone.
    const Case cases[] = {
        {"as it is", [](cFrameSettings&, const unsigned char*) {}, true},
        {"a size that rounds the same", [](cFrameSettings& s, const unsigned char*) { s.SetFrameSize(120.4, false); }, true},
        {"name", [](cFrameSettings& s, const unsigned char*) { s.SetName(kOther); }, false},
        {"no name", [](cFrameSettings& s, const unsigned char*) { s.SetName(nullptr); }, false},
        {"scrolling", [](cFrameSettings& s, const unsigned char*) { s.SetScrolling(kScrollingAuto); }, false},
        {"margin", [](cFrameSettings& s, const unsigned char*) { s.SetMargins(-1, 2); }, false},
        {"resizable", [](cFrameSettings& s, const unsigned char*) { s.SetResizable(0); }, false},
        {"frame size", [](cFrameSettings& s, const unsigned char*) { s.SetFrameSize(121, false); }, false},
        {"frame unit", [](cFrameSettings& s, const unsigned char*) { s.SetFrameSize(120, true); }, false},
        {"set size", [](cFrameSettings& s, const unsigned char*) { s.SetFrameSetSize(61, true); }, false},
        {"set unit", [](cFrameSettings& s, const unsigned char*) { s.SetFrameSetSize(60, false); }, false},
        {"source", [](cFrameSettings& s, const unsigned char* other) { s.SetSource(other); }, false},
        {"no source", [](cFrameSettings& s, const unsigned char*) { s.SetSource(nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew from the frame on each pass, so a case differs by its own change only. Nothing
        // is applied, and the frame stays as it was.
        std::unique_ptr<cFrameSettings> record = Record(top);
        c.change(*record, PathOf("d.htm"));
        EXPECT_EQ(pane.SameAsCurrent(*record), c.same);
    }
    // A frame without a page file never counts as unchanged.
    static_cast<void>(top->SetFrameSource(nullptr, false));
    // The record was read from the frame itself and still does not count as unchanged.
    EXPECT_FALSE(pane.SameAsCurrent(*Record(top)));
}

TEST_F(FramePane, UnitChangesConvertFromTheUnitShown) {
    PHtmlDoc* document = OpenSet("<FRAMESET COLS=\"40%,*\"><FRAME SRC=\"a.htm\"><FRAME SRC=\"b.htm\"></FRAMESET>");
    ASSERT_NE(document, nullptr);
    PPageView* left = Frames(document)[0];
    CFrameSettingsDialog& pane = Pane(left);
    platform::Dialog& window = *pane.Window();
    EXPECT_EQ(Text(kFramePaneSizeItem), "40");
    // Index 0 of the unit list is pixels, index 1 percent.
    EXPECT_EQ(window.ComboSelection(kFramePaneUnitItem), 1);  // Percent
    // Pixels without typing: the frame's extent.
    ASSERT_TRUE(window.UserChooseCombo(kFramePaneUnitItem, 0));
    // 40% of the 600 pixels left beside the border.
    EXPECT_EQ(Text(kFramePaneSizeItem), "240");
    // Back to Percent before any apply: converted from the pixels shown.
    ASSERT_TRUE(window.UserChooseCombo(kFramePaneUnitItem, 1));
    // The frame itself still holds 40%, so the pane has to remember that the 240 on show is in
    // pixels: 240 of 600 is 40%.
    EXPECT_EQ(Text(kFramePaneSizeItem), "40");
    // A typed number stays whatever the unit (the unit set without the
    // edit losing the focus, which would apply it).
    ASSERT_TRUE(window.UserType(kFramePaneSizeItem, "55"));
    window.SetComboSelection(kFramePaneUnitItem, 0);
    // Called directly, with the list already at pixels. A conversion would have made 330 of the
    // 55.
    pane.OnUnitChanged(kFramePaneUnitItem);
    EXPECT_EQ(Text(kFramePaneSizeItem), "55");
    // Nothing was applied by any of it.
    EXPECT_EQ(document->GetFrame()->GetLastAction(), nullptr);
}

TEST_F(FramePane, SourceFieldShowsOnlyALinkItCanMake) {
    PHtmlDoc* document = OpenSet(kThree);
    ASSERT_NE(document, nullptr);
    std::vector<PPageView*> frames = Frames(document);
    Pane(frames[0]);
    EXPECT_EQ(Text(kFramePaneSourceItem), "a.htm");
    EXPECT_EQ(Text(kFramePaneTitleItem), "left");
    // "left" is in the outermost set, whose size cannot be set.
    EXPECT_FALSE(pane_->Window()->ItemEnabled(kFramePaneSetSizeItem));
    // The next frame's file is gone from the disk: no link, an empty field.
    std::filesystem::remove(home_ / "b.htm");
    // The file has to be gone before the pane gets its new target, as that is when the field is
    // filled.
    Pane(frames[1]);
    EXPECT_EQ(Text(kFramePaneSourceItem), "");
    // The frame's margin is unset, -1 in the record; the pane shows 7 for it.
    EXPECT_EQ(Text(kFramePaneMarginWidthItem), "7");
    EXPECT_TRUE(pane_->Window()->ItemEnabled(kFramePaneSetSizeItem));
    // "top" lies in a set of rows, so its own size is a height. That set is itself a column of the
    // outer one, so the set's size is a width.
    EXPECT_EQ(Text(kFramePaneSizeLabel), "height:");
    EXPECT_EQ(Text(kFramePaneSetSizeLabel), "width:");
}

}  // namespace
