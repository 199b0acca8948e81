#include "views/image_map_editor.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/region.h"
#include "views/image_view.h"

namespace {

// The hotspot clipboard: one copied area and the editor it came from.
struct cHotspotClipboard {
    cImageMapArea area;
    bool holds = false;
    const cImageMapEditor* source = nullptr;

    void Clear() {
        if (holds) area.Free();
        holds = false;
        source = nullptr;
    }
    ~cHotspotClipboard() { Clear(); }
};

cHotspotClipboard gHotspotClipboard;

constexpr std::int32_t kPasteStep = 4;

}  // namespace

cImageMapEditor::~cImageMapEditor() {
    if (gHotspotClipboard.source == this) gHotspotClipboard.source = nullptr;
}

bool cImageMapEditor::ClipboardHolds() { return gHotspotClipboard.holds; }

std::int32_t cImageMapEditor::SelectedArea() const {
    if (!map_) return -1;
    for (std::int32_t i = 0; i < map_->Count(); ++i)
        if (map_->Area(i).selected) return i;
    return -1;
}

void cImageMapEditor::Deselect() {
    if (!map_) return;
    for (std::int32_t i = 0; i < map_->Count(); ++i) map_->Area(i).selected = 0;
}

cShortPoint cImageMapEditor::ToPicture(cShortPoint point) const {
    cShortRect rect;
    view_->GetImageRect(&rect, false);
    const std::int16_t percent = view_->ZoomPercent();
    return cShortPoint{static_cast<std::int16_t>((point.v - rect.top) * 100 / percent),
                       static_cast<std::int16_t>((point.h - rect.left) * 100 / percent)};
}

void cImageMapEditor::RecordUndo() {
    view_->ClearLastAction(false);
    view_->PostAction(new (std::nothrow) cImageMapAction(view_), kNoErr, true);
}

void cImageMapEditor::Changed() {
    view_->Invalidate();
    view_->SelectionChanged(false);
}

bool cImageMapEditor::InsertRecord(std::int32_t index, const cImageMapArea& area) {
    return map_->Insert(index, &area, 1) != nullptr;
}

// ---------------------------------------------------------------- commands

bool cImageMapEditor::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark) {
    const std::int32_t selected = SelectedArea();
    const std::int32_t count = map_ ? map_->Count() : 0;
    usesCheck = false;
    mark = 0;
    switch (id) {
    case kHotspotDelete:
    case kHotspotCopy:
    case kHotspotCut: enabled = selected >= 0; return true;
    case kHotspotPaste: enabled = ClipboardHolds(); return true;
    case kRectangleTool:
    case kCircleTool:
    case kPolygonTool:
        enabled = true;
        usesCheck = true;
        mark = view_->Tool() == static_cast<std::int32_t>(id) ? 1 : 0;
        return true;
    case kOrderButton: enabled = count >= 2 && selected >= 0; return true;
    case kMoveForward:
    case kMoveToFront: enabled = selected > 0; return true;
    case kMoveBackward:
    case kMoveToBack: enabled = selected >= 0 && selected < count - 1; return true;
    case kColorButton: enabled = true; return true;
    default:
        if (id >= kFirstMapColor && id <= kLastMapColor) {
            enabled = true;
            usesCheck = true;
            mark = view_->MapColorIndex() == static_cast<std::int32_t>(id - kFirstMapColor) ? 1 : 0;
            return true;
        }
        return false;
    }
}

bool cImageMapEditor::DoCommand(std::uint32_t id) {
    switch (id) {
    case kHotspotDelete: DeleteSelected(); break;
    case kHotspotCopy: CopySelected(); break;
    case kHotspotCut:
        CopySelected();
        DeleteSelected();
        break;
    case kHotspotPaste: Paste(); break;
    case kMoveForward:
    case kMoveToFront:
    case kMoveBackward:
    case kMoveToBack: ChangeOrder(id); break;
    case kOrderButton:
    case kColorButton: break;  // the bar opens their menus
    default:
        if (id >= kFirstMapColor && id <= kLastMapColor) {
            view_->SetMapColorIndex(static_cast<std::int32_t>(id - kFirstMapColor));
            view_->Invalidate();
            break;
        }
        return false;
    }
    view_->SelectionChanged(false);
    return true;
}

void cImageMapEditor::DeleteSelected() {
    const std::int32_t selected = SelectedArea();
    if (selected < 0) return;
    RecordUndo();
    map_->Remove(selected, 1);
    Changed();
}

void cImageMapEditor::CopySelected() {
    const std::int32_t selected = SelectedArea();
    if (selected < 0) return;
    cImageMapArea copy;
    if (map_->Area(selected).CopyTo(copy) != kNoErr) {
        copy.Free();
        return;
    }
    gHotspotClipboard.Clear();
    copy.selected = 0;
    gHotspotClipboard.area = copy;
    gHotspotClipboard.holds = true;
    gHotspotClipboard.source = this;
    pasteOffset_ = 0;
}

void cImageMapEditor::Paste() {
    if (!gHotspotClipboard.holds) return;
    cImageMapArea copy;
    if (gHotspotClipboard.area.CopyTo(copy) != kNoErr) {
        copy.Free();
        return;
    }
    // Into its own picture each copy lands 4 pixels further from the
    // original; into another, the first lands on the same place.
    if (gHotspotClipboard.source == this) pasteOffset_ += kPasteStep;
    const auto offset = static_cast<std::int16_t>(pasteOffset_);
    if (gHotspotClipboard.source != this) pasteOffset_ += kPasteStep;
    copy.Offset(offset, offset);
    RecordUndo();
    Deselect();
    copy.selected = 1;
    if (!InsertRecord(0, copy)) copy.Free();
    Changed();
}

void cImageMapEditor::ChangeOrder(std::uint32_t id) {
    const std::int32_t selected = SelectedArea();
    if (selected < 0) return;
    const std::int32_t last = map_->Count() - 1;
    std::int32_t to = selected;
    switch (id) {
    case kMoveForward: to = std::max(0, selected - 1); break;
    case kMoveToFront: to = 0; break;
    case kMoveBackward: to = std::min(last, selected + 1); break;
    default: to = last; break;
    }
    if (to == selected) return;
    RecordUndo();
    const cImageMapArea moved = map_->Area(selected);
    // The record moves whole: its link and polygon go with it.
    map_->cDynArray::Remove(selected, 1);
    if (!InsertRecord(to, moved)) {
        cImageMapArea lost = moved;
        lost.Free();
    }
    Changed();
}

// ---------------------------------------------------------------- the mouse

bool cImageMapEditor::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t tool) {
    if (!map_) return false;
    if (tool == kRectangleTool || tool == kCircleTool) {
        // The hotspot and its Undo come with the first movement: a mere
        // click changes nothing and keeps the Undo there was.
        Deselect();
        drag_ = Drag{DragKind::NewArea, point, -1};
        drag_.shape = tool == kRectangleTool ? kAreaRect : kAreaCircle;
        Changed();
        return true;
    }
    if (BeginResize(point)) return true;
    cShortRect rect;
    view_->GetImageRect(&rect, false);
    const std::int32_t hit = map_->HitTest(point, rect, view_->ZoomPercent(), false);
    Deselect();
    if (hit == kNoAreaHit || hit < 0 || hit >= map_->Count()) {
        Changed();
        return false;
    }
    map_->Area(hit).selected = 1;
    drag_ = Drag{DragKind::Move, point, hit};
    drag_.copy = (modifiers & kModControl) != 0;
    Changed();
    return true;
}

bool cImageMapEditor::BeginResize(cShortPoint point) {
    const std::int32_t selected = SelectedArea();
    if (selected < 0) return false;
    cShortRect rect, b;
    view_->GetImageRect(&rect, false);
    const cImageMapArea& area = map_->Area(selected);
    cShortRect handles[4];
    area.GetHandles(rect, view_->ZoomPercent(), handles);
    area.GetBounds(&b, rect, view_->ZoomPercent(), false);
    const cShortPoint corners[4] = {{b.top, b.left}, {b.top, b.right}, {b.bottom, b.right}, {b.bottom, b.left}};
    for (int k = 0; k < 4; ++k) {
        const cShortRect& h = handles[k];
        if (point.v < h.top || point.v >= h.bottom || point.h < h.left || point.h >= h.right) continue;
        drag_ = Drag{DragKind::Resize, point, selected};
        drag_.fixed = corners[(k + 2) % 4];
        drag_.grab = cShortPoint{static_cast<std::int16_t>(point.v - corners[k].v),
                                 static_cast<std::int16_t>(point.h - corners[k].h)};
        return true;
    }
    return false;
}

bool cImageMapEditor::TrackTo(cShortPoint point) {
    if (drag_.kind == DragKind::None || !map_ || drag_.index >= map_->Count()) return false;
    if (drag_.kind != DragKind::NewArea && drag_.index < 0) return false;
    if (drag_.kind == DragKind::NewArea) {
        const cShortPoint a = ToPicture(drag_.start);
        cShortPoint b = ToPicture(point);
        if (drag_.shape == kAreaCircle) {
            // A circle's box stays square, on the pointer's side.
            const std::int16_t side = static_cast<std::int16_t>(std::max(std::abs(b.h - a.h), std::abs(b.v - a.v)));
            b.h = static_cast<std::int16_t>(a.h + (b.h < a.h ? -side : side));
            b.v = static_cast<std::int16_t>(a.v + (b.v < a.v ? -side : side));
        }
        const cShortRect bounds{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
        if (!drag_.started) {
            if (bounds.bottom <= bounds.top || bounds.right <= bounds.left) return true;
            drag_.started = true;
            RecordUndo();
            cImageMapArea area;
            area.Init(drag_.shape);
            if (!InsertRecord(0, area)) {
                area.Free();
                drag_ = Drag{};
                return true;
            }
            drag_.index = 0;
        }
        map_->Area(drag_.index).bounds = bounds;
        Changed();
        return true;
    }
    if (drag_.kind == DragKind::Resize) {
        if (point.v == drag_.start.v && point.h == drag_.start.h && !drag_.started) return true;
        cShortPoint corner{static_cast<std::int16_t>(point.v - drag_.grab.v),
                           static_cast<std::int16_t>(point.h - drag_.grab.h)};
        cImageMapArea& area = map_->Area(drag_.index);
        const cShortPoint& f = drag_.fixed;
        if (area.shape == kAreaCircle) {
            const std::int16_t side =
                static_cast<std::int16_t>(std::max(std::abs(corner.h - f.h), std::abs(corner.v - f.v)));
            corner.h = static_cast<std::int16_t>(f.h + (corner.h < f.h ? -side : side));
            corner.v = static_cast<std::int16_t>(f.v + (corner.v < f.v ? -side : side));
        }
        cShortRect bounds{std::min(f.v, corner.v), std::min(f.h, corner.h), std::max(f.v, corner.v),
                          std::max(f.h, corner.h)};
        // At least one pixel high and wide.
        if (bounds.bottom <= bounds.top) bounds.bottom = static_cast<std::int16_t>(bounds.top + 1);
        if (bounds.right <= bounds.left) bounds.right = static_cast<std::int16_t>(bounds.left + 1);
        if (!drag_.started) {
            drag_.started = true;
            RecordUndo();
        }
        cShortRect rect;
        view_->GetImageRect(&rect, false);
        area.SetBoundsInView(bounds, rect, view_->ZoomPercent());
        Changed();
        return true;
    }
    const cShortPoint from = ToPicture(drag_.start);
    const cShortPoint to = ToPicture(point);
    const auto dh = static_cast<std::int16_t>(to.h - from.h - drag_.movedH);
    const auto dv = static_cast<std::int16_t>(to.v - from.v - drag_.movedV);
    if (dh == 0 && dv == 0) return true;
    if (!drag_.started) {
        drag_.started = true;
        RecordUndo();
        if (drag_.copy) {
            cImageMapArea copy;
            if (map_->Area(drag_.index).CopyTo(copy) != kNoErr || !InsertRecord(0, copy)) {
                copy.Free();
                drag_ = Drag{};
                return true;
            }
            Deselect();
            drag_.index = 0;
            map_->Area(0).selected = 1;
        }
    }
    map_->Area(drag_.index).Offset(dh, dv);
    drag_.movedH = static_cast<std::int16_t>(drag_.movedH + dh);
    drag_.movedV = static_cast<std::int16_t>(drag_.movedV + dv);
    Changed();
    return true;
}

void cImageMapEditor::EndTrack() {
    if (drag_.kind == DragKind::NewArea && map_ && drag_.index >= 0 && drag_.index < map_->Count()) {
        cImageMapArea& area = map_->Area(drag_.index);
        if (area.bounds.right <= area.bounds.left || area.bounds.bottom <= area.bounds.top) {
            // Dragged back to nothing: no hotspot and nothing to undo.
            map_->Remove(drag_.index, 1);
            view_->ClearLastAction(false);
        } else {
            area.selected = 1;
            view_->SetTool(kImagePointerTool);
        }
        Changed();
    }
    drag_ = Drag{};
}

bool cImageMapEditor::HandleKey(std::uint32_t character) {
    if ((character != 8 && character != 127) || SelectedArea() < 0) return false;
    DeleteSelected();
    return true;
}

// ---------------------------------------------------------------- the polygon

void cImageMapEditor::PolygonPress(cShortPoint point, std::uint32_t now, std::uint32_t doubleClickTime) {
    if (!map_) return;
    const std::int32_t n = vertices_.Count();
    const bool repeated = now - lastPressTime_ <= doubleClickTime && std::abs(point.h - lastPress_.h) <= 2 &&
                          std::abs(point.v - lastPress_.v) <= 2;
    if (n > 0 && repeated) {
        EndPolygon();
        return;
    }
    // The window reports a double click's second press twice: the one after
    // the press that ended a polygon starts no new one.
    if (n == 0 && repeated && ended_) {
        ended_ = false;
        return;
    }
    ended_ = false;
    if (n == 0) Deselect();
    lastPressTime_ = now;
    lastPress_ = point;
    pointer_ = point;
    if (vertices_.Append(point) != kNoErr) {
        // Out of memory mid-polygon: what was drawn so far is given up.
        vertices_.Remove(0, vertices_.Count());
    }
    Changed();
}

void cImageMapEditor::PolygonPointer(cShortPoint point) {
    if (!DrawingPolygon()) return;
    pointer_ = point;
    view_->Invalidate();
}

void cImageMapEditor::EndPolygon() {
    if (!DrawingPolygon()) return;
    ended_ = true;
    cPointList picture;
    bool complete = vertices_.Count() > 2;
    for (std::int32_t i = 0; complete && i < vertices_.Count(); ++i)
        complete = picture.Append(ToPicture(vertices_.Point(i))) == kNoErr;
    vertices_.Remove(0, vertices_.Count());
    if (!complete || !map_) {
        Changed();
        return;
    }
    cImageMapArea area;
    area.Init(kAreaPolygon);
    cShortRect rect;
    view_->GetImageRect(&rect, false);
    cTempRgn region;
    bool made = area.SetPoints(&picture, true) == kNoErr;
    if (made) {
        area.GetRegion(region, rect, view_->ZoomPercent(), false);
        made = !RegionIsEmpty(region);
    }
    if (made) {
        RecordUndo();
        Deselect();
        area.selected = 1;
        made = InsertRecord(0, area);
        if (made) view_->SetTool(kImagePointerTool);
    }
    if (!made) area.Free();
    Changed();
}

void cImageMapEditor::DrawPendingPolygon() const {
    cPort* port = gCurrentPort;
    const std::int32_t n = vertices_.Count();
    if (!port || n == 0) return;
    const cPenState pen = port->GetPenState();
    const cRgbColor fore = port->GetForeColor();
    port->ResetPen();
    port->SetForeColor(GetMapColor(view_->MapColorIndex()));
    cShortPoint last = vertices_.Point(0);
    port->MoveTo(last.h, last.v);
    for (std::int32_t i = 1; i <= n; ++i) {
        const cShortPoint p = i < n ? vertices_.Point(i) : pointer_;
        port->LineBy(static_cast<std::int16_t>(p.h - last.h), static_cast<std::int16_t>(p.v - last.v));
        last = p;
    }
    port->SetPenState(pen);
    port->SetForeColor(fore);
}

// ---------------------------------------------------------------- undo

cImageMapAction::cImageMapAction(ImageView* view) : cAction(kActionImageMap), view_(view) {
    if (const cImageMap* map = view->GetImageMap()) saved_ = map->Clone();
}

ResultCode cImageMapAction::Undo() {
    const cImageMap* now = view_->GetImageMap();
    cImageMap* current = now ? now->Clone() : nullptr;
    if (now && !current) return kMemFullErr;
    const ResultCode code = view_->SetImageMap(saved_, true);
    if (code != kNoErr) {
        delete current;
        return code;
    }
    delete saved_;
    saved_ = current;
    return kNoErr;
}
