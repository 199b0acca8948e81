// Structure and cell changes: grid size, sizes, cell attributes and spans,
// inserting and deleting rows and columns, the text of selected cells,
// pasting cells and copying them into a new table. Spans are kept by their
// origin cells: after every structural step the covered cells are derived
// again from the origins (RederiveSpans), so that the grid stays rows x
// columns with every covered cell carrying the rest of its span.
#include <algorithm>
#include <new>
#include <vector>

#include "elements/table_changes.h"
#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"
#include "engine/text_style.h"
#include "toolbox/app_services.h"
#include "toolbox/memory.h"

namespace {

// Applies edits to a grid whose cells lie in one array, row after row, where a cell that owns text
// has an engine and a cell covered by a span has none. The Apply methods take a change record,
// turn its first and last cell into a rectangle, change cells or structure there, and finish with
// one Relayout and MarkLayoutDirty. Row and column steps only patch entries and spans, so the grid
// is consistent again only once RederiveSpans has run. Nested() points at one of the engines owned
// here and has to be moved off an engine before that engine is deleted.
void RangeBounds(const cTableElement& t, std::int32_t first, std::int32_t last, std::int32_t* r0,
                 std::int32_t* r1, std::int32_t* c0, std::int32_t* c1) {
    *r0 = std::min(t.RowOf(first), t.RowOf(last));
    *r1 = std::max(t.RowOf(first), t.RowOf(last));
    *c0 = std::min(t.ColumnOf(first), t.ColumnOf(last));
    *c1 = std::max(t.ColumnOf(first), t.ColumnOf(last));
}

// Gives the whole text of an engine one alignment. A negative value, which cells and rows use for
// "not set", becomes 0 because the format field is unsigned. Updates are suspended around the
// change and resumed on failure too.
ResultCode SetWholeAlignment(cFlowEngine* engine, std::int32_t alignment) {
    cBlockFormat format;
    InitBlockFormat(&format, kFormatAlignment);
    format.alignment = static_cast<std::uint8_t>(alignment < 0 ? 0 : alignment);
    engine->View()->SuspendUpdates();
    const ResultCode r = engine->SetBlockFormat(cTextRange(0, engine->Text().Length()), format);
    engine->View()->ResumeUpdates();
    return r;
}

} // namespace

// ------------------------------------------------------------ spans

std::int32_t cTableElement::OriginOf(std::int32_t index) const {
    // An origin is the top left cell of its span, so it never has a higher index than the cells it
    // covers, and searching backwards from the cell is enough. A cell with an engine is found at
    // once as its own origin. The result depends on the stored spans, so callers ask before they
    // change the span concerned.
    const std::int32_t row = RowOf(index), column = ColumnOf(index);
    for (std::int32_t i = index; i >= 0; --i) {
        const cTableCell& cell = Cell(i);
        if (!cell.engine) continue;
        const std::int32_t r = RowOf(i), c = ColumnOf(i);
        if (c <= column && column < c + ClampColSpan(cell.colSpan, c) && r <= row &&
            row < r + ClampRowSpan(cell.rowSpan, r))
            return i;
    }
    // Reached when no stored span covers the cell, which can happen between a structural step and
    // RederiveSpans. Callers test for a negative result.
    return -1;
}

// Rebuilds the covered cells in two passes: claim() hands out the grid to origins and trims their
// spans, then each cell is made to agree with its owner. The cell given as priority keeps its span
// where it collides with others; -1 means no cell is preferred. An error leaves the cells after
// the failing one not yet adjusted.
ResultCode cTableElement::RederiveSpans(std::int32_t priority) {
    const std::int32_t rows = RowCount(), columns = ColumnCount();
    if (rows == 0 || columns == 0) return kNoErr;
    // Which origin covers each cell: the changed cell first, then the
    // others in index order; a later span that would overlap is cut short.
    std::vector<std::int32_t> owner(static_cast<std::size_t>(CellCount()), -1);
    // Must only be called for a cell nobody owns yet. The indexes into owner are not checked here,
    // so the clamped spans have to end inside the grid.
    auto claim = [&](std::int32_t origin) {
        cTableCell& o = Cell(origin);
        const std::int32_t r = RowOf(origin), c = ColumnOf(origin);
        std::int32_t rs = ClampRowSpan(o.rowSpan, r), cs = ClampColSpan(o.colSpan, c);
        // Cut to what is still free: the first row decides the width, the
        // rows below stop at the first that is not free.
        std::int32_t width = 0;
        while (width < cs && owner[static_cast<std::size_t>(r * columns + c + width)] == -1)
            ++width;
        // The trimmed width has to be settled before the rows below are tested. Example with three
        // columns: cell 0 asks for a colSpan of 3 but cell 1 was claimed first, so width stops at
        // 1 and cell 0 becomes one column wide.
        cs = std::max(width, 1);
        std::int32_t height = 1;
        for (; height < rs; ++height) {
            bool free = true;
            for (std::int32_t k = 0; k < cs && free; ++k)
                free = owner[static_cast<std::size_t>((r + height) * columns + c + k)] == -1;
            if (!free) break;
        }
        rs = height;
        // The trimmed span is written back to the origin, since the second pass and later calls of
        // OriginOf read it from there.
        o.rowSpan = rs;
        o.colSpan = cs;
        for (std::int32_t i = 0; i < rs; ++i)
            for (std::int32_t k = 0; k < cs; ++k)
                owner[static_cast<std::size_t>((r + i) * columns + c + k)] = origin;
    };
    // Claiming the changed cell first lets a widened span take over neighbours that come before it
    // in the later loop or would otherwise hold their place.
    if (priority >= 0 && priority < CellCount() && Cell(priority).engine) claim(priority);
    // A cell that has an engine but was already claimed by another origin is passed over here; the
    // next loop then frees it together with its text.
    for (std::int32_t i = 0; i < CellCount(); ++i)
        if (owner[static_cast<std::size_t>(i)] == -1 && Cell(i).engine) claim(i);
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        cTableCell& cell = Cell(i);
        const std::int32_t origin = owner[static_cast<std::size_t>(i)];
        if (origin == i) continue;
        if (origin >= 0) {
            // Covered: no engine, the rest of the origin's span.
            FreeCell(&cell);
            const cTableCell& o = Cell(origin);
            // Example: an origin at row 0, column 0 with rowSpan 2 and colSpan 3 gives the cell at
            // row 1, column 2 a rowSpan of 2 - 1 = 1 and a colSpan of 3 - 2 = 1.
            cell.rowSpan = o.rowSpan - (RowOf(i) - RowOf(origin));
            cell.colSpan = o.colSpan - (ColumnOf(i) - ColumnOf(origin));
            continue;
        }
        // Left uncovered: a fresh cell of its own.
        cTableCell fresh;
        // The new entry is completed before the old one is freed, so a failure leaves the old cell
        // as it was. A cell gets here when a span shrank or moved away from it, for instance after
        // a colSpan went from 2 to 1.
        if (const ResultCode r = InitCellEntry(&fresh, true, true); r != kNoErr) return r;
        FreeCell(&cell);
        cell = fresh;
        ApplyRowDefaults(cell.engine, i);
        owner[static_cast<std::size_t>(i)] = i;
    }
    return kNoErr;
}

// Ignores spans below 1 and covered cells, whose spans are derived values. Passing the index as
// priority makes this cell win: growing it frees the cells it now covers, shrinking it gives the
// released positions fresh cells.
void cTableElement::SetRowSpan(std::int32_t index, std::int32_t span) {
    if (span < 1 || !Cell(index).engine) return;
    ClearCellSelection(true);
    Cell(index).rowSpan = span;
    static_cast<void>(RederiveSpans(index));
}

// Works as SetRowSpan does, but sideways: going from 1 to 2 frees the right neighbour's text, and
// a span of another cell that reaches into the claimed area is cut.
void cTableElement::SetColSpan(std::int32_t index, std::int32_t span) {
    if (span < 1 || !Cell(index).engine) return;
    ClearCellSelection(true);
    Cell(index).colSpan = span;
    static_cast<void>(RederiveSpans(index));
}

// ------------------------------------------------------------ "tabl"

ResultCode cTableElement::ResizeGrid(std::int32_t rows, std::int32_t columns) {
    // Room is checked for the final size before anything is touched, so this refusal leaves the
    // table unchanged.
    if (!HasRoomForGrid(*this, rows, columns)) return kMemFullErr;
    ClearCellSelection(true);
    // Rows and columns go from the end, and one of each always stays. The entry-level helpers are
    // used instead of DeleteRow and DeleteColumn so that spans are derived once, at the end, and
    // not after each step.
    while (RowCount() > rows && RowCount() > 1)
        DeleteRowEntries(RowCount() - 1);
    while (ColumnCount() > columns && ColumnCount() > 1)
        DeleteColumnCells(ColumnCount() - 1);
    while (RowCount() < rows)
        if (const ResultCode r = InsertRowAt(RowCount()); r != kNoErr) return r;
    while (ColumnCount() < columns)
        if (const ResultCode r = InsertColumnAt(ColumnCount()); r != kNoErr) return r;
    return RederiveSpans(-1);
}

// Order matters here: the inset and minCell_ come first because new rows and columns take their
// starting sizes from them, then the caption, the grid, and last the sizes and layout. An error
// from the caption or the grid returns before colour, size and layout are handled.
ResultCode cTableElement::ApplyTableAttrs(const cTableChangeRecord& record) {
    const std::int32_t oldInset = GetCellInset();
    border_ = std::max(0, record.border);
    spacing_ = std::max(0, record.spacing);
    padding_ = std::max(0, record.padding);
    // The inset depends on the values just stored. Existing engines keep their own view offset, so
    // each one has to be told; cells created later are not reached by this loop.
    if (GetCellInset() != oldInset) {
        cShortRect margins;
        GetNestedViewOffset(&margins);
        for (std::int32_t i = 0; i < CellCount(); ++i)
            if (Cell(i).engine) Cell(i).engine->View()->Metrics().SetViewOffset(margins);
    }
    // With an inset of 3 this gives 2 * 3 + 4 = 10, which InsertColumnEntries uses as the starting
    // width of a new column.
    minCell_ = 2 * GetCellInset() + 4;
    if (record.captionPresent) {
        // An existing caption keeps its text and only its placement changes below. A new one is
        // made by the builder, becomes the nested engine, and gets the same alignment value as
        // header cells.
        if (!caption_) {
            cTableBuilder builder;
            builder.Begin(this, false);
            cFlowEngine* engine = nullptr;
            cCaptionAttrs none(nullptr, false);
            if (record.captionPlacement == 1) none.align = 1;
            if (const ResultCode r = builder.AddCaption(&engine, &none); r != kNoErr) return r;
            builder.End();
            static_cast<void>(SetWholeAlignment(caption_, 2));
            SetNested(caption_);
        }
        captionBelow_ = record.captionPlacement ? 1 : 0;
    } else if (caption_) {
        if (Nested() == caption_) {
            // The caption is about to be deleted, so Nested() must stop pointing at it. It moves
            // to the first cell with an engine, or stays null if none is found.
            SetNested(nullptr);
            for (std::int32_t i = 0; i < CellCount(); ++i)
                if (Cell(i).engine) {
                    SetNested(Cell(i).engine);
                    break;
                }
        }
        delete caption_;
        caption_ = nullptr;
        delete captionExtras_;
        captionExtras_ = nullptr;
    }
    // A record asking for zero or fewer rows or columns still leaves a grid of 1 x 1.
    if (const ResultCode r = ResizeGrid(std::max(1, record.rows), std::max(1, record.columns));
        r != kNoErr)
        return r;
    SetTableColor(record.tableColor);
    // Called without relayout because the full layout follows directly. It comes after ResizeGrid
    // so that saved column widths are restored onto the final set of columns.
    ApplyTableSize(record, false);
    Relayout(true, true, false);
    MarkLayoutDirty(false);
    return kNoErr;
}

// A size that is not positive is stored as 0 and also clears its percent flag, so a flag is never
// set without a size.
void cTableElement::ApplyTableSize(const cTableChangeRecord& record, bool relayout) {
    width_ = record.width > 0 ? record.width : 0;
    widthPercent_ = record.width > 0 && record.widthPercent ? 1 : 0;
    height_ = record.height > 0 ? record.height : 0;
    heightPercent_ = record.height > 0 && record.heightPercent ? 1 : 0;
    if (record.savedWidths) RestoreColumnWidths(*record.savedWidths);
    if (relayout) {
        Relayout(true, true, false);
        MarkLayoutDirty(false);
    }
}

// Width belongs to the cell's whole column and height to its whole row, so the last cell applied
// decides for the line. A negative cell means the record's first one; an index outside the grid is
// ignored.
void cTableElement::ApplyLineSize(const cTableChangeRecord& record, std::int32_t cell,
                                  bool doWidth, bool doHeight, bool relayout) {
    if (cell < 0) cell = record.first;
    if (cell < 0 || cell >= CellCount()) return;
    if (doWidth) {
        cTableColumn& column = Column(ColumnOf(cell));
        column.widthSpec = record.cellWidth > 0 ? record.cellWidth : 0;
        column.percent = record.cellWidth > 0 && record.cellWidthPercent ? 1 : 0;
        // Only measured here when the layout follows at once. With relayout false the caller does
        // both, as ApplyCellChange measures at its end and ApplyCellAttrs lays out after the loop.
        if (relayout) MeasureCell(cell);
    }
    if (doHeight) Row(RowOf(cell)).heightSpec = record.cellHeight > 0 ? record.cellHeight : 0;
    if (record.savedWidths) RestoreColumnWidths(*record.savedWidths);
    if (relayout) {
        Relayout(true, true, false);
        MarkLayoutDirty(false);
    }
}

// ------------------------------------------------------------ "cell"

void cTableElement::SetCellAlign(std::int32_t index, std::int32_t alignment) {
    // -1 in the cell stands for "same as the row". If the row has 2 and the cell is set to 2, the
    // cell stores -1, while its text is still given the actual value 2.
    const std::int32_t rowAlign = Row(RowOf(index)).align;
    Cell(index).align = static_cast<std::int8_t>(alignment == rowAlign ? -1 : alignment);
    if (cFlowEngine* engine = Cell(index).engine)
        static_cast<void>(SetWholeAlignment(engine, alignment));
}

// The flag is stored for covered cells as well, but only a cell with an engine has text to change.
// The change record names just the bold bit, to be added or removed, and the alignment becomes 2
// for a header and 0 otherwise.
void cTableElement::SetHeaderCell(std::int32_t index, bool header) {
    Cell(index).header = header ? 1 : 0;
    cFlowEngine* engine = Cell(index).engine;
    if (!engine) return;
    cStyleChangeRecord bold(kChangeFace, header ? kFaceAddBits : kFaceRemoveBits);
    bold.Style().SetStyleBits(kStyleB);
    engine->View()->SuspendUpdates();
    static_cast<void>(engine->ApplyChange(cTextRange(0, engine->Text().Length()), bold));
    engine->View()->ResumeUpdates();
    static_cast<void>(SetWholeAlignment(engine, header ? 2 : 0));
}

// Applies only the attributes the record reports as present; each getter's result says whether its
// value counts. No layout is done here, just the measuring of this cell.
void cTableElement::ApplyCellChange(const cTableChangeRecord& record, std::int32_t index) {
    cTableCell& cell = Cell(index);
    std::int32_t value = 0;
    bool flag = false;
    if (record.GetAlign(&value) && value != cell.align) SetCellAlign(index, value);
    if (record.GetVAlign(&value)) {
        // As with the horizontal alignment, a value equal to the row's is kept as -1.
        const std::int32_t rowV = Row(RowOf(index)).valign;
        cell.valign = static_cast<std::int8_t>(value == rowV ? -1 : value);
    }
    cRgbColor color;
    if (record.GetCellColor(&color)) SetCellColor(index, color);
    if (record.GetNoWrap(&flag)) {
        cell.noWrap = flag ? 1 : 0;
        if (cell.engine) cell.engine->Lines().SetWrap(flag);
    }
    if (record.GetHeader(&flag) && flag != (cell.header != 0)) SetHeaderCell(index, flag);
    bool automatic = false;
    const bool width = record.GetCellWidth(&value, &automatic, &flag);
    const bool height = record.GetCellHeight(&value, &automatic);
    if (width || height) ApplyLineSize(record, index, width, height, false);
    // Spans come after the other attributes because they run RederiveSpans, which may free or
    // create neighbouring cells. This cell keeps its engine, being the priority cell.
    if (record.GetRowSpan(&value)) SetRowSpan(index, std::max(1, value));
    if (record.GetColSpan(&value)) SetColSpan(index, std::max(1, value));
    MeasureCell(index);
}

ResultCode cTableElement::ApplyCellAttrs(const cTableChangeRecord& record) {
    if (record.first < 0 || record.first >= CellCount() || record.last < 0 ||
        record.last >= CellCount())
        return kParamErr;
    std::int32_t r0, r1, c0, c1;
    RangeBounds(*this, record.first, record.last, &r0, &r1, &c0, &c1);
    for (std::int32_t r = r0; r <= r1; ++r)
        for (std::int32_t c = c0; c <= c1; ++c) {
            const std::int32_t index = r * ColumnCount() + c;
            // The engine is tested anew for each cell, since an earlier one may have covered it in
            // the meantime. Setting colSpan 2 on four cells in a row widens the first, which
            // covers the second, and then the third, which covers the fourth.
            if (Cell(index).engine) ApplyCellChange(record, index);
        }
    Relayout(true, true, false);
    MarkLayoutDirty(false);
    return kNoErr;
}

// ------------------------------------------------------------ rows and columns

ResultCode cTableElement::InsertRowAt(std::int32_t row) {
    // Adds the row entry and then one cell with its own engine per column, even where a span runs
    // through. The caller must run RederiveSpans afterwards. Example: a rowSpan of 2 starts in row
    // 0 and a row is inserted at 1; the span then covers the new row, and the old row 1, now row
    // 2, gets a fresh cell.
    cTableRow entry{};
    entry.height = 2 * GetCellInset() + 12;
    entry.color = kUnsetColor;
    entry.align = -1;
    entry.valign = -1;
    if (!rows_.Insert(row, &entry, 1)) return kMemFullErr;
    const std::int32_t columns = ColumnCount();
    for (std::int32_t c = 0; c < columns; ++c) {
        cTableCell cell;
        if (const ResultCode r = InitCellEntry(&cell, true, true); r != kNoErr) return r;
        if (!cells_.Insert(row * columns + c, &cell, 1)) {
            // The array did not take the entry, so its engine still belongs to this function.
            delete cell.engine;
            return kMemFullErr;
        }
    }
    // A span crossing the new row keeps its number of rows.
    return kNoErr;
}

ResultCode cTableElement::InsertColumnAt(std::int32_t column) {
    if (const ResultCode r = InsertColumnEntries(column, 1); r != kNoErr) return r;
    // Read after the column entry was added, so it is the new count. Working from the top down,
    // the rows above already have their extra cell: in a 2 x 2 grid with a new column 1, the cells
    // go in at 1 and then at 4.
    const std::int32_t columns = ColumnCount();
    for (std::int32_t r = 0; r < RowCount(); ++r) {
        cTableCell cell;
        if (const ResultCode code = InitCellEntry(&cell, true, true); code != kNoErr) return code;
        if (!cells_.Insert(r * columns + column, &cell, 1)) {
            delete cell.engine;
            return kMemFullErr;
        }
        ApplyRowDefaults(cell.engine, r * columns + column);
    }
    return kNoErr;
}

// Removes a row without deriving the covered cells again; DeleteRow and ResizeGrid do that
// afterwards. Spans are corrected first, while all cells are still at their old indexes, then the
// cells, the row entry and its kept tags are dealt with.
void cTableElement::DeleteRowEntries(std::int32_t row) {
    const std::int32_t columns = ColumnCount();
    for (std::int32_t c = 0; c < columns; ++c) {
        const std::int32_t index = row * columns + c;
        cTableCell& cell = Cell(index);
        if (cell.engine && ClampRowSpan(cell.rowSpan, row) > 1 && row + 1 < RowCount()) {
            // The span goes on from the cell below.
            cTableCell& below = Cell(index + columns);
            cTableCell fresh;
            if (InitCellEntry(&fresh, true, true) == kNoErr) {
                // The cell below becomes the new origin with one row less, so a rowSpan of 3 goes
                // on as 2. Its text starts out empty, as the deleted origin's text goes with the
                // row.
                fresh.rowSpan = cell.rowSpan - 1;
                fresh.colSpan = cell.colSpan;
                FreeCell(&below);
                below = fresh;
            }
        } else if (!cell.engine) {
            // A covered cell: its span loses the row, once per span.
            const std::int32_t origin = OriginOf(index);
            // Counting only in the origin's own column keeps a span two columns wide from losing
            // two rows. An origin in the deleted row itself is left alone, since it disappears.
            if (origin >= 0 && ColumnOf(origin) == c && RowOf(origin) < row) --Cell(origin).rowSpan;
        }
    }
    for (std::int32_t c = columns - 1; c >= 0; --c)
        FreeCell(&Cell(row * columns + c));
    cells_.Remove(row * columns, columns);
    delete Row(row).extras;
    // Kept tags of a deleted row go with the row that takes its place.
    cAttrList* raw = Row(row).rawItems;
    rows_.Remove(row, 1);
    if (raw) {
        // After the removal this index names the row that followed. If the deleted row was the
        // last, the tags move to the trailing list.
        cAttrList** next = row < RowCount() ? &Row(row).rawItems : &trailingRaw_;
        // They stood before the next row's own: they stay in front.
        if (*next) {
            for (std::int32_t i = 0; i < (*next)->Count(); ++i) {
                const char* name = nullptr;
                const char* value = nullptr;
                (*next)->Get(i, &name, &value);
                static_cast<void>(raw->Add(name, nullptr, -1, 0, true));
            }
            delete *next;
        }
        *next = raw;
    }
}

// The column counterpart of DeleteRowEntries: an origin in this column passes its span to the cell
// on its right with one column less, and a span starting further left is shortened once, in its
// origin's row.
void cTableElement::DeleteColumnCells(std::int32_t column) {
    const std::int32_t columns = ColumnCount();
    for (std::int32_t r = 0; r < RowCount(); ++r) {
        const std::int32_t index = r * columns + column;
        cTableCell& cell = Cell(index);
        if (cell.engine && ClampColSpan(cell.colSpan, column) > 1) {
            cTableCell& right = Cell(index + 1);
            cTableCell fresh;
            if (InitCellEntry(&fresh, true, true) == kNoErr) {
                fresh.rowSpan = cell.rowSpan;
                fresh.colSpan = cell.colSpan - 1;
                FreeCell(&right);
                right = fresh;
            }
        } else if (!cell.engine) {
            const std::int32_t origin = OriginOf(index);
            if (origin >= 0 && RowOf(origin) == r && ColumnOf(origin) < column)
                --Cell(origin).colSpan;
        }
    }
    // From the bottom up, so that indexes worked out with the old column count stay right. In a 2
    // x 3 grid, deleting column 1 removes index 4 and then 1; the other way round, index 4 would
    // already name a different cell.
    for (std::int32_t r = RowCount() - 1; r >= 0; --r) {
        FreeCell(&Cell(r * columns + column));
        cells_.Remove(r * columns + column, 1);
    }
    // The column entry goes last, because the loops above still turn indexes into rows and columns
    // of the old grid.
    DeleteColumnEntries(column, 1);
}

// Does nothing for the last remaining row, so a table never becomes empty this way.
void cTableElement::DeleteRow(std::int32_t row) {
    if (RowCount() <= 1) return;
    DeleteRowEntries(row);
    static_cast<void>(RederiveSpans(-1));
}

void cTableElement::DeleteColumn(std::int32_t column) {
    if (ColumnCount() <= 1) return;
    DeleteColumnCells(column);
    static_cast<void>(RederiveSpans(-1));
}

// Adds column entries only; the cells are the caller's task. If one column or more has a percent
// width, each new column gets 2 percent, taken from the others so that the total is kept as far as
// they can pay.
ResultCode cTableElement::InsertColumnEntries(std::int32_t at, std::int32_t count) {
    const std::int32_t old = ColumnCount();
    bool percent = false;
    for (std::int32_t c = 0; c < old; ++c)
        percent = percent || (Column(c).widthSpec > 0 && Column(c).percent);
    cTableColumn entry{};
    entry.width = minCell_;
    if (percent) {
        entry.widthSpec = 2;
        entry.percent = 1;
    }
    for (std::int32_t k = 0; k < count; ++k)
        if (!columns_.Insert(at + k, &entry, 1)) return kMemFullErr;
    if (!percent) return kNoErr;
    // The new columns' percent come from the column left of the insertion
    // point (at column 0 the one right of it), then the other neighbour,
    // then the percentage columns from the left.
    std::int32_t owed = 2 * count;
    // Takes what is owed from one column but leaves it at least 2 percent, and skips the new
    // columns and those without a percent width. Example: widths 3 and 97 with a new column
    // between them; the left pays 1, the right pays 1, and the result is 2, 2 and 96.
    auto pay = [&](std::int32_t c) {
        if (c < 0 || c >= ColumnCount() || (c >= at && c < at + count)) return;
        cTableColumn& col = Column(c);
        if (owed <= 0 || col.widthSpec <= 0 || !col.percent || col.widthSpec <= 2) return;
        const std::int32_t take = std::min(owed, col.widthSpec - 2);
        col.widthSpec -= take;
        owed -= take;
    };
    const std::int32_t left = at - 1, right = at + count;
    if (at > 0) {
        pay(left);
        pay(right);
    } else {
        pay(right);
    }
    for (std::int32_t c = 0; c < ColumnCount() && owed > 0; ++c)
        pay(c);
    return kNoErr;
}

// Adds up the percent of the columns before they are removed and gives it to a single remaining
// percent column. Deleting the middle one of 20, 30 and 50 leaves 20 and 80.
void cTableElement::DeleteColumnEntries(std::int32_t at, std::int32_t count) {
    std::int32_t freed = 0;
    for (std::int32_t k = 0; k < count && at + k < ColumnCount(); ++k) {
        const cTableColumn& col = Column(at + k);
        if (col.widthSpec > 0 && col.percent) freed += col.widthSpec;
    }
    columns_.Remove(at, std::min(count, ColumnCount() - at));
    if (freed == 0 || ColumnCount() == 0) return;
    auto isPercent = [&](std::int32_t c) {
        return c >= 0 && c < ColumnCount() && Column(c).widthSpec > 0 && Column(c).percent;
    };
    // After the removal, at names the former right neighbour, or lies past the end, in which case
    // the last column is tried. Next comes the left neighbour, then the first percent column from
    // the left. With none left, the freed percent is dropped.
    std::int32_t to = at >= ColumnCount() ? ColumnCount() - 1 : at;
    if (!isPercent(to)) to = (at > 0 && at < ColumnCount() && isPercent(at - 1)) ? at - 1 : -1;
    for (std::int32_t c = 0; to < 0 && c < ColumnCount(); ++c)
        if (isPercent(c)) to = c;
    if (to >= 0) Column(to).widthSpec += freed;
}

// Looks for a cell with an engine, starting with the index itself, first in the wanted direction
// and then in the other. An index outside the grid is pulled to its nearest end, so callers may
// pass a computed position unchecked.
std::int32_t cTableElement::FindOccupiedCell(std::int32_t index, bool forward) const {
    if (CellCount() == 0) return -1;
    index = std::clamp(index, 0, CellCount() - 1);
    for (std::int32_t i = index; i >= 0 && i < CellCount(); i += forward ? 1 : -1)
        if (Cell(i).engine) return i;
    for (std::int32_t i = index; i >= 0 && i < CellCount(); i += forward ? -1 : 1)
        if (Cell(i).engine) return i;
    return -1;
}

// Positions outside the grid and unknown operations end quietly with kNoErr. The selection is
// cleared in every case, as its cell indexes may not survive the change.
ResultCode cTableElement::ApplyLayoutChange(const cTableChangeRecord& record) {
    ClearCellSelection(true);
    const std::int32_t op = record.operation;
    if (ColumnCount() == 0 || RowCount() == 0 || record.first < 0 || record.last < 0 ||
        record.first >= CellCount() || record.last >= CellCount())
        return kNoErr;
    const std::int32_t reference =
        (op == kInsertRowAbove || op == kInsertColumnLeft) ? record.first : record.last;
    std::int32_t r0, r1, c0, c1;
    RangeBounds(*this, record.first, record.last, &r0, &r1, &c0, &c1);
    const std::int32_t columns = ColumnCount();
    ResultCode r = kNoErr;
    std::int32_t activate = -1;
    bool forward = true;
    switch (op) {
    case kDeleteRows:
        // The rows below move up after each deletion, so r0 is deleted again and again while k
        // only counts. The last row stays even if the whole table was selected.
        for (std::int32_t k = r0; k <= r1 && RowCount() > 1; ++k)
            DeleteRow(r0);
        // Prefers the cell above the deleted rows. With 3 columns and first at 7, which is row 2,
        // column 1, this gives 4, the same column in row 1. If only the top row was deleted, the
        // old index now names a cell that moved up.
        activate = r1 == 0 ? record.last : std::max(0, record.first - columns);
        forward = false;
        break;
    case kDeleteColumns: {
        for (std::int32_t k = c0; k <= c1 && ColumnCount() > 1; ++k)
            DeleteColumn(c0);
        activate = record.first - RowOf(record.first) - (c1 != 0 ? 1 : 0);
        forward = false;
        break;
    }
    case kInsertRowBelow:
    case kInsertRowAbove: {
        // Checked before the insertion, so running out of room here leaves the grid as it was.
        if (!HasRoomForGrid(*this, RowCount() + 1, columns)) return kMemFullErr;
        const std::int32_t row = RowOf(reference) + (op == kInsertRowBelow ? 1 : 0);
        r = InsertRowAt(row);
        if (r == kNoErr) r = RederiveSpans(-1);
        // The first cell of the new row may be covered by a span from above; FindOccupiedCell then
        // moves on to the nearest cell that can be edited.
        activate = row * columns;
        forward = op == kInsertRowBelow;
        break;
    }
    case kInsertColumnRight:
    case kInsertColumnLeft: {
        if (!HasRoomForGrid(*this, RowCount(), columns + 1)) return kMemFullErr;
        const std::int32_t column = ColumnOf(reference) + (op == kInsertColumnRight ? 1 : 0);
        r = InsertColumnAt(column);
        if (r == kNoErr) r = RederiveSpans(-1);
        activate = RowOf(reference) * ColumnCount() + column;
        forward = op == kInsertColumnRight;
        break;
    }
    default:
        return kNoErr;
    }
    if (r == kNoErr) {
        if (record.savedWidths) RestoreColumnWidths(*record.savedWidths);
        // The cell that was active may be gone, so another one is chosen. The layout below is done
        // even when the operation failed, since part of the change may already be in place.
        const std::int32_t found = FindOccupiedCell(activate, forward);
        if (found >= 0) SetActiveNestedEngine(Cell(found).engine, false);
    }
    Relayout(true, true, false);
    MarkLayoutDirty(false);
    return r;
}

// ------------------------------------------------------------ cell text

ResultCode cTableElement::ApplyToSelectedCells(const cTableChangeRecord& record) {
    if (record.first < 0 || record.last < 0 || record.first >= CellCount() ||
        record.last >= CellCount())
        return kParamErr;
    std::int32_t r0, r1, c0, c1;
    RangeBounds(*this, record.first, record.last, &r0, &r1, &c0, &c1);
    // Three uses share this loop: a style change, otherwise a format change, otherwise the text is
    // removed. The first error ends both loops, but the cell concerned still gets its updates
    // resumed and is measured.
    ResultCode r = kNoErr;
    for (std::int32_t row = r0; row <= r1 && r == kNoErr; ++row)
        for (std::int32_t c = c0; c <= c1 && r == kNoErr; ++c) {
            const std::int32_t index = row * ColumnCount() + c;
            cFlowEngine* engine = Cell(index).engine;
            if (!engine) continue;
            engine->View()->SuspendUpdates();
            const cTextRange whole(0, engine->Text().Length());
            if (record.styleChange)
                r = engine->ApplyChange(whole, *record.styleChange);
            else if (record.formatChange)
                r = engine->SetBlockFormat(whole, *record.formatChange);
            else {
                r = engine->Replace(whole, cInsertSpec());
                // Runs only after the text was really removed, so that a failed replacement is not
                // padded.
                if (r == kNoErr) PadEmptyCell(engine);
            }
            engine->View()->ResumeUpdates();
            MeasureCell(index);
        }
    Relayout(true, true, false);
    MarkLayoutDirty(false);
    // Selects the cells again after the layout, so a further command can act on the same range.
    SetCellSelection(record.first, record.last, false);
    return r;
}

// ------------------------------------------------------------ pasting and copying

ResultCode cTableElement::PasteCells(const cTableElement& source, std::int32_t first,
                                     std::int32_t last) {
    if (first < 0 || last < 0 || first >= CellCount() || last >= CellCount()) return kParamErr;
    std::int32_t r0, r1, c0, c1;
    RangeBounds(*this, first, last, &r0, &r1, &c0, &c1);
    // First pass, changing nothing: k walks through the source in index order beside the target
    // range. Each pair must agree on having an engine and on its clamped spans, so the paste never
    // has to alter the target's structure.
    std::int32_t k = 0;
    bool match = true;
    for (std::int32_t row = r0; row <= r1 && match; ++row)
        for (std::int32_t c = c0; c <= c1 && match; ++c, ++k) {
            const std::int32_t index = row * ColumnCount() + c;
            if (k >= source.CellCount()) {
                match = false;
                break;
            }
            const cTableCell& d = Cell(index);
            const cTableCell& s = source.Cell(k);
            match = (d.engine != nullptr) == (s.engine != nullptr) &&
                    ClampRowSpan(d.rowSpan, row) == source.ClampRowSpan(s.rowSpan, source.RowOf(k)) &&
                    ClampColSpan(d.colSpan, c) == source.ClampColSpan(s.colSpan, source.ColumnOf(k));
        }
    // The second test catches a source with more cells than the range. A mismatch is signalled by
    // the beep alone; the caller receives kNoErr.
    if (!match || k != source.CellCount()) {
        MessageBeep();
        return kNoErr;
    }
    k = 0;
    cShortRect margins;
    GetNestedViewOffset(&margins);
    for (std::int32_t row = r0; row <= r1; ++row)
        for (std::int32_t c = c0; c <= c1; ++c, ++k) {
            const std::int32_t index = row * ColumnCount() + c;
            const cTableCell& s = source.Cell(k);
            if (!s.engine) continue;
            // Cloned before the old engine is touched, so a failure keeps this cell's text. Cells
            // pasted before it remain pasted.
            cFlowEngine* clone = CloneNestedEngine(s.engine, false);
            if (!clone) return kMemFullErr;
            cTableCell& d = Cell(index);
            // The nested pointer has to move to the clone before the old engine is deleted.
            if (d.engine == Nested()) SetNested(clone);
            delete d.engine;
            d.engine = clone;
            d.color = s.color;
            d.noWrap = s.noWrap;
            d.header = s.header;
            d.align = s.align;
            d.valign = s.valign;
            d.minWidth = s.minWidth;
            d.maxWidth = s.maxWidth;
            Row(row).heightSpec = source.Row(source.RowOf(k)).heightSpec;
            SetCellColor(index, d.color);
            // The clone brings the source table's margins along, so it gets those of this table
            // before its lines are computed. Relayout is not called here and is left to the
            // caller.
            clone->View()->Metrics().SetViewOffset(margins);
            static_cast<void>(clone->Lines().RecalcAll());
        }
    return kNoErr;
}

// Builds a separate table from the rectangle between the two cells and returns it to the caller,
// who then owns it. The result is null for positions outside the table, for lack of memory, or if
// a builder step fails.
cTableElement* CopyCellsToNewTable(const cTableElement& table, std::int32_t first,
                                   std::int32_t last) {
    if (first < 0 || last < 0 || first >= table.CellCount() || last >= table.CellCount())
        return nullptr;
    if (!AllocationAllowed()) return nullptr;
    auto* copy = new (std::nothrow) cTableElement(nullptr);
    if (!copy) return nullptr;
    {
        cTableAttrs attrs(nullptr, false);
        table.GetAttrs(attrs);
        // The copy is usually only a part of the table, so the table's own width and height are
        // not carried over.
        attrs.width = attrs.height = -1;
        attrs.SetExtraAttrs(nullptr, false);
        copy->SetFromAttrs(attrs);
    }
    const std::int32_t r0 = std::min(table.RowOf(first), table.RowOf(last));
    const std::int32_t r1 = std::max(table.RowOf(first), table.RowOf(last));
    const std::int32_t c0 = std::min(table.ColumnOf(first), table.ColumnOf(last));
    const std::int32_t c1 = std::max(table.ColumnOf(first), table.ColumnOf(last));
    cTableBuilder builder;
    builder.Begin(copy, false);
    ResultCode r = kNoErr;
    for (std::int32_t row = r0; row <= r1 && r == kNoErr; ++row) {
        bool rowAdded = false;
        for (std::int32_t c = c0; c <= c1 && r == kNoErr; ++c) {
            const std::int32_t index = row * table.ColumnCount() + c;
            const cTableCell& cell = table.Cell(index);
            if (!cell.engine) continue;
            // A row is added only when its first cell with an engine turns up. A row that consists
            // of covered cells within the range therefore yields no row in the copy.
            if (!rowAdded) {
                cRowAttrs rowAttrs(nullptr, false);
                table.GetRowAttrs(row, rowAttrs);
                rowAttrs.SetExtraAttrs(nullptr, false);
                r = builder.AddRow(rowAttrs);
                rowAdded = true;
                if (r != kNoErr) break;
            }
            cCellAttrs attrs(nullptr, false);
            table.GetCellAttrs(index, attrs);
            attrs.SetExtraAttrs(nullptr, false);
            cFlowEngine* engine = copy->CloneNestedEngine(cell.engine, false);
            if (!engine) {
                r = kMemFullErr;
                break;
            }
            r = builder.AddCell(attrs, &engine);
            // The engine is deleted here only if the builder refused the cell; otherwise it
            // belongs to the copy.
            if (r != kNoErr) delete engine;
        }
    }
    if (r == kNoErr) r = builder.Finish();
    // End is called on success and failure alike, before the unfinished copy is released.
    builder.End();
    if (r != kNoErr) {
        copy->Release();
        return nullptr;
    }
    return copy;
}
