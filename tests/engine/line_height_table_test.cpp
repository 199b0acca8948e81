/*
 * Checks a table that keeps line metrics in run-length form, where neighbouring lines with equal
 * metrics share one entry. The fixture appends lines; the tests then insert, change or delete some
 * and compare entry count, line count and total height, which shows whether runs were split and
 * joined. Others set view offset, limits, origin and scroll and check the positions and rectangles
 * derived from them. The last test makes an allocation fail during a split.
 */
#include "engine/line_height_table.h"

#include <gtest/gtest.h>

#include "toolbox/memory.h"

namespace {

// The fields are height, spacing and ascent, and the height includes the spacing: of kB's 20 px, 4
// are space below the line.
const cLineMetrics kA{16, 0, 12};
const cLineMetrics kB{20, 4, 14};

class LineHeightTableTest : public ::testing::Test {
protected:
    // Index -1 appends, so a second call in one test adds below the existing lines. A failed
    // ASSERT leaves only this helper, not the calling test.
    void Lines(std::initializer_list<cLineMetrics> metrics) {
        for (const auto& m : metrics) ASSERT_EQ(table.InsertLine(-1, m), kNoErr);
        ASSERT_TRUE(table.CheckInvariants());
    }
    cLineHeightTable table;
};

TEST_F(LineHeightTableTest, EqualLinesShareOneEntry) {
    Lines({kA, kA, kA});
    EXPECT_EQ(table.EntryCount(), 1);
    EXPECT_EQ(table.LineCount(), 3);
    EXPECT_EQ(table.TotalHeight(), 48);
    ASSERT_EQ(table.InsertLine(1, kA), kNoErr);
    EXPECT_EQ(table.EntryCount(), 1);
    EXPECT_EQ(table.LineCount(), 4);
}

TEST_F(LineHeightTableTest, ChangingAMiddleLineSplitsAndChangingBackMerges) {
    Lines({kA, kA, kA});
    // The run becomes three entries, 16 + 20 + 16 = 52. Setting the line back makes it equal to
    // both neighbours, so all three must join.
    ASSERT_EQ(table.SetLineMetrics(1, kB), kNoErr);
    EXPECT_EQ(table.EntryCount(), 3);
    EXPECT_EQ(table.TotalHeight(), 52);
    EXPECT_TRUE(table.CheckInvariants());
    ASSERT_EQ(table.SetLineMetrics(1, kA), kNoErr);
    EXPECT_EQ(table.EntryCount(), 1);
    EXPECT_TRUE(table.CheckInvariants());
    // A line at the end of an entry moves into an equal neighbour.
    Lines({kB});
    ASSERT_EQ(table.SetLineMetrics(2, kB), kNoErr);
    EXPECT_EQ(table.EntryCount(), 2);
    EXPECT_TRUE(table.CheckInvariants());
}

TEST_F(LineHeightTableTest, InsertingInTheMiddleWithOtherMetrics) {
    Lines({kA, kA});
    ASSERT_EQ(table.InsertLine(1, kB), kNoErr);
    EXPECT_EQ(table.EntryCount(), 3);
    cLineMetrics m;
    ASSERT_TRUE(table.GetLineMetrics(1, &m));
    EXPECT_EQ(m, kB);
    EXPECT_TRUE(table.CheckInvariants());
}

TEST_F(LineHeightTableTest, DeletingMergesTheNeighbours) {
    Lines({kA, kA, kB, kB, kA});
    // The arguments are first line and count. With both kB lines gone, two kA runs touch and must
    // become one.
    table.DeleteLines(2, 2);
    EXPECT_EQ(table.EntryCount(), 1);
    EXPECT_EQ(table.LineCount(), 3);
    EXPECT_EQ(table.TotalHeight(), 48);
    EXPECT_TRUE(table.CheckInvariants());
    table.DeleteLines(0, 3);
    EXPECT_EQ(table.EntryCount(), 0);
    EXPECT_EQ(table.TotalHeight(), 0);
}

TEST_F(LineHeightTableTest, LinesAndRectangles) {
    table.SetViewOffset({10, 5, 10, 5});
    table.SetLimits(0, 300);
    Lines({kA, kA, kB, kA});  // tops 10, 26, 42, 62; bottom 78
    struct Case {
        int v, line;
    } cases[] = {{-50, 0}, {10, 0}, {25, 0}, {26, 1}, {42, 2}, {61, 2}, {62, 3}, {500, 3}};
    for (auto c : cases) EXPECT_EQ(table.LineAtVertical(c.v), c.line) << c.v;
    cLongRect r;
    std::int32_t ascent = 0;
    table.GetLineRect(2, false, &r, &ascent);
    // Top is 10 + 16 + 16 and right is 5 + 300. Passing false leaves out the 4 px of spacing, so
    // the bottom is 58 and not 62.
    EXPECT_EQ(r, (cLongRect{42, 5, 58, 305}));
    EXPECT_EQ(ascent, 14);
    table.GetLineRect(2, true, &r, &ascent);
    EXPECT_EQ(r.bottom, 62);
    table.GetLineRect(9, true, &r, &ascent);
    EXPECT_EQ(r, (cLongRect{78, 5, 78, 305}));
    EXPECT_EQ(ascent, 0);
    EXPECT_EQ(table.HeightOfLines(1, 3), 36);
    EXPECT_EQ(table.HeightOfLines(0, 4), 68);
    EXPECT_EQ(table.HeightOfLines(3, 4), 16);
    EXPECT_EQ(table.HeightOfLines(2, 2), 0);
}

TEST_F(LineHeightTableTest, UnlimitedHeightAndContentHeight) {
    table.SetViewOffset({10, 5, 20, 5});
    table.SetLimits(0, 300);
    Lines({kA, kA});
    cLongRect document;
    table.GetDocumentRect(&document);
    EXPECT_EQ(document.bottom, 10 + 0x40000000 + 20);
    // A height limit of 0 means unlimited, so the content height comes from the lines plus both
    // offsets. With a limit of 500 it is 500 + 30.
    EXPECT_EQ(table.GetContentHeight(), 32 + 30);
    table.SetLimits(500, 300);
    EXPECT_EQ(table.GetContentHeight(), 530);
    EXPECT_FALSE(table.SetLimits(500, 300));
    EXPECT_TRUE(table.SetLimits(500, 301));
}

TEST_F(LineHeightTableTest, PortConversionsClampAndRoundTrip) {
    table.SetOrigin({100, 50});
    table.SetScroll({1000, 0});
    // Port is document minus scroll plus origin: 1010 - 1000 + 100 = 110. Far points are clamped
    // to 32767 either way instead of wrapping.
    const std::uint32_t p = table.DocumentPointToPort({1010, 20});
    EXPECT_EQ(UnpackPoint(p).v, 110);
    EXPECT_EQ(UnpackPoint(p).h, 70);
    const cLongPoint back = table.PortPointToDocument(UnpackPoint(p));
    EXPECT_EQ(back.v, 1010);
    EXPECT_EQ(back.h, 20);
    const std::uint32_t far = table.DocumentPointToPort({5000000, -5000000});
    EXPECT_EQ(UnpackPoint(far).v, 32767);
    EXPECT_EQ(UnpackPoint(far).h, -32767);
    cShortRect r;
    table.DocumentRectToPort({-100000, 0, 100000, 10}, &r);
    EXPECT_EQ(r.top, -32767);
    EXPECT_EQ(r.bottom, 32767);
    table.OffsetScroll({100, 0});
    EXPECT_EQ(table.GetScroll().v, 900);
}

TEST_F(LineHeightTableTest, TallTablesDoNotWrap) {
    const cLineMetrics tall{30000, 0, 20000};
    Lines({tall, kA, tall, kA});
    EXPECT_EQ(table.TotalHeight(), 60032);
    EXPECT_EQ(table.HeightOfLines(0, 3), 60016);
    cLongRect r;
    table.GetLineRect(3, true, &r, nullptr);
    EXPECT_EQ(r.top, 60016);
    EXPECT_EQ(table.LineAtVertical(60020), 3);
}

TEST_F(LineHeightTableTest, VisibleLines) {
    table.SetLimits(0, 300);
    Lines({kA, kA, kA, kB, kB});  // tops 0 16 32 48 68; bottom 88
    cVisibleLineList list;
    ASSERT_TRUE(table.GetVisibleLines({20, 0, 60, 100}, &list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].firstLine, 1);
    EXPECT_EQ(list[0].lineCount, 2);
    EXPECT_EQ(list[0].rect.top, 16);
    EXPECT_EQ(list[0].rect.right, 32000);
    EXPECT_EQ(list[1].firstLine, 3);
    EXPECT_EQ(list[1].lineCount, 1);
    EXPECT_EQ(list[1].ascent, 14);
    ASSERT_TRUE(table.GetVisibleLines({80, 0, 200, 100}, &list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1].lineCount, 0);  // the space below the last line
    EXPECT_EQ(list[1].rect.top, 88);
    table.SetLimits(50, 300);
    EXPECT_FALSE(table.GetVisibleLines({-100, -100, -10, -10}, &list));
}

TEST_F(LineHeightTableTest, SplitFailureLeavesTheTableUnchanged) {
    Lines({kA, kA, kA});
    table.Trim();  // no spare room: the split must allocate
    // The split needs two more entries; the failure must leave the old entry whole, or 3 x 16
    // would no longer add up.
    ScopedAllocationFailure fail(0, -1);
    EXPECT_EQ(table.SetLineMetrics(1, kB), kMemFullErr);
    EXPECT_EQ(table.EntryCount(), 1);
    EXPECT_EQ(table.TotalHeight(), 48);
    EXPECT_TRUE(table.CheckInvariants());
}

}  // namespace
