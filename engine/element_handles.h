// The geometry every embedded element shares for its selection frame and
// its interactive resize: the frame ring, the three resize handles (right
// edge, bottom edge, corner) and their hit test, and the arithmetic of a
// resize drag (grab offsets, keeping the proportions, never smaller than
// the smallest rect), kept apart from the element so that it is plain
// arithmetic on rectangles.
#pragma once
#include <cstdint>

#include "toolbox/geometry.h"
#include "toolbox/region.h"

enum : std::int32_t { kHandleNone = -1, kHandleRight = 0, kHandleBottom = 1, kHandleCorner = 2 };

// Handle rectangles of an outer rect: size s (the frame width when the
// element is selected, else 3), 2 pixels longer along an edge of 32 pixels
// or more. Absent handles (no resize flag for them) are empty.
void GetHandleRects(const cShortRect& outer, bool across, bool down, bool selected,
                    std::int16_t frameWidth, cShortRect handles[3]);
// The first handle, in the order right, bottom, corner, whose rect grown by
// one pixel (right edge: up and down; bottom edge: left and right; corner:
// up and left) holds the point.
std::int32_t HitTestHandleRects(const cShortRect handles[3], cShortPoint point);
// The outer rect less the outer rect inset by the frame width.
void GetFrameRing(const cShortRect& outer, std::int16_t frameWidth, RgnHandle region);

// One resize drag from a handle.
class cResizeDrag {
  public:
    // rect: the element's rect as its minimum-rect query gives it; smallest:
    // the rect no edge may pass.
    cResizeDrag(cShortPoint start, std::int32_t handle, const cShortRect& rect,
                const cShortRect& smallest, bool keepAspect);
    // The moves of the right and bottom edges for a mouse position, against
    // the current rect.
    void Deltas(cShortPoint mouse, const cShortRect& current, std::int32_t* dh,
                std::int32_t* dv) const;
    // After the element moved (live mode): the grab is taken again from the
    // new right edge.
    void Regrab(cShortPoint mouse, const cShortRect& current);
    void SetSmallest(const cShortRect& smallest) { smallest_ = smallest; }

  private:
    cShortPoint start_;
    bool moveRight_;
    bool moveBottom_;
    bool keepAspect_;
    std::int32_t grabH_;
    std::int32_t grabV_;
    cShortRect reference_;
    cShortRect smallest_;
};
