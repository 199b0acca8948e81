// Window-system test: the form card (every field kind in each state) drawn
// into a real window on its own X server, grabbed from the screen and
// compared with the same page drawn on a memory surface.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include "tests/support/window_wait.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "elements/form_fields.h"
#include "elements/frame_set.h"
#include "engine/flow_engine.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "platform/window_surface.h"
#include "tests/support/html_page.h"
#include "tests/support/memory_port.h"
#include "tests/support/test_fonts.h"
#include "toolbox/font_set.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 320;

// The card read into an engine drawing on the port and laid out at the width.
std::unique_ptr<cFlowEngine> ReadCard(cPort* port) {
    const std::string path = std::string(QUILLET_TEST_DATA_DIR) + "/forms/card.htm";
    std::ifstream in(path, std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (html.empty()) return nullptr;
    auto engine = std::make_unique<cFlowEngine>(port, 0, nullptr, kBlockNormal);
    engine->View()->Metrics().SetLimits(0, kWidth);
    if (ReadHtmlPage(html, "card.htm", *engine) != kNoErr) return nullptr;
    for (cRunIterator it(engine->Runs(), 0, cRunIterator::kInline); !it.Done(); it.Next())
        if (auto* field = dynamic_cast<cTextFieldElement*>(it.Object()))
            static_cast<void>(field->ValueEngine()->Lines().RecalcAll());
    static_cast<void>(engine->Lines().RecalcAll());
    engine->View()->SetViewRect({0, 0, kHeight, kWidth});
    engine->View()->PlaceInlineElements(0);
    return engine;
}

void DrawAll(cFlowEngine& engine) {
    cTempRgn all(cShortRect{0, 0, kHeight, kWidth});
    engine.View()->RedrawRegion(all, true, false, false);
}

// The window's engine is read in its first paint, where the window's port
// measures text as it draws it.
struct CardPainter : platform::WindowPainter {
    void Redraw(platform::WindowSurface* window, const platform::Region&) override {
        if (!port) port = std::make_unique<cPort>(window);
        cPortSaver saver(port.get());
        if (!engine) engine = ReadCard(port.get());
        if (engine) DrawAll(*engine);
        ++redraws;
    }
    std::unique_ptr<cPort> port;
    std::unique_ptr<cFlowEngine> engine;
    int redraws = 0;
};

class FormCardWindow : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        LoadEntityTable();
        static_cast<void>(fontSets_.Add(new cFontSet(kDefaultFaceId)));
        gFontSetTable = &fontSets_;
    }
    void TearDown() override {
        gFontSetTable = nullptr;
        FreeEntityTable();
        GraphicsTest::TearDown();
    }

  private:
    platform::ScopedTestFonts testFonts_;
    cFontSetTable fontSets_;
};

TEST_F(FormCardWindow, ScreenshotMatchesTheMemoryDrawing) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    MemoryPort memory(kWidth, kHeight);
    std::unique_ptr<cFlowEngine> drawn = ReadCard(&memory.port);
    ASSERT_NE(drawn, nullptr);
    {
        cPortSaver saver(&memory.port);
        DrawAll(*drawn);
    }

    CardPainter painter;
    platform::WindowSurface window(kWidth, kHeight, &painter);
    auto* widget = static_cast<QWidget*>(window.Widget());
    ASSERT_TRUE(ShowAndWaitForPaint(window, painter));
    ASSERT_NE(painter.engine, nullptr);
    QTest::qWait(100);
    const QImage shot = GrabFromScreen(widget);
    ASSERT_GE(shot.width(), kWidth);
    ASSERT_GE(shot.height(), kHeight);
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differ += (shot.pixel(x, y) & 0xFFFFFF) != memory.surface->PixelRgb(x, y);
    EXPECT_EQ(differ, 0);
    // Something was drawn: the buttons' grey faces among the white.
    int grey = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            grey += memory.surface->PixelRgb(x, y) == 0xC0C0C0u;
    EXPECT_GT(grey, 100);
    painter.engine.reset();
}

} // namespace
