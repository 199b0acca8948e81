// Window-system test: the colour popup open on a real X server. Grabbed from
// the screen, the centre pixel of grid cell (r, c) is palette entry
// r x 9 + c; a press outside closes it with cancel.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/app_palette.h"
#include "app/color_popup.h"
#include "platform/popup_window.h"
#include "tests/support/test_fonts.h"

namespace {

struct GrabOnShow : platform::PopupWindowHook {
    void Shown(platform::PopupWindow& popup) override {
        auto* widget = static_cast<QWidget*>(popup.Widget());
        exposed = QTest::qWaitForWindowExposed(widget);
        QTest::qWait(50);
        QApplication::processEvents();
        const platform::Point at = popup.Position();
        shot = widget->screen()->grabWindow(0, at.x, at.y, popup.Width(), popup.Height()).toImage();
        shot = shot.convertToFormat(QImage::Format_RGB32);
        popup.ControlRect(kColorGridControl, &grid);
        popup.Click(-1, -1);
    }
    bool exposed = false;
    QImage shot;
    platform::Rect grid{};
};

TEST(ColorPopupWindow, GridCellsShowThePaletteAndAPressOutsideCancels) {
    platform::ScopedTestFonts fonts;
    cAppPalette palette(nullptr);
    GrabOnShow hook;
    platform::InstallPopupWindowHook(&hook);
    cColorPickerPopup popup;
    const int result = popup.Show(platform::Rect{100, 100, 160, 124});
    platform::InstallPopupWindowHook(nullptr);
    EXPECT_EQ(result, platform::PopupWindow::kCancel);
    ASSERT_TRUE(hook.exposed);
    ASSERT_FALSE(hook.shot.isNull());
    const int w = hook.grid.Width() / 9, h = hook.grid.Height() / 9;
    ASSERT_GT(w, 2);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            const QRgb pixel = hook.shot.pixel(hook.grid.left + c * w + w / 2, hook.grid.top + r * h + h / 2);
            const ColorRef want = FixedPaletteColor(r * 9 + c);
            EXPECT_EQ(static_cast<ColorRef>(qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16)), want)
                << "cell " << r << "," << c;
        }
    ColorRef color = 0;
    EXPECT_FALSE(popup.GetColor(color));  // still the default
}

}  // namespace
