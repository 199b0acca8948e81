/*
 * Checks the pool of temporary regions and the basic region queries. The pool hands out up to 24
 * regions that it keeps for reuse, and further requests get regions that die on return. LiveCount
 * shows which of the two happened. cTempRgn takes a region from the pool and gives it back at the
 * end of its scope, so each holder must be gone before FreeTempRegionPool runs.
 */
#include "toolbox/region.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

cShortRect R(int left, int top, int right, int bottom) {
    cShortRect r;
    SetShortRect(&r, left, top, right, bottom);
    return r;
}

TEST(RegionPool, TwentyFifthRegionIsUnpooledAndDeletedOnReturn) {
    InitTempRegionPool();
    std::vector<RgnHandle> taken;
    for (int i = 0; i < kTempRegionPoolSize; ++i)
        taken.push_back(AcquireTempRegion());
    EXPECT_EQ(std::set<RgnHandle>(taken.begin(), taken.end()).size(), 24u);

    // Counted with the pool drained, so this figure includes all 24 pooled regions, and the last
    // check expects exactly 24 fewer.
    const long live = platform::Region::LiveCount();
    RgnHandle extra = AcquireTempRegion();
    EXPECT_EQ(platform::Region::LiveCount(), live + 1);
    EXPECT_EQ(std::set<RgnHandle>(taken.begin(), taken.end()).count(extra), 0u);
    ReleaseTempRegion(extra);
    EXPECT_EQ(platform::Region::LiveCount(), live); // deleted

    ReleaseTempRegion(taken[7]);
    EXPECT_EQ(platform::Region::LiveCount(), live); // kept for reuse
    // Slot 7 is the only free one, so the next request must return that same handle.
    EXPECT_EQ(AcquireTempRegion(), taken[7]);
    for (RgnHandle r : taken)
        ReleaseTempRegion(r);
    FreeTempRegionPool();
    EXPECT_EQ(platform::Region::LiveCount(), live - 24);
}

TEST(RegionPool, HoldersReturnTheirRegionsAndIntersect) {
    InitTempRegionPool();
    RgnHandle first;
    {
        cTempRgn a(R(0, 0, 10, 10));
        // Keeps the bare handle past its holder, only to compare it with what the next holder
        // receives.
        first = a;
        EXPECT_TRUE(a.IntersectRect(R(5, 5, 20, 20)));
        cShortRect box;
        GetRegionBounds(a, &box);
        EXPECT_TRUE(EqualShortRect(box, R(5, 5, 10, 10)));
        EXPECT_FALSE(a.IntersectRect(R(10, 0, 20, 10))); // touching edges share no pixel
        EXPECT_TRUE(RegionIsEmpty(a));
    }
    {
        cTempRgn again;
        EXPECT_EQ(again.Get(), first);
        EXPECT_TRUE(RegionIsEmpty(again));
    }
    FreeTempRegionPool();
}

TEST(Regions, Queries) {
    {
        cTempRgn a(R(0, 0, 10, 10));
        EXPECT_TRUE(RegionIsNotComplex(a));
        cTempRgn b(R(20, 0, 30, 5));
        // The region a is both a source and the destination.
        CombineRegions(a, b, a, platform::RegionOp::Union);
        EXPECT_FALSE(RegionIsNotComplex(a));
        cShortRect box;
        GetRegionBounds(a, &box);
        // The bounds also span the gap from 10 to 20, which neither rectangle covers.
        EXPECT_TRUE(EqualShortRect(box, R(0, 0, 30, 10)));
        EXPECT_TRUE(RegionContainsPoint(PackPoint({9, 9}), a));
        EXPECT_FALSE(RegionContainsPoint(PackPoint({10, 10}), a)); // half-open pixels
        EXPECT_FALSE(RegionContainsPoint(PackPoint({5, 15}), a));  // (v 5, h 15): the gap
        // Row 4 is the last row of b, so the two overlap by one row.
        EXPECT_TRUE(RegionTouchesRect(R(25, 4, 40, 40), a));
        EXPECT_FALSE(RegionTouchesRect(R(10, 0, 20, 10), a));
        cTempRgn empty;
        EXPECT_TRUE(RegionIsEmpty(empty));
        EXPECT_TRUE(RegionIsNotComplex(empty));
    }
    FreeTempRegionPool();
}

} // namespace
