// Window-system test: a page view in its frame on a real X server. The page
// grabbed from the screen must equal the same view drawn on a memory
// surface, before and after a scroll through the bar.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "app/vector_frame.h"
#include "tests/support/page_window_app.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "html/entities.h"
#include "platform/application.h"
#include "platform/windows.h"
#include "tests/support/memory_port.h"
#include "tests/support/test_fonts.h"
#include "toolbox/font_set.h"
#include "views/text_view.h"

namespace {

using App = PageWindowApp;
using Frame = PageFrame;


// Handles waiting events first, then grabs the widget's rectangle out of the whole screen (window
// 0) at its global position. Whatever lies over the widget there would be in the picture too.
QImage Grab(QWidget* widget) {
    QApplication::processEvents();
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The view's engine drawn into a memory surface of the canvas's size.
int Differences(cTextView& view, const QImage& shot) {
    platform::WindowSurface* surface = view.Surface();
    MemoryPort memory(surface->Width(), surface->Height());
    cFlowEngine* engine = view.Engine();
    cPort* own = engine->Port();
    PCommonView::ReleaseDrawFocus(nullptr);
    // The engine only borrows the memory port, which is local to this function. Its own port must
    // be put back before returning, or the engine would keep a pointer to a dead object.
    engine->SetPort(&memory.port);
    {
        cPortSaver saver(&memory.port);
        // The rectangle takes top, left, bottom, right, so the height comes before the width.
        cTempRgn all(cShortRect{0, 0, static_cast<std::int16_t>(surface->Height()),
                                static_cast<std::int16_t>(surface->Width())});
        engine->View()->RedrawRegion(all, true, false, false);
    }
    engine->SetPort(own);
    int differ = 0;
    for (int y = 0; y < surface->Height(); ++y)
        for (int x = 0; x < surface->Width(); ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFF) != memory.Pixel(x, y);
    return differ;
}

// Polls until nothing is left to redraw or to blit, running the event loop meanwhile so that the
// painting can happen. After five seconds it gives up without failing, leaving the pixel
// comparison to tell. The last 150 ms give the screen time to catch up.
void WaitPainted(platform::WindowSurface* surface) {
    QElapsedTimer timer;
    timer.start();
    while ((!surface->MustRedraw().IsEmpty() || !surface->MustBlit().IsEmpty()) && timer.elapsed() < 5000)
        QTest::qWait(20);
    QTest::qWait(150);
}

TEST(PageViewWindow, TheScreenShowsWhatTheViewDraws) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    platform::ScopedTestFonts fonts;
    ASSERT_TRUE(StartPageGlobals());
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    App app{argc, argv};
    ASSERT_TRUE(app.Start());
    auto* frame = new Frame(*app.main);
    ASSERT_TRUE(frame->Create("", 0, "page"));
    cTextView* view = cTextView::CreateInFrame(*frame);
    ASSERT_NE(view, nullptr);
    frame->SetPlacement({10, 10, 460, 360}, platform::kShowNormal);
    frame->Activate();
    std::string html = "<html><head><title>Shown</title></head><body bgcolor=\"#FFFFCC\" text=\"#000080\">";
    // Sixty paragraphs make the page taller than the frame; the check for a shown scroll bar and
    // both scrolls below depend on that.
    for (int i = 0; i < 60; ++i) html += "<p>Paragraph <b>" + std::to_string(i) + "</b> of the page shown</p>";
    html += "</body></html>";
    // A string with its length in the first byte: 0x0a is 10, the number of characters in
    // /tmp/s.htm. A changed path needs a new length.
    const unsigned char path[] = "\x0a/tmp/s.htm";
    ASSERT_EQ(view->ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path), kNoErr);
    auto* canvas = static_cast<QWidget*>(view->Surface()->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas));
    WaitPainted(view->Surface());
    ASSERT_TRUE(view->Surface()->ScrollBar(true).shown);
    EXPECT_EQ(Differences(*view, Grab(canvas)), 0);

    ASSERT_TRUE(view->Surface()->TriggerScroll(true, platform::kScrollPageDown));
    ASSERT_TRUE(view->Surface()->TriggerScroll(true, platform::kScrollLineDown));
    // Without this check the second comparison could pass on a page that never moved.
    ASSERT_GT(view->Engine()->View()->Metrics().GetScroll().v, 0);
    WaitPainted(view->Surface());
    EXPECT_EQ(Differences(*view, Grab(canvas)), 0);

    // Another program's window takes the focus: the view stays the active one.
    QTest::qWait(50);
    static_cast<void>(view->Pending());
    view->SpendTime();
    // The flags must be clear before the other window opens, so that a deactivation flag found
    // later can only come from the change of focus.
    ASSERT_EQ(view->Pending(), 0u);
    {
        QWidget other;
        other.resize(200, 100);
        other.move(700, 600);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // A further pause after the other window is active, so that a late deactivation would
        // still be caught by the checks below.
        QTest::qWait(100);
        EXPECT_FALSE(view->Pending() & kPendingDeactivated);
        EXPECT_EQ(app.main->ActiveChild(), frame);
    }
    frame->Destroy();
    app.Reap();
    app.Finish();
}

} // namespace
