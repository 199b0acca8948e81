/*
 * Exercises tables from building to editing: a builder fills a grid from rows of cells, change
 * records alter it and supply their own undo, and a walker and a path travel through the text
 * engines nested in the cells. Apart from the walker's test, the tests start from Built, which
 * holds a page engine and a table, and many of them compare the whole grid as one string. A cell
 * index runs row by row and counts covered positions too, so in a three-column grid index 3 starts
 * the second row. An undo has to be asked for before its change is applied.
 */
#include <string>

#include <gtest/gtest.h>

#include "elements/element_walker.h"
#include "elements/table_changes.h"
#include "toolbox/app_services.h"
#include "elements/image_element.h"
#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"

namespace {

// Builds a table from rows of cell texts; "#" before a text makes a TH, a
// leading "N>" a COLSPAN and "N^" a ROWSPAN.
struct Built {
    // page must stay declared before table: members are initialised in declaration order and the
    // table's constructor takes the address of page. The destructor body then releases the table
    // while page still exists.
    cFlowEngine page{nullptr, 0, nullptr, kBlockNormal};
    cTableElement* table = new cTableElement(&page);
    ~Built() { table->Release(); }

    // Calls the builder in the order Begin, AddRow ahead of that row's cells, AddCell, Finish,
    // End. It returns void because ASSERT_EQ leaves its function with a bare return; a failure
    // therefore ends Build but not the test that called it.
    void Build(const std::vector<std::vector<std::string>>& rows) {
        cTableBuilder builder;
        builder.Begin(table, false);
        for (const auto& row : rows) {
            cRowAttrs rowAttrs(nullptr, false);
            ASSERT_EQ(builder.AddRow(rowAttrs), kNoErr);
            for (std::string text : row) {
                cCellAttrs cell(nullptr, false);
                // A prefix is a single digit and its mark: "2>b" gives colSpan 2 and leaves "b" as
                // the text.
                if (text.size() > 1 && text[1] == '>') {
                    cell.colSpan = text[0] - '0';
                    text = text.substr(2);
                }
                // Looked for only after the column prefix is cut off, so both can be given as
                // "2>3^x" but not the other way round.
                if (text.size() > 1 && text[1] == '^') {
                    cell.rowSpan = text[0] - '0';
                    text = text.substr(2);
                }
                // AddCell hands back the new cell's own text engine, and the text goes in by
                // replacing the empty range 0 to 0.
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
        // An empty cell adds nothing between the separators, so "a" and two empty cells read as
        // "a" followed by two blanks.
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

// The longest row sets the column count, wherever it stands, and shorter rows are filled up with
// empty cells.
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
        // By index: a is 0, b is 1 and covers 2, c is 3 and covers 6, so f lands on 7 and g on 8.
        // The row span of 5 becomes 2.
        t.Build({{"a", "2>b"}, {"5^c", "d", "e"}, {"f", "g"}});
        // The column span leaves a covered cell; the row span is cut to the
        // rows left and pushes the next row's first cell right.
        EXPECT_EQ(t.Grid(), "a b -|c d e|- f g");
        EXPECT_EQ(t.table->Cell(3).rowSpan, 2);
        // A covered position has a span of 1 of its own, not that of the cell lying over it.
        EXPECT_EQ(t.table->Cell(6).rowSpan, 1);
        cCellAttrs attrs(nullptr, false);
        t.table->GetCellAttrs(1, attrs);
        EXPECT_EQ(attrs.colSpan, 2);
    }
}

// Column 0 takes its width from the second row, because the cell above it spans two columns and
// its 300 belongs to neither of them alone.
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
    // Index 3 is the second cell of the second row, which was never added and so was padded in. It
    // still reports the row's height of 30, while its width is the unset -1 because column 1 has
    // no width.
    t.table->GetCellAttrs(3, written);
    EXPECT_EQ(written.height, 30) << "HEIGHT travels with the row";
    EXPECT_EQ(written.width, -1);
}

// The byte A0 is the non-breaking space in Latin-1. The cell keeps a length of one, but the byte
// itself is exchanged for the placeholder.
TEST(TableBuilder, ANonBreakingSpaceCellHoldsThePlaceholder) {
    Built t;
    t.Build({{"\xA0", "x"}});
    ASSERT_EQ(t.table->GetCellFlow(0)->Text().Length(), 1u);
    EXPECT_EQ(t.table->GetCellFlow(0)->Text().ByteAt(0), kCellPlaceholder);
}

TEST(TableElement, AttributesAndNestedEngines) {
    Built t;
    cTableAttrs in(nullptr, false);
    // A negative border counts as 0, which shows both in the cell inset and in the attributes read
    // back.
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
    // The count is of grid positions, covered ones included, so a loop over the nested engines
    // must expect null.
    EXPECT_EQ(t.table->GetNestedEngineCount(), 3);
    EXPECT_EQ(t.table->GetNestedEngine(2), nullptr) << "covered cells have no engine";
    EXPECT_EQ(t.table->CellIndexOfEngine(t.table->GetCellFlow(1)), 1);
    EXPECT_EQ(t.table->GetCellFlow(0)->HostElement(), t.table);
    EXPECT_EQ(t.table->GetCellFlow(0)->Flags() & kEngineTableCell, kEngineTableCell);

    // The copy comes with a reference of its own, given up by the Release below, and its cells
    // have their own engines rather than sharing those of the source.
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
    // The point holds 16-bit values and brace initialisation refuses to narrow. Adding two 16-bit
    // values yields an int, so the sums below need their casts as well.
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

// The table is one row of four positions: cell 0, cell 1 which also covers position 2, and cell 3.
// Cells 0 and 1 hold an image each, and cell 3 stays empty.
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
            // An element appears in the text as one kElementByte, with a run of length 1 over it
            // that carries the object. The byte goes in first so that the run has something to
            // cover.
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
    // Each entry is the cell index, or "top" for the page, then offset+length. From cell 3 the
    // path goes straight to 1, as position 2 has no engine, then to 0 and out to the page.
    std::string ranges;
    cFlowHostElement* host = nullptr;
    std::uint32_t offset = 0;
    std::int32_t length = 0;
    // The limit ends the loop even if the path never returns null; four ranges are expected.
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

namespace {

// The grid and spans of a table, for comparing before and after.
std::string Shape(const cTableElement& t) {
    // Unlike Grid, this shows spans, as rows x columns: "a(3x1)" is three rows deep and one column
    // wide. A cell whose spans are both 1 shows its text alone.
    std::string out;
    for (std::int32_t i = 0; i < t.CellCount(); ++i) {
        if (i && i % t.ColumnCount() == 0) out += "|";
        else if (i) out += " ";
        const cTableCell& c = t.Cell(i);
        if (!c.engine) {
            out += "-";
            continue;
        }
        out += std::string(reinterpret_cast<const char*>(c.engine->Text().Bytes()),
                           c.engine->Text().Length());
        if (c.rowSpan > 1 || c.colSpan > 1)
            out += "(" + std::to_string(c.rowSpan) + "x" + std::to_string(c.colSpan) + ")";
    }
    // Cells made by an insert or by a growing grid hold the byte 1, shown as "_" to be readable.
    // Cells padded in by the builder are empty and show nothing.
    for (auto& ch : out)
        if (ch == '\x01') ch = '_';
    return out;
}

// Applies the record after asking for its undo; applies the undo when
// there is one and answers whether the shape came back.
bool AppliesAndUndoes(cTableElement& t, const cTableChangeRecord& record, std::string* changed) {
    const std::string before = Shape(t);
    // This has to run while the table is still unchanged, since the undo describes the state to
    // return to. A null answer means the change cannot be undone.
    cChangeRecord* undo = t.GetChangeRecord(record);
    // EXPECT is used because ASSERT would return without a value, which a function returning bool
    // cannot do.
    EXPECT_EQ(t.ApplyChange(record), kNoErr);
    *changed = Shape(t);
    // Without an undo the change stays in place and the caller goes on with the altered table.
    // With one, the table is put back and only *changed still shows the altered grid.
    if (!undo) return false;
    EXPECT_EQ(t.ApplyChange(*undo), kNoErr);
    delete undo;
    return Shape(t) == before;
}

TEST(TableChanges, RowsAndColumnsInsertedAndDeletedWithTheirUndo) {
    Built t;
    t.Build({{"a", "b"}, {"c", "d"}});
    std::string changed;
    struct Case {
        std::int32_t op, cell;
        const char* shape;
    } cases[] = {
        {kInsertRowAbove, 2, "a b|_ _|c d"},
        {kInsertRowBelow, 2, "a b|c d|_ _"},
        {kInsertColumnLeft, 1, "a _ b|c _ d"},
        {kInsertColumnRight, 1, "a b _|c d _"},
    };
    // Each round puts the table back, so all four cases start from "a b|c d". Cell 2 is c and
    // selects the second row; cell 1 is b and selects the second column.
    for (const Case& c : cases) {
        cTableChangeRecord record(kChangeTableLayout, 0);
        record.operation = c.op;
        record.SetCell(c.cell);
        EXPECT_TRUE(AppliesAndUndoes(*t.table, record, &changed)) << c.op;
        EXPECT_EQ(changed, c.shape) << c.op;
    }
    // A row that holds text can be deleted but not given back.
    cTableChangeRecord del(kChangeTableLayout, 0);
    del.operation = kDeleteRows;
    del.SetCell(0);
    EXPECT_FALSE(AppliesAndUndoes(*t.table, del, &changed));
    EXPECT_EQ(changed, "c d");
    // Answers kNoErr although nothing is removed, so the result code does not tell a caller that
    // the delete was refused.
    EXPECT_EQ(t.table->ApplyChange(del), kNoErr);
    EXPECT_EQ(Shape(*t.table), "c d") << "the only row stays";
}

TEST(TableChanges, SpansSurviveRowsComingAndGoing) {
    Built t;
    t.Build({{"3^a", "b"}, {"c"}, {"d"}});
    EXPECT_EQ(Shape(*t.table), "a(3x1) b|- c|- d");
    // Rows count from 0, so this removes the middle one: c goes, and the span of a falls from 3 to
    // 2.
    t.table->DeleteRow(1);
    EXPECT_EQ(Shape(*t.table), "a(2x1) b|- d") << "a span crossing the row loses it";
    cTableChangeRecord insert(kChangeTableLayout, 0);
    insert.operation = kInsertRowBelow;
    insert.SetCell(1);
    cChangeRecord* undo = t.table->GetChangeRecord(insert);
    EXPECT_EQ(undo, nullptr) << "the new row would be crossed by the span";
    delete undo;
    cTableChangeRecord span(kChangeCell, 0);
    span.SetCell(1);
    // b stands in the last of two columns, so a span of 2 is cut back to 1 and nothing is lost.
    // For cell 0 below the span really grows, and the answer is null.
    span.SetColSpan(2);
    cChangeRecord* same = t.table->GetChangeRecord(span);
    EXPECT_NE(same, nullptr) << "in the last column the span stays 1";
    delete same;
    span.SetCell(0);
    EXPECT_EQ(t.table->GetChangeRecord(span), nullptr) << "span changes have no undo";
    EXPECT_EQ(t.table->ApplyChange(span), kNoErr);
    EXPECT_EQ(Shape(*t.table), "a(2x2) -|- -") << "the cells it covers lose their text";
}

TEST(TableChanges, CellAttributesAndHeaderCells) {
    Built t;
    t.Build({{"a", "b"}});
    cTableChangeRecord align(kChangeCell, 0);
    align.SetCellRange(0, 1);
    align.SetAlign(1);
    EXPECT_EQ(t.table->GetChangeRecord(align), nullptr) << "no undo for a range";
    EXPECT_EQ(t.table->ApplyChange(align), kNoErr);
    EXPECT_EQ(t.table->Cell(0).align, 1);
    EXPECT_EQ(t.table->Cell(1).align, 1);
    EXPECT_EQ(t.table->Cell(0).valign, -1) << "only the masked field changes";

    cTableChangeRecord header(kChangeCell, 0);
    header.SetCell(0);
    header.SetHeader(true);
    cChangeRecord* undo = t.table->GetChangeRecord(header);
    ASSERT_NE(undo, nullptr);
    // 511 is 2^9 - 1, nine set bits: the undo writes back the whole cell even though the change
    // marked a single field.
    EXPECT_EQ(static_cast<cTableChangeRecord*>(undo)->mask, 511u) << "all nine fields";
    EXPECT_EQ(t.table->ApplyChange(header), kNoErr);
    cFlowEngine* cell = t.table->GetCellFlow(0);
    // Making a header cell reaches into its text: the kStyleB bit appears on its runs and its
    // first tree entry is aligned to 2, although the cell was given align 1 above. The undo must
    // clear the bit as well as the flag.
    EXPECT_NE(cell->Runs().StyleAt(0, false)->Bits() & kStyleB, 0u);
    EXPECT_EQ(cell->Tree().Top().Entry(0).alignment, 2);
    EXPECT_EQ(t.table->ApplyChange(*undo), kNoErr);
    EXPECT_EQ(cell->Runs().StyleAt(0, false)->Bits() & kStyleB, 0u);
    EXPECT_EQ(t.table->Cell(0).header, 0);
    delete undo;
}

TEST(TableChanges, GridSizeAndTheCaption) {
    Built t;
    t.Build({{"a", "b"}, {"c", "d"}});
    cTableChangeRecord grow(kChangeTable, 0);
    grow.rows = 3;
    grow.columns = 3;
    grow.border = 1;
    grow.padding = 1;
    grow.spacing = 2;
    grow.captionPresent = true;
    std::string changed;
    EXPECT_TRUE(AppliesAndUndoes(*t.table, grow, &changed));
    EXPECT_EQ(changed, "a b _|c d _|_ _ _");
    // Shape does not show the caption, so its removal needs a check of its own.
    EXPECT_EQ(t.table->Caption(), nullptr) << "the undo takes the new caption away";
    ASSERT_EQ(t.table->ApplyChange(grow), kNoErr);
    ASSERT_NE(t.table->Caption(), nullptr);
    EXPECT_EQ(t.table->Caption()->Tree().Top().Entry(0).alignment, 2) << "a new caption is centred";
    cTableChangeRecord shrink(kChangeTable, 0);
    shrink.rows = 1;
    shrink.columns = 2;
    shrink.captionPresent = true;
    // The caption is kept in this query, so the null is due to the cells alone: going from 3 x 3
    // to 1 x 2 drops seven.
    EXPECT_EQ(t.table->GetChangeRecord(shrink), nullptr) << "shrinking loses cells";
    shrink.captionPresent = false;
    EXPECT_EQ(t.table->ApplyChange(shrink), kNoErr);
    EXPECT_EQ(Shape(*t.table), "a b");
    EXPECT_EQ(t.table->Caption(), nullptr);
}

TEST(TableChanges, SpansAreWrittenAsTheGridStillHoldsThem) {
    Built t;
    t.Build({{"3>a"}, {"b", "c", "d"}});
    cTableChangeRecord shrink(kChangeTable, 0);
    shrink.rows = 2;
    shrink.columns = 2;
    ASSERT_EQ(t.table->ApplyChange(shrink), kNoErr);
    // The cell was built with a span of 3 over three columns; with two columns left, the attribute
    // reads back as 2.
    cCellAttrs attrs(nullptr, false);
    t.table->GetCellAttrs(0, attrs);
    EXPECT_EQ(attrs.colSpan, 2);
}

TEST(TableChanges, PercentColumnsShareOutAndTakeBack) {
    Built t;
    t.Build({{"a", "b"}});
    t.table->Column(0).widthSpec = 50;
    t.table->Column(0).percent = 1;
    t.table->Column(1).widthSpec = 50;
    t.table->Column(1).percent = 1;
    // The new column at index 1 gets 2 percent, taken from column 0: 48 + 2 + 50 is still 100.
    ASSERT_EQ(t.table->InsertColumnEntries(1, 1), kNoErr);
    EXPECT_EQ(t.table->Column(0).widthSpec, 48);
    EXPECT_EQ(t.table->Column(1).widthSpec, 2);
    EXPECT_EQ(t.table->Column(2).widthSpec, 50);
    t.table->Column(0).widthSpec = 40;
    t.table->Column(1).widthSpec = 30;
    t.table->Column(2).widthSpec = 30;
    // The 30 of the deleted column goes to the one that moves to index 1: 30 + 30 = 60, and with
    // the 40 beside it the total is again 100.
    t.table->DeleteColumnEntries(1, 1);
    EXPECT_EQ(t.table->Column(0).widthSpec, 40);
    EXPECT_EQ(t.table->Column(1).widthSpec, 60) << "the column taking its place";
    // A list saved with more columns than the table has restores what fits.
    cColumnWidthList list;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(list.Add(10 + i, false), kNoErr);
    t.table->RestoreColumnWidths(list);
    EXPECT_EQ(t.table->Column(1).widthSpec, 11);
}

TEST(TableChanges, PastingNeedsTheSameShapeAndCopiesMakeTables) {
    Built t;
    t.Build({{"a", "b", "c"}, {"d", "e", "f"}});
    // The two indexes are opposite corners of a rectangle, not the ends of a run: in three
    // columns, 0 and 4 are row 0, column 0 and row 1, column 1, which gives "a b" over "d e".
    cTableElement* copy = CopyCellsToNewTable(*t.table, 0, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Shape(*copy), "a b|d e");
    // PasteCells answers kNoErr even when the shapes differ and leaves the target as it was; the
    // beep is the only signal, so the counter is compared.
    const std::int32_t beeps = BeepCount();
    EXPECT_EQ(t.table->PasteCells(*copy, 0, 5), kNoErr);
    EXPECT_EQ(BeepCount(), beeps + 1) << "2 x 2 into 2 x 3";
    EXPECT_EQ(Shape(*t.table), "a b c|d e f");
    cTableChangeRecord paste(kChangePasteCells, 0);
    // Corners 1 and 5 enclose columns 1 and 2 of both rows, which is 2 x 2 like the copy, so b, c,
    // e and f are overwritten.
    paste.SetCellRange(1, 5);
    paste.table = copy;
    EXPECT_EQ(t.table->ApplyChange(paste), kNoErr);
    EXPECT_EQ(Shape(*t.table), "a a b|d d e");
    EXPECT_EQ(t.table->CellSelection().first, 1);
}

} // namespace
