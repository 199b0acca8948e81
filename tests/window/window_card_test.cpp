// Window-system test: the test card drawn through the canvas path of a real
// window (on its own X server), grabbed from the screen and compared with the
// card drawn on a memory surface.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include "tests/support/window_wait.h"

#include "platform/device_context.h"
#include "platform/surface.h"
#include "platform/window_surface.h"
#include "tests/support/memory_port.h"
#include "tests/support/test_card.h"

namespace {

struct CardPainter : platform::WindowPainter {
    void Redraw(platform::WindowSurface* window, const platform::Region&) override {
        cPort port(window);
        cPortSaver saver(&port);
        testcard::Draw(&port);
        ++redraws;
    }
    int redraws = 0;
};

int Differences(const QImage& shot, const platform::Surface& expected) {
    int differ = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFF) != expected.PixelRgb(x, y);
    return differ;
}

using WindowCard = GraphicsTest;

TEST_F(WindowCard, ScreenshotMatchesTheMemoryCard) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    MemoryPort memory(testcard::kWidth, testcard::kHeight);
    testcard::Draw(&memory.port);

    CardPainter painter;
    platform::WindowSurface window(testcard::kWidth, testcard::kHeight, &painter);
    auto* widget = static_cast<QWidget*>(window.Widget());
    ASSERT_TRUE(ShowAndWaitForPaint(window, painter));
    QTest::qWait(100);
    QImage shot = GrabFromScreen(widget);
    ASSERT_GE(shot.width(), testcard::kWidth);
    ASSERT_GE(shot.height(), testcard::kHeight);
    EXPECT_EQ(Differences(shot, *memory.surface), 0);

    // Drawing outside a paint reaches the screen through must-blit.
    {
        cPort port(&window);
        cPortSaver saver(&port);
        port.InvertRect({200, 10, 220, 40});
    }
    EXPECT_FALSE(window.MustBlit().IsEmpty());
    memory.port.InvertRect({200, 10, 220, 40});
    QTest::qWait(100);
    shot = GrabFromScreen(widget);
    EXPECT_TRUE(window.MustBlit().IsEmpty());
    EXPECT_EQ(Differences(shot, *memory.surface), 0);
}

} // namespace
