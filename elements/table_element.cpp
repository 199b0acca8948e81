/*
 * Keeps a table's contents: it owns the engines and attribute lists of the cells, rows and
 * caption, copies and frees them, and answers which engine, cell or color belongs to an index or a
 * point. Cells lie row after row in one array, so row and column come from dividing an index by
 * the column count, and a covered cell keeps its entry with a null engine. Cell engines are made
 * first, then padded, then given the row's defaults. Colors fall back from cell to row to table,
 * and syncing passes the owner's settings down into nested tables. A copy frees the old contents
 * before it takes new ones.
 */
#include "elements/table_element.h"

#include <algorithm>
#include <limits>
#include <new>

#include "elements/tag_holders.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"

namespace {

// A null result has two meanings: with no source list it is success and the result code is left
// untouched, otherwise the code is set to kMemFullErr. Callers must therefore set the code to
// kNoErr beforehand and test it, not the pointer.
cAttrList* CopyList(const cAttrList* list, ResultCode* r) {
    if (!list) return nullptr;
    if (!AllocationAllowed()) {
        *r = kMemFullErr;
        return nullptr;
    }
    auto* copy = new (std::nothrow) cAttrList;
    if (!copy || list->CopyTo(*copy) != kNoErr) {
        delete copy;
        *r = kMemFullErr;
        return nullptr;
    }
    return copy;
}

// Inserts bytes at the start of an engine with drawing and line breaking
// suspended.
ResultCode InsertQuietly(cFlowEngine* engine, std::uint32_t at, const void* bytes,
                         std::int32_t count) {
    cDataRef data;
    data.SetBuffer(bytes, count);
    // Both suspensions are undone in reverse order whether or not the insertion worked. Returning
    // early between them would leave the engine without drawing or line breaking.
    engine->View()->SuspendUpdates();
    engine->Lines().Suspend();
    const ResultCode r = engine->Replace(cTextRange(at, at), cInsertSpec(data, nullptr, nullptr));
    engine->Lines().Resume();
    engine->View()->ResumeUpdates();
    return r;
}

// Bottom and right edges are outside.
bool InsideHalfOpen(const cShortRect& r, cShortPoint p) {
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

} // namespace

cTableElement::cTableElement(cFlowEngine* owner) : cFlowHostElement(owner) {
    minCell_ = 2 * padding_ + 6;
}

cTableElement::~cTableElement() {
    FreeContents();
    SetNested(nullptr);
}

// If this cell's engine is the active one, the host must let go of it before it is deleted, or
// Nested() would point at freed memory. The pointers are nulled so that a second call on the same
// entry does nothing harmful.
void cTableElement::FreeCell(cTableCell* cell) {
    if (cell->engine == Nested()) SetNested(nullptr);
    delete cell->engine;
    cell->engine = nullptr;
    delete cell->extras;
    cell->extras = nullptr;
}

// The arrays hold plain structs with raw pointers, so what the entries own has to be deleted
// before the counts drop to zero. Afterwards the table is an empty grid with no caption and no
// selected cells, while sizes, padding and colors stay. It also cleans up a half-finished copy,
// since null pointers may be deleted.
void cTableElement::FreeContents() {
    for (std::int32_t i = 0; i < CellCount(); ++i)
        FreeCell(&Cell(i));
    for (std::int32_t i = 0; i < RowCount(); ++i) {
        delete Row(i).extras;
        delete Row(i).rawItems;
    }
    if (caption_ == Nested()) SetNested(nullptr);
    delete caption_;
    caption_ = nullptr;
    delete captionExtras_;
    captionExtras_ = nullptr;
    delete trailingRaw_;
    trailingRaw_ = nullptr;
    static_cast<void>(cells_.SetCount(0));
    static_cast<void>(rows_.SetCount(0));
    static_cast<void>(columns_.SetCount(0));
    cellSel_ = {};
}

cRunObject* cTableElement::Clone() const {
    if (!AllocationAllowed()) return nullptr;
    auto* copy = new (std::nothrow) cTableElement(nullptr);
    if (!copy) return nullptr;
    if (copy->CopyFrom(*this) != kNoErr) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

std::uint32_t cTableElement::GetFlags() const {
    return cFlowHostElement::GetFlags() | kRunOwnLine | kRunSelectableWhole | kRunIsElement |
           kRunResizeAcross | kRunResizeDown;
}

// Expects the table to have been emptied by FreeContents, because the lists are assigned without
// freeing older ones. On failure the rows copied so far stay in place for a later FreeContents.
ResultCode cTableElement::CopyRows(const cTableElement& source) {
    ResultCode r = kNoErr;
    if (rows_.SetCount(source.RowCount()) != kNoErr) return kMemFullErr;
    for (std::int32_t i = 0; i < source.RowCount(); ++i) {
        Row(i) = source.Row(i);
        // The struct assignment has just copied the source's pointers. They are cleared in every
        // row before the first list is allocated, because a failure halfway would otherwise leave
        // rows sharing lists with the source, and both tables would delete them.
        Row(i).extras = nullptr;
        Row(i).rawItems = nullptr;
    }
    for (std::int32_t i = 0; i < source.RowCount() && r == kNoErr; ++i) {
        Row(i).extras = CopyList(source.Row(i).extras, &r);
        if (r == kNoErr) Row(i).rawItems = CopyList(source.Row(i).rawItems, &r);
    }
    if (r != kNoErr) return r;
    if (columns_.SetCount(source.ColumnCount()) != kNoErr) return kMemFullErr;
    for (std::int32_t i = 0; i < source.ColumnCount(); ++i)
        Column(i) = source.Column(i);
    percentColumns_ = source.percentColumns_;
    pixelColumns_ = source.pixelColumns_;
    trailingRaw_ = CopyList(source.trailingRaw_, &r);
    return r;
}

// Whether the grid of rows x columns fits the memory left, estimated in
// 64 bits so that a huge grid cannot wrap into a small request.
bool HasRoomForGrid(const cTableElement& table, std::int32_t rows, std::int32_t columns) {
    // Only growth over the table's present grid is counted. An empty table asked for 10 x 20 gives
    // 200 * 594 + 10 * 74 + 20 * 74 = 121020 bytes; a table that already has that grid gives 0.
    const std::int64_t cells = static_cast<std::int64_t>(rows) * columns;
    std::int64_t estimate = 0;
    if (cells > table.CellCount()) estimate += 594 * (cells - table.CellCount());
    if (rows > table.RowCount()) estimate += 74 * static_cast<std::int64_t>(rows - table.RowCount());
    if (columns > table.ColumnCount())
        estimate += 74 * static_cast<std::int64_t>(columns - table.ColumnCount());
    // The memory check takes a 32-bit size, so a larger estimate is refused here. For an empty
    // table, 2000 x 2000 cells already come to 2376000000, above the limit of 2147483647.
    if (estimate > std::numeric_limits<std::int32_t>::max()) return false;
    return HasFreeMemory(static_cast<std::int32_t>(estimate));
}

// Another kind of element gives only its common embedded part; the grid here then stays as it is.
// For a table, failures up to the memory estimate leave this one unchanged, but once FreeContents
// has run an error leaves a partly filled table that can still be freed.
ResultCode cTableElement::CopyFrom(const cRunObject& other) {
    const auto* source = dynamic_cast<const cTableElement*>(&other);
    // Without this test a table copied onto itself would free its own contents and then read from
    // them.
    if (source == this) return kNoErr;
    if (source && !HasRoomForGrid(*this, source->RowCount(), source->ColumnCount()))
        return kMemFullErr;
    if (const ResultCode r = cEmbeddedElement::CopyFrom(other); r != kNoErr) return r;
    if (!source) return kNoErr;
    FreeContents();
    width_ = source->width_;
    height_ = source->height_;
    widthPercent_ = source->widthPercent_;
    heightPercent_ = source->heightPercent_;
    padding_ = source->padding_;
    spacing_ = source->spacing_;
    border_ = source->border_;
    color_ = source->color_;
    minCell_ = source->minCell_;
    if (const ResultCode r = CopyRows(*source); r != kNoErr) return r;
    captionBelow_ = source->captionBelow_;
    if (source->caption_) {
        caption_ = CloneNestedEngine(source->caption_, false);
        if (!caption_) return kMemFullErr;
        ResultCode r = kNoErr;
        captionExtras_ = CopyList(source->captionExtras_, &r);
        if (r != kNoErr) return r;
    }
    if (cells_.Reserve(source->CellCount()) != kNoErr) return kMemFullErr;
    for (std::int32_t i = 0; i < source->CellCount(); ++i) {
        // The entry is built in a local copy whose pointers are cleared at once, so the error path
        // below deletes only what was cloned here and not the source's engine or list. Once
        // inserted, the array's entry owns both.
        cTableCell cell = source->Cell(i);
        cell.engine = nullptr;
        cell.extras = nullptr;
        ResultCode r = kNoErr;
        if (source->Cell(i).engine) {
            cell.engine = CloneNestedEngine(source->Cell(i).engine, false);
            if (!cell.engine) r = kMemFullErr;
        }
        if (r == kNoErr) cell.extras = CopyList(source->Cell(i).extras, &r);
        if (r == kNoErr && !cells_.Insert(cells_.Count(), &cell, 1)) r = kMemFullErr;
        if (r != kNoErr) {
            delete cell.engine;
            delete cell.extras;
            return r;
        }
    }
    // The active engine is carried over by position: its index in the source finds the matching
    // engine in the copy, the caption included through kCaptionIndex. The selected cell rectangle
    // is copied only when no engine is active.
    if (cFlowEngine* active = source->GetNestedEngine(-1)) {
        const std::int32_t index = source->CellIndexOfEngine(active);
        if (cFlowEngine* mine = GetCellFlow(index)) {
            mine->SetSelection(active->Selection().Range());
            SetActiveNestedEngine(mine, false);
        }
    } else {
        cellSel_ = source->cellSel_;
    }
    return kNoErr;
}

ResultCode cTableElement::Assign(const cEmbeddedElement& other) {
    const ResultCode r = cFlowHostElement::Assign(other);
    if (r == kNoErr) Relayout(false, true, false);
    return r;
}

// ------------------------------------------------------------ nested engines

std::int32_t cTableElement::GetNestedEngineCount() const {
    return CellCount() + (caption_ ? 1 : 0);
}

// A negative index asks for the active engine. With a caption, 0 is the caption and the cells move
// up by one: a captioned 2 x 2 table counts 5, and index 3 is cell 2. Covered cells count too, so
// a caller walking all indexes must expect null.
cFlowEngine* cTableElement::GetNestedEngine(std::int32_t index) const {
    if (index < 0) return Nested();
    if (caption_) {
        if (index == 0) return caption_;
        --index;
    }
    return GetCellFlow(index);
}

// Unlike GetNestedEngine, this takes cell indexes unshifted, with kCaptionIndex for the caption.
// Null can mean an index out of range, a covered cell or no caption.
cFlowEngine* cTableElement::GetCellFlow(std::int32_t index) const {
    if (index == kCaptionIndex) return caption_;
    if (index < 0 || index >= CellCount()) return nullptr;
    return Cell(index).engine;
}

std::int32_t cTableElement::CellIndexOfEngine(const cFlowEngine* engine) const {
    // Covered cells and an absent caption hold null, so a null engine would match one of them if
    // it were let through.
    if (!engine) return -1;
    // The caption's index is -2 and not found is -1, so callers must compare with -1 and not take
    // every negative result as a miss.
    if (engine == caption_) return kCaptionIndex;
    for (std::int32_t i = 0; i < CellCount(); ++i)
        if (Cell(i).engine == engine) return i;
    return -1;
}

std::int32_t cTableElement::CellIndexAtPoint(cShortPoint point) const {
    const cShortRect& b = GetBounds();
    if (caption_) {
        cShortRect r;
        GetCaptionRect(&r);
        OffsetShortRect(&r, b.left, b.top);
        if (InsideHalfOpen(r, point)) return kCaptionIndex;
    }
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        if (!Cell(i).engine) continue;
        cShortRect r;
        GetCellRect(i, &r, true);
        OffsetShortRect(&r, b.left, b.top);
        // The negative inset grows the cell by the spacing on all sides, so a point in the gap
        // beside it still hits. With spacing 2, a cell from 10 to 50 takes points from 8 up to 51.
        // Where two grown cells overlap, the lower index wins.
        InsetShortRect(&r, static_cast<std::int16_t>(-spacing_), static_cast<std::int16_t>(-spacing_));
        if (InsideHalfOpen(r, point)) return i;
    }
    return -1;
}

cFlowEngine* cTableElement::GetEngineAtPoint(cShortPoint point) const {
    const std::int32_t index = CellIndexAtPoint(point);
    // A test for below zero would lose the caption, whose index is -2.
    return index == -1 ? nullptr : GetCellFlow(index);
}

void cTableElement::GetNestedViewRect(cFlowEngine* engine, cShortRect* rect) const {
    const std::int32_t index = CellIndexOfEngine(engine);
    if (index == kCaptionIndex || index < 0) {
        cFlowHostElement::GetNestedViewRect(engine, rect);
        return;
    }
    GetCellRect(index, rect, true);
    OffsetShortRect(rect, GetBounds().left, GetBounds().top);
    InsetShortRect(rect, 1, 1);
}

cFlowEngine* cTableElement::CloneNestedEngine(cFlowEngine* source, bool relayout) {
    cFlowEngine* engine = cFlowHostElement::CloneNestedEngine(source, relayout);
    if (engine) engine->View()->Metrics().SetLimits(0, 0);
    return engine;
}

void cTableElement::GetNestedViewOffset(cShortRect* margins) const {
    const auto inset = static_cast<std::int16_t>(GetCellInset());
    margins->top = margins->left = margins->bottom = margins->right = inset;
}

cEmbeddedElement* cTableElement::FindEngineOf(const cRunObject* object) {
    for (std::int32_t i = 0; i < CellCount(); ++i)
        if (cEmbeddedElement* found = FindEngineIn(object, Cell(i).engine)) return found;
    return nullptr;
}

void cTableElement::SetOwner(cFlowEngine* owner) {
    cFlowHostElement::SetOwner(owner);
    // A table handed to an owner that draws to anything but the screen port is laid out at once;
    // for the screen port no layout is started here.
    if (owner && owner->GetDrawPort() != GetScreenPort()) Relayout(false, true, false);
}

void cTableElement::SyncNestedSettings() {
    cFlowEngine* owner = GetOwner();
    if (!owner) return;
    if (caption_) {
        caption_->SetPort(owner->GetDrawPort());
        caption_->View()->SetBackgroundSource(owner->View()->GetBackgroundSource());
        cRgbColor back;
        if (owner->View()->GetBackColor(&back)) caption_->View()->SetBackColor(&back);
    }
    for (std::int32_t i = 0; i < CellCount(); ++i)
        SyncCellSettings(i);
}

// ------------------------------------------------------------ cell engines

ResultCode cTableElement::CreateCellFlow(std::int32_t index, bool pad) {
    cFlowEngine* engine = CreateNestedEngine();
    if (!engine) return kMemFullErr;
    Cell(index).engine = engine;
    if (pad) PadEmptyCell(engine);
    ApplyRowDefaults(engine, index);
    return kNoErr;
}

void cTableElement::PadEmptyCell(cFlowEngine* engine) {
    // Because the text must be empty, a second call adds no second placeholder.
    if (!PreferencesOrDefaults().GetPadCells() || engine->Text().Length() != 0) return;
    // A cell that cannot take its placeholder stays empty, which is as good.
    static_cast<void>(InsertQuietly(engine, 0, &kCellPlaceholder, 1));
}

void cTableElement::ApplyRowDefaults(cFlowEngine* engine, std::int32_t index) {
    // RowOf divides by the column count, so a grid without columns has to be left alone here.
    if (ColumnCount() == 0) return;
    const std::int32_t row = RowOf(index);
    if (row < RowCount() && Row(row).align != -1) {
        cBlockFormat format;
        InitBlockFormat(&format, kFormatAlignment);
        format.alignment = static_cast<std::uint8_t>(Row(row).align);
        engine->View()->SuspendUpdates();
        // Alignment is a nicety of new cells; a failure leaves them left.
        static_cast<void>(engine->SetBlockFormat(cTextRange(0, engine->Text().Length()), format));
        engine->View()->ResumeUpdates();
    }
    cRgbColor color;
    if (GetEffectiveCellColor(index, &color)) engine->View()->SetBackColor(&color);
}

void cTableElement::SyncCellSettings(std::int32_t index) {
    cFlowEngine* engine = GetCellFlow(index);
    cFlowEngine* owner = GetOwner();
    if (!engine || !owner) return;
    engine->SetPort(owner->GetDrawPort());
    engine->View()->SetBackgroundSource(owner->View()->GetBackgroundSource());
    cRgbColor color;
    // Only a cell with no color from itself, its row or the table is handled here: it takes the
    // owner's background, or none if the owner has none. A cell with a color of its own level
    // keeps what was set on its engine earlier.
    if (!GetEffectiveCellColor(index, &color)) {
        if (owner->View()->GetBackColor(&color))
            engine->View()->SetBackColor(&color);
        else
            engine->View()->SetBackColor(nullptr);
    }
    // Flow hosts inside the cell's text, such as nested tables, are synced in turn, so the port
    // and background reach every depth.
    for (cRunIterator it(engine->Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating);
         !it.Done(); it.Next())
        if (auto* element = dynamic_cast<cEmbeddedElement*>(it.Object()); element && element->IsFlowHost())
            static_cast<cFlowHostElement*>(element)->SyncNestedSettings();
}

// An unset color removes the cell's own color, and the engine then shows the row's or the table's.
// If those are unset too, its color is cleared first and the sync then supplies the owner's. A
// covered cell only records the color.
void cTableElement::SetCellColor(std::int32_t index, const cRgbColor& color) {
    Cell(index).color = color;
    if (cFlowEngine* engine = Cell(index).engine) {
        cRgbColor effective;
        engine->View()->SetBackColor(GetEffectiveCellColor(index, &effective) ? &effective
                                                                              : nullptr);
        SyncCellSettings(index);
    }
}

void cTableElement::SetTableColor(const cRgbColor& color) {
    color_ = color;
    for (std::int32_t i = 0; i < CellCount(); ++i)
        if (!Cell(i).color.IsUnset()) SetCellColor(i, Cell(i).color);
}

// Meant for a fresh entry: it is overwritten without freeing what it held. An align or valign of
// -1 means not specified, which lets the row's value apply. Row defaults are not applied, as the
// entry has no place in the grid yet.
ResultCode cTableElement::InitCellEntry(cTableCell* cell, bool makeEngine, bool pad) {
    *cell = cTableCell{};
    cell->rowSpan = 1;
    cell->colSpan = 1;
    cell->color = kUnsetColor;
    cell->align = -1;
    cell->valign = -1;
    if (makeEngine) {
        cell->engine = CreateNestedEngine();
        if (!cell->engine) return kMemFullErr;
        if (pad) PadEmptyCell(cell->engine);
    }
    return kNoErr;
}

ResultCode cTableElement::AppendRawItem(std::int32_t row, const char* text, std::int32_t length) {
    // A row index at or past the row count selects the list kept after the last row. Either list
    // is created when its first item arrives.
    cAttrList** list = row < RowCount() ? &Row(row).rawItems : &trailingRaw_;
    if (!*list) {
        if (!AllocationAllowed()) return kMemFullErr;
        *list = new (std::nothrow) cAttrList;
        if (!*list) return kMemFullErr;
    }
    return (*list)->Add(text, nullptr, length, 0, true);
}

// ------------------------------------------------------------ attributes

void cTableElement::SetFromAttrs(cTableAttrs& attrs) {
    if (attrs.align == 3 || attrs.align == 4) SetAlignment(static_cast<std::uint8_t>(attrs.align));
    // For border, padding and spacing, -1 means not given and keeps the present value; anything
    // else below 1 becomes 0.
    if (attrs.border != -1) border_ = attrs.border < 1 ? 0 : attrs.border;
    if (attrs.cellPadding != -1) padding_ = attrs.cellPadding < 1 ? 0 : attrs.cellPadding;
    if (attrs.cellSpacing != -1) spacing_ = attrs.cellSpacing < 1 ? 0 : attrs.cellSpacing;
    if (attrs.width != -1) {
        width_ = attrs.width;
        widthPercent_ = attrs.widthPercent;
    }
    if (attrs.height != -1) {
        height_ = attrs.height;
        heightPercent_ = attrs.heightPercent;
    }
    // Must follow the border and padding, which decide the inset. With padding 1 the inset is 2
    // and the minimum 2 * 2 + 4 = 8, the same as the constructor's 2 * 1 + 6; with no padding and
    // no border the inset is 0 and the minimum 4.
    minCell_ = 2 * GetCellInset() + 4;
    TakeExtraAttrs(&attrs);
    // Taken without a test, so an unset color here clears the table's earlier one.
    color_ = attrs.bgColor;
}

void cTableElement::GetAttrs(cTableAttrs& attrs) const {
    if (GetAlignment() == 3 || GetAlignment() == 4) attrs.align = GetAlignment();
    attrs.border = border_;
    // Padding 1 and spacing 2 are the values a new table starts with, so they are left out; the
    // border is passed on even when it is 0.
    if (padding_ != 1) attrs.cellPadding = padding_;
    if (spacing_ != 2) attrs.cellSpacing = spacing_;
    if (width_ > 0) {
        attrs.width = width_;
        attrs.widthPercent = widthPercent_;
    }
    if (height_ > 0) {
        attrs.height = height_;
        attrs.heightPercent = heightPercent_;
    }
    attrs.bgColor = color_;
    attrs.SetExtraAttrs(const_cast<cAttrList*>(ExtraAttrs()), false);
}

void cTableElement::GetCaptionAttrs(cCaptionAttrs& attrs) const {
    if (captionBelow_ == 1) attrs.align = 1;
    attrs.SetExtraAttrs(captionExtras_, false);
}

void cTableElement::GetRowAttrs(std::int32_t row, cRowAttrs& attrs) const {
    const cTableRow& r = Row(row);
    attrs.align = r.align;
    attrs.valign = r.valign;
    attrs.bgColor = r.color;
    attrs.SetExtraAttrs(r.extras, false);
}

void cTableElement::GetCellAttrs(std::int32_t index, cCellAttrs& attrs) const {
    const cTableCell& c = Cell(index);
    const std::int32_t row = RowOf(index);
    const std::int32_t column = ColumnOf(index);
    attrs.headerCell = c.header;
    attrs.align = c.align;
    attrs.valign = c.valign;
    attrs.bgColor = c.color;
    attrs.noWrap = c.noWrap;
    // The spans written are those the grid still has room for.
    const std::int32_t rowSpan = ClampRowSpan(c.rowSpan, row);
    const std::int32_t colSpan = ClampColSpan(c.colSpan, column);
    if (rowSpan >= 2)
        attrs.rowSpan = rowSpan;
    else if (Row(row).heightSpec > 0)
        attrs.height = Row(row).heightSpec;
    if (colSpan >= 2) {
        attrs.colSpan = colSpan;
    } else if (Column(column).widthSpec > 0) {
        attrs.width = Column(column).widthSpec;
        attrs.widthPercent = Column(column).percent;
    }
    attrs.SetExtraAttrs(c.extras, false);
}

// ------------------------------------------------------------ accessors

std::int32_t cTableElement::ClampRowSpan(std::int32_t span, std::int32_t row) const {
    if (span < 2) return 1;
    return std::max(1, std::min(span, RowCount() - row));
}

std::int32_t cTableElement::ClampColSpan(std::int32_t span, std::int32_t column) const {
    if (span < 2) return 1;
    return std::max(1, std::min(span, ColumnCount() - column));
}

std::int32_t cTableElement::GetActiveCellIndex() const {
    // An engine may still be set as nested while the table is not selected; that counts as no
    // active cell. A result of -2 is the caption.
    if (!IsSelected()) return -1;
    return CellIndexOfEngine(Nested());
}

// The output is written even when the result is false; it then holds the unset color. GetRowColor
// and GetEffectiveCellColor do the same.
bool cTableElement::GetTableColor(cRgbColor* out) const {
    *out = color_;
    return !color_.IsUnset();
}

bool cTableElement::GetRowColor(std::int32_t row, cRgbColor* out) const {
    *out = Row(row).color;
    return !out->IsUnset();
}

// The cell's own value wins, then the row's, then middle. The row is consulted only when there are
// columns, as finding it divides by their count.
std::int32_t cTableElement::GetEffectiveVAlign(std::int32_t index) const {
    if (Cell(index).valign != -1) return Cell(index).valign;
    if (ColumnCount() > 0) {
        const std::int32_t row = RowOf(index);
        if (row < RowCount() && Row(row).valign != -1) return Row(row).valign;
    }
    return 1;
}

bool cTableElement::GetEffectiveCellColor(std::int32_t index, cRgbColor* out) const {
    if (!Cell(index).color.IsUnset()) {
        *out = Cell(index).color;
        return true;
    }
    if (ColumnCount() > 0 && RowOf(index) < RowCount() && !Row(RowOf(index)).color.IsUnset()) {
        *out = Row(RowOf(index)).color;
        return true;
    }
    *out = color_;
    return !color_.IsUnset();
}

