// The page view's keys: what control keys type, Tab, and typed characters
// batched through a real window's key queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/window_surface.h"
#include "tests/views/page_fixture.h"

namespace {

using KeysTest = PageFixture;

TEST_F(KeysTest, ControlKeyReturnByReturnSwapShiftAndBlock) {
    Load("<p>para</p><ul><li>item</li></ul><dl><dt>term</dt></dl><pre>pre</pre>");
    const struct {
        const char* in;
        std::uint8_t swap;
        bool shift;
        unsigned char typed;
    } cases[] = {
        {"para", 0, false, 24}, {"para", 0, true, 13}, {"para", 1, false, 13}, {"para", 1, true, 24},
        {"item", 0, false, 13}, {"item", 0, true, 24}, {"item", 1, false, 13}, {"item", 1, true, 24},
        {"term", 0, false, 13}, {"term", 0, true, 13}, {"term", 1, false, 13}, {"term", 1, true, 13},
        {"pre", 0, false, 24},  {"pre", 1, false, 13},
    };
    for (const auto& c : cases) {
        preferences.returnSwap = c.swap;
        Caret(At(c.in) + 1);
        EXPECT_EQ(view.ControlKey(cKeyEvent{13, 0, static_cast<std::uint16_t>(c.shift ? kModShift : 0)}), c.typed)
            << c.in << " swap " << int(c.swap) << " shift " << c.shift;
    }
}

TEST_F(KeysTest, ReturnInASourceViewKeepsTheLeadingTabs) {
    // The flags are global and are picked up by the next view to be built, so they are set just
    // before the constructor and cleared right after it.
    gNextViewFlags = kSourceViewFlag;
    cTextView source;
    gNextViewFlags = 0;
    source.SetParentFrame(&frame);
    ASSERT_EQ(source.Init(nullptr), kNoErr);
    cDataRef text;
    text.SetBuffer("\t\tindented", 10);
    // The text goes straight into the engine, not through keys. It is two tabs and eight letters,
    // so offset 10 is its end.
    ASSERT_EQ(source.Engine()->Replace(cTextRange(0, 0), cInsertSpec(text, nullptr, nullptr)), kNoErr);
    source.Engine()->SetSelection(cTextRange(10, 10), true);
    // ControlKey just reports which character would be typed. The text compared below holds one
    // line break, from the key press that follows.
    EXPECT_EQ(source.ControlKey(cKeyEvent{13, 0, kModShift}), 13);
    source.HandleKeyPress(cKeyEvent{13, 0, 0});
    EXPECT_EQ(EngineString(*source.Engine()), "\t\tindented\r\t\t");
    source.HandleKeyPress(cKeyEvent{9, 0, 0});  // a tab is typed, not an indent
    EXPECT_EQ(EngineString(*source.Engine()), "\t\tindented\r\t\t\t");
    // The source view dies at the end of this test while the frame lives on, so the frame must
    // first give up the action made in that view.
    frame.SetLastAction(nullptr, nullptr);
}

TEST_F(KeysTest, BackspaceAndEscapeWithAndWithoutASelection) {
    Load("<p>abc</p>");
    const struct {
        unsigned char key;
        std::uint32_t start, end;
        // Zero means there is nothing to type. Backspace gives 0 with a bare caret at the start of
        // the text, but 8 when a selection begins there; Escape is passed on when something is
        // selected.
        unsigned char typed;
    } cases[] = {
        {8, 0, 0, 0},  // nothing before the caret
        {8, 1, 1, 8},  {8, 0, 2, 8}, {27, 1, 1, 0}, {27, 0, 2, 27},
    };
    for (const auto& c : cases) {
        Select(c.start, c.end);
        EXPECT_EQ(view.ControlKey(cKeyEvent{c.key, 0, 0}), c.typed) << int(c.key) << ' ' << c.start << ' ' << c.end;
    }
    // At the very start, Backspace makes no action at all.
    Caret(0);
    Key(8);
    EXPECT_EQ(frame.GetLastAction(), nullptr);
    EXPECT_EQ(EngineString(Engine()), "abc");
}

TEST_F(KeysTest, ArrowsMoveTheCaretAndAltGoesToTheLineEnds) {
    Load("<p>one two three</p>");
    const std::uint32_t end = At("three", true);
    const struct {
        unsigned char key;
        std::uint16_t modifiers;
        std::uint32_t from, to;
    } cases[] = {
        {28, 0, 4, 3}, {29, 0, 4, 5}, {28, kModAlt, 5, 0}, {29, kModAlt, 5, end}, {29, kModShift, 4, 4},
    };
    for (const auto& c : cases) {
        Caret(c.from);
        EXPECT_EQ(view.ControlKey(cKeyEvent{c.key, 0, c.modifiers}), 0);
        cTextRange s = Engine().Selection().Range();
        // A selection may run backwards, so it is put in order before its end is read.
        s.Order();
        EXPECT_EQ(s.end.offset, c.modifiers == kModShift ? c.from + 1 : c.to) << int(c.key) << ' ' << c.modifiers;
    }
    EXPECT_EQ(frame.GetLastAction(), nullptr);  // moving is no edit

    // Home and End arrive as page keys and move as Alt+Left and Alt+Right.
    Caret(5);
    view.WindowKey(platform::kKeyEnd, 0);
    EXPECT_EQ(Engine().Selection().Range().start.offset, end);
    view.WindowKey(platform::kKeyHome, 0);
    EXPECT_EQ(Engine().Selection().Range().start.offset, 0u);
}

TEST_F(KeysTest, TabIndentsAParagraphAndTypesInPreformattedText) {
    Load("<p>normal</p><pre>fixed</pre>");
    Caret(At("normal") + 2);
    Key(9);
    ASSERT_NE(frame.GetLastAction(), nullptr);
    // In a normal paragraph Tab changes the indent level, which is recorded as a block action and
    // leaves no tab character in the text.
    EXPECT_EQ(frame.GetLastAction()->Code(), kActionBlocks);
    EXPECT_EQ(EngineString(Engine()).find('\t'), std::string::npos);
    EXPECT_NE(EngineDump(Engine()).find("level 1"), std::string::npos);
    Key(9, kModShift);
    EXPECT_EQ(EngineDump(Engine()).find("level 1"), std::string::npos);

    Caret(At("fixed") + 2);
    Key(9);
    EXPECT_NE(EngineString(Engine()).find("fi\txed"), std::string::npos);
    EXPECT_EQ(frame.GetLastAction()->Code(), kActionTyping);
}

TEST_F(KeysTest, ControlSpaceTypesANonBreakingSpaceAndAltLettersNothing) {
    Load("<p>ab</p>");
    Caret(1);
    Key(' ', kModControl);
    Key('x', kModAlt);
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(EngineString(Engine()), "a\xA0" "b");
}

TEST_F(KeysTest, AReadOnlyViewBeepsAndChangesNothing) {
    Load("<p>ab</p>");
    // Set after loading, so the page has its text before editing is barred.
    view.SetReadOnly(true);
    Caret(1);
    Type("x");
    EXPECT_EQ(EngineString(Engine()), "ab");
    EXPECT_EQ(frame.GetLastAction(), nullptr);
}

// Keys through a real window: all posted before any runs, as when the
// program was busy while they were typed.
struct Recorder : cEditListener {
    void Listen(const cTextRange&, const cEditNotice& notice) override {
        // A notice without a spec is no insertion and is skipped. Each entry is therefore the
        // length of one insertion, which shows how the keys were grouped.
        if (notice.spec) inserted.push_back(notice.length);
    }
    std::vector<std::int32_t> inserted;
};


struct BatchTest : WindowPageFixture {
    void SetUp() override {
        WindowPageFixture::SetUp();
        Load("<p>start</p>", 5);
        // Registered after the page is loaded, so the text of the page itself is not recorded.
        SetEditListener(&recorder);
    }
    void TearDown() override {
        // The listener is global and the recorder dies with this fixture, so the pointer is
        // cleared before anything is torn down.
        SetEditListener(nullptr);
        WindowPageFixture::TearDown();
    }
    Recorder recorder;
};

TEST_F(BatchTest, TenWaitingCharactersAreOneKeyOfTheEngine) {
    PostText("0123456789");
    Run();
    EXPECT_EQ(Text(), "start0123456789");
    // The ten keys reach the engine as one insertion, and the typing action counts them as one
    // key.
    EXPECT_EQ(recorder.inserted, (std::vector<std::int32_t>{10}));
    ASSERT_NE(dynamic_cast<cTypingAction*>(frame.GetLastAction()), nullptr);
    EXPECT_EQ(dynamic_cast<cTypingAction*>(frame.GetLastAction())->KeysTaken(), 1);
}

TEST_F(BatchTest, TwentyCharactersAreTwoBatchesOfOneAction) {
    PostText("abcdefghijklmnopqrst");
    Run();
    EXPECT_EQ(Text(), "startabcdefghijklmnopqrst");
    // A batch stops at 16 characters, so 20 arrive as 16 and 4. Both still belong to a single
    // action that has taken two keys.
    EXPECT_EQ(recorder.inserted, (std::vector<std::int32_t>{16, 4}));
    auto* typing = dynamic_cast<cTypingAction*>(frame.GetLastAction());
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->KeysTaken(), 2);
}

TEST_F(BatchTest, AKeyOfAnotherKindEndsTheBatchAndComesOnceInItsPlace) {
    PostText("abc");
    Post(Qt::Key_Left, "");
    PostText("d");
    Post(Qt::Key_Return, "\r");
    PostText("e");
    Run();
    // Left puts the caret before "c", so "d", the break and "e" all land ahead of it. The literal
    // is split because "e" and "c" would otherwise be read as part of the hex escape.
    EXPECT_EQ(Text(), "startabd\x18" "ec");
    // "abc", "d", the paragraph break, "e".
    EXPECT_EQ(recorder.inserted, (std::vector<std::int32_t>{3, 1, 1, 1}));
    EXPECT_EQ(window.WaitingKeys(), 0u);
}

TEST_F(BatchTest, TypingHidesTheMouseCursorUntilTheMouseMoves) {
    // Starting from a known cursor shows that typing hid it and that the mouse move brought the
    // same one back.
    platform::SetCursor(platform::kCursorNone);
    PostText("x");
    Run();
    EXPECT_EQ(platform::CurrentCursor(), platform::kCursorHidden);
    auto* widget = static_cast<QWidget*>(window.Widget());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    EXPECT_EQ(platform::CurrentCursor(), platform::kCursorNone);
}

TEST_F(BatchTest, ControlLettersAndBreakAreControlCharacters) {
    PostText("ab");
    // The key carries character 8 because of Ctrl, so it deletes the "b" instead of typing an "h".
    Post(Qt::Key_H, "\x08", Qt::ControlModifier);  // Backspace
    Run();
    EXPECT_EQ(Text(), "starta");
}

}  // namespace
