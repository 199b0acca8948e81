// The table's change records: applying them, and the records that undo them.
#include <algorithm>
#include <new>

#include "elements/table_changes.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "engine/text_style.h"
#include "toolbox/memory.h"

// The record owns its saved widths and both attached changes; the table it carries is released,
// not deleted.
cTableChangeRecord::~cTableChangeRecord() {
    delete savedWidths;
    if (table) table->Release();
    delete styleChange;
    delete formatChange;
}

// Saves the widths as specified, not as laid out, for RestoreColumnWidths. The caller owns the
// list; a list that could not be filled completely is deleted, so null is the one sign of failure.
cColumnWidthList* cTableElement::SaveColumnWidths() const {
    if (!AllocationAllowed()) return nullptr;
    auto* list = new (std::nothrow) cColumnWidthList;
    if (!list) return nullptr;
    list->SetTableWidth(width_, widthPercent_ != 0);
    for (std::int32_t c = 0; c < ColumnCount(); ++c) {
        if (list->Add(Column(c).widthSpec, Column(c).percent != 0) != kNoErr) {
            delete list;
            return nullptr;
        }
    }
    return list;
}

void cTableElement::RestoreColumnWidths(const cColumnWidthList& list) {
    std::int32_t width = 0;
    bool percent = false;
    if (list.GetTableWidth(&width, &percent)) {
        width_ = width;
        widthPercent_ = percent ? 1 : 0;
    }
    // A list from a table of another shape restores the columns both have.
    const std::int32_t count = std::min(list.Count(), ColumnCount());
    for (std::int32_t c = 0; c < count; ++c) {
        Column(c).widthSpec = list.Get(c, &percent);
        Column(c).percent = percent ? 1 : 0;
    }
}

std::int32_t cTableElement::GetColumnWidthSpec(std::int32_t column, bool* automatic,
                                               bool* percent) const {
    const cTableColumn& c = Column(column);
    if (c.widthSpec > 0) {
        *automatic = false;
        *percent = c.percent != 0;
        return c.widthSpec;
    }
    *automatic = true;
    *percent = false;
    // Without a specified width the answer is the laid-out one less the inset on both sides: a
    // width of 54 with inset 2 gives 50.
    return c.width - 2 * GetCellInset();
}

std::int32_t cTableElement::GetRowHeightSpec(std::int32_t row, bool* automatic) const {
    const cTableRow& r = Row(row);
    if (r.heightSpec > 0) {
        *automatic = false;
        return r.heightSpec;
    }
    *automatic = true;
    return r.height - 2 * GetCellInset();
}

cTableChangeRecord* cTableElement::MakeSizeRecord(FourCC kind, std::int32_t cell) const {
    if (!AllocationAllowed()) return nullptr;
    auto* record = new (std::nothrow) cTableChangeRecord(kind, 0);
    if (!record) return nullptr;
    if (kind == kChangeColumnSize || kind == kChangeRowSize) {
        // A column or row size is recorded through a cell in it, so the index must be valid. A
        // table size needs no cell and comes here with -1.
        if (cell < 0 || cell >= CellCount()) {
            delete record;
            return nullptr;
        }
        record->SetCell(cell);
        bool automatic = false, percent = false;
        const std::int32_t w = GetColumnWidthSpec(ColumnOf(cell), &automatic, &percent);
        record->SetCellWidth(automatic, w, percent);
        const std::int32_t h = GetRowHeightSpec(RowOf(cell), &automatic);
        record->SetCellHeight(automatic, h);
    } else {
        record->SetCell(cell);
        record->SetWidth(width_ <= 0, width_, widthPercent_ != 0);
        record->SetHeight(height_ <= 0, height_, heightPercent_ != 0);
    }
    // Every size record carries the column widths, whichever edge was moved. One that cannot get
    // them is dropped, not returned half filled.
    record->savedWidths = SaveColumnWidths();
    if (!record->savedWidths) {
        delete record;
        return nullptr;
    }
    return record;
}

cChangeRecord* cTableElement::MakeResizeRecord(void* state) {
    // No state: the whole table was resized through its handles.
    const auto* resize = static_cast<const cTableResize*>(state);
    if (!resize) return MakeSizeRecord(kChangeTableSize, -1);
    if (resize->edge == cTableResize::kColumnEdge)
        return MakeSizeRecord(kChangeColumnSize, resize->cell);
    if (resize->edge == cTableResize::kRowEdge) return MakeSizeRecord(kChangeRowSize, resize->cell);
    return MakeSizeRecord(kChangeTableSize, -1);
}

ResultCode cTableElement::ApplyChange(const cChangeRecord& record) {
    // The cells' own edits are part of this change: other views replay the
    // change itself, not them.
    cEditListener* listener = GetEditListener();
    SetEditListener(nullptr);
    ResultCode r = kNoErr;
    const FourCC kind = record.kind;
    const auto* table = dynamic_cast<const cTableChangeRecord*>(&record);
    if (IsStyleChangeKind(kind)) {
        // The previous state is kept and put back, not simply set to true, so a caller that had
        // already turned redrawing off finds it still off.
        const bool redraw = SetRedrawEnabled(false);
        for (std::int32_t i = 0; i < CellCount() && r == kNoErr; ++i) {
            cFlowEngine* engine = Cell(i).engine;
            if (!engine) continue;
            engine->View()->SuspendUpdates();
            // The change covers the whole text of each cell that has an engine. The first failure
            // ends the loop, and the cells before it keep their new style.
            r = engine->ApplyChange(cTextRange(0, engine->Text().Length()), record);
            engine->View()->ResumeUpdates();
        }
        SetRedrawEnabled(redraw);
    } else if (table && kind == kChangeTable) {
        r = ApplyTableAttrs(*table);
    } else if (table && kind == kChangeCell) {
        r = ApplyCellAttrs(*table);
    } else if (table && kind == kChangeTableLayout) {
        r = ApplyLayoutChange(*table);
    } else if (table && kind == kChangeTableSize) {
        ApplyTableSize(*table, true);
    } else if (table && (kind == kChangeColumnSize || kind == kChangeRowSize)) {
        ApplyLineSize(*table, -1, true, true, true);
    } else if (table && (kind == kChangeCellText || kind == kChangeClearCells)) {
        r = ApplyToSelectedCells(*table);
    } else if (table && kind == kChangePasteCells) {
        // A paste needs the source table in the record. Only when it succeeds is the table laid
        // out again and the range from first to last selected.
        r = table->table ? PasteCells(*table->table, table->first, table->last) : kParamErr;
        if (r == kNoErr) {
            Relayout(true, true, false);
            MarkLayoutDirty(false);
            SetCellSelection(table->first, table->last, false);
        }
    } else {
        r = cFlowHostElement::ApplyChange(record);
    }
    // Reached on failure as well. A return from inside the chain above would leave the table
    // without its listener.
    SetEditListener(listener);
    return r;
}

namespace {

// True when no span touches the row. A cell without an engine is covered by another, which also
// rules out spans across columns, and a cell must not reach into the next row once its span is
// clamped. With `empty`, each cell must also hold no text or just the placeholder.
bool RowIsPlain(const cTableElement& t, std::int32_t row, bool empty) {
    for (std::int32_t c = 0; c < t.ColumnCount(); ++c) {
        const cTableCell& cell = t.Cell(row * t.ColumnCount() + c);
        if (!cell.engine || t.ClampRowSpan(cell.rowSpan, row) > 1) return false;
        if (empty && cell.engine->Text().Length() > 0 &&
            !(cell.engine->Text().Length() == 1 && cell.engine->Text().ByteAt(0) == kCellPlaceholder))
            return false;
    }
    return true;
}

// The same test down a column: covered cells and spans into the next column fail it.
bool ColumnIsPlain(const cTableElement& t, std::int32_t column, bool empty) {
    for (std::int32_t r = 0; r < t.RowCount(); ++r) {
        const cTableCell& cell = t.Cell(r * t.ColumnCount() + column);
        if (!cell.engine || t.ClampColSpan(cell.colSpan, column) > 1) return false;
        if (empty && cell.engine->Text().Length() > 0 &&
            !(cell.engine->Text().Length() == 1 && cell.engine->Text().ByteAt(0) == kCellPlaceholder))
            return false;
    }
    return true;
}

} // namespace

// Finds the single opposite operation that undoes a layout change, or returns null when there is
// none. It must run before the change, as it reads the present grid, but the cell it records is an
// index in the grid as it will be afterwards.
cTableChangeRecord* cTableElement::MakeLayoutUndo(const cTableChangeRecord& record) const {
    const std::int32_t op = record.operation;
    const std::int32_t columns = ColumnCount();
    if (columns == 0 || record.first < 0 || record.last < 0) return nullptr;
    // A deletion can be undone only when it was asked for through one cell, since the undo puts
    // back one row or column.
    if ((op == kDeleteRows || op == kDeleteColumns) && record.first != record.last) return nullptr;
    std::int32_t cell = (op == kInsertRowAbove || op == kInsertColumnLeft) ? record.first : record.last;
    if (cell >= CellCount()) return nullptr;
    std::int32_t undo = -1;
    switch (op) {
    case kInsertRowBelow:
    case kInsertRowAbove: {
        std::int32_t row = RowOf(cell);
        if (op == kInsertRowBelow) {
            ++row;
            // Moves the index into the new row: with 3 columns, inserting below cell 4 puts the
            // new row at cells 6 to 8, and the undo deletes the row of cell 7. Inserting above
            // needs no shift, as the new row takes over the old index.
            cell += columns;
        }
        // The new row lies where `row` is now; its neighbours decide whether
        // it would be plain.
        if (row > 0 && row < RowCount()) {
            if (!RowIsPlain(*this, row, false)) return nullptr;
        }
        undo = kDeleteRows;
        break;
    }
    case kInsertColumnRight:
    case kInsertColumnLeft: {
        const std::int32_t row = RowOf(cell);
        // Each row above gains one cell, so the index grows by the row number. With 3 columns,
        // cell 4 in row 1 becomes 5, which is the new column after an insert to the left; an
        // insert to the right lies one further, at 6.
        cell += row;
        if (op == kInsertColumnRight) ++cell;
        const std::int32_t column = ColumnOf(cell) + (op == kInsertColumnRight ? 1 : 0);
        if (column > 0 && column < columns) {
            if (!ColumnIsPlain(*this, column, false)) return nullptr;
        }
        undo = kDeleteColumns;
        break;
    }
    case kDeleteRows: {
        const std::int32_t row = RowOf(cell);
        // Undoing a deletion inserts a blank row, so one that holds text or is part of a span
        // cannot be brought back this way.
        if (!RowIsPlain(*this, row, true)) return nullptr;
        if (row == RowCount() - 1 && row > 0) {
            undo = kInsertRowBelow;
            // After the last row is gone its index no longer exists, so the undo inserts below the
            // row before it. For other rows the following one moves up to the same index, and the
            // undo inserts above that.
            cell -= columns;
        } else {
            undo = kInsertRowAbove;
        }
        break;
    }
    case kDeleteColumns: {
        const std::int32_t column = ColumnOf(cell);
        if (!ColumnIsPlain(*this, column, true)) return nullptr;
        const std::int32_t row = RowOf(cell);
        // Each row above loses one cell. With 3 columns, deleting at cell 4 gives 3, the cell that
        // moves into its place, and the undo inserts to its left. Deleting the last column at cell
        // 5 gives 4 and then 3, the cell now at the end of row 1, and the undo inserts to its
        // right.
        cell -= row;
        if (column == columns - 1 && column > 0) {
            undo = kInsertColumnRight;
            cell -= 1;
        } else {
            undo = kInsertColumnLeft;
        }
        break;
    }
    default:
        return nullptr;
    }
    if (!AllocationAllowed()) return nullptr;
    auto* out = new (std::nothrow) cTableChangeRecord(record.kind, 0);
    if (!out) return nullptr;
    out->operation = undo;
    out->SetCell(cell);
    // Widths are saved only when some column is a percentage and the undo adds or removes a
    // column; if they cannot be saved there is no undo record.
    if (percentColumns_ > 0 &&
        (undo == kInsertColumnRight || undo == kInsertColumnLeft || undo == kDeleteColumns)) {
        out->savedWidths = SaveColumnWidths();
        if (!out->savedWidths) {
            delete out;
            return nullptr;
        }
    }
    return out;
}

cChangeRecord* cTableElement::GetChangeRecord(const cChangeRecord& kind) {
    const auto* record = dynamic_cast<const cTableChangeRecord*>(&kind);
    const FourCC k = kind.kind;
    if (record && k == kChangeTableLayout) return MakeLayoutUndo(*record);
    if (record && (k == kChangeTableSize || k == kChangeColumnSize || k == kChangeRowSize))
        return MakeSizeRecord(k, record->first);
    if (record && k == kChangeTable) {
        // Fewer rows or columns, or a caption taken away, would lose cells or text that this
        // record has no room for, so such a change gets none. Growing is fine: the old counts are
        // enough to go back.
        if (record->rows < RowCount() || record->columns < ColumnCount()) return nullptr;
        if (caption_ && !record->captionPresent) return nullptr;
        if (!AllocationAllowed()) return nullptr;
        auto* out = new (std::nothrow) cTableChangeRecord(kChangeTable, 0);
        if (!out) return nullptr;
        out->rows = RowCount();
        out->columns = ColumnCount();
        out->border = border_;
        out->padding = padding_;
        out->spacing = spacing_;
        out->SetTableColor(color_);
        out->SetWidth(width_ <= 0, width_, widthPercent_ != 0);
        out->SetHeight(height_ <= 0, height_, heightPercent_ != 0);
        out->captionPresent = caption_ != nullptr;
        out->captionPlacement = captionBelow_;
        return out;
    }
    if (record && k == kChangeCell) {
        if (record->first != record->last || record->first < 0 || record->first >= CellCount())
            return nullptr;
        const std::int32_t index = record->first;
        const cTableCell& cell = Cell(index);
        std::int32_t span = 0;
        // A change that alters the span in effect has no undo here. Both sides are clamped before
        // they are compared, and a span of 0 counts as 1, so a differing number with the same
        // effect still gets a record.
        if (record->GetRowSpan(&span) &&
            ClampRowSpan(std::max(span, 1), RowOf(index)) != ClampRowSpan(cell.rowSpan, RowOf(index)))
            return nullptr;
        if (record->GetColSpan(&span) &&
            ClampColSpan(std::max(span, 1), ColumnOf(index)) != ClampColSpan(cell.colSpan, ColumnOf(index)))
            return nullptr;
        if (!AllocationAllowed()) return nullptr;
        auto* out = new (std::nothrow) cTableChangeRecord(kChangeCell, 0);
        if (!out) return nullptr;
        out->SetCell(index);
        out->SetHeader(cell.header != 0);
        out->SetAlign(cell.align);
        out->SetVAlign(cell.valign);
        out->SetCellColor(cell.color);
        out->SetNoWrap(cell.noWrap != 0);
        out->SetRowSpan(ClampRowSpan(cell.rowSpan, RowOf(index)));
        out->SetColSpan(ClampColSpan(cell.colSpan, ColumnOf(index)));
        const cTableColumn& column = Column(ColumnOf(index));
        // Width and height belong to the cell's column and row, so the record takes them from
        // there; a value of 0 or less is recorded as automatic.
        out->SetCellWidth(column.widthSpec <= 0, column.widthSpec, column.percent != 0);
        const cTableRow& row = Row(RowOf(index));
        out->SetCellHeight(row.heightSpec <= 0, row.heightSpec);
        return out;
    }
    // Only kinds not handled above get here. A null from one of the branches is final and is not
    // passed on to the base class.
    return cFlowHostElement::GetChangeRecord(kind);
}
