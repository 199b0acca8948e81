// Editing in a selected table: the active cell, TAB and the arrow keys
// between cells, clicks (into a cell, into the caption, shift-click and
// drags that select whole cells), cell edges under the pointer, and
// resizing columns, rows and the whole table.
#include <algorithm>
#include <memory>
#include <new>

#include "elements/table_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "toolbox/input.h"

namespace {

// StepToOccupied turns these into an index step and MoveToCell into a target and a wrap rule, so a
// new direction needs a case in both.
enum { kNext = 0, kPrevious = 1, kUp = 2, kDown = 3 };

// Such a cell looks empty to the user although its text has length 1, so caret placement and the
// arrow keys' edge tests treat it apart.
bool IsPlaceholderOnly(const cFlowEngine* engine) {
    return engine->Text().Length() == 1 && engine->Text().ByteAt(0) == kCellPlaceholder;
}

} // namespace

// ------------------------------------------------------------ the active cell

bool cTableElement::SetActiveNestedEngine(cFlowEngine* engine, bool activation) {
    cFlowEngine* old = Nested();
    // False means that nothing changed. Click relies on this to tell a cell that was already
    // active from one that has just become so.
    if (engine == old) return false;
    // In a table that is not selected just the nested pointer changes; no engine is activated or
    // deactivated.
    if (IsSelected()) {
        if (old) {
            old->Selection().SetHiliteState(kHiliteOff);
            old->Selection().ActivateObject(false);
            old->Activate(false);
            // The old cell's selection is collapsed to its end, so no selected range is left
            // behind in a cell that is no longer edited.
            const std::uint32_t end = old->Text().Length();
            old->SetSelection(cTextRange(end, end, 1, 1), true);
        }
        // An active cell and a cell selection exclude each other. A null engine skips this step,
        // which lets SetCellSelection end editing without losing a selection.
        if (engine) {
            ClearCellSelection(true);
            if (IsHilited()) {
                engine->Activate(true, activation);
                engine->Selection().ActivateObject(true);
            } else {
                engine->Selection().SetActive(false, true);
            }
        }
    }
    SetNested(engine);
    return true;
}

// Walks from index in the given direction until a slot with an engine is found, the start
// included. A walk that leaves the table yields 0, not -1, so the caller must still allow for cell
// 0 having no engine, as ActivateCell does.
std::int32_t cTableElement::StepToOccupied(std::int32_t index, std::int32_t direction) const {
    const std::int32_t columns = ColumnCount();
    const std::int32_t step = direction == kNext ? 1 : direction == kPrevious ? -1
                              : direction == kUp ? -columns : columns;
    while (index >= 0 && index < CellCount()) {
        if (Cell(index).engine) return index;
        index += step;
    }
    return 0;
}

// Computes the neighbour by index arithmetic and then lets StepToOccupied skip slots without an
// engine. The result is -1 for a table without cells, an unknown direction, or a move over the
// edge when wrap is false.
std::int32_t cTableElement::MoveToCell(std::int32_t index, std::int32_t direction, bool wrap) const {
    const std::int32_t columns = ColumnCount();
    const std::int32_t count = CellCount();
    if (count == 0) return -1;
    // A negative index, such as that of no cell, is treated as cell 0.
    if (index < 0) index = 0;
    std::int32_t target = -1;
    switch (direction) {
    case kNext:
        target = index + 1;
        if (target >= count) return wrap ? StepToOccupied(0, kNext) : -1;
        break;
    case kPrevious:
        target = index - 1;
        if (target < 0) {
            if (!wrap) return -1;
            target = count - 1;
        }
        break;
    case kUp:
        target = index - columns;
        if (target < 0) {
            if (!wrap) return -1;
            // Up from the top row goes to the bottom of the column before. With 3 columns and 2
            // rows, cell 1 leads to (2 - 1) * 3 + 1 - 1 = 3, and cell 0 to the last cell, 5.
            const std::int32_t column = ColumnOf(index);
            target = column == 0 ? count - 1 : (RowCount() - 1) * columns + column - 1;
        }
        break;
    case kDown:
        target = index + columns;
        if (target >= count) {
            if (!wrap) return -1;
            // Down from the bottom row goes to the top of the next column: in the same 3 by 2
            // table, cell 4 leads to cell 2, and cell 5 back to cell 0.
            const std::int32_t column = ColumnOf(index);
            target = column + 1 < columns ? column + 1 : 0;
        }
        break;
    default:
        return -1;
    }
    return StepToOccupied(target, direction);
}

// The selection is set after the activation and also when the cell was active already, so TAB in a
// table with one cell still selects that cell's text.
void cTableElement::ActivateCell(std::int32_t index, bool selectAll) {
    cFlowEngine* engine = GetCellFlow(index);
    if (!engine) return;
    SetActiveNestedEngine(engine, true);
    const std::uint32_t length = engine->Text().Length();
    // Tested before selectAll, so that the caret goes behind the placeholder instead of selecting
    // it as if it were text.
    if (IsPlaceholderOnly(engine))
        engine->SetSelection(cTextRange(1, 1, 1, 1), true);
    else if (selectAll)
        engine->SetSelection(cTextRange(0, length, 0, 1), true);
    else
        engine->SetSelection(cTextRange(0, 0), true);
}

void cTableElement::MoveToNextCell(std::uint16_t modifiers) {
    std::int32_t direction = (modifiers & kShiftKey) ? kPrevious : kNext;
    // Control turns the horizontal move into a vertical one: TAB goes right, Shift left, Control
    // down, and both together up.
    if (modifiers & kControlKey) direction = (modifiers & kShiftKey) ? kUp : kDown;
    const std::int32_t active = CellIndexOfEngine(Nested());
    // From the caption or from no cell the walk begins before cell 0.
    std::int32_t target = active < 0 ? StepToOccupied(0, kNext) : MoveToCell(active, direction, true);
    // The walk wraps, so leaving the last cell leads to the first. The new cell's text is selected
    // whole.
    if (target >= 0) ActivateCell(target, true);
}

// False leaves the key to the caller, so the caret moves inside the text; true means the key is
// used up. The move to another cell starts once the caret can go no further in the active cell.
bool cTableElement::MoveByArrow(std::uint32_t key, std::uint16_t modifiers) {
    const std::int32_t direction = key == kLeftArrowKey    ? kPrevious
                                   : key == kRightArrowKey ? kNext
                                   : key == kUpArrowKey    ? kUp
                                                           : kDown;
    cFlowEngine* engine = Nested();
    const std::int32_t active = CellIndexOfEngine(engine);
    std::int32_t from = -1;
    if (active < 0) {
        if (cellSel_.IsEmpty()) return false;
        // With whole cells selected, a forward move leaves from the last cell and a backward move
        // from the first.
        from = (direction == kNext || direction == kDown) ? cellSel_.last : cellSel_.first;
    } else {
        const cTextRange& s = engine->Selection().Range();
        // The smaller and larger offsets are taken because either end of the selection may come
        // first.
        const std::uint32_t start = std::min(s.start.offset, s.end.offset);
        const std::uint32_t end = std::max(s.start.offset, s.end.offset);
        const std::uint32_t length = engine->Text().Length();
        const bool placeholder = IsPlaceholderOnly(engine);
        bool atEdge = false;
        switch (direction) {
        case kPrevious:
            // ActivateCell leaves the caret at offset 1 in a placeholder cell, so offset 1 has to
            // count as the left edge there. Otherwise the first press would just step over the
            // placeholder.
            atEdge = start == 0 || (placeholder && start <= 1);
            break;
        case kNext:
            // In a placeholder cell a caret at offset 0 is at the right edge too, although the
            // text length is 1.
            atEdge = end >= length || (placeholder && start == 0);
            break;
        case kUp:
            atEdge = engine->Lines().LineOfOffset(start) == 0;
            break;
        default:
            // The last line is found from the selection's end, while moving up looks at the line
            // of its start.
            atEdge = engine->Lines().LineOfOffset(end) >= engine->Lines().LineCount() - 1;
            break;
        }
        if (!atEdge) return false;
        from = active;
    }
    const std::int32_t target = MoveToCell(from, direction, false);
    // At the table's edge the key is still used up, so the caret stays where it is.
    if (target < 0) return true;
    if (modifiers & kShiftKey) {
        // Shift moves the end that the target lies beyond. From active cell 4, Shift with right
        // selects 4 to 5; Shift with left then leaves from 4, reaches 3 and gives 3 to 5.
        std::int32_t first = active >= 0 ? active : cellSel_.first;
        std::int32_t last = active >= 0 ? active : cellSel_.last;
        if (target >= first)
            last = target;
        else
            first = target;
        SetCellSelection(first, last, true);
        return true;
    }
    ActivateCell(target, false);
    return true;
}

bool cTableElement::KeyDown(unsigned char character, cShortPoint, std::uint16_t modifiers) {
    // Character 9 is TAB; it is used up even if no cell could be activated.
    if (character == 9) {
        MoveToNextCell(modifiers);
        return true;
    }
    // MoveByArrow takes any key it does not recognise as down, so just these four codes may reach
    // it.
    if (character >= 28 && character <= 31) return MoveByArrow(character, modifiers);
    return false;
}

// ------------------------------------------------------------ cell selection

void cTableElement::SetCellSelection(std::int32_t first, std::int32_t last, bool redraw) {
    if (first > last) std::swap(first, last);
    // An unchanged range returns early, so a drag that stays within one cell does not redraw the
    // table at each step.
    if (first == cellSel_.first && last == cellSel_.last) return;
    // A cell selection ends editing in a cell.
    if (first >= 0 && Nested()) SetActiveNestedEngine(nullptr, false);
    cellSel_.first = first;
    cellSel_.last = last;
    cellSel_.anchor = first;
    if (redraw && GetOwner()) Invalidate(nullptr);
}

// Each cell also claims the spacing around it, so a drag across a gap does not lose its cell. With
// spacing 2, a cell from 10 to 30 takes points 8 to 31. Where two grown cells overlap, the lower
// index wins.
std::int32_t cTableElement::CellAtPointForSelection(cShortPoint point) const {
    const cShortRect& b = GetBounds();
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        cShortRect r;
        GetCellRect(i, &r, false);
        OffsetShortRect(&r, b.left, b.top);
        InsetShortRect(&r, static_cast<std::int16_t>(-spacing_), static_cast<std::int16_t>(-spacing_));
        if (point.v >= r.top && point.v < r.bottom && point.h >= r.left && point.h < r.right)
            return i;
    }
    return -1;
}

namespace {

// A click in a cell: the cell's engine tracks it until the pointer reaches
// another cell; from then on the drag selects whole cells from the first.
class cCellTracker : public cTracker {
  public:
    // The inner tracker may be null, as after a shift-click; the drag then selects whole cells
    // from its first step.
    cCellTracker(cTableElement* table, std::int32_t start, std::unique_ptr<cTracker> inner)
        : table_(table), start_(start), inner_(std::move(inner)) {}
    bool Step(cTrackContext& context, bool tick) override {
        if (!IsMouseButtonDown()) return false;
        cEventRecord mouse;
        GetMouseEvent(&mouse);
        const cShortPoint point{mouse.v, mouse.h};
        const std::int32_t cell = table_->CellAtPointForSelection(point);
        // The handover waits for another occupied cell. The inner tracker is ended before it is
        // destroyed and is not brought back, so returning to the first cell selects that cell
        // whole.
        if (inner_ && cell >= 0 && cell != start_ && table_->Cell(cell).engine) {
            inner_->End(context);
            inner_.reset();
        }
        if (inner_) return inner_->Step(context, tick);
        // Outside the cells the last range stays as it was. The start cell may have the higher
        // index; SetCellSelection puts the two in order.
        if (cell >= 0) table_->SetCellSelection(start_, cell, true);
        context.CallSuspended(kNoticeCheckScroll);
        return true;
    }
    void End(cTrackContext& context) override {
        // Once Step has handed over, the inner tracker has already been ended and must not be
        // ended a second time.
        if (inner_) inner_->End(context);
    }
    cFlowEngine* Engine() const override {
        // During a drag over whole cells no cell's engine is being edited, so the engine that
        // holds the table answers.
        return inner_ ? inner_->Engine() : table_->GetOwner();
    }

  private:
    cTableElement* table_;
    std::int32_t start_;
    std::unique_ptr<cTracker> inner_;
};

} // namespace

bool cTableElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                          cTrackContext* context, std::uint32_t* result) {
    // The base class has the first chance at the click. Past it, a selected table uses up the
    // click even where no engine lies under the point.
    if (cFlowHostElement::Click(point, modifiers, clickCount, context, result)) return true;
    if (!IsSelected()) return false;
    const std::int32_t index = CellIndexAtPoint(point);
    cFlowEngine* engine = GetCellFlow(index);
    if (!engine) return true;
    if (index != kCaptionIndex) {
        // A right click inside the selected rectangle keeps the selection. The corners are
        // compared by row and column, since the index range alone would also take in cells outside
        // the rectangle.
        if ((modifiers & kRightButton) && !cellSel_.IsEmpty()) {
            const std::int32_t r = RowOf(index), c = ColumnOf(index);
            if (r >= std::min(RowOf(cellSel_.first), RowOf(cellSel_.last)) &&
                r <= std::max(RowOf(cellSel_.first), RowOf(cellSel_.last)) &&
                c >= std::min(ColumnOf(cellSel_.first), ColumnOf(cellSel_.last)) &&
                c <= std::max(ColumnOf(cellSel_.first), ColumnOf(cellSel_.last)))
                return true;
        }
        if ((modifiers & kShiftKey) && ExtendCellSelection(index, context)) return true;
    }
    ClearCellSelection(true);
    cellSel_.mode = 1;
    // A cell that has just become active has no selection the user could mean to extend, so Shift
    // is dropped before its engine sees the click.
    if (SetActiveNestedEngine(engine, true)) modifiers = static_cast<std::uint16_t>(modifiers & ~kShiftKey);
    engine->Click(point, modifiers, context, result);
    // The tracker the engine has just begun is taken out of the context and wrapped, so the drag
    // starts as text selection and can turn into a cell selection. Caption clicks keep their own
    // tracker.
    if (index != kCaptionIndex && context && context->IsTracking())
        context->BeginTracking(std::make_unique<cCellTracker>(this, index, context->TakeTracker()));
    return true;
}

bool cTableElement::ExtendCellSelection(std::int32_t index, cTrackContext* context) {
    std::int32_t anchor = -1;
    if (!cellSel_.IsEmpty()) {
        std::int32_t first = cellSel_.first, last = cellSel_.last;
        // The end on the far side of the clicked cell stays and becomes the drag's anchor. From
        // range 2 to 5, a click on 3 gives 2 to 3 with anchor 2, and a click on 1 gives 1 to 5
        // with anchor 5.
        if (index >= first) {
            last = index;
            anchor = first;
        } else {
            first = index;
            anchor = last;
        }
        SetCellSelection(first, last, true);
    } else {
        const std::int32_t active = CellIndexOfEngine(Nested());
        // A shift-click in the active cell itself is refused, so Click passes it on and it extends
        // the text selection.
        if (active < 0 || active == index) return false;
        anchor = active;
        // This ends editing in the active cell, which is why its index was taken beforehand.
        SetCellSelection(active, index, true);
    }
    if (context) context->BeginTracking(std::make_unique<cCellTracker>(this, anchor, nullptr));
    return true;
}

// ------------------------------------------------------------ edges and cursors

std::int32_t cTableElement::HitCellEdge(cShortPoint point, bool* rowEdge) const {
    const cShortRect& b = GetBounds();
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        const cTableCell& cell = Cell(i);
        if (!cell.engine) continue;
        cShortRect r;
        GetCellRect(i, &r, true);
        OffsetShortRect(&r, b.left, b.top);
        // The gap to the right and below counts as part of the cell, so that its edge can be
        // caught there.
        r.right = static_cast<std::int16_t>(r.right + spacing_);
        r.bottom = static_cast<std::int16_t>(r.bottom + spacing_);
        if (point.v < r.top || point.v > r.bottom || point.h < r.left || point.h > r.right) continue;
        const std::int32_t column = ColumnOf(i);
        // A cell that spans several columns does not offer its right edge. With spacing 2 and a
        // right edge at 100, the grown edge is 102 and points 99 to 102 hit it. Columns are tested
        // first, so a corner resizes the column.
        if (ClampColSpan(cell.colSpan, column) == 1 && r.right - point.h <= spacing_ + 1) {
            // A percent column takes its change from the next one, which the last column does not
            // have, so that edge is not offered.
            const bool lastPercent = column == ColumnCount() - 1 && Column(column).widthSpec > 0 &&
                                     Column(column).percent;
            if (!lastPercent) {
                *rowEdge = false;
                return i;
            }
        }
        if (ClampRowSpan(cell.rowSpan, RowOf(i)) == 1 && r.bottom - point.v <= spacing_ + 1) {
            *rowEdge = true;
            return i;
        }
    }
    return -1;
}

std::int32_t cTableElement::HitTestHandles(cShortPoint point) {
    if (!IsPreviewMode() && IsSelected()) {
        bool rowEdge = false;
        // BeginResize repeats this test with HitCellEdge to learn which cell and edge are dragged.
        if (HitCellEdge(point, &rowEdge) >= 0) return rowEdge ? 1 : 0;
    }
    return cFlowHostElement::HitTestHandles(point);
}

cEmbeddedElement* cTableElement::HitTest(cShortPoint point, bool useOuterRect) {
    cEmbeddedElement* hit = cFlowHostElement::HitTest(point, useOuterRect);
    // If the base class finds the table itself, an object inside the cell under the point takes
    // precedence over it.
    if (hit != this) return hit;
    if (cFlowEngine* engine = GetEngineAtPoint(point))
        if (cEmbeddedElement* inner = engine->ObjectAtPoint(point, false)) return inner;
    return this;
}

bool cTableElement::AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) {
    if (!IsPreviewMode() && IsSelected()) {
        bool rowEdge = false;
        // The same test as in HitTestHandles, so the pointer shows a resize cursor exactly where
        // an edge can be caught.
        if (HitCellEdge(point, &rowEdge) >= 0) {
            SetAppCursor(rowEdge ? platform::kCursorSizeDown : platform::kCursorSizeAcross);
            return true;
        }
    }
    return cFlowHostElement::AdjustCursor(point, modifiers, entered);
}

// ------------------------------------------------------------ resizing

std::int32_t cTableElement::GetColumnWidth(std::int32_t column) const {
    // The result is the least width the column can take, not its present one. Spanning cells are
    // left out because their need is shared by several columns, and 4 is the floor.
    std::int32_t widest = 4;
    for (std::int32_t r = 0; r < RowCount(); ++r) {
        const cTableCell& cell = Cell(r * ColumnCount() + column);
        if (cell.engine && ClampColSpan(cell.colSpan, column) == 1)
            widest = std::max(widest, cell.minWidth);
    }
    return widest;
}

std::int32_t cTableElement::GetRowHeight(std::int32_t row) const {
    // Counterpart of GetColumnWidth for rows: the tallest content among cells that span one row,
    // or 0 if there is none.
    std::int32_t tallest = 0;
    for (std::int32_t c = 0; c < ColumnCount(); ++c) {
        const cTableCell& cell = Cell(row * ColumnCount() + c);
        if (cell.engine && ClampRowSpan(cell.rowSpan, row) == 1)
            tallest = std::max(tallest, cell.contentHeight);
    }
    return tallest;
}

void* cTableElement::BeginResize(cShortPoint point, std::int32_t) {
    bool rowEdge = false;
    const std::int32_t cell = HitCellEdge(point, &rowEdge);
    // A null state tells GetMinimumRect and ResizeBy that the whole table is resized, not an edge.
    // Running out of memory gives the same null.
    if (cell < 0) return nullptr;
    auto* state = new (std::nothrow) cTableResize;
    if (!state) return nullptr;
    state->cell = cell;
    state->edge = rowEdge ? cTableResize::kRowEdge : cTableResize::kColumnEdge;
    // The minimum leaves out the cell insets; GetMinimumRect adds them.
    state->minimum = rowEdge ? GetRowHeight(RowOf(cell)) : GetColumnWidth(ColumnOf(cell));
    return state;
}

void cTableElement::EndResize(void* state) { delete static_cast<cTableResize*>(state); }

void cTableElement::GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) {
    const auto* resize = static_cast<const cTableResize*>(state);
    // For the whole table the width is limited by the sum of the column widths, while the height
    // may go down to nothing.
    if (!resize) {
        cFlowHostElement::GetMinimumRect(state, bounds, smallest);
        std::int32_t minimum = 0, maximum = 0;
        SumColumnWidths(&minimum, &maximum, false, true, false);
        *smallest = *bounds;
        smallest->right = static_cast<std::int16_t>(bounds->left + minimum);
        smallest->bottom = bounds->top;
        return;
    }
    const cShortRect& b = GetBounds();
    GetCellRect(resize->cell, bounds, true);
    OffsetShortRect(bounds, b.left, b.top);
    *smallest = *bounds;
    const std::int32_t inset2 = 2 * GetCellInset();
    // The rectangle covers the full height of the table for a column edge and the full width for a
    // row edge. With left 10, minimum 40 and inset 1, the right side can go back to 52.
    if (resize->edge == cTableResize::kColumnEdge) {
        bounds->top = smallest->top = b.top;
        bounds->bottom = smallest->bottom = b.bottom;
        smallest->right = static_cast<std::int16_t>(bounds->left + resize->minimum + inset2);
    } else {
        bounds->left = smallest->left = b.left;
        bounds->right = smallest->right = b.right;
        smallest->bottom = static_cast<std::int16_t>(bounds->top + resize->minimum + inset2);
    }
}

// The width after the drag as a whole percent of the owner's wrap width, rounded toward zero.
// Outer width 200, delta 50, no insets and wrap width 500 give 50. A delta of 0 expresses the
// present width.
std::int32_t cTableElement::WidthPercentAfterDrag(std::int32_t delta) const {
    cShortRect insets;
    GetFrameInsets(&insets);
    const std::int64_t wrap = std::max(OwnerWrapWidth(), 1);
    return static_cast<std::int32_t>(
        (static_cast<std::int64_t>(GetOuterWidth()) + delta + insets.left + insets.right) * 100 / wrap);
}

std::int32_t cTableElement::HeightPercentAfterDrag(std::int32_t delta) const {
    cShortRect insets;
    GetFrameInsets(&insets);
    std::int64_t base = 1;
    if (cFlowEngine* owner = GetOwner()) {
        const cShortRect& v = owner->View()->GetViewRect();
        const cShortRect m = owner->View()->Metrics().GetViewOffset();
        // The base is the view's height less its offsets, held at 1 or more so that the division
        // is defined.
        base = std::max<std::int64_t>(1, v.bottom - v.top - m.top - m.bottom);
    }
    return static_cast<std::int32_t>(
        (static_cast<std::int64_t>(GetOuterHeight()) + delta + insets.top + insets.bottom) * 100 / base);
}

std::int32_t cTableElement::ColumnPercentAfterDrag(std::int32_t index, std::int32_t delta) const {
    const std::int32_t column = ColumnOf(index);
    std::int32_t target = GetTargetWidth();
    // A table without a target width measures its columns against the owner's wrap width.
    if (target == 0) target = OwnerWrapWidth();
    const std::int32_t base = GetPercentBase(target, column);
    if (base < 1) return 0;
    const std::int64_t value =
        (static_cast<std::int64_t>(Column(column).width) + delta - 2 * GetCellInset()) * 100 / base;
    // Values below 1 become 0, as does a missing base; ResizeBy raises the result to at least 1.
    return value < 1 ? 0 : static_cast<std::int32_t>(value);
}

// Sets a column's width and keeps the rest consistent with it. False means that the spec stands as
// it was, so ResizeBy can skip the layout.
bool cTableElement::SetColumnWidthSpec(std::int32_t column, std::int32_t spec) {
    cTableColumn& col = Column(column);
    const std::int32_t old = col.widthSpec;
    if (spec == old) return false;
    col.widthSpec = spec;
    if (!(old > 0 && col.percent)) {
        // In a table of fixed pixel width the change goes to the table. With width 300, a column
        // laid out at 102, inset 1 and spec 120, the table becomes 300 + 120 - 100 = 320.
        if (width_ > 0 && !widthPercent_)
            width_ = std::max(1, width_ + spec - (col.width - 2 * GetCellInset()));
        return true;
    }
    if (ColumnCount() == 1) return true;
    const std::int32_t delta = spec - old;
    if (column + 1 >= ColumnCount()) {
        col.widthSpec = old;
        return false;
    }
    cTableColumn& next = Column(column + 1);
    if (!(next.widthSpec > 0 && next.percent)) return true;
    // Two percent neighbours keep their sum: from 30 and 40, a spec of 50 leaves 50 and 20.
    if (delta < 0 || next.widthSpec > delta) {
        next.widthSpec -= delta;
        return true;
    }
    // If the neighbour cannot give that much, it keeps 1 and the column takes the rest: from 30
    // and 40, a spec of 90 becomes 69 and 1.
    if (next.widthSpec > 1) {
        col.widthSpec = old + next.widthSpec - 1;
        next.widthSpec = 1;
        return true;
    }
    col.widthSpec = old;
    return false;
}

void cTableElement::SetTableWidth(std::int32_t width) {
    // An automatic table has no stored width to compare with, so its present outer width is taken.
    const std::int32_t old = width_ > 0 ? width_ : GetOuterWidth();
    width_ = width;
    if (widthPercent_ || pixelColumns_ == 0 || width == old) return;
    std::int32_t difference = width - old;
    std::int32_t remaining = 0;
    for (std::int32_t c = 0; c < ColumnCount(); ++c)
        if (Column(c).widthSpec > 0 && !Column(c).percent) ++remaining;
    for (std::int32_t c = 0; c < ColumnCount() && difference != 0 && remaining > 0; ++c) {
        cTableColumn& col = Column(c);
        if (col.widthSpec <= 0 || col.percent) continue;
        // The last pixel column takes whatever is left: a difference of 10 over three columns is
        // shared as 3, 3 and 4.
        std::int32_t share = remaining == 1 ? difference : difference / remaining;
        // A difference smaller than the number of columns is handed out pixel by pixel: 2 over
        // three columns gives 1, 1 and nothing.
        if (share == 0) share = difference > 0 ? 1 : -1;
        // A column shrinks no further than its minimum or 4. What it cannot give stays in the
        // difference for later columns: of -30 over three, a first column with 4 to spare leaves
        // -13 for each of the others.
        if (share < 0) share = -std::min(-share, std::max(0, col.widthSpec - std::max(col.minWidth, 4)));
        col.widthSpec += share;
        difference -= share;
        --remaining;
    }
}

bool cTableElement::ResizeBy(void* state, std::int32_t dh, std::int32_t dv) {
    auto* resize = static_cast<cTableResize*>(state);
    const std::int32_t inset2 = 2 * GetCellInset();
    if (resize && resize->edge == cTableResize::kColumnEdge) {
        if (dh == 0) return false;
        const std::int32_t column = ColumnOf(resize->cell);
        cTableColumn& col = Column(column);
        const bool percent = col.widthSpec > 0 && col.percent;
        std::int32_t spec = percent ? ColumnPercentAfterDrag(resize->cell, dh) : col.width + dh - inset2;
        spec = std::max(spec, 1);
        const std::int32_t oldWidth = col.width;
        if (spec == col.widthSpec || !SetColumnWidthSpec(column, spec)) return false;
        // A column that was automatic may still carry a percent flag, which would turn the new
        // pixel value into a percentage.
        if (!percent) col.percent = 0;
        Relayout(true, true, false);
        MarkLayoutDirty(false);
        // The layout may not grant the requested width, so a pixel spec is set to what the column
        // really got. A percent spec stays as it was asked for.
        if (!percent) Column(column).widthSpec = Column(column).width - inset2;
        return Column(column).width != oldWidth;
    }
    if (resize && resize->edge == cTableResize::kRowEdge) {
        if (dv == 0) return false;
        cTableRow& row = Row(RowOf(resize->cell));
        const std::int32_t spec = std::max(row.height + dv - inset2, 1);
        const std::int32_t old = row.heightSpec;
        if (spec == old) return false;
        row.heightSpec = spec;
        Relayout(true, true, false);
        MarkLayoutDirty(false);
        // As with columns, the spec is read back from the finished layout, and the result tells
        // whether it differs from the one before.
        Row(RowOf(resize->cell)).heightSpec = Row(RowOf(resize->cell)).height - inset2;
        return Row(RowOf(resize->cell)).heightSpec != old;
    }
    const std::int32_t oldWidth = width_, oldHeight = height_;
    if (dh != 0) {
        // An automatic width becomes a pixel width on the first drag, starting from the size now
        // shown; the height below follows the same rule.
        if (width_ <= 0) {
            widthPercent_ = 0;
            SetTableWidth(GetOuterWidth() + dh);
        } else if (widthPercent_) {
            width_ = WidthPercentAfterDrag(dh);
        } else {
            SetTableWidth(width_ + dh);
        }
    }
    if (dv != 0) {
        if (height_ <= 0) {
            heightPercent_ = 0;
            height_ = GetOuterHeight() + dv;
        } else if (heightPercent_) {
            height_ = HeightPercentAfterDrag(dv);
        } else {
            height_ += dv;
        }
    }
    Relayout(true, true, false);
    MarkLayoutDirty(false);
    // The stored size is taken from the layout, so a drag below the minimum does not leave a
    // smaller number behind. Just the dragged directions are touched, so an automatic size in the
    // other one remains automatic.
    if (dh != 0) width_ = widthPercent_ ? WidthPercentAfterDrag(0) : GetOuterWidth();
    if (dv != 0) height_ = heightPercent_ ? HeightPercentAfterDrag(0) : GetOuterHeight();
    return width_ != oldWidth || height_ != oldHeight;
}

// ------------------------------------------------------------ hiliting

void cTableElement::SetHilited(bool hilited, bool flag) {
    // The comparison has to come before the base call, which takes the new state. Repeating the
    // present state leaves the mode alone.
    if (hilited != IsHilited()) cellSel_.mode = hilited ? (flag ? 1 : 0) : 2;
    cFlowHostElement::SetHilited(hilited, flag);
}
