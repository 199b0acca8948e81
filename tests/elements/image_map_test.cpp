#include "elements/image_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "toolbox/memory.h"

// Found by argument lookup, so outside the anonymous namespace.
bool operator==(const cShortRect& a, const cShortRect& b) {
    return EqualShortRect(a, b);
}

namespace {

cPointList* Points(std::initializer_list<cShortPoint> points) {
    auto* list = new cPointList;
    for (cShortPoint p : points)
        EXPECT_EQ(list->Append(p), kNoErr);
    return list;
}

cImageMapArea MakeArea(std::int32_t shape, std::initializer_list<cShortPoint> points,
                       const char* url = nullptr) {
    cImageMapArea area;
    area.Init(shape);
    EXPECT_EQ(area.SetPoints(Points(points), false), kNoErr);
    EXPECT_EQ(area.SetUrl(url), kNoErr);
    return area;
}

const cShortRect kAt100{0, 0, 100, 100};

TEST(ImageMapArea, ShapesFromPointsAndBack) {
    // Circle: centre (100, 100), point (100, 103), vertical first.
    cImageMapArea circle = MakeArea(kAreaCircle, {{100, 100}, {100, 103}});
    EXPECT_EQ(circle.bounds, (cShortRect{97, 97, 103, 103}));
    cPointList back;
    ASSERT_EQ(circle.GetPoints(back), kNoErr);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(PackPoint(back.Point(0)), PackPoint({100, 100}));
    EXPECT_EQ(PackPoint(back.Point(1)), PackPoint({103, 100}));

    // Corners are kept as given.
    cImageMapArea rect = MakeArea(kAreaRect, {{50, 60}, {10, 20}});
    EXPECT_EQ(rect.bounds, (cShortRect{50, 60, 10, 20}));

    cImageMapArea polygon = MakeArea(kAreaPolygon, {{10, 10}, {20, 30}, {5, 25}});
    EXPECT_EQ(polygon.bounds, (cShortRect{4, 9, 21, 31}));
    ASSERT_EQ(polygon.GetPoints(back), kNoErr);
    EXPECT_EQ(back.Count(), 3);

    // A far point: the radius is worked out without overflow and the bounds
    // are held to the coordinate range.
    cImageMapArea far = MakeArea(kAreaCircle, {{0, 0}, {32767, 32767}});
    EXPECT_EQ(far.bounds, (cShortRect{-32767, -32767, 32767, 32767}));

    // Wrong counts and shapes change nothing; a kept list stays.
    cPointList three;
    three.Append({1, 1});
    three.Append({2, 2});
    three.Append({3, 3});
    EXPECT_EQ(rect.SetPoints(&three, true), kParamErr);
    EXPECT_EQ(rect.bounds, (cShortRect{50, 60, 10, 20}));
    cImageMapArea odd;
    odd.Init(7);
    EXPECT_EQ(odd.SetPoints(Points({{1, 1}, {2, 2}}), false), kParamErr);

    cPointList empty;
    EXPECT_EQ(polygon.SetPoints(&empty, true), kNoErr);
    EXPECT_EQ(polygon.bounds, (cShortRect{0, 0, 0, 0}));
    for (cImageMapArea* a : {&circle, &rect, &polygon, &far, &odd})
        a->Free();
}

TEST(ImageMapArea, ViewConversionAtZoom) {
    const cShortRect image{100, 40, 200, 140};
    cImageMapArea rect = MakeArea(kAreaRect, {{10, 10}, {20, 20}});
    cShortRect view;
    rect.GetBounds(&view, image, 200, false);
    EXPECT_EQ(view, (cShortRect{120, 60, 140, 80}));
    EXPECT_EQ(rect.bounds, (cShortRect{10, 10, 20, 20})); // a report, not a change
    rect.ToViewCoords(image, 200);
    EXPECT_EQ(rect.bounds, (cShortRect{120, 60, 140, 80}));
    EXPECT_EQ(rect.imageCoords, 0);
    rect.ToImageCoords(image, 200);
    EXPECT_EQ(rect.bounds, (cShortRect{10, 10, 20, 20}));

    cImageMapArea polygon = MakeArea(kAreaPolygon, {{10, 10}, {20, 30}, {5, 25}});
    polygon.ToViewCoords(image, 200);
    cPointList points;
    polygon.GetPoints(points);
    EXPECT_EQ(PackPoint(points.Point(0)), PackPoint({120, 60}));
    polygon.ToImageCoords(image, 200);
    polygon.GetPoints(points);
    EXPECT_EQ(PackPoint(points.Point(1)), PackPoint({20, 30}));

    cShortRect half{0, 0, 7, 7};
    ScaleShortRect(&half, 50);
    EXPECT_EQ(half, (cShortRect{0, 0, 3, 3}));

    cShortRect handles[4];
    rect.GetHandles(kAt100, 100, handles); // inset by 1 first for a rectangle
    EXPECT_EQ(handles[0], (cShortRect{11, 11, 16, 16}));
    EXPECT_EQ(handles[2], (cShortRect{14, 14, 19, 19}));
    rect.Free();
    polygon.Free();
}

TEST(ImageMap, HitTestOrderDefaultAndShapes) {
    cImageMap map;
    ASSERT_EQ(map.AppendArea(MakeArea(kAreaRect, {{0, 0}, {50, 50}}, "first")), kNoErr);
    ASSERT_EQ(map.AppendArea(MakeArea(kAreaRect, {{20, 20}, {80, 80}}, "second")), kNoErr);
    ASSERT_EQ(map.AppendArea(MakeArea(kAreaCircle, {{200, 200}, {200, 210}}, "circle")), kNoErr);
    ASSERT_EQ(map.AppendArea(MakeArea(kAreaPolygon, {{300, 300}, {300, 340}, {340, 300}}, "tri")),
              kNoErr);
    // Corners given reversed still take clicks.
    ASSERT_EQ(map.AppendArea(MakeArea(kAreaRect, {{420, 420}, {400, 400}}, "reversed")), kNoErr);
    map.Area(1).visible = 0; // not drawn, still hit

    struct Case {
        cShortPoint point;
        std::int32_t index;
    } cases[] = {
        {{30, 30}, 0},
        {{60, 60}, 1},
        {{50, 50}, 1}, // bottom-right edge is outside
        {{200, 200}, 2},
        {{191, 200}, 2},
        {{189, 200}, kNoAreaHit},
        {{305, 305}, 3},
        {{338, 338}, kNoAreaHit}, // beyond the diagonal
        {{410, 410}, 4},
        {{90, 90}, kNoAreaHit},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.HitTest(c.point, kAt100, 100, false), c.index)
            << c.point.v << "," << c.point.h;
    }

    std::int32_t index = 0;
    EXPECT_EQ(map.UrlAtPoint({90, 90}, kAt100, 100, &index), nullptr);
    EXPECT_EQ(index, kNoAreaHit);
    EXPECT_EQ(map.SetDefaultUrl("home.html"), kNoErr);
    EXPECT_STREQ(map.UrlAtPoint({90, 90}, kAt100, 100, &index), "home.html");
    EXPECT_STREQ(map.UrlAtPoint({60, 60}, kAt100, 100, &index), "second");

    // The same areas, placed at (100, 40) and zoomed 200 %.
    const cShortRect image{100, 40, 200, 140};
    EXPECT_EQ(map.HitTest({100 + 60, 40 + 60}, image, 200, false), 0); // image (30, 30)
    EXPECT_EQ(map.HitTest({100 + 2 * 305, 40 + 2 * 305}, image, 200, false), 3);

    // A selected area's handles take clicks when asked for: the circle's
    // corner handle lies outside the circle.
    EXPECT_EQ(map.LastSelectedArea(), -1);
    map.Area(2).selected = 1;
    EXPECT_EQ(map.LastSelectedArea(), 2);
    EXPECT_EQ(map.HitTest({190, 190}, kAt100, 100, false), kNoAreaHit);
    EXPECT_EQ(map.HitTest({190, 190}, kAt100, 100, true), 2);
}

TEST(ImageMap, CloneIsDeepAndEmptiness) {
    cImageMap map;
    EXPECT_TRUE(map.IsEmpty());
    map.SetDefaultUrl("d");
    EXPECT_FALSE(map.IsEmpty()); // a default link alone
    map.AppendArea(MakeArea(kAreaPolygon, {{1, 1}, {9, 1}, {5, 9}}, "p"));
    map.AppendArea(MakeArea(kAreaRect, {{1, 1}, {2, 2}}));
    cImageMap* copy = map.Clone();
    ASSERT_NE(copy, nullptr);
    map.SetAreaUrl(0, "changed");
    map.Area(0).Offset(10, 10);
    EXPECT_STREQ(copy->GetAreaUrl(0), "p");
    EXPECT_EQ(copy->GetAreaUrl(1), nullptr);
    EXPECT_STREQ(copy->GetDefaultUrl(), "d");
    EXPECT_EQ(copy->Area(0).bounds, (cShortRect{0, 0, 10, 10}));
    EXPECT_NE(copy->Area(0).polygon, map.Area(0).polygon);
    EXPECT_EQ(copy->Remove(0, 1), 1); // frees the removed area's link and points
    delete copy;

    for (int skip = 0; skip < 8; ++skip) {
        ScopedAllocationFailure failure(skip);
        cImageMap* partial = map.Clone(); // null or whole, never a leak
        if (partial) {
            EXPECT_EQ(partial->Count(), 2);
        }
        delete partial;
    }
}

} // namespace
