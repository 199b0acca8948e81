/*
 * Plain rectangle arithmetic behind the selection frame: one function lays out the handles, one
 * hit-tests them, one builds the frame ring, and cResizeDrag turns mouse positions into edge
 * moves. The functions keep no state; the drag object keeps the grab offsets and the starting
 * proportions. Deltas changes nothing itself, so the caller applies the moves and passes the
 * resulting rect to the next call.
 */
#include "engine/element_handles.h"

#include <algorithm>
#include <cstdlib>

namespace {
bool Holds(const cShortRect& r, cShortPoint p) {
    return !(r.right <= r.left || r.bottom <= r.top) && p.h >= r.left && p.h < r.right &&
           p.v >= r.top && p.v < r.bottom;
}
// Pins a coordinate to the 16-bit range instead of letting the cast wrap, so 40000 becomes 32767.
std::int16_t S16(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp(v, -32767, 32767));
}
} // namespace

void GetHandleRects(const cShortRect& outer, bool across, bool down, bool selected,
                    std::int16_t frameWidth, cShortRect handles[3]) {
    const std::int32_t w = outer.right - outer.left;
    const std::int32_t h = outer.bottom - outer.top;
    const std::int32_t s = selected ? frameWidth : 3;
    for (int i = 0; i < 3; ++i)
        handles[i] = {};
    if (across) {
        const std::int32_t e = h >= 32 ? 2 : 0;
        // Centres the handle on the edge: with a height of 32 and s of 3, e is 2 and the handle
        // covers offsets 13 to 18 from the top.
        const std::int32_t top = outer.top + (h - (s + e)) / 2;
        handles[kHandleRight] = {S16(top), S16(outer.right - s), S16(top + s + e), outer.right};
    }
    if (down) {
        const std::int32_t e = w >= 32 ? 2 : 0;
        const std::int32_t left = outer.left + (w - (s + e)) / 2;
        handles[kHandleBottom] = {S16(outer.bottom - s), S16(left), outer.bottom, S16(left + s + e)};
    }
    if (across && down)
        handles[kHandleCorner] = {S16(outer.bottom - s), S16(outer.right - s), outer.bottom,
                                  outer.right};
}

std::int32_t HitTestHandleRects(const cShortRect handles[3], cShortPoint point) {
    cShortRect right = handles[kHandleRight];
    if (right.right > right.left) {
        right.top = S16(right.top - 1);
        right.bottom = S16(right.bottom + 1);
        if (Holds(right, point)) return kHandleRight;
    }
    cShortRect bottom = handles[kHandleBottom];
    if (bottom.right > bottom.left) {
        bottom.left = S16(bottom.left - 1);
        bottom.right = S16(bottom.right + 1);
        if (Holds(bottom, point)) return kHandleBottom;
    }
    cShortRect corner = handles[kHandleCorner];
    // An absent corner is all zeros and would grow into a one-pixel rect holding the point -1, -1,
    // so emptiness is tested before growing.
    if (corner.right > corner.left) {
        corner.top = S16(corner.top - 1);
        corner.left = S16(corner.left - 1);
        if (Holds(corner, point)) return kHandleCorner;
    }
    return kHandleNone;
}

void GetFrameRing(const cShortRect& outer, std::int16_t frameWidth, RgnHandle region) {
    SetRegionToRect(region, outer);
    const cShortRect inner{S16(outer.top + frameWidth), S16(outer.left + frameWidth),
                           S16(outer.bottom - frameWidth), S16(outer.right - frameWidth)};
    // A rect too small to have an inside, such as one 8 wide with a frame of 4, stays filled
    // whole.
    if (inner.bottom > inner.top && inner.right > inner.left) {
        cTempRgn hole(inner);
        region->Combine(*region, *hole.Get(), platform::RegionOp::Difference);
    }
}

// The grab offsets keep the edge from jumping to the pointer: grabbing at 98 an edge that lies at
// 100 gives -2, so a mouse at 110 puts the edge at 112.
cResizeDrag::cResizeDrag(cShortPoint start, std::int32_t handle, const cShortRect& rect,
                         const cShortRect& smallest, bool keepAspect)
    : start_(start), moveRight_(handle == kHandleRight || handle == kHandleCorner),
      moveBottom_(handle == kHandleBottom || handle == kHandleCorner),
      keepAspect_(keepAspect && handle == kHandleCorner), grabH_(start.h - rect.right),
      grabV_(start.v - rect.bottom), reference_(rect), smallest_(smallest) {}

void cResizeDrag::Regrab(cShortPoint mouse, const cShortRect& current) {
    grabH_ = mouse.h - current.right;
}

void cResizeDrag::Deltas(cShortPoint mouse, const cShortRect& current, std::int32_t* dh,
                         std::int32_t* dv) const {
    std::int32_t right = mouse.h - grabH_;
    std::int32_t bottom = mouse.v - grabV_;
    if (keepAspect_ && (mouse.h != start_.h || mouse.v != start_.v)) {
        const std::int32_t refWidth = reference_.right - reference_.left;
        const std::int32_t refHeight = reference_.bottom - reference_.top;
        if (refWidth != 0 && refHeight != 0) {
            // The axis along which the mouse has moved farther leads, horizontal on a tie, and the
            // other edge follows: with a 200 by 100 reference, a width of 300 gives a height of
            // 150.
            if (std::abs(mouse.h - start_.h) >= std::abs(mouse.v - start_.v)) {
                const std::int32_t width = right - current.left;
                bottom = current.top + width * refHeight / refWidth;
            } else {
                const std::int32_t height = bottom - current.top;
                right = current.left + height * refWidth / refHeight;
            }
        } else {
            right = current.right;
            bottom = current.bottom;
        }
    }
    *dh = moveRight_ ? std::max(right, static_cast<std::int32_t>(smallest_.right)) - current.right
                     : 0;
    *dv = moveBottom_
              ? std::max(bottom, static_cast<std::int32_t>(smallest_.bottom)) - current.bottom
              : 0;
}
