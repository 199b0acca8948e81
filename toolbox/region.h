// Regions as the core uses them: handles to platform regions with the
// queries drawing and hit-testing need, and the pool of 24 scratch regions
// with its scope holder cTempRgn, so that a redraw that takes and returns
// scratch regions many times creates and deletes none.
//
// A pooled region keeps the shape it had when it was returned: every user
// sets it before reading it.
#pragma once
#include <cstdint>

#include "platform/region.h"
#include "toolbox/geometry.h"

using RgnHandle = platform::Region*;

inline constexpr int kTempRegionPoolSize = 24;

inline platform::Rect ToPlatformRect(const cShortRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}
cShortRect FromPlatformRect(const platform::Rect& r);

RgnHandle NewRegion();
void DisposeRegion(RgnHandle region);
void SetRegionToRect(RgnHandle region, const cShortRect& rect);
void CopyRegion(RgnHandle from, RgnHandle to);
// out = a op b; out may be a or b.
void CombineRegions(RgnHandle a, RgnHandle b, RgnHandle out, platform::RegionOp op);
void OffsetRegion(RgnHandle region, std::int16_t dh, std::int16_t dv);

bool RegionTouchesRect(const cShortRect& rect, RgnHandle region);
bool RegionIsEmpty(RgnHandle region);
// Empty or a single rectangle.
bool RegionIsNotComplex(RgnHandle region);
bool RegionContainsPoint(std::uint32_t packedPoint, RgnHandle region);
void GetRegionBounds(RgnHandle region, cShortRect* out);

// The first free pooled region (made on first use); when all 24 are taken, a
// new region that belongs to no slot.
RgnHandle AcquireTempRegion();
// Back to its slot; a region of no slot is deleted.
void ReleaseTempRegion(RgnHandle region);
void InitTempRegionPool();
void FreeTempRegionPool();

class cTempRgn {
  public:
    cTempRgn() : region_(AcquireTempRegion()) { region_->SetEmpty(); }
    explicit cTempRgn(const cShortRect& rect) : region_(AcquireTempRegion()) { SetRect(rect); }
    ~cTempRgn() { ReleaseTempRegion(region_); }
    cTempRgn(const cTempRgn&) = delete;
    cTempRgn& operator=(const cTempRgn&) = delete;

    operator RgnHandle() const { return region_; }
    RgnHandle Get() const { return region_; }
    void SetRect(const cShortRect& rect) { SetRegionToRect(region_, rect); }
    // True when the result is not empty.
    bool Intersect(RgnHandle other);
    bool IntersectRect(const cShortRect& rect);

  private:
    RgnHandle region_;
};
