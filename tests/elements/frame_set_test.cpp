/*
 * Checks how the size lists of a frame set are parsed and normalized, and how a grid built from
 * two such lists finds its cells. The list tests turn each result into a short text, so one table
 * row can hold the input and both expected states. The grid test parses rows and columns, appends
 * cells in reading order and then looks them up by row and column, both counted from 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "elements/frame_set.h"

namespace {

// "p12" pixels, "%12" percent, "*12" relative.
std::string Describe(const cFrameSizeList& list) {
    std::string text;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cFrameSize& size = list.Entry(i);
        if (!text.empty()) text += ' ';
        // A unit that is neither pixels nor percent is shown as relative.
        text += size.unit == kFrameSizePixels ? 'p' : size.unit == kFrameSizePercent ? '%' : '*';
        text += std::to_string(size.value);
    }
    return text;
}

// One input with the list as Describe shows it straight after Parse and again after Normalize.
struct SizeCase {
    const char* value;
    const char* parsed;
    const char* normalized;
};

TEST(FrameSizeList, ParsesAndNormalizes) {
    // Percentages short of 100 are stretched and the rounding remainder goes to the first entry,
    // so three times 30 becomes 34, 33, 33. Relative entries share what the percentages leave:
    // beside 50% two stars get 25 each. When nothing is left, as with 80% and 40%, a star still
    // gets 1. Sums above 100 and pixel sizes stay as they are.
    const SizeCase cases[] = {
        {"*", "*1", "%100"},
        {"*,*,*", "*1 *1 *1", "%34 %33 %33"},
        {"100,*", "p100 *1", "p100 %100"},
        {"25%,25%", "%25 %25", "%50 %50"},
        {"30%,30%,30%", "%30 %30 %30", "%34 %33 %33"},
        {"60%,60%", "%60 %60", "%60 %60"},
        {"50%,*,*", "%50 *1 *1", "%50 %25 %25"},
        {"80%,40%,*", "%80 %40 *1", "%80 %40 %1"},
        {"2*,*", "*2 *1", "%68 %33"},
        {"0*,0*", "*0 *0", "*0 *0"},
        {"10 , 20", "p10 p20", "p10 p20"},
        {"-5%", "%5", "%100"},
        // The marker after the digits decides, whatever stands between.
        {"33.3%", "%33", "%100"},
        {"5 6%", "%5", "%100"},
        {"*5", "*1", "%100"},
        {"a,%,,", "", ""},
        {"\t120,\n*", "p120 *1", "p120 %100"},
        // Numbers saturate instead of wrapping.
        {"99999999999999,4294967297%", "p32767 %32767", "p32767 %32767"},
        {"", "", ""},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.value);
        cFrameSizeList list;
        ASSERT_EQ(list.Parse(c.value, static_cast<std::int32_t>(std::strlen(c.value))), kNoErr);
        EXPECT_EQ(Describe(list), c.parsed);
        // Works on the list in place, so the parsed form has to be compared first.
        list.Normalize();
        EXPECT_EQ(Describe(list), c.normalized);
    }
}

TEST(FrameSizeList, ReadsNothingPastTheGivenLength) {
    cFrameSizeList list;
    // Reading one character too far would turn the entry into a relative 12.
    ASSERT_EQ(list.Parse("12*", 2), kNoErr); // the '*' lies outside
    EXPECT_EQ(Describe(list), "p12");
}

TEST(FrameSetGrid, CellsEntriesAndOwnership) {
    cFrameSetGrid grid(nullptr);
    ASSERT_EQ(grid.Rows().Parse("10,20", 5), kNoErr);
    ASSERT_EQ(grid.Columns().Parse("30,*,50", 7), kNoErr);
    std::vector<cFrameCell*> cells;
    for (int i = 0; i < 4; ++i) {
        // The raw pointers are kept only for comparing and for reaching a cell's fields. The test
        // deletes none of the cells after handing them to the grid.
        cells.push_back(new cFrameCell);
        ASSERT_EQ(grid.AppendCell(cells.back()), kNoErr);
    }
    struct Case {
        int row, column;
        cFrameCell* cell;
        std::int32_t entryValue; // -1: no entry
    };
    // With three columns the cell index is (row - 1) * 3 + column - 1, so row 2, column 1 is
    // cells[3]. Row 2, column 2 would be index 4, past the four cells, yet its column entry "*"
    // with value 1 is still found.
    const Case cases[] = {
        {1, 1, cells[0], 30}, {1, 3, cells[2], 50}, {2, 1, cells[3], 30},
        {2, 2, nullptr, 1},   // inside the grid, beyond the cells given
        {3, 1, nullptr, -1},  {0, 1, nullptr, -1}, {1, 0, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        // Both results start as non-null junk, so a null afterwards must have been written by
        // GetCell.
        cFrameCell* cell = reinterpret_cast<cFrameCell*>(1);
        const cFrameSize* entry = reinterpret_cast<const cFrameSize*>(1);
        grid.GetCell(c.row, c.column, &cell, &entry);
        EXPECT_EQ(cell, c.cell);
        EXPECT_EQ(entry ? entry->value : -1, c.entryValue);
    }
    ASSERT_NE(grid.GetRowEntry(2), nullptr);
    EXPECT_EQ(grid.GetRowEntry(2)->value, 20);
    EXPECT_EQ(grid.GetRowEntry(3), nullptr);

    // Without columns the row entry governs.
    cFrameSetGrid rows(nullptr);
    ASSERT_EQ(rows.Rows().Parse("7,8", 3), kNoErr);
    cFrameCell* cell = nullptr;
    const cFrameSize* entry = nullptr;
    rows.GetCell(2, 1, &cell, &entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, 8);

    // Taking the extra attributes hands them over once.
    cells[0]->extraAttrs = new cAttrList;
    cAttrList* taken = cells[0]->TakeExtraAttributes();
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(cells[0]->TakeExtraAttributes(), nullptr);
    // After the take the list belongs to the caller.
    delete taken;
    EXPECT_EQ(grid.TakeExtraAttributes(), nullptr);

    // A length-prefixed string: 0x0b is 11, the number of characters that follow. The space also
    // ends the hex escape, which would otherwise swallow the C as another digit.
    const unsigned char text[] = "\x0b COLS=\"1,*\"";
    grid.SetSizeText(text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(grid.attrText + 1), grid.attrText[0]),
              " COLS=\"1,*\"");
}

} // namespace
