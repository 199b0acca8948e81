/*
 * Forwards region calls to platform::Region, converting 16-bit rectangles on the way, and lends
 * scratch regions from a fixed pool. AcquireTempRegion marks a slot as taken, and
 * ReleaseTempRegion finds it again by its pointer. A pooled region stays allocated between uses
 * until FreeTempRegionPool deletes it. The pool has no lock, so threads must not use it at the
 * same time.
 */
#include "toolbox/region.h"

#include <new>

namespace {

struct PoolSlot {
    RgnHandle region = nullptr;
    bool inUse = false;
};

PoolSlot gPool[kTempRegionPoolSize];

} // namespace

// Narrows to 16 bits, so only coordinates from -32768 to 32767 come back unchanged.
cShortRect FromPlatformRect(const platform::Rect& r) {
    return cShortRect{static_cast<std::int16_t>(r.top), static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(r.bottom), static_cast<std::int16_t>(r.right)};
}

RgnHandle NewRegion() {
    return new platform::Region();
}
void DisposeRegion(RgnHandle region) {
    delete region;
}
void SetRegionToRect(RgnHandle region, const cShortRect& rect) {
    region->SetRect(ToPlatformRect(rect));
}
void CopyRegion(RgnHandle from, RgnHandle to) {
    if (from != to) to->CopyFrom(*from);
}
void CombineRegions(RgnHandle a, RgnHandle b, RgnHandle out, platform::RegionOp op) {
    out->Combine(*a, *b, op);
}
void OffsetRegion(RgnHandle region, std::int16_t dh, std::int16_t dv) {
    region->Offset(dh, dv);
}

bool RegionTouchesRect(const cShortRect& rect, RgnHandle region) {
    return region->Touches(ToPlatformRect(rect));
}
bool RegionIsEmpty(RgnHandle region) {
    return region->IsEmpty();
}
bool RegionIsNotComplex(RgnHandle region) {
    return region->Bounds(nullptr) != platform::RegionKind::Complex;
}
bool RegionContainsPoint(std::uint32_t packedPoint, RgnHandle region) {
    const cShortPoint p = UnpackPoint(packedPoint);
    return region->Contains(p.h, p.v);
}
void GetRegionBounds(RgnHandle region, cShortRect* out) {
    platform::Rect r;
    region->Bounds(&r);
    *out = FromPlatformRect(r);
}

RgnHandle AcquireTempRegion() {
    for (PoolSlot& slot : gPool) {
        if (slot.inUse) continue;
        if (!slot.region) slot.region = NewRegion();
        slot.inUse = true;
        return slot.region;
    }
    return NewRegion();
}

void ReleaseTempRegion(RgnHandle region) {
    if (!region) return;
    for (PoolSlot& slot : gPool) {
        if (slot.region == region) {
            slot.inUse = false;
            return;
        }
    }
    DisposeRegion(region);
}

void InitTempRegionPool() {
    FreeTempRegionPool();
}

// Deletes the regions of slots in use too, so no temp region may still be held: a later release
// would find no slot and delete it a second time. Resetting the slots lets the pool fill again on
// demand.
void FreeTempRegionPool() {
    for (PoolSlot& slot : gPool) {
        DisposeRegion(slot.region);
        slot = PoolSlot{};
    }
}

bool cTempRgn::Intersect(RgnHandle other) {
    region_->Combine(*region_, *other, platform::RegionOp::Intersect);
    return !region_->IsEmpty();
}

bool cTempRgn::IntersectRect(const cShortRect& rect) {
    cTempRgn second(rect);
    return Intersect(second);
}
