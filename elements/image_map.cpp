/*
 * Places, tests, draws and copies the clickable areas of an image. Work in view coordinates starts
 * from an area's stored shape: a rectangle or circle converts its bounds, a polygon converts a
 * temporary copy of its points, and both are used as they stand when imageCoords is 0. Going to
 * the view shifts by the image's top-left corner and then scales about that corner; going back
 * undoes the two steps in reverse. Point tests and region building use the same pixel-centre
 * arithmetic, so a change to one needs the matching change in the other. Areas are plain records
 * holding raw pointers to their link and polygon, which the map must free by hand before the
 * records leave its array.
 */
#include "elements/image_map.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"

namespace {

// Symmetric on purpose of range: clamping gives -32767 at the lowest, so a clamped value can be
// negated and still fit in 16 bits.
constexpr std::int32_t kCoordinateLimit = 32767;

// Takes 64 bits so that callers can add first and clamp after: 32767 + 10 arrives as 32777 and
// becomes 32767 instead of wrapping to a negative coordinate.
std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(
        std::clamp<std::int64_t>(v, -kCoordinateLimit, kCoordinateLimit));
}

// The rectangle with its corners in order: areas whose corners came reversed
// still take clicks.
cShortRect Normalized(const cShortRect& r) {
    return cShortRect{std::min(r.top, r.bottom), std::min(r.left, r.right),
                      std::max(r.top, r.bottom), std::max(r.left, r.right)};
}

// Two rectangles that share an edge never both hold a pixel on it, and one whose left equals its
// right holds nothing.
bool InHalfOpen(const cShortRect& r, cShortPoint p) {
    const cShortRect n = Normalized(r);
    return n.left <= p.h && p.h < n.right && n.top <= p.v && p.v < n.bottom;
}

// Divides the distances from the centre by the half axes, so the ellipse becomes a unit circle. In
// a 4 by 4 square at 0 the pixel (0, 0) gives -0.75 both ways, 0.5625 + 0.5625 = 1.125, and is
// outside; the pixel beside it gives 0.0625 + 0.5625 = 0.625 and is inside.
bool InEllipse(const cShortRect& r, cShortPoint p) {
    const cShortRect n = Normalized(r);
    const double a = (n.right - n.left) / 2.0, b = (n.bottom - n.top) / 2.0;
    // A flat rectangle holds no pixel, and its zero half axis would be a divisor below.
    if (a <= 0 || b <= 0) return false;
    const double dx = (p.h + 0.5 - (n.left + a)) / a, dy = (p.v + 0.5 - (n.top + b)) / b;
    return dx * dx + dy * dy <= 1.0;
}

// The radius from the centre to a point, computed wide so that distant
// points cannot overflow.
std::int64_t Radius(cShortPoint centre, cShortPoint edge) {
    const std::int64_t dh = static_cast<std::int64_t>(centre.h) - edge.h;
    const std::int64_t dv = static_cast<std::int64_t>(centre.v) - edge.v;
    // The fraction is cut off: a point 2 across and 2 down from the centre gives 2, not 2.83.
    return static_cast<std::int64_t>(std::sqrt(static_cast<double>(dh * dh + dv * dv)));
}

// The top-left corner stays, so mapping between imageRect and this result scales about the image's
// origin.
cShortRect Scaled(const cShortRect& imageRect, std::int16_t percent) {
    cShortRect scaled = imageRect;
    ScaleShortRect(&scaled, percent);
    return scaled;
}

// A rectangle of an area in image coordinates, placed in the view.
cShortRect RectToView(cShortRect r, const cShortRect& imageRect, std::int16_t percent) {
    // The shift comes first because the mapping starts from imageRect, which is already in the
    // view. With the image's left at 10 and 200 percent, an image coordinate of 20 becomes 30 and
    // then 10 + 20 * 2 = 50.
    OffsetShortRect(&r, imageRect.left, imageRect.top);
    if (percent != 100) MapShortRect(&r, imageRect, Scaled(imageRect, percent));
    return r;
}

// The inverse of RectToView, with its steps in the opposite order. Coordinates are whole numbers,
// so a round trip need not be exact: at 50 percent two neighbouring image coordinates can share
// one view coordinate.
cShortRect RectToImage(cShortRect r, const cShortRect& imageRect, std::int16_t percent) {
    if (percent != 100) MapShortRect(&r, Scaled(imageRect, percent), imageRect);
    OffsetShortRect(&r, static_cast<std::int16_t>(-imageRect.left),
                    static_cast<std::int16_t>(-imageRect.top));
    return r;
}

// The pixel rows of a shape, one span a row at most for an ellipse, as
// regions are built: row by row, top to bottom.
void AddSpan(RgnHandle region, std::int32_t v, std::int32_t left, std::int32_t right) {
    // The right end is exclusive. Callers may pass an empty span for a row that holds no pixels.
    if (left < right) region->UniteRect(platform::Rect{left, v, right, v + 1});
}

// The ellipse inside the rectangle, with the pixels InEllipse holds: each
// row's span is computed, then its ends are checked against the test itself
// so that rounding cannot make the two disagree.
void EllipseRegion(const cShortRect& r, RgnHandle region) {
    // Emptied before the size check, so a flat rectangle leaves no earlier content in the region.
    region->SetEmpty();
    const cShortRect n = Normalized(r);
    const double a = (n.right - n.left) / 2.0, b = (n.bottom - n.top) / 2.0;
    if (a <= 0 || b <= 0) return;
    const double cx = n.left + a, cy = n.top + b;
    for (std::int32_t v = n.top; v < n.bottom; ++v) {
        const double dy = (v + 0.5 - cy) / b;
        // Keeps the argument of the square root below from going negative.
        if (dy * dy > 1.0) continue;
        const double w = a * std::sqrt(1.0 - dy * dy);
        // The range check must come before the test: the loops below probe one pixel beyond each
        // end, it stops them at the rectangle's sides, and it keeps values outside the rectangle
        // from being narrowed to 16 bits.
        auto in = [&](std::int32_t h) {
            return h >= n.left && h < n.right &&
                   InEllipse(n, cShortPoint{static_cast<std::int16_t>(v), static_cast<std::int16_t>(h)});
        };
        // A pixel counts when its centre h + 0.5 lies within w of cx, hence the 0.5 taken off
        // before rounding inward. For the top row of a 4 by 4 square at 0, w is about 1.32, so lo
        // = ceil(0.18) = 1 and hi = floor(2.82) = 2.
        std::int32_t lo = static_cast<std::int32_t>(std::ceil(cx - w - 0.5));
        std::int32_t hi = static_cast<std::int32_t>(std::floor(cx + w - 0.5));
        lo = std::max<std::int32_t>(lo, n.left);
        hi = std::min<std::int32_t>(hi, n.right - 1);
        while (lo <= hi && !in(lo)) ++lo;
        while (in(lo - 1)) --lo;
        while (hi >= lo && !in(hi)) --hi;
        while (in(hi + 1)) ++hi;
        // hi is the last pixel inside, while AddSpan wants the one after it. A row with no pixels
        // ends with lo past hi and adds nothing.
        AddSpan(region, v, lo, hi + 1);
    }
}

} // namespace

void ScaleShortRect(cShortRect* rect, std::int16_t percent) {
    if (percent == 100) return;
    // Scales the signed width, so reversed corners stay reversed: left 10 and right 25 at 50
    // percent give 10 + 7 = 17, and left 25 and right 10 give 25 - 7 = 18.
    rect->right =
        Clamp16(rect->left + static_cast<std::int64_t>(rect->right - rect->left) * percent / 100);
    rect->bottom =
        Clamp16(rect->top + static_cast<std::int64_t>(rect->bottom - rect->top) * percent / 100);
}

// cPolygon

ResultCode cPolygon::SetPoints(const cDynArray& list) {
    const ResultCode result = list.CopyTo(*this);
    // Reset before the result is looked at, so both a failed copy and an empty list end with zero
    // bounds.
    bounds_ = cShortRect{};
    if (result != kNoErr) {
        Truncate(0);
        return result;
    }
    if (Count() == 0) return kNoErr;
    // Starts inside out, so that the first point within the clamped range sets all four sides.
    cShortRect b{32767, 32767, -32767, -32767};
    for (std::int32_t i = 0; i < Count(); ++i) {
        const cShortPoint p = Point(i);
        b.top = std::min(b.top, p.v);
        b.left = std::min(b.left, p.h);
        b.bottom = std::max(b.bottom, p.v);
        b.right = std::max(b.right, p.h);
    }
    // The margin gives even a single point a rectangle with some size: a point at 5 has bounds
    // from 4 to 6.
    bounds_ = cShortRect{Clamp16(b.top - 1), Clamp16(b.left - 1), Clamp16(b.bottom + 1),
                         Clamp16(b.right + 1)};
    return kNoErr;
}

// Points are clamped one by one, so a shape pushed against the limit is flattened there and moving
// it back does not restore it: 32760 moved by 10 becomes 32767, and by -10 then 32757.
void cPolygon::Offset(std::int16_t dh, std::int16_t dv) {
    for (std::int32_t i = 0; i < Count(); ++i) {
        cShortPoint p = Point(i);
        p.h = Clamp16(p.h + dh);
        p.v = Clamp16(p.v + dv);
        const std::uint32_t packed = PackPoint(p);
        Write(i, &packed, 1);
    }
    OffsetShortRect(&bounds_, dh, dv);
}

// The bounds go through the same mapping as the points and are not worked out afresh, so their
// margin scales too and need not be 1 afterwards.
void cPolygon::Map(const cShortRect& from, const cShortRect& to) {
    for (std::int32_t i = 0; i < Count(); ++i) {
        const std::uint32_t packed = PackPoint(MapShortPoint(Point(i), from, to));
        Write(i, &packed, 1);
    }
    MapShortRect(&bounds_, from, to);
}

bool cPolygon::ContainsPoint(cShortPoint p) const {
    const double x = p.h + 0.5, y = p.v + 0.5;
    bool inside = false;
    const std::int32_t n = Count();
    // j trails i by one and starts at the last point, so the closing edge from last to first is
    // tested as well.
    for (std::int32_t i = 0, j = n - 1; i < n; j = i++) {
        const cShortPoint a = Point(i), b = Point(j);
        // y ends in .5 while the points are whole numbers, so a corner never lies on the row's
        // centre line. Horizontal edges fail this test, which also keeps the division below from
        // having a zero divisor.
        if ((a.v > y) != (b.v > y)) {
            // For an edge from h 0, v 0 to h 10, v 10 and the pixel h 2, v 5, the crossing is at
            // 5.5; the pixel's centre 2.5 lies left of it, so inside flips.
            const double crossing = a.h + (y - a.v) * (b.h - a.h) / static_cast<double>(b.v - a.v);
            if (x < crossing) inside = !inside;
        }
    }
    return inside;
}

void cPolygon::DrawOutline() const {
    cPort* port = gCurrentPort;
    const std::int32_t n = Count();
    if (!port || n == 0) return;
    const cShortPoint first = Point(0);
    port->MoveTo(first.h, first.v);
    cShortPoint last = first;
    // Runs one step past the last point; that step uses the first point again and closes the
    // outline. Lines are drawn by distance, so last has to follow the pen.
    for (std::int32_t i = 1; i <= n; ++i) {
        const cShortPoint p = i < n ? Point(i) : first;
        port->LineBy(static_cast<std::int16_t>(p.h - last.h), static_cast<std::int16_t>(p.v - last.v));
        last = p;
    }
}

// Row by row, the crossings of the row's centre line with the edges, as
// ContainsPoint computes them: a pixel is inside when an odd number of
// crossings lie right of its centre, which makes spans from each crossing at
// an even place in sorted order to the next.
void cPolygon::GetRegion(RgnHandle region) const {
    region->SetEmpty();
    const std::int32_t n = Count();
    // Two points give the same edge twice and enclose nothing.
    if (n < 3) return;
    std::vector<double> crossings;
    for (std::int32_t v = bounds_.top; v < bounds_.bottom; ++v) {
        const double y = v + 0.5;
        crossings.clear();
        for (std::int32_t i = 0, j = n - 1; i < n; j = i++) {
            const cShortPoint a = Point(i), b = Point(j);
            if ((a.v > y) != (b.v > y))
                crossings.push_back(a.h + (y - a.v) * (b.h - a.h) / static_cast<double>(b.v - a.v));
        }
        // Crossings are found in the order of the edges, but the pairing below needs them from
        // left to right.
        std::sort(crossings.begin(), crossings.end());
        // A closed outline crosses a row's centre line an even number of times, so the crossings
        // pair up completely.
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // A centre exactly on a left crossing is in, one on a right crossing is out, as with
            // the strict comparison in ContainsPoint. Crossings at 2.5 and 6.2 give 2 and 6, the
            // pixels 2 to 5.
            AddSpan(region, v, static_cast<std::int32_t>(std::ceil(crossings[k] - 0.5)),
                    static_cast<std::int32_t>(std::ceil(crossings[k + 1] - 0.5)));
        }
    }
}

// cImageMapArea

namespace {

// The area's polygon in view coordinates.
ResultCode ViewPolygon(const cImageMapArea& area, const cShortRect& imageRect,
                       std::int16_t percent, cPolygon* view) {
    // The area must have a polygon; callers check that first. Working on a copy keeps the stored
    // points exact, since scaling rounds them. On failure the view polygon is left empty.
    const ResultCode result = view->SetPoints(*area.polygon);
    if (result != kNoErr || !area.imageCoords) return result;
    view->Offset(imageRect.left, imageRect.top);
    if (percent != 100) view->Map(imageRect, Scaled(imageRect, percent));
    return kNoErr;
}

} // namespace

// Overwrites both pointers without deleting what they point to, so a record that owns a link or
// polygon needs Free first.
void cImageMapArea::Init(std::int32_t newShape) {
    *this = cImageMapArea{};
    shape = newShape;
}

// The record has no destructor, so its link and polygon live until this is called. Clearing the
// pointers makes a second call harmless.
void cImageMapArea::Free() {
    delete link;
    link = nullptr;
    delete polygon;
    polygon = nullptr;
}

ResultCode cImageMapArea::SetUrl(const cLinkRef* newLink) {
    if (!newLink) {
        delete link;
        link = nullptr;
        return kNoErr;
    }
    if (newLink == link) return kNoErr;
    cLinkRef* copy = AllocationAllowed() ? new (std::nothrow) cLinkRef : nullptr;
    if (!copy) return kMemFullErr;
    const ResultCode result = copy->CopyFrom(newLink);
    if (result != kNoErr) {
        delete copy;
        return result;
    }
    // The old link goes only once the copy is complete, so a failure above leaves the area as it
    // was.
    delete link;
    link = copy;
    return kNoErr;
}

ResultCode cImageMapArea::SetPoints(cDynArray* list, bool keepList) {
    ResultCode result = kNoErr;
    const std::int32_t count = list->Count();
    auto point = [&](std::int32_t i) {
        return UnpackPoint(*static_cast<const std::uint32_t*>(list->At(i)));
    };
    // The shape decides how the points are read, so it must be set beforehand. The cases leave by
    // break, not return, so that the list is still disposed of at the end.
    switch (shape) {
    case kAreaRect:
        if (count != 2) {
            result = kParamErr;
            break;
        }
        bounds = cShortRect{point(0).v, point(0).h, point(1).v, point(1).h};
        break;
    case kAreaCircle: {
        if (count != 2) {
            result = kParamErr;
            break;
        }
        const cShortPoint c = point(0);
        const std::int64_t r = Radius(c, point(1));
        // A centre at 50, 50 and a point 3 down and 4 across give a radius of 5 and a square from
        // 45 to 55.
        bounds = cShortRect{Clamp16(c.v - r), Clamp16(c.h - r), Clamp16(c.v + r), Clamp16(c.h + r)};
        break;
    }
    case kAreaPolygon:
        if (!polygon) polygon = new (std::nothrow) cPolygon;
        if (!polygon) {
            result = kMemFullErr;
            break;
        }
        result = polygon->SetPoints(*list);
        // Done after a failure too: the polygon is then empty with zero bounds, and the area's
        // bounds must agree with it.
        polygon->GetBounds(&bounds);
        break;
    default:
        result = kParamErr;
    }
    // Applies to failures as well, so without keepList the caller must not touch the list again,
    // whatever the result.
    if (!keepList) delete list;
    return result;
}

ResultCode cImageMapArea::GetPoints(cDynArray& list) const {
    if (shape == kAreaPolygon) {
        if (polygon) return polygon->CopyTo(list);
        return list.SetCount(0);
    }
    if (list.SetCount(0) != kNoErr) return kMemFullErr;
    std::uint32_t points[2];
    // Gives the centre and the point straight below it, worked out from the width alone. Bounds
    // from 45 to 55 give 50, 50 and v 55, h 50, from which SetPoints makes the same square again.
    // An odd width is halved downward.
    if (shape == kAreaCircle) {
        const std::int32_t r = (bounds.right - bounds.left) / 2;
        points[0] = PackPoint({Clamp16(bounds.top + r), Clamp16(bounds.left + r)});
        points[1] = PackPoint({Clamp16(bounds.top + 2 * r), Clamp16(bounds.left + r)});
    } else {
        points[0] = PackPoint({bounds.top, bounds.left});
        points[1] = PackPoint({bounds.bottom, bounds.right});
    }
    return list.Insert(-1, points, 2) ? kNoErr : kMemFullErr;
}

// The target must be initialised, because SetUrl and SetPoints read its pointers. A failure can
// leave it partly filled, and the caller then has to free it.
ResultCode cImageMapArea::CopyTo(cImageMapArea& other) const {
    other.shape = shape;
    other.bounds = bounds;
    other.imageCoords = imageCoords;
    other.selected = selected;
    other.visible = visible;
    ResultCode result = other.SetUrl(link);
    if (result == kNoErr && shape == kAreaPolygon && polygon) {
        // The list passed is this area's own polygon, so it must be kept.
        result = other.SetPoints(polygon, true);
        // SetPoints has just computed bounds from the points; a scaled polygon's stored bounds can
        // differ from those, so they are put back.
        other.bounds = bounds;
    }
    return result;
}

void cImageMapArea::GetBounds(cShortRect* out, const cShortRect& imageRect, std::int16_t percent,
                              bool withHandles) const {
    *out = imageCoords ? RectToView(bounds, imageRect, percent) : bounds;
    // Handles stick out of an area smaller than they are: a circle from 10 to 13 has handles at 10
    // to 15 and 8 to 13, so its bounds grow to 8 to 15.
    if (withHandles) {
        cShortRect handles[4];
        GetHandles(imageRect, percent, handles);
        for (const cShortRect& h : handles)
            UnionShortRect(*out, h, out);
    }
}

// Moves in whichever coordinates the area is stored in; the distance is not scaled. A polygon's
// bounds are copied back so that the two stay equal.
void cImageMapArea::Offset(std::int16_t dh, std::int16_t dv) {
    if (shape == kAreaPolygon && polygon) {
        polygon->Offset(dh, dv);
        polygon->GetBounds(&bounds);
    } else {
        OffsetShortRect(&bounds, dh, dv);
    }
}

void cImageMapArea::SetBoundsInView(const cShortRect& rect, const cShortRect& imageRect,
                                    std::int16_t percent) {
    if (shape == kAreaPolygon) {
        if (!polygon) return;
        polygon->Map(bounds, rect);
        polygon->GetBounds(&bounds);
        return;
    }
    bounds = imageCoords ? RectToImage(rect, imageRect, percent) : rect;
}

void cImageMapArea::GetHandles(const cShortRect& imageRect, std::int16_t percent,
                               cShortRect handles[4]) const {
    cShortRect b = imageCoords ? RectToView(bounds, imageRect, percent) : bounds;
    // Moves a rectangle's handles in by one pixel: a view rectangle from 0 to 20 has them at 1 to
    // 6 and 14 to 19.
    if (shape == kAreaRect) InsetShortRect(&b, 1, 1);
    const auto r = [](std::int32_t t, std::int32_t l, std::int32_t bt, std::int32_t rt) {
        return cShortRect{Clamp16(t), Clamp16(l), Clamp16(bt), Clamp16(rt)};
    };
    handles[0] = r(b.top, b.left, b.top + 5, b.left + 5);
    handles[1] = r(b.top, b.right - 5, b.top + 5, b.right);
    handles[2] = r(b.bottom - 5, b.right - 5, b.bottom, b.right);
    handles[3] = r(b.bottom - 5, b.left, b.bottom, b.left + 5);
}

// Changes the stored shape itself, unlike ViewPolygon. The area does not remember the rectangle or
// percentage, so ToImageCoords must be given the same ones to undo this.
void cImageMapArea::ToViewCoords(const cShortRect& imageRect, std::int16_t percent) {
    if (!imageCoords) return;
    if (shape == kAreaPolygon && polygon) {
        polygon->Offset(imageRect.left, imageRect.top);
        if (percent != 100) polygon->Map(imageRect, Scaled(imageRect, percent));
        polygon->GetBounds(&bounds);
    } else {
        bounds = RectToView(bounds, imageRect, percent);
    }
    // The flag makes a repeated call do nothing; without it the shift and scale would be applied
    // twice.
    imageCoords = 0;
}

void cImageMapArea::ToImageCoords(const cShortRect& imageRect, std::int16_t percent) {
    if (imageCoords) return;
    if (shape == kAreaPolygon && polygon) {
        // Scaling is undone before the shift, because the scaled rectangle is still placed in the
        // view.
        if (percent != 100) polygon->Map(Scaled(imageRect, percent), imageRect);
        polygon->Offset(static_cast<std::int16_t>(-imageRect.left),
                        static_cast<std::int16_t>(-imageRect.top));
        polygon->GetBounds(&bounds);
    } else {
        bounds = RectToImage(bounds, imageRect, percent);
    }
    imageCoords = 1;
}

// The visible flag is not consulted, so a hidden area still takes clicks.
bool cImageMapArea::ContainsPoint(cShortPoint p, const cShortRect& imageRect, std::int16_t percent,
                                  bool withHandles) const {
    if (withHandles && selected) {
        cShortRect handles[4];
        GetHandles(imageRect, percent, handles);
        for (const cShortRect& h : handles)
            if (InHalfOpen(h, p)) return true;
    }
    switch (shape) {
    case kAreaPolygon: {
        if (!polygon) return false;
        if (!imageCoords) return polygon->ContainsPoint(p);
        // The stored polygon stays in image coordinates: test a converted
        // copy.
        cPolygon view;
        // When the copy fails the point counts as missed, just as GetRegion then leaves its region
        // empty.
        if (ViewPolygon(*this, imageRect, percent, &view) != kNoErr) return false;
        return view.ContainsPoint(p);
    }
    case kAreaCircle:
        return InEllipse(imageCoords ? RectToView(bounds, imageRect, percent) : bounds, p);
    default:
        return InHalfOpen(imageCoords ? RectToView(bounds, imageRect, percent) : bounds, p);
    }
}

void cImageMapArea::HandlesRegion(const cShortRect& imageRect, std::int16_t percent,
                                  RgnHandle region) const {
    cShortRect handles[4];
    GetHandles(imageRect, percent, handles);
    region->SetEmpty();
    for (const cShortRect& h : handles)
        region->UniteRect(ToPlatformRect(Normalized(h)));
}

void cImageMapArea::GetRegion(RgnHandle region, const cShortRect& imageRect,
                              std::int16_t percent, bool withHandles) const {
    const cShortRect view = imageCoords ? RectToView(bounds, imageRect, percent) : bounds;
    switch (shape) {
    case kAreaPolygon: {
        region->SetEmpty();
        if (!polygon) break;
        cPolygon copy;
        if (ViewPolygon(*this, imageRect, percent, &copy) == kNoErr) copy.GetRegion(region);
        break;
    }
    case kAreaCircle:
        EllipseRegion(view, region);
        break;
    default:
        SetRegionToRect(region, Normalized(view));
    }
    if (withHandles && selected) {
        // The handles need a region of their own, because HandlesRegion empties the one it is
        // given and would wipe out the shape.
        cTempRgn handles;
        HandlesRegion(imageRect, percent, handles);
        CombineRegions(region, handles, region, platform::RegionOp::Union);
    }
}

void cImageMapArea::Draw(const cShortRect& imageRect, std::int16_t percent,
                         const cRgbColor& color, bool xorMode) const {
    cPort* port = gCurrentPort;
    if (!visible || !port) return;
    // The port is shared, so its colour and pen are saved here and put back at the end; a return
    // added in between would leave them changed.
    const cRgbColor fore = port->GetForeColor();
    const cPenState pen = port->GetPenState();
    port->ResetPen();
    port->SetForeColor(color);
    // With not-xor mixing, drawing the same thing twice in the same place brings the old pixels
    // back.
    port->SetPenMode(xorMode ? platform::kMixNotXor : platform::kMixCopy);

    const cShortRect view =
        Normalized(imageCoords ? RectToView(bounds, imageRect, percent) : bounds);
    switch (shape) {
    case kAreaPolygon:
        if (polygon) {
            cPolygon copy;
            if (ViewPolygon(*this, imageRect, percent, &copy) == kNoErr) copy.DrawOutline();
        }
        break;
    case kAreaCircle:
        port->FrameOval(view);
        break;
    default:
        port->FrameRect(view);
    }
    if (selected) {
        port->SetForeColor(color);
        cTempRgn handles;
        HandlesRegion(imageRect, percent, handles);
        port->PaintRegion(handles);
    }
    // GetUrl also makes sure that link is not null before it is used below.
    if (!xorMode && GetUrl()) {
        cShortRect label = view;
        InsetShortRect(&label, 2, 2);
        DrawScaledLabel(link->URL(), label, percent, xorMode, true, 5, 9);
    }
    port->SetPenState(pen);
    port->SetForeColor(fore);
}

// cImageMap

cImageMap::cImageMap() : cDynArray(sizeof(cImageMapArea), 4) {}

// The base array was told only the size of its elements, so what the areas own must be freed here,
// before its storage goes.
cImageMap::~cImageMap() {
    defaultLink_.Clear();
    for (std::int32_t i = 0; i < Count(); ++i)
        Area(i).Free();
}

std::int32_t cImageMap::Remove(std::int32_t index, std::int32_t n) {
    if (index < 0 || index >= Count()) return Count();
    // With 5 areas, removing 10 from index 3 frees just areas 3 and 4. The records must be freed
    // before the base call takes them out of the array.
    n = std::min(n, Count() - index);
    for (std::int32_t i = index; i < index + n; ++i)
        Area(i).Free();
    return cDynArray::Remove(index, n);
}

ResultCode cImageMap::CopyTo(cDynArray& destination) const {
    auto* map = dynamic_cast<cImageMap*>(&destination);
    if (!map) return kParamErr;
    // The destination is emptied before the areas are read, so it must not be this map.
    map->Remove(0, map->Count());
    ResultCode result = map->SetDefaultUrl(&defaultLink_);
    for (std::int32_t i = 0; result == kNoErr && i < Count(); ++i) {
        cImageMapArea copy;
        copy.Init(Area(i).shape);
        result = Area(i).CopyTo(copy);
        // Appending hands the copy's link and polygon to the new map, so the local record is freed
        // only on failure. Areas appended before a failure stay in the destination.
        if (result == kNoErr) result = map->AppendArea(copy);
        if (result != kNoErr) copy.Free();
    }
    return result;
}

ResultCode cImageMap::AppendArea(const cImageMapArea& area) {
    return Insert(-1, &area, 1) ? kNoErr : kMemFullErr;
}

// None selected gives -1, not the kNoAreaHit that HitTest uses.
std::int32_t cImageMap::LastSelectedArea() const {
    for (std::int32_t i = Count() - 1; i >= 0; --i)
        if (Area(i).selected) return i;
    return -1;
}

cImageMap* cImageMap::Clone() const {
    auto* copy = new (std::nothrow) cImageMap;
    if (!copy) return nullptr;
    if (CopyTo(*copy) != kNoErr) {
        // The destructor also frees the areas copied before the failure.
        delete copy;
        return nullptr;
    }
    return copy;
}

// Order decides where areas overlap: if areas 0 and 2 both hold the point, the answer is 0, even
// when the point is on a handle of area 2.
std::int32_t cImageMap::HitTest(cShortPoint point, const cShortRect& imageRect,
                                std::int16_t percent, bool withHandles) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (Area(i).ContainsPoint(point, imageRect, percent, withHandles)) return i;
    return kNoAreaHit;
}

const cLinkRef* cImageMap::UrlAtPoint(cShortPoint point, const cShortRect& imageRect,
                                      std::int16_t percent, std::int32_t* index) const {
    const std::int32_t hit = HitTest(point, imageRect, percent, false);
    if (index) *index = hit;
    // An area without a URL gives null rather than the default link. kNoAreaHit is not a valid
    // index, so it must be ruled out before the area is looked up.
    return hit == kNoAreaHit ? GetDefaultUrl() : GetAreaUrl(hit);
}

bool cImageMap::AreasRegion(std::int32_t n, const cShortRect& imageRect, std::int16_t percent,
                            RgnHandle region) const {
    region->SetEmpty();
    n = std::min(n, Count());
    if (n <= 0) return false;
    cTempRgn area;
    for (std::int32_t i = 0; i < n; ++i) {
        // GetRegion replaces the content of its region, so one temporary serves for each area in
        // turn.
        Area(i).GetRegion(area, imageRect, percent, false);
        CombineRegions(region, area, region, platform::RegionOp::Union);
    }
    return true;
}
