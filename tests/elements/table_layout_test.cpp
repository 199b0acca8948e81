#include <gtest/gtest.h>

#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"

namespace {

// One row of empty cells in a page `wrap` pixels wide, the column minima
// and maxima then set by hand.
struct Grid {
    Grid(int columns, std::int32_t wrap) {
        page.View()->Metrics().SetLimits(0, wrap);
        cTableBuilder builder;
        builder.Begin(table, false);
        cRowAttrs row(nullptr, false);
        EXPECT_EQ(builder.AddRow(row), kNoErr);
        for (int c = 0; c < columns; ++c) {
            cCellAttrs cell(nullptr, false);
            cFlowEngine* engine = nullptr;
            EXPECT_EQ(builder.AddCell(cell, &engine), kNoErr);
        }
        EXPECT_EQ(builder.Finish(), kNoErr);
    }
    ~Grid() { table->Release(); }
    void Set(int column, std::int32_t minimum, std::int32_t maximum, std::int32_t spec = 0,
             bool percent = false) {
        cTableColumn& c = table->Column(column);
        c.minWidth = minimum;
        c.maxWidth = maximum;
        c.widthSpec = spec;
        c.percent = percent ? 1 : 0;
    }
    std::int32_t Width(int column) const { return table->Column(column).width; }
    cFlowEngine page{nullptr, 0, nullptr, kBlockNormal};
    cTableElement* table = new cTableElement(&page);
};

TEST(TableLayout, ColumnsShareTheWidthByTheirMaxima) {
    Grid g(3, 300);
    g.Set(0, 10, 100);
    g.Set(1, 20, 200);
    g.Set(2, 30, 300);
    g.table->ComputeColumnWidths();
    // 212 pixels beyond the minima go 1:2:3; the one left by truncation
    // goes to the last column.
    EXPECT_EQ(g.Width(0), 10 + 4 + 35);
    EXPECT_EQ(g.Width(1), 20 + 4 + 70);
    EXPECT_EQ(g.Width(2), 30 + 4 + 107);
    EXPECT_EQ(g.table->GetOuterWidth() + 8, 300) << "the frame insets make up the rest";
}

TEST(TableLayout, ANaturalTableKeepsItsMaximaAndAPercentTableTakesItsShare) {
    Grid g(2, 600);
    g.Set(0, 10, 50);
    g.Set(1, 10, 60);
    g.table->ComputeColumnWidths();
    EXPECT_EQ(g.Width(0), 54);
    EXPECT_EQ(g.Width(1), 64);
    cTableAttrs attrs(nullptr, false);
    attrs.width = 100;
    attrs.widthPercent = 1;
    g.table->SetFromAttrs(attrs);
    EXPECT_EQ(g.table->GetTargetWidth(), 600) << "a percentage ignores the frame insets";
    g.table->ComputeColumnWidths();
    EXPECT_EQ(g.table->GetOuterWidth() + 8, 600);
    attrs.width = 600;
    attrs.widthPercent = 0;
    g.table->SetFromAttrs(attrs);
    EXPECT_EQ(g.table->GetTargetWidth(), 608);
}

TEST(TableLayout, NarrowColumnsStopAtTheMinimumCellSize) {
    Grid g(2, 10);
    g.Set(0, 0, 0);
    g.Set(1, 0, 300);
    g.table->ComputeColumnWidths();
    // 4 pixels of content and the insets: the minimum cell size, 8.
    EXPECT_EQ(g.Width(0), 8);
    EXPECT_EQ(g.Width(1), 8);
}

TEST(TableLayout, SpecifiedColumnsTakeTheirSpecs) {
    Grid g(3, 400);
    g.Set(0, 10, 20, 100);
    g.Set(1, 10, 20, 50, true);
    g.Set(2, 10, 20);
    // Measuring counts the percent columns and clears the hand-set values.
    g.table->ComputeColumnMinMax();
    g.Set(0, 10, 20, 100);
    g.Set(1, 10, 20, 50, true);
    g.Set(2, 10, 20);
    g.table->ComputeColumnWidths();
    EXPECT_EQ(g.Width(0), 100 + 4);
    // The percent base: 400 less insets, spacing, frames and the pixel column.
    const std::int32_t base = 400 - (2 * 2 * 3 + 2 * 4 + 8) - 100;
    EXPECT_EQ(g.table->Column(1).specPixels, base * 50 / 100);
}

} // namespace
