// Filling a table in reading order (cTableBuilder), walking it for the
// writer (cTableRowIter), and the tab-text import.
#include <algorithm>
#include <string>
#include <new>

#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"
#include "toolbox/memory.h"
#include "toolbox/stream.h"

namespace {

cTableRow NewRow(std::int32_t inset) {
    cTableRow row{};
    row.height = 2 * inset + 12;
    row.color = kUnsetColor;
    row.align = -1;
    row.valign = -1;
    return row;
}

} // namespace

// Sets up the state the other methods share. gridWidth_ is the column count of the finished rows,
// rowStart_ the index of the open row's first cell, position_ the next free column in that row,
// and current_ the index of the cell added last, or -1. A table with its own color counts as
// colored from the start, so Finish applies the cell colors.
void cTableBuilder::Begin(cTableElement* table, bool pad) {
    table_ = table;
    gridWidth_ = 0;
    position_ = 0;
    current_ = -1;
    rowStart_ = table->CellCount();
    rowSpansSeen_ = false;
    colorsSeen_ = !table->color_.IsUnset();
    pad_ = pad;
    pendingRaw_ = nullptr;
}

// When this fails, the engine and extras in `cell` still belong to the caller, which has to delete
// them.
ResultCode cTableBuilder::AppendCell(const cTableCell& cell) {
    if (!table_->cells_.Insert(table_->cells_.Count(), &cell, 1)) return kMemFullErr;
    return kNoErr;
}

// A covered cell has no engine and stores what is left of the span over it, counted from its own
// place. Below a cell with rowSpan 3 the covered cells hold 2 and then 1, so each row needs to
// look only at the row above.
ResultCode cTableBuilder::AppendCovered(std::int32_t rowSpan, std::int32_t colSpan) {
    cTableCell cell;
    static_cast<void>(table_->InitCellEntry(&cell, false, false));
    cell.rowSpan = std::max(1, rowSpan);
    cell.colSpan = std::max(1, colSpan);
    return AppendCell(cell);
}

ResultCode cTableBuilder::AddRow(cRowAttrs& attrs) {
    // The row before must be brought to full width first, since rowStart_ and the lookups in the
    // row above count on finished rows of equal length.
    if (const ResultCode r = PadRow(); r != kNoErr) return r;
    cTableRow row = NewRow(table_->GetCellInset());
    row.align = static_cast<std::int8_t>(attrs.align);
    row.valign = static_cast<std::int8_t>(attrs.valign);
    row.color = attrs.bgColor;
    if (!row.color.IsUnset()) colorsSeen_ = true;
    row.extras = attrs.DetachExtraAttrs();
    // Raw items that came before this row travel with it. The builder lets go of the list only
    // after the insert has succeeded, so on failure only the extras are deleted here.
    row.rawItems = pendingRaw_;
    if (!table_->rows_.Insert(table_->rows_.Count(), &row, 1)) {
        delete row.extras;
        return kMemFullErr;
    }
    pendingRaw_ = nullptr;
    rowStart_ = table_->CellCount();
    position_ = 0;
    current_ = -1;
    return kNoErr;
}

ResultCode cTableBuilder::AddRawItem(const char* text, std::int32_t length, bool inRow) {
    // Items outside a row, or ahead of the first one, wait in pendingRaw_ until the next AddRow
    // takes them or Finish puts them after the last row.
    if (inRow && table_->RowCount() > 0)
        return table_->AppendRawItem(table_->RowCount() - 1, text, length);
    if (!pendingRaw_) {
        if (!AllocationAllowed()) return kMemFullErr;
        pendingRaw_ = new (std::nothrow) cAttrList;
        if (!pendingRaw_) return kMemFullErr;
    }
    return pendingRaw_->Add(text, nullptr, length, 0, true);
}

ResultCode cTableBuilder::AddCell(cCellAttrs& attrs, cFlowEngine** engine) {
    cTableElement& t = *table_;
    current_ = -1;
    if (t.RowCount() == 0) {
        cRowAttrs implied(nullptr, false);
        if (const ResultCode r = AddRow(implied); r != kNoErr) return r;
    }
    if (rowSpansSeen_ && t.RowCount() >= 2 && position_ < gridWidth_) {
        // First cell of the row above: with 3 columns and rowStart_ 6 it is cell 3, so position 1
        // looks at cell 4. Columns that a row span from above still reaches get covered cells, and
        // the new cell lands in the first free column, which may lie past the present grid.
        const std::int32_t above = rowStart_ - gridWidth_;
        for (std::int32_t p = position_; p < gridWidth_; ++p) {
            const cTableCell& up = t.Cell(above + p);
            if (up.rowSpan < 2) break;
            if (const ResultCode r = AppendCovered(up.rowSpan - 1, up.colSpan); r != kNoErr)
                return r;
            ++position_;
        }
    }
    ++position_;
    cTableCell cell;
    if (const ResultCode r = t.InitCellEntry(&cell, *engine == nullptr, pad_); r != kNoErr)
        return r;
    if (*engine) cell.engine = *engine;
    cell.extras = attrs.DetachExtraAttrs();
    cell.header = attrs.headerCell;
    cell.align = static_cast<std::int8_t>(attrs.align);
    cell.valign = static_cast<std::int8_t>(attrs.valign);
    cell.color = attrs.bgColor;
    if (!cell.color.IsUnset()) colorsSeen_ = true;
    if (attrs.width > 0) {
        cell.widthSpec = attrs.width;
        cell.widthPercent = attrs.widthPercent;
    }
    if (attrs.noWrap) {
        cell.noWrap = 1;
        // Finish hands the result of IsNoWrap back to SetWrap, so true here means that lines do
        // not wrap.
        cell.engine->Lines().SetWrap(true);
    }
    // The height of a cell spanning several rows says nothing about this one row, so it is left
    // out. Among the other cells of a row the last height given wins.
    if (attrs.height > 0 && attrs.rowSpan <= 1) t.Row(t.RowCount() - 1).heightSpec = attrs.height;
    const std::int32_t colSpan = attrs.colSpan;
    if (const ResultCode r = AppendCell(cell); r != kNoErr) {
        // An engine the caller passed in stays the caller's; only one made for this cell is
        // deleted.
        if (!*engine) delete cell.engine;
        delete cell.extras;
        return r;
    }
    *engine = cell.engine;
    current_ = t.CellCount() - 1;
    if (attrs.rowSpan > 1) {
        rowSpansSeen_ = true;
        // The span is stored as given because the number of rows is not known yet; Finish clamps
        // it.
        t.Cell(current_).rowSpan = attrs.rowSpan;
    }
    if (colSpan > 1) {
        // Covered cells cost memory like any other: a span larger than
        // memory allows fails the table instead of exhausting it.
        const std::int64_t bytes = static_cast<std::int64_t>(colSpan - 1) * sizeof(cTableCell);
        // The size is worked out in 64 bits and compared with the 32-bit limit first, because
        // HasFreeMemory takes a 32-bit count.
        if (bytes > 0x7FFFFFFF || !HasFreeMemory(static_cast<std::int32_t>(bytes)))
            return kMemFullErr;
        t.Cell(current_).colSpan = colSpan;
        position_ += colSpan - 1;
        const std::int32_t rowSpan = attrs.rowSpan > 1 ? attrs.rowSpan : 1;
        // A colSpan of 3 adds covered cells with colSpan 2 and 1, each also carrying the full
        // rowSpan for the row below.
        for (std::int32_t k = colSpan - 1; k >= 1; --k)
            if (const ResultCode r = AppendCovered(rowSpan, k); r != kNoErr) return r;
    }
    return kNoErr;
}

ResultCode cTableBuilder::AddCaption(cFlowEngine** engine, cCaptionAttrs* attrs) {
    cTableElement& t = *table_;
    // The nested pointer has to be cleared before the old caption is deleted, or it would point to
    // a deleted engine.
    if (t.caption_ == t.Nested()) t.SetNested(nullptr);
    delete t.caption_;
    t.caption_ = nullptr;
    delete t.captionExtras_;
    t.captionExtras_ = nullptr;
    t.caption_ = t.CreateNestedEngine();
    if (!t.caption_) return kMemFullErr;
    t.captionBelow_ = 0;
    if (attrs) {
        if (attrs->align == 1) t.captionBelow_ = 1;
        t.captionExtras_ = attrs->DetachExtraAttrs();
    }
    const std::int32_t inset = t.GetCellInset();
    const std::int32_t spacing = t.GetCellSpacing();
    const std::int32_t border = t.Border();
    cShortRect margins;
    margins.top = static_cast<std::int16_t>(inset);
    // With inset 1, spacing 2 and border 1 the sides get 4. The bottom gets 3 for a caption below
    // the table and 5 for one above, which is why captionBelow_ is settled first.
    margins.left = margins.right = static_cast<std::int16_t>(spacing + inset + border);
    margins.bottom = static_cast<std::int16_t>(t.captionBelow_ ? spacing + inset
                                                               : 2 * spacing + border);
    t.caption_->View()->Metrics().SetViewOffset(margins);
    *engine = t.caption_;
    return kNoErr;
}

ResultCode cTableBuilder::WidenGrid() {
    cTableElement& t = *table_;
    // Earlier rows each get one cell at the old right edge, from the last
    // row up so that the indices still to visit do not move.
    const std::int32_t complete = t.RowCount() - 1;
    for (std::int32_t row = complete - 1; row >= 0; --row) {
        cTableCell cell;
        if (const ResultCode r = t.InitCellEntry(&cell, true, pad_); r != kNoErr) return r;
        // With two finished rows of 2 cells the inserts go to index 4 and then 2, and the open row
        // moves from 4 to 6. The open row gets no cell because it is already longer, and
        // gridWidth_ must keep its old value until the loop is done.
        if (!t.cells_.Insert(row * gridWidth_ + gridWidth_, &cell, 1)) {
            delete cell.engine;
            return kMemFullErr;
        }
    }
    rowStart_ += complete;
    if (current_ >= 0) current_ += complete;
    ++gridWidth_;
    return kNoErr;
}

// Brings the open row and the grid to the same width. A short row is filled with covered cells
// where a span from above reaches it and with new cells elsewhere. A long first row sets the
// width; a later one widens the rows before it, so 5 cells in a grid of 3 call WidenGrid twice.
ResultCode cTableBuilder::PadRow() {
    cTableElement& t = *table_;
    if (t.RowCount() == 0) return kNoErr;
    const std::int32_t length = t.CellCount() - rowStart_;
    if (length < gridWidth_) {
        for (std::int32_t p = length; p < gridWidth_; ++p) {
            const cTableCell* up = t.RowCount() >= 2 ? &t.Cell(rowStart_ - gridWidth_ + p) : nullptr;
            if (up && up->rowSpan >= 2) {
                if (const ResultCode r = AppendCovered(up->rowSpan - 1, up->colSpan); r != kNoErr)
                    return r;
                continue;
            }
            cTableCell cell;
            if (const ResultCode r = t.InitCellEntry(&cell, true, pad_); r != kNoErr) return r;
            if (const ResultCode r = AppendCell(cell); r != kNoErr) {
                delete cell.engine;
                return r;
            }
        }
    } else if (length > gridWidth_) {
        if (t.RowCount() == 1) {
            gridWidth_ = length;
        } else {
            while (gridWidth_ < length)
                if (const ResultCode r = WidenGrid(); r != kNoErr) return r;
        }
    }
    return kNoErr;
}

ResultCode cTableBuilder::Finish() {
    cTableElement& t = *table_;
    if (const ResultCode r = PadRow(); r != kNoErr) return r;
    if (pendingRaw_) {
        // No row is left to take these items. A table without a trailing list takes over this one;
        // otherwise the items are added to its list and this one is deleted.
        if (!t.trailingRaw_) {
            t.trailingRaw_ = pendingRaw_;
        } else {
            for (std::int32_t i = 0; i < pendingRaw_->Count(); ++i) {
                const char* name = nullptr;
                const char* value = nullptr;
                pendingRaw_->Get(i, &name, &value);
                if (const ResultCode r = t.trailingRaw_->Add(name, nullptr, -1, 0, true); r != kNoErr)
                    return r;
            }
            delete pendingRaw_;
        }
        pendingRaw_ = nullptr;
    }
    const std::int32_t oldColumns = t.ColumnCount();
    if (t.columns_.SetCount(gridWidth_) != kNoErr) return kMemFullErr;
    for (std::int32_t c = oldColumns; c < gridWidth_; ++c) {
        cTableColumn column{};
        // Only columns added here start at minCell_, so the table must have that value before
        // Finish runs.
        column.width = t.minCell_;
        t.Column(c) = column;
    }
    for (std::int32_t c = 0; c < gridWidth_; ++c) {
        for (std::int32_t row = 0; row < t.RowCount(); ++row) {
            const cTableCell& cell = t.Cell(row * gridWidth_ + c);
            // The first row with a width of its own in this column decides. Covered cells and
            // cells spanning columns do not count, as their width is not that of a single column.
            if (cell.widthSpec > 0 && cell.colSpan <= 1 && cell.engine) {
                t.Column(c).widthSpec = cell.widthSpec;
                t.Column(c).percent = cell.widthPercent;
                break;
            }
        }
    }
    for (std::int32_t i = 0; i < t.CellCount(); ++i) {
        cTableCell& cell = t.Cell(i);
        if (cell.rowSpan > 1) cell.rowSpan = t.ClampRowSpan(cell.rowSpan, t.RowOf(i));
        cFlowEngine* engine = cell.engine;
        if (!engine) continue;
        // With the placeholder in its place, such a cell counts as empty for the tests in the
        // layout undo.
        if (engine->Text().Length() == 1 && engine->Text().ByteAt(0) == 0xA0) {
            cDataRef placeholder;
            placeholder.SetBuffer(&kCellPlaceholder, 1);
            if (const ResultCode r = engine->Text().ReplaceBytes(0, 1, placeholder); r != kNoErr)
                return r;
        }
        const bool noWrap = engine->Lines().IsNoWrap();
        // The lines are laid out without wrapping for MeasureCell. The cell's own setting is put
        // back before the result is checked, so that a failure does not leave it changed.
        engine->Lines().SetWrap(true);
        const ResultCode r = engine->Lines().RecalcAll();
        engine->Lines().SetWrap(noWrap);
        if (r != kNoErr) return r;
        if (colorsSeen_ && engine->Text().Length() > 0) t.SetCellColor(i, cell.color);
        t.MeasureCell(i);
    }
    t.ComputeColumnMinMax();
    return kNoErr;
}

bool cTableRowIter::NextRow(cRowAttrs& attrs) {
    if (!table_ || row_ + 1 >= table_->RowCount()) return false;
    ++row_;
    table_->GetRowAttrs(row_, attrs);
    const std::int32_t columns = table_->ColumnCount();
    // Stands one before the row's first cell because NextCell steps forward before it looks: in
    // row 2 of 3 columns cell_ is 5, last_ is 8, and cells 6 to 8 are visited.
    cell_ = row_ * columns - 1;
    last_ = row_ * columns + columns - 1;
    return true;
}

bool cTableRowIter::NextCell(cCellAttrs& attrs, cFlowEngine** engine) {
    while (cell_ < last_) {
        ++cell_;
        // Covered cells have no engine and are passed over.
        if (cFlowEngine* e = table_->Cell(cell_).engine) {
            table_->GetCellAttrs(cell_, attrs);
            *engine = e;
            return true;
        }
    }
    return false;
}

namespace {

// A piece of tab text into its cell: the placeholder of a padded cell gives
// way to it, so that only cells left empty keep one.
ResultCode PutPiece(cFlowEngine* engine, const std::string& piece) {
    if (piece.empty() || !engine) return kNoErr;
    const cTextBuffer& text = engine->Text();
    const std::uint32_t replaced =
        text.Length() == 1 && text.ByteAt(0) == kCellPlaceholder ? 1u : 0u;
    cDataRef data;
    data.SetBuffer(piece.data(), static_cast<std::int32_t>(piece.size()));
    // Display and line layout are held back during the replacement and resumed in reverse order,
    // before the result is returned, so a failure resumes them too.
    engine->View()->SuspendUpdates();
    engine->Lines().Suspend();
    const ResultCode r =
        engine->Replace(cTextRange(0, replaced), cInsertSpec(data, nullptr, nullptr));
    engine->Lines().Resume();
    engine->View()->ResumeUpdates();
    return r;
}

} // namespace

// Builds the table byte by byte: a tab opens a cell, a line end opens a row, and other bytes
// collect in `piece` until the cell closes. The first row and cell are opened before reading, so
// empty data still gives a table of one cell. "a", tab, "b", CR, LF, "c" gives two rows of two,
// the last cell being padding.
ResultCode cTableElement::ReadScrapFlavor(cStream& stream, std::int32_t length) {
    border_ = 1;
    minCell_ = 2 * GetCellInset() + 4;
    cTableBuilder builder;
    builder.Begin(this, true);
    cRowAttrs row(nullptr, false);
    cCellAttrs cell(nullptr, false);
    cFlowEngine* engine = nullptr;
    ResultCode r = builder.AddRow(row);
    if (r == kNoErr) r = builder.AddCell(cell, &engine);
    std::string piece;
    // CR LF, a lone CR and a lone LF each end a row.
    bool afterCR = false;
    for (std::int32_t i = 0; i < length && r == kNoErr; ++i) {
        unsigned char byte = 0;
        if ((r = stream.Read(&byte, 1)) != kNoErr) break;
        if (byte == '\n' && afterCR) {
            afterCR = false;
            continue;
        }
        afterCR = byte == '\r';
        if (byte == '\t') {
            r = PutPiece(engine, piece);
            piece.clear();
            if (r == kNoErr) {
                cCellAttrs next(nullptr, false);
                // AddCell puts an engine it is given into the new cell, so without this reset two
                // cells would share one.
                engine = nullptr;
                r = builder.AddCell(next, &engine);
            }
        } else if (byte == '\r' || byte == '\n') {
            r = PutPiece(engine, piece);
            piece.clear();
            // A line end that closes the data starts no row.
            std::int32_t rest = length - i - 1;
            // A CR with one byte left may be the first half of a closing CR LF. The byte is only
            // peeked at: the position goes back, and the loop then reads the LF and skips it
            // through afterCR.
            if (byte == '\r' && rest == 1) {
                const std::int32_t at = stream.GetPosition();
                unsigned char next = 0;
                if (stream.Read(&next, 1) == kNoErr && next == '\n') rest = 0;
                stream.SetPosition(at);
            }
            if (r == kNoErr && rest > 0) {
                cRowAttrs nextRow(nullptr, false);
                cCellAttrs next(nullptr, false);
                r = builder.AddRow(nextRow);
                engine = nullptr;
                if (r == kNoErr) r = builder.AddCell(next, &engine);
            }
        } else {
            piece += static_cast<char>(byte);
        }
    }
    // The last piece has no tab or line end after it to put it into its cell.
    if (r == kNoErr) r = PutPiece(engine, piece);
    if (r == kNoErr) r = builder.Finish();
    builder.End();
    return r;
}
