/*
 * Checks sizes, attribute changes, copying and drawing of rules, spacers and marker icons, and the
 * parsing of frame size lists into grid cells. The size tests follow layout order: a width or size
 * is set, BreakLine turns it into pixels, and the position and size calls then read that result.
 * The drawing tests place an element, draw it into a memory port and compare pixels. Whether
 * invisibles are shown is global state, so a test that switches it on switches it off again before
 * it ends.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "elements/frame_set.h"
#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "elements/tag_holders.h"
#include "engine/paragraph_tree.h"
#include "platform/font.h"
#include "../support/memory_port.h"
#include "toolbox/memory.h"
#include "tests/support/test_fonts.h"

namespace {

TEST(RuleElement, SizesAttributesAndResizing) {
    cRuleElement rule;
    std::int32_t h = 0, w = 0;
    rule.GetContentSize(&h, &w);
    EXPECT_EQ(h, 10);
    cHrAttrs attrs(nullptr, false);
    rule.GetAttrs(attrs);
    EXPECT_EQ(attrs.width, -1);
    EXPECT_EQ(attrs.size, -1);
    EXPECT_EQ(attrs.align, kRuleCenter);

    rule.SetWidth(50, true);
    float available = 600;
    std::int32_t count = 0;
    // A percent rule takes its share and reports its line full.
    EXPECT_EQ(rule.BreakLine(nullptr, 1, 0, &available, false, &count), 0);
    EXPECT_EQ(count, 1);
    // 50 percent of the 600 offered is 300, and the same 300 is taken off what is left of the
    // line.
    EXPECT_EQ(rule.LaidOutWidth(), 300);
    EXPECT_EQ(available, 300.0f);
    cBlockEntry block{};
    std::int32_t left = 0, right = 0;
    rule.AdjustLinePosition(600, block, &left, &right);
    // The default alignment is centred, so half of the unused 600 - 300 goes on the left.
    EXPECT_EQ(left, 150);
    rule.SetAlign(kRuleRight);
    // Cleared so that the 300 checked below, the whole unused width, comes from the right-aligned
    // call alone.
    left = 0;
    rule.AdjustLinePosition(600, block, &left, &right);
    EXPECT_EQ(left, 300);
    // The frame every element reserves comes on top of the content.
    rule.GetSize(&h, &w);
    // The frame adds 8 in both directions: 300 + 8 wide and 10 + 8 high.
    EXPECT_EQ(w, 308);
    EXPECT_EQ(h, 18);
    // The change is given in pixels but stored in the rule's own unit: 300 + 60 is 360, which is
    // 60 percent of the 600 it was laid out in.
    rule.ResizeBy(nullptr, 60, 0);
    bool percent = false;
    EXPECT_EQ(rule.GetWidth(&percent), 60);
    EXPECT_TRUE(percent);
    // Shrinking by more than the rule has stops at 1 instead of reaching zero or a negative size.
    rule.ResizeBy(nullptr, 0, -50);
    EXPECT_EQ(rule.Size(), 1);
    rule.SetSize(12);
    rule.GetContentSize(&h, &w);
    EXPECT_EQ(h, 14);

    // The record carries the rule's settings to another rule. The caller owns it and deletes it
    // once it has been applied.
    cChangeRecord* record = rule.GetChangeRecord(kChangeRule);
    ASSERT_NE(record, nullptr);
    cRuleElement other;
    EXPECT_EQ(other.ApplyChange(*record), kNoErr);
    EXPECT_EQ(other.Size(), 12);
    delete record;
}

TEST(SpacerElement, SizesAndRecords) {
    cSpacerElement spacer;
    std::int32_t h = 0, w = 0;
    spacer.GetContentSize(&h, &w);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 12);
    spacer.SetSize(1);
    // A size below the minimum is raised to 2.
    EXPECT_EQ(spacer.Size(), 2);
    spacer.SetHorizontal(false);
    spacer.SetSize(20);
    // A vertical spacer resizes by the height alone: 20 + 10 is 30, and the 5 across is ignored.
    spacer.ResizeBy(nullptr, 5, 10);
    EXPECT_EQ(spacer.Size(), 30);
    float available = 500;
    std::int32_t count = 0;
    // A vertical spacer takes the whole width on offer, so its content becomes 500 wide, and it
    // asks for a line of its own.
    spacer.BreakLine(nullptr, 1, 0, &available, true, &count);
    spacer.GetContentSize(&h, &w);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 30);
    EXPECT_NE(spacer.GetFlags() & kRunOwnLine, 0u);
    cRunObject* copy = spacer.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<cSpacerElement*>(copy)->Size(), 30);
    copy->Release();
}

TEST(PlaceholderElements, IconSizesAndCopies) {
    cHtmlIconElement raw(nullptr, kEndTagBitmap);
    std::int32_t h = 0, w = 0;
    raw.GetContentSize(&h, &w);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    cHtmlIconElement missing(nullptr, 1);
    missing.GetContentSize(&h, &w);
    EXPECT_EQ(w, 34);
    EXPECT_EQ(h, 33);
    // An invisible marker takes no room while invisibles are hidden, and
    // its content plus the frame while they are shown.
    SetInvisiblesShown(false);
    raw.GetSize(&h, &w);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    SetInvisiblesShown(true);
    raw.GetSize(&h, &w);
    // The 16 by 12 content plus 8 for the frame in both directions.
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 20);
    SetInvisiblesShown(false);

    // The text has no terminating NUL, so its length travels with it. The block is handed to the
    // element and is not freed here.
    char* text = static_cast<char*>(NewSizedBlock(3));
    std::memcpy(text, "/XY", 3);
    raw.SetText(text, 3);
    {
        // The first allocation fails, so the copy must report the error and be left with no text
        // rather than a partial one.
        ScopedAllocationFailure failure(0);
        cHtmlIconElement copy(nullptr, kStartTagBitmap);
        EXPECT_EQ(copy.CopyFrom(raw), kMemFullErr);
        std::int32_t length = -1;
        EXPECT_EQ(copy.GetText(&length), nullptr);
    }
    cRunObject* clone = raw.Clone();
    ASSERT_NE(clone, nullptr);
    std::int32_t length = 0;
    EXPECT_EQ(std::string(static_cast<cHtmlIconElement*>(clone)->GetText(&length), 3), "/XY");
    // The clone takes over the tag kind as well as the text.
    EXPECT_TRUE(static_cast<cHtmlIconElement*>(clone)->IsEndTag());
    clone->Release();
}

// The fonts are a member, so they stay in place for as long as a drawing test runs.
class PageElementDrawing : public GraphicsTest {
  protected:
    platform::ScopedTestFonts fonts_;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

TEST_F(PageElementDrawing, RulesAreGroovesOrSolidBars) {
    struct Case {
        const char* name;
        std::int32_t size;
        bool shade;
        std::uint32_t top, bottom; // the first and last row of the bar
    };
    // A groove has a dark first row and a light last row. A bar of one row cannot show both, so
    // size 1 is expected in solid black even with shading on.
    const Case cases[] = {
        {"groove", 4, true, 0x808080, 0xD0D0D0},
        {"noshade", 4, false, kBlack, kBlack},
        {"size 1 is solid", 1, true, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPort memory(120, 40);
        cPortSaver current(&memory.port);
        cRuleElement rule;
        rule.SetWidth(50, false);
        rule.SetSize(c.size);
        cHrAttrs attrs(nullptr, false);
        // The flag is the reverse of the case's field. The size checks below also prove that
        // applying these attributes keeps the width and size set before.
        attrs.noShade = c.shade ? 0 : 1;
        rule.SetFromAttrs(attrs);
        rule.PlaceAt(10, 0, 40, 0, nullptr);
        const cShortRect& b = rule.GetBounds();
        ASSERT_EQ(b.right - b.left, 50);
        ASSERT_EQ(b.bottom - b.top, c.size + 8);
        rule.DrawIfVisible(nullptr, 0);
        const int x = b.left + 20;
        EXPECT_EQ(memory.Pixel(x, b.top + 3), kWhite); // the margin stays clear
        // The margin is 4 rows above and below. With size 4 the bounds are 12 high, so the bar
        // runs from top + 4 to top + 7, which is bottom - 5. With size 1 both checks hit the same
        // row.
        EXPECT_EQ(memory.Pixel(x, b.top + 4), c.top);
        EXPECT_EQ(memory.Pixel(x, b.bottom - 5), c.bottom);
        EXPECT_EQ(memory.Pixel(x, b.bottom - 4), kWhite);
        // The right edge is exclusive, so these are the first columns outside the bar on either
        // side.
        EXPECT_EQ(memory.Pixel(b.left - 1, b.top + 4), kWhite);
        EXPECT_EQ(memory.Pixel(b.right, b.top + 4), kWhite);
    }
}

TEST_F(PageElementDrawing, IconsAreDrawnWhereTheyArePlacedWhileInvisiblesShow) {
    MemoryPort memory(80, 40);
    cPortSaver current(&memory.port);
    cAnchorIconElement anchor(nullptr);
    cHtmlIconElement missing(nullptr, 1);
    SetInvisiblesShown(true);
    anchor.PlaceAt(20, 10, 30, 0, nullptr);
    // Placed at the corner, away from the anchor, so anything it drew would be counted as outside.
    missing.PlaceAt(0, 0, 0, 0, nullptr);
    anchor.DrawIfVisible(nullptr, 0);
    missing.DrawIfVisible(nullptr, 0); // no picture: nothing drawn
    const cShortRect b = anchor.GetBounds();
    // The bounds start inside the frame, 4 in from the place given: 20 + 4 and 10 + 4.
    EXPECT_EQ(b.left, 24);
    EXPECT_EQ(b.top, 14);
    EXPECT_EQ(b.right - b.left, 17);
    EXPECT_EQ(b.bottom - b.top, 12);
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            // The picture is one column in on both sides and one row short at the bottom: x from
            // 25 to 39 and y from 14 to 24.
            const bool in = x >= b.left + 1 && x < b.right - 1 && y >= b.top && y < b.bottom - 1;
            if (memory.Pixel(x, y) != kWhite) ++(in ? inside : outside);
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, 15 * 11); // the picture fills its 15 x 11 rect

    // Hidden again, it draws nothing.
    MemoryPort second(80, 40);
    // A fresh white port, so pixels from the first drawing cannot hide a wrong one here.
    cPortSaver again(&second.port);
    SetInvisiblesShown(false);
    anchor.DrawIfVisible(nullptr, 0);
    EXPECT_EQ(second.Pixel(b.left + 5, b.top + 5), kWhite);
}

TEST(FrameSet, SizeListsAndCells) {
    cFrameSizeList list;
    // The length covers the 14 characters of the string. The space and the tab after commas are
    // skipped, and a bare star counts as 1.
    ASSERT_EQ(list.Parse("*, 2*,30%,\t100", 14), kNoErr);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Entry(0).unit, kFrameSizeRelative);
    EXPECT_EQ(list.Entry(0).value, 1);
    EXPECT_EQ(list.Entry(1).value, 2);
    EXPECT_EQ(list.Entry(2).unit, kFrameSizePercent);
    EXPECT_EQ(list.Entry(3).unit, kFrameSizePixels);
    EXPECT_EQ(list.Parse(nullptr, 0), kNoErr);

    std::int32_t rows = 0, columns = 3;
    // Zero rows are corrected to 1 through the pointer, which gives 1 * 3 cells.
    EXPECT_EQ(FrameGridCellCount(&rows, &columns), 3);
    EXPECT_EQ(rows, 1);

    cFrameSetGrid grid(nullptr);
    EXPECT_EQ(grid.Columns().Parse("1,2", 3), kNoErr);
    auto* a = new cFrameCell;
    auto* outside = new cFrameCell;
    EXPECT_EQ(grid.PutCell(1, 1, a), kNoErr);
    // A cell that falls outside the grid is no error, but it is not kept: the count stays at 1 and
    // the caller still has to delete it.
    EXPECT_EQ(grid.PutCell(2, 1, outside), kNoErr);
    EXPECT_EQ(grid.CellCount(), 1);
    delete outside;
}

} // namespace
