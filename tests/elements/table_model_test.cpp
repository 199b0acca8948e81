#include <string>

#include <gtest/gtest.h>

#include "elements/element_walker.h"
#include "elements/image_element.h"
#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"

namespace {

// Builds a table from rows of cell texts; "#" before a text makes a TH, a
// leading "N>" a COLSPAN and "N^" a ROWSPAN.
struct Built {
    cFlowEngine page{nullptr, 0, nullptr, kBlockNormal};
    cTableElement* table = new cTableElement(&page);
    ~Built() { table->Release(); }

    void Build(const std::vector<std::vector<std::string>>& rows) {
        cTableBuilder builder;
        builder.Begin(table, false);
        for (const auto& row : rows) {
            cRowAttrs rowAttrs(nullptr, false);
            ASSERT_EQ(builder.AddRow(rowAttrs), kNoErr);
            for (std::string text : row) {
                cCellAttrs cell(nullptr, false);
                if (text.size() > 1 && text[1] == '>') {
                    cell.colSpan = text[0] - '0';
                    text = text.substr(2);
                }
                if (text.size() > 1 && text[1] == '^') {
                    cell.rowSpan = text[0] - '0';
                    text = text.substr(2);
                }
                cFlowEngine* engine = nullptr;
                ASSERT_EQ(builder.AddCell(cell, &engine), kNoErr);
                cDataRef data;
                data.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
                ASSERT_EQ(engine->Replace(cTextRange(0, 0), cInsertSpec(data, nullptr, nullptr)),
                          kNoErr);
            }
        }
        ASSERT_EQ(builder.Finish(), kNoErr);
        builder.End();
    }
    // "text" per cell, "-" for a covered one, rows split by "|".
    std::string Grid() const {
        std::string out;
        for (std::int32_t i = 0; i < table->CellCount(); ++i) {
            if (i && i % table->ColumnCount() == 0) out += "|";
            else if (i) out += " ";
            cFlowEngine* e = table->GetCellFlow(i);
            out += e ? std::string(reinterpret_cast<const char*>(e->Text().Bytes()), e->Text().Length())
                     : "-";
        }
        return out;
    }
};

TEST(TableBuilder, CompletesTheGridFromRowsOfAnyLength) {
    {
        Built t;
        t.Build({{"a"}, {"b", "c", "d"}});
        EXPECT_EQ(t.table->ColumnCount(), 3);
        EXPECT_EQ(t.Grid(), "a  |b c d") << "the short first row is widened";
    }
    {
        Built t;
        t.Build({{"a", "b", "c"}, {"d"}});
        EXPECT_EQ(t.Grid(), "a b c|d  ") << "the short last row is padded";
    }
    {
        Built t;
        t.Build({{"a", "2>b"}, {"5^c", "d", "e"}, {"f", "g"}});
        // The column span leaves a covered cell; the row span is cut to the
        // rows left and pushes the next row's first cell right.
        EXPECT_EQ(t.Grid(), "a b -|c d e|- f g");
        EXPECT_EQ(t.table->Cell(3).rowSpan, 2);
        EXPECT_EQ(t.table->Cell(6).rowSpan, 1);
        cCellAttrs attrs(nullptr, false);
        t.table->GetCellAttrs(1, attrs);
        EXPECT_EQ(attrs.colSpan, 2);
    }
}

TEST(TableBuilder, ColumnWidthsComeFromTheFirstPlainCell) {
    Built t;
    cTableBuilder builder;
    builder.Begin(t.table, false);
    cRowAttrs row(nullptr, false);
    ASSERT_EQ(builder.AddRow(row), kNoErr);
    cCellAttrs spanning(nullptr, false);
    spanning.colSpan = 2;
    spanning.width = 300;
    cFlowEngine* engine = nullptr;
    ASSERT_EQ(builder.AddCell(spanning, &engine), kNoErr);
    ASSERT_EQ(builder.AddRow(row), kNoErr);
    cCellAttrs plain(nullptr, false);
    plain.width = 40;
    plain.widthPercent = 1;
    plain.height = 30;
    engine = nullptr;
    ASSERT_EQ(builder.AddCell(plain, &engine), kNoErr);
    ASSERT_EQ(builder.Finish(), kNoErr);
    EXPECT_EQ(t.table->Column(0).widthSpec, 40);
    EXPECT_EQ(t.table->Column(0).percent, 1);
    EXPECT_EQ(t.table->Column(1).widthSpec, 0) << "a spanning cell's WIDTH sets no column";
    cCellAttrs written(nullptr, false);
    t.table->GetCellAttrs(3, written);
    EXPECT_EQ(written.height, 30) << "HEIGHT travels with the row";
    EXPECT_EQ(written.width, -1);
}

TEST(TableBuilder, ANonBreakingSpaceCellHoldsThePlaceholder) {
    Built t;
    t.Build({{"\xA0", "x"}});
    ASSERT_EQ(t.table->GetCellFlow(0)->Text().Length(), 1u);
    EXPECT_EQ(t.table->GetCellFlow(0)->Text().ByteAt(0), kCellPlaceholder);
}

TEST(TableElement, AttributesAndNestedEngines) {
    Built t;
    cTableAttrs in(nullptr, false);
    in.border = -3;
    in.cellPadding = 0;
    in.width = 50;
    in.widthPercent = 1;
    t.table->SetFromAttrs(in);
    EXPECT_EQ(t.table->GetCellInset(), 0) << "no padding and no border";
    cTableAttrs out(nullptr, false);
    t.table->GetAttrs(out);
    EXPECT_EQ(out.border, 0) << "BORDER is always written";
    EXPECT_EQ(out.cellPadding, 0);
    EXPECT_EQ(out.cellSpacing, -1) << "the default spacing is not written";
    t.Build({{"a", "2>b"}});
    EXPECT_EQ(t.table->GetNestedEngineCount(), 3);
    EXPECT_EQ(t.table->GetNestedEngine(2), nullptr) << "covered cells have no engine";
    EXPECT_EQ(t.table->CellIndexOfEngine(t.table->GetCellFlow(1)), 1);
    EXPECT_EQ(t.table->GetCellFlow(0)->HostElement(), t.table);
    EXPECT_EQ(t.table->GetCellFlow(0)->Flags() & kEngineTableCell, kEngineTableCell);

    cRunObject* copy = t.table->Clone();
    ASSERT_NE(copy, nullptr);
    auto* clone = static_cast<cTableElement*>(copy);
    EXPECT_EQ(clone->CellCount(), 3);
    EXPECT_NE(clone->GetCellFlow(0), t.table->GetCellFlow(0));
    EXPECT_EQ(clone->GetCellFlow(1)->Text().Length(), 1u);
    copy->Release();
}

TEST(FlowHost, EnginesAtPointsAndTheEditingEngine) {
    Built t;
    t.Build({{"a"}});
    cShortRect rect;
    t.table->GetCellRect(0, &rect, true);
    const std::int16_t spacing = static_cast<std::int16_t>(t.table->GetCellSpacing());
    EXPECT_EQ(t.table->GetEngineAtPoint(cShortPoint{rect.top, rect.left}), t.table->GetCellFlow(0));
    // The spacing around a cell is the cell's; its far edge is outside.
    EXPECT_EQ(t.table->GetEngineAtPoint(
                  cShortPoint{static_cast<std::int16_t>(rect.bottom + spacing - 1), rect.left}),
              t.table->GetCellFlow(0));
    EXPECT_EQ(t.table->GetEngineAtPoint(
                  cShortPoint{static_cast<std::int16_t>(rect.bottom + spacing), rect.left}),
              nullptr);
    EXPECT_EQ(GetEditingEngine(&t.page), &t.page) << "no active element";
}

TEST(ElementWalker, VisitsHostsBeforeTheirContentsAndSkipsCoveredCells) {
    cFlowEngine page(nullptr, 0, nullptr, kBlockNormal);
    auto* table = new cTableElement(&page);
    {
        cTableBuilder builder;
        builder.Begin(table, false);
        cRowAttrs row(nullptr, false);
        ASSERT_EQ(builder.AddRow(row), kNoErr);
        for (int i = 0; i < 3; ++i) {
            cCellAttrs cell(nullptr, false);
            if (i == 1) cell.colSpan = 2;
            cFlowEngine* engine = nullptr;
            ASSERT_EQ(builder.AddCell(cell, &engine), kNoErr);
            if (i == 2) continue;
            auto* image = new cImageElement(engine);
            cDataRef byte;
            const unsigned char q = kElementByte;
            byte.SetBuffer(&q, 1);
            ASSERT_EQ(engine->Text().ReplaceBytes(0, 0, byte), kNoErr);
            ASSERT_EQ(engine->Runs().Insert(0, 0, 1, image, false), kNoErr);
        }
        ASSERT_EQ(builder.Finish(), kNoErr);
    }
    cDataRef bytes;
    const unsigned char two[2] = {kElementByte, kElementByte};
    bytes.SetBuffer(two, 2);
    ASSERT_EQ(page.Text().ReplaceBytes(0, 0, bytes), kNoErr);
    ASSERT_EQ(page.Runs().Insert(0, 0, 1, table, false), kNoErr);
    ASSERT_EQ(page.Runs().Insert(1, 0, 1, new cImageElement(&page), false), kNoErr);

    std::string seen;
    cElementWalker walker(&page, nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        cFlowHostElement* host = nullptr;
        cFlowEngine* engine = walker.CurrentEngine(&host);
        const FourCC kind = walker.Current()->GetKind();
        seen += std::to_string(walker.CurrentDepth()) + (kind == kTableKind ? "T" : "I");
        if (host) seen += std::to_string(table->CellIndexOfEngine(engine));
        seen += " ";
    }
    EXPECT_EQ(seen, "0T 1I0 1I1 0I ");

    // The path: cell 2 (past the covered one) is empty; backwards from
    // inside the last cell the walk reaches the page's text.
    cElementPath path(&page, table->GetCellFlow(3), table, 0, true);
    std::string ranges;
    cFlowHostElement* host = nullptr;
    std::uint32_t offset = 0;
    std::int32_t length = 0;
    for (int guard = 0; guard < 50; ++guard) {
        cFlowEngine* engine = path.Next(&host, &offset, &length);
        if (!engine) break;
        ranges += (host ? std::to_string(table->CellIndexOfEngine(engine)) : std::string("top")) +
                  ":" + std::to_string(offset) + "+" + std::to_string(length) + " ";
        path.Update();
    }
    EXPECT_EQ(ranges, "3:0+0 1:0+0 0:0+0 top:0+0 ");
}

} // namespace
