/*
 * Checks the geometry of a frame pane: the order of windows, the border strips between
 * neighbouring children, which strip a point falls on, and how far that strip can be dragged. The
 * panes are built in memory, with children laid along one axis and a border's width between them,
 * so the expected rectangles can be worked out by hand. A drag runs as a chain: a hit gives the
 * border and the area of its two neighbours, that area gives a limit, and the limit decides
 * whether a later pointer position moves the border.
 */
#include <gtest/gtest.h>

#include <vector>

#include "views/frame_geometry.h"

namespace {

// The rectangle type lists top, left, bottom, right, so this reorders the arguments and turns
// sizes into far edges: Rect(408, 0, 200, 50) becomes {0, 408, 50, 608}.
cLongRect Rect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return {top, left, top + height, left + width};
}

TEST(FrameGeometry, WindowsAreOrderedByLeftThenTopEdge) {
    struct Case {
        const char* what;
        std::vector<cLongRect> windows;
        // Holds indices into windows, not positions: lefts of 408, 0 and 204 give 1, 2, 0.
        std::vector<std::int32_t> order;
    };
    const Case cases[] = {
        {"side by side, created right to left",
         {Rect(408, 0, 200, 50), Rect(0, 0, 200, 50), Rect(204, 0, 200, 50)}, {1, 2, 0}},
        {"stacked, created bottom first", {Rect(0, 124, 600, 480), Rect(0, 0, 600, 120)}, {1, 0}},
        {"two windows at one place keep their order", {Rect(0, 0, 64, 64), Rect(0, 0, 64, 64)}, {0, 1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OrderFrameWindows(c.windows), c.order);
    }
}

// Each child fills the pane across the layout axis. Extents 100, 200 and 92 put the columns at x
// 0, 104 and 308.
cFrameNode Pane(std::int32_t orientation, std::vector<std::int32_t> extents) {
    cFrameNode pane;
    pane.pane = true;
    pane.defaultOrientation = orientation;
    pane.width = 404;
    pane.height = 304;
    std::int32_t position = 0;
    for (std::int32_t extent : extents) {
        cFrameNode child;
        if (orientation == kFrameColumns) {
            child.x = position;
            child.width = extent;
            child.height = pane.height;
        } else {
            child.y = position;
            child.height = extent;
            child.width = pane.width;
        }
        position += extent + kFrameBorder;
        pane.children.push_back(child);
    }
    return pane;
}

TEST(FrameGeometry, BordersLieBetweenChildrenOnly) {
    const cFrameNode columns = Pane(kFrameColumns, {100, 200, 92});
    EXPECT_EQ(FrameBorderRects(columns),
              (std::vector<cLongRect>{Rect(100, 0, 4, 304), Rect(304, 0, 4, 304)}));
    const cFrameNode rows = Pane(kFrameRows, {150, 150});
    EXPECT_EQ(FrameBorderRects(rows), (std::vector<cLongRect>{Rect(0, 150, 404, 4)}));
    EXPECT_TRUE(FrameBorderRects(Pane(kFrameColumns, {404})).empty());
}

TEST(FrameGeometry, HitTestingBorders) {
    const cFrameNode columns = Pane(kFrameColumns, {100, 200, 92});
    const cFrameNode rows = Pane(kFrameRows, {150, 150});
    struct Case {
        const char* what;
        const cFrameNode* pane;
        cLongPoint point; // v, h
        std::int32_t before; // -1: no border
        // The second rectangle spans both children and the strip between them: for the second
        // border 200 + 4 + 92 = 296, starting at 104.
        cLongRect border, both;
    };
    const Case cases[] = {
        {"first border's first pixel", &columns, {10, 100}, 0, Rect(100, 0, 4, 304), Rect(0, 0, 304, 304)},
        {"first border's last pixel", &columns, {303, 103}, 0, Rect(100, 0, 4, 304), Rect(0, 0, 304, 304)},
        {"second border", &columns, {0, 306}, 1, Rect(304, 0, 4, 304), Rect(104, 0, 296, 304)},
        {"inside the first child", &columns, {10, 99}, -1, {}, {}},
        {"the next child's first pixel", &columns, {10, 104}, -1, {}, {}},
        {"beyond the pane", &columns, {304, 101}, -1, {}, {}},
        {"between stacked children", &rows, {152, 7}, 0, Rect(0, 150, 404, 4), Rect(0, 0, 404, 304)},
        {"inside a stacked child", &rows, {149, 7}, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cBorderHit hit;
        ASSERT_EQ(HitTestFrameBorder(*c.pane, c.point, &hit), c.before >= 0);
        if (c.before < 0) continue;
        EXPECT_EQ(hit.before, c.before);
        EXPECT_EQ(hit.after, c.before + 1);
        EXPECT_EQ(hit.border, c.border);
        EXPECT_EQ(hit.both, c.both);
    }
    EXPECT_EQ(FrameBorderCursor(PaneOrientation(columns)), 16141);
    EXPECT_EQ(FrameBorderCursor(PaneOrientation(rows)), 16140);
}

TEST(FrameGeometry, DraggingABorderStaysTenPixelsIn) {
    const cFrameNode columns = Pane(kFrameColumns, {100, 200, 92});
    cBorderHit hit;
    ASSERT_TRUE(HitTestFrameBorder(columns, {5, 101}, &hit));
    const cLongRect limit = BorderDragLimit(hit, kFrameColumns);
    // The two columns and their border cover 0 to 304. Ten pixels off each end leave 10 to 294,
    // while the height stays whole.
    EXPECT_EQ(limit, Rect(10, 0, 284, 304));
    struct Step {
        cLongPoint point;
        bool moves;
        std::int32_t left;
    };
    // The far edge of the limit is exclusive, so 293 is accepted and 294 is not. A point outside
    // the limit in either direction, such as v = 304, leaves the border alone, and so does
    // repeating the last position.
    const Step steps[] = {
        {{5, 150}, true, 150}, {{5, 150}, false, 150}, {{5, 9}, false, 150},
        {{5, 10}, true, 10},   {{5, 294}, false, 10},  {{5, 293}, true, 293},
        {{304, 200}, false, 293},
    };
    // One rectangle is carried through all the steps, so a refused point must leave it where the
    // last accepted one put it.
    cLongRect border = hit.border;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.point.h);
        EXPECT_EQ(FollowBorderDrag(limit, kFrameColumns, step.point, &border), step.moves);
        EXPECT_EQ(border.left, step.left);
        EXPECT_EQ(border.right - border.left, kFrameBorder);
        EXPECT_EQ(border.top, 0);
    }

    const cFrameNode rows = Pane(kFrameRows, {150, 150});
    ASSERT_TRUE(HitTestFrameBorder(rows, {151, 0}, &hit));
    EXPECT_EQ(BorderDragLimit(hit, kFrameRows), Rect(0, 10, 404, 284));
    border = hit.border;
    // For rows the vertical coordinate steers: v = 40 becomes the new top, and h = 3 just has to
    // lie within the limit.
    EXPECT_TRUE(FollowBorderDrag(BorderDragLimit(hit, kFrameRows), kFrameRows, {40, 3}, &border));
    EXPECT_EQ(border, Rect(0, 40, 404, 4));
}

} // namespace
