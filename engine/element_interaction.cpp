// cEmbeddedElement, the interaction half: selection and hilite, the hover
// decoration, the frame and its handles, cursors, redrawing through the
// owner's view, and the interactive resize from a handle (a drag tracked
// through the track context).
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/element_handles.h"
#include "engine/embedded_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/timed_object_list.h"
#include "engine/track_context.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/input.h"
#include "toolbox/port.h"

namespace {

constexpr cRgbColor kGreyColor{0xC000, 0xC000, 0xC000};

cRgbColor Inverse(const cRgbColor& c) {
    return cRgbColor{static_cast<std::uint16_t>(65535 - c.red),
                     static_cast<std::uint16_t>(65535 - c.green),
                     static_cast<std::uint16_t>(65535 - c.blue)};
}

bool Empty(const cShortRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool Contains(const cShortRect& r, cShortPoint p) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

} // namespace

// Takes the element off the timed object list, if there is one, before its memory goes away.
cEmbeddedElement::~cEmbeddedElement() {
    if (cTimedObjectList* list = GetTimedObjectList()) list->Unregister(this, true);
}

// Beyond what CopyFrom does, this also clears both rects, so the element counts as empty until
// PlaceAt gives it a position of its own. A failed copy leaves the rects alone.
ResultCode cEmbeddedElement::Assign(const cEmbeddedElement& other) {
    const ResultCode r = CopyFrom(other);
    if (r != kNoErr) return r;
    bounds_ = {};
    visible_ = {};
    return kNoErr;
}

// Captures the present alignment, which ApplyChange can later put back. The result is null for
// other kinds of change and when memory is short, so callers must check it; otherwise the new
// record is theirs.
cChangeRecord* cEmbeddedElement::GetChangeRecord(const cChangeRecord& kind) {
    if (kind.kind != kChangeAlignment) return nullptr;
    if (!AllocationAllowed()) return nullptr;
    return new (std::nothrow) cByteChangeRecord(kChangeAlignment, 0, alignment_);
}

void cEmbeddedElement::GetHandleRects(cShortRect handles[3]) const {
    cShortRect outer;
    GetOuterRect(&outer);
    const std::uint32_t flags = GetFlags();
    ::GetHandleRects(outer, (flags & kRunResizeAcross) != 0, (flags & kRunResizeDown) != 0,
                     selected_ != 0, static_cast<std::int16_t>(GetFrameWidth()), handles);
}

// Handles answer only where they are also drawn: outside preview mode, on an element that is
// selected or in hover state 1, and with at least one resize flag set.
std::int32_t cEmbeddedElement::HitTestHandles(cShortPoint point) {
    const std::uint32_t flags = GetFlags();
    if (IsPreviewMode() || (!selected_ && hover_ != 1) ||
        !(flags & (kRunResizeAcross | kRunResizeDown)))
        return kHandleNone;
    cShortRect handles[3];
    GetHandleRects(handles);
    return HitTestHandleRects(handles, point);
}

bool cEmbeddedElement::AdjustCursor(cShortPoint point, std::uint32_t, bool) {
    switch (HitTestHandles(point)) {
    case kHandleRight: SetAppCursor(platform::kCursorSizeAcross); return true;
    case kHandleBottom: SetAppCursor(platform::kCursorSizeDown); return true;
    case kHandleCorner: SetAppCursor(platform::kCursorSizeDiagonal); return true;
    default: return false;
    }
}

cEmbeddedElement* cEmbeddedElement::HitTest(cShortPoint point, bool useOuterRect) {
    // Handles lie along the outer rect and so can fall on the frame, outside bounds_. A point on a
    // handle is therefore tested against the outer rect even when the caller did not ask for that.
    if (useOuterRect || IsPreviewMode() || HitTestHandles(point) >= 0) {
        cShortRect outer;
        GetOuterRect(&outer);
        return Contains(outer, point) ? this : nullptr;
    }
    return Contains(bounds_, point) ? this : nullptr;
}

void cEmbeddedElement::GetFrameRegion(RgnHandle region, bool clipToVisible) const {
    cShortRect outer;
    GetOuterRect(&outer);
    GetFrameRing(outer, static_cast<std::int16_t>(GetFrameWidth()), region);
    if (clipToVisible) {
        cShortRect visibleOuter = outer;
        // The visible part of the outer rect: the visible rect grown by the insets.
        cShortRect insets;
        GetFrameInsets(&insets);
        visibleOuter = {static_cast<std::int16_t>(visible_.top - insets.top),
                        static_cast<std::int16_t>(visible_.left - insets.left),
                        static_cast<std::int16_t>(visible_.bottom + insets.bottom),
                        static_cast<std::int16_t>(visible_.right + insets.right)};
        cTempRgn clip(visibleOuter);
        region->Combine(*region, *clip.Get(), platform::RegionOp::Intersect);
    }
}

void cEmbeddedElement::GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect*) {
    // An element with this flag has frame insets whether selected or not, so its size stays the
    // same and only the ring needs redrawing. Others may gain or lose insets with the selection
    // (see GetFrameInsets), which changes their width and calls for a new layout of the line.
    if (GetFlags() & kRunIsElement) {
        *relayout = false;
        GetFrameRegion(region, true);
    } else {
        *relayout = true;
        region->SetEmpty();
    }
}

void cEmbeddedElement::SetSelected(bool selected, bool hilited, const cShortRect* clip) {
    // The flags are stored first because GetChangedRegion and the layout read them to work out the
    // new frame.
    selected_ = selected ? 1 : 0;
    hilited_ = hilited ? 1 : 0;
    bool relayout = false;
    cTempRgn region;
    GetChangedRegion(&relayout, region, clip);
    if (relayout)
        RecalcOwnLine();
    else if (!region.Get()->IsEmpty())
        Invalidate(region);
}

void cEmbeddedElement::SetHilited(bool hilited, bool) {
    if ((hilited_ != 0) == hilited) return;
    hilited_ = hilited ? 1 : 0;
    // In preview mode the new state is kept but nothing is redrawn.
    if (IsPreviewMode()) return;
    cTempRgn ring;
    GetFrameRegion(ring, true);
    Invalidate(ring);
}

void cEmbeddedElement::SetHoverState(std::uint8_t state, bool redraw) {
    if (state == hover_) return;
    hover_ = state;
    if (!redraw) return;
    cShortRect outer;
    GetOuterRect(&outer);
    cTempRgn area(outer);
    // Hover state 1 paints a frame 3 pixels wide, and the handles of an unselected element are 3
    // deep, so this ring covers both. A rect of 6 pixels or less has no inside left and is redrawn
    // whole.
    if (outer.right - outer.left > 6 && outer.bottom - outer.top > 6)
        GetFrameRing(outer, 3, area);
    Invalidate(area);
}

void cEmbeddedElement::DrawHandles(const cRgbColor& fill, const cRgbColor& frame) {
    cPort* port = gCurrentPort;
    if (!port) return;
    cShortRect handles[3];
    GetHandleRects(handles);
    const cRgbColor fore = port->GetForeColor();
    for (const cShortRect& h : handles) {
        if (Empty(h)) continue;
        port->SetForeColor(fill);
        port->PaintRect(h);
        port->SetForeColor(frame);
        port->FrameRect(h);
    }
    port->SetForeColor(fore);
}

void cEmbeddedElement::DrawSelectionFrame() {
    cPort* port = gCurrentPort;
    if (gPrinting || !port) return;
    const cRgbColor fore = port->GetForeColor();
    const cRgbColor back = port->GetBackColor();
    cTempRgn ring;
    GetFrameRegion(ring, false);
    port->SetForeColor(kGreyColor);
    port->SetBackColor(kBlackColor);
    // Without a pattern the ring is left out, but the handles below are still drawn.
    if (cPattern* pattern = GetSelectionPattern()) port->FillRegionPattern(ring, pattern);
    port->SetForeColor(fore);
    port->SetBackColor(back);
    DrawHandles(kBlackColor, kWhiteColor);
}

void cEmbeddedElement::DrawHover() {
    cPort* port = gCurrentPort;
    if (!port || selected_ || hover_ == 0 || IsEmptyOrHidden() || gPrinting) return;
    cShortRect outer;
    GetOuterRect(&outer);
    if (hover_ == 1) {
        const cRgbColor back = port->GetBackColor();
        // Black would vanish on a black background, so the frame then takes the inverse colour.
        // The handles are filled with the frame's colour and edged in its opposite, which keeps
        // them visible on top of it.
        const cRgbColor color = back == kBlackColor ? Inverse(kBlackColor) : kBlackColor;
        FrameInColor(outer, 3, &color);
        if (!IsPreviewMode() && !port->IsRecordingPath()) DrawHandles(color, Inverse(color));
    } else {
        DrawDragOutline(outer, true, 1, false);
    }
}

void cEmbeddedElement::RecalcOwnLine() {
    cFlowEngine* owner = GetOwner();
    if (!owner) return;
    const std::int64_t offset = owner->Runs().OffsetOfObject(this);
    // A negative offset means the element is not among the owner's runs, so it has no line to lay
    // out. Otherwise its old placement is dropped before the line is computed again.
    if (offset < 0) return;
    ClearPlacement();
    // Out of memory the line keeps its old breaks until the next layout.
    static_cast<void>(owner->RecalcRange(static_cast<std::uint32_t>(offset), 1));
}

// A null region stands for the whole outer rect. Nothing happens without an owner and a view, or
// while the element is not among the owner's runs.
void cEmbeddedElement::Invalidate(RgnHandle region) {
    cFlowEngine* owner = GetOwner();
    if (!owner || !owner->View() || owner->Runs().OffsetOfObject(this) < 0) return;
    if (region) {
        owner->View()->RedrawRegion(region, true, false, false);
        return;
    }
    cShortRect outer;
    GetOuterRect(&outer);
    cTempRgn area(outer);
    owner->View()->RedrawRegion(area, true, false, false);
}

// The limits are edges, not sizes: bounds starting at top 10, left 20 give a smallest bottom of 14
// and right of 24, so a drag cannot go below 4 by 4.
void cEmbeddedElement::GetMinimumRect(void*, cShortRect* bounds, cShortRect* smallest) {
    *bounds = bounds_;
    *smallest = {bounds_.top, bounds_.left, static_cast<std::int16_t>(bounds_.top + 4),
                 static_cast<std::int16_t>(bounds_.left + 4)};
}

// The resize drag from a handle, live or in outline.
class cElementResizeTracker : public cTracker {
  public:
    cElementResizeTracker(cEmbeddedElement* element, cShortPoint point, std::int32_t handle,
                          bool outline, bool keepAspect, std::uint32_t* result)
        : element_(element), outline_(outline), result_(result) {
        // BeginResize comes first because the calls after it take the state it returns. The record
        // is made before any resizing, and may be null.
        state_ = element->BeginResize(point, handle);
        record_.reset(element->MakeResizeRecord(state_));
        cShortRect smallest;
        element->GetMinimumRect(state_, &rect_, &smallest);
        drag_ = std::make_unique<cResizeDrag>(point, handle, rect_, smallest, keepAspect);
        // Drawing the outline a second time at the same place takes it away. This first drawing is
        // undone by the next Step that moves the edges, or by End, so the calls must stay paired
        // around each change of rect_.
        if (outline_) DrawOutline();
    }
    bool Step(cTrackContext& context, bool tick) override {
        if (!IsMouseButtonDown()) return false;
        if (element_->GetFlags() & kRunOwnController) element_->Idle();
        cEventRecord mouse;
        GetMouseEvent(&mouse);
        const cShortPoint point{mouse.v, mouse.h};
        std::int32_t dh = 0, dv = 0;
        drag_->Deltas(point, rect_, &dh, &dv);
        if (dh != 0 || dv != 0) {
            if (outline_) {
                DrawOutline();
                rect_.right = static_cast<std::int16_t>(rect_.right + dh);
                rect_.bottom = static_cast<std::int16_t>(rect_.bottom + dv);
                // In outline mode the element itself is not touched during the drag; the moves add
                // up here and End applies them in one resize.
                totalH_ += dh;
                totalV_ += dv;
                DrawOutline();
            } else {
                const cShortRect before = rect_;
                if (element_->ResizeBy(state_, dh, dv)) {
                    changed_ = true;
                    element_->RecalcOwnLine();
                }
                // The rect is read back rather than computed, since the element may not have taken
                // the size asked for and the new layout may have moved it.
                cShortRect smallest;
                element_->GetMinimumRect(state_, &rect_, &smallest);
                drag_->SetSmallest(smallest);
                // The right edge can stay put while the width changes, as with a right float. If
                // the mouse is then 10 pixels past the grab, the same 10 would be applied again at
                // every step unless the grab is taken anew.
                if (rect_.top != before.top || element_->GetAlignment() == kAlignFloatRight)
                    drag_->Regrab(point, rect_);
                context.CallSuspended(kNoticeResized);
            }
        }
        (void)tick;
        return true;
    }
    void End(cTrackContext& context) override {
        if (outline_) {
            DrawOutline();
            if (totalH_ != 0 || totalV_ != 0) {
                changed_ = element_->ResizeBy(state_, totalH_, totalV_) || changed_;
                element_->RecalcOwnLine();
            }
        }
        // Ends the resize only after the last ResizeBy, which still needs the state.
        element_->EndResize(state_);
        // Only a change that has a record is reported, and the record then passes to the context.
        // Otherwise the result is 0 and the record is dropped.
        if (changed_ && record_) {
            *result_ = kNoticeResized;
            context.SetResult(record_.release(), element_, 1);
        } else {
            *result_ = 0;
            record_.reset();
        }
    }
    cFlowEngine* Engine() const override { return element_->GetOwner(); }

  private:
    void DrawOutline() { DrawDragOutline(rect_, false, 1, true); }

    cEmbeddedElement* element_;
    bool outline_;
    // Belongs to the caller of Click and is written in End, so it must stay valid until the drag
    // is over.
    std::uint32_t* result_;
    void* state_ = nullptr;
    std::unique_ptr<cChangeRecord> record_;
    // The outline as last drawn, or in live mode the element's rect as last read back.
    cShortRect rect_{};
    std::unique_ptr<cResizeDrag> drag_;
    std::int32_t totalH_ = 0;
    std::int32_t totalV_ = 0;
    bool changed_ = false;
};

bool cEmbeddedElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                             cTrackContext* context, std::uint32_t* result) {
    const std::int32_t handle = HitTestHandles(point);
    // Returning false leaves the click to the caller: it missed the handles, or it is a double
    // click or more.
    if (handle < 0 || clickCount > 1) return false;
    if (!context) return true; // nothing can feed a drag
    const bool outline = (modifiers & kControlKey) != 0;
    const bool keepAspect = (modifiers & kShiftKey) != 0 && handle == kHandleCorner;
    context->BeginTracking(std::make_unique<cElementResizeTracker>(this, point, handle, outline,
                                                                   keepAspect, result));
    return true;
}
