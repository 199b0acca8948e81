// The dialog base and its helpers on real template windows; modal runs are
// answered by a hook that acts as the user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/win_dlg.h"
#include "tests/support/modal_hook.h"
#include "engine/flow_engine.h"
#include "engine/scrap_stream.h"
#include "tests/support/engine_text.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/pstring.h"

namespace {

struct Notice {
    std::int32_t id;
    int code;
};

// Records what the dialog base reports. The window state and the width are sampled inside OnItem
// because the modal tests find the window gone once Run has returned.
class cTestDlg final : public cItemDlg {
public:
    explicit cTestDlg(std::uint32_t id = kLinePropertiesDialog) : cItemDlg(id) {}
    void OnItem(std::uint32_t id, void*) override {
        items.push_back(id);
        // HasWindow is tested first so that Window() is dereferenced only when there is one.
        windowAtItem = HasWindow() && Window()->HasItem(kRuleWidthItem);
        if (HasWindow()) widthAtItem = GetItemInt(kRuleWidthItem);
    }
    std::vector<std::uint32_t> items;
    std::vector<Notice> notices;
    bool windowAtItem = false;
    std::int32_t widthAtItem = -1;

protected:
    // The preset of 50 differs from the 77 typed in the modal test, so a width read from the wrong
    // moment shows. Being a set by the program, it adds no notice.
    void OnInitDialog() override { SetItemInt(kRuleWidthItem, 50); }
    void OnNotice(std::int32_t id, int code) override { notices.push_back({id, code}); }
};

}  // namespace

TEST(ItemDlg, GetItemIntReadsTheLeadingNumberAndSaturates) {
    cTestDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    // Leading blanks and one sign are accepted, but the digits must follow the sign at once, so "-
    // 3" gives 0. 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits; the expected 2147483647
    // proves that it saturates. The negative limit is -2147483647, one above the smallest 32-bit
    // value.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"12px", 12}, {"", 0}, {"abc", 0}, {"  -7x", -7}, {"+5", 5}, {"- 3", 0},
        {"99999999999", 2147483647}, {"4294967297", 2147483647}, {"-99999999999", -2147483647},
        {"2147483647", 2147483647},
    };
    for (const auto& c : cases) {
        dlg.Window()->SetItemText(kRuleWidthItem, c.text);
        EXPECT_EQ(dlg.GetItemInt(kRuleWidthItem), c.value) << '"' << c.text << '"';
    }
}

TEST(ItemDlg, SettersThatWriteOnlyOnADifferenceLeaveAnEqualValueAlone) {
    cTestDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    platform::Dialog& w = *dlg.Window();
    // Typing sets the modified mark, which then tells a skipped write from a real one: setting 42
    // over "42" must keep it, setting 43 must clear it.
    ASSERT_TRUE(w.UserType(kRuleWidthItem, "42"));
    ASSERT_TRUE(w.ItemModified(kRuleWidthItem));
    dlg.SetItemInt(kRuleWidthItem, 42);  // a real set would clear the mark
    EXPECT_TRUE(w.ItemModified(kRuleWidthItem));
    dlg.SetItemInt(kRuleWidthItem, 43);
    EXPECT_EQ(w.ItemText(kRuleWidthItem), "43");
    EXPECT_FALSE(w.ItemModified(kRuleWidthItem));

    dlg.SetItemTextIfChanged(kRuleHeightItem, nullptr);
    EXPECT_EQ(w.ItemText(kRuleHeightItem), "");
    dlg.SetItemInt(kRuleHeightItem, -12);
    EXPECT_EQ(dlg.GetItemInt(kRuleHeightItem), -12);
    // Null counts as empty text. The first null call met an empty field; this one has to remove
    // the "-12".
    dlg.SetItemTextIfChanged(kRuleHeightItem, nullptr);
    EXPECT_EQ(w.ItemText(kRuleHeightItem), "");
}

TEST(ItemDlg, CombosCountFromOneAndNoneIsZero) {
    cTestDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.GetComboSelection(kRuleAlignItem), 0);
    dlg.SetComboSelection(kRuleAlignItem, 3);
    EXPECT_EQ(dlg.GetComboSelection(kRuleAlignItem), 3);
    EXPECT_EQ(dlg.Window()->ItemText(kRuleAlignItem), "Right");
    dlg.SetComboSelection(kRuleAlignItem, 0);
    EXPECT_EQ(dlg.GetComboSelection(kRuleAlignItem), 0);
    EXPECT_TRUE(dlg.notices.empty());  // sets are never reported as user acts
}

TEST(ItemDlg, TextsAreCutAndCopiedByLength) {
    cTestDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    const std::string longText(300, 'x');
    dlg.SetItemText(kRuleWidthItem, longText.data(), 300);
    EXPECT_EQ(dlg.GetItemTextLength(kRuleWidthItem), 300);
    Str255 p;
    dlg.GetItemPString(kRuleWidthItem, p);
    // The copy stops at 254 characters, one less than the length byte of a Str255 could express,
    // though the field itself holds all 300.
    EXPECT_EQ(p[0], 254);

    const char bytes[] = {'a', char(0xE9), 'b'};  // Windows-1252 survives the widget
    dlg.SetItemText(kRuleWidthItem, bytes, 3);
    char out[6];
    // The buffer is one byte longer than the size passed below, and the fill shows which bytes
    // were written: three of text, two zeros up to the size of 5, and a last '?' that must
    // survive.
    std::memset(out, '?', sizeof out);
    dlg.GetItemText(kRuleWidthItem, out, 5);
    // The literal is split after \xE9 because b is a hex digit too and would be read as part of
    // the escape.
    EXPECT_EQ(std::string(out, 6), std::string("a\xE9" "b\0\0?", 6));
}

TEST(ItemDlg, AMultiLineEditGivesBackItsBytesUntilTheUserEdits) {
    cTestDlg dlg(kNoteDialog);
    ASSERT_TRUE(dlg.CreateModeless());
    // Three kinds of line end in 15 bytes; any conversion to a single kind by the widget would
    // show as a different length or text.
    const std::string bytes = "one\r\ntwo\rthree\n";
    dlg.SetItemText(kRawTextItem, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(dlg.GetItemTextLength(kRawTextItem), static_cast<std::int32_t>(bytes.size()));
    EXPECT_FALSE(dlg.Window()->ItemModified(kRawTextItem));
    EXPECT_TRUE(dlg.notices.empty());
    ASSERT_TRUE(dlg.Window()->UserType(kRawTextItem, "typed"));
    EXPECT_EQ(dlg.Window()->ItemText(kRawTextItem), "typed");
    EXPECT_TRUE(dlg.Window()->ItemModified(kRawTextItem));
    // One notice in all, from the typing; the set before it gave none.
    ASSERT_EQ(dlg.notices.size(), 1u);
    EXPECT_EQ(dlg.notices[0].code, platform::kNoticeTextChanged);
}

TEST(ItemDlg, ChecksColoursVisibilityAndFocus) {
    cTestDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.SetItemCheck(kRuleShadeItem, true);
    EXPECT_TRUE(dlg.IsItemChecked(kRuleShadeItem));
    dlg.SetItemCheck(kRuleShadeItem, false);
    EXPECT_FALSE(dlg.IsItemChecked(kRuleShadeItem));
    dlg.EnableItem(kRuleShadeItem, false);
    EXPECT_FALSE(dlg.Window()->UserClick(kRuleShadeItem));
    dlg.ShowItem(kRuleHeightItem, false);
    EXPECT_FALSE(dlg.Window()->ItemShown(kRuleHeightItem));
    EXPECT_FALSE(dlg.Window()->UserType(kRuleHeightItem, "3"));

    // No item of these ids: the helpers read as empty and write nothing.
    cRgbColor color;
    // Starts as true so that the false expected below must have been written by the call.
    bool specific = true;
    dlg.GetItemColor(4242, color, specific);
    EXPECT_FALSE(specific);
    EXPECT_EQ(dlg.GetItemInt(4242), 0);
}

TEST(WinDlg, OkReportsTheTemplateIdOnceAfterTheExchange) {
    // Result 1 comes with one OnItem call carrying the template id, result 2 with none. A hook
    // that returns without answering counts as a cancel.
    const struct {
        const char* how;
        std::function<void(platform::Dialog&)> act;
        int result;
        std::size_t items;
    } cases[] = {
        {"OK button", [](platform::Dialog& d) { d.UserClick(kOkItem); }, 1, 1},
        {"Enter", [](platform::Dialog& d) { d.FocusItem(kRuleWidthItem); d.UserKey("Return"); }, 1, 1},
        {"Cancel button", [](platform::Dialog& d) { d.UserClick(kCancelItem); }, 2, 0},
        {"Escape", [](platform::Dialog& d) { d.UserKey("Escape"); }, 2, 0},
        {"nothing", [](platform::Dialog&) {}, 2, 0},
    };
    for (const auto& c : cases) {
        cTestDlg dlg;
        ScopedModalHook hook([&](platform::Dialog& d) {
            // Typed before every answer, cancels included, so the OK rows must read 77 from the
            // live window instead of the preset 50.
            d.UserType(kRuleWidthItem, "77");
            c.act(d);
        });
        EXPECT_EQ(dlg.Run(), c.result) << c.how;
        EXPECT_EQ(hook.runs, 1);
        // An ASSERT, since items[0] is read next and must exist.
        ASSERT_EQ(dlg.items.size(), c.items) << c.how;
        if (c.items) {
            EXPECT_EQ(dlg.items[0], kLinePropertiesDialog);
            EXPECT_TRUE(dlg.windowAtItem);
            EXPECT_EQ(dlg.widthAtItem, 77);
        }
        EXPECT_FALSE(dlg.HasWindow()) << c.how;
    }
}

TEST(WinDlg, RunOnAnExistingWindowShowsItWithoutAModalRun) {
    cTestDlg dlg;
    // This hook is here for its count: Run finds a window already made, shows it and returns 1 at
    // once, so runs must stay 0.
    ScopedModalHook hook([](platform::Dialog&) {});
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_FALSE(dlg.Window()->IsShown());
    EXPECT_EQ(dlg.Run(), 1);
    EXPECT_TRUE(dlg.Window()->IsShown());
    EXPECT_EQ(hook.runs, 0);
    dlg.Hide();
    EXPECT_FALSE(dlg.Window()->IsShown());
}

TEST(WinDlg, HelpAsksForTheDialogsContext) {
    std::vector<std::uint32_t> asked;
    platform::SetHelpObserver([&](std::uint32_t context) { asked.push_back(context); });
    cTestDlg dlg(kSpacerPropertiesDialog);
    ScopedModalHook hook([](platform::Dialog& d) { d.UserKey("F1"); });
    // F1 asks for help without answering the dialog, so the run ends as a cancel with 2.
    EXPECT_EQ(dlg.Run(), 2);
    // The observer holds a reference to the local vector and has to be removed before the test
    // returns.
    platform::SetHelpObserver(nullptr);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{0x20000 + 337});
}

TEST(DialogItems, RadiosAreOneGroupThatMayBeEmpty) {
    cTestDlg dlg(kSpacerPropertiesDialog);
    ASSERT_TRUE(dlg.CreateModeless());
    platform::Dialog& w = *dlg.Window();
    // No radio is checked at the start, and the group allows that state.
    EXPECT_FALSE(w.ItemChecked(kSpacerHorizontalItem));
    EXPECT_FALSE(w.ItemChecked(kSpacerVerticalItem));
    // A set checks only the button it names.
    dlg.SetItemCheck(kSpacerHorizontalItem, true);
    dlg.SetItemCheck(kSpacerVerticalItem, true);
    EXPECT_TRUE(w.ItemChecked(kSpacerHorizontalItem));
    dlg.SetItemCheck(kSpacerVerticalItem, false);
    // A click unchecks the rest of its group, and a checked radio stays on.
    ASSERT_TRUE(w.UserClick(kSpacerVerticalItem));
    EXPECT_TRUE(w.ItemChecked(kSpacerVerticalItem));
    EXPECT_FALSE(w.ItemChecked(kSpacerHorizontalItem));
    // Clicking the checked radio again changes nothing but is still reported, hence two notices
    // below.
    ASSERT_TRUE(w.UserClick(kSpacerVerticalItem));
    EXPECT_TRUE(w.ItemChecked(kSpacerVerticalItem));
    ASSERT_EQ(dlg.notices.size(), 2u);
    EXPECT_EQ(dlg.notices[0].id, kSpacerVerticalItem);
    EXPECT_EQ(dlg.notices[0].code, platform::kNoticeClicked);
}

TEST(DialogItems, NoticesComeOnlyFromUserActs) {
    cTestDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    platform::Dialog& w = *dlg.Window();
    w.Show(true);
    QApplication::processEvents();  // focus moves only in an active window
    dlg.SetItemInt(kRuleHeightItem, 5);
    dlg.SetItemCheck(kRuleShadeItem, true);
    dlg.SetComboSelection(kRuleWidthUnitItem, 2);
    EXPECT_TRUE(dlg.notices.empty());

    ASSERT_TRUE(w.UserType(kRuleHeightItem, "6"));
    // The platform call counts entries from 0 and GetComboSelection from 1, so entry 0 chosen here
    // reads back as 1 at the end.
    ASSERT_TRUE(w.UserChooseCombo(kRuleWidthUnitItem, 0));
    ASSERT_TRUE(w.UserClick(kRuleShadeItem));
    std::vector<std::pair<std::int32_t, int>> got;
    for (const Notice& n : dlg.notices) got.emplace_back(n.id, n.code);
    // Order matters: acting on an item first takes the focus from the previous one, so each loss
    // is reported before the new item's own notice. The shade box loses no focus because nothing
    // follows it.
    const std::vector<std::pair<std::int32_t, int>> want = {
        {kRuleWidthItem, platform::kNoticeFocusLost},  // it had the first focus
        {kRuleHeightItem, platform::kNoticeTextChanged},
        {kRuleHeightItem, platform::kNoticeFocusLost},
        {kRuleWidthUnitItem, platform::kNoticeSelectionEnded},
        {kRuleWidthUnitItem, platform::kNoticeFocusLost},
        {kRuleShadeItem, platform::kNoticeClicked},
    };
    EXPECT_EQ(got, want);
    // The box was checked by the program above, so the user's click turned it off.
    EXPECT_FALSE(dlg.IsItemChecked(kRuleShadeItem));
    EXPECT_EQ(dlg.GetComboSelection(kRuleWidthUnitItem), 1);
}

TEST(DialogItems, SpinsWriteDigitsWithinTheirRangeAndReportLater) {
    // The result is held within 0 to 10: "10" stays when stepped up, and 99999999999 stepped down
    // lands on 10, not on 9. Text without a number gives 0 in either direction, so "abc" stepped
    // up is not 1.
    const struct {
        const char* start;
        bool up;
        const char* after;
    } cases[] = {
        {"5", true, "6"}, {"5", false, "4"}, {"10", true, "10"}, {"0", false, "0"},
        {"abc", true, "0"}, {"", false, "0"}, {"99999999999", false, "10"},
    };
    for (const auto& c : cases) {
        cTestDlg dlg;
        ASSERT_TRUE(dlg.CreateModeless());
        platform::Dialog& w = *dlg.Window();
        // The range belongs to the spin item, while the digits go into the width field.
        w.SetSpinRange(kFirstSpinItem, 0, 10);
        w.SetItemText(kRuleWidthItem, c.start);
        ASSERT_TRUE(w.UserSpin(kFirstSpinItem, c.up));
        EXPECT_EQ(w.ItemText(kRuleWidthItem), c.after) << c.start;
        // A spin marks the field as modified just as typing does, even in the rows where the
        // digits stay the same.
        EXPECT_TRUE(w.ItemModified(kRuleWidthItem));
        EXPECT_TRUE(dlg.notices.empty());  // posted, not sent
        // Delivers the posted notice; without a turn of the event loop the list would still be
        // empty.
        QApplication::processEvents();
        ASSERT_EQ(dlg.notices.size(), 1u);
        EXPECT_EQ(dlg.notices[0].id, kFirstSpinItem);
        EXPECT_EQ(dlg.notices[0].code, platform::kNoticeSpinMoved);
    }
}

TEST(ItemDlg, BuildingADialogPutsThePrivateCopyOnTheClipboard) {
    // Starts from an empty clipboard, so the text found later can only come from this test.
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(StartEngineScrap(), kNoErr);
    cFlowEngine page{nullptr, 0, nullptr, kBlockNormal};
    PutEngineText(page, "copied here");
    // The range ends before position 6, which selects the six letters of "copied".
    page.SetSelection(cTextRange(0, 6));
    ASSERT_EQ(GetEngineScrap()->CopySelection(page), kNoErr);
    // Copying in the engine fills its private scrap only; the system clipboard must not change
    // yet.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    {
        // Constructing the dialog is enough to publish the copy, as no window is created here. The
        // inner scope destroys the dialog before the scrap is stopped.
        cTestDlg dlg;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("copied"));
    }
    StopEngineScrap();
}
