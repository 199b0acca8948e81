#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "elements/frame_set.h"
#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "elements/tag_holders.h"
#include "toolbox/memory.h"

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
    rule.BreakLine(nullptr, 1, 0, &available, false, &count);
    EXPECT_EQ(rule.LaidOutWidth(), 300);
    EXPECT_EQ(available, 0.0f); // a percent rule ends its line
    EXPECT_EQ(rule.LineShift(600), 150);
    rule.ResizeBy(60, 0);
    bool percent = false;
    EXPECT_EQ(rule.GetWidth(&percent), 60);
    EXPECT_TRUE(percent);
    rule.ResizeBy(0, -50);
    EXPECT_EQ(rule.Size(), 1);
    rule.SetSize(12);
    rule.GetContentSize(&h, &w);
    EXPECT_EQ(h, 14);

    cChangeRecord* record = rule.GetChangeRecord(kChangeRule);
    ASSERT_NE(record, nullptr);
    cRuleElement other;
    other.ApplyChange(*record);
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
    EXPECT_EQ(spacer.Size(), 2);
    spacer.SetHorizontal(false);
    spacer.SetSize(20);
    spacer.ResizeBy(5, 10);
    EXPECT_EQ(spacer.Size(), 30);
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

    char* text = static_cast<char*>(NewSizedBlock(3));
    std::memcpy(text, "/XY", 3);
    raw.SetText(text, 3);
    {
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
    EXPECT_TRUE(static_cast<cHtmlIconElement*>(clone)->IsEndTag());
    clone->Release();
}

TEST(FrameSet, SizeListsAndCells) {
    cFrameSizeList list;
    ASSERT_EQ(list.Parse("*, 2*,30%,\t100", 14), kNoErr);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Entry(0).unit, kFrameSizeRelative);
    EXPECT_EQ(list.Entry(0).value, 1);
    EXPECT_EQ(list.Entry(1).value, 2);
    EXPECT_EQ(list.Entry(2).unit, kFrameSizePercent);
    EXPECT_EQ(list.Entry(3).unit, kFrameSizePixels);
    EXPECT_EQ(list.Parse(nullptr, 0), kNoErr);

    std::int32_t rows = 0, columns = 3;
    EXPECT_EQ(FrameGridCellCount(&rows, &columns), 3);
    EXPECT_EQ(rows, 1);

    cFrameSetGrid grid(nullptr);
    grid.Columns().Parse("1,2", 3);
    auto* a = new cFrameCell;
    auto* outside = new cFrameCell;
    EXPECT_EQ(grid.PutCell(1, 1, a), kNoErr);
    EXPECT_EQ(grid.PutCell(2, 1, outside), kNoErr);
    EXPECT_EQ(grid.CellCount(), 1);
    delete outside;
}

} // namespace
