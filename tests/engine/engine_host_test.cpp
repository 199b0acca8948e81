// The window host end to end on the offscreen platform: Qt events sent to
// the window's widget reach the engine as clicks, drags and keys.
#include "engine/engine_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "engine/flow_view.h"
#include "tests/support/memory_port.h"

namespace {

// Time moves only when a test changes this value, so click intervals and blink phases are exact.
std::uint32_t gNow = 0;
std::uint32_t Clock() {
    return gNow;
}

std::string Name(FourCC code) {
    std::string s(4, ' ');
    // The highest byte comes first: shifts of 24, 16, 8 and 0 turn 'bnds' into the string "bnds".
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

// Builds a 200 by 100 host for each test, feeds it Qt events directly and records its notices as
// text in the order they arrive. The fake clock is installed before the host exists and removed
// only after the host is gone.
class HostTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        SetMillisecondClock(Clock);
        gNow = 100000;
        host = std::make_unique<cEngineHost>(200, 100);
        host->onNotice = [this](FourCC notice) {
            // Returning false lets the host carry on by itself; a true answer to "bnds" would end
            // a drag.
            notices += Name(notice) + " ";
            return false;
        };
    }
    void TearDown() override {
        host.reset();
        SetMillisecondClock(nullptr);
        GraphicsTest::TearDown();
    }
    QWidget* widget() { return static_cast<QWidget*>(host->Window().Widget()); }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Qt reports no button for a move; the buttons held during it travel in the separate
        // buttons argument, which is empty for a release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(widget(), &event);
    }
    void Press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    }
    void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    void Type(const QString& text, int key = 0, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, m, text);
        QApplication::sendEvent(widget(), &event);
        // Keys are queued, so they are flushed here to make the result visible at once. During a
        // drag the flush leaves them waiting.
        host->Window().FlushKeys();
    }
    std::string Text() {
        const cTextBuffer& t = host->Engine().Text();
        // The length is passed explicitly, so the result does not depend on a terminating NUL.
        return std::string(reinterpret_cast<const char*>(t.Bytes()), t.Length());
    }
    std::pair<std::uint32_t, std::uint32_t> Span() {
        const cTextRange& r = host->Engine().Selection().Range();
        return {r.start.offset, r.end.offset};
    }
    // Lines the view can scroll through (the metrics a layout leaves), with
    // the text starting 10 pixels down.
    void GiveContent(int lines) {
        cLineHeightTable& metrics = host->Engine().View()->Metrics();
        metrics.SetViewOffset(cShortRect{10, 0, 0, 0});
        metrics.SetLimits(0, 200);
        for (int i = 0; i < lines; ++i)
            EXPECT_EQ(metrics.InsertLine(-1, cLineMetrics{16, 0, 12}), kNoErr);
    }
    using Span_t = std::pair<std::uint32_t, std::uint32_t>;
    platform::ScopedInputState input;
    std::unique_ptr<cEngineHost> host;
    std::string notices;
};

} // namespace

TEST_F(HostTest, KeysTypeEditAndMoveTheCaret) {
    Type("a", Qt::Key_A);
    Type("b", Qt::Key_B);
    Type(QString(QChar(0xE9))); // é: one Windows-1252 byte
    Type("\r", Qt::Key_Return);
    Type("c", Qt::Key_C);
    // Return is stored as the byte 0x18. The literal is split because "\x18c" would be read as one
    // longer hex escape.
    EXPECT_EQ(Text(), "ab\xE9\x18" "c");
    Type("", Qt::Key_Left);
    Type("", Qt::Key_Left);
    // Two Left keys took the caret from 5 to 3, so this removes the é at 2 and leaves the caret
    // before the 0x18 byte, which Delete then takes.
    Type("\b", Qt::Key_Backspace);
    EXPECT_EQ(Text(), "ab\x18" "c");
    EXPECT_EQ(Span(), (Span_t{2, 2}));
    Type("", Qt::Key_Delete);
    EXPECT_EQ(Text(), "ab" "c");
    Type("", Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Span(), (Span_t{2, 3}));
    // The "c" is still selected here, so a key treated as text would have replaced it.
    Type("s", Qt::Key_S, Qt::ControlModifier); // a command, not text
    EXPECT_EQ(Text(), "abc");
}

TEST_F(HostTest, ClicksCountWithinTwoPixelsAndTheDoubleClickTime) {
    Type("word and more");
    GiveContent(1);
    const struct {
        QPoint at;
        std::uint32_t later;
        int count;
    } presses[] = {
        {{5, 5}, 0, 1},
        {{7, 3}, 100, 2},  // 2 pixels away
        {{7, 3}, 100, 3},
        {{10, 3}, 100, 1}, // 3 pixels away: again from 1
        {{10, 3}, 100000, 1}, // too late
    };
    for (const auto& p : presses) {
        // The clock advances before the press, so each delay is measured from the previous press;
        // distance is likewise taken from the previous point.
        gNow += p.later;
        Press(p.at);
        Release(p.at);
        EXPECT_EQ(host->Engine().ClickCount(), p.count) << p.at.x();
    }
    // A double click above the text selects the word at its start; a
    // triple click the paragraph. Times wrap harmlessly.
    gNow = 0xFFFFFFF0u;
    Press({5, 5});
    Release({5, 5});
    // The unsigned difference from 0xFFFFFFF0 to 0x20 is 0x30, or 48 ms, so the press still counts
    // as a double click although the clock wrapped.
    gNow = 0x20;
    Press({5, 5});
    Release({5, 5});
    EXPECT_EQ(Span(), (Span_t{0, 4}));
    Press({5, 5});
    Release({5, 5});
    EXPECT_EQ(Span(), (Span_t{0, 13}));
}

TEST_F(HostTest, DraggingExtendsTheSelectionAndOnlyTheTickAutoScrolls) {
    Type("some text");
    GiveContent(100);
    Press({5, 5}); // above the first line: offset 0
    ASSERT_NE(host->Tracking(), nullptr);
    EXPECT_EQ(GetDrawEngine(), nullptr); // nothing held in the event loop
    EXPECT_EQ(Span(), (Span_t{0, 0}));

    Mouse(QEvent::MouseMove, {5, 300}, Qt::LeftButton); // far below the view
    // A point below the text maps to its end, offset 9, even though the view has not scrolled.
    EXPECT_EQ(Span(), (Span_t{0, 9}));
    EXPECT_EQ(host->Engine().View()->Metrics().GetScroll().v, 0); // moves never scroll
    EXPECT_EQ(notices, "bnds ");

    // Keys typed during the drag wait for its end.
    Type("x", Qt::Key_X);
    EXPECT_EQ(Text(), "some text");

    // Each tick asks "bnds" first, then scrolls 16 pixels and reports "scrl"; two ticks give 32.
    host->TrackTick(&host->Window());
    host->TrackTick(&host->Window());
    EXPECT_EQ(host->Engine().View()->Metrics().GetScroll().v, 32);
    EXPECT_EQ(notices, "bnds bnds scrl bnds scrl ");

    Release({5, 300});
    EXPECT_EQ(host->Tracking(), nullptr);
    EXPECT_EQ(GetDrawEngine(), nullptr);
    EXPECT_EQ(host->Engine().DrawCount(), 0);
    // The drag left all nine characters selected, so the waiting key replaces them instead of
    // being appended.
    EXPECT_EQ(Text(), "x"); // replayed after the drag's completions
}

TEST_F(HostTest, ShiftClickMovesTheNearEndAndBoundsCanEndTheDrag) {
    Type("0123456789");
    GiveContent(1);
    host->Engine().SetSelection(cTextRange(3, 6));
    // Offset 0 is nearer to 3 than to 6, so the end at 6 stays fixed.
    Press({5, 5}, Qt::ShiftModifier); // before the selection: its start moves
    EXPECT_EQ(Span(), (Span_t{0, 6}));
    EXPECT_TRUE(host->Engine().Selection().AnchorAtStart());
    Release({5, 5});

    // Replaces the recording handler, so notices are no longer collected from here on.
    host->onNotice = [](FourCC notice) { return notice == kNoticeBounds; };
    gNow += 100000; // not a double click
    Press({5, 5});
    ASSERT_NE(host->Tracking(), nullptr);
    Mouse(QEvent::MouseMove, {5, 300}, Qt::LeftButton);
    EXPECT_EQ(host->Tracking(), nullptr); // "bnds" answered true: the drag is over
    // The drag ended before the move's point was applied; otherwise the selection would reach 10.
    EXPECT_EQ(Span(), (Span_t{0, 0}));
}

TEST_F(HostTest, DestroyingTheHostDuringADragClosesEverything) {
    Type("abc");
    Press({5, 5});
    ASSERT_NE(host->Tracking(), nullptr);
    // Destruction in mid-drag must clear the global draw engine and current port, which would
    // otherwise point into a dead host. The later reset in TearDown then acts on an empty pointer.
    host.reset();
    EXPECT_EQ(GetDrawEngine(), nullptr);
    EXPECT_EQ(gCurrentPort, nullptr);
}

TEST_F(HostTest, TheIdleTickBlinksTheCaretExceptDuringADrag) {
    Type("abc");
    host->Engine().Activate(true);
    host->Engine().SetSelection(cTextRange(1, 1));
    const std::uint8_t shown = host->Engine().Selection().HiliteState();
    ASSERT_EQ(shown, kHiliteShown);
    const std::uint32_t phase = platform::CaretBlinkPhase();
    if (phase == 0) GTEST_SKIP() << "the platform does not blink the caret";
    Press({5, 5});
    // A full blink phase has passed, yet the first tick must leave the caret shown because the
    // drag is on. After the release the clock stands still, so the second tick toggles on that
    // same elapsed time.
    gNow += phase;
    host->IdleTick(&host->Window());
    EXPECT_EQ(host->Engine().Selection().HiliteState(), kHiliteShown);
    Release({5, 5});
    host->IdleTick(&host->Window());
    EXPECT_EQ(host->Engine().Selection().HiliteState(), kHiliteOff);
}

TEST_F(HostTest, ScrollingMovesThePixelsAndRedrawsOnlyTheUncoveredBand) {
    GiveContent(100);
    cPort& port = host->Port();
    port.Lock();
    {
        // The inner scope restores the previous port before the lock is given up.
        cPortSaver saver(&port);
        port.SetForeColor(kBlackColor);
        port.PaintRect(cShortRect{50, 20, 60, 40});
        port.PaintRect(cShortRect{90, 0, 100, 200}); // in the band the scroll uncovers
    }
    port.Unlock();
    platform::WindowSurface& w = host->Window();
    ASSERT_EQ(w.PixelRgb(30, 55), 0x000000u);
    // A negative delta moves the contents up, so the scroll position grows by 16 and rows 84 to 99
    // are uncovered.
    cLongPoint delta{-16, 0};
    ASSERT_TRUE(host->Engine().View()->ScrollBy(&delta));
    EXPECT_EQ(host->Engine().View()->Metrics().GetScroll().v, 16);
    EXPECT_EQ(w.PixelRgb(30, 35), 0x000000u); // moved up by 16
    EXPECT_EQ(w.PixelRgb(30, 45), 0xFFFFFFu);
    EXPECT_EQ(w.PixelRgb(30, 80), 0x000000u); // the old band, moved
    // Rows 90 to 99 were painted black and the copy does not overwrite them, so white here proves
    // that the band was redrawn.
    EXPECT_EQ(w.PixelRgb(30, 90), 0xFFFFFFu); // uncovered: drawn again
    EXPECT_EQ(w.PixelRgb(30, 99), 0xFFFFFFu);
    EXPECT_EQ(GetDrawEngine(), nullptr);

    // The wheel scrolls the same way; a resize gives the view its new size.
    QWheelEvent wheel(QPointF(10, 10), widget()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget(), &wheel);
    // One wheel notch adds 48 pixels to the 16 already scrolled.
    EXPECT_EQ(host->Engine().View()->Metrics().GetScroll().v, 64);
    host->Window().SetResizable(true);
    host->Window().Resize(300, 150);
    QResizeEvent resize(QSize(300, 150), QSize(200, 100));
    // Sending the event by hand delivers the new size without running an event loop.
    QApplication::sendEvent(widget(), &resize);
    EXPECT_EQ(host->Engine().View()->GetViewRect().right, 300);
    EXPECT_EQ(host->Engine().View()->GetViewRect().bottom, 150);
}
