// The views' own rules: click counting, typed characters as key events,
// margins, scroll-bar needs, idle work and change counting with the frame.
#include <gtest/gtest.h>

#include "tests/support/notice_recorder.h"
#include "toolbox/memory.h"

#include <memory>
#include <string>
#include <vector>

#include "app/common_window.h"
#include "tests/support/test_frame.h"
#include "app/periodic.h"
#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "views/text_view.h"

namespace {

// Passed in explicitly, so the results don't depend on a system setting. It's in the same unit as
// the times of the presses.
constexpr std::uint32_t kDoubleClickTime = 500;

TEST(ClickCount, WithinTwoPixelsAndTheDoubleClickTime) {
    struct Press {
        std::uint32_t time;
        std::int16_t v, h;
        std::int32_t count;
    };
    // The rows share one memory and must stay in this order, each being judged against what came
    // before. The last press is at the same place as the one before it, but 1900 - 1300 = 600 is
    // over the limit of 500.
    const Press presses[] = {
        {1000, 10, 10, 1},
        {1100, 12, 8, 2},   // 2 pixels off each way: still the same place
        {1200, 12, 10, 3},
        {1300, 15, 10, 1},  // 3 pixels: a new click
        {1900, 15, 10, 1},  // too late
    };
    cClickMemory memory;
    for (const Press& p : presses) {
        EXPECT_EQ(CountClick(memory, p.time, p.v, p.h, kDoubleClickTime), p.count) << p.time;
    }
}

// Overrides the two end points, so the view's own mouse and key handling runs and what it finally
// sends is recorded. The click count is read from the global memory during the call, before a
// later press can change it. No engine is needed, so the tests using it skip Init.
struct RecordingView : cTextView {
    void Click(const cMouseEvent& event) override {
        events.push_back(event);
        counts.push_back(gClickMemory.count);
    }
    void HandleKeyPress(const cKeyEvent& event) override { keys.push_back(event); }
    std::vector<cMouseEvent> events;
    std::vector<std::int32_t> counts;
    std::vector<cKeyEvent> keys;
};

TEST(ClickCount, ARightPressBetweenMakesTheNextLeftPressAFirstClick) {
    // The click memory is global, and presses from an earlier test could otherwise count towards
    // this one.
    gClickMemory = {};
    RecordingView view;
    view.MouseDown(5, 5, 0, 0, 0, 100, kDoubleClickTime);
    view.RightMouseDown(5, 5, 0, 0);
    view.MouseDown(5, 5, 0, 0, 0, 150, kDoubleClickTime);
    view.MouseDown(5, 5, 0, 0, kModShift, 200, kDoubleClickTime);
    ASSERT_EQ(view.counts.size(), 4u);
    // The press at 150 is at the same place and only 50 after the first, so it would count 2
    // without the right press between. The one at 200 then follows it normally and counts 2, Shift
    // making no difference.
    EXPECT_EQ(view.counts[2], 1);
    EXPECT_EQ(view.counts[3], 2);
    EXPECT_EQ(view.events[1].modifiers, kModRightButton);
    EXPECT_EQ(view.events[3].modifiers, kModShift);
}

TEST(KeyTranslation, PrintableCharactersDropTheModifiers) {
    struct Case {
        std::uint32_t character;
        std::uint16_t modifiers;
        std::uint32_t sent;
        std::uint16_t sentModifiers;
    };
    // The letter and 0x7F lose their modifiers, while 0x1C, 0x1F and the space keep theirs. A line
    // feed (10) is sent as a carriage return (13), with its modifiers kept.
    const Case cases[] = {
        {'a', kModShift, 'a', 0},
        {0x7F, kModControl, 0x7F, 0},  // Delete
        {0x1C, kModShift, 0x1C, kModShift},
        {0x1F, kModShift | kModControl, 0x1F, kModShift | kModControl},
        {' ', kModControl, ' ', kModControl},
        {10, kModShift, 13, kModShift},
        {13, 0, 13, 0},
    };
    RecordingView view;
    for (const Case& c : cases) view.CharacterTyped(c.character, c.modifiers);
    // Must stop the test on a mismatch, since the loop below indexes the recorded keys by case.
    ASSERT_EQ(view.keys.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(view.keys[i].character, cases[i].sent) << i;
        EXPECT_EQ(view.keys[i].modifiers, cases[i].sentModifiers) << i;
    }
}

TEST(PageMargins, FromTheFrameAttributes) {
    struct Case {
        std::int16_t width, height;
        std::int16_t left, top;
    };
    // The value -1 gives the default margin of 7, and other negative values such as -5 give 0.
    // Width and height are independent: -1 and 3 give 7 at the sides and 3 at top and bottom.
    const Case cases[] = {{-1, -1, 7, 7}, {0, -1, 0, 7}, {-1, 3, 7, 3}, {-5, 12, 0, 12}};
    for (const Case& c : cases) {
        const cPageMargins m = ComputeMargins(c.width, c.height);
        EXPECT_EQ(m.left, c.left) << c.width << ' ' << c.height;
        EXPECT_EQ(m.right, c.left);
        EXPECT_EQ(m.top, c.top);
        EXPECT_EQ(m.bottom, c.top);
    }
}

TEST(ScrollBars, FollowScrollingAndTheContent) {
    struct Case {
        std::int32_t scrolling, width, height;
        // The vertical need comes first, then the horizontal: content 301 high in a height of 300
        // gives true, false.
        cBarNeeds needs;
    };
    // A 400 x 300 client area with 16-pixel bars.
    const Case cases[] = {
        {kScrollingYes, 10, 10, {true, true}},
        {kScrollingNo, 4000, 4000, {false, false}},
        {kScrollingAuto, 400, 300, {false, false}},   // exactly as large as the window
        {kScrollingAuto, 401, 200, {false, true}},    // one pixel wider
        {kScrollingAuto, 401, 290, {true, true}},     // the bar leaves too little height
        {kScrollingAuto, 300, 301, {true, false}},
    };
    for (const Case& c : cases) {
        // One bar can call for the other. At 401 x 290 the width needs a horizontal bar, which
        // leaves 300 - 16 = 284 of height, less than 290, so the vertical bar is needed too. At
        // 401 x 200 the content still fits in 284 and one bar is enough.
        EXPECT_EQ(cTextView::ComputeBars(c.scrolling, c.width, c.height, 400, 300, 16), c.needs)
            << c.scrolling << ' ' << c.width << ' ' << c.height;
    }
}

TEST(PageView, EngineOfEachKind) {
    for (std::uint32_t flags : {0u, kSourceViewFlag, kConsoleViewFlag}) {
        gNextViewFlags = flags;
        cTextView view;
        // Reset before the first assertion, because a failed ASSERT leaves the test at once and
        // would pass the flags on to later views.
        gNextViewFlags = 0;
        ASSERT_EQ(view.Init(nullptr), kNoErr);
        ASSERT_NE(view.Engine(), nullptr);
        EXPECT_EQ(view.Engine()->IsPlainText(), flags != 0) << flags;
        EXPECT_EQ(view.Engine()->Lines().IsNoWrap(), flags != 0) << flags;
        EXPECT_EQ(view.ReadOnlyFlag(), flags == kConsoleViewFlag) << flags;
        EXPECT_EQ(view.TabWidth(), flags == kSourceViewFlag ? kSourceTabWidth : kPageTabWidth);
        // Only the source view draws its runs in their own colours.
        EXPECT_EQ((view.Engine()->Flags() & kEngineFormField) != 0, flags == kConsoleViewFlag) << flags;
    }
}

TEST(PageView, InitWithoutTheMemoryReserveSaysSoAndFails) {
    platform::ScopedNoticeRecorder notices;
    // Reports so little free memory that Init must refuse. The lambda captures nothing, so it can
    // serve as a plain function pointer.
    SetMemoryGauge([]() -> std::uint32_t { return 1024; });
    cTextView view;
    EXPECT_EQ(view.Init(nullptr), kMemFullErr);
    // The gauge is global, so it's put back before the ASSERT that could end the test early.
    SetMemoryGauge(nullptr);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].text, "There is not enough memory");
}

// Counts the calls instead of closing, so the view on the stack outlives the tick and can be
// walked again.
struct ClosingView : cTextView {
    void CloseDocument() override { ++closes; }
    int closes = 0;
};

TEST(PageView, CloseDocumentLaterClosesAtTheNextTickOnly) {
    ClosingView view;
    view.CloseDocumentLater();
    EXPECT_TRUE(PeriodicList().Contains(&view));
    EXPECT_EQ(view.closes, 0);
    // The first walk carries out the request and uses it up; the second finds nothing left to do,
    // so the count stays at 1.
    PeriodicList().Walk();
    EXPECT_EQ(view.closes, 1);
    PeriodicList().Walk();
    EXPECT_EQ(view.closes, 1);
}

TEST(CommonView, ChangeCountMarksTheFrame) {
    TestFrame frame;
    RecordingView view;
    view.SetParentFrame(&frame);
    view.NoteChange();
    // An irreversible change counts as one, just like an ordinary change, hence the 2 below.
    view.NoteIrreversibleChange();
    EXPECT_EQ(view.ChangeCount(), 2);
    // The frame is only required to be marked as changed, not to hold the same number as the view.
    // Setting the view's count to 0 must clear that mark.
    EXPECT_NE(frame.ChangeCount(), 0);
    view.SetChangeCount(0, true);
    EXPECT_EQ(frame.ChangeCount(), 0);
}

TEST(CommonView, DeactivatedViewStopsIdlingWithoutTheFocus) {
    RecordingView view;
    PeriodicList().Walk();  // the work left from construction
    view.Activate();
    view.Deactivate();
    // Losing activation doesn't take the view off the list at once. It stays for one more walk,
    // which finishes its pending work and then drops it.
    EXPECT_TRUE(PeriodicList().Contains(&view));
    PeriodicList().Walk();
    EXPECT_FALSE(PeriodicList().Contains(&view));
    EXPECT_EQ(view.Pending(), 0u);
}

} // namespace

namespace {

// Takes the length from the engine, so NUL bytes in the text wouldn't cut the result short.
std::string EngineText(const cFlowEngine& engine) {
    return std::string(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
}

TEST(PageView, AFailedParseLeavesThePageAsItWas) {
    TestFrame frame;
    cTextView view;
    view.SetParentFrame(&frame);
    ASSERT_EQ(view.Init(nullptr), kNoErr);
    const unsigned char path[] = "\x0b/tmp/a.htm";
    const std::string good = "<html><head><title>Kept</title></head><body><p>first page</p></body></html>";
    ASSERT_EQ(view.ParseSourceIntoView(good.data(), static_cast<std::uint32_t>(good.size()), path), kNoErr);
    // Kept to compare identity later: a failed parse must leave the same engine in place, not a
    // new one with equal text.
    const cFlowEngine* engine = view.Engine();
    const std::string before = EngineText(*engine);
    EXPECT_NE(before.find("first page"), std::string::npos);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Title() + 1), view.Title()[0]), "Kept");
    // Set after the successful parse, so the 3 found at the end can only mean that the failed one
    // left the count alone.
    view.SetChangeCount(3, true);

    // NUL bytes make the text unreadable.
    const std::string bad("<title>Lost</title><p>second\0page", 33);
    // The explicit length of 33 counts the NUL; without it the string would end after "second" and
    // be readable. The title "Lost" stands before the NUL, so the checks below also catch a title
    // that's applied before the parse has failed.
    EXPECT_NE(view.ParseSourceIntoView(bad.data(), static_cast<std::uint32_t>(bad.size()), path), kNoErr);
    EXPECT_EQ(view.Engine(), engine);
    EXPECT_EQ(EngineText(*view.Engine()), before);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Title() + 1), view.Title()[0]), "Kept");
    EXPECT_EQ(view.ChangeCount(), 3);
    EXPECT_NE(frame.ChangeCount(), 0);
}

} // namespace

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/page_file.h"
#include "toolbox/pstring.h"

namespace {

// Writes the page on construction and removes it on destruction, so it must outlive the views that
// reload from it. The name depends only on the process id: two of these alive at once in one
// process would share a single file.
struct TempPage {
    explicit TempPage(const std::string& text) {
        path = std::filesystem::temp_directory_path() / ("quillet_view_" + std::to_string(::getpid()) + ".htm");
        std::ofstream(path, std::ios::binary) << text;
        PStringAssignC(spec, path.c_str());
    }
    ~TempPage() { std::filesystem::remove(path); }
    std::filesystem::path path;
    Str255 spec;
};

TEST(PageView, ReloadBindsThePageFileAndTitlesTheFrame) {
    TempPage page("<title>On disk</title><p>from the file");
    TestFrame frame;
    cTextView view;
    view.SetParentFrame(&frame);
    ASSERT_EQ(view.Init(nullptr), kNoErr);
    // A non-zero count to start from, so that the 0 expected after the reload shows a real reset.
    view.SetChangeCount(2, true);
    ASSERT_EQ(view.ReloadFromSource(page.spec), kNoErr);
    ASSERT_NE(view.PageFile(), nullptr);
    EXPECT_EQ(view.PageFile()->GetPath(), page.path.string());
    EXPECT_EQ(view.PageFile()->RefCount(), 1);
    EXPECT_EQ(view.PageFile()->IndexOfView(&view), 0);
    // The frame shows the name of the file, not the page's own title "On disk".
    EXPECT_EQ(frame.WindowText(), page.path.filename().string());
    EXPECT_EQ(view.ChangeCount(), 0);
    EXPECT_NE(EngineText(*view.Engine()).find("from the file"), std::string::npos);

    // The file changed on disk into something that does not read.
    std::ofstream(page.path, std::ios::binary) << std::string("<p>broken\0", 10);
    view.SetChangeCount(1, true);
    // With no source given, the bound file is read again. It now ends in a NUL, so the reload
    // fails and both the text and the count of 1 must survive.
    EXPECT_NE(view.ReloadFromSource(nullptr), kNoErr);
    EXPECT_NE(EngineText(*view.Engine()).find("from the file"), std::string::npos);
    EXPECT_EQ(view.ChangeCount(), 1);
}

TEST(PageView, CommitWithoutASourceWindowAlignsTheViewsOfTheFile) {
    TempPage page("<p>shared");
    cTextView first, second;
    ASSERT_EQ(first.Init(nullptr), kNoErr);
    ASSERT_EQ(second.Init(nullptr), kNoErr);
    ASSERT_EQ(first.ReloadFromSource(page.spec), kNoErr);
    // Shares the file without reading it: the reference count rises to 2, while the second view's
    // content isn't loaded from the file.
    second.SetPageFile(first.PageFile(), false);
    EXPECT_EQ(first.PageFile()->RefCount(), 2);
    first.SetChangeCount(4, true);
    second.SetChangeCount(1, true);
    // With false as the first argument the commit succeeds but leaves the count at 4. With true it
    // clears the counts of both views, though it's called on the first alone.
    EXPECT_EQ(first.CommitPage(false, false), kNoErr);
    EXPECT_EQ(first.ChangeCount(), 4);
    EXPECT_EQ(first.CommitPage(true, false), kNoErr);
    EXPECT_EQ(first.ChangeCount(), 0);
    EXPECT_EQ(second.ChangeCount(), 0);
    // A null file unbinds the view, giving up its reference and its place in the file's list of
    // views.
    second.SetPageFile(nullptr, false);
    EXPECT_EQ(first.PageFile()->RefCount(), 1);
    EXPECT_EQ(first.PageFile()->ViewCount(), 1);
}

} // namespace

namespace {

TEST(PageView, RevertReachesEveryPageViewOfTheFile) {
    TempPage page("<title>Old</title><p>old text");
    // Holding pointers keeps each view at a fixed address while the vector grows. Declared after
    // the page, the views are gone before the file is removed.
    std::vector<std::unique_ptr<cTextView>> views;
    for (int i = 0; i < 33; ++i) {
        views.push_back(std::make_unique<cTextView>());
        ASSERT_EQ(views.back()->Init(nullptr), kNoErr);
    }
    ASSERT_EQ(views[0]->ReloadFromSource(page.spec), kNoErr);
    // Copying also binds each view to the first one's page file, which is why the file then counts
    // 33 views.
    for (int i = 1; i < 33; ++i) ASSERT_EQ(views[i]->CopyFromView(*views[0]), kNoErr);
    EXPECT_EQ(views[0]->PageFile()->ViewCount(), 33);
    EXPECT_NE(EngineText(*views[32]->Engine()).find("old text"), std::string::npos);

    std::ofstream(page.path, std::ios::binary | std::ios::trunc) << "<title>New</title><p>new text";
    // Revert is called on view 0, so this count on another view shows that the reset reaches
    // siblings as well.
    views[5]->SetChangeCount(2, true);
    views[0]->RevertToSaved();
    for (int i = 0; i < 33; ++i) {
        EXPECT_NE(EngineText(*views[i]->Engine()).find("new text"), std::string::npos) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(views[i]->Title() + 1), views[i]->Title()[0]), "New")
            << i;
        EXPECT_EQ(views[i]->ChangeCount(), 0) << i;
    }
}

} // namespace

namespace {

TEST(ScrollBars, RangeAndPageFollowTheClientAreaLessTheBars) {
    cTextView view;
    view.SetScrollRanges(1000, 2000, false);
    EXPECT_FALSE(view.Bar(true).shown);  // no window yet
    view.SetClientSize(400, 300);
    view.UpdateBars(false);
    const cScrollBarState& v = view.Bar(true);
    const cScrollBarState& h = view.Bar(false);
    EXPECT_TRUE(v.shown && v.enabled && h.shown && h.enabled);
    // The highest position is the extent less one: 2000 gives 1999, and 1000 gives 999. A page is
    // the client size less the thickness of the bar lying across it, as both bars are shown.
    EXPECT_EQ(v.maximum, 1999);
    EXPECT_EQ(v.page, 300 - kScrollBarThickness);
    EXPECT_EQ(h.maximum, 999);
    EXPECT_EQ(h.page, 400 - kScrollBarThickness);
    EXPECT_TRUE(view.HasScrollBar(true));

    // SCROLLING yes on a page that fits: both bars, neither enabled.
    view.SetScrollingMode(kScrollingYes);
    // Content of 100 x 100 fits with room to spare, so nothing can scroll. The bars still take up
    // their space, which is why a page scroll remains the height less one bar.
    view.SetScrollRanges(100, 100, false);
    EXPECT_TRUE(view.Bar(true).shown && view.Bar(false).shown);
    EXPECT_FALSE(view.Bar(true).enabled || view.Bar(false).enabled);
    EXPECT_EQ(view.PageScroll(true), 300 - kScrollBarThickness);
}

} // namespace
