/*
 * Checks the rectangle, point and text range arithmetic at its edges: touching, empty and inverted
 * rectangles, rounding, and spans of zero. Short rectangles hold 16-bit coordinates and long ones
 * larger values, and the two differ in what they store when an intersection is empty. R and P
 * build short rectangles and packed points, vertical before horizontal.
 */
#include "toolbox/geometry.h"

#include <gtest/gtest.h>

namespace {

// Takes the sides in the order of the struct's fields, which is not the order SetShortRect takes
// them in.
cShortRect R(int top, int left, int bottom, int right) {
    return cShortRect{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right)};
}

std::uint32_t P(int v, int h) { return PackPoint({static_cast<std::int16_t>(v), static_cast<std::int16_t>(h)}); }

TEST(ShortRect, SetTakesLeftTopRightBottom) {
    cShortRect r;
    SetShortRect(&r, 1, 2, 3, 4);
    EXPECT_TRUE(EqualShortRect(r, R(2, 1, 4, 3)));
}

TEST(ShortRect, IntersectAndUnion) {
    // Starting from nines shows that a failed intersection still writes its result, as all zeros.
    cShortRect out = R(9, 9, 9, 9);
    EXPECT_FALSE(IntersectShortRect(R(0, 0, 10, 10), R(0, 10, 10, 20), &out));  // shared edge only
    EXPECT_TRUE(EqualShortRect(out, R(0, 0, 0, 0)));
    EXPECT_TRUE(IntersectShortRect(R(0, 0, 10, 10), R(5, 5, 20, 20), &out));
    EXPECT_TRUE(EqualShortRect(out, R(5, 5, 10, 10)));
    UnionShortRect(R(0, 0, 0, 0), R(5, 5, 20, 20), &out);  // empty rectangles are not skipped
    EXPECT_TRUE(EqualShortRect(out, R(0, 0, 20, 20)));
}

TEST(ShortRect, InsetOffsetEmptyContains) {
    cShortRect r = R(10, 10, 20, 30);
    // The horizontal amount comes first: left and right move in by 2, top and bottom by 3.
    InsetShortRect(&r, 2, 3);
    EXPECT_TRUE(EqualShortRect(r, R(13, 12, 17, 28)));
    OffsetShortRect(&r, -12, 7);
    EXPECT_TRUE(EqualShortRect(r, R(20, 0, 24, 16)));
    EXPECT_TRUE(ShortRectIsEmpty(R(5, 0, 5, 10)));
    EXPECT_TRUE(ShortRectIsEmpty(R(0, 10, 5, 2)));
    EXPECT_FALSE(ShortRectIsEmpty(R(0, 0, 1, 1)));
    EXPECT_TRUE(ShortRectContainsPoint(P(100, 200), R(0, 0, 100, 200)));  // bottom-right edge inside
    EXPECT_FALSE(ShortRectContainsPoint(P(101, 0), R(0, 0, 100, 200)));
}

TEST(ShortRect, PinReturnsVerticalInTheHighHalf) {
    // The column 500 is pinned to 199, one short of the right edge, although
    // ShortRectContainsPoint counts the edge itself as inside.
    EXPECT_EQ(PinPointToShortRect(R(0, 0, 100, 200), P(5, 500)), 5u * 65536u + 199u);
    EXPECT_EQ(PinPointToShortRect(R(10, 20, 100, 200), P(-4, -7)), 10u * 65536u + 20u);
}

TEST(ShortRect, FromPointsAndMapping) {
    cShortRect r;
    // The corners may come in either order: 30 and 10 become bottom and top.
    ShortRectFromPoints({30, 5}, {10, 50}, &r);
    EXPECT_TRUE(EqualShortRect(r, R(10, 5, 30, 50)));
    cShortRect shape = R(0, 0, 10, 10);
    MapShortRect(&shape, R(0, 0, 10, 10), R(100, 200, 120, 230));
    EXPECT_TRUE(EqualShortRect(shape, R(100, 200, 120, 230)));
    // A source without height sends v to the target's top, while h goes halfway, from 5 of 10 to
    // 25 of 50.
    cShortPoint p = MapShortPoint({5, 5}, R(0, 0, 0, 10), R(0, 0, 50, 50));  // zero-height source
    EXPECT_EQ(p.v, 0);
    EXPECT_EQ(p.h, 25);
}

TEST(ScaleCoordinate, RoundsHalvesAwayFromZero) {
    struct Case {
        int x, s0, sSpan, d0, dSpan, want;
    } cases[] = {
        {5, 0, 10, 0, 3, 2},     // 1.5 rounds up
        {-5, 0, 10, 0, 3, -2},   // -1.5 rounds down
        {4, 0, 10, 0, 3, 1},     // 1.2
        {7, 2, 8, 100, 8, 105},  // equal spans: a plain shift
        {3, 0, 0, 42, 10, 42},   // empty source span
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleCoordinate(c.x, c.s0, c.sSpan, c.d0, c.dSpan), c.want) << c.x;
}

TEST(LongRect, ContainsUnionIntersect) {
    cLongRect a{0, 0, 100000, 100000}, b{50000, 50000, 200000, 70000}, out;
    EXPECT_TRUE(a.Contains({100000, 100000}));
    EXPECT_FALSE(a.Contains({100001, 0}));
    a.Union(b, &out);
    EXPECT_EQ(out, (cLongRect{0, 0, 200000, 100000}));
    EXPECT_TRUE(a.Intersect(b, &out));
    EXPECT_EQ(out, (cLongRect{50000, 50000, 100000, 70000}));
    // The two share only the edge at 100000. IntersectShortRect would have stored zeros here.
    EXPECT_FALSE(a.Intersect(cLongRect{100000, 0, 200000, 10}, &out));
    EXPECT_EQ(out, (cLongRect{100000, 0, 100000, 10}));  // stored even when empty
}

TEST(TextRange, OrderSwapsOffsetsButNotSides) {
    // The sides 1 and 0 belong to the start and the end, not to the offsets, so they stay put when
    // 9 and 3 change places.
    cTextRange r(9, 3, 1, 0);
    EXPECT_TRUE(r.Order());
    EXPECT_EQ(r.start.offset, 3u);
    EXPECT_EQ(r.start.side, 1);
    EXPECT_EQ(r.end.offset, 9u);
    EXPECT_EQ(r.end.side, 0);
    EXPECT_FALSE(r.Order());
    EXPECT_EQ(r, cTextRange(3, 9, 1, 0));
    EXPECT_FALSE(r == cTextRange(3, 9, 0, 0));
}

}  // namespace
