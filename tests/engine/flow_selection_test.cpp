#include "engine/flow_selection.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <string>

#include "engine/flow_engine.h"
#include "toolbox/input.h"

namespace {

std::uint32_t gNow = 0;
std::uint32_t Clock() {
    return gNow;
}

class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMillisecondClock(Clock);
        gNow = 1000;
    }
    void TearDown() override { SetMillisecondClock(nullptr); }
    void Fill(std::string text) {
        for (char& c : text)
            if (c == '|') c = 24;
        cDataRef ref;
        ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
        ASSERT_EQ(engine.Replace(cTextRange(0, engine.Text().Length()), cInsertSpec(ref, nullptr, nullptr)),
                  kNoErr);
    }
    cFlowSelection& selection() { return engine.Selection(); }
    std::pair<std::uint32_t, std::uint32_t> Span() const {
        return {engine.Selection().Range().start.offset, engine.Selection().Range().end.offset};
    }
    void Caret(std::uint32_t offset, std::uint8_t side = 1) {
        cTextRange r(offset, offset, side, side);
        selection().SetRange(r, true);
    }
    using Span_t = std::pair<std::uint32_t, std::uint32_t>;
    cFlowEngine engine{nullptr, 0, nullptr, 0};
};

} // namespace

TEST_F(SelectionTest, SetRangeIgnoresBadRangesAndShowingRestartsTheBlink) {
    Fill("hello world");
    selection().SetActive(true, false);
    gNow = 5000;
    selection().SetRange(cTextRange(2, 4), true);
    EXPECT_EQ(Span(), (Span_t{2, 4}));
    EXPECT_EQ(selection().HiliteState(), kHiliteShown);
    EXPECT_EQ(selection().BlinkTick(), 5000u);
    selection().SetRange(cTextRange(3, 40), true); // beyond the text
    selection().SetRange(cTextRange(6, 5), true);  // out of order
    EXPECT_EQ(Span(), (Span_t{2, 4}));

    // Inactive: the range is stored, never shown.
    selection().SetActive(false, false);
    selection().SetRange(cTextRange(0, 5), true);
    EXPECT_EQ(Span(), (Span_t{0, 5}));
    EXPECT_EQ(selection().HiliteState(), kHiliteInactive);

    // Suspended: stored without drawing.
    selection().Suspend();
    selection().SetRange(cTextRange(1, 1), true);
    EXPECT_EQ(Span(), (Span_t{1, 1}));
    selection().Resume();
}

TEST_F(SelectionTest, WordsParagraphsAndMatchingBrackets) {
    Fill("call(a, (b)) {x} \"quoted\" 'q'|next para");
    const struct {
        std::uint32_t offset;
        std::uint8_t side;
        std::int32_t unit;
        Span_t span;
    } cases[] = {
        {1, 0, kUnitWord, {0, 4}},        // "call"
        {4, 0, kUnitWord, {5, 11}},       // ( side 0: to its closing partner, nesting counted
        {12, 1, kUnitWord, {5, 11}},      // ) side 1: back to its opening one
        {5, 1, kUnitWord, {4, 5}},        // an opening bracket looking backwards: itself
        {16, 1, kUnitWord, {14, 15}},     // } side 1: back to {
        {16, 0, kUnitWord, {16, 17}},     // a blank: the blank run
        {17, 0, kUnitWord, {18, 24}},     // " forwards: up to the next "
        {25, 1, kUnitWord, {18, 24}},     // " backwards
        {26, 0, kUnitWord, {27, 28}},     // '
        {7, 0, kUnitParagraph, {0, 29}},  // up to the paragraph's mark
        {33, 0, kUnitParagraph, {30, 39}},
        {33, 0, kUnitCharacter, {33, 33}},
    };
    for (const auto& c : cases) {
        cTextRange range;
        ASSERT_TRUE(selection().RangeAtPosition({c.offset, c.side}, c.unit, false, &range))
            << c.offset;
        EXPECT_EQ((Span_t{range.start.offset, range.end.offset}), c.span)
            << c.offset << " side " << int(c.side);
    }
    // While tracking a drag, brackets are not matched.
    cTextRange range;
    selection().RangeAtPosition({4, 0}, kUnitWord, true, &range);
    EXPECT_EQ((Span_t{range.start.offset, range.end.offset}), (Span_t{4, 5}));
    // "()" with nothing between stays the bracket.
    Fill("f() x");
    selection().RangeAtPosition({1, 0}, kUnitWord, false, &range);
    EXPECT_EQ((Span_t{range.start.offset, range.end.offset}), (Span_t{1, 2}));
}

TEST_F(SelectionTest, ExtendingMovesOneEndAndOrdersTheRange) {
    Fill("0123456789");
    selection().SetRange(cTextRange(3, 6), true);
    selection().ExtendTo(8, 1, false);
    EXPECT_EQ(Span(), (Span_t{3, 8}));
    EXPECT_FALSE(selection().AnchorAtStart());
    selection().ExtendTo(1, 0, false); // the end passes the start: the start moved
    EXPECT_EQ(Span(), (Span_t{1, 3}));
    EXPECT_TRUE(selection().AnchorAtStart());
}

TEST_F(SelectionTest, ArrowKeysByCharacterWordParagraphAndTextEnd) {
    Fill("one two  three|second line|third");
    const struct {
        std::uint32_t from;
        std::uint32_t key;
        std::uint16_t modifiers;
        std::uint32_t to;
    } cases[] = {
        {0, kLeftArrowKey, 0, 0}, // at the start
        {1, kRightArrowKey, 0, 2},
        {2, kLeftArrowKey, 0, 1},
        {32, kRightArrowKey, 0, 32}, // at the end
        {0, kRightArrowKey, kControlKey, 4},  // the separator after the word goes too
        {4, kRightArrowKey, kControlKey, 9},  // two blanks
        {6, kLeftArrowKey, kControlKey, 4},
        {20, kUpArrowKey, kControlKey, 15},   // to the paragraph's start
        {15, kUpArrowKey, kControlKey, 0},    // before the break mark, then its start
        {16, kDownArrowKey, kControlKey, 26}, // to the paragraph's end
        {20, kUpArrowKey, kAltKey, 0},
        {20, kDownArrowKey, kAltKey, 32},
    };
    for (const auto& c : cases) {
        Caret(c.from);
        selection().ArrowKey(c.key, c.modifiers);
        EXPECT_EQ(Span(), (Span_t{c.to, c.to})) << c.from << " key " << c.key;
    }
    // Without shift a range collapses to the end the arrow points at.
    selection().SetRange(cTextRange(2, 6), true);
    selection().ArrowKey(kLeftArrowKey, 0);
    EXPECT_EQ(Span(), (Span_t{2, 2}));
    selection().SetRange(cTextRange(2, 6), true);
    selection().ArrowKey(kRightArrowKey, 0);
    EXPECT_EQ(Span(), (Span_t{6, 6}));
    // With shift the moving end goes, the anchor stays.
    Caret(5);
    selection().ArrowKey(kRightArrowKey, kShiftKey);
    selection().ArrowKey(kRightArrowKey, kShiftKey);
    EXPECT_EQ(Span(), (Span_t{5, 7}));
    Caret(5);
    selection().ArrowKey(kLeftArrowKey, kShiftKey);
    selection().ArrowKey(kLeftArrowKey, kShiftKey);
    EXPECT_EQ(Span(), (Span_t{3, 5}));
    EXPECT_TRUE(selection().AnchorAtStart());
}

TEST_F(SelectionTest, TheCaretBlinksWithTheSystemPhaseAndShowsAFullPhaseAfterAMove) {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int saved = hints->cursorFlashTime();
    hints->setCursorFlashTime(1000);
    Fill("abc");
    selection().SetActive(true, false);
    Caret(1);
    EXPECT_EQ(selection().HiliteState(), kHiliteShown);
    EXPECT_EQ(selection().GetBlinkInterval(), 500u);
    gNow += 499;
    selection().BlinkCaret();
    EXPECT_EQ(selection().HiliteState(), kHiliteShown);
    gNow += 1;
    selection().BlinkCaret();
    EXPECT_EQ(selection().HiliteState(), kHiliteOff);
    gNow += 200;
    selection().ArrowKey(kRightArrowKey, 0); // a move shows it again, a full phase
    EXPECT_EQ(selection().HiliteState(), kHiliteShown);
    gNow += 499;
    selection().BlinkCaret();
    EXPECT_EQ(selection().HiliteState(), kHiliteShown);
    gNow += 1;
    selection().BlinkCaret();
    EXPECT_EQ(selection().HiliteState(), kHiliteOff);
    gNow += 500;
    selection().BlinkCaret();
    EXPECT_EQ(selection().HiliteState(), kHiliteShown);

    // No blinking: the caret stays.
    hints->setCursorFlashTime(0);
    gNow += 5000;
    selection().BlinkCaret();
    EXPECT_EQ(selection().HiliteState(), kHiliteShown);
    // Inactive: never blinks, never shows.
    selection().SetActive(false, false);
    hints->setCursorFlashTime(1000);
    gNow += 5000;
    selection().BlinkCaret();
    EXPECT_EQ(selection().HiliteState(), kHiliteInactive);
    // A range without an element has no interval.
    selection().SetRange(cTextRange(0, 2), true);
    EXPECT_EQ(selection().GetBlinkInterval(), 0x7FFFFFFFu);
    hints->setCursorFlashTime(saved);
}
