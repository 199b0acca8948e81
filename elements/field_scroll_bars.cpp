/*
 * Turns the scroll state of a field's value view into bar geometry, drawing and mouse handling,
 * and turns presses back into scrolling. The bars stand on the text rect that the outermost
 * BeginDraw derives from the owner's bounds, and on a range and position that Sync reads from the
 * view. Track starts a press: HitTest picks the bar, PartAt the part, and ScrollField moves the
 * view and calls Sync, which redraws. A held press goes on in a cBarTracker that calls the same
 * methods. The position shown is read back from the view after each scroll, so the view stays the
 * source of truth.
 */
#include "elements/field_scroll_bars.h"

#include <algorithm>
#include <memory>

#include "elements/form_fields.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "toolbox/graphics.h"
#include "toolbox/input.h"
#include "toolbox/port.h"

namespace {

constexpr std::int16_t kBar = 16;
constexpr cRgbColor kBlack{0, 0, 0};
constexpr cRgbColor kFace{0xC000, 0xC000, 0xC000};
constexpr cRgbColor kTrack{0xE000, 0xE000, 0xE000};
constexpr cRgbColor kDisabled{0x8000, 0x8000, 0x8000};

// Half-open test: the bottom and right edges are outside, so a point on the shared edge of two
// rects belongs to one of them only.
bool Inside(const cShortRect& r, cShortPoint p) {
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

// A triangle pointing up, down, left or right (0 to 3) in the box's middle.
void DrawArrow(cPort& port, const cShortRect& box, int direction, bool enabled) {
    // The four rows or columns run from two before the centre to one after it. In a box from 0 to
    // 16 the centre is 8, so an up arrow fills rows 6 to 9, growing from 1 to 7 pixels.
    port.SetForeColor(enabled ? kBlack : kDisabled);
    const int cv = (box.top + box.bottom) / 2, ch = (box.left + box.right) / 2;
    for (int i = 0; i < 4; ++i) {
        // Row i of the triangle, from its point: 2i + 1 pixels.
        cShortRect r{};
        if (direction < 2) {
            const int v = direction == 0 ? cv - 2 + i : cv + 1 - i;
            r = {static_cast<std::int16_t>(v), static_cast<std::int16_t>(ch - i),
                 static_cast<std::int16_t>(v + 1), static_cast<std::int16_t>(ch + i + 1)};
        } else {
            const int h = direction == 2 ? ch - 2 + i : ch + 1 - i;
            r = {static_cast<std::int16_t>(cv - i), static_cast<std::int16_t>(h),
                 static_cast<std::int16_t>(cv + i + 1), static_cast<std::int16_t>(h + 1)};
        }
        port.PaintRect(r);
    }
}

void DrawBox(cPort& port, const cShortRect& box) {
    port.SetForeColor(kFace);
    port.PaintRect(box);
    DrawRaisedFrame(box);
}

} // namespace

cFieldScrollBars::cFieldScrollBars(cTextFieldElement* owner, bool horizontal)
    : owner_(owner), horizontal_(horizontal ? 1 : 0) {}

// Null when there is no owner or no value engine yet. Sync then keeps its old ranges and
// positions, and ScrollField does nothing.
cFlowEngine* cFieldScrollBars::Engine() const { return owner_ ? owner_->ValueEngineIfMade() : nullptr; }

// Bounds of 0 to 100 down and 0 to 200 across give, with both bars, text from 2 to 82 and from 2
// to 182; the 16 pixels taken off each way hold the bars. A field too small for that gets an empty
// text rect, never one with negative height or width.
void cFieldScrollBars::ComputeRects() {
    text_ = owner_->GetBounds();
    InsetShortRect(&text_, 2, 2);
    text_.right = static_cast<std::int16_t>(text_.right - kBar);
    if (horizontal_) text_.bottom = static_cast<std::int16_t>(text_.bottom - kBar);
    if (text_.right < text_.left) text_.right = text_.left;
    if (text_.bottom < text_.top) text_.bottom = text_.top;
}

void cFieldScrollBars::BeginDraw() {
    // Inner pairs keep the rects of the outermost one, so nested calls such as Track, ScrollField
    // and Sync all work with the same geometry.
    if (nesting_++ == 0) ComputeRects();
}

void cFieldScrollBars::EndDraw() {
    if (nesting_ > 0) --nesting_;
}

// Needs rects already worked out. The horizontal bar reaches one column into the vertical bar's
// columns, and an absent bar gives an empty rect, which the drawing and hit tests then pass over.
void cFieldScrollBars::GetBarRect(Which bar, cShortRect* rect) const {
    if (bar == kVertical)
        *rect = {text_.top, text_.right, text_.bottom, static_cast<std::int16_t>(text_.right + kBar)};
    else if (bar == kHorizontal && horizontal_)
        *rect = {text_.bottom, text_.left, static_cast<std::int16_t>(text_.bottom + kBar),
                 static_cast<std::int16_t>(text_.right + 1)};
    else
        *rect = {};
}

// The range is the content with its margins less the visible text: 500 pixels of content in 80 of
// text give a maximum of 420, and content that fits gives 0, a disabled bar. Positions are clamped
// even when the ranges are kept, so 0 <= position <= maximum holds after each call; ScrollField
// relies on that.
void cFieldScrollBars::Sync(bool ranges, bool redraw) {
    BeginDraw();
    if (cFlowEngine* engine = Engine()) {
        cLineHeightTable& metrics = engine->View()->Metrics();
        if (ranges) {
            const cShortRect m = metrics.GetViewOffset();
            const std::int32_t height = metrics.TotalHeight() + m.top + m.bottom;
            const std::int32_t width = engine->Lines().GetWidestLine() + m.left + m.right;
            vMax_ = std::max(0, height - (text_.bottom - text_.top));
            hMax_ = horizontal_ ? std::max(0, width - (text_.right - text_.left)) : 0;
        }
        const cLongPoint scroll = metrics.GetScroll();
        vPos_ = std::clamp(static_cast<std::int32_t>(scroll.v), 0, vMax_);
        hPos_ = std::clamp(static_cast<std::int32_t>(scroll.h), 0, hMax_);
    }
    if (redraw) Invalidate(nullptr);
    EndDraw();
}

cShortRect cFieldScrollBars::ThumbRect(Which bar) const {
    const std::int32_t max = Maximum(bar);
    if (max <= 0) return {};
    cShortRect r;
    GetBarRect(bar, &r);
    const bool vertical = bar == kVertical;
    // The thumb's travel: the bar less two arrow boxes and the thumb itself. A bar 148 long leaves
    // 100, so position 210 of 420 puts the thumb at 16 + 50 = 66. At zero travel the thumb still
    // fits between the arrows; below that there is none.
    const std::int32_t length = (vertical ? r.bottom - r.top : r.right - r.left) - 3 * kBar;
    if (length < 0) return {};
    // The product is taken in 64 bits, since a long text times the travel could overflow 32.
    const auto at = static_cast<std::int16_t>(kBar + static_cast<std::int64_t>(Position(bar)) * length / max);
    if (vertical) return {static_cast<std::int16_t>(r.top + at), r.left, static_cast<std::int16_t>(r.top + at + kBar), r.right};
    return {r.top, static_cast<std::int16_t>(r.left + at), r.bottom, static_cast<std::int16_t>(r.left + at + kBar)};
}

void cFieldScrollBars::DrawBar(Which bar) const {
    cPort* port = gCurrentPort;
    cShortRect r;
    GetBarRect(bar, &r);
    if (!port || r.bottom <= r.top || r.right <= r.left) return;
    const bool vertical = bar == kVertical;
    const bool enabled = Maximum(bar) > 0;
    port->SetForeColor(kTrack);
    port->PaintRect(r);
    port->SetForeColor(kBlack);
    port->FrameRect(r);
    cShortRect first = r, second = r;
    if (vertical) {
        // On a bar shorter than 16 pixels the arrow boxes are cut to the bar; below 32 they
        // overlap and the second is painted over the first.
        first.bottom = static_cast<std::int16_t>(std::min<int>(r.top + kBar, r.bottom));
        second.top = static_cast<std::int16_t>(std::max<int>(r.bottom - kBar, r.top));
    } else {
        first.right = static_cast<std::int16_t>(std::min<int>(r.left + kBar, r.right));
        second.left = static_cast<std::int16_t>(std::max<int>(r.right - kBar, r.left));
    }
    DrawBox(*port, first);
    DrawArrow(*port, first, vertical ? 0 : 2, enabled);
    DrawBox(*port, second);
    DrawArrow(*port, second, vertical ? 1 : 3, enabled);
    const cShortRect thumb = ThumbRect(bar);
    if (thumb.bottom > thumb.top) DrawBox(*port, thumb);
}

// Paints at once instead of marking an area for later, so it needs a current port and does nothing
// without one.
void cFieldScrollBars::Invalidate(RgnHandle region) {
    cPort* port = gCurrentPort;
    if (!port) return;
    BeginDraw();
    cColorSaver colors;
    for (Which bar : {kVertical, kHorizontal}) {
        cShortRect r;
        GetBarRect(bar, &r);
        if (r.bottom <= r.top) continue;
        if (region) {
            cTempRgn part(r);
            part.Intersect(region);
            if (part.Get()->IsEmpty()) continue;
        }
        // On paper a bar is only a black outline, without arrows, track colour or thumb.
        if (gPrinting) {
            port->SetForeColor(kBlack);
            port->FrameRect(r);
            continue;
        }
        DrawBar(bar);
    }
    EndDraw();
}

// barRect is written only on a hit; after kNone the caller's rect is unchanged.
cFieldScrollBars::Which cFieldScrollBars::HitTest(cShortPoint point, cShortRect* barRect) {
    BeginDraw();
    Which found = kNone;
    for (Which bar : {kVertical, kHorizontal}) {
        cShortRect r;
        GetBarRect(bar, &r);
        if (Inside(r, point)) {
            if (barRect) *barRect = r;
            found = bar;
            break;
        }
    }
    EndDraw();
    return found;
}

// Takes the rects and range as they stand. With the bar 148 long and the thumb at 66, offsets 0 to
// 15 are line up, 16 to 65 page up, 66 to 81 the thumb, 82 to 131 page down and 132 to 147 line
// down. A disabled bar gives -1 everywhere.
std::int32_t cFieldScrollBars::PartAt(Which bar, cShortPoint point) {
    cShortRect r;
    GetBarRect(bar, &r);
    if (!Inside(r, point) || Maximum(bar) <= 0) return -1;
    const bool vertical = bar == kVertical;
    const std::int32_t at = vertical ? point.v - r.top : point.h - r.left;
    const std::int32_t length = vertical ? r.bottom - r.top : r.right - r.left;
    if (at < kBar) return kLineUp;
    if (at >= length - kBar) return kLineDown;
    const cShortRect thumb = ThumbRect(bar);
    const std::int32_t thumbAt = vertical ? thumb.top - r.top : thumb.left - r.left;
    if (at < thumbAt) return kPageUp;
    if (at >= thumbAt + kBar) return kPageDown;
    return kThumbTrack;
}

std::int32_t cFieldScrollBars::ThumbAt(Which bar, cShortPoint point) {
    cShortRect r;
    GetBarRect(bar, &r);
    const bool vertical = bar == kVertical;
    const std::int32_t length = (vertical ? r.bottom - r.top : r.right - r.left) - 3 * kBar;
    if (length <= 0) return 0;
    // Inverse of ThumbRect, with the thumb's middle under the point: 74 into a bar 148 long gives
    // 50 of 100 travel, hence 210 of 420. Points beyond the ends clamp to 0 or the maximum, so a
    // drag may leave the bar.
    const std::int32_t at = (vertical ? point.v - r.top : point.h - r.left) - kBar - kBar / 2;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(at) * Maximum(bar) / length, 0, Maximum(bar)));
}

void cFieldScrollBars::ScrollField(Which bar, std::int32_t code, std::int32_t thumb) {
    cFlowEngine* engine = Engine();
    if (!engine || bar == kNone) return;
    BeginDraw();
    std::int32_t d = 0;
    switch (code) {
    case kLineUp:
    case kLineDown:
        d = kBar;
        break;
    case kPageUp:
    case kPageDown:
        d = bar == kVertical ? text_.bottom - text_.top : text_.right - text_.left;
        break;
    default:
        // Both thumb codes come here. A positive d moves towards the start: from 210 to a thumb of
        // 300 d is -90.
        d = Position(bar) - thumb;
        break;
    }
    if (code == kLineDown || code == kPageDown) d = -d;
    // Never past either end of the range.
    d = std::clamp(d, Position(bar) - Maximum(bar), Position(bar));
    if (d != 0) {
        cLongPoint delta{bar == kVertical ? d : 0, bar == kHorizontal ? d : 0};
        static_cast<void>(engine->View()->ScrollBy(&delta));
    }
    // Scrolling leaves the content's size alone, so only the positions are read again.
    Sync(false, true);
    EndDraw();
}

namespace {

// A press on a bar: an arrow or the track repeats its step on each tick
// while the mouse stays on that part; the thumb follows the mouse.
class cBarTracker : public cTracker {
  public:
    // Keeps plain pointers and owns neither the bars nor the engine; both must outlive the press.
    cBarTracker(cFieldScrollBars* bars, cFieldScrollBars::Which bar, std::int32_t code,
                cFlowEngine* engine)
        : bars_(bars), bar_(bar), code_(code), engine_(engine) {}
    bool Step(cTrackContext&, bool tick) override {
        if (!IsMouseButtonDown()) return false;
        cEventRecord mouse;
        GetMouseEvent(&mouse);
        point_ = {mouse.v, mouse.h};
        if (code_ == cFieldScrollBars::kThumbTrack) {
            bars_->ScrollField(bar_, cFieldScrollBars::kThumbTrack, bars_->ThumbAt(bar_, point_));
        } else if (tick && bars_->PartAt(bar_, point_) == code_) {
            bars_->ScrollField(bar_, code_, 0);
        }
        return true;
    }
    void End(cTrackContext&) override {
        // End is given no point, so it uses the last one Step stored, or the press itself if no
        // step came.
        if (code_ == cFieldScrollBars::kThumbTrack)
            bars_->ScrollField(bar_, cFieldScrollBars::kThumbPosition, bars_->ThumbAt(bar_, point_));
    }
    cFlowEngine* Engine() const override { return engine_; }
    cShortPoint point_{};

  private:
    cFieldScrollBars* bars_;
    cFieldScrollBars::Which bar_;
    std::int32_t code_;
    cFlowEngine* engine_;
};

} // namespace

bool cFieldScrollBars::Track(cShortPoint point, cTrackContext* context) {
    BeginDraw();
    const Which bar = HitTest(point, nullptr);
    if (bar == kNone) {
        EndDraw();
        return false;
    }
    // A disabled bar gives -1: nothing scrolls, but the press still counts as handled and the
    // answer is true.
    const std::int32_t code = PartAt(bar, point);
    // The press itself steps once; holding it repeats.
    if (code >= 0 && code != kThumbTrack) ScrollField(bar, code, 0);
    if (code >= 0 && context && IsMouseButtonDown()) {
        // The tracker is given the engine that owns the field, not the value's engine.
        auto tracker = std::make_unique<cBarTracker>(this, bar, code, owner_->GetOwner());
        tracker->point_ = point;
        context->BeginTracking(std::move(tracker));
    }
    EndDraw();
    return true;
}
