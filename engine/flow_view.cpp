/*
 * Lays out what the view shows and paints it: view rectangle, scrolling, background, lines,
 * floats, inline elements and the selection's hilite. Scrolls and edits first change the metrics,
 * then move the pixels that are still good, and send the rest through DrawRegion, which paints on
 * the current port. BeginDraw and EndDraw bracket that work, and an edit is bracketed by
 * BeginEditUpdate and EndEditUpdate, which compare heights before and after. While updates are
 * suspended, positions still change but drawing is held back, and pending flags record that floats
 * or elements must be placed before the next redraw.
 */
#include "engine/flow_view.h"

#include <algorithm>

#include "engine/background_tiler.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/line_formatter.h"
#include "platform/surface.h"
#include "toolbox/graphics.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"

namespace {
// Shared by all views: suspending one view stops drawing in the others too. Zero or above means
// updates run, and nested suspensions count down from there.
std::int32_t gUpdateCounter = 0;
bool gRedrawEnabled = true;
} // namespace

// How far the content below an edit moved, from text height and overall bottom together. If the
// bottom stood still, the text change alone counts; otherwise the larger move in the bottom's
// direction wins. With text 100 and a float down to 130 before, and both at 140 after, the text
// grew 40 and the bottom 10, so the result is 40.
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
// Hands back the former setting so that a caller can restore it and nested uses don't undo each
// other.
bool SetRedrawEnabled(bool enabled) {
    const bool previous = gRedrawEnabled;
    gRedrawEnabled = enabled;
    return previous;
}
bool IsRedrawEnabled() {
    return gRedrawEnabled;
}

// With equal foreground and background colours, the foreground is replaced by its complement for
// the invert and then put back: white on white, 65535 per channel, inverts with a foreground of 0.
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

// Takes the area the window is still due to repaint out of the port's clip, since that repaint
// will cover it. The clip stays narrowed on return, so restoring it is up to the caller. Printing
// and the offscreen port are left as they are.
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
    // The clip is in the port's logical coordinates, so the pending area must be converted before
    // subtracting. Only the copy is converted; the window's own region stays as it was.
    port->RegionToLogical(update);
    clip.Get()->Combine(*clip.Get(), *update.Get(), platform::RegionOp::Difference);
    port->SetClip(clip);
}

// Shifts the pixels of a rectangle, cut to the port, and reports in uncovered what then needs
// painting. The region is emptied first, so each early return leaves it empty rather than stale.
void ScrollPortArea(cPort* port, const cShortRect& rect, std::int32_t dh, std::int32_t dv,
                    bool extend, RgnHandle uncovered) {
    if (uncovered) uncovered->SetEmpty();
    if (!port) return;
    cShortRect r = rect;
    // Grows the area on the side the pixels move towards, so they have somewhere to land: 10 to 50
    // shifted down by 20 becomes 10 to 70, before the clip box cuts it.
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
    // A shift larger than the area moves everything out of it, so 500 down in an area 300 high is
    // cut to 300.
    dh = std::clamp<std::int32_t>(dh, -(r.right - r.left), r.right - r.left);
    dv = std::clamp<std::int32_t>(dv, -(r.bottom - r.top), r.bottom - r.top);
    port->ScrollRect(r, static_cast<std::int16_t>(dh), static_cast<std::int16_t>(dv), uncovered);
}

// cFlowView

cFlowView::cFlowView() = default;
cFlowView::~cFlowView() = default;

// The formatter is bound to one engine, so it is rebuilt with each call. Without an engine there
// is no formatter either, and DrawRegion then paints nothing.
void cFlowView::SetEngine(cFlowEngine* engine) {
    engine_ = engine;
    formatter_ = engine ? std::make_unique<cLineFormatter>(engine) : nullptr;
}

void cFlowView::SetBackColor(const cRgbColor* color) {
    if (color && !color->IsUnset()) {
        customBack_ = 1;
        backColor_ = *color;
    } else {
        customBack_ = 0;
        backColor_ = kUnsetColor;
    }
}

// The result tells whether the view has a colour of its own, even when printing without
// backgrounds forces white into out. Without an own colour, out can be the unset colour;
// GetBackground gives one to paint with.
bool cFlowView::GetBackColor(cRgbColor* out) const {
    if (gPrinting && !gPrintBackgrounds)
        *out = kWhiteColor;
    else
        *out = backColor_;
    return customBack_ != 0;
}

// The view's own colour comes before the tiler's, and white is the last resort.
void cFlowView::GetBackground(cRgbColor* out) const {
    if (customBack_)
        *out = backColor_;
    else if (background_)
        *out = background_->GetBackColor();
    else
        *out = kWhiteColor;
}

// Opens a section and clips the port to the view, to the optional region and, on request, to what
// is not already due for repaint. It returns true even when the section has no port, so users must
// check for one. When printing, the port's clip is left alone. The callers here run EndDraw
// whatever the result.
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

// Lowers two counts: the one shared by all views and the hilite nesting of this engine's
// selection. Each call needs a matching ResumeUpdates with the same engine set, or the two drift
// apart. Resuming draws nothing by itself.
void cFlowView::SuspendUpdates() {
    --gUpdateCounter;
    if (engine_) engine_->Selection().Suspend();
}

void cFlowView::ResumeUpdates() {
    ++gUpdateCounter;
    if (engine_) engine_->Selection().Resume();
}

// Takes a new rectangle and, where given, margins and origin, and tells whether anything differed.
// Rectangle and margins are stored first because PinScroll measures the allowed scroll against
// them. Apart from what pinning uncovers, nothing is redrawn here.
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
    // A scroll has already marked floats and elements as pending, so placing them here is left out
    // unless the origin moves as well.
    if (changed && PinScroll()) place = false;
    if (origin) {
        const cLongPoint old = metrics_.GetOrigin();
        if (old.h != origin->h || old.v != origin->v) {
            metrics_.SetOrigin(*origin);
            changed = place = true;
        }
    }
    if (changed) InvalidateCaches();
    if (place) {
        if (UpdatesEnabled() && engine_) {
            cShortRect clip;
            GetClipRect(&clip);
            engine_->Floats().ReplaceFloats(&clip);
            floatsPending_ = 0;
            PlaceInlineElements(0);
        } else {
            SetPending(true);
        }
    }
    return changed;
}

// The area drawing may touch, in port coordinates: the view rectangle less the inset on each side,
// or the port's own clip box when printing.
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
    const std::int32_t floats = engine_ ? engine_->Floats().LowestFloatBottom() : 0;
    return std::max(metrics_.TotalHeight(), floats);
}

// Floats can hang below the last line, and only the part that does is added. With a top margin of
// 10 and 100 of text, the lines end at 110, so a float down to 150 adds 40.
std::int32_t cFlowView::GetContentHeight() const {
    const std::int32_t floats = engine_ ? engine_->Floats().LowestFloatBottom() : 0;
    const std::int32_t linesBottom = metrics_.GetViewOffset().top + metrics_.TotalHeight();
    return metrics_.GetContentHeight() + std::max(0, floats - linesBottom);
}

// A line wider than the wrap width counts only once it also runs past the right margin. With a
// wrap of 400 and a margin of 10, a widest line of 405 still gives a body of 400, while 420 gives
// 420.
std::int32_t cFlowView::GetContentWidth() const {
    std::int32_t height = 0, wrap = 0;
    metrics_.GetLimits(&height, &wrap);
    const cShortRect margins = metrics_.GetViewOffset();
    const std::int32_t widest = engine_ ? engine_->Lines().GetWidestLine() : 0;
    const std::int32_t body = widest > wrap + margins.right ? widest : wrap;
    return margins.left + body + margins.right;
}

// Positive deltas scroll back towards the start and are limited by the present scroll; negative
// ones go on towards the end and are limited by the content left. With content 1000, view 300 and
// scroll 650, 50 is left, so -80 becomes -50.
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

// Gives the scroll step for a drag outside the view and pulls the point back inside, so the caller
// can hit-test it there. The point is moved even when no scroll results. Right and bottom are
// exclusive: with a right edge of 200, a point at 200 is 1 outside and becomes 199.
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
    // Close to the edge, scrolling waits until the slow interval has passed since startTick;
    // further out on either axis it steps on every call.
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

// Changes the scroll without drawing. The delta is cut to what is possible and written back, so
// callers must move pixels by the returned value. It also records the document strip in which
// elements may need placing, so that a small scroll need not walk all of them.
bool cFlowView::OffsetScroll(cLongPoint* delta) {
    if (!gPrinting) ClampScrollDelta(delta);
    if (delta->h == 0 && delta->v == 0) return false;
    // The strip is only good if elements outside it are known to be settled: nothing is pending,
    // or only an earlier strip is, and the layout is the one they were placed in.
    const bool banded = !gPrinting && engine_ && (!elementsPending_ || scrollBandOnly_) &&
                        placedLayout_ == CurrentLayout();
    // Saved now because SetPending clears the flag and the new strip overwrites the limits.
    // Successive scrolls then add up: 0 to 300 moved on by 50 gives 0 to 350, and a further 70
    // gives 0 to 420.
    const std::int32_t bandTop = scrollBandTop_, bandBottom = scrollBandBottom_;
    const bool hadBand = scrollBandOnly_;
    cShortRect clip;
    GetClipRect(&clip);
    cLongRect before;
    metrics_.PortRectToDocument(clip, &before);
    metrics_.OffsetScroll(*delta);
    SetPending(true);
    if (banded) {
        cLongRect after;
        metrics_.PortRectToDocument(clip, &after);
        scrollBandTop_ = std::min(before.top, after.top);
        scrollBandBottom_ = std::max(before.bottom, after.bottom);
        if (hadBand) {
            scrollBandTop_ = std::min(scrollBandTop_, bandTop);
            scrollBandBottom_ = std::max(scrollBandBottom_, bandBottom);
        }
        scrollBandOnly_ = true;
    }
    return true;
}

// Scrolls back when the content has become too short or narrow for the present scroll. With
// content 500, view 300 and scroll 250, the view ends 50 too far, so it moves back by 50. Returns
// whether it scrolled.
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

// Returns true once the scroll has changed, even if updates are suspended and nothing was drawn.
// Otherwise the old pixels are shifted in one section, and the uncovered strip is painted in a
// second one after the first has ended.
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

void cFlowView::RedrawRegion(RgnHandle region, bool erase, bool offscreen, bool excludePending) {
    if (!UpdatesEnabled() || !engine_) return;
    cDrawSection section;
    if (BeginDraw(&section, excludePending, nullptr)) {
        // Scrolls and suspended edits leave placement undone. It has to happen before painting, or
        // elements and floats would be drawn where they stood before.
        if (elementsPending_) PlaceInlineElements(0);
        if (floatsPending_) {
            cShortRect clip;
            GetClipRect(&clip);
            engine_->Floats().ReplaceFloats(&clip);
            floatsPending_ = 0;
        }
        DrawRegion(region, erase, offscreen);
    }
    EndDraw(&section);
}

// Repaints two lines and all between them on the current port. It opens no section and doesn't
// check for suspended updates, so both are up to the caller.
void cFlowView::RedrawRange(std::int32_t firstLine, std::int32_t lastLine) {
    cLongRect a, b;
    std::int32_t ascent = 0;
    metrics_.GetLineRect(firstLine, true, &a, &ascent);
    metrics_.GetLineRect(lastLine, true, &b, &ascent);
    cLongRect both;
    a.Union(b, &both);
    cShortRect port;
    metrics_.DocumentRectToPort(both, &port);
    SpanViewWidth(&port);
    cTempRgn area(port);
    // Straight onto the port: what the offscreen port drew never reached a
    // window's canvas.
    DrawRegion(area, true, false);
}

// Erasing then also covers the space beside the text, not just the width of the lines.
void cFlowView::SpanViewWidth(cShortRect* rect) const {
    rect->left = static_cast<std::int16_t>(viewRect_.left + clipInset_);
    rect->right = static_cast<std::int16_t>(viewRect_.right - clipInset_);
}

void cFlowView::InvalidateCaches() {
    // The lines may have moved: where elements stood says nothing now.
    scrollBandOnly_ = false;
    if (formatter_) formatter_->Invalidate();
    // A goal x measured in the old lines would send the next vertical arrow move to the wrong
    // column.
    if (engine_) engine_->Selection().SetColumn(-1);
}

// Paints the part of the region that lies in the document's area and the view's clip; a null
// region means all of it. The order is background, lines, floats, hilite. It works on the current
// port, whose clip is replaced meanwhile and restored at the end.
void cFlowView::DrawRegion(RgnHandle region, bool erase, bool offscreen) {
    cPort* port = gCurrentPort;
    if (!engine_ || !port || !formatter_) return;
    cLongRect document;
    metrics_.GetDocumentRect(&document);
    cShortRect area;
    metrics_.DocumentRectToPort(document, &area);
    SpanViewWidth(&area);
    cShortRect clip;
    GetClipRect(&clip);
    cTempRgn todo(area);
    {
        cTempRgn clipRgn(clip);
        todo.Get()->Combine(*todo.Get(), *clipRgn.Get(), platform::RegionOp::Intersect);
    }
    if (region) todo.Get()->Combine(*todo.Get(), *region, platform::RegionOp::Intersect);
    if (todo.Get()->IsEmpty()) return;
    platform::Rect b;
    // Lines are tested one by one only for a region with gaps; a plain rectangle is already
    // covered by the choice of visible lines.
    const bool complex = todo.Get()->Bounds(&b) == platform::RegionKind::Complex;
    const cShortRect bounds{static_cast<std::int16_t>(b.top), static_cast<std::int16_t>(b.left),
                            static_cast<std::int16_t>(b.bottom), static_cast<std::int16_t>(b.right)};
    cVisibleLineList groups;
    metrics_.GetVisibleLines(bounds, &groups);
    cTempRgn savedClip;
    port->GetClip(savedClip);
    port->SetClip(todo);
    cOffscreenPort* off = offscreen && !gPrinting ? GetOffscreenPort() : nullptr;
    if (off && !off->BeginDrawing(bounds)) off = nullptr;
    // Read after BeginDrawing because drawing may now go to the offscreen port, which needs the
    // same clip. If offscreen drawing could not start, this is still the original port.
    cPort* target = gCurrentPort;
    if (off) target->SetClip(todo);
    if (erase && !gPrinting) {
        if (!customBack_ && background_ && background_->GetPicture()) {
            background_->Draw(todo);
        } else {
            cRgbColor back;
            GetBackground(&back);
            target->SetBackColor(back);
            target->EraseRegion(todo);
        }
    }
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
        const cVisibleLineGroup& group = groups[g];
        cShortRect rect = group.rect;
        for (std::int32_t i = 0; i < group.lineCount; ++i) {
            const std::int32_t line = group.firstLine + i;
            cLineMetrics m;
            metrics_.GetLineMetrics(line, &m);
            // Each line starts where the one above ended: from 20, heights of 15 and 18 give 20 to
            // 35 and 35 to 53. The sum is clamped because port coordinates have 16 bits.
            rect.bottom = ClampTo16Bit(static_cast<std::int64_t>(rect.top) + m.height);
            if (!complex || RegionTouchesRect(rect, todo))
                formatter_->DrawLine(line, rect, m.ascent, todo, 0);
            rect.top = rect.bottom;
            if (rect.top >= bounds.bottom) break;
        }
    }
    engine_->Floats().DrawFloats(todo, 0);
    // The hilite inverts what is already painted, so it must come after text and floats. Print
    // never shows it.
    if (!gPrinting) engine_->Selection().DrawHilite(todo);
    if (off) off->EndDrawing(true, 0, &bounds);
    port->SetClip(savedClip);
}

// Must run before the lines change, since it records the heights EndEditUpdate compares with. The
// caller sets excludePending beforehand. While updates are suspended no section is opened, and
// elements are only marked for placing later.
void cFlowView::BeginEditUpdate(cSavedMetrics* saved) {
    saved->bottom = GetBottom();
    saved->totalHeight = metrics_.TotalHeight();
    saved->open = false;
    if (UpdatesEnabled()) {
        BeginDraw(&saved->section, saved->excludePending, nullptr);
        saved->open = true;
    } else {
        elementsPending_ = 1;
    }
    InvalidateCaches();
}

// Places floats, then inline elements, then repaints the changed lines. With skip set, or while
// the engine's lines are suspended, it only closes the section.
void cFlowView::EndEditUpdate(cSavedMetrics* saved, std::int32_t firstLine,
                              std::int32_t lastLine, bool skip) {
    if (!skip && engine_ && engine_->Lines().Suspension() >= 0) {
        const std::int32_t delta = MetricsDelta(*saved, GetBottom(), metrics_.TotalHeight());
        cShortRect clip;
        GetClipRect(&clip);
        bool unchanged = true;
        // The line range is passed by address, so the steps below use it as the floats leave it.
        engine_->Floats().PlaceFloats(&firstLine, &lastLine, delta, &clip, &unchanged);
        if (UpdatesEnabled()) {
            PlaceInlineElements(engine_->Lines().GetLineBounds(std::max(firstLine, 0)));
            LinesChanged(*saved, firstLine, lastLine, unchanged);
        } else if (IsRedrawEnabled()) {
            LinesChanged(*saved, firstLine, lastLine, unchanged);
        }
    }
    // Goes by what BeginEditUpdate did, not by the present update count, so an opened section is
    // closed even if updates were suspended in between.
    if (saved->open) EndDraw(&saved->section);
    saved->open = false;
}

// Turns a line range, last line included, into a vertical band for RedrawLines. Negative or
// reversed lines are raised to a valid range first.
void cFlowView::LinesChanged(const cSavedMetrics& saved, std::int32_t firstLine,
                             std::int32_t lastLine, bool floatsUnchanged) {
    if (!UpdatesEnabled()) return;
    firstLine = std::max(firstLine, 0);
    lastLine = std::max(lastLine, firstLine);
    const std::int32_t top = metrics_.HeightOfLines(0, firstLine);
    std::int32_t height = metrics_.HeightOfLines(firstLine, lastLine + 1);
    const std::int32_t total = metrics_.TotalHeight();
    // When the band reaches the end of the text, it is stretched over floats hanging below. With
    // text 100, a band from 80 to 100 and floats down to 140, the height becomes 60.
    if (top + height >= total) {
        const std::int32_t floats = engine_->Floats().LowestFloatBottom() - metrics_.GetViewOffset().top;
        height = std::max(height, floats - top);
    }
    RedrawLines(top, height, MetricsDelta(saved, GetBottom(), total), floatsUnchanged);
    // The edit may have shortened the content below the scroll. This comes last because it shifts
    // pixels, which must already show the new text.
    PinScroll();
}

// Paints the changed band and, if the text below moved by delta, shifts those pixels instead of
// drawing them again. Top is measured from the start of the text, without the view's top margin.
void cFlowView::RedrawLines(std::int32_t top, std::int32_t height, std::int32_t delta,
                            bool floatsUnchanged) {
    cPort* port = gCurrentPort;
    if (!port) return;
    const std::int32_t textTop = metrics_.GetViewOffset().top;
    cLongRect document;
    metrics_.GetDocumentRect(&document);
    cLongRect bandDoc{textTop + top, document.left, textTop + top + height, document.right};
    cShortRect band;
    metrics_.DocumentRectToPort(bandDoc, &band);
    SpanViewWidth(&band);
    cShortRect clip;
    GetClipRect(&clip);
    cTempRgn draw(band);
    if (delta != 0) {
        // A background picture would be carried along with the shifted pixels, so such a view is
        // repainted instead.
        const bool plain = !(background_ && background_->GetPicture() && !customBack_);
        // Where the text below the band began before the edit. A band from 40 to 70 that grew by
        // 15 had its followers at 55; one that shrank by 20 had them at 90. It never goes above
        // the band's top, even if delta exceeds the height.
        const std::int32_t oldBottom = std::max(textTop + top + height - delta, textTop + top);
        cLongRect belowDoc{oldBottom, document.left, document.bottom, document.right};
        cShortRect below;
        metrics_.DocumentRectToPort(belowDoc, &below);
        SpanViewWidth(&below);
        below.bottom = std::min(below.bottom, clip.bottom);
        below.top = std::max(below.top, clip.top);
        if (floatsUnchanged && plain && below.bottom > below.top) {
            cTempRgn uncovered;
            ScrollPortArea(port, below, 0, delta, false, uncovered);
            platform::Rect u;
            const platform::RegionKind kind = uncovered.Get()->Bounds(&u);
            // After growth, a single uncovered rectangle joins the band and is painted with it in
            // one pass. Other shapes, and the strip left by shrinking, are painted separately.
            if (delta > 0 && kind == platform::RegionKind::Simple)
                draw.Get()->Combine(*draw.Get(), *uncovered.Get(), platform::RegionOp::Union);
            else if (kind != platform::RegionKind::Empty)
                DrawRegion(uncovered, true, false);
        } else {
            // Without shifting, everything from the band's top to the bottom of the clip is
            // painted.
            cShortRect rest = band;
            rest.bottom = clip.bottom;
            cTempRgn all(rest);
            draw.Get()->Combine(*draw.Get(), *all.Get(), platform::RegionOp::Union);
        }
    }
    // Straight onto the port, as RedrawRange draws.
    DrawRegion(draw, true, false);
}

// Gives visible inline elements their place and takes the bounds from those out of view. Offset 0
// means a full pass, which may be narrowed to the strip recorded by OffsetScroll. While updates
// are suspended it only marks the work as pending.
void cFlowView::PlaceInlineElements(std::uint32_t fromOffset) {
    if (!engine_) return;
    if (!UpdatesEnabled()) {
        SetPending(false);
        return;
    }
    cShortRect clip;
    GetClipRect(&clip);
    const bool banded = fromOffset == 0 && scrollBandOnly_ && placedLayout_ == CurrentLayout();
    std::int32_t bandBottom = clip.bottom;
    if (banded) {
        cLongRect band{scrollBandTop_, 0, scrollBandBottom_, 0};
        cShortRect port;
        metrics_.DocumentRectToPort(band, &port);
        // At least the clip's bottom, so the walk can't end before the last visible element.
        bandBottom = std::max<std::int32_t>(port.bottom, clip.bottom);
    }
    scrollBandOnly_ = false;
    placedLayout_ = CurrentLayout();
    const std::uint32_t from =
        banded ? engine_->Lines().GetLineBounds(metrics_.LineAtVertical(scrollBandTop_)) : fromOffset;
    cRunIterator it(engine_->Runs(), from, cRunIterator::kInline);
    if (it.Done() && fromOffset == 0) {
        elementsPending_ = 0;
        return;
    }
    // Banded, every element below the band is known to hold no bounds.
    const bool pending = elementsPending_ != 0 && !banded;
    for (; !it.Done(); it.Next()) {
        auto* element = dynamic_cast<cEmbeddedElement*>(it.Object());
        // Floating elements are placed with the floats, not by their line.
        if (!element || element->IsFloating()) continue;
        const std::uint32_t offset = it.Offset();
        const std::int32_t line = engine_->Lines().LineOfOffset(offset);
        cLongRect rect;
        std::int32_t ascent = 0;
        metrics_.GetLineRect(line, false, &rect, &ascent);
        cShortRect port;
        metrics_.DocumentRectToPort(rect, &port);
        const bool visible = port.bottom > clip.top && port.top < clip.bottom;
        if (!visible) {
            // ResetBounds also tells whether there were any bounds to clear. In a settled layout,
            // the first element below the view without bounds means the later ones have none
            // either, so the walk can end. With placement pending that can't be relied on, and it
            // goes on to the end.
            const bool hadNone = !element->ResetBounds();
            // A band may hold a gap without bounds between the two clips.
            if (banded) {
                if (port.top >= bandBottom) break;
            } else if (hadNone && !pending && port.top >= clip.bottom) {
                break;
            }
            continue;
        }
        cShortRect lineClip{std::max(port.top, clip.top), std::max(port.left, clip.left),
                            std::min(port.bottom, clip.bottom), std::min(port.right, clip.right)};
        const std::int32_t x = port.left + formatter_->OffsetToX(line, offset, false);
        element->PlaceAt(static_cast<float>(x), port.top, port.bottom - port.top, ascent, &lineClip);
    }
    // A pass from a later offset says nothing about the elements before it, so the flag stays set.
    if (fromOffset == 0) elementsPending_ = 0;
}

// A cheap stamp to tell whether elements still stand in the layout they were placed in. An edit
// that keeps line count, height and length alike still drops the strip through InvalidateCaches.
cFlowView::cPlacedLayout cFlowView::CurrentLayout() const {
    return cPlacedLayout{metrics_.LineCount(), metrics_.TotalHeight(), engine_ ? engine_->Text().Length() : 0};
}

// Drops the strip too, since the reason for placing may lie anywhere in the text. OffsetScroll
// therefore has to set its strip after this call. Without floatsToo, an earlier float mark is
// kept.
void cFlowView::SetPending(bool floatsToo) {
    scrollBandOnly_ = false;
    elementsPending_ = 1;
    if (floatsToo) floatsPending_ = 1;
}
