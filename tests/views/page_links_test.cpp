// Links in a page view on real widgets (offscreen): a pressed link drawn in
// the page's ALINK colour while the pointer is over it, a release off it
// cancelling, moving back over it following; the common link of a
// selection; the page's anchors, nested ones too.
#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "tests/support/page_window_app.h"
#include "tests/support/test_fonts.h"
#include "platform/input_state.h"
#include "toolbox/input.h"
#include "toolbox/link_ref.h"
#include "views/common_link.h"
#include "views/page_view.h"
#include "views/text_view.h"

namespace {

// Drives links in a page view by sending mouse events straight to the canvas and reading back
// pixels, cursor and scroll position. SetUp builds a frame and view with a client area of 400 by
// 200; Load then parses HTML into that view, and PointOf turns a text offset into a point that
// Mouse can press. The first test uses that path, while the other two question the loaded engine
// and view directly about links and anchors. The fixture members are rebuilt for each test, so no
// page or pressed state carries over.
class PageLinks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartPageGlobals());
        ASSERT_TRUE(app.Start());
        frame = new PageFrame(*app.main);
        ASSERT_TRUE(frame->Create("", 0, "page"));
        view = cTextView::CreateInFrame(*frame);
        ASSERT_NE(view, nullptr);
        frame->Show(platform::kShowNormal);
        auto* client = static_cast<QWidget*>(view->Surface()->FrameWidget());
        auto* sub = static_cast<QMdiSubWindow*>(frame->Widget());
        // The difference between the outer and client sizes is what the window borders take, so
        // adding 400 by 200 to it gives the client area exactly that size.
        sub->resize(sub->size() - client->size() + QSize(400, 200));
        QApplication::processEvents();
    }
    void TearDown() override {
        frame->Destroy();
        app.Reap();
        app.Finish();
    }
    void Load(const std::string& html) {
        // The first byte is the path's length: 0x0a is 10, the number of characters in
        // "/tmp/l.htm". The two must change together.
        const unsigned char path[] = "\x0a/tmp/l.htm";
        ASSERT_EQ(view->ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path), kNoErr);
        QApplication::processEvents();
    }
    QWidget* Canvas() { return static_cast<QWidget*>(view->Surface()->Widget()); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // Control counts as held for every event sent here, moves and releases as well as presses.
        QMouseEvent event(type, at, Canvas()->mapToGlobal(at), button, buttons, Qt::ControlModifier);
        QApplication::sendEvent(Canvas(), &event);
    }
    QPoint PointOf(std::uint32_t offset) {
        view->FocusDraw();
        cShortPoint at{};
        std::int32_t height = 0;
        view->Engine()->PositionToPoint(offset, 0, &at, &height);
        // Two pixels right of the character's left edge and halfway down its height, so the point
        // falls inside the glyph's cell rather than on a boundary between two offsets.
        return QPoint(at.h + 2, at.v + height / 2);
    }
    int PixelsOf(QRgb colour) {
        // Converting to RGB32 and masking the top byte leaves only the colour to compare. The
        // match is exact, so pixels blended with the background at glyph edges are not counted.
        const QImage shot = Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
        return n;
    }
    std::int32_t ScrollV() { return view->Engine()->View()->Metrics().GetScroll().v; }

    platform::ScopedTestFonts fonts;
    int argc = 1;
    // These arrays stand before app because members are initialised in order of declaration and
    // app's initialiser takes argc and argv.
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    PageWindowApp app{argc, argv};
    PageFrame* frame = nullptr;
    cTextView* view = nullptr;
};

// The link is in the first paragraph and its target after thirty fillers, so following it has to
// scroll a window 200 pixels high.
std::string LongPage() {
    std::string page = "<html><body link=\"#0000ff\" alink=\"#ff0000\"><p>go <a href=\"#far\">far away</a> now</p>";
    for (int i = 0; i < 30; ++i) page += "<p>Filler line</p>";
    return page + "<p><a name=\"far\">there</a></p></body></html>";
}

TEST_F(PageLinks, APressedLinkShowsInAlinkColourAndFollowsOnlyWhenReleasedOverIt) {
    Load(LongPage());
    // The text starts "go far away", so the link begins at offset 3 and offset 5 is the "r" of
    // "far". The other point lies inside the canvas but well away from the link.
    const QPoint on = PointOf(5), off(300, 150);
    EXPECT_EQ(PixelsOf(qRgb(255, 0, 0)), 0);
    const int blue = PixelsOf(qRgb(0, 0, 255));
    ASSERT_GT(blue, 0);

    // The hand shows over a link that a click follows.
    Mouse(QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(platform::CurrentCursor(), kLinkCursor);
    Mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(view->LinkShownPressed());
    EXPECT_GT(PixelsOf(qRgb(255, 0, 0)), 0);
    // No pure blue may remain, which shows that the whole link was repainted and not just part of
    // it. The earlier count is printed if this fails.
    EXPECT_EQ(PixelsOf(qRgb(0, 0, 255)), 0) << blue;
    Mouse(QEvent::MouseMove, off, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(view->LinkShownPressed());
    EXPECT_EQ(PixelsOf(qRgb(255, 0, 0)), 0);
    Mouse(QEvent::MouseButtonRelease, off, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ScrollV(), 0);

    // The second gesture leaves the link and comes back with the button still down, so the release
    // counts as one over the link and the page scrolls.
    Mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, off, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, on, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view->LinkShownPressed());
    Mouse(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->LinkShownPressed());
    EXPECT_GT(ScrollV(), 0);
    EXPECT_EQ(PixelsOf(qRgb(255, 0, 0)), 0);
}

TEST_F(PageLinks, TheCommonLinkOfASelection) {
    // "ab" plain, "cd" bold and "ef" both in one link, "gh" in another.
    Load("<html><body><p>ab<a href=\"x.htm\"><b>cd</b>ef</a><a href=\"y.htm\">gh</a></p></body></html>");
    cFlowEngine& engine = *view->Engine();
    // Offsets for the page above: "ab" is 0 to 2, "cd" 2 to 4, "ef" 4 to 6 and "gh" 6 to 8, with
    // the end excluded. So 5 to 7 takes "f" and "g", which have different links, and gives none.
    const struct {
        std::uint32_t start, end;
        std::optional<std::string> url;
    } cases[] = {
        {2, 6, "x.htm"},       // runs of different styles, one link
        {3, 5, "x.htm"},       //
        {1, 4, std::nullopt},  // part without a link
        {5, 7, std::nullopt},  // two links
        {6, 8, "y.htm"},       //
        {0, 2, std::nullopt},  //
    };
    for (const auto& c : cases) {
        const cLinkRef* link = FindCommonLink(engine, c.start, c.end);
        EXPECT_EQ(link && link->URL() ? std::optional<std::string>(link->URL()) : std::nullopt, c.url)
            << c.start << "-" << c.end;
    }
    // A caret answers with the typing style's link.
    view->SelectRange(cTextRange(4, 4));
    // Offset 4 lies between the bold "cd" and the plain "ef", both inside the x.htm link.
    const cLinkRef* typing = FindCommonLink(engine, 4, 4);
    ASSERT_NE(typing, nullptr);
    EXPECT_STREQ(typing->URL(), "x.htm");
}

TEST_F(PageLinks, AnchorsAreCollectedInPageOrderNestedOnesToo) {
    Load("<html><body><p><a name=\"one\">1</a></p><table><tr><td><a name=\"two\">2</a></td></tr></table>"
         "<p><a name=\"three\">3</a><a href=\"x.htm\">not an anchor</a></p></body></html>");
    std::string names;
    std::int32_t count = 0;
    ASSERT_TRUE(view->CollectAnchors(&names, &count));
    EXPECT_EQ(count, 3);
    // Each name ends with a zero byte: 4 + 4 + 6 makes 14. The length is given because a string
    // built from the literal alone would stop at the first zero.
    EXPECT_EQ(names, std::string("one\0two\0three\0", 14));
    // Without names the walk stops at the first.
    ASSERT_TRUE(view->CollectAnchors(nullptr, &count));
    EXPECT_EQ(count, 1);
    Load("<html><body><p>none</p></body></html>");
    EXPECT_FALSE(view->CollectAnchors(nullptr, &count));
}

} // namespace
