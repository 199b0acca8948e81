/*
 * Does the arithmetic on drawing rectangles, points and text ranges, keeping nothing between
 * calls. Functions with an out pointer build the whole result before storing it, so out may be one
 * of the inputs. Mapping a rectangle maps two opposite corners, and each coordinate goes through
 * ScaleCoordinate, so rounding is decided in one place.
 */
#include "toolbox/geometry.h"

#include <algorithm>
#include <cstdlib>

void cLongRect::Union(const cLongRect& other, cLongRect* out) const {
    *out = {std::min(top, other.top), std::min(left, other.left), std::max(bottom, other.bottom),
            std::max(right, other.right)};
}

// Rectangles that only touch do not overlap: rows 0 to 10 and 10 to 20 give top 10 and bottom 10,
// hence false. On a miss the equal or crossed edges stay in out, whereas IntersectShortRect stores
// zeros.
bool cLongRect::Intersect(const cLongRect& other, cLongRect* out) const {
    *out = {std::max(top, other.top), std::max(left, other.left), std::min(bottom, other.bottom),
            std::min(right, other.right)};
    return out->top < out->bottom && out->left < out->right;
}

void SetShortRect(cShortRect* rect, std::int16_t left, std::int16_t top, std::int16_t right,
                  std::int16_t bottom) {
    *rect = {top, left, bottom, right};
}

bool IntersectShortRect(const cShortRect& a, const cShortRect& b, cShortRect* out) {
    cShortRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                 std::min(a.right, b.right)};
    if (r.top < r.bottom && r.left < r.right) {
        *out = r;
        return true;
    }
    *out = {};
    return false;
}

// An empty operand still counts: joining an all-zero rectangle with one from 50 to 60 gives 0 to
// 60.
void UnionShortRect(const cShortRect& a, const cShortRect& b, cShortRect* out) {
    *out = {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
            std::max(a.right, b.right)};
}

bool EqualShortRect(const cShortRect& a, const cShortRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Negative amounts grow the rectangle. Too large an inset crosses the edges: 0 to 10 inset by 6
// becomes 6 to 4, which ShortRectIsEmpty reports as empty.
void InsetShortRect(cShortRect* rect, std::int16_t dh, std::int16_t dv) {
    rect->left = static_cast<std::int16_t>(rect->left + dh);
    rect->right = static_cast<std::int16_t>(rect->right - dh);
    rect->top = static_cast<std::int16_t>(rect->top + dv);
    rect->bottom = static_cast<std::int16_t>(rect->bottom - dv);
}

void OffsetShortRect(cShortRect* rect, std::int16_t dh, std::int16_t dv) {
    rect->left = static_cast<std::int16_t>(rect->left + dh);
    rect->right = static_cast<std::int16_t>(rect->right + dh);
    rect->top = static_cast<std::int16_t>(rect->top + dv);
    rect->bottom = static_cast<std::int16_t>(rect->bottom + dv);
}

bool ShortRectIsEmpty(const cShortRect& rect) { return rect.top >= rect.bottom || rect.left >= rect.right; }

bool ShortRectContainsPoint(std::uint32_t packedPoint, const cShortRect& rect) {
    const cShortPoint p = UnpackPoint(packedPoint);
    return rect.left <= p.h && p.h <= rect.right && rect.top <= p.v && p.v <= rect.bottom;
}

std::uint32_t PinPointToShortRect(const cShortRect& rect, std::uint32_t packedPoint) {
    cShortPoint p = UnpackPoint(packedPoint);
    if (p.h < rect.left) p.h = rect.left;
    // The far edges are outside here, though ShortRectContainsPoint accepts them: with right at
    // 10, an h of 10 becomes 9.
    if (p.h >= rect.right) p.h = static_cast<std::int16_t>(rect.right - 1);
    if (p.v < rect.top) p.v = rect.top;
    if (p.v >= rect.bottom) p.v = static_cast<std::int16_t>(rect.bottom - 1);
    // A v of 2 and an h of 3 give 0x00020003, where PackPoint gives 0x00030002, so UnpackPoint
    // would swap the two.
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.v)) << 16) |
           static_cast<std::uint16_t>(p.h);
}

void ShortRectFromPoints(cShortPoint p1, cShortPoint p2, cShortRect* out) {
    *out = {std::min(p1.v, p2.v), std::min(p1.h, p2.h), std::max(p1.v, p2.v), std::max(p1.h, p2.h)};
}

std::int32_t ScaleCoordinate(std::int32_t x, std::int32_t sourceStart, std::int32_t sourceSpan,
                             std::int32_t destinationStart, std::int32_t destinationSpan) {
    if (sourceSpan == 0) return destinationStart;
    const std::int64_t d = static_cast<std::int64_t>(x) - sourceStart;
    const std::int64_t span = sourceSpan;
    // The distance is scaled without its sign, which returns afterwards, so with positive spans
    // halves round alike on both sides: 5 in a span of 10 scaled to 5 is (25 + 5) / 10 = 3, and -5
    // gives -3. The product needs 64 bits.
    const std::int64_t q = (std::llabs(d) * destinationSpan + span / 2) / span;
    return static_cast<std::int32_t>(destinationStart + (d < 0 ? -q : q));
}

cShortPoint MapShortPoint(cShortPoint point, const cShortRect& source, const cShortRect& destination) {
    return cShortPoint{
        static_cast<std::int16_t>(ScaleCoordinate(point.v, source.top, source.bottom - source.top,
                                                  destination.top, destination.bottom - destination.top)),
        static_cast<std::int16_t>(ScaleCoordinate(point.h, source.left, source.right - source.left,
                                                  destination.left, destination.right - destination.left))};
}

void MapShortRect(cShortRect* rect, const cShortRect& source, const cShortRect& destination) {
    const cShortPoint topLeft = MapShortPoint({rect->top, rect->left}, source, destination);
    const cShortPoint bottomRight = MapShortPoint({rect->bottom, rect->right}, source, destination);
    *rect = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

bool cTextRange::Order() {
    // Equal offsets count as ordered, whatever their sides. After a swap, offsets 9 and 4 with
    // sides 1 and 0 read 4 with side 1 and 9 with side 0.
    if (start.offset <= end.offset) return false;
    std::swap(start.offset, end.offset);
    return true;
}
