/*
 * Edits the hotspots of an image map, either in an image window or on an image inside a page; the
 * two cases share this code and branch on imageView_ and element_. A change to the map first posts
 * an undo record holding a copy of the whole map, then alters the areas, then redraws and tells
 * the view. Mouse edits run in three stages: a press fills drag_, movements apply it and the
 * release clears it. The area at index 0 lies in front, and the selection is a flag inside the
 * area itself. One hotspot clipboard serves all editors.
 */
#include "views/image_map_editor.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/application.h"
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "engine/engine_drag.h"
#include "engine/scrap_stream.h"
#include "engine/track_context.h"
#include "platform/input_state.h"
#include "toolbox/clipboard.h"
#include "toolbox/drag_ref.h"
#include "toolbox/error_report.h"
#include "toolbox/graphics.h"
#include "toolbox/input.h"
#include "toolbox/port.h"
#include "toolbox/region.h"
#include "views/image_view.h"
#include "views/page_drag.h"
#include "views/page_view.h"

namespace {

// The hotspot clipboard: one copied area and the editor it came from.
struct cHotspotClipboard {
    // Owns its link and polygon while holds is true. The record is copied by plain assignment, so
    // whoever holds the last copy must call Free exactly once.
    cImageMapArea area;
    bool holds = false;
    // Compared with an editor's address and not followed. The editor's destructor clears it, so
    // that a later editor at the same address is not taken for the source.
    const cImageMapEditor* source = nullptr;
    // The system clipboard's change count when the hotspot was copied.
    std::uint32_t changeCount = 0;

    void Clear() {
        if (holds) area.Free();
        holds = false;
        source = nullptr;
    }
    ~cHotspotClipboard() { Clear(); }
};

cHotspotClipboard gHotspotClipboard;

constexpr std::int32_t kPasteStep = 4;

// The map undo records of images in pages, so that an element's going
// leaves none pointing at it.
std::vector<cImageMapAction*>& ElementActions() {
    static std::vector<cImageMapAction*> actions;
    return actions;
}

// A drag on an image in a page: the page's tracking feeds it the pointer.
class cMapDragTracker : public cTracker {
public:
    cMapDragTracker(cImageMapEditor* editor, cFlowEngine* engine) : editor_(editor), engine_(engine) {}
    // Returns false once the button is up. TrackTo's answer is dropped, so a drag that has given
    // up still runs to the release.
    bool Step(cTrackContext&, bool) override {
        if (!IsMouseButtonDown()) return false;
        FollowPointer();
        return true;
    }
    void End(cTrackContext&) override {
        // The release point counts as the last movement. It must be applied before EndTrack, which
        // clears the drag and makes further tracking do nothing.
        FollowPointer();
        editor_->EndTrack();
    }
    cFlowEngine* Engine() const override { return engine_; }

private:
    void FollowPointer() {
        cEventRecord mouse;
        GetMouseEvent(&mouse);
        // A cShortPoint lists its vertical coordinate first.
        static_cast<void>(editor_->TrackTo(cShortPoint{mouse.v, mouse.h}));
    }
    cImageMapEditor* editor_;
    cFlowEngine* engine_;
};

}  // namespace

cImageMapEditor::cImageMapEditor(cImageMap* map, ImageView* view) : map_(map), view_(view), imageView_(view) {}

// The map starts out null here, and the mouse, drawing and link methods return early until there
// is one. The picture's unzoomed rectangle is noted once as the base for zooming.
cImageMapEditor::cImageMapEditor(PPageView* view, cImageElement* element)
    : map_(nullptr), view_(view), pageView_(view), element_(element) {
    element->GetPictureRect(&imageRect_, false);
}

cImageMapEditor::~cImageMapEditor() {
    if (gHotspotClipboard.source == this) gHotspotClipboard.source = nullptr;
    // The areas stay in the element's map, unselected for the next editor.
    if (element_) Deselect();
}

// The tool, the map colour and the zoom belong to the image window when there is one. For an image
// in a page the editor keeps its own, and the accessors below choose in the same way.
std::int32_t cImageMapEditor::CurrentTool() const { return imageView_ ? imageView_->Tool() : tool_; }

void cImageMapEditor::SetCurrentTool(std::int32_t tool) {
    if (imageView_)
        imageView_->SetTool(tool);
    else
        tool_ = tool;
}

std::int32_t cImageMapEditor::ColorIndex() const { return imageView_ ? imageView_->MapColorIndex() : colorIndex_; }

void cImageMapEditor::SetColorIndex(std::int32_t index) {
    if (imageView_)
        imageView_->SetMapColorIndex(index);
    else
        colorIndex_ = index;
}

std::int16_t cImageMapEditor::GetZoomPercent() const {
    return imageView_ ? imageView_->ZoomPercent() : kZoomPercents[zoomIndex_];
}

bool cImageMapEditor::PointerToolChosen() const { return CurrentTool() == kImagePointerTool; }

// Zooming keeps the top left corner and scales the sides, dropping fractions. A picture from 10 to
// 60 at 150 percent ends at 10 + 50 * 150 / 100 = 85.
void cImageMapEditor::GetImageRect(cShortRect* rect, bool zoomed) const {
    if (imageView_) {
        imageView_->GetImageRect(rect, zoomed);
        return;
    }
    *rect = imageRect_;
    if (!zoomed) return;
    const std::int16_t percent = GetZoomPercent();
    rect->bottom = static_cast<std::int16_t>(rect->top + (imageRect_.bottom - imageRect_.top) * percent / 100);
    rect->right = static_cast<std::int16_t>(rect->left + (imageRect_.right - imageRect_.left) * percent / 100);
}

bool cImageMapEditor::ZoomFits(int index) const {
    if (index < 0 || index >= kZoomSteps) return false;
    if (imageView_) return imageView_->ZoomFits(index);
    // 16-bit geometry: the zoomed picture must stay inside it.
    constexpr std::int32_t kLargestSide = 32767;
    // The sum is worked out in 32 bits, so a side too long shows up instead of wrapping. A picture
    // 10000 high with its top at 100 would end at 40100 at 400 percent, and the step is refused.
    const std::int32_t percent = kZoomPercents[index];
    return imageRect_.top + (imageRect_.bottom - imageRect_.top) * percent / 100 <= kLargestSide &&
           imageRect_.left + (imageRect_.right - imageRect_.left) * percent / 100 <= kLargestSide;
}

void cImageMapEditor::SetZoom(int index) {
    // ZoomFits also rejects an index outside the table, so the zoom commands may pass one step
    // past either end.
    if (!element_ || !ZoomFits(index) || index == zoomIndex_) return;
    // The new index is stored before the line is laid out and the page updated, so that both work
    // with the new size.
    zoomIndex_ = index;
    element_->RecalcOwnLine();
    if (pageView_) pageView_->Update(true, true, 1, true);
}

bool cImageMapEditor::ClipboardHolds() { return gHotspotClipboard.holds; }

bool cImageMapEditor::FreeClipboard() {
    const bool held = gHotspotClipboard.holds;
    gHotspotClipboard.Clear();
    return held;
}

// Gives the first area whose flag is set, or -1. Code that selects an area calls Deselect
// beforehand, which keeps the selection to one area.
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

// Undoes the zoom: with the picture's left at 20 and 200 percent, a point at 120 becomes (120 -
// 20) * 100 / 200 = 50. The result counts from the picture's corner, as the areas' own bounds do.
cShortPoint cImageMapEditor::ToPicture(cShortPoint point) const {
    cShortRect rect;
    GetImageRect(&rect, false);
    const std::int16_t percent = GetZoomPercent();
    return cShortPoint{static_cast<std::int16_t>((point.v - rect.top) * 100 / percent),
                       static_cast<std::int16_t>((point.h - rect.left) * 100 / percent)};
}

// Must run before the map is touched, because the action copies the map as it is built. The view's
// previous action is dropped first, so one edit can be undone at a time.
void cImageMapEditor::RecordUndo() {
    view_->ClearLastAction(false);
    cImageMapAction* action = imageView_ ? new (std::nothrow) cImageMapAction(imageView_)
                                         : new (std::nothrow) cImageMapAction(element_);
    view_->PostAction(action, kNoErr, true);
}

void cImageMapEditor::Changed() {
    Redraw();
    view_->SelectionChanged(false);
}

void cImageMapEditor::Redraw() {
    if (element_)
        element_->Invalidate(nullptr);
    else
        view_->Invalidate();
}

// On success the map holds the area's link and polygon. On failure they stay with the caller, who
// must Free them.
bool cImageMapEditor::InsertRecord(std::int32_t index, const cImageMapArea& area) {
    return map_->Insert(index, &area, 1) != nullptr;
}

// ---------------------------------------------------------------- commands

bool cImageMapEditor::ElementCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark) {
    // True means the id was answered here. False passes it on to the cases GetCommandState shares
    // with the image window.
    switch (id) {
    case kImageZoomIn: enabled = ZoomFits(zoomIndex_ + 1); return true;
    case kImageZoomOut: enabled = zoomIndex_ > 0; return true;
    case kImagePointerTool:
    case kRectangleTool:
    case kCircleTool:
        enabled = true;
        usesCheck = true;
        mark = tool_ == static_cast<std::int32_t>(id) ? 1 : 0;
        return true;
    // The polygon tool is the image window's; the transparency settings
    // are edited there too.
    case kPolygonTool:
    case kImageTransparencyTool:
    case kImageRemoveTransparency: enabled = false; return true;
    case kImageZoomCombo: enabled = true; return true;
    case kImageInterlace: {
        // In a page the interlacing is shown by its check mark but cannot be changed.
        enabled = false;
        usesCheck = true;
        const cPictureRef* picture = element_->Picture();
        mark = picture && picture->IsInterlaced() ? 1 : 0;
        return true;
    }
    default:
        if (id >= kImageZoomFirst && id <= kImageZoomLast) {
            const int index = static_cast<int>(id - kImageZoomFirst);
            enabled = ZoomFits(index);
            usesCheck = true;
            mark = index == zoomIndex_ ? 1 : 0;
            return true;
        }
        return false;
    }
}

bool cImageMapEditor::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark) {
    const std::int32_t selected = SelectedArea();
    const std::int32_t count = map_ ? map_->Count() : 0;
    usesCheck = false;
    mark = 0;
    // Asked first because the tool ids occur in both switches: the page's version disables the
    // polygon tool, the shared one enables it.
    if (element_ && ElementCommandState(id, enabled, usesCheck, mark)) return true;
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
        mark = CurrentTool() == static_cast<std::int32_t>(id) ? 1 : 0;
        return true;
    // Reordering needs a selected area and at least one other to change places with.
    case kOrderButton: enabled = count >= 2 && selected >= 0; return true;
    case kMoveForward:
    // Index 0 is the front, so the foremost area cannot go further forward; likewise the last one
    // cannot go further back.
    case kMoveToFront: enabled = selected > 0; return true;
    case kMoveBackward:
    case kMoveToBack: enabled = selected >= 0 && selected < count - 1; return true;
    case kColorButton: enabled = true; return true;
    default:
        if (id >= kFirstMapColor && id <= kLastMapColor) {
            enabled = true;
            usesCheck = true;
            mark = ColorIndex() == static_cast<std::int32_t>(id - kFirstMapColor) ? 1 : 0;
            return true;
        }
        return false;
    }
}

bool cImageMapEditor::DoElementCommand(std::uint32_t id) {
    switch (id) {
    case kImageZoomIn: SetZoom(zoomIndex_ + 1); return true;
    case kImageZoomOut: SetZoom(zoomIndex_ - 1); return true;
    case kImagePointerTool:
    case kRectangleTool:
    case kCircleTool: tool_ = static_cast<std::int32_t>(id); return true;
    default:
        if (id >= kImageZoomFirst && id <= kImageZoomLast) {
            SetZoom(static_cast<int>(id - kImageZoomFirst));
            return true;
        }
        // The rest of the bar's range does nothing here.
        return id >= kImageZoomIn && id <= kImageInterlace && id != kOrderButton && id != kColorButton &&
               (id < kMoveForward || id > kMoveToBack) && (id < kFirstMapColor || id > kLastMapColor);
    }
}

bool cImageMapEditor::DoCommand(std::uint32_t id) {
    // The element gets the first look, as in GetCommandState, so that a command acts under the
    // same rules that enabled it.
    if (element_ && DoElementCommand(id)) {
        view_->SelectionChanged(false);
        return true;
    }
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
            SetColorIndex(static_cast<std::int32_t>(id - kFirstMapColor));
            // The colour is how the hotspots are drawn and not part of the map, so no undo record
            // is made.
            Changed();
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
    // Recorded after the check, so a delete with nothing selected keeps the Undo there was.
    RecordUndo();
    map_->Remove(selected, 1);
    Changed();
}

void cImageMapEditor::CopySelected() {
    const std::int32_t selected = SelectedArea();
    if (selected < 0) return;
    cImageMapArea copy;
    // The copy is made in full before the old clipboard is cleared, so running out of memory
    // leaves the earlier hotspot in place.
    if (map_->Area(selected).CopyTo(copy) != kNoErr) {
        copy.Free();
        return;
    }
    gHotspotClipboard.Clear();
    copy.selected = 0;
    // The clipboard takes over the copy's link and polygon with this assignment, so the local
    // record is not freed.
    gHotspotClipboard.area = copy;
    gHotspotClipboard.holds = true;
    gHotspotClipboard.source = this;
    pasteOffset_ = 0;
    // Its URL goes on the system clipboard for other programs; nothing else
    // depends on that succeeding.
    if (const ResultCode code = PutUrlOnClipboard(gHotspotClipboard.area.GetUrl()); code != kNoErr && code != kFlavorNotAvailableErr)
        ReportError(code);
    cClipboardSession session;
    // Read after the URL was put out, so that this editor's own change is not taken by Activate
    // for something copied since.
    gHotspotClipboard.changeCount = session.GetChangeCount();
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
    // The offset is read between the two possible steps. Starting from 0, pastes into the source
    // picture land at 4, 8 and 12, while pastes into another land at 0, 4 and 8.
    const auto offset = static_cast<std::int16_t>(pasteOffset_);
    if (gHotspotClipboard.source != this) pasteOffset_ += kPasteStep;
    copy.Offset(offset, offset);
    RecordUndo();
    // Comes after RecordUndo, so the saved map still has the old selection. The pasted area then
    // goes in front as the one selected.
    Deselect();
    copy.selected = 1;
    if (!InsertRecord(0, copy)) copy.Free();
    Changed();
}

void cImageMapEditor::ChangeOrder(std::uint32_t id) {
    const std::int32_t selected = SelectedArea();
    if (selected < 0) return;
    const std::int32_t last = map_->Count() - 1;
    // With four areas and the third selected (index 2), forward gives 1, to front gives 0, and
    // both backward and to back give 3.
    std::int32_t to = selected;
    switch (id) {
    case kMoveForward: to = std::max(0, selected - 1); break;
    case kMoveToFront: to = 0; break;
    case kMoveBackward: to = std::min(last, selected + 1); break;
    default: to = last; break;
    }
    // An area already at the end it was sent to leaves the map and its Undo alone.
    if (to == selected) return;
    RecordUndo();
    const cImageMapArea moved = map_->Area(selected);
    // The record moves whole: its link and polygon go with it.
    map_->cDynArray::Remove(selected, 1);
    // The target index holds after the removal too: in A B C D, moving B from 1 to 2 leaves A C D,
    // and inserting at 2 gives A C B D.
    if (!InsertRecord(to, moved)) {
        // The record is out of the map and could not go back, so its link and polygon are released
        // here. Free needs a copy that is not const.
        cImageMapArea lost = moved;
        lost.Free();
    }
    Changed();
}

// ---------------------------------------------------------------- the mouse

bool cImageMapEditor::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t tool) {
    if (!map_) return false;
    // Control on a link follows it; elsewhere Control copies what it moves.
    if ((modifiers & kModControl) && TrackAreaPress(point, imageView_ != nullptr)) return true;
    if (tool == kRectangleTool || tool == kCircleTool) {
        // The hotspot and its Undo come with the first movement: a mere
        // click changes nothing and keeps the Undo there was.
        Deselect();
        // The index of -1 marks an area not yet in the map; TrackTo inserts it.
        drag_ = Drag{DragKind::NewArea, point, -1};
        drag_.shape = tool == kRectangleTool ? kAreaRect : kAreaCircle;
        Changed();
        return true;
    }
    // Handles are tried before the areas, so the selected hotspot can be resized even where
    // another one lies over its corner.
    if (BeginResize(point)) return true;
    cShortRect rect;
    GetImageRect(&rect, false);
    const std::int32_t hit = map_->HitTest(point, rect, GetZoomPercent(), false);
    Deselect();
    if (hit == kNoAreaHit || hit < 0 || hit >= map_->Count()) {
        // A miss still changes something: the selection is gone and must be redrawn, although the
        // press is reported as not taken.
        Changed();
        return false;
    }
    map_->Area(hit).selected = 1;
    drag_ = Drag{DragKind::Move, point, hit};
    // Reached with Control down when no link answered the press above. The copy itself is made at
    // the first movement.
    drag_.copy = (modifiers & kModControl) != 0;
    Changed();
    return true;
}

bool cImageMapEditor::Click(cShortPoint point, std::int32_t, std::uint16_t modifiers, cTrackContext* context) {
    if (!map_) return false;
    const std::int32_t tool = CurrentTool();
    if (tool != kImagePointerTool && tool != kRectangleTool && tool != kCircleTool) return false;
    const std::int32_t before = SelectedArea();
    // The page passes its own modifier bits, while the shared Click tests kModControl.
    const std::uint16_t mods = (modifiers & kControlKey) ? kModControl : 0;
    const bool taken = Click(point, mods, tool);
    if (Tracking()) {
        if (context && element_)
            context->BeginTracking(std::make_unique<cMapDragTracker>(this, element_->GetOwner()));
        else
            EndTrack();  // nothing feeds the drag: the press alone
    }
    // A press that merely cleared the selection counts as taken too, since the hotspots look
    // different afterwards.
    return taken || SelectedArea() != before;
}

// Tells two misses apart: -1 for a point outside the zoomed picture and kNoAreaHit for one inside
// it but on no hotspot. The right and bottom edges are outside, so a picture from 0 to 100 takes
// 99 and not 100.
std::int32_t cImageMapEditor::HitAt(cShortPoint point) const {
    if (!map_) return -1;
    cShortRect zoomed, rect;
    GetImageRect(&zoomed, true);
    if (point.v < zoomed.top || point.v >= zoomed.bottom || point.h < zoomed.left || point.h >= zoomed.right)
        return -1;
    GetImageRect(&rect, false);
    // The hit test gets the unzoomed rectangle and the percentage separately and does the scaling
    // itself, so passing the zoomed one would scale twice.
    const std::int32_t hit = map_->HitTest(point, rect, GetZoomPercent(), false);
    return hit == kNoAreaHit || (hit >= 0 && hit < map_->Count()) ? hit : -1;
}

std::int32_t cImageMapEditor::AreaAt(cShortPoint point, bool) {
    const std::int32_t hit = HitAt(point);
    return hit == kNoAreaHit ? -1 : hit;
}

bool cImageMapEditor::AdjustCursor(cShortPoint point, std::uint32_t) {
    // With the pointer tool, false leaves the cursor to the caller.
    if (PointerToolChosen()) return false;
    cShortRect zoomed;
    GetImageRect(&zoomed, true);
    if (point.v < zoomed.top || point.v >= zoomed.bottom || point.h < zoomed.left || point.h >= zoomed.right)
        return false;
    SetAppCursor(platform::kCursorCross);
    return true;
}

const cLinkRef* cImageMapEditor::LinkAtPoint(cShortPoint point, std::int32_t* index) const {
    *index = -1;
    if (!map_) return nullptr;
    cShortRect zoomed, rect;
    GetImageRect(&zoomed, true);
    if (point.v < zoomed.top || point.v >= zoomed.bottom || point.h < zoomed.left || point.h >= zoomed.right)
        return nullptr;
    GetImageRect(&rect, false);
    return map_->UrlAtPoint(point, rect, GetZoomPercent(), index);
}

// Answers whether the press belongs to a link. An image window also opens it; in a page the press
// is taken without the link being followed here.
bool cImageMapEditor::TrackAreaPress(cShortPoint point, bool follow) {
    // Presses are not tracked modally: a press on a link counts as released
    // over it.
    std::int32_t index = -1;
    const cLinkRef* link = LinkAtPoint(point, &index);
    // In a page the image's own link answers outside the areas.
    if (!link || (element_ && index == kDefaultAreaIndex)) return false;
    if (follow) FollowLink(*link);
    return true;
}

void cImageMapEditor::FollowLink(const cLinkRef& link) {
    cLinkRef target;
    // Works on a copy, because completing a relative link changes it and the original belongs to
    // the map.
    if (target.CopyFrom(&link) != kNoErr) {
        ReportError(kMemFullErr);
        return;
    }
    // A map file's relative link names a file beside the picture.
    const cPictureRef* picture = imageView_ ? imageView_->Picture() : nullptr;
    if (const cLinkRef* url = picture ? picture->GetUrl() : nullptr) {
        Str255 base{};
        bool notLocal = true;
        // A picture without a local file offers no folder to start from, and the link is then
        // opened as it stands. notLocal begins as true, so the base is used after an explicit
        // answer that it is local.
        if (url->GetLocalPath(base, nullptr, nullptr, &notLocal, true) == kNoErr && !notLocal &&
            target.MakeFileURL(base) != kNoErr) {
            ReportError(kMemFullErr);
            return;
        }
    }
    if (cHtmlApp* app = GetApp()) app->OpenLink(target, nullptr, nullptr);
}

void cImageMapEditor::Activate(bool active) {
    if (!active || !gHotspotClipboard.holds) return;
    // Text copied in a page waits in the engine's scrap: out on the system
    // clipboard it counts as copied since.
    if (cEngineScrap* scrap = GetEngineScrap())
        if (const ResultCode code = scrap->ExportToClipboard(); code != kNoErr && code != kFlavorNotAvailableErr)
            ReportError(code);
    // Something copied since replaces the hotspot.
    cClipboardSession session;
    if (session.GetChangeCount() != gHotspotClipboard.changeCount) {
        gHotspotClipboard.Clear();
        return;
    }
    // In an editor other than the source, pastes start again at the original's place. The source
    // editor keeps counting, so its copies do not pile up.
    if (gHotspotClipboard.source != this) pasteOffset_ = 0;
}

void cImageMapEditor::Draw(RgnHandle region) {
    cPort* port = gCurrentPort;
    if (!port || !map_ || map_->Count() == 0) return;
    cShortRect unzoomed, zoomed;
    GetImageRect(&unzoomed, false);
    GetImageRect(&zoomed, true);
    // The port's clip is changed for each area below and must be put back before returning.
    cTempRgn saved;
    port->GetClip(saved);
    // Areas in front hide those behind: each one's region leaves the clip
    // once it is drawn.
    cTempRgn clip(zoomed);
    if (region) clip.Intersect(region);
    cTempRgn area;
    const cRgbColor color = GetMapColor(ColorIndex());
    const cRgbColor hilite = GetHiliteColor(ColorIndex());
    const std::int16_t percent = GetZoomPercent();
    for (std::int32_t i = 0; i < map_->Count(); ++i) {
        const cImageMapArea& each = map_->Area(i);
        // A hidden area is not drawn and does not cut into those behind it.
        if (!each.visible) continue;
        port->SetClip(clip);
        each.Draw(unzoomed, percent, i == dropArea_ ? hilite : color, false);
        each.GetRegion(area, unzoomed, percent, false);
        // With a front area from 10 to 50 and a second from 30 to 80, the second is drawn from 50
        // on, because the first has left the clip by then. This depends on the loop running from
        // front to back.
        CombineRegions(clip, area, clip, platform::RegionOp::Difference);
    }
    port->SetClip(saved);
}

const cLinkRef* cImageMapEditor::GetAreaLink(std::int32_t index) const {
    if (!map_) return nullptr;
    // An index of -1 stands for the selected area. When there is none, or the index fits no area,
    // the map's default link answers.
    if (index == -1) index = SelectedArea();
    if (index < 0 || index == kDefaultAreaIndex || index >= map_->Count()) return map_->GetDefaultUrl();
    return map_->GetAreaUrl(index);
}

bool cImageMapEditor::SetSelectedLink(const cLinkRef* link) {
    if (!map_) return false;
    const std::int32_t selected = SelectedArea();
    // With nothing selected an image window sets the map's default link. In a page that is
    // refused.
    if (selected < 0 && element_) return false;
    SetAreaLink(link, selected < 0 ? kDefaultAreaIndex : selected);
    return true;
}

void cImageMapEditor::SetAreaLink(const cLinkRef* link, std::int32_t index) {
    if (!map_ || (index != kDefaultAreaIndex && (index < 0 || index >= map_->Count()))) return;
    // Follows the index check, so a refused index leaves the last action in place.
    RecordUndo();
    ResultCode code = kNoErr;
    if (index == kDefaultAreaIndex) {
        code = map_->SetDefaultUrl(link);
    } else {
        // The area that gets the link also becomes the selected one.
        Deselect();
        map_->Area(index).selected = 1;
        code = map_->SetAreaUrl(index, link);
    }
    if (code != kNoErr) ReportError(code);
    Changed();
}

// ---------------------------------------------------------------- link drops

std::int32_t cImageMapEditor::AreaForDrop(cDragRef* drag) const {
    if (!map_ || !drag) return -1;
    // HasFlavor gives kNoErr for a flavor that is there, so the drag is refused when it carries
    // neither a URL nor a file.
    if (drag->HasFlavor(kFlavorUrl) != kNoErr && drag->HasFlavor(kFlavorFile) != kNoErr) return -1;
    // The drop point is the window's; the areas lie in the view's
    // coordinates, scrolled by the port's origin.
    cShortPoint point = drag->DropPoint();
    if (const cPort* port = view_->ViewPort()) {
        // With the port scrolled to an origin of 200, a drop at 30 in the window lies at 230 in
        // the view.
        point.h = static_cast<std::int16_t>(point.h + port->OriginH());
        point.v = static_cast<std::int16_t>(point.v + port->OriginV());
    }
    const std::int32_t hit = HitAt(point);
    // In a page the picture's own link is the page's to set.
    if (hit == kNoAreaHit) return element_ ? -1 : kDefaultAreaIndex;
    return hit;
}

void cImageMapEditor::SetDropArea(std::int32_t index) {
    // DragOver sets the target on each message, so without this test the picture would be redrawn
    // even when the target stays the same.
    if (index == dropArea_) return;
    dropArea_ = index;
    Redraw();
}

std::uint32_t cImageMapEditor::DragOver(std::int16_t message, cDragRef* drag) {
    // An image window does not take its own picture back.
    const bool ownPicture = imageView_ && ViewDragState().SourceView() == view_;
    std::int32_t area = -1;
    // For other messages, such as the pointer leaving, the area stays -1 and the highlight goes.
    if (!ownPicture && (message == kTrackEnter || message == kTrackInWindow)) area = AreaForDrop(drag);
    SetDropArea(area);
    return area >= 0 ? kDropLink : kDropNone;
}

std::uint32_t cImageMapEditor::Drop(cDragRef* drag) {
    // Read before the highlight is cleared. A drop counts when it hits the area last highlighted,
    // so what DragOver refused, such as the window's own picture, is refused here as well.
    const std::int32_t area = dropArea_;
    SetDropArea(-1);
    if (area < 0 || AreaForDrop(drag) != area) return kDropNone;
    std::unique_ptr<cLinkRef> link(ReadDroppedUrl(drag, 1));
    if (!link) return kDropNone;
    // The hotspot keeps the frame its link opened in.
    if (const cLinkRef* old = GetAreaLink(area)) {
        const unsigned char* name = old->GetTargetName();
        if (old->GetTargetCode() != link->GetTargetCode() || name)
            if (const ResultCode code = link->SetTarget(old->GetTargetCode(), name, -1); code != kNoErr) {
                ReportError(code);
                return kDropNone;
            }
    }
    SetAreaLink(link.get(), area);
    return kDropLink;
}

bool cImageMapEditor::BeginResize(cShortPoint point) {
    const std::int32_t selected = SelectedArea();
    if (selected < 0) return false;
    cShortRect rect, b;
    GetImageRect(&rect, false);
    const cImageMapArea& area = map_->Area(selected);
    cShortRect handles[4];
    area.GetHandles(rect, GetZoomPercent(), handles);
    area.GetBounds(&b, rect, GetZoomPercent(), false);
    // Listed clockwise from the top left and paired with the handles by index, so this order must
    // match the one GetHandles uses.
    const cShortPoint corners[4] = {{b.top, b.left}, {b.top, b.right}, {b.bottom, b.right}, {b.bottom, b.left}};
    for (int k = 0; k < 4; ++k) {
        const cShortRect& h = handles[k];
        if (point.v < h.top || point.v >= h.bottom || point.h < h.left || point.h >= h.right) continue;
        drag_ = Drag{DragKind::Resize, point, selected};
        // Two steps round the list is the opposite corner, which stays put: dragging the top right
        // (1) holds the bottom left (3).
        drag_.fixed = corners[(k + 2) % 4];
        // The pointer's distance from the corner is kept, so the corner does not jump to it. A
        // press at 102 on a corner at 100 gives 2, and moving to 112 puts the corner at 110.
        drag_.grab = cShortPoint{static_cast<std::int16_t>(point.v - corners[k].v),
                                 static_cast<std::int16_t>(point.h - corners[k].h)};
        return true;
    }
    return false;
}

bool cImageMapEditor::TrackTo(cShortPoint point) {
    // False tells the caller that there is no drag to follow. A drag that has not changed anything
    // yet still answers true.
    if (drag_.kind == DragKind::None || !map_ || drag_.index >= map_->Count()) return false;
    // A new area may lack an index until its first movement; the other drags need one.
    if (drag_.kind != DragKind::NewArea && drag_.index < 0) return false;
    if (drag_.kind == DragKind::NewArea) {
        // A new area is worked out in picture coordinates, which its bounds are stored in.
        const cShortPoint a = ToPicture(drag_.start);
        cShortPoint b = ToPicture(point);
        if (drag_.shape == kAreaCircle) {
            // A circle's box stays square, on the pointer's side.
            const std::int16_t side = static_cast<std::int16_t>(std::max(std::abs(b.h - a.h), std::abs(b.v - a.v)));
            // From a start at h 10, v 10 to a pointer at h 40, v 5 the longer side is 30, so the
            // box runs to h 40 and v -20: upwards, because the pointer is above the start.
            b.h = static_cast<std::int16_t>(a.h + (b.h < a.h ? -side : side));
            b.v = static_cast<std::int16_t>(a.v + (b.v < a.v ? -side : side));
        }
        const cShortRect bounds{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
        if (!drag_.started) {
            // A box without height or width inserts nothing yet, and the drag waits for the next
            // movement.
            if (bounds.bottom <= bounds.top || bounds.right <= bounds.left) return true;
            drag_.started = true;
            RecordUndo();
            cImageMapArea area;
            area.Init(drag_.shape);
            if (!InsertRecord(0, area)) {
                area.Free();
                // Without its area the drag has nothing to move, so it ends here and later
                // movements answer false.
                drag_ = Drag{};
                return true;
            }
            drag_.index = 0;
        }
        // The box is replaced on each movement and measured from the start point, so it can shrink
        // again, even to nothing; EndTrack deals with that case.
        map_->Area(drag_.index).bounds = bounds;
        Changed();
        return true;
    }
    if (drag_.kind == DragKind::Resize) {
        // A press on a handle without movement leaves both the area and the last action alone.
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
        // Taking the smaller and larger of each pair lets the corner cross the fixed one, and the
        // area then grows on the other side.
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
        GetImageRect(&rect, false);
        // Resizing is worked out in view coordinates, unlike the other two drags, so the area is
        // given the picture's rectangle and the zoom to convert them.
        area.SetBoundsInView(bounds, rect, GetZoomPercent());
        Changed();
        return true;
    }
    const cShortPoint from = ToPicture(drag_.start);
    const cShortPoint to = ToPicture(point);
    // Takes the whole way from the start less what was already applied. From 10 to 15 moves 5, and
    // on to 18 moves 18 - 10 - 5 = 3. Adding up single steps would lose them when zoomed: at 200
    // percent a one-pixel step can round to 0.
    const auto dh = static_cast<std::int16_t>(to.h - from.h - drag_.movedH);
    const auto dv = static_cast<std::int16_t>(to.v - from.v - drag_.movedV);
    if (dh == 0 && dv == 0) return true;
    if (!drag_.started) {
        drag_.started = true;
        RecordUndo();
        if (drag_.copy) {
            cImageMapArea copy;
            // The original stays where it was and the copy goes in front. From here on the drag
            // moves index 0, and the selection passes to the copy.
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
    // Moves and resizes are complete as they are and just have their drag cleared. So does a new
    // area whose press never became a movement, as its index is still -1.
    if (drag_.kind == DragKind::NewArea && map_ && drag_.index >= 0 && drag_.index < map_->Count()) {
        cImageMapArea& area = map_->Area(drag_.index);
        if (area.bounds.right <= area.bounds.left || area.bounds.bottom <= area.bounds.top) {
            // Dragged back to nothing: no hotspot and nothing to undo.
            map_->Remove(drag_.index, 1);
            // Drops the record made when the area was inserted, since the map is back as it was.
            view_->ClearLastAction(false);
        } else {
            area.selected = 1;
            // One hotspot is drawn per choice of tool; the next press then selects or moves.
            SetCurrentTool(kImagePointerTool);
        }
        Changed();
    }
    drag_ = Drag{};
}

bool cImageMapEditor::HandleKey(std::uint32_t character) {
    // These are the ASCII codes for backspace and delete. Without a selected area the key is left
    // to the caller.
    if ((character != 8 && character != 127) || SelectedArea() < 0) return false;
    DeleteSelected();
    return true;
}

// ---------------------------------------------------------------- the polygon

void cImageMapEditor::PolygonPress(cShortPoint point, std::uint32_t now, std::uint32_t doubleClickTime) {
    if (!map_) return;
    const std::int32_t n = vertices_.Count();
    // The subtraction is unsigned, so it holds when the clock wraps: from 5 before the wrap to 5
    // after it gives 10. The second press may also be up to 2 pixels off in each direction.
    const bool repeated = now - lastPressTime_ <= doubleClickTime && std::abs(point.h - lastPress_.h) <= 2 &&
                          std::abs(point.v - lastPress_.v) <= 2;
    if (n > 0 && repeated) {
        EndPolygon();
        return;
    }
    // The window reports a double click's second press twice: the one after
    // the press that ended a polygon starts no new one.
    if (n == 0 && repeated && ended_) {
        // Swallows a single press, so the one after it can start a polygon even at the same spot.
        ended_ = false;
        return;
    }
    ended_ = false;
    if (n == 0) Deselect();
    lastPressTime_ = now;
    lastPress_ = point;
    // Until the pointer moves, the line to it has no length.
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
    // Just the line to the pointer has moved, so the view is redrawn without a selection change
    // being announced.
    view_->Invalidate();
}

void cImageMapEditor::EndPolygon() {
    if (!DrawingPolygon()) return;
    ended_ = true;
    cPointList picture;
    // Fewer than three corners enclose nothing, and the polygon is dropped without an undo record.
    bool complete = vertices_.Count() > 2;
    for (std::int32_t i = 0; complete && i < vertices_.Count(); ++i)
        complete = picture.Append(ToPicture(vertices_.Point(i))) == kNoErr;
    // The corners are already converted, and the list is emptied on success and failure alike, so
    // that no pending polygon is left behind.
    vertices_.Remove(0, vertices_.Count());
    if (!complete || !map_) {
        Changed();
        return;
    }
    cImageMapArea area;
    area.Init(kAreaPolygon);
    cShortRect rect;
    GetImageRect(&rect, false);
    cTempRgn region;
    bool made = area.SetPoints(&picture, true) == kNoErr;
    if (made) {
        // Corners lying on one line pass the count but cover no area. Such a hotspot could not be
        // hit, so its region is tested before anything is recorded.
        area.GetRegion(region, rect, GetZoomPercent(), false);
        made = !RegionIsEmpty(region);
    }
    if (made) {
        RecordUndo();
        Deselect();
        area.selected = 1;
        made = InsertRecord(0, area);
        if (made) SetCurrentTool(kImagePointerTool);
    }
    // Covers the failures from SetPoints to the insertion; after a successful one the map holds
    // the polygon.
    if (!made) area.Free();
    Changed();
}

void cImageMapEditor::DrawPendingPolygon() const {
    cPort* port = gCurrentPort;
    const std::int32_t n = vertices_.Count();
    if (!port || n == 0) return;
    // The pen and colour belong to the port's user and are put back at the end.
    const cPenState pen = port->GetPenState();
    const cRgbColor fore = port->GetForeColor();
    port->ResetPen();
    port->SetForeColor(GetMapColor(ColorIndex()));
    cShortPoint last = vertices_.Point(0);
    port->MoveTo(last.h, last.v);
    // Runs one step past the last vertex to reach the pointer: three vertices give two sides and a
    // line that follows the mouse.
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
    // The copy is taken as the action is built, which is why the editor posts it before changing
    // the map. An image without a map leaves nothing saved, and undoing then takes the map away.
    if (const cImageMap* map = view->GetImageMap()) saved_ = map->Clone();
}

cImageMapAction::cImageMapAction(cImageElement* element) : cAction(kActionImageMap), element_(element) {
    if (const cImageMap* map = element->GetClientMap()) saved_ = map->Clone();
    // Listed so that ForgetElement can find the action when the element goes first.
    ElementActions().push_back(this);
}

cImageMapAction::~cImageMapAction() {
    delete saved_;
    // A forgotten action has lost its element and is already off the list.
    if (element_) std::erase(ElementActions(), this);
}

void cImageMapAction::ForgetElement(cImageElement* element) {
    std::erase_if(ElementActions(), [element](cImageMapAction* action) {
        if (action->element_ != element) return false;
        // The action itself stays with whoever holds it. Having neither a view nor an element, its
        // Undo then succeeds without doing anything.
        action->element_ = nullptr;
        return true;
    });
}

// Swaps the saved map with the current one, so calling it a second time brings the change back.
ResultCode cImageMapAction::Undo() {
    if (!view_ && !element_) return kNoErr;
    const cImageMap* now = view_ ? view_->GetImageMap() : element_->GetClientMap();
    cImageMap* current = now ? now->Clone() : nullptr;
    // No map at all is a valid state to save; a map that could not be copied stops the swap before
    // anything has changed.
    if (now && !current) return kMemFullErr;
    ResultCode code = kNoErr;
    if (view_) {
        code = view_->SetImageMap(saved_, true);
    } else {
        // The element takes the saved map itself; the swap keeps its copy.
        cImageMap* restored = saved_ ? saved_->Clone() : nullptr;
        if (saved_ && !restored) code = kMemFullErr;
        if (code == kNoErr) code = element_->SetClientMap(restored, false, true);
    }
    if (code != kNoErr) {
        // The saved map is kept on failure, so the undo can be tried again.
        delete current;
        return code;
    }
    delete saved_;
    // What was just replaced becomes the saved state for the next swap.
    saved_ = current;
    return kNoErr;
}
