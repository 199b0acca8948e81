#include "engine/flow_view.h"

#include <algorithm>

#include "engine/flow_engine.h"
#include "platform/surface.h"
#include "toolbox/graphics.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"

namespace {
std::int32_t gUpdateCounter = 0;
bool gRedrawEnabled = true;
} // namespace

std::int32_t MetricsDelta(const cSavedMetrics& saved, std::int32_t bottom, std::int32_t total) {
    const std::int32_t d = total - saved.totalHeight;
    if (bottom == saved.bottom) return d;
    const std::int32_t e = bottom - saved.bottom;
    return e > 0 ? std::max(e, d) : std::min(e, d);
}

std::int32_t GetUpdateCounter() {
    return gUpdateCounter;
}
bool UpdatesEnabled() {
    return gUpdateCounter >= 0;
}
bool SetRedrawEnabled(bool enabled) {
    const bool previous = gRedrawEnabled;
    gRedrawEnabled = enabled;
    return previous;
}
bool IsRedrawEnabled() {
    return gRedrawEnabled;
}

void InvertRectVisibly(const cShortRect& rect) {
    cPort* port = gCurrentPort;
    if (!port) return;
    const cRgbColor fore = port->GetForeColor();
    const bool same = fore == port->GetBackColor();
    if (same) port->SetForeColor(cRgbColor{static_cast<std::uint16_t>(65535 - fore.red),
                                           static_cast<std::uint16_t>(65535 - fore.green),
                                           static_cast<std::uint16_t>(65535 - fore.blue)});
    port->InvertRect(rect);
    if (same) port->SetForeColor(fore);
}

void ExcludePendingUpdate(cPort* port) {
    if (!port || gPrinting) return;
    if (cOffscreenPort* offscreen = GetOffscreenPort(); offscreen && port == offscreen->GetPort())
        return;
    platform::Surface* window = port->GetWindow();
    const platform::Region* pending = window ? window->PendingRedraw() : nullptr;
    if (!pending || pending->IsEmpty()) return;
    cTempRgn clip, update;
    port->GetClip(clip);
    *update.Get() = *pending;
    port->RegionToLogical(update);
    clip.Get()->Combine(*clip.Get(), *update.Get(), platform::RegionOp::Difference);
    port->SetClip(clip);
}

void ScrollPortArea(cPort* port, const cShortRect& rect, std::int32_t dh, std::int32_t dv,
                    bool extend, RgnHandle uncovered) {
    if (uncovered) uncovered->SetEmpty();
    if (!port) return;
    cShortRect r = rect;
    if (extend) {
        auto grow = [](std::int32_t v) { return ClampTo16Bit(v); };
        if (dv > 0) r.bottom = grow(r.bottom + dv);
        if (dv < 0) r.top = grow(r.top + dv);
        if (dh > 0) r.right = grow(r.right + dh);
        if (dh < 0) r.left = grow(r.left + dh);
        cShortRect clip;
        port->GetClipBox(&clip);
        r.top = std::max(r.top, clip.top);
        r.left = std::max(r.left, clip.left);
        r.bottom = std::min(r.bottom, clip.bottom);
        r.right = std::min(r.right, clip.right);
    }
    cShortRect bounds;
    port->GetPortRect(&bounds);
    r.top = std::max(r.top, bounds.top);
    r.left = std::max(r.left, bounds.left);
    r.bottom = std::min(r.bottom, bounds.bottom);
    r.right = std::min(r.right, bounds.right);
    if (r.bottom <= r.top || r.right <= r.left) return;
    dh = std::clamp<std::int32_t>(dh, -(r.right - r.left), r.right - r.left);
    dv = std::clamp<std::int32_t>(dv, -(r.bottom - r.top), r.bottom - r.top);
    port->ScrollRect(r, static_cast<std::int16_t>(dh), static_cast<std::int16_t>(dv), uncovered);
}

// cFlowView

void cFlowView::SetBackColor(const cRgbColor* color) {
    if (color && !color->IsUnset()) {
        customBack_ = 1;
        backColor_ = *color;
    } else {
        customBack_ = 0;
        backColor_ = kUnsetColor;
    }
}

bool cFlowView::GetBackColor(cRgbColor* out) const {
    if (gPrinting && !gPrintBackgrounds)
        *out = kWhiteColor;
    else
        *out = backColor_;
    return customBack_ != 0;
}

void cFlowView::GetBackground(cRgbColor* out) const {
    if (customBack_)
        *out = backColor_;
    else if (!sourceColor_.IsUnset())
        *out = sourceColor_;
    else
        *out = kWhiteColor;
}

bool cFlowView::BeginDraw(cDrawSection* state, bool excludePending, RgnHandle region) {
    if (!engine_ || !engine_->BeginDraw(state, true)) return false;
    cPort* port = state->port;
    if (!port) return true;
    cRgbColor back;
    GetBackground(&back);
    port->SetBackColor(back);
    if (!gPrinting) {
        cShortRect clip;
        GetClipRect(&clip);
        cTempRgn area(clip);
        if (region) area.Get()->Combine(*area.Get(), *region, platform::RegionOp::Intersect);
        port->SetClip(area);
        if (excludePending) ExcludePendingUpdate(port);
    }
    return true;
}

void cFlowView::EndDraw(cDrawSection* state) {
    if (engine_) engine_->EndDraw(state, true);
}

void cFlowView::SuspendUpdates() {
    --gUpdateCounter;
    if (engine_) engine_->Selection().Suspend();
}

void cFlowView::ResumeUpdates() {
    ++gUpdateCounter;
    if (engine_) engine_->Selection().Resume();
}

bool cFlowView::SetViewRect(const cShortRect& rect, const cLongPoint* origin,
                            const cShortRect* margins) {
    bool changed = false;
    if (!(rect.top == viewRect_.top && rect.left == viewRect_.left &&
          rect.bottom == viewRect_.bottom && rect.right == viewRect_.right)) {
        viewRect_ = rect;
        changed = true;
    }
    if (margins) {
        const cShortRect old = metrics_.GetViewOffset();
        if (!(old.top == margins->top && old.left == margins->left &&
              old.bottom == margins->bottom && old.right == margins->right)) {
            metrics_.SetViewOffset(*margins);
            changed = true;
        }
    }
    bool place = changed;
    if (changed && PinScroll()) place = false;
    if (origin) {
        const cLongPoint old = metrics_.GetOrigin();
        if (old.h != origin->h || old.v != origin->v) {
            metrics_.SetOrigin(*origin);
            changed = place = true;
        }
    }
    if (place) SetPending(true);
    return changed;
}

void cFlowView::GetClipRect(cShortRect* out) const {
    if (gPrinting && gCurrentPort) {
        gCurrentPort->GetClipBox(out);
        return;
    }
    *out = viewRect_;
    out->top = static_cast<std::int16_t>(out->top + clipInset_);
    out->left = static_cast<std::int16_t>(out->left + clipInset_);
    out->bottom = static_cast<std::int16_t>(out->bottom - clipInset_);
    out->right = static_cast<std::int16_t>(out->right - clipInset_);
}

std::int32_t cFlowView::GetBottom() const {
    return std::max(metrics_.TotalHeight(), floatBottom_);
}

std::int32_t cFlowView::GetContentHeight() const {
    const std::int32_t linesBottom = metrics_.GetViewOffset().top + metrics_.TotalHeight();
    return metrics_.GetContentHeight() + std::max(0, floatBottom_ - linesBottom);
}

std::int32_t cFlowView::GetContentWidth() const {
    std::int32_t height = 0, wrap = 0;
    metrics_.GetLimits(&height, &wrap);
    const cShortRect margins = metrics_.GetViewOffset();
    const std::int32_t body = widestLine_ > wrap + margins.right ? widestLine_ : wrap;
    return margins.left + body + margins.right;
}

void cFlowView::ClampScrollDelta(cLongPoint* delta) const {
    const cLongPoint scroll = metrics_.GetScroll();
    const std::int32_t viewWidth = viewRect_.right - viewRect_.left;
    const std::int32_t viewHeight = viewRect_.bottom - viewRect_.top;
    if (delta->h <= 0) {
        const std::int32_t room = std::max(0, GetContentWidth() - viewWidth - scroll.h);
        delta->h = std::max(delta->h, -room);
    } else {
        delta->h = std::min(delta->h, std::max(0, scroll.h));
    }
    if (delta->v <= 0) {
        const std::int32_t room = std::max(0, GetContentHeight() - viewHeight - scroll.v);
        delta->v = std::max(delta->v, -room);
    } else {
        delta->v = std::min(delta->v, std::max(0, scroll.v));
    }
}

bool cFlowView::AutoScrollDelta(cShortPoint* point, std::uint32_t startTick,
                                cLongPoint* delta) const {
    *delta = {};
    const cShortRect& r = viewRect_;
    const bool inside = point->h >= r.left && point->h < r.right && point->v >= r.top &&
                        point->v < r.bottom;
    if (inside) return false;
    const std::int32_t outH = point->h < r.left ? r.left - point->h
                              : point->h >= r.right ? point->h - (r.right - 1)
                                                    : 0;
    const std::int32_t outV = point->v < r.top ? r.top - point->v
                              : point->v >= r.bottom ? point->v - (r.bottom - 1)
                                                     : 0;
    const bool near = outH < kAutoScrollSlowBand && outV < kAutoScrollSlowBand;
    if (!near || NowMilliseconds() - startTick >= kAutoScrollSlowMilliseconds) {
        if (point->v < r.top) delta->v = kAutoScrollStep;
        if (point->v >= r.bottom) delta->v = -kAutoScrollStep;
        if (point->h < r.left) delta->h = kAutoScrollStep;
        if (point->h >= r.right) delta->h = -kAutoScrollStep;
        ClampScrollDelta(delta);
    }
    point->h = static_cast<std::int16_t>(std::clamp<std::int32_t>(point->h, r.left, r.right - 1));
    point->v = static_cast<std::int16_t>(std::clamp<std::int32_t>(point->v, r.top, r.bottom - 1));
    return delta->h != 0 || delta->v != 0;
}

bool cFlowView::OffsetScroll(cLongPoint* delta) {
    if (!gPrinting) ClampScrollDelta(delta);
    if (delta->h == 0 && delta->v == 0) return false;
    metrics_.OffsetScroll(*delta);
    SetPending(true);
    return true;
}

bool cFlowView::PinScroll() {
    const cLongPoint scroll = metrics_.GetScroll();
    cLongPoint delta{};
    const std::int32_t viewWidth = viewRect_.right - viewRect_.left;
    const std::int32_t viewHeight = viewRect_.bottom - viewRect_.top;
    if (scroll.v > 0 && GetContentHeight() < viewHeight + scroll.v)
        delta.v = std::min(scroll.v, viewHeight + scroll.v - GetContentHeight());
    if (scroll.h > 0 && GetContentWidth() < viewWidth + scroll.h)
        delta.h = std::min(scroll.h, viewWidth + scroll.h - GetContentWidth());
    if (delta.v == 0 && delta.h == 0) return false;
    return ScrollBy(&delta);
}

bool cFlowView::ScrollBy(cLongPoint* delta) {
    if (!OffsetScroll(delta)) return false;
    if (!UpdatesEnabled() || !engine_) return true;
    cDrawSection section;
    cTempRgn uncovered;
    if (BeginDraw(&section)) {
        cShortRect clip;
        GetClipRect(&clip);
        ScrollPortArea(section.port, clip, delta->h, delta->v, false, uncovered);
    }
    EndDraw(&section);
    if (!uncovered.Get()->IsEmpty()) RedrawRegion(uncovered, true, false, false);
    return true;
}

void cFlowView::RedrawRegion(RgnHandle region, bool erase, bool, bool excludePending) {
    if (!UpdatesEnabled() || !engine_) return;
    cDrawSection section;
    if (BeginDraw(&section, excludePending, region) && erase && section.port && !gPrinting) {
        cShortRect clip;
        GetClipRect(&clip);
        section.port->EraseRect(clip);
    }
    EndDraw(&section);
}

void cFlowView::SetPending(bool floatsToo) {
    elementsPending_ = 1;
    if (floatsToo) floatsPending_ = 1;
}
