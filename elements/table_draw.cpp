// Table drawing: the caption, the raised border frames, each cell's
// background and text through its own view, sunken frames around the cells
// that show one, and the cell selection. A selected table (outside preview)
// frames every cell, so that empty and borderless cells can be found.
#include <algorithm>

#include "elements/table_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/region.h"

namespace {

// Judged by text length alone: a cell that holds just the placeholder byte has length 1 and does
// not count as empty here.
bool CellIsEmpty(const cFlowEngine* engine) { return engine->Text().Length() == 0; }

// Whether the cells show their frames (and their contents move in by one).
bool FramesCells(const cTableElement& table) { return table.IsSelected() && !IsPreviewMode(); }

} // namespace

// The order matters: the caption is cut off the frame before the border is drawn, each cell's
// frame goes over its content, and the selection comes last because it inverts what has been
// painted.
void cTableElement::DrawContent(RgnHandle region, std::uint32_t flags) {
    if (viewsNeedPlacing_) PlaceCellViews();
    cPort* port = gCurrentPort;
    if (!port) return;
    static_cast<void>(flags);
    // A cell without a colour of its own shows the page's background.
    const bool erase = true;
    const cShortRect& bounds = GetBounds();
    cShortRect frame = bounds;
    // The caption rectangle is relative to the table, so it is moved to the table's position
    // first. The border frame then begins or ends at the caption's edge and encloses the cells
    // alone.
    if (caption_) {
        cShortRect captionRect;
        GetCaptionRect(&captionRect);
        OffsetShortRect(&captionRect, bounds.left, bounds.top);
        if (captionBelow_)
            frame.bottom = captionRect.top;
        else
            frame.top = captionRect.bottom;
        // A null region stands for the whole table: no part is skipped and nothing is clipped.
        if (!region || RegionTouchesRect(captionRect, region)) {
            cTempRgn part(captionRect);
            if (region) part.Intersect(region);
            caption_->View()->RedrawRegion(part, erase, false, false);
        }
    }
    frame.bottom = static_cast<std::int16_t>(frame.bottom - 1);
    frame.right = static_cast<std::int16_t>(frame.right - 1);
    // Each pass draws one frame and moves in by a pixel, so a border of 3 gives three nested
    // frames. The empty test stops a border that is thicker than the table has room for.
    for (std::int32_t i = 0; i < border_ && !ShortRectIsEmpty(frame); ++i) {
        DrawBevelFrame(frame, true);
        InsetShortRect(&frame, 1, 1);
    }
    const bool framed = FramesCells(*this);
    // With no cell inset the content fills the cell rectangle until frames are shown, and would
    // then lie under them. The one pixel is therefore taken off in either case.
    const bool insetContent = framed || GetCellInset() != 0;
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        cFlowEngine* engine = Cell(i).engine;
        if (!engine) continue;
        cShortRect rect;
        GetCellRect(i, &rect, true);
        OffsetShortRect(&rect, bounds.left, bounds.top);
        cShortRect content = rect;
        if (insetContent) InsetShortRect(&content, 1, 1);
        if (!region || RegionTouchesRect(content, region)) {
            cTempRgn part(content);
            if (region) part.Intersect(region);
            cRgbColor color;
            bool eraseCell = erase;
            // A cell with its own colour is painted here, and its view is then told not to erase,
            // which would replace that colour. The port's foreground colour is borrowed for this
            // and put back.
            if (engine->View()->GetBackColor(&color)) {
                const cRgbColor saved = port->GetForeColor();
                port->SetForeColor(color);
                port->PaintRect(content);
                port->SetForeColor(saved);
                eraseCell = false;
            }
            engine->View()->RedrawRegion(part, eraseCell, false, false);
        }
        // This stands outside the region test, so a frame is drawn even where the content was
        // skipped. Without the selection's framing, an empty cell gets no frame even if the table
        // has a border.
        if (framed || (border_ > 0 && !CellIsEmpty(engine))) DrawBevelFrame(rect, false);
    }
    DrawCellSelection();
}

// Adds a one-pixel ring for each occupied cell, so that frames can appear or vanish without the
// cell interiors being redrawn for them.
void cTableElement::AddCellFramesRegion(RgnHandle region) const {
    const cShortRect& bounds = GetBounds();
    // Frames are clipped to the area the table covered before; if that is empty, the present
    // bounds serve instead.
    cShortRect visible = GetPreviousBounds();
    if (ShortRectIsEmpty(visible)) visible = bounds;
    visible.bottom = static_cast<std::int16_t>(visible.bottom + 1);
    visible.right = static_cast<std::int16_t>(visible.right + 1);
    bool first = RegionIsEmpty(region);
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        if (!Cell(i).engine) continue;
        cShortRect rect;
        GetCellRect(i, &rect, true);
        OffsetShortRect(&rect, bounds.left, bounds.top);
        cShortRect clipped;
        if (!IntersectShortRect(rect, visible, &clipped)) continue;
        clipped.bottom = static_cast<std::int16_t>(clipped.bottom + 1);
        clipped.right = static_cast<std::int16_t>(clipped.right + 1);
        cShortRect inner = clipped;
        InsetShortRect(&inner, 1, 1);
        cTempRgn ring(clipped);
        cTempRgn hole(inner);
        // Taking the inner rectangle away leaves the ring: an outer size of 21 by 11 minus the
        // inner 19 by 9 is one pixel on each side.
        CombineRegions(ring.Get(), hole.Get(), ring.Get(), platform::RegionOp::Difference);
        if (first) {
            CopyRegion(ring.Get(), region);
            first = false;
        } else {
            CombineRegions(region, ring.Get(), region, platform::RegionOp::Union);
        }
    }
}

void cTableElement::GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) {
    if (!IsSelected()) {
        ClearCellSelection(true);
        cellSel_.mode = 0;
    } else if (!Nested()) {
        for (std::int32_t i = 0; i < CellCount(); ++i)
            if (Cell(i).engine) {
                SetNested(Cell(i).engine);
                break;
            }
    }
    cFlowHostElement::GetChangedRegion(relayout, region, clip);
    // Without a cell inset the content moves by a pixel when frames come or go, so DrawContent has
    // to place the views again.
    if (GetCellInset() == 0) viewsNeedPlacing_ = 1;
    if (*relayout) return;
    bool anyEmpty = false;
    const cShortRect& bounds = GetBounds();
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        cFlowEngine* engine = Cell(i).engine;
        if (!engine || !CellIsEmpty(engine)) continue;
        anyEmpty = true;
        cRgbColor before;
        const bool had = engine->View()->GetBackColor(&before);
        // An empty cell shows its colour while the table is selected and loses it afterwards. The
        // colour is compared before and after, so just the cells that really changed join the
        // region.
        if (IsSelected()) {
            cRgbColor color;
            if (GetEffectiveCellColor(i, &color))
                engine->View()->SetBackColor(&color);
            else
                SyncCellSettings(i);
        } else if (had) {
            engine->View()->SetBackColor(nullptr);
        }
        cRgbColor after;
        const bool has = engine->View()->GetBackColor(&after);
        if (had != has || (has && !(before == after))) {
            cShortRect rect;
            GetCellRect(i, &rect, true);
            OffsetShortRect(&rect, bounds.left, bounds.top);
            cTempRgn cell(rect);
            CombineRegions(region, cell.Get(), region, platform::RegionOp::Union);
        }
    }
    // With a border and no empty cell, the frames are the same whether or not the table is
    // selected, so there is nothing to add.
    if (border_ == 0 || anyEmpty) AddCellFramesRegion(region);
}

// The cell selection's highlight: each selected cell's content inverted.
void cTableElement::DrawCellSelection() {
    if (cellSel_.IsEmpty() || IsPreviewMode() || ColumnCount() == 0) return;
    cPort* port = gCurrentPort;
    if (!port) return;
    const cShortRect& bounds = GetBounds();
    // The two ends are opposite corners in any orientation. With 4 columns, ends 3 and 5 lie at
    // row 0, column 3 and row 1, column 1, which selects cells 1 to 3 and 5 to 7.
    const std::int32_t r0 = std::min(RowOf(cellSel_.first), RowOf(cellSel_.last));
    const std::int32_t r1 = std::max(RowOf(cellSel_.first), RowOf(cellSel_.last));
    const std::int32_t c0 = std::min(ColumnOf(cellSel_.first), ColumnOf(cellSel_.last));
    const std::int32_t c1 = std::max(ColumnOf(cellSel_.first), ColumnOf(cellSel_.last));
    for (std::int32_t r = r0; r <= r1; ++r)
        for (std::int32_t c = c0; c <= c1; ++c) {
            const std::int32_t i = r * ColumnCount() + c;
            if (!Cell(i).engine) continue;
            cShortRect rect;
            GetCellRect(i, &rect, true);
            OffsetShortRect(&rect, bounds.left, bounds.top);
            // The outer pixel is left out so that the cell's frame is not inverted.
            InsetShortRect(&rect, 1, 1);
            port->InvertRect(rect);
        }
}

void cTableElement::ClearCellSelection(bool redraw) {
    if (cellSel_.IsEmpty()) return;
    // The mode is left alone here; GetChangedRegion resets it separately when the table is
    // deselected.
    cellSel_.first = cellSel_.last = cellSel_.anchor = -1;
    if (redraw && GetOwner()) Invalidate(nullptr);
}
