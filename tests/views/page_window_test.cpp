// The page view on real widgets (offscreen): the view fills its frame with
// two scroll bars, the bars follow the page and scroll it, the wheel and
// the keys scroll, a click places the caret, a drag selects, a right click
// opens the context menu, a refreshed picture redraws its images.
#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/common_doc.h"
#include "app/common_window.h"
#include "tests/support/test_frame.h"
#include "app/page_file.h"
#include "app/vector_frame.h"
#include "tests/support/page_window_app.h"
#include "elements/element_walker.h"
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "html/entities.h"
#include "platform/application.h"
#include "platform/popup_menu.h"
#include "platform/windows.h"
#include "tests/support/test_fonts.h"
#include "tests/support/view_dump.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "views/page_view.h"
#include "views/text_view.h"

namespace {

using App = PageWindowApp;
using Frame = PageFrame;


// Runs a page view inside real widgets and checks what the user would see: bars, scrolling, caret,
// selection, context menu, repainting and focus. The PageWindow fixture builds frame and view,
// fixes the client size with Place and feeds pages through Load; tests then send Qt events or call
// the surface, and compare the engine's state or the text lines of a view dump. The hook here
// stands in for the context menu and records what would have been shown. The last tests need no
// window and make their views directly, one with a counting subclass and one with two views and a
// stub document.
struct Popups : platform::PopupMenuHook {
    int ChooseItem(std::uint32_t menuId, const std::vector<platform::PopupItem>& items) override {
        menus.push_back(menuId);
        // Only the latest menu's texts are kept, while the ids of all menus opened add up in
        // menus.
        texts.clear();
        for (const auto& item : items) texts.push_back(item.text);
        return -1;
    }
    std::vector<std::uint32_t> menus;
    std::vector<std::string> texts;
};

// Lines of text, each a paragraph, enough to overflow a small window.
std::string Page(int paragraphs, const std::string& body = "") {
    // The body argument is joined directly to the tag name, so attributes passed in it must begin
    // with a space.
    std::string page = "<html><head><title>Long</title></head><body" + body + ">";
    for (int i = 0; i < paragraphs; ++i) page += "<p>Paragraph " + std::to_string(i) + " of the page</p>";
    return page + "</body></html>";
}

// Each test starts with an empty view in a client area of 400 by 300, the size the expected
// numbers below are worked out from.
class PageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartPageGlobals());
        ASSERT_TRUE(app.Start());
        frame = new Frame(*app.main);
        ASSERT_TRUE(frame->Create("", 0, "page"));
        view = cTextView::CreateInFrame(*frame);
        ASSERT_NE(view, nullptr);
        frame->Show(platform::kShowNormal);
        Place(400, 300);
        platform::InstallPopupMenuHook(&popups);
    }
    void TearDown() override {
        // The hook is a pointer to a member of this fixture, so it is taken out before the fixture
        // is destroyed.
        platform::InstallPopupMenuHook(nullptr);
        frame->Destroy();
        app.Reap();
        app.Finish();
    }
    // The frame's client area becomes width x height.
    void Place(int width, int height) {
        auto* client = static_cast<QWidget*>(view->Surface()->FrameWidget());
        auto* sub = static_cast<QMdiSubWindow*>(frame->Widget());
        // Borders and title bar are measured from the live window instead of assumed, so the
        // client size comes out right whatever the widget style adds.
        const QSize outer = sub->size() - client->size();
        sub->resize(outer + QSize(width, height));
        QApplication::processEvents();
    }
    void Load(const std::string& html) {
        // The leading byte 0x0a gives the path's length, the 10 characters of "/tmp/p.htm".
        const unsigned char path[] = "\x0a/tmp/p.htm";
        ASSERT_EQ(view->ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path), kNoErr);
        QApplication::processEvents();
    }
    std::string Line(const char* prefix) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The first matching line of a fresh dump is returned, or an empty string if there
        // is none, on which the callers' substr(0, n) still works.
        for (const std::string& line : viewdump::Lines(*view))
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }
    std::int32_t ScrollV() { return view->Engine()->View()->Metrics().GetScroll().v; }
    QWidget* Canvas() { return static_cast<QWidget*>(view->Surface()->Widget()); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, Canvas()->mapToGlobal(at), button, buttons, modifiers);
        // sendEvent delivers the event before it returns, so a test can check the outcome on its
        // next line without running the event loop.
        QApplication::sendEvent(Canvas(), &event);
    }

    platform::ScopedTestFonts fonts;
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    App app{argc, argv};
    Frame* frame = nullptr;
    cTextView* view = nullptr;
    Popups popups;
};

TEST_F(PageWindow, TheBarsFollowThePageAndTheCanvasTakesWhatTheyLeave) {
    Load(Page(3));
    // The wrap width is the canvas width less both side margins: 400 - 7 - 7 = 386.
    EXPECT_EQ(Line("size"), "size 400 300 margins 7 7 7 7 wrap 386");
    EXPECT_EQ(Line("vbar"), "vbar hidden disabled range 0 0 page 0 pos 0");
    EXPECT_EQ(Line("hbar"), "hbar hidden disabled range 0 0 page 0 pos 0");

    Load(Page(60));
    const std::int32_t height = view->Engine()->View()->GetContentHeight();
    ASSERT_GT(height, 300);
    // The vertical bar takes 16 pixels, which leaves 384 for the canvas and 384 - 14 = 370 for the
    // text. The height stays 300 because the horizontal bar is hidden.
    EXPECT_EQ(Line("size"), "size 384 300 margins 7 7 7 7 wrap 370");
    // The range ends at the last pixel row, height - 1, and the page size is the visible height.
    EXPECT_EQ(Line("vbar"), "vbar shown enabled range 0 " + std::to_string(height - 1) + " page 300 pos 0");
    EXPECT_EQ(Line("hbar"), "hbar hidden disabled range 0 0 page 0 pos 0");
    EXPECT_EQ(Line("title"), "title Long");

    // Growing the window until the page fits takes the bar away again.
    Place(400, height + 10);
    EXPECT_EQ(Line("vbar").substr(0, 11), "vbar hidden");
    EXPECT_EQ(Line("size"), "size 400 " + std::to_string(height + 10) + " margins 7 7 7 7 wrap 386");
}

TEST_F(PageWindow, SCROLLINGSetsTheBarsWhateverThePage) {
    Load(Page(2));
    // Two paragraphs fit the window, so both bars are shown but disabled. Each still takes its 16
    // pixels, which makes the canvas 384 by 284.
    view->SetScrolling(kScrollingYes, true);
    EXPECT_EQ(Line("vbar").substr(0, 27), "vbar shown disabled range 0");
    EXPECT_EQ(Line("hbar").substr(0, 27), "hbar shown disabled range 0");
    EXPECT_EQ(Line("size").substr(0, 12), "size 384 284");
    // The setting outlives the next Load: sixty paragraphs overflow the window, yet no bar appears
    // and the canvas keeps the full 400 by 300.
    view->SetScrolling(kScrollingNo, true);
    Load(Page(60));
    EXPECT_EQ(Line("vbar").substr(0, 11), "vbar hidden");
    EXPECT_EQ(Line("size").substr(0, 12), "size 400 300");
}

TEST_F(PageWindow, BarActionsTheWheelAndTheKeysScroll) {
    Load(Page(60));
    const std::int32_t height = view->Engine()->View()->GetContentHeight();
    // The furthest scroll position puts the bottom of the page at the bottom of the 300-pixel
    // window.
    const std::int32_t last = height - 300;
    platform::WindowSurface* surface = view->Surface();
    struct Step {
        int code;
        std::int32_t position;
        std::int32_t expected;
    };
    // The steps form a chain, each starting where the one before ended: 0 + 16 = 16, 16 + 300 =
    // 316, 316 - 16 = 300. Adding or reordering a step changes the expected values after it. Thumb
    // tracking is the one step given a position, and it needs a page at least 1300 pixels high to
    // reach 1000.
    const Step steps[] = {
        {platform::kScrollLineDown, 0, 16},
        {platform::kScrollPageDown, 0, 316},
        {platform::kScrollLineUp, 0, 300},
        {platform::kScrollThumbTrack, 1000, 1000},
        {platform::kScrollBottom, 0, last},
        {platform::kScrollLineDown, 0, last},  // nothing beyond the end
        {platform::kScrollPageUp, 0, last - 300},
        {platform::kScrollTop, 0, 0},
        {platform::kScrollLineUp, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(surface->TriggerScroll(true, s.code, s.position));
        EXPECT_EQ(ScrollV(), s.expected) << s.code;
        // The bar's own position is checked too, since view and bar could otherwise drift apart.
        EXPECT_EQ(surface->ScrollBar(true).position, s.expected) << s.code;
    }
    // A hidden bar takes no clicks.
    EXPECT_FALSE(surface->TriggerScroll(false, platform::kScrollLineDown));

    // A notch of the wheel: three 16-pixel lines.
    QWheelEvent wheel(QPointF(50, 50), Canvas()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Canvas(), &wheel);
    // The steps above ended at 0, so this is the wheel's movement alone, 3 * 16 = 48. The key
    // checks continue from here: 48 + 300 = 348 and back.
    EXPECT_EQ(ScrollV(), 48);

    view->ScrollForKey(kKeyPageDown);
    EXPECT_EQ(ScrollV(), 348);
    view->ScrollForKey(kKeyPageUp);
    EXPECT_EQ(ScrollV(), 48);
}

TEST_F(PageWindow, ClicksPlaceTheCaretDragsSelectAndARightClickOpensTheMenu) {
    Load(Page(5));
    Mouse(QEvent::MouseButtonPress, QPoint(9, 12), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(9, 12), Qt::LeftButton, Qt::NoButton);
    const cTextRange caret = view->Engine()->Selection().Range();
    EXPECT_EQ(caret.start.offset, caret.end.offset);

    Mouse(QEvent::MouseButtonPress, QPoint(9, 12), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPoint(200, 60), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(200, 60), Qt::LeftButton, Qt::NoButton);
    const cTextRange dragged = view->Engine()->Selection().Range();
    // The range is expected in text order, start before end, for this drag to the right and down.
    EXPECT_LT(dragged.start.offset, dragged.end.offset);

    Mouse(QEvent::MouseButtonPress, QPoint(300, 250), Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(300, 250), Qt::RightButton, Qt::NoButton);
    // Comparing the whole list also shows that the left click and the drag before it opened no
    // menu.
    ASSERT_EQ(popups.menus, std::vector<std::uint32_t>{546});
    const std::vector<std::string> items{"Cu&t", "&Copy", "&Paste", "&Link To...", "&Object Properties...",
                                         "F&rame Properties...", "P&age Properties...", "&Save"};
    EXPECT_EQ(popups.texts, items);
}

TEST_F(PageWindow, TheViewFollowsItsFramesActivation) {
    Load(Page(5));
    view->OnActivateView(true);
    // The activation is read as a flag in Pending(), straight after the call and before any idle
    // time is spent.
    EXPECT_TRUE(view->Pending() & kPendingActivated);
    view->OnActivateView(false);
    EXPECT_TRUE(view->Pending() & kPendingDeactivated);
}

TEST_F(PageWindow, FramesOfAFrameSetGetNamesOfTheirOwn) {
    // Three frames named within one tick still get three names.
    const std::uint32_t first = NextFrameNumber(5000);
    EXPECT_EQ(NextFrameNumber(5000), first + 1);
    EXPECT_EQ(NextFrameNumber(first + 1), first + 2);
    EXPECT_EQ(NextFrameNumber(90000), 90000u);

    struct Doc : PCommonDoc {
        bool GetPathSpec(unsigned char*) override { return false; }
        void Revert() override {}
        void Save(const unsigned char*) override {}
    } doc;
    // The kind is set before the view gets the document, because the name is expected to exist as
    // soon as SetDocument returns.
    doc.SetKind(kFrameSetDocKind);
    view->SetDocument(&doc);
    // Frame names are length-prefixed: byte 0 holds the length and the characters follow it.
    const std::string name(reinterpret_cast<const char*>(view->FrameName() + 1), view->FrameName()[0]);
    EXPECT_EQ(name.rfind("Frame", 0), 0u) << name;
    EXPECT_GT(name.size(), 5u);
    // A named frame keeps its name.
    view->SetDocument(&doc);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->FrameName() + 1), view->FrameName()[0]), name);
}

TEST_F(PageWindow, TextFilesLoadWithEachLineAParagraph) {
    for (const char* text : {"one\ntwo\nthree", "one\r\ntwo\r\nthree", "one\rtwo\rthree"}) {
        const std::string bytes(text);
        const unsigned char path[] = "\x0a/tmp/p.txt";
        ASSERT_EQ(view->ParseSourceIntoView(bytes.data(), static_cast<std::uint32_t>(bytes.size()), path), kNoErr);
        const cTextBuffer& buffer = view->Engine()->Text();
        // All three kinds of line ending must give the same text, with one 0x18 byte between lines
        // and none after the last. A line feed left over from "\r\n" would fail the comparison.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Bytes()), buffer.Length()),
                  std::string("one\x18two\x18three")) << text;
        const char* why = nullptr;
        EXPECT_TRUE(CheckInvariants(*view->Engine(), false, &why)) << (why ? why : "");
    }
}

} // namespace

namespace {

// Inline and floating images are both walked, and the picture of the first one found is returned,
// or null if the page has none. The pages here repeat one source, so the first picture stands for
// all of them.
cPictureRef* FirstPicture(cTextView& view) {
    cElementWalker walker(view.Engine(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next())
        if (auto* image = dynamic_cast<cImageElement*>(walker.Current())) return image->Picture();
    return nullptr;
}

// Subtracts the area waiting to be redrawn from the full window rectangle. Nothing left over means
// that every pixel is due for painting, however many pieces the region is made of.
bool CoversWindow(const platform::WindowSurface& surface) {
    platform::Region all(platform::Rect{0, 0, surface.Width(), surface.Height()}), rest;
    rest.Combine(all, surface.MustRedraw(), platform::RegionOp::Difference);
    return rest.IsEmpty();
}

TEST_F(PageWindow, ARefreshedPictureShownElevenTimesRedrawsTheWindowOnce) {
    struct Case {
        int images;
        bool whole;
    };
    // The two cases sit on either side of the limit: ten images are still redrawn one by one,
    // eleven cause a repaint of the whole window.
    for (const Case c : {Case{10, false}, Case{11, true}}) {
        std::string html = "<html><body><p>";
        const std::string gif = std::string("file://") + std::getenv("QUILLET_TEST_DATA") + "/images/animated.gif";
        for (int i = 0; i < c.images; ++i) html += "<img src=\"" + gif + "\" width=20 height=20> ";
        Load(html + "</p></body></html>");
        cPictureRef* picture = FirstPicture(*view);
        ASSERT_NE(picture, nullptr);
        // Every image on the page must be found under the one picture. If each had a picture of
        // its own, the refresh below would touch a single image and never reach the limit.
        EXPECT_EQ(view->CollectImageElements(picture).size(), static_cast<std::size_t>(c.images));
        QApplication::processEvents();
        // The redraw region has to be empty before the refresh, or areas left from loading would
        // be taken for its effect.
        ASSERT_TRUE(view->Surface()->MustRedraw().IsEmpty());
        view->RefreshImage(picture, false);
        // A few are drawn again where they stand; many wait for one paint
        // of the whole window.
        EXPECT_EQ(view->Surface()->MustBlit().IsEmpty(), c.whole) << c.images;
        EXPECT_EQ(CoversWindow(*view->Surface()), c.whole) << c.images;
        QApplication::processEvents();
    }
}

TEST_F(PageWindow, APressThatBringsTheFocusActivatesTheView) {
    Load(Page(3));
    Canvas()->clearFocus();
    QApplication::processEvents();
    ASSERT_FALSE(view->HasKeyboardFocus());
    // The press gives the canvas its focus first, as Qt does.
    Canvas()->setFocus(Qt::MouseFocusReason);
    // Asking uses up the answer: the first call reports the focus brought by the press, the second
    // finds nothing.
    EXPECT_TRUE(view->Surface()->TakeFocusByClick());
    EXPECT_FALSE(view->Surface()->TakeFocusByClick());
}

} // namespace

namespace {

// Counts the bindings and still runs the base method, so the view's real state changes. Keyboard
// focus is a plain field, which lets the test decide it without any window.
struct TargetCounting : cTextView {
    void BecomeTarget() override {
        ++targets;
        cTextView::BecomeTarget();
    }
    bool HasKeyboardFocus() const override { return focused; }
    int targets = 0;
    bool focused = false;
};

TEST(PageViewIdle, ActivationBindsAtOnceOrWhileSavePromptsRunAtTheNextIdleTickWithFocus) {
    TargetCounting view;
    view.Activate();
    EXPECT_EQ(view.targets, 1);
    // The counter is a global, raised only around the one Activate call and put back before the
    // checks, so a failing check cannot leave it set for later tests.
    gSavePromptCounter = 1;
    view.Activate();
    gSavePromptCounter = 0;
    EXPECT_EQ(view.targets, 1);
    EXPECT_TRUE(view.Pending() & kPendingBindPanes);
    view.focused = true;
    // The save prompts are over and the view has the focus now, so the idle tick carries out the
    // postponed binding and clears its flag. The count goes from 1 to 2.
    view.SpendTime();
    EXPECT_EQ(view.targets, 2);
    EXPECT_EQ(view.Pending(), 0u);
}

} // namespace

namespace {

// A document with no path to offer and empty save and revert, so a path found in it afterwards
// must have come from the copy.
struct PathDoc : PCommonDoc {
    bool GetPathSpec(unsigned char*) override { return false; }
    void Revert() override {}
    void Save(const unsigned char*) override {}
};

TEST(PageViewCopy, TheCopyTakesThePagesColoursAndTheDocumentTakesTheFilesPath) {
    ASSERT_TRUE(StartPageGlobals());
    TestFrame frame;
    cTextView first, second;
    first.SetParentFrame(&frame);
    second.SetParentFrame(&frame);
    ASSERT_EQ(first.Init(nullptr), kNoErr);
    ASSERT_EQ(second.Init(nullptr), kNoErr);
    PathDoc doc;
    second.SetDocument(&doc);
    const std::string html = "<html><body bgcolor=\"#102030\" text=\"#FF0000\"><p>coloured</p></body></html>";
    const unsigned char path[] = "\x0a/tmp/c.htm";
    ASSERT_EQ(first.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path), kNoErr);
    // Makes sure the page's colours were really read. Otherwise two views with default colours
    // could compare equal and the check below would prove nothing.
    ASSERT_TRUE(first.Colors().hasBackground);
    auto* file = new cPageFile(path, false);
    first.SetPageFile(file, false);
    // Gives up the reference that came with creating the file. The pointer is not used again here.
    static_cast<void>(file->Release());  // the view holds its own

    ASSERT_EQ(second.CopyFromView(first), kNoErr);
    EXPECT_TRUE(second.Colors().Equals(first.Colors()));
    // The same object is expected, not an equal one: both views share the page file.
    EXPECT_EQ(second.PageFile(), first.PageFile());
    EXPECT_EQ(doc.GetPathName(), "/tmp/c.htm");
}

} // namespace
