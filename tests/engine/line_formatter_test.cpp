/*
 * Checks the text of list numbers, then what a line formatter computes and paints for lines
 * already laid out: the shift from alignment, offsets turned into x positions and back, hilite
 * extents, element hits and list bullets. The formatter tests fill an engine with Make, change it
 * through Set or SetElement and give it to a cLineFormatter. Tests that depend on an element's
 * width call RecalcAll in between, because Make laid the lines out before the element existed.
 * Drawing lands in the fixture's memory port, where Black reads single pixels back.
 */
#include "engine/line_formatter.h"

#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace {

struct NumberCase {
    std::int32_t number;
    std::uint8_t type;
    const char* text;
};

TEST(ListNumbers, EveryStyle) {
    // Types 3 and 4 count in letters and start over after 26, so 27 is "a." again and 28 is "B.".
    // Types 5 and 6 are Roman numerals, where 0 has no digits and leaves only the period.
    const NumberCase cases[] = {
        {12, 2, "12."},   {1, 3, "a."},    {27, 3, "a."},        {28, 4, "B."},
        {3, 5, "iii."},   {4, 6, "IV."},   {1994, 5, "mcmxciv."}, {2000, 6, "MM."},
        {40, 5, "xl."},   {90, 6, "XC."},  {0, 5, "."},
    };
    for (const NumberCase& c : cases) {
        Str255 out;
        FormatListNumber(c.number, c.type, out);
        EXPECT_EQ(PStringText(out), c.text) << c.number << " type " << int(c.type);
    }
}

class cTestRule : public cTestElement {
  public:
    FourCC GetKind() const override { return MakeFourCC("rule"); }
    // Creates the same class before copying, so that a clone still reports the rule kind, which
    // the alignment test relies on.
    cRunObject* Clone() const override {
        auto* copy = new cTestRule;
        EXPECT_EQ(copy->CopyFrom(*this), kNoErr);
        return copy;
    }
};

class FormatterTest : public LayoutTest {
  protected:
    // Applies one block property, picked by code, to the paragraph around at. The kind argument
    // counts only for kFormatKind, and value is passed as the alignment. The raise is always 1, so
    // each kFormatLevel call nests the paragraph one level deeper and two levels take two calls.
    static void Set(cFlowEngine& engine, std::uint32_t at, std::uint8_t code, std::int8_t kind,
                    std::uint8_t value = 0) {
        cBlockFormat f;
        InitBlockFormat(&f, code);
        if (code == kFormatKind) {
            SetBlockFormatKind(&f, kind);
            if (kind == kBlockListItem) f.containerKind = kBlockBulletList;
        }
        f.alignment = value;
        f.raise = 1;
        ASSERT_EQ(engine.SetBlockFormat(cTextRange(at, at), f), kNoErr);
    }
    bool Black(int x, int y) const { return mp_.Pixel(x, y) == 0x000000; }
    // The rectangle is top, left, bottom, right: 200 high and 400 wide, the whole memory port.
    void Clear() { mp_.port.EraseRect(cShortRect{0, 0, 200, 400}); }
};

TEST_F(FormatterTest, AlignmentShiftsTheLine) {
    struct Case {
        const char* text;
        std::uint8_t alignment;
        float x;
    } cases[] = {
        {"ab", 0, 0.0f},
        {"ab", 2, 92.0f},   // half of 200 - 16
        {"ab", 1, 184.0f},  // flush right
        {"ab   ", 1, 184.0f}, // trailing blanks do not count on the right
    };
    for (const Case& c : cases) {
        auto engine = Make(c.text, 200);
        // Alignment 0 applies no format at all, so the first case covers a paragraph as Make
        // leaves it.
        if (c.alignment) Set(*engine, 0, kFormatAlignment, 0, c.alignment);
        cLineFormatter formatter(engine.get());
        formatter.PrepareLine(0, false);
        EXPECT_FLOAT_EQ(formatter.XOffset(), c.x) << c.text << " " << int(c.alignment);
    }
    // A line holding a rule is not moved by the alignment.
    auto engine = Make("?", 200);
    SetElement(*engine, 0, new cTestRule);
    Set(*engine, 0, kFormatAlignment, 0, 2);
    cLineFormatter formatter(engine.get());
    formatter.PrepareLine(0, true);
    EXPECT_FLOAT_EQ(formatter.XOffset(), 0.0f);
}

TEST_F(FormatterTest, OffsetsAndPositions) {
    auto engine = Make("ab\tc|de", 200);
    cLineFormatter formatter(engine.get());
    // The first line owns its paragraph mark at offset 4, so it ends at 5.
    ASSERT_EQ(engine->Lines().Line(0).end, 5u);
    EXPECT_EQ(formatter.OffsetToX(0, 0, false), 0);
    EXPECT_EQ(formatter.OffsetToX(0, 1, false), 8);
    EXPECT_EQ(formatter.OffsetToX(0, 3, false), 30); // after the tab
    EXPECT_EQ(formatter.OffsetToX(0, 4, false), 38);
    cTextRange range;
    // Points are v, h: this is x 9, one pixel into the b that spans 8 to 16, so the nearer edge is
    // offset 1.
    formatter.XToOffset(0, cShortPoint{0, 9}, &range, true);
    EXPECT_EQ(range.start.offset, 1u);
    // Right of the line's end: the caret goes before its break mark.
    formatter.XToOffset(0, cShortPoint{0, 150}, &range, true);
    EXPECT_EQ(range, cTextRange(4, 4, 1, 1));
    // A whole line ending in a break mark hilites 10 pixels beyond its text.
    std::int32_t left = -1;
    // The text ends at 38, and the 10 extra pixels for the mark make 48.
    EXPECT_EQ(formatter.GetExtent(0, cTextRange(0, 5), &left), 48);
    EXPECT_EQ(left, 0);
    // Covers the b and the tab, from 8 to 30, and stops short of the mark, so nothing is added.
    EXPECT_EQ(formatter.GetExtent(0, cTextRange(1, 3), &left), 22);
    EXPECT_EQ(left, 8);
}

TEST_F(FormatterTest, ManyControlBytesAgreeWithTheBreaker) {
    // The wide wrap keeps all 20 + 2 + 20 + 2 = 44 bytes on one line.
    auto engine = Make(std::string(20, '\1') + "ab" + std::string(20, '\t') + "cd", 32767);
    cLineFormatter formatter(engine.get());
    const cLineEntry& line = engine->Lines().Line(0);
    ASSERT_EQ(line.end, 44u);
    formatter.PrepareLine(0, true);
    // The width stored at layout and the one the formatter measures must match, or carets and hits
    // would drift from the laid out text.
    EXPECT_FLOAT_EQ(formatter.TotalWidth(), static_cast<float>(line.width));
    EXPECT_EQ(formatter.OffsetToX(0, 44, true), line.width);
    cTextRange range;
    // Four pixels before the end is the middle of the last d, which is 8 wide and sits at offset
    // 43.
    formatter.XToOffset(0, cShortPoint{0, static_cast<std::int16_t>(line.width - 4)}, &range,
                        true);
    EXPECT_EQ(range.start.offset, 43u);
}

TEST_F(FormatterTest, ElementsHitTestWithEdgeMargins) {
    auto engine = Make("a?b", 200);
    // The a takes 0 to 8 and the element 8 to 76, so x 73 in the last case is 3 pixels from its
    // right edge.
    SetElement(*engine, 1, new cTestElement(60, kAlignBottom, 10)); // 68 wide
    EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
    cLineFormatter formatter(engine.get());
    cTextRange range;
    struct Case {
        std::int16_t x;
        cTextRange expected;
    } cases[] = {
        {8 + 3, cTextRange(1, 1, 0, 0)},   // within 5 pixels of the left edge
        {8 + 30, cTextRange(1, 2, 0, 1)},  // the element itself
        {8 + 65, cTextRange(2, 2, 1, 1)},  // within 5 pixels of the right edge
    };
    for (const Case& c : cases) {
        formatter.XToOffset(0, cShortPoint{0, c.x}, &range, true);
        EXPECT_EQ(range, c.expected) << c.x;
    }
}

TEST_F(FormatterTest, DrawsTextElementsAndMarkers) {
    auto engine = Make("a?b|one|two|three", 200);
    SetElement(*engine, 1, new cTestElement(20, kAlignBottom, 10));
    // Offsets 5, 9 and 13 lie inside "one", "two" and "three"; with no, one and two level changes
    // they end up at depths 1, 2 and 3.
    Set(*engine, 5, kFormatKind, kBlockListItem);
    Set(*engine, 9, kFormatKind, kBlockListItem);
    Set(*engine, 13, kFormatKind, kBlockListItem);
    Set(*engine, 9, kFormatLevel, 0);
    Set(*engine, 13, kFormatLevel, 0);
    Set(*engine, 13, kFormatLevel, 0);
    EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
    cLineFormatter formatter(engine.get());
    const cLineHeightTable& metrics = engine->Lines().Metrics();
    // Draws one line at its place in the port and returns its baseline, from which the bullet
    // probes are measured.
    auto draw = [&](std::int32_t line) {
        cLongRect r;
        std::int32_t ascent = 0;
        metrics.GetLineRect(line, true, &r, &ascent);
        const cShortRect rect{static_cast<std::int16_t>(r.top), 0,
                              static_cast<std::int16_t>(r.bottom), 200};
        formatter.DrawLine(line, rect, ascent, nullptr, 0);
        return r.top + ascent;
    };
    Clear();
    draw(0);
    // The element was placed on its line and painted its content.
    const cShortRect& box = static_cast<cEmbeddedElement*>(engine->Runs().RunAt(1, false, nullptr))
                                ->GetBounds();
    // The a is 8 wide and the element keeps a 4 pixel margin, so its 20 pixels of content run from
    // 12 to 32.
    EXPECT_EQ(box.left, 12);
    EXPECT_EQ(box.right, 32);
    EXPECT_TRUE(Black((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    // Bullets by depth: a disc, a circle, then squares; each ends 5 pixels
    // left of the text.
    struct Marker {
        std::int32_t line;
        std::int32_t indent;
        // Two probes tell the shapes apart: a disc fills the centre only, a circle neither, a
        // square both.
        bool centre, corner;
    } markers[] = {{1, 43, true, false}, {2, 86, false, false}, {3, 129, true, true}};
    for (const Marker& m : markers) {
        ASSERT_EQ(engine->Lines().Line(m.line).leftIndent, m.indent) << m.line;
        Clear();
        const std::int32_t baseline = draw(m.line);
        // At indent 43 the bullet ends at 38, so the probes read columns 35 and 32, and column 39
        // must stay blank.
        const int right = m.indent - 5;
        EXPECT_EQ(Black(right - 3, baseline - 3), m.centre) << m.line;
        EXPECT_EQ(Black(right - 6, baseline - 6), m.corner) << m.line;
        EXPECT_FALSE(Black(right + 1, baseline - 3)) << m.line;
    }
}

} // namespace
