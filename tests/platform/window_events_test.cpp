// The window surface turns Qt's input into event records and keeps the
// input state; tested by sending Qt events straight to its widget.
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "platform/input_state.h"
#include "platform/window_surface.h"

using namespace platform;

namespace {

// Sends Qt events straight to a window surface's widget and checks the records that reach its
// listener, together with the shared input state. A recorder logs calls under a kind letter, and
// the fixture connects it to a 200 by 100 window and supplies helpers that build and send one
// event. Mouse and wheel events reach the recorder during the send, while key presses wait in the
// window until FlushKeys or the event loop delivers them. The last two tests need no window: they
// change the caret flash time and the cursor, which belong to the whole application, and put them
// back.
struct Recorder : WindowEvents {
    struct Call {
        char kind;
        EventRecord record;
    };
    void MouseDown(WindowSurface*, const EventRecord& r) override { calls.push_back({'d', r}); }
    void MouseMoved(WindowSurface*, const EventRecord& r) override { calls.push_back({'m', r}); }
    void MouseUp(WindowSurface*, const EventRecord& r) override { calls.push_back({'u', r}); }
    void KeyDown(WindowSurface*, const EventRecord& r) override { calls.push_back({'k', r}); }
    // A wheel turn comes with two distances and no record, so an empty record is logged just to
    // keep its place in the order of calls.
    void Wheel(WindowSurface*, int dh, int dv) override {
        wheel = {dh, dv};
        calls.push_back({'w', {}});
    }
    // Resizing is kept out of calls, so tests that count calls are not disturbed by it.
    void Resized(WindowSurface*, int w, int h) override { size = {w, h}; }
    std::vector<Call> calls;
    std::pair<int, int> wheel{};
    std::pair<int, int> size{};
};

struct WindowFixture : ::testing::Test {
    WindowFixture() : window(200, 100, nullptr) { window.SetEvents(&recorder); }
    QWidget* widget() { return static_cast<QWidget*>(window.Widget()); }
    // button is the one that changed and buttons are those held once the event has happened. A
    // left release therefore passes LeftButton with NoButton, and a drag passes NoButton with
    // LeftButton.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, widget()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(widget(), &event);
    }
    // Flushes at once, so the resulting calls are recorded when this returns. A test about the
    // queue itself has to send its key events directly.
    void Key(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(widget(), &event);
        window.FlushKeys();
    }
    // Members are built in this order and destroyed in reverse, so the recorder exists before the
    // window is handed its address and outlives the window.
    ScopedInputState input;
    Recorder recorder;
    WindowSurface window;
};

} // namespace

TEST_F(WindowFixture, MouseEventsCarryPortPointsModifiersAndTheInputState) {
    Mouse(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton,
          Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, 'd');
    EXPECT_EQ(recorder.calls[0].record.h, 10);
    EXPECT_EQ(recorder.calls[0].record.v, 20);
    // A mouse record has no key code to carry, so message stays 0.
    EXPECT_EQ(recorder.calls[0].record.message, 0u);
    EXPECT_EQ(recorder.calls[0].record.modifiers, kModifierShift | kModifierControl);
    EXPECT_TRUE(CurrentInput().primaryDown);
    // Track ticking follows the primary button: on after the press, off again after the release
    // below.
    EXPECT_TRUE(window.IsTrackTicking());

    Mouse(QEvent::MouseMove, {15, 300}, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(CurrentInput().v, 300); // outside the window: drags auto-scroll
    // Each event brings its own modifiers, so Alt replaces the Shift and Control of the press
    // instead of joining them.
    EXPECT_EQ(CurrentInput().modifiers, kModifierAlt);

    Mouse(QEvent::MouseButtonRelease, {15, 30}, Qt::LeftButton, Qt::NoButton);
    // Press, move and release make three calls, which puts the release at index 2.
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[2].kind, 'u');
    EXPECT_FALSE(CurrentInput().primaryDown);
    EXPECT_FALSE(window.IsTrackTicking());
}

TEST_F(WindowFixture, ADoubleClickIsAPlainPressAndTheRightButtonSetsBit16) {
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, {6, 6}, Qt::RightButton, Qt::RightButton);
    std::string kinds;
    for (const auto& call : recorder.calls)
        kinds += call.kind;
    // Read in order: press, release, double click as a second 'd', release, right press. No
    // separate kind exists for the double click.
    EXPECT_EQ(kinds, "dudud");
    EXPECT_EQ(recorder.calls.back().record.modifiers, kModifierRightButton);
    // The right button has its own flag, so pressing it leaves primaryDown as the last left
    // release set it.
    EXPECT_FALSE(CurrentInput().primaryDown);
    EXPECT_TRUE(CurrentInput().secondaryDown);
}

TEST_F(WindowFixture, LosingTheMouseCountsAsARelease) {
    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // No release event is sent in this test; the 'u' record comes from this call alone.
    window.ReleaseMouse();
    window.ReleaseMouse(); // only one release per press
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].kind, 'u');
    EXPECT_FALSE(CurrentInput().primaryDown);
}

// The text is given as UTF-8 and the expected code is one Windows-1252 byte: C3 A9 is U+00E9 and
// becomes 0xE9, while E2 82 AC is U+20AC and becomes 0x80. Arrows carry no text and are recognised
// by key. An empty list means that the key must produce no call.
TEST_F(WindowFixture, KeysBecomeCodesOrWindows1252Bytes) {
    const struct {
        int key;
        const char* text;
        std::vector<std::uint32_t> codes;
    } cases[] = {
        {Qt::Key_Left, "", {28}},   {Qt::Key_Right, "", {29}},     {Qt::Key_Up, "", {30}},
        {Qt::Key_Down, "", {31}},   {Qt::Key_Backspace, "\b", {8}}, {Qt::Key_Delete, "", {127}},
        {Qt::Key_Return, "\r", {13}}, {Qt::Key_A, "a", {'a'}},
        {Qt::Key_E, "\xC3\xA9", {0xE9}},                // é
        {Qt::Key_unknown, "\xE2\x82\xAC", {0x80}},     // the euro sign's byte
        {Qt::Key_Shift, "", {}},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so that a stray call is blamed on the key that caused it.
        recorder.calls.clear();
        Key(c.key, QString::fromUtf8(c.text));
        std::vector<std::uint32_t> got;
        for (const auto& call : recorder.calls)
            got.push_back(call.record.message);
        EXPECT_EQ(got, c.codes) << c.key;
    }
    recorder.calls.clear();
    // Held modifiers neither suppress the arrow nor change its code; they travel in the record.
    Key(Qt::Key_Left, "", Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].record.modifiers, kModifierShift | kModifierAlt);
}

// Modifiers decide whether a key types. Control+Z arrives as 0x1A, which is 26, and Control+Space
// is still a space, but Control+1 and Alt+A yield nothing although their events carry text. Pause
// counts only with Control.
TEST_F(WindowFixture, PageKeysControlLettersAndKeysThatTypeNothing) {
    const struct {
        int key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::uint32_t> codes;
    } cases[] = {
        {Qt::Key_Home, "", Qt::NoModifier, {kKeyHome}},
        {Qt::Key_End, "", Qt::ControlModifier, {kKeyEnd}},
        {Qt::Key_PageUp, "", Qt::NoModifier, {kKeyPageUp}},
        {Qt::Key_PageDown, "", Qt::NoModifier, {kKeyPageDown}},
        {Qt::Key_Clear, "", Qt::NoModifier, {27}},
        {Qt::Key_Enter, "\r", Qt::NoModifier, {13}},
        {Qt::Key_Backtab, "", Qt::ShiftModifier, {9}},
        {Qt::Key_H, "\x08", Qt::ControlModifier, {8}},  // Control+H is Backspace
        {Qt::Key_Z, "\x1a", Qt::ControlModifier, {26}},
        {Qt::Key_Pause, "", Qt::ControlModifier, {3}},  // Break
        {Qt::Key_Pause, "", Qt::NoModifier, {}},
        {Qt::Key_Space, " ", Qt::ControlModifier, {' '}},
        {Qt::Key_1, "1", Qt::ControlModifier, {}},
        {Qt::Key_A, "a", Qt::AltModifier, {}},
    };
    for (const auto& c : cases) {
        recorder.calls.clear();
        Key(c.key, QString::fromUtf8(c.text), c.modifiers);
        std::vector<std::uint32_t> got;
        for (const auto& call : recorder.calls) got.push_back(call.record.message);
        EXPECT_EQ(got, c.codes) << c.key << ' ' << c.modifiers;
    }
}

TEST_F(WindowFixture, KeysWaitInTheQueueAndPlainCharactersCanBeTakenAhead) {
    // Both events name Key_A, so the 'b' taken below shows that the character comes from the text
    // and not from the key.
    for (const char* text : {"a", "b"}) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(widget(), &event);
    }
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, "");
    QApplication::sendEvent(widget(), &left);
    QKeyEvent c(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
    QApplication::sendEvent(widget(), &c);
    // sendEvent returns only after the widget has handled the event, so an empty list here means
    // the window itself is holding the keys back.
    EXPECT_TRUE(recorder.calls.empty());  // nothing before the flush runs
    EXPECT_EQ(window.WaitingKeys(), 4u);
    unsigned char taken = 0;
    ASSERT_TRUE(window.TakeTypedCharacter(&taken));
    EXPECT_EQ(taken, 'a');
    ASSERT_TRUE(window.TakeTypedCharacter(&taken));
    EXPECT_EQ(taken, 'b');
    // The refusal leaves the arrow in the queue, and 'c' behind it is not taken out of turn. Both
    // then arrive through the flush, in the order typed.
    EXPECT_FALSE(window.TakeTypedCharacter(&taken));  // the arrow stops the batch
    QApplication::processEvents();  // the posted flush
    std::vector<std::uint32_t> got;
    for (const auto& call : recorder.calls) got.push_back(call.record.message);
    EXPECT_EQ(got, (std::vector<std::uint32_t>{kKeyLeft, 'c'}));
    EXPECT_EQ(window.WaitingKeys(), 0u);
}

TEST_F(WindowFixture, ComposedTextFromTheInputMethodIsTyped) {
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8("\xC3\xBC")); // ü from a dead key
    QApplication::sendEvent(widget(), &event);
    // Committed text needs the same flush as key presses. The two bytes C3 BC are U+00FC, so one
    // call with 0xFC is expected.
    window.FlushKeys();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].record.message, 0xFCu);
}

TEST_F(WindowFixture, WheelNotchesScrollThreeLinesAndResizingFollowsTheWindow) {
    // Qt reports one notch as 120 units, negative when turned towards the user. The sign flips on
    // the way: -120 becomes +48, three lines of 16.
    QWheelEvent wheel(QPointF(10, 10), widget()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget(), &wheel);
    EXPECT_EQ(recorder.wheel, (std::pair<int, int>{0, 48}));

    window.SetResizable(true);
    window.Resize(300, 150);
    EXPECT_EQ(window.Width(), 300);
    EXPECT_EQ(window.Height(), 150);
    // Growing the window must leave an area marked for redrawing.
    EXPECT_FALSE(window.MustRedraw().IsEmpty());
}

// Qt's flash time covers a full on and off cycle, so 1000 gives phases of 500. Zero means no
// blinking and must come through as 0.
TEST(CaretBlink, APhaseIsHalfTheFlashTimeAndZeroStopsIt) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int saved = hints->cursorFlashTime();
    hints->setCursorFlashTime(1000);
    EXPECT_EQ(CaretBlinkPhase(), 500u);
    hints->setCursorFlashTime(0);
    EXPECT_EQ(CaretBlinkPhase(), 0u);
    // The style hints are shared by the whole process, so the old value goes back for the tests
    // that follow.
    hints->setCursorFlashTime(saved);
}

TEST(Cursor, TheCurrentCursorIsAppliedApplicationWide) {
    SetCursor(kCursorWait);
    EXPECT_EQ(CurrentCursor(), kCursorWait);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Choosing no cursor removes the override altogether, so Qt goes back to the widgets' own
    // cursors.
    SetCursor(kCursorNone);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
