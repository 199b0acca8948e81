// The palette and its custom colours in the profile, the colour popup's
// answers, where it opens, and the text colour menu's commands and marks.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "app/app_palette.h"
#include "app/color_popup.h"
#include "app/text_color_menu.h"
#include "platform/color_chooser.h"
#include "platform/popup_window.h"
#include "platform/profile.h"
#include "tests/support/test_fonts.h"

namespace {

// Runs colours through three layers: the palette of fixed and custom entries, the popup that picks
// from it, and the text colour menu that drives a popup of its own. AppPalette() gives the palette
// now alive, so a test that needs one keeps it in scope while it uses popup or menu. In the
// fixture, Show calls back into Presser, which clicks one spot, and GetColor then tells what the
// popup made of it. A colour picked from the grid carries 0x02 in its high byte; one from the
// dialog does not.
TEST(AppPalette, CustomColoursStartWhiteAndGoBackToTheProfile) {
    QTemporaryDir dir;
    platform::Profile profile(dir.filePath("q.ini").toStdString());
    // Written before the palette exists, because its constructor reads the profile: entry 83 comes
    // back as saved, while 81 and 96, which have no key, start white.
    profile.WriteInt("Custom colors", "Color83", 0x0000FF);
    {
        cAppPalette palette(&profile);
        ASSERT_EQ(AppPalette(), &palette);
        EXPECT_EQ(palette.Entry(81), 0xFFFFFFu);
        EXPECT_EQ(palette.Entry(83), 0x0000FFu);
        EXPECT_EQ(palette.Entry(96), 0xFFFFFFu);
        EXPECT_EQ(palette.Entry(23), 0xFF3300u);  // 0033FF: red in the low byte
        ColorRef custom[16];
        palette.GetCustomColors(custom);
        // The sixteen custom colours are entries 81 to 96, so index 15 is entry 81 + 15 = 96.
        custom[15] = 0x123456;
        palette.SetCustomColors(custom);
        // The 0x02 in the high byte does not hinder the match. A limit of 97 still takes in entry
        // 96; with 81, as in the next line, the search stops short of the custom entries and
        // answers 0.
        EXPECT_EQ(palette.FindColor(0x02123456, 0, 97), kPaletteIndex + 96);
        EXPECT_EQ(palette.FindColor(0x123456, 0, 81), 0u);
        EXPECT_EQ(palette.FindColor(0x02FF3300, 0, 81), kPaletteIndex + 23);
        // Still the one key written above: SetCustomColors changes the palette in memory, and the
        // profile is written when the palette goes at the end of this scope.
        EXPECT_EQ(profile.Keys("Custom colors").size(), 1u);
    }
    EXPECT_EQ(AppPalette(), nullptr);
    EXPECT_EQ(profile.Keys("Custom colors").size(), 16u);
    EXPECT_EQ(profile.GetInt("Custom colors", "Color81", 0), 0xFFFFFF);
    EXPECT_EQ(profile.GetInt("Custom colors", "Color83", 0), 0x0000FF);
    EXPECT_EQ(profile.GetInt("Custom colors", "Color96", 0), 0x123456);
}

TEST(ColorPopup, OpensBesideItsAnchorFlippingOnlyWithoutRoom) {
    struct Case {
        platform::Rect anchor;
        int x, y;
    } cases[] = {
        {{100, 100, 160, 124}, 160, 100},    // right of it, tops aligned
        {{1200, 100, 1260, 124}, 1100, 100}, // near the right edge: to its left
        {{100, 950, 160, 974}, 160, 824},    // near the bottom: bottoms aligned
    };
    for (const Case& c : cases) {
        // The popup is 100 by 150 on a screen of 1280 by 1024. In the second case 1260 + 100
        // passes 1280, so x is 1200 - 100 = 1100; in the third 950 + 150 passes 1024, so y is 974
        // - 150 = 824.
        const platform::Point p = platform::PlacePopup(c.anchor, 100, 150, 1280, 1024);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(ColorPopup, SetColorChangesOnlyWhatDiffers) {
    cColorPickerPopup popup;
    ColorRef color = 0;
    // GetColor writes its argument even when it answers false: the 0 becomes kUnsetColorRef.
    EXPECT_FALSE(popup.GetColor(color));
    EXPECT_EQ(color, kUnsetColorRef);
    EXPECT_FALSE(popup.SetColor(kUnsetColorRef, false));
    EXPECT_TRUE(popup.SetColor(0x02FF0000, true));
    EXPECT_FALSE(popup.SetColor(0x02FF0000, true));
    EXPECT_TRUE(popup.GetColor(color));
    EXPECT_EQ(color, 0x02FF0000u);
    EXPECT_TRUE(popup.SetColor(kUnsetColorRef, false));
}

// Presses what each answer names, as a user would.
struct Presser : platform::PopupWindowHook, platform::ColorChooserHook {
    void Shown(platform::PopupWindow& popup) override {
        shownState = popup.State();
        platform::Rect r{};
        if (what == "grid" && popup.ControlRect(kColorGridControl, &r)) {
            // The grid is 9 by 9; half a cell is added so that the click lands in the middle of
            // the cell and not on its border.
            const int w = r.Width() / 9, h = r.Height() / 9;
            popup.Click(r.left + column * w + w / 2, r.top + row * h + h / 2);
        } else if (what == "default" && popup.ControlRect(kDefaultWellControl, &r)) {
            popup.Click(r.left + 5, r.top + 5);
        } else if (what == "custom" && popup.ControlRect(kCustomWellControl, &r)) {
            popup.Click(r.left + 5, r.top + 5);
        } else {
            // A point outside the popup, which ends it with kCancel. A control that cannot be
            // found comes here too, so the test sees kCancel where it expects kOk.
            popup.Click(-1, -1);
        }
    }
    bool Choose(std::uint32_t initial, std::uint32_t (&custom)[16], std::uint32_t& chosen) override {
        // Noted before the chooser may decline, so the starting colour is known for a cancelled
        // dialog as well.
        dialogStart = initial;
        if (!chooserAnswers) return false;
        custom[0] = 0x010203;
        chosen = 0x445566;
        return true;
    }
    std::string what;
    int row = 0, column = 0;
    bool chooserAnswers = true;
    std::string shownState;
    // Not 0, since black is a start the menu test expects; a dialog that never opened would
    // otherwise pass for one.
    std::uint32_t dialogStart = 0xFFFFFFFF;
};

// One Presser answers for both the popup and the colour dialog. TearDown takes it out of both
// hooks while it is still alive.
struct PopupTest : ::testing::Test {
    void SetUp() override {
        platform::InstallPopupWindowHook(&presser);
        platform::InstallColorChooserHook(&presser);
    }
    void TearDown() override {
        platform::InstallPopupWindowHook(nullptr);
        platform::InstallColorChooserHook(nullptr);
    }
    platform::ScopedTestFonts fonts;
    cAppPalette palette{nullptr};
    Presser presser;
    cColorPickerPopup popup;
};

TEST_F(PopupTest, EachWayOfChoosingGivesItsColour) {
    presser.what = "grid";
    presser.row = 2;
    presser.column = 5;
    EXPECT_EQ(popup.Show(platform::Rect{10, 10, 50, 30}), platform::PopupWindow::kOk);
    ColorRef color = 0;
    EXPECT_TRUE(popup.GetColor(color));
    // Row 2, column 5 is entry 2 * 9 + 5 = 23.
    EXPECT_EQ(color, 0x02FF3300u);
    EXPECT_EQ(popup.Grid().SelectedRow(), 2);

    // The popup's own dialog starts from the current colour.
    presser.what = "custom";
    EXPECT_EQ(popup.Show(platform::Rect{10, 10, 50, 30}), platform::PopupWindow::kOk);
    // The state spells red first, while a ColorRef keeps red in the low byte, so 0xFF3300 reads
    // 0033FF.
    EXPECT_EQ(presser.shownState, "0033FF");
    EXPECT_EQ(presser.dialogStart, 0xFF3300u);
    EXPECT_TRUE(popup.GetColor(color));
    EXPECT_EQ(color, 0x445566u);
    ColorRef custom[16];
    palette.GetCustomColors(custom);
    EXPECT_EQ(custom[0], 0x010203u);

    presser.what = "default";
    EXPECT_EQ(popup.Show(platform::Rect{10, 10, 50, 30}), platform::PopupWindow::kOk);
    EXPECT_FALSE(popup.GetColor(color));
    EXPECT_FALSE(popup.Grid().HasSelection());
}

TEST_F(PopupTest, CancelsKeepTheColour) {
    ASSERT_TRUE(popup.SetColor(0x02FF0000, true));
    presser.what = "outside";
    EXPECT_EQ(popup.Show(platform::Rect{10, 10, 50, 30}), platform::PopupWindow::kCancel);
    presser.what = "custom";
    presser.chooserAnswers = false;
    EXPECT_EQ(popup.Show(platform::Rect{10, 10, 50, 30}), platform::PopupWindow::kCancel);
    ColorRef color = 0;
    EXPECT_TRUE(popup.GetColor(color));
    EXPECT_EQ(color, 0x02FF0000u);
}

TEST_F(PopupTest, TheTextColourMenuSetsThePopupAndMarksItsItem) {
    // Column c, row r of the menu is grid row r, column c.
    EXPECT_EQ(PaletteEntryOfCommand(25600), 0);
    EXPECT_EQ(PaletteEntryOfCommand(25601), 9);
    // Commands run down the columns and entries along the rows: offset 9 is column 1, row 0, thus
    // entry 1, while offset 1 above is column 0, row 1, thus entry 9.
    EXPECT_EQ(PaletteEntryOfCommand(25609), 1);
    EXPECT_EQ(PaletteEntryOfCommand(25681), -1);
    cTextColorMenu& menu = TextColorMenu();
    std::uint32_t rgb = 0;
    ASSERT_TRUE(menu.OnCommand(25682));
    // Mark 1 is set while no colour is chosen, mark 0 for a palette colour and mark 2 for one from
    // the dialog.
    EXPECT_TRUE(cTextColorMenu::Mark(1, &rgb));
    EXPECT_FALSE(cTextColorMenu::Mark(0, &rgb));
    ASSERT_TRUE(menu.OnCommand(25600 + 5 * 9 + 2));  // column 5, row 2: entry 23
    ColorRef color = 0;
    ASSERT_TRUE(TextColorPopup().GetColor(color));
    EXPECT_EQ(color, 0x02FF3300u);
    EXPECT_TRUE(cTextColorMenu::Mark(0, &rgb));
    EXPECT_EQ(rgb, 0xFF3300u);
    EXPECT_FALSE(cTextColorMenu::Mark(2, &rgb));
    // The menu's dialog starts from black, whatever the colour.
    ASSERT_TRUE(menu.OnCommand(25683));
    EXPECT_EQ(presser.dialogStart, 0u);
    ASSERT_TRUE(TextColorPopup().GetColor(color));
    EXPECT_EQ(color, 0x445566u);
    EXPECT_TRUE(cTextColorMenu::Mark(2, &rgb));
    // This popup is not a member of the fixture, so it is set back to no colour here.
    ASSERT_TRUE(menu.OnCommand(25682));
}

}  // namespace
