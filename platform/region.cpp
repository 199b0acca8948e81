/*
 * Implements pixel-set regions on QRegion, held behind a pointer so that the header needs no Qt.
 * Operations work on the region's own Data object and convert rectangles between the half-open
 * Rect and QRect as they pass in and out. Constructors and the destructor also keep one
 * process-wide count of live objects.
 */
#include "platform/region.h"

#include <atomic>

#include "platform/qt_internal.h"

namespace platform {

namespace {
std::atomic<long> gLiveRegions{0};
}

Region::Region() : d_(std::make_unique<Data>()) {
    ++gLiveRegions;
}
// Delegating to the default constructor counts the object once.
Region::Region(const Rect& rect) : Region() {
    SetRect(rect);
}
Region::~Region() {
    --gLiveRegions;
}
Region::Region(const Region& other) : d_(std::make_unique<Data>(*other.d_)) {
    ++gLiveRegions;
}
// Copies only the QRegion value; both objects stay alive, so the count does not change.
Region& Region::operator=(const Region& other) {
    d_->region = other.d_->region;
    return *this;
}

long Region::LiveCount() {
    return gLiveRegions.load();
}

void Region::SetEmpty() {
    d_->region = QRegion();
}

void Region::SetRect(const Rect& rect) {
    // An inverted rectangle, say left 10 and right 5, gives an empty region.
    d_->region = rect.IsEmpty() ? QRegion() : QRegion(ToQRect(rect));
}

// Qt builds a new region before the assignment, so the result may overwrite a or b.
void Region::Combine(const Region& a, const Region& b, RegionOp op) {
    const QRegion& qa = a.d_->region;
    const QRegion& qb = b.d_->region;
    switch (op) {
    case RegionOp::Intersect:
        d_->region = qa.intersected(qb);
        break;
    case RegionOp::Union:
        d_->region = qa.united(qb);
        break;
    case RegionOp::Difference:
        d_->region = qa.subtracted(qb);
        break;
    case RegionOp::Xor:
        d_->region = qa.xored(qb);
        break;
    }
}

void Region::UniteRect(const Rect& rect) {
    if (!rect.IsEmpty()) d_->region = d_->region.united(ToQRect(rect));
}

RegionKind Region::Bounds(Rect* out) const {
    const QRegion& r = d_->region;
    if (r.isEmpty()) {
        if (out) *out = Rect{};
        return RegionKind::Empty;
    }
    if (out) *out = FromQRect(r.boundingRect());
    // For example, (0,0,10,10) united with (20,0,30,10) has the bounds (0,0,30,10) and is Complex.
    return r.rectCount() == 1 ? RegionKind::Simple : RegionKind::Complex;
}

bool Region::IsEmpty() const {
    return d_->region.isEmpty();
}
bool Region::Contains(int x, int y) const {
    return d_->region.contains(QPoint(x, y));
}
bool Region::Touches(const Rect& rect) const {
    return !rect.IsEmpty() && d_->region.intersects(ToQRect(rect));
}
void Region::Offset(int dx, int dy) {
    d_->region.translate(dx, dy);
}

std::vector<Rect> Region::Rects() const {
    std::vector<Rect> out;
    for (const QRect& r : d_->region)
        out.push_back(FromQRect(r));
    return out;
}

bool Region::operator==(const Region& other) const {
    return d_->region == other.d_->region;
}

} // namespace platform
