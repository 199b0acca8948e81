/*
 * Exercises image map areas and the map that holds them: building shapes from points, placing them
 * in a view, hit testing, regions, links and drawing. Points and MakeArea supply the shapes, which
 * a test then queries alone or appends to a cImageMap. An area used alone ends with Free(), while
 * an appended one belongs to the map along with its points and link. Points and rectangles are
 * written vertical first. Calls that work in the view take the image's rectangle and a zoom
 * percentage: a view coordinate is the image's top or left plus the area's coordinate times
 * percent / 100.
 */
#include "elements/image_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "../support/memory_port.h"
#include "link_test_support.h"
#include "toolbox/graphics.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/region.h"
#include "toolbox/memory.h"

// Found by argument lookup, so outside the anonymous namespace.
bool operator==(const cShortRect& a, const cShortRect& b) {
    return EqualShortRect(a, b);
}

namespace {

// The list is on the heap for SetPoints(..., false), which takes it over; a list the caller keeps,
// such as one on the stack, goes in with true.
cPointList* Points(std::initializer_list<cShortPoint> points) {
    auto* list = new cPointList;
    for (cShortPoint p : points)
        EXPECT_EQ(list->Append(p), kNoErr);
    return list;
}

// The area comes back by value and carries its points and link, so the caller either calls Free()
// on it or appends it to a map, not both. A null url leaves the area without a link.
cImageMapArea MakeArea(std::int32_t shape, std::initializer_list<cShortPoint> points,
                       const char* url = nullptr) {
    cImageMapArea area;
    area.Init(shape);
    EXPECT_EQ(area.SetPoints(Points(points), false), kNoErr);
    if (url) {
        EXPECT_EQ(area.SetUrl(TestLink(url)), kNoErr);
    }
    return area;
}

// With the image at the origin and 100 %, view and image coordinates are the same, so tests can
// state view points as the areas hold them.
const cShortRect kAt100{0, 0, 100, 100};

TEST(ImageMapArea, ShapesFromPointsAndBack) {
    // Circle: centre (100, 100), point (100, 103), vertical first.
    cImageMapArea circle = MakeArea(kAreaCircle, {{100, 100}, {100, 103}});
    // The distance from centre to point is the radius, 103 - 100 = 3, so the box runs from 97 to
    // 103 both ways.
    EXPECT_EQ(circle.bounds, (cShortRect{97, 97, 103, 103}));
    cPointList back;
    ASSERT_EQ(circle.GetPoints(back), kNoErr);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(PackPoint(back.Point(0)), PackPoint({100, 100}));
    // The point given lay to the right of the centre, at h 103; the one returned lies below it, at
    // v 103. Centre and radius survive, not the direction of the original point.
    EXPECT_EQ(PackPoint(back.Point(1)), PackPoint({103, 100}));

    // Corners are kept as given.
    cImageMapArea rect = MakeArea(kAreaRect, {{50, 60}, {10, 20}});
    EXPECT_EQ(rect.bounds, (cShortRect{50, 60, 10, 20}));

    cImageMapArea polygon = MakeArea(kAreaPolygon, {{10, 10}, {20, 30}, {5, 25}});
    // The bounds reach one pixel past the corners on each side: v runs from 5 to 20 and becomes 4
    // to 21, h runs from 10 to 30 and becomes 9 to 31.
    EXPECT_EQ(polygon.bounds, (cShortRect{4, 9, 21, 31}));
    // back still holds the circle's two points, so a count of 3 afterwards shows that GetPoints
    // replaces the contents instead of appending.
    ASSERT_EQ(polygon.GetPoints(back), kNoErr);
    EXPECT_EQ(back.Count(), 3);

    // A far point: the radius is worked out without overflow and the bounds
    // are held to the coordinate range.
    cImageMapArea far = MakeArea(kAreaCircle, {{0, 0}, {32767, 32767}});
    // The radius is about 46340, more than 16 bits hold. The low side stops at -32767, not -32768,
    // so the range is symmetric.
    EXPECT_EQ(far.bounds, (cShortRect{-32767, -32767, 32767, 32767}));

    // Wrong counts and shapes change nothing; a kept list stays.
    cPointList three;
    EXPECT_EQ(three.Append({1, 1}), kNoErr);
    EXPECT_EQ(three.Append({2, 2}), kNoErr);
    EXPECT_EQ(three.Append({3, 3}), kNoErr);
    // A rectangle takes two points, so three are refused. The list lives on the stack and goes in
    // with true, so the area must not delete it.
    EXPECT_EQ(rect.SetPoints(&three, true), kParamErr);
    EXPECT_EQ(rect.bounds, (cShortRect{50, 60, 10, 20}));
    cImageMapArea odd;
    odd.Init(7);
    // Shape 7 is none of the three kinds. The test keeps no pointer to this list: false hands it
    // over even when the call fails.
    EXPECT_EQ(odd.SetPoints(Points({{1, 1}, {2, 2}}), false), kParamErr);

    cPointList empty;
    // An empty list is accepted for a polygon and clears it; the bounds become zero, without the
    // one-pixel margin.
    EXPECT_EQ(polygon.SetPoints(&empty, true), kNoErr);
    EXPECT_EQ(polygon.bounds, (cShortRect{0, 0, 0, 0}));
    for (cImageMapArea* a : {&circle, &rect, &polygon, &far, &odd})
        a->Free();
}

TEST(ImageMapArea, ViewConversionAtZoom) {
    const cShortRect image{100, 40, 200, 140};
    cImageMapArea rect = MakeArea(kAreaRect, {{10, 10}, {20, 20}});
    cShortRect view;
    // At 200 % the top is 100 + 10 * 2 = 120 and the left 40 + 10 * 2 = 60; the far corner is 100
    // + 40 = 140 and 40 + 40 = 80.
    rect.GetBounds(&view, image, 200, false);
    EXPECT_EQ(view, (cShortRect{120, 60, 140, 80}));
    EXPECT_EQ(rect.bounds, (cShortRect{10, 10, 20, 20})); // a report, not a change
    rect.ToViewCoords(image, 200);
    EXPECT_EQ(rect.bounds, (cShortRect{120, 60, 140, 80}));
    // The flag records which coordinates the area now holds, and ToViewCoords clears it.
    EXPECT_EQ(rect.imageCoords, 0);
    rect.ToImageCoords(image, 200);
    EXPECT_EQ(rect.bounds, (cShortRect{10, 10, 20, 20}));

    cImageMapArea polygon = MakeArea(kAreaPolygon, {{10, 10}, {20, 30}, {5, 25}});
    polygon.ToViewCoords(image, 200);
    cPointList points;
    EXPECT_EQ(polygon.GetPoints(points), kNoErr);
    // Converting a polygon moves its corners as well as its bounds, or outline and box would part.
    EXPECT_EQ(PackPoint(points.Point(0)), PackPoint({120, 60}));
    polygon.ToImageCoords(image, 200);
    EXPECT_EQ(polygon.GetPoints(points), kNoErr);
    EXPECT_EQ(PackPoint(points.Point(1)), PackPoint({20, 30}));

    cShortRect half{0, 0, 7, 7};
    ScaleShortRect(&half, 50);
    // 7 * 50 / 100 is 3.5, and the fraction is dropped.
    EXPECT_EQ(half, (cShortRect{0, 0, 3, 3}));

    cShortRect handles[4];
    rect.GetHandles(kAt100, 100, handles); // inset by 1 first for a rectangle
    // Insetting {10, 10, 20, 20} gives {11, 11, 19, 19}. The handles are 5 pixels square and sit
    // inside its corners: index 0 at the top left, 11 to 16, and index 2 at the bottom right, from
    // 19 - 5 = 14 to 19.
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

    // The first area in append order wins: (30, 30) lies in both leading rectangles and gives 0.
    // The circle has radius 10, so a point 9 above its centre hits and one 11 above misses. The
    // triangle's diagonal is v + h = 640: 305 + 305 = 610 is inside, while 338 + 338 = 676 is
    // outside although it lies within the bounds.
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

    // Starts at a valid index, so the check below proves that a miss writes kNoAreaHit.
    std::int32_t index = 0;
    EXPECT_EQ(map.UrlAtPoint({90, 90}, kAt100, 100, &index), nullptr);
    EXPECT_EQ(index, kNoAreaHit);
    EXPECT_EQ(map.SetDefaultUrl(TestLink("home.html")), kNoErr);
    EXPECT_STREQ(UrlOf(map.UrlAtPoint({90, 90}, kAt100, 100, &index)), "home.html");
    EXPECT_STREQ(UrlOf(map.UrlAtPoint({60, 60}, kAt100, 100, &index)), "second");

    // The same areas, placed at (100, 40) and zoomed 200 %.
    const cShortRect image{100, 40, 200, 140};
    EXPECT_EQ(map.HitTest({100 + 60, 40 + 60}, image, 200, false), 0); // image (30, 30)
    // View point (710, 650) goes back to image (305, 305). It is far outside the image rectangle,
    // which places the areas but does not clip them.
    EXPECT_EQ(map.HitTest({100 + 2 * 305, 40 + 2 * 305}, image, 200, false), 3);

    // A selected area's handles take clicks when asked for: the circle's
    // corner handle lies outside the circle.
    EXPECT_EQ(map.LastSelectedArea(), -1);
    map.Area(2).selected = 1;
    EXPECT_EQ(map.LastSelectedArea(), 2);
    // The point is 10 away from the centre both ways, about 14 in a straight line, so it is past
    // the radius of 10 but on the corner of the circle's box.
    EXPECT_EQ(map.HitTest({190, 190}, kAt100, 100, false), kNoAreaHit);
    EXPECT_EQ(map.HitTest({190, 190}, kAt100, 100, true), 2);
}

TEST(ImageMap, CloneIsDeepAndEmptiness) {
    cImageMap map;
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.SetDefaultUrl(TestLink("d")), kNoErr);
    EXPECT_FALSE(map.IsEmpty()); // a default link alone
    EXPECT_EQ(map.AppendArea(MakeArea(kAreaPolygon, {{1, 1}, {9, 1}, {5, 9}}, "p")), kNoErr);
    EXPECT_EQ(map.AppendArea(MakeArea(kAreaRect, {{1, 1}, {2, 2}})), kNoErr);
    cImageMap* copy = map.Clone();
    ASSERT_NE(copy, nullptr);
    // The original is changed after cloning, so a link or point list shared with the copy would
    // show in the copy's answers below.
    EXPECT_EQ(map.SetAreaUrl(0, TestLink("changed")), kNoErr);
    map.Area(0).Offset(10, 10);
    EXPECT_STREQ(UrlOf(copy->GetAreaUrl(0)), "p");
    EXPECT_EQ(copy->GetAreaUrl(1), nullptr);
    EXPECT_STREQ(UrlOf(copy->GetDefaultUrl()), "d");
    // The corners span 1 to 9 both ways and the polygon margin makes that 0 to 10; the original
    // has moved on by 10.
    EXPECT_EQ(copy->Area(0).bounds, (cShortRect{0, 0, 10, 10}));
    EXPECT_NE(copy->Area(0).polygon, map.Area(0).polygon);
    EXPECT_EQ(copy->Remove(0, 1), 1); // frees the removed area's link and points
    delete copy;

    // Raising skip moves the simulated failure to a later allocation, so Clone is interrupted at
    // different stages and has to release what it had built by then.
    for (int skip = 0; skip < 8; ++skip) {
        ScopedAllocationFailure failure(skip);
        cImageMap* partial = map.Clone(); // null or whole, never a leak
        if (partial) {
            EXPECT_EQ(partial->Count(), 2);
        }
        delete partial;
    }
}

// What a region holds is what takes clicks: every pixel around each shape,
// placed and zoomed, answers the same both ways.
TEST(ImageMapArea, RegionsHoldThePixelsThatTakeClicks) {
    struct Case {
        const char* name;
        cImageMapArea area;
    } cases[] = {
        {"circle", MakeArea(kAreaCircle, {{20, 20}, {20, 31}})},
        {"small circle", MakeArea(kAreaCircle, {{5, 5}, {5, 6}})},
        {"reversed rect", MakeArea(kAreaRect, {{30, 40}, {10, 5}})},
        {"concave", MakeArea(kAreaPolygon, {{0, 0}, {0, 30}, {30, 30}, {10, 15}, {30, 0}})},
        {"bow tie", MakeArea(kAreaPolygon, {{0, 0}, {20, 20}, {0, 20}, {20, 0}})},
        {"thin", MakeArea(kAreaPolygon, {{0, 0}, {1, 25}, {2, 3}})},
    };
    // The new box is 17 high and 37 wide, so hit test and region are also compared on a shape with
    // two different radii.
    cases[0].area.SetBoundsInView(cShortRect{2, 3, 19, 40}, kAt100, 100); // an ellipse
    // Handles belong to selected areas, so these two cases give the passes with handles something
    // to compare.
    cases[2].area.selected = 1;
    cases[4].area.selected = 1;
    const struct {
        cShortRect image;
        std::int16_t percent;
    } places[] = {{kAt100, 100}, {{7, 11, 107, 111}, 100}, {{100, 40, 200, 140}, 200},
                  {{3, 3, 103, 103}, 50}};
    // One region serves all the passes: GetRegion has to replace the previous shape, since
    // leftovers would show as mismatches.
    cTempRgn region;
    for (Case& c : cases) {
        for (const auto& place : places) {
            for (const bool handles : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(place.percent) +
                             (handles ? " with handles" : ""));
                c.area.GetRegion(region, place.image, place.percent, handles);
                cShortRect box;
                c.area.GetBounds(&box, place.image, place.percent, true);
                // The reversed rectangle can give a box whose top is below its bottom, and the
                // loops would then visit no pixel.
                const cShortRect n{std::min(box.top, box.bottom), std::min(box.left, box.right),
                                   std::max(box.top, box.bottom), std::max(box.left, box.right)};
                int inside = 0, mismatches = 0;
                // The three extra pixels around the box test points outside the shape too.
                for (int v = n.top - 3; v < n.bottom + 3; ++v) {
                    for (int h = n.left - 3; h < n.right + 3; ++h) {
                        const cShortPoint p{static_cast<std::int16_t>(v), static_cast<std::int16_t>(h)};
                        const bool hit = c.area.ContainsPoint(p, place.image, place.percent, handles);
                        inside += hit;
                        // The counter rises on a mismatch alone, so at most three pixels are
                        // reported for each pass.
                        if (hit != RegionContainsPoint(PackPoint(p), region) && ++mismatches < 4)
                            ADD_FAILURE() << "pixel " << v << "," << h << " hit " << hit;
                    }
                }
                // Without this, a hit test and a region that both held nothing would agree
                // everywhere and pass.
                EXPECT_GT(inside, 0);
            }
        }
        c.area.Free();
    }
}

TEST(ImageMap, AreasRegionIsTheUnionOfTheFirstAreas) {
    cImageMap map;
    EXPECT_EQ(map.AppendArea(MakeArea(kAreaRect, {{0, 0}, {10, 10}})), kNoErr);
    EXPECT_EQ(map.AppendArea(MakeArea(kAreaCircle, {{50, 50}, {50, 60}})), kNoErr);
    EXPECT_EQ(map.AppendArea(MakeArea(kAreaRect, {{80, 80}, {90, 90}})), kNoErr);
    map.Area(0).selected = 1; // handles are never part of it
    // The region starts out filled, so the check for emptiness proves that a call for zero areas
    // clears it as well as returning false.
    cTempRgn region(cShortRect{0, 0, 5, 5});
    EXPECT_FALSE(map.AreasRegion(0, kAt100, 100, region));
    EXPECT_TRUE(RegionIsEmpty(region));
    ASSERT_TRUE(map.AreasRegion(2, kAt100, 100, region));
    EXPECT_TRUE(RegionContainsPoint(PackPoint({5, 5}), region));
    EXPECT_TRUE(RegionContainsPoint(PackPoint({50, 50}), region));
    EXPECT_FALSE(RegionContainsPoint(PackPoint({85, 85}), region));
    EXPECT_FALSE(RegionContainsPoint(PackPoint({41, 41}), region)); // circle's corner
    cShortRect bounds;
    GetRegionBounds(region, &bounds);
    // The union spans 0 to 10 from the rectangle and 40 to 60 from the circle; the third area, up
    // to 90, is left out by the count of 2.
    EXPECT_EQ(bounds, (cShortRect{0, 0, 60, 60}));
    // At 200 % from (100, 40): the first area lies at (100, 40, 120, 60).
    ASSERT_TRUE(map.AreasRegion(1, cShortRect{100, 40, 200, 140}, 200, region));
    GetRegionBounds(region, &bounds);
    EXPECT_EQ(bounds, (cShortRect{100, 40, 120, 60}));
}

TEST(ImageMapArea, LinksAreDeepCopiesWithTheirExtras) {
    TestLink given("page.html#x");
    auto* extras = new cAttrList;
    ASSERT_EQ(extras->Add("TITLE", "t", -1, -1), kNoErr);
    given.link.SetExtraAttrs(extras);
    cImageMap map;
    cImageMapArea area = MakeArea(kAreaRect, {{0, 0}, {10, 10}});
    ASSERT_EQ(area.SetUrl(given), kNoErr);
    ASSERT_EQ(map.AppendArea(area), kNoErr);
    // Emptying the source after the append shows that the area holds its own copy of URL and
    // extras.
    given.link.Clear();
    ASSERT_NE(map.Area(0).GetLinkExtras(), nullptr);
    EXPECT_EQ(map.Area(0).GetLinkExtras()->Count(), 1);
    cImageMap* copy = map.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Area(0).link, map.Area(0).link);
    EXPECT_TRUE(copy->Area(0).link->Equals(*map.Area(0).link));
    EXPECT_STREQ(UrlOf(copy->GetAreaUrl(0)), "page.html#x");
    // A link without URL is kept (its extras) but gives no URL.
    ASSERT_EQ(copy->SetAreaUrl(0, TestLink(nullptr)), kNoErr);
    EXPECT_EQ(copy->GetAreaUrl(0), nullptr);
    // Setting a link replaces the old one whole, so the earlier TITLE extra does not carry over.
    EXPECT_EQ(copy->Area(0).GetLinkExtras(), nullptr);
    ASSERT_EQ(copy->SetAreaUrl(0, nullptr), kNoErr);
    EXPECT_EQ(copy->Area(0).link, nullptr);
    delete copy;
    {
        // The old URL must outlive a failed change, as checked after this block, so the new copy
        // has to exist before the old link is let go.
        ScopedAllocationFailure fail(0, -1);
        EXPECT_EQ(map.SetAreaUrl(0, TestLink("other")), kMemFullErr);
    }
    EXPECT_STREQ(UrlOf(map.GetAreaUrl(0)), "page.html#x");
}

class ImageMapDrawing : public GraphicsTest {};

TEST_F(ImageMapDrawing, OutlinesHandlesAndXorDrawingUndoesItself) {
    MemoryPort page(120, 120);
    cPortSaver current(&page.port);
    const cRgbColor red = cRgbColor::From8(255, 0, 0);
    const cShortRect image{10, 20, 110, 120};

    cImageMapArea rect = MakeArea(kAreaRect, {{30, 30}, {10, 10}}); // reversed corners
    rect.Draw(image, 100, red, false);
    // Framed at (20, 30) to (40, 50) in the view, the right and bottom edges
    // inside.
    EXPECT_EQ(page.Pixel(30, 20), 0xFF0000u);
    EXPECT_EQ(page.Pixel(49, 30), 0xFF0000u);
    EXPECT_EQ(page.Pixel(40, 39), 0xFF0000u);
    EXPECT_EQ(page.Pixel(49, 39), 0xFF0000u);
    EXPECT_EQ(page.Pixel(35, 25), 0xFFFFFFu);
    EXPECT_EQ(page.Pixel(50, 30), 0xFFFFFFu);
    EXPECT_EQ(page.port.GetForeColor(), kBlackColor); // put back
    rect.Free();

    // Invisible areas are not drawn.
    cImageMapArea hidden = MakeArea(kAreaRect, {{60, 60}, {70, 70}});
    hidden.visible = 0;
    hidden.Draw(image, 100, red, false);
    EXPECT_EQ(page.Pixel(80, 70), 0xFFFFFFu);
    hidden.Free();

    // A polygon outline passes through its corners.
    cImageMapArea tri = MakeArea(kAreaPolygon, {{60, 10}, {90, 10}, {90, 40}}, "tri.html");
    tri.Draw(image, 100, red, false);
    EXPECT_EQ(page.Pixel(30, 70), 0xFF0000u);
    EXPECT_EQ(page.Pixel(30, 85), 0xFF0000u); // on the left edge
    // In the view the slanted edge runs from (70, 30) to (100, 60), vertical first. At v 80 it is
    // at h 40, so h 50 is within the bounds but outside the triangle.
    EXPECT_EQ(page.Pixel(50, 80), 0xFFFFFFu);
    tri.Free();

    // Drawn twice with xor, a selected area with a link leaves the page as
    // it was: outline and handles, and no label.
    MemoryPort fresh(120, 120);
    cPortSaver again(&fresh.port);
    for (std::int32_t shape : {kAreaRect, kAreaCircle, kAreaPolygon}) {
        cImageMapArea a = shape == kAreaPolygon
                              ? MakeArea(shape, {{5, 5}, {5, 50}, {50, 30}}, "a.html")
                              : MakeArea(shape, {{30, 30}, {30, 50}}, "a.html");
        a.selected = 1;
        a.Draw(image, 100, red, true);
        // Shows that the first pass marked the page; a Draw that did nothing would also leave it
        // white after the second.
        bool changed = false;
        for (int y = 0; y < 120 && !changed; ++y)
            for (int x = 0; x < 120 && !changed; ++x)
                changed = fresh.Pixel(x, y) != 0xFFFFFFu;
        EXPECT_TRUE(changed) << shape;
        a.Draw(image, 100, red, true);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ(fresh.Pixel(x, y), 0xFFFFFFu) << shape << " at " << x << "," << y;
        a.Free();
    }
}

} // namespace
