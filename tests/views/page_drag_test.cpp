// The page view's drag and drop decisions as tables, then drops onto a
// page in a window: text from another program, a move and a copy within
// the page, a drop back onto the dragged text, a move into a cell of the
// dragged table, and a text file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "elements/flow_host.h"
#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "tests/views/page_fixture.h"
#include "elements/table_element.h"
#include "platform/drag.h"
#include "platform/input_state.h"
#include <QTemporaryDir>
#include "platform/window_surface.h"
#include <QMimeData>
#include <QDragEnterEvent>
#include "tests/views/page_fixture.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/page_window_app.h"
#include <QApplication>
#include "toolbox/drag_ref.h"
#include "views/page_drag.h"

namespace {

// Builds a string with its length in the first byte, as the toolbox calls take paths: "/t/cat.gif"
// gets a leading 10. One byte holds the length, so the text must not exceed 255 characters.
std::string P(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

TEST(PageDragDecisions, WhichDroppedFilesAViewTakes) {
    struct Case {
        const char* path;
        const char* type;
        bool sourceView, accepted, linkOnly;
    } cases[] = {
        {"/t/notes.txt", "????", false, true, false},  {"/t/page.htm", "????", false, false, false},
        {"/t/page.HTML", "????", false, false, false}, {"/t/page.shtml", "????", false, false, false},
        {"/t/page.htm", "????", true, true, false},    {"/t/cat.gif", "????", false, true, false},
        {"/t/cat.jpg", "????", false, true, false},    {"/t/film.mov", "????", false, true, false},
        {"/t/code.js", "????", false, true, false},    {"/t/App.class", "????", false, true, false},
        {"/t/pack.zip", "????", false, true, false},   {"/t/letter.doc", "????", false, true, true},
        {"/t/noname", "GIFf", false, true, false},     {"/t/noname", "????", false, true, true},
    };
    for (const Case& c : cases) {
        const std::string path = P(c.path);
        // Starts as the opposite of the expected answer, so a call that never writes it fails for
        // accepted files.
        bool linkOnly = !c.linkOnly;
        // Packs the four letters with the first in the highest byte: "GIFf" becomes 0x47494666.
        const FourCC type = (FourCC(c.type[0]) << 24) | (FourCC(c.type[1]) << 16) | (FourCC(c.type[2]) << 8) |
                            FourCC(c.type[3]);
        EXPECT_EQ(AcceptsDroppedFile(reinterpret_cast<const unsigned char*>(path.data()), type, c.sourceView,
                                     &linkOnly),
                  c.accepted)
            << c.path;
        // A refused file has no meaningful link answer, so none is compared.
        if (c.accepted) {
            EXPECT_EQ(linkOnly, c.linkOnly) << c.path;
        }
    }
}

TEST(PageDragDecisions, DropEffects) {
    // The inputs rank in order. Without tracking there is no effect; a link then wins over the
    // rest; after that the page's own drag moves, or copies with Control. A drag from elsewhere
    // copies whether or not Control is down.
    struct Case {
        bool tracking, link, own, control;
        std::uint32_t effect;
    } cases[] = {
        {false, false, true, false, kDropNone}, {true, true, true, true, kDropLink},
        {true, false, true, false, kDropMove},  {true, false, true, true, kDropCopy},
        {true, false, false, false, kDropCopy}, {true, false, false, true, kDropCopy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageDropEffect(c.tracking, c.link, c.own, c.control), c.effect)
            << c.tracking << c.link << c.own << c.control;
}

TEST(PageDragDecisions, AutoScrollBand) {
    const cShortRect view{0, 0, 100, 200};  // top, left, bottom, right
    // For a view 200 wide and 100 high: 3 pixels inside the left edge is in the band and 7 is not.
    // Outside, 16 pixels from the left edge is still near and 17 is far; below, v 117 is 17 past
    // the bottom and so far.
    struct Case {
        std::int16_t h, v;
        cAutoScrollZone zone;
    } cases[] = {
        {100, 50, cAutoScrollZone::kInside}, {7, 7, cAutoScrollZone::kInside},
        {100, 95, cAutoScrollZone::kBand},   {3, 50, cAutoScrollZone::kBand},
        {100, 110, cAutoScrollZone::kNear},  {-16, 50, cAutoScrollZone::kNear},
        {100, 117, cAutoScrollZone::kFar},   {-17, 50, cAutoScrollZone::kFar},
    };
    for (const Case& c : cases) {
        cShortPoint mapped{};
        // The table lists h before v, while the point takes v first, hence the swap.
        EXPECT_EQ(AutoScrollZone(cShortPoint{c.v, c.h}, view, &mapped), c.zone) << c.h << "," << c.v;
    }
    // The band maps outwards: a point 2 pixels inside the bottom edge lies
    // past the shrunk rectangle's bottom as far as the view's.
    cShortPoint mapped{};
    // Asserted first, because the mapped point is read next and has meaning here only for a point
    // in the band.
    ASSERT_EQ(AutoScrollZone(cShortPoint{98, 100}, view, &mapped), cAutoScrollZone::kBand);
    EXPECT_GE(mapped.v, 98);
}

// A page view laid out in a real (offscreen) page window, its undo kept by
// a test frame, and a drop target over it as the frame's would be.
struct DropFixture : ::testing::Test {
    // The order matters: preferences and page globals come before the application, and the view is
    // created inside an existing frame.
    void SetUp() override {
        InstallPreferences(&preferences);
        ASSERT_TRUE(StartPageGlobals());
        ASSERT_TRUE(app.Start());
        window = new PageFrame(*app.main);
        ASSERT_TRUE(window->Create("", 0, "page"));
        view = cTextView::CreateInFrame(*window);
        ASSERT_NE(view, nullptr);
        // From here on the view's actions are recorded by the test frame, which is where the tests
        // look for the last action and send Undo.
        view->SetParentFrame(&frame);
        window->Show(platform::kShowNormal);
        // Lets the pending show and size events run, so that later points are measured on a window
        // that has its real size.
        QApplication::processEvents();
    }
    void TearDown() override {
        // A test that provokes a notice must clear it itself, or it fails here.
        EXPECT_TRUE(notices.notices.empty());
        // The drag state may still refer to the view, so it is reset before the window goes. The
        // rest is taken down in the reverse order of the set-up, preferences last.
        ViewDragState().Reset();
        window->Destroy();
        app.Reap();
        app.Finish();
        InstallPreferences(nullptr);
    }
    // The second argument is ignored. The path starts with its length byte: \x0a is the 10
    // characters of "/tmp/p.htm".
    void Load(const std::string& html, std::uint32_t) {
        const unsigned char path[] = "\x0a/tmp/p.htm";
        ASSERT_EQ(view->ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path), kNoErr);
        QApplication::processEvents();
    }
    std::string Text() { return EngineString(*view->Engine()); }
    // Track and Receive are the plain functions a drag reference calls. The view travels as
    // refCon, and these two hand the call on to its DragTrack and Drop.
    static std::uint32_t Track(std::int16_t message, void*, void* refCon, cDragRef* drag) {
        return static_cast<PPageView*>(refCon)->DragTrack(message, drag);
    }
    static std::uint32_t Receive(void*, void* refCon, cDragRef* drag) {
        return static_cast<PPageView*>(refCon)->Drop(drag);
    }
    // Enter, a move to the point and the drop: the effect answered.
    std::uint32_t DropAt(const platform::DropData& data, cShortPoint point) {
        cDragRef target(Track, Receive, nullptr, view);
        target.SetDropPoint(point);
        static_cast<void>(target.NotifyEnter(&data));  // entering shows nothing yet
        static_cast<void>(target.NotifyInWindow());
        return target.NotifyDrop();
    }
    // Copy and move are both allowed, so the effect that comes back is the view's own decision and
    // not a limit set by the source.
    std::unique_ptr<platform::DropData> TextDrop(const std::string& text) {
        return platform::MakeForeignDrop({{"text/plain", text}}, kDropCopy | kDropMove);
    }
    // A point just inside the character at offset of the page's text, in
    // the window's coordinates.
    cShortPoint PointAt(std::uint32_t offset) {
        view->FocusDraw();
        cShortPoint p{};
        std::int32_t height = 0;
        view->Engine()->PositionToPoint(offset, 0, &p, &height);
        return cShortPoint{static_cast<std::int16_t>(p.v + height / 2 - view->Port()->OriginV()),
                           static_cast<std::int16_t>(p.h + 2 - view->Port()->OriginH())};
    }
    // Records what a real drag from this page would: the engine and range it came from, and the
    // view where it began. With this set, a drop counts as the page's own and can move text. Reset
    // ViewDragState when done.
    void DragFromPage(std::uint32_t start, std::uint32_t end) {
        DragSourceRecord() = cDragSourceRecord{nullptr, view->Engine(), cTextRange(start, end)};
        ViewDragState().Begin(view);
    }

    // Members are built in this order and destroyed in reverse, so the test fonts are there before
    // the application and outlast it.
    platform::ScopedTestFonts fonts;
    platform::ScopedNoticeRecorder notices;  // a failed drop says so, and no box stops the test
    cDefaultPreferences preferences;
    // argc, name and argv are declared before app because its initializer uses them. argv ends
    // with a null, as a program's arguments do.
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    PageWindowApp app{argc, argv};
    PageFrame* window = nullptr;
    TestFrame frame;
    cTextView* view = nullptr;
};

TEST_F(DropFixture, TextFromAnotherProgramIsInsertedAsOneUndoableEdit) {
    Load("<p>Hello world</p>", 0);
    // Offset 6 is the "w" of "world", so the text goes in after the space. No drag was begun in
    // this page, which makes the effect a copy.
    EXPECT_EQ(DropAt(*TextDrop("big "), PointAt(6)), kDropCopy);
    EXPECT_EQ(Text(), "Hello big world");
    ASSERT_NE(frame.GetLastAction(), nullptr);
    EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));
    EXPECT_EQ(Text(), "Hello world");
}

TEST_F(DropFixture, WithinThePageAMoveControlCopiesAndADropOnItselfDoesNothing) {
    platform::ScopedInputState input;
    struct Case {
        // "one two three" has 13 characters, so target 13 is its end. A move takes "one" from the
        // front and puts it there, giving " two threeone". Target 1 lies within the dragged range
        // 0 to 3, so nothing happens.
        const char* what;
        std::uint16_t keys;
        std::uint32_t target;  // an offset of "one two three"
        std::uint32_t effect;
        const char* text;
    } cases[] = {
        {"moved after three", 0, 13, kDropMove, " two threeone"},
        {"copied with Control", platform::kModifierControl, 13, kDropCopy, "one two threeone"},
        {"onto itself", 0, 1, kDropNone, "one two three"},
    };
    for (const Case& c : cases) {
        Load("<p>one two three</p>", 0);
        // The keys are set before the drop, because the view decides between move and copy while
        // the drag is over it.
        platform::SetModifierKeys(c.keys);
        DragFromPage(0, 3);
        // No character stands at offset 13 to aim at, so the point is taken 20 pixels to the right
        // of the last one, beyond the line's text.
        const cShortPoint at = c.target == 13 ? cShortPoint{PointAt(12).v, static_cast<std::int16_t>(PointAt(12).h + 20)}
                                              : PointAt(c.target);
        EXPECT_EQ(DropAt(*TextDrop("one"), at), c.effect) << c.what;
        EXPECT_EQ(Text(), c.text) << c.what;
        // The recorded range belongs to the text just tested; it is dropped before the next row
        // loads a new page.
        ViewDragState().Reset();
    }
}

TEST_F(DropFixture, AMoveIntoACellOfTheDraggedTableIsRefused) {
    Load("<p>ab</p><table border=1><tr><td>cell text</td></tr></table><p>cd</p>", 0);
    const std::string before = EngineDump(*view->Engine(), false);
    // The page's text: "ab", the paragraph mark, the table's character.
    std::uint32_t table = 0;
    // Steps through the offsets until the run there is the table. With this page it stops at 3,
    // after "ab" and the paragraph mark.
    while (table < view->Engine()->Text().Length() &&
           !dynamic_cast<cTableElement*>(view->Engine()->Runs().RunAt(table, false, nullptr)))
        ++table;
    auto* element = dynamic_cast<cTableElement*>(view->Engine()->Runs().RunAt(table, false, nullptr));
    ASSERT_NE(element, nullptr);
    // A point over the cell, found as the drop code finds engines.
    view->FocusDraw();
    // The negative v means "not found yet" and also ends both loops once a point is stored.
    cShortPoint inCell{-1, -1};
    for (std::int16_t v = 0; v < 150 && inCell.v < 0; v += 2)
        for (std::int16_t h = 0; h < 300 && inCell.v < 0; h += 4) {
            // Adds the origin to get from window to port coordinates, the reverse of PointAt. The
            // window point is what gets stored, because DropAt expects that.
            const cShortPoint port{static_cast<std::int16_t>(v + view->Port()->OriginV()),
                                   static_cast<std::int16_t>(h + view->Port()->OriginH())};
            cEmbeddedElement* under = nullptr;
            if (GetEngineAtOffset(view->Engine(), port, &under) == element->GetCellFlow(0)) inCell = {v, h};
        }
    ASSERT_GE(inCell.v, 0);
    // The end is one past the table's character, so the table itself is among what is dragged.
    // Moving it into its own cell would put it inside itself.
    DragFromPage(0, table + 1);
    EXPECT_EQ(DropAt(*TextDrop("x"), inCell), kDropNone);
    EXPECT_EQ(EngineDump(*view->Engine(), false), before);
    // The same place takes text dragged from outside the table.
    ViewDragState().Reset();
    DragFromPage(0, 2);
    // The refused drop left the layout as it was, so the same point still hits the cell. The range
    // is now just "ab".
    EXPECT_EQ(DropAt(*TextDrop("x"), inCell), kDropMove);
    // The cell starts with "ab" and not with the "x" the drop data carries: a drag within the page
    // takes its content from the recorded range.
    EXPECT_EQ(EngineString(*element->GetCellFlow(0)).find("ab"), 0u) << EngineString(*element->GetCellFlow(0));
}

TEST_F(DropFixture, DroppedFilesGoInAsTextElementsOrLinksAndAnHtmlFileIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string data = std::getenv("QUILLET_TEST_DATA");
    {
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete before any of them is dropped.
        std::ofstream(folder + "/notes.txt") << "first\nsecond";
        std::ofstream(folder + "/other.htm") << "<p>x</p>";
        std::ofstream(folder + "/letter.doc") << "x";
        std::ofstream(folder + "/broken.gif") << "not a picture";
        std::filesystem::copy_file(data + "/images/transparent.gif", folder + "/logo.gif");
    }
    // Builds the drop a file manager would give: a URI list whose line ends with a carriage return
    // and line feed. Copy is the one effect offered.
    auto file = [&](const std::string& name) {
        return platform::MakeForeignDrop({{"text/uri-list", "file://" + folder + "/" + name + "\r\n"}}, kDropCopy);
    };
    // The drop at offset 6 puts the content before "world". An image counts as one character,
    // which the engine's string shows as "?". A file that can only be linked inserts its URL as
    // text and links that text to the same URL.
    const struct {
        std::string name;
        std::uint32_t effect;
        std::string text;
        std::string element;  // the kind of the element inserted, or the link's URL
    } cases[] = {
        {"other.htm", kDropNone, "Hello world", ""},
        // Line ends become line breaks, which keep the paragraph whole.
        {"notes.txt", kDropCopy, "Hello first\rsecondworld", ""},
        {"logo.gif", kDropCopy, "Hello ?world", "imag"},
        {"letter.doc", kDropCopy, "Hello file://" + folder + "/letter.docworld", "file://" + folder + "/letter.doc"},
        // No decoder reads it: the drop fails and changes nothing.
        {"broken.gif", kDropNone, "Hello world", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load("<p>Hello world</p>", 0);
        notices.notices.clear();
        EXPECT_EQ(DropAt(*file(c.name), PointAt(6)), c.effect);
        EXPECT_EQ(Text(), c.text);
        // Offset 6 is where the drop went in, so the run found there is the inserted element or
        // the linked text.
        const cRunObject* at = view->Engine()->Runs().RunAt(6, false, nullptr);
        if (c.element == "imag") {
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(at->GetKind(), MakeFourCC("imag"));
        } else if (!c.element.empty()) {
            ASSERT_NE(at, nullptr);
            ASSERT_NE(at->GetLink(), nullptr);
            EXPECT_EQ(std::string(at->GetLink()->URL(), at->GetLink()->URLLength()), c.element);
        }
        // A failure is told once.
        EXPECT_EQ(notices.notices.size(), c.name == "broken.gif" ? 1u : 0u);
        // The broken picture's notice has been counted; left in the list, it would fail the check
        // in TearDown.
        notices.notices.clear();
    }
}

}  // namespace

namespace {

// The drag loop stands in for the pointer: it drops the drag on a view at
// a point, as the window under the pointer would.
struct DragLoop {
    // The hook keeps references to target and at, so both must outlive this object. A test may
    // change them between drags to send the next one elsewhere.
    explicit DragLoop(PPageView*& target, cShortPoint& at) {
        platform::SetDragLoopHook([&target, &at](const platform::DropData& data) {
            cDragRef receiver(DropFixture::Track, DropFixture::Receive, nullptr, target);
            receiver.SetDropPoint(at);
            static_cast<void>(receiver.NotifyEnter(&data));  // entering shows nothing yet
            static_cast<void>(receiver.NotifyInWindow());
            return receiver.NotifyDrop();
        });
    }
    // Unhooks before the referenced variables go out of scope, so no later drag can reach them.
    ~DragLoop() { platform::SetDragLoopHook(nullptr); }
};

// A second page window holding "Second page", its undo kept apart.
struct SecondPage {
    // Each early return leaves loaded false, so a test must assert loaded before it uses the view.
    explicit SecondPage(PageWindowApp& app) : window(new PageFrame(*app.main)) {
        if (!window->Create("", 0, "second")) return;
        view = cTextView::CreateInFrame(*window);
        if (!view) return;
        view->SetParentFrame(&undo);
        window->Show(platform::kShowNormal);
        QApplication::processEvents();
        const unsigned char path[] = "\x0a/tmp/q.htm";
        const std::string html = "<p>Second page</p>";
        loaded = view->ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path) == kNoErr;
    }
    // The last action is dropped while the view and its engine still exist. Then the view is
    // detached from undo, and after that the window is destroyed.
    ~SecondPage() {
        // The second view goes after the test's frame: it must not reach it.
        undo.SetLastAction(nullptr, nullptr);
        if (view) view->SetParentFrame(nullptr);
        window->Destroy();
    }
    PageFrame* window;
    cTextView* view = nullptr;
    TestFrame undo;
    bool loaded = false;
};

TEST_F(DropFixture, APressOnTheSelectionDragsItToAnotherPageAsACopyAndWithinItsOwnAsAMove) {
    SecondPage second(app);
    ASSERT_TRUE(second.loaded);
    cTextView* other = second.view;
    Load("<p>Hello world</p>", 0);
    view->Engine()->SetSelection(cTextRange(6, 11), true);

    // Declared as the base pointer because DragLoop takes a reference to one, and a cTextView
    // pointer would not bind to it.
    PPageView* target = other;
    cShortPoint at{};
    {
        // The point is measured in the second page and with its origin, since the hook hands it to
        // that page's view. Offset 0 puts the dropped word at the very front.
        other->FocusDraw();
        cShortPoint p{};
        std::int32_t height = 0;
        other->Engine()->PositionToPoint(0, 0, &p, &height);
        at = {static_cast<std::int16_t>(p.v + height / 2 - other->Port()->OriginV()),
              static_cast<std::int16_t>(p.h + 1 - other->Port()->OriginH())};
    }
    DragLoop loop(target, at);
    cMouseEvent press{};
    const cShortPoint onWorld = PointAt(7);
    press.v = onWorld.v;
    press.h = onWorld.h;
    // The whole drag runs inside this call: the hook does the drop before DragSelection returns,
    // so both pages can be checked straight away.
    EXPECT_TRUE(view->DragSelection(press));
    EXPECT_EQ(EngineString(*other->Engine()), "worldSecond page");
    EXPECT_EQ(Text(), "Hello world");

    // Within its own page the same drag moves the word to the front.
    target = view;
    at = PointAt(0);
    // Selects the word again for the second drag. The page's text has not changed, so the earlier
    // press still lies on "world".
    view->Engine()->SetSelection(cTextRange(6, 11), true);
    EXPECT_TRUE(view->DragSelection(press));
    // The move takes just the word, so the space that stood before it is now at the end.
    EXPECT_EQ(Text(), "worldHello ");
}


// Where a page element stands: its offset, and a point inside it (window
// coordinates) clear of its frame ring.
struct ElementPlace {
    // A null element means that nothing was found; the offset and the point then mean nothing.
    std::uint32_t offset = 0;
    cEmbeddedElement* element = nullptr;
    cShortPoint inside{};
};

// Goes through the text offset by offset and stops at the first element of the given kind. When a
// page has two of a kind, the result is the one nearer the start.
ElementPlace FindElement(cTextView& view, FourCC kind) {
    ElementPlace place;
    cFlowEngine& engine = *view.Engine();
    for (std::uint32_t at = 0; at < engine.Text().Length(); ++at) {
        auto* e = dynamic_cast<cEmbeddedElement*>(engine.Runs().RunAt(at, false, nullptr));
        if (!e || e->GetKind() != kind) continue;
        view.FocusDraw();
        cShortRect outer{};
        e->GetOuterRect(&outer);
        // The centre of the outer rectangle is in port coordinates; the origin is subtracted to
        // get the window point that a press needs.
        place = {at, e,
                 cShortPoint{static_cast<std::int16_t>((outer.top + outer.bottom) / 2 - view.Port()->OriginV()),
                             static_cast<std::int16_t>((outer.left + outer.right) / 2 - view.Port()->OriginH())}};
        break;
    }
    return place;
}

cMouseEvent PressAt(cShortPoint at, std::uint16_t modifiers = 0) {
    cMouseEvent press{};
    press.v = at.v;
    press.h = at.h;
    press.modifiers = modifiers;
    return press;
}

TEST_F(DropFixture, AnElementPressedOutsideTheSelectionIsDraggedAloneAsOneUndoableEdit) {
    platform::ScopedInputState input;
    struct Case {
        const char* what;
        std::uint16_t keys;
        std::size_t rules;  // rules in the page after the drop
    } cases[] = {
        {"moved", 0, 1},
        {"copied with Control", platform::kModifierControl, 2},
    };
    for (const Case& c : cases) {
        Load("<p>one two</p><hr><p>three</p>", 0);
        const std::string before = EngineDump(*view->Engine(), false);
        const ElementPlace rule = FindElement(*view, kRuleKind);
        ASSERT_NE(rule.element, nullptr) << c.what;
        // The caret in "one": the rule lies outside the selection.
        view->Engine()->SetSelection(cTextRange(1, 1), true);
        // Control is given twice, as the held key here and as the press's modifier below, so that
        // both places the code could read it from agree.
        platform::SetModifierKeys(c.keys);
        PPageView* target = view;
        cShortPoint at = PointAt(3);  // just after "one"
        DragLoop loop(target, at);
        EXPECT_TRUE(view->DragSelection(PressAt(rule.inside, c.keys ? kControlKey : 0))) << c.what;
        const std::string html = WrittenBody(*view->Engine());
        std::size_t rules = 0;
        // Counts the rules by their opening tags, restarting one character after each find so that
        // the same tag is not counted again.
        for (std::size_t p = html.find("<HR"); p != std::string::npos; p = html.find("<HR", p + 1)) ++rules;
        EXPECT_EQ(rules, c.rules) << c.what << html;
        // Offset 3 is right after "one". In the moved case this is the sole rule; in the copied
        // case the new rule is found first because it stands before the original.
        EXPECT_EQ(FindElement(*view, kRuleKind).offset, 3u) << c.what << html;
        // One Undo takes the whole drop back (text, runs and paragraphs).
        ASSERT_NE(frame.GetLastAction(), nullptr) << c.what;
        EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0)) << c.what;
        const std::string after = EngineDump(*view->Engine(), false);
        // The comparison covers the dump up to the document type line and leaves out the page
        // source that follows it.
        EXPECT_EQ(after.substr(0, after.find("<!DOCTYPE")), before.substr(0, before.find("<!DOCTYPE"))) << c.what;
        ViewDragState().Reset();
    }
}

TEST_F(DropFixture, PressesThatNeverDrag) {
    int drags = 0;
    // Counts the drags that start and answers no effect, so a drag that does begin changes nothing
    // on the page.
    platform::SetDragLoopHook([&drags](const platform::DropData&) {
        ++drags;
        return kDropNone;
    });
    Load("<p>Hello world</p><hr><p>end</p>", 0);
    // The second press of a double click on a selected word selects.
    view->Engine()->SetSelection(cTextRange(6, 11), true);
    const cShortPoint onWorld = PointAt(7);
    view->FocusDraw();
    const cShortPoint port{static_cast<std::int16_t>(onWorld.v + view->Port()->OriginV()),
                           static_cast<std::int16_t>(onWorld.h + view->Port()->OriginH())};
    // Registers a click at this point, so the press that follows counts as the second of a double
    // click and must not drag. Once the clicks are forgotten, the same press does drag, which
    // shows that the count made the difference.
    static_cast<void>(view->Engine()->CountClick(port, 0));  // the first click
    EXPECT_FALSE(view->DragSelection(PressAt(onWorld)));
    view->Engine()->ForgetClicks();
    EXPECT_TRUE(view->DragSelection(PressAt(onWorld)));
    EXPECT_EQ(drags, 1);
    // A selected element: its handles resize it, its inside is its own.
    const ElementPlace rule = FindElement(*view, kRuleKind);
    ASSERT_NE(rule.element, nullptr);
    view->Engine()->SetSelection(cTextRange(rule.offset, rule.offset + 1), true);
    view->FocusDraw();
    // As the active window's hilite would show it.
    rule.element->SetSelected(true, true, nullptr);
    // The handle rectangles are in port coordinates. The centre of the first is turned into a
    // window point, so the press lands squarely on a handle.
    cShortRect handles[3];
    rule.element->GetHandleRects(handles);
    const cShortPoint onHandle{static_cast<std::int16_t>((handles[0].top + handles[0].bottom) / 2 - view->Port()->OriginV()),
                               static_cast<std::int16_t>((handles[0].left + handles[0].right) / 2 - view->Port()->OriginH())};
    EXPECT_FALSE(view->DragSelection(PressAt(onHandle)));
    EXPECT_EQ(drags, 1);
    // The hook refers to the local counter, so it must be removed before the test returns.
    platform::SetDragLoopHook(nullptr);
}

TEST_F(DropFixture, ANamedAnchorDraggedInItsOwnUnsavedPageDropsAsALinkToItAndStays) {
    Load("<p>ab<a name=\"here\"></a>cd</p><p>end</p>", 0);
    const ElementPlace anchor = FindElement(*view, kAnchorIconKind);
    ASSERT_NE(anchor.element, nullptr);
    const cTextRange range(anchor.offset, anchor.offset + 1);
    // Drops the anchor at the end of the given page and answers the sender's last tracking result.
    // DoDrag answers true for a refused drag as well, so the refusal shows only in that result.
    auto drag = [&](PPageView* into) {
        PPageView* target = into;
        cShortPoint at{};
        into->FocusDraw();
        cShortPoint p{};
        std::int32_t height = 0;
        const std::uint32_t end = into->Engine()->Text().Length();
        into->Engine()->PositionToPoint(end, 0, &p, &height);
        at = {static_cast<std::int16_t>(p.v + height / 2 - into->Port()->OriginV()),
              static_cast<std::int16_t>(p.h + 1 - into->Port()->OriginH())};
        DragLoop loop(target, at);
        // The source record and the drag state are filled in by hand, because the sender is used
        // directly here and not through DragSelection.
        DragSourceRecord() = cDragSourceRecord{nullptr, view->Engine(), range};
        ViewDragState().Begin(view);
        cPageDragSender sender(view->Engine(), range, view);
        EXPECT_TRUE(sender.DoDrag(PointAt(anchor.offset)));
        ViewDragState().Reset();
        return sender.LastTrack();
    };
    EXPECT_EQ(drag(view), kNoErr);
    const std::string html = WrittenBody(*view->Engine());
    // The anchor must still be written in its place although it was dragged within its own page,
    // where text would have moved. What is added is a link to it.
    EXPECT_NE(html.find("<A NAME=\"here\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<A HREF=\"#here\">#here</A>"), std::string::npos) << html;
    ASSERT_NE(frame.GetLastAction(), nullptr);
    EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));
    // One Undo removes both the link and its text, since either would leave "#here" in the body.
    EXPECT_EQ(WrittenBody(*view->Engine()).find("#here"), std::string::npos);

    // Another page has no such anchor: the drag is refused there.
    SecondPage second(app);
    ASSERT_TRUE(second.loaded);
    // The link would be a bare "#here", which means something only in the page that holds the
    // anchor.
    EXPECT_EQ(drag(second.view), kDragNotAcceptedErr);
    EXPECT_EQ(EngineString(*second.view->Engine()), "Second page");
}

TEST_F(DropFixture, AUrlDroppedOnSelectedTextBecomesItsLinkKeepingTheTarget) {
    Load("<p>Hello <a href=\"old.htm\" target=\"_blank\">world</a> and more</p>", 0);
    view->Engine()->SetSelection(cTextRange(6, 11), true);
    const std::string url = "http://x.test/new.htm";
    // The URL is offered as a link and as plain text, so the view can take the form that suits the
    // place it is dropped on.
    auto drop = platform::MakeForeignDrop({{"text/uri-list", url + "\r\n"}, {"text/plain", url}}, kDropCopy | kDropLink);
    // Offset 8 lies within the selected 6 to 11, so the drop replaces the link on "world" and
    // leaves the words alone.
    EXPECT_EQ(DropAt(*drop, PointAt(8)), kDropLink);
    std::string html = WrittenBody(*view->Engine());
    // Lowers the ASCII letters so that the case of the written tags does not matter. Values are
    // lowered too, so the expected text must be entirely lower case.
    for (char& ch : html) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    EXPECT_NE(html.find("<a href=\"http://x.test/new.htm\" target=\"_blank\">world</a>"), std::string::npos) << html;
    EXPECT_EQ(Text(), "Hello world and more");
    // Outside the selection the same drop inserts the URL as text.
    EXPECT_EQ(DropAt(*drop, PointAt(16)), kDropCopy);
    EXPECT_NE(Text().find(url), std::string::npos) << Text();
}

// What a window's drop events saw, one line each.
struct DropLog : platform::DropEvents {
    // The lines keep the order of the events, which the test compares as a whole. The answers are
    // a copy so that the drag stays accepted.
    std::vector<std::string> lines;
    std::uint32_t DragEntered(platform::WindowSurface*, const platform::DropData&, int h, int v) override {
        lines.push_back("enter " + std::to_string(h) + "," + std::to_string(v));
        return platform::kDropEffectCopy;
    }
    std::uint32_t DragMoved(platform::WindowSurface*, int h, int v) override {
        lines.push_back("move " + std::to_string(h) + "," + std::to_string(v));
        return platform::kDropEffectCopy;
    }
    void DragLeft(platform::WindowSurface*) override { lines.push_back("leave"); }
    std::uint32_t Dropped(platform::WindowSurface*, int h, int v) override {
        lines.push_back("drop " + std::to_string(h) + "," + std::to_string(v));
        return platform::kDropEffectCopy;
    }
};

TEST_F(DropFixture, TheWholeChildWindowTakesDragsAndARestingDragRepeatsItsLastMove) {
    // canvas is the view's own drawing widget and sub the window around it, frame and title bar
    // included. Events are sent to either one, but the log is attached to the canvas's surface.
    platform::WindowSurface* surface = view->Surface();
    auto* canvas = static_cast<QWidget*>(surface->Widget());
    auto* sub = static_cast<QWidget*>(window->Widget());
    DropLog log;
    surface->SetDropEvents(&log);
    QMimeData data;
    data.setText(QStringLiteral("x"));
    const Qt::DropActions allowed = Qt::CopyAction;
    // Sends one event directly to a widget and returns when it has been handled. A leave carries
    // no position, so its point is ignored.
    auto send = [&](QWidget* to, QEvent::Type type, QPoint at) {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &e);
        } else if (type == QEvent::DragMove) {
            QDragMoveEvent e(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &e);
        } else if (type == QEvent::DragLeave) {
            QDragLeaveEvent e;
            QApplication::sendEvent(to, &e);
        } else {
            QDropEvent e(QPointF(at), allowed, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &e);
        }
    };
    // Over the canvas, then out onto the window's title bar: still over
    // the window, the point in the canvas's coordinates.
    send(canvas, QEvent::DragEnter, QPoint(20, 20));
    send(canvas, QEvent::DragMove, QPoint(20, 10));
    send(canvas, QEvent::DragLeave, QPoint());
    // Eight pixels above the canvas's top edge, in the window's coordinates. Mapped back to the
    // canvas, v is negative: the point becomes 20,-8.
    const QPoint title(canvas->mapTo(sub, QPoint(20, 0)) - QPoint(0, 8));
    send(sub, QEvent::DragEnter, title);
    send(sub, QEvent::DragMove, title);
    // The canvas's leave is held back until events run. The window's enter came first, so no
    // "leave" may appear in the log, and that enter is reported as a move.
    QApplication::processEvents();
    const std::string above = std::to_string(canvas->mapFrom(sub, title).y());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"enter 20,20", "move 20,10", "move 20," + above, "move 20," + above}));
    // Resting, the last move comes again.
    EXPECT_TRUE(surface->RepeatDragOver());
    EXPECT_EQ(log.lines.back(), "move 20," + above);
    EXPECT_EQ(log.lines.size(), 5u);
    // Leaving the window is a leave, once the leave is not followed by an
    // enter; after it nothing repeats.
    send(sub, QEvent::DragLeave, QPoint());
    // No enter follows this time, so running the events lets the held leave through.
    QApplication::processEvents();
    EXPECT_EQ(log.lines.back(), "leave");
    EXPECT_FALSE(surface->RepeatDragOver());
    // A drop on the frame lands at its point too.
    send(sub, QEvent::DragEnter, title);
    send(sub, QEvent::Drop, title);
    EXPECT_EQ(log.lines.back(), "drop 20," + above);
    // The log is a local object and must be detached before it goes. Detaching also stops the
    // window from accepting drops.
    surface->SetDropEvents(nullptr);
    EXPECT_FALSE(sub->acceptDrops());
}

}  // namespace
