// The view with real lines in a window: the caret drawn and erased exactly,
// dragging by whole lines while auto-scrolling, and elements resized from
// their handles, live and in outline, leaving their undo record once.
#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/element_handles.h"
#include "engine/engine_host.h"
#include "engine/flow_view.h"
#include "engine/line_formatter.h"
#include "tests/engine/test_element.h"
#include "tests/support/memory_port.h"
#include "toolbox/font_set.h"

namespace {

// Time as the engine sees it, moved by hand so that blinking and double clicks do not depend on
// real time.
std::uint32_t gNow = 0;
std::uint32_t Clock() {
    return gNow;
}

// A box that can be resized: ResizeBy changes its content size.
class cSizer : public cTestElement {
  public:
    cSizer(std::int32_t w, std::int32_t h)
        : cTestElement(static_cast<float>(w), kAlignBottom, h, kRunResizeAcross | kRunResizeDown),
          w_(w), h_(h) {}
    // The constructor sets the content size and CopyFrom the rest; the copy starts with its own
    // count of resizes at zero.
    cRunObject* Clone() const override {
        auto* copy = new cSizer(w_, h_);
        EXPECT_EQ(copy->CopyFrom(*this), kNoErr);
        return copy;
    }
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override {
        *height = h_;
        *width = w_;
    }
    // Counts calls that change nothing too, so a count of 0 proves that no call was made. The
    // result tells whether the size changed.
    bool ResizeBy(void*, std::int32_t dh, std::int32_t dv) override {
        ++resizes;
        w_ += dh;
        h_ += dv;
        return dh != 0 || dv != 0;
    }
    // Any record will do, as the tests only count how many the host takes.
    cChangeRecord* MakeResizeRecord(void*) override {
        return new cByteChangeRecord(MakeFourCC("rosz"), 0, 1);
    }
    std::int32_t w_, h_;
    int resizes = 0;
};

class ViewInteraction : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        EXPECT_EQ(fontSets_.Add(new cFontSet(kDefaultFaceId)), kNoErr);
        gFontSetTable = &fontSets_;
        SetMillisecondClock(Clock);
        gNow = 100000;
        // Built last, when the font table and the clock it may use are in place; TearDown destroys
        // it first for the same reason.
        host = std::make_unique<cEngineHost>(300, 120);
    }
    void TearDown() override {
        host.reset();
        SetMillisecondClock(nullptr);
        gFontSetTable = nullptr;
        GraphicsTest::TearDown();
    }
    // Replaces the empty range at the start, which inserts the text into a new engine.
    void Fill(const std::string& text) {
        cDataRef ref;
        ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
        ASSERT_EQ(host->Engine().Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)),
                  kNoErr);
    }
    QWidget* widget() { return static_cast<QWidget*>(host->Window().Widget()); }
    // The buttons are those still held after the event, so a release passes none; a move names no
    // button of its own, as Qt expects. sendEvent delivers before it returns, so a test can check
    // the effect on the next line.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(widget(), &event);
    }
    // Copies the window row by row, so pixel (x, y) is at y * 300 + x.
    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                out.push_back(host->Window().PixelRgb(x, y));
        return out;
    }
    cFontSetTable fontSets_;
    platform::ScopedInputState input;
    std::unique_ptr<cEngineHost> host;
};

} // namespace

TEST_F(ViewInteraction, TheCaretIsDrawnAndErasedExactly) {
    QStyleHints* hints = QGuiApplication::styleHints();
    // The flash time belongs to the whole application, so it is put back at the end.
    const int saved = hints->cursorFlashTime();
    hints->setCursorFlashTime(1000);
    Fill("hello world");
    host->Engine().Activate(true);
    host->Engine().SetSelection(cTextRange(0, 0)); // not shown: caret off until the next blink
    host->Engine().Selection().SetHiliteState(kHiliteOff);
    // Taken with the caret off, as the picture that erasing must bring back exactly.
    const std::vector<std::uint32_t> without = Pixels();
    cShortPoint caret;
    std::int32_t height = 0;
    // Gives the caret's top left corner and the height of its line, the bounds for the changed
    // pixels below.
    host->Engine().PositionToPoint(5, 1, &caret, &height);
    host->Engine().SetSelection(cTextRange(5, 5, 1, 1));
    ASSERT_EQ(host->Engine().Selection().HiliteState(), kHiliteShown);
    const std::vector<std::uint32_t> with = Pixels();
    // Exactly a 2-pixel-wide bar as tall as the line changed.
    int changed = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            if (with[y * 300 + x] != without[y * 300 + x]) {
                ++changed;
                EXPECT_GE(x, caret.h);
                EXPECT_LT(x, caret.h + 2);
                EXPECT_GE(y, caret.v);
                EXPECT_LT(y, caret.v + height);
            }
    // With the bounds checked above, this count means that the bar is completely filled.
    EXPECT_EQ(changed, 2 * height);
    // Half of the 1000 set as the full flash cycle, so the next Idle turns the caret off.
    gNow += 500;
    host->Engine().Idle();
    EXPECT_EQ(host->Engine().Selection().HiliteState(), kHiliteOff);
    EXPECT_EQ(Pixels(), without);
    hints->setCursorFlashTime(saved);
}

TEST_F(ViewInteraction, DraggingBelowTheViewScrollsAndExtendsByWholeLines) {
    // Sixty lines, each closed by the \x18 character, are far more than the 120 pixel window can
    // show, so there is room to scroll.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line number " + std::to_string(i) + "\x18";
    Fill(text);
    host->Engine().SetSelection(cTextRange(0, 0));
    Mouse(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
    // y = 250 lies below the window, so the ticks keep scrolling although the mouse stays still.
    Mouse(QEvent::MouseMove, {40, 250}, Qt::LeftButton);
    host->TrackTick(&host->Window());
    host->TrackTick(&host->Window());
    EXPECT_EQ(host->Engine().View()->Metrics().GetScroll().v, 32);
    const cTextRange r = host->Engine().Selection().Range();
    EXPECT_EQ(r.start.offset, 0u);
    // While scrolling the end is a line's end.
    const std::int32_t line = host->Engine().LineOfPosition(r.end.offset, r.end.side);
    std::uint32_t length = 0;
    const std::uint32_t start = host->Engine().Lines().GetLineBounds(line, &length);
    EXPECT_EQ(r.end.offset, start + length);
    // The release ends the tracking and must leave no draw section open.
    Mouse(QEvent::MouseButtonRelease, {40, 250}, Qt::NoButton);
    EXPECT_EQ(host->Tracking(), nullptr);
    EXPECT_EQ(GetDrawEngine(), nullptr);
}

TEST_F(ViewInteraction, AnElementResizedLiveLeavesItsUndoRecordOnce) {
    Fill("ab?cd");
    // The element takes the place of the '?', one character at offset 2.
    ASSERT_EQ(host->Engine().Runs().Insert(2, 1, 1, new cSizer(40, 30), false), kNoErr);
    // Lays out the text again with the element in it, before its handles are asked for.
    EXPECT_EQ(host->Engine().RecalcRange(0, -1), kNoErr);
    auto* element = static_cast<cSizer*>(host->Engine().Runs().RunAt(2, false, nullptr));
    // The handles are used only after the element has been selected.
    element->SetSelected(true, true, nullptr);
    cShortRect handles[3];
    element->GetHandleRects(handles);
    // An empty rectangle could not be hit; the press goes one pixel inside this one.
    ASSERT_GT(handles[kHandleCorner].right, handles[kHandleCorner].left);
    const QPoint corner(handles[kHandleCorner].left + 1, handles[kHandleCorner].top + 1);
    Mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    ASSERT_NE(host->Tracking(), nullptr);
    Mouse(QEvent::MouseMove, corner + QPoint(10, 5), Qt::LeftButton);
    // The button is still down: a live resize applies the move at once, 40 + 10 and 30 + 5.
    EXPECT_EQ(element->w_, 50);
    EXPECT_EQ(element->h_, 35);
    Mouse(QEvent::MouseButtonRelease, corner + QPoint(10, 5), Qt::NoButton);
    // One record for the whole drag, not one for each move.
    EXPECT_EQ(host->undoRecordsTaken, 1);
    EXPECT_EQ(host->lastClickResult, kNoticeResized);
    EXPECT_EQ(GetDrawEngine(), nullptr);
}

TEST_F(ViewInteraction, AnOutlineResizeChangesNothingUntilReleaseAndNothingWhenReleasedInPlace) {
    Fill("ab?cd");
    ASSERT_EQ(host->Engine().Runs().Insert(2, 1, 1, new cSizer(40, 30), false), kNoErr);
    EXPECT_EQ(host->Engine().RecalcRange(0, -1), kNoErr);
    auto* element = static_cast<cSizer*>(host->Engine().Runs().RunAt(2, false, nullptr));
    element->SetSelected(true, true, nullptr);
    cShortRect handles[3];
    element->GetHandleRects(handles);
    const QPoint right(handles[kHandleRight].left + 1, handles[kHandleRight].top + 1);
    // Taken after the element was selected, so the comparison at the end covers the selected state
    // as well.
    const std::vector<std::uint32_t> before = Pixels();

    // Holding Control turns the drag into an outline resize.
    Mouse(QEvent::MouseButtonPress, right, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, right + QPoint(20, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(element->resizes, 0);
    EXPECT_NE(Pixels(), before); // the outline shows
    // Back at the starting point the change is zero, so the release calls neither ResizeBy nor the
    // undo step.
    Mouse(QEvent::MouseMove, right, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, right, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(element->resizes, 0);
    EXPECT_EQ(host->undoRecordsTaken, 0);
    EXPECT_EQ(Pixels(), before); // the outline is gone, nothing else changed

    gNow += 100000; // a new click, not a double click (which would not resize)
    Mouse(QEvent::MouseButtonPress, right, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, right + QPoint(20, 0), Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, right + QPoint(20, 0), Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(element->resizes, 1); // once, at the release
    // The full move arrives in one call: 40 + 20 = 60.
    EXPECT_EQ(element->w_, 60);
    EXPECT_EQ(host->undoRecordsTaken, 1);
}

TEST_F(ViewInteraction, ADragCanStartOnTheShownRangeAndItsRegionCoversIt) {
    Fill("hello world and more");
    host->Engine().Activate(true);
    host->Engine().SetSelection(cTextRange(0, 5));
    cShortPoint start, end;
    std::int32_t height = 0;
    host->Engine().PositionToPoint(0, 0, &start, &height);
    host->Engine().PositionToPoint(5, 1, &end, &height);
    // Points are given as v, then h: halfway down the line and midway between the two ends of the
    // selected text.
    const cShortPoint inside{static_cast<std::int16_t>(start.v + height / 2),
                             static_cast<std::int16_t>((start.h + end.h) / 2)};
    // On the same line but 20 pixels past the end of the range, so only the horizontal position
    // differs.
    const cShortPoint after{inside.v, static_cast<std::int16_t>(end.h + 20)};
    EXPECT_TRUE(host->Engine().Selection().HitsSelection(inside));
    EXPECT_FALSE(host->Engine().Selection().HitsSelection(after));
    // The caller owns the region and disposes of it below.
    RgnHandle region = host->Engine().Selection().GetRangeRegion(nullptr);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->Contains(inside.h, inside.v));
    EXPECT_FALSE(region->Contains(after.h, after.v));
    DisposeRegion(region);
    // Neither the hit tests nor building the region may leave a draw section open.
    EXPECT_EQ(GetDrawEngine(), nullptr);
}
