/*
 * Paints a miniature of a frame set into an offscreen buffer and keeps one of its frames ringed.
 * The constructor lists the frames with their scaled rectangles and then paints the buffer from
 * that list, so neither follows later changes to the frame set. Drawing copies the buffer and
 * paints the ring over it, so the selection can move without the pages being drawn again.
 * Selection works by index into the list, whether it starts from a mouse press, an index or a
 * name. The page views must outlive the miniature, because their names are read through the list
 * later.
 */
#include "views/frame_thumbnail.h"

#include <new>

#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_height_table.h"
#include "platform/frame_window.h"
#include "toolbox/error_report.h"
#include "toolbox/graphics.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

namespace {

// A frame's client rectangle in the root pane's client coordinates: its
// surface sits inside the sunken edge its pane placed.
bool FrameRectInRoot(const PPageView& view, cShortRect* rect) {
    // Fails with rect untouched when the view has no pane, no edge window or no client rectangle.
    // The client's right and bottom serve as its width and height.
    cShortRect client;
    const PFramePane* pane = PFramePane::PaneOf(&view);
    const platform::FrameWindow* edge = pane ? pane->ChildWindowOf(&view) : nullptr;
    if (!edge || !view.ClientRect(&client)) return false;
    int x = 0, y = 0;
    edge->Origin(&x, &y);
    x += platform::kFrameEdgeWidth;
    y += platform::kFrameEdgeWidth;
    *rect = cShortRect{ClampTo16Bit(y), ClampTo16Bit(x), ClampTo16Bit(y + client.bottom),
                       ClampTo16Bit(x + client.right)};
    return true;
}

}  // namespace

cFrameSetThumbnail::cFrameSetThumbnail(const PFramePane& root, const cShortRect& area, PPageView* onlyView,
                                       cThumbnailOwner* owner)
    : area_(area), owner_(owner), onlyView_(onlyView) {
    Build(root);
    Render();
}

// Defined here, where cOffscreenPort is a complete type, as the unique_ptr to it needs.
cFrameSetThumbnail::~cFrameSetThumbnail() = default;

// The inset of 3 leaves room for the three bevel rings Render paints around the area. An area 106
// wide keeps 100 for the frames, so in a window 1000 wide a frame from 300 to 600 lands 30 to 60
// from the inner left edge.
void cFrameSetThumbnail::Build(const PFramePane& root) {
    frames_.clear();
    cShortRect inner = area_;
    InsetShortRect(&inner, 3, 3);
    const platform::Rect window = root.Window() ? root.Window()->WindowRect() : platform::Rect{};
    const cShortRect source{0, 0, ClampTo16Bit(window.Height()), ClampTo16Bit(window.Width())};
    cFrameIterator frames(root);
    while (PPageView* view = frames.Next()) {
        cShortRect rect;
        // A frame without a rectangle gets no entry, so the indices used for selection count the
        // listed frames.
        if (!FrameRectInRoot(*view, &rect)) continue;
        MapShortRect(&rect, source, inner);
        frames_.push_back(Entry{view, rect});
    }
}

// Leaves buffer_ null when the buffer cannot be made or drawn into. Painted() then answers false
// and Blit does nothing.
void cFrameSetThumbnail::Render() {
    if (!buffer_) buffer_.reset(new (std::nothrow) cOffscreenPort());
    if (!buffer_) return;
    if (!buffer_->BeginDrawing(area_)) {
        buffer_.reset();
        return;
    }
    cPort* port = buffer_->GetPort();
    port->SetBackColor(kLightGrayColor);
    port->SetForeColor(kLightGrayColor);
    port->PaintRect(area_);
    port->SetForeColor(kBlackColor);
    cShortRect bevel = area_;
    for (int i = 0; i < 3; ++i) {
        DrawBevelFrame(bevel, true);
        InsetShortRect(&bevel, 1, 1);
    }
    for (const Entry& entry : frames_) {
        cShortRect rect = entry.rect;
        InsetShortRect(&rect, 1, 1);
        DrawBevelFrame(rect, false);
        if (!drawPages_ || (onlyView_ && onlyView_ != entry.view)) continue;
        cFlowEngine* engine = entry.view->Engine();
        if (!engine) continue;
        // The view's drawing state (its colours, its port) is set up with
        // the buffer put aside, as the buffer is no view's port.
        buffer_->EndDrawing(false, 0, nullptr);
        entry.view->FocusDraw();
        // The buffer must be drawing again before the loop goes on: the next frame's bevel and the
        // final EndDrawing rely on it, as do the continues below.
        if (!buffer_->BeginDrawing(area_)) {
            buffer_.reset();
            return;
        }
        // The first inset left a gap around the frame; this one steps inside the bevel line just
        // drawn.
        InsetShortRect(&rect, 1, 1);
        if (ShortRectIsEmpty(rect)) continue;
        cFlowView* view = engine->View();
        const cShortRect whole = view->GetViewRect();
        cOffscreenPort* shared = GetOffscreenPort();
        // The shared port may be in use by a drawing in progress. The frame then keeps its bevel
        // and stays without a page.
        if (!shared || shared->IsDrawing() || ShortRectIsEmpty(whole)) continue;
        // The page is drawn whole, to its edges, even while its window
        // holds its updates back for a question in progress.
        const std::int8_t inset = view->ClipInset();
        // The inset, the suspended updates and the engine's port are borrowed from a live view, so
        // each is put back below, even when the shared port refuses to draw.
        view->SetClipInset(0);
        const bool suspended = !UpdatesEnabled();
        if (suspended) view->ResumeUpdates();
        if (shared->BeginDrawing(whole)) {
            // The lines draw on the engine's own port: it is the shared one
            // for the time being.
            cPort* own = engine->Port();
            engine->SetPort(shared->GetPort());
            cTempRgn region(whole);
            view->RedrawRegion(region, true, false, false);
            engine->SetPort(own);
            shared->EndDrawing(true, 0, &rect);
        }
        if (suspended) view->SuspendUpdates();
        view->SetClipInset(inset);
    }
    buffer_->EndDrawing(false, 0, nullptr);
}

bool cFrameSetThumbnail::CanDraw() const { return gCurrentPort && (!owner_ || owner_->ThumbnailShown()); }

void cFrameSetThumbnail::Blit() {
    if (!buffer_ || !gCurrentPort) return;
    // Offset moves area_ without painting again, so the same buffer is copied to wherever the area
    // now lies.
    buffer_->CopyTo(gCurrentPort, 0, &area_);
}

void cFrameSetThumbnail::Draw() {
    Blit();
    DrawSelection();
}

void cFrameSetThumbnail::DrawSelection() {
    cPort* port = gCurrentPort;
    // SelectFrame stores an index unchecked, so the range is tested here before the list is read.
    if (!port || selected_ < 0 || selected_ >= static_cast<std::int32_t>(frames_.size())) return;
    cShortRect outer = frames_[static_cast<std::size_t>(selected_)].rect;
    InsetShortRect(&outer, 1, 1);
    cShortRect inner = outer;
    // The ring is 2 pixels thick: an entry from 10 to 50 gives an outer edge of 11 to 49 and a
    // hole of 13 to 47. A frame too small for a hole is filled.
    InsetShortRect(&inner, 2, 2);
    cTempRgn ring(outer);
    if (!ShortRectIsEmpty(inner)) {
        cTempRgn hole(inner);
        ring.Get()->Combine(*ring.Get(), *hole.Get(), platform::RegionOp::Difference);
    }
    const cRgbColor fore = port->GetForeColor();
    const cRgbColor back = port->GetBackColor();
    port->SetForeColor(kBlackColor);
    port->PaintRegion(ring);
    port->SetForeColor(fore);
    port->SetBackColor(back);
}

void cFrameSetThumbnail::Offset(std::int16_t left, std::int16_t top) {
    const auto dh = static_cast<std::int16_t>(left - area_.left);
    const auto dv = static_cast<std::int16_t>(top - area_.top);
    OffsetShortRect(&area_, dh, dv);
    for (Entry& entry : frames_) OffsetShortRect(&entry.rect, dh, dv);
}

void cFrameSetThumbnail::SelectFrame(std::int32_t index, bool redraw) {
    if (index == selected_) return;
    // Without an owner this copies the buffer over the old ring; otherwise two rings would show.
    Deselect(redraw);
    selected_ = index;
    if (redraw) {
        if (owner_) {
            if (owner_->ThumbnailShown()) owner_->RedrawThumbnail();
        } else if (CanDraw()) {
            DrawSelection();
        }
    }
    // The owner is told last, when Selected() already gives the new index.
    if (index >= 0 && index < static_cast<std::int32_t>(frames_.size()) && owner_) owner_->NotifyOwner();
}

void cFrameSetThumbnail::SelectFrameByName(const unsigned char* name, bool redraw) {
    if (!name) {
        Deselect(redraw);
        return;
    }
    for (std::size_t i = 0; i < frames_.size(); ++i)
        if (PStringEqualNoCase(frames_[i].view->FrameName(), name)) {
            SelectFrame(static_cast<std::int32_t>(i), redraw);
            return;
        }
}

void cFrameSetThumbnail::Deselect(bool redraw) {
    if (selected_ < 0) return;
    // Cleared before the redraw, so that an owner painting again draws no ring.
    selected_ = -1;
    if (!redraw) return;
    if (owner_) {
        if (owner_->ThumbnailShown()) owner_->RedrawThumbnail();
    } else if (CanDraw()) {
        Blit();  // the ring goes with the copy
    }
}

const unsigned char* cFrameSetThumbnail::GetSelectedName() const {
    if (selected_ < 0 || selected_ >= static_cast<std::int32_t>(frames_.size())) return nullptr;
    return frames_[static_cast<std::size_t>(selected_)].view->FrameName();
}

bool cFrameSetThumbnail::TestPoint(cShortPoint point) {
    const std::uint32_t packed = PackPoint(point);
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        if (!ShortRectContainsPoint(packed, frames_[i].rect)) continue;
        // Cleared for an unnamed frame too, so further moves of the same press do not repeat the
        // report.
        tracking_ = false;
        // Links name their target frame: a frame without a name cannot be
        // one.
        if (frames_[i].view->FrameName()[0] == 0) ReportError(kFrameHasNoName);
        else SelectFrame(static_cast<std::int32_t>(i), true);
        return true;
    }
    return false;
}

void cFrameSetThumbnail::TrackClick(cShortPoint point) {
    // Set before the test, since a hit clears it.
    tracking_ = true;
    static_cast<void>(TestPoint(point));  // a miss waits for the moves
}

void cFrameSetThumbnail::TrackMoved(cShortPoint point) {
    if (tracking_) static_cast<void>(TestPoint(point));  // as above
}

void cFrameSetThumbnail::TrackReleased() { tracking_ = false; }
