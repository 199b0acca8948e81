#include "engine/element_handles.h"

#include <gtest/gtest.h>

namespace {
bool Same(const cShortRect& a, const cShortRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
} // namespace

TEST(ElementHandles, SizesAndPlacesFollowTheEdgesAndTheSelection) {
    cShortRect h[3];
    // 40 x 20 outer rect at (10, 100), selected: 4-pixel handles; the
    // bottom edge is 40 long (e = 2), the right edge 20 (e = 0).
    GetHandleRects(cShortRect{10, 100, 30, 140}, true, true, true, 4, h);
    EXPECT_TRUE(Same(h[kHandleRight], cShortRect{18, 136, 22, 140}));
    EXPECT_TRUE(Same(h[kHandleBottom], cShortRect{26, 117, 30, 123}));
    EXPECT_TRUE(Same(h[kHandleCorner], cShortRect{26, 136, 30, 140}));
    // Not selected (hover): 3 pixels; only across: no bottom or corner.
    GetHandleRects(cShortRect{0, 0, 40, 40}, true, false, false, 4, h);
    EXPECT_TRUE(Same(h[kHandleRight], cShortRect{17, 37, 22, 40}));
    EXPECT_TRUE(Same(h[kHandleBottom], cShortRect{}));
    EXPECT_TRUE(Same(h[kHandleCorner], cShortRect{}));
}

TEST(ElementHandles, HitsGrowOnePixelAndGoRightBottomCorner) {
    cShortRect h[3];
    GetHandleRects(cShortRect{10, 100, 30, 140}, true, true, true, 4, h);
    const struct {
        cShortPoint p; // v, h
        std::int32_t handle;
    } cases[] = {
        {{18, 138}, kHandleRight}, {{17, 138}, kHandleRight}, {{16, 138}, kHandleNone},
        {{28, 116}, kHandleBottom}, {{28, 123}, kHandleBottom}, {{28, 124}, kHandleNone},
        {{28, 138}, kHandleCorner}, {{25, 135}, kHandleCorner}, {{24, 135}, kHandleNone},
        {{20, 120}, kHandleNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTestHandleRects(h, c.p), c.handle) << c.p.v << "," << c.p.h;
}

TEST(ElementHandles, ResizeDragsFollowTheMouseAndStopAtTheSmallestRect) {
    const cShortRect rect{0, 0, 50, 100};   // 100 wide, 50 high
    const cShortRect smallest{0, 0, 4, 4};
    std::int32_t dh = 0, dv = 0;
    // Right edge grabbed 2 pixels inside: only the right edge moves.
    cResizeDrag right({25, 98}, kHandleRight, rect, smallest, false);
    right.Deltas({40, 118}, rect, &dh, &dv);
    EXPECT_EQ(dh, 20);
    EXPECT_EQ(dv, 0);
    right.Deltas({40, -500}, rect, &dh, &dv);
    EXPECT_EQ(dh, 4 - 100); // never left of the smallest rect
    // Corner with keep-aspect: the axis that moved more leads.
    cResizeDrag corner({50, 100}, kHandleCorner, rect, smallest, true);
    corner.Deltas({52, 140}, rect, &dh, &dv); // across leads: 140 wide -> 70 high
    EXPECT_EQ(dh, 40);
    EXPECT_EQ(dv, 20);
    corner.Deltas({80, 101}, rect, &dh, &dv); // down leads: 80 high -> 160 wide
    EXPECT_EQ(dh, 60);
    EXPECT_EQ(dv, 30);
    corner.Deltas({50, 100}, rect, &dh, &dv); // not moved: nothing
    EXPECT_EQ(dh, 0);
    EXPECT_EQ(dv, 0);
    // Keep-aspect is for the corner only.
    cResizeDrag bottom({50, 50}, kHandleBottom, rect, smallest, true);
    bottom.Deltas({60, 90}, rect, &dh, &dv);
    EXPECT_EQ(dh, 0);
    EXPECT_EQ(dv, 10);
}
