/*
 * Checks how a pane shares its extent among children sized in percent or pixels, and how those
 * sizes are derived again when a border moves, a frame is split or a unit is switched. The trees
 * are plain values, and many start with extents that contradict their sizes, so a correct result
 * has to come from the layout itself. Borders take 4 pixels each and come off before anything is
 * shared. A resize has two steps: the caller changes the pane's own width or height first, then
 * passes the same difference to the layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "views/frame_layout.h"

namespace {

// The size is a percentage when relative is true and a pixel count otherwise. Width and height are
// the current extents and need not agree with it.
cFrameNode Frame(double size, bool relative, std::int32_t width, std::int32_t height = 300) {
    cFrameNode node;
    node.size = size;
    node.relative = relative;
    node.width = width;
    node.height = height;
    return node;
}

// A columns pane whose children stand side by side from x = 0.
cFrameNode Columns(std::int32_t width, std::vector<cFrameNode> children, std::int32_t height = 300) {
    cFrameNode pane;
    pane.pane = true;
    pane.width = width;
    pane.height = height;
    std::int32_t x = 0;
    for (cFrameNode& child : children) {
        // Positions follow from the widths the children arrive with, so children 64 wide start at
        // 0, 68 and 136 until a layout moves them.
        child.x = x;
        x += child.width + kFrameBorder;
    }
    pane.children = std::move(children);
    return pane;
}

std::vector<std::int32_t> Widths(const cFrameNode& pane) {
    std::vector<std::int32_t> widths;
    for (const cFrameNode& child : pane.children) widths.push_back(child.width);
    return widths;
}

std::vector<std::int32_t> Lefts(const cFrameNode& pane) {
    std::vector<std::int32_t> lefts;
    for (const cFrameNode& child : pane.children) lefts.push_back(child.x);
    return lefts;
}

TEST(FrameLayout, SizeToExtentRounding) {
    struct Case {
        double size;
        std::int32_t extent, pixels;
    };
    // A size just below 100 counts as the whole: 99.6 percent of 300 would be 298.8 but gives 300.
    // Otherwise the fraction is dropped in these rows: 50 percent of 301 is 150.5 and gives 150.
    // Huge values are held to the signed 16-bit range, and NaN gives 0.
    const Case cases[] = {
        {99.6, 300, 300}, {50, 301, 150}, {50.2, 301, 151}, {25, 800, 200},
        {1e12, 800, 32767}, {-1e12, 800, -32768}, {std::nan(""), 800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(SizeToExtent(c.size, c.extent), c.pixels);
    }
}

TEST(FrameLayout, RelayoutSharesTheAvailableExtent) {
    struct Case {
        const char* what;
        cFrameNode pane;
        std::vector<std::int32_t> widths, lefts;
    };
    const double third = 100.0 / 3;
    // The array is not const because each pane is laid out in place. In the thirds case 408 less
    // two borders leaves 400, or 133.33 each; the lost fractions add up to one pixel, which the
    // last child receives. In the pixel case 504 - 4 - 100 leaves 400 for the child at 100
    // percent.
    Case cases[] = {
        {"two halves", Columns(404, {Frame(50, true, 64), Frame(50, true, 64)}), {200, 200}, {0, 204}},
        {"thirds carry the rounding error",
         Columns(408, {Frame(third, true, 64), Frame(third, true, 64), Frame(third, true, 64)}),
         {133, 133, 134}, {0, 137, 274}},
        {"an extent already right is kept",
         Columns(408, {Frame(third, true, 64), Frame(third, true, 64), Frame(third, true, 133)}),
         {133, 133, 133}, {0, 137, 274}},
        {"a sum below 100 is stretched", Columns(404, {Frame(40, true, 64), Frame(40, true, 64)}),
         {200, 200}, {0, 204}},
        {"pixel children keep their extent",
         Columns(504, {Frame(100, false, 100), Frame(100, true, 64)}), {100, 400}, {0, 104}},
        {"zero sizes give zero extents", Columns(404, {Frame(0, true, 64), Frame(0, true, 64)}),
         {0, 0}, {0, 4}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relayout(c.pane);
        EXPECT_EQ(Widths(c.pane), c.widths);
        EXPECT_EQ(Lefts(c.pane), c.lefts);
        for (const cFrameNode& child : c.pane.children) {
            EXPECT_EQ(child.height, 300);
            // A zero sum of sizes must not end in a division that leaves NaN behind.
            EXPECT_FALSE(std::isnan(child.size));
        }
    }
}

TEST(FrameLayout, WideningAPane) {
    struct Case {
        const char* what;
        double first, second;
        std::vector<std::int32_t> widths;
    };
    // Extents 100 and 300 that do not follow the sizes.
    const Case cases[] = {
        {"a sum below 100 keeps each share of the old extent", 40, 40, {125, 375}},
        {"a sum of 100 sizes each from the new extent", 50, 50, {250, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cFrameNode pane = Columns(404, {Frame(c.first, true, 100), Frame(c.second, true, 300)});
        pane.width += 100;
        pane.height += 20;
        LayoutPane(pane, 100, 20, false);
        EXPECT_EQ(Widths(pane), c.widths);
        EXPECT_EQ(Lefts(pane), (std::vector<std::int32_t>{0, c.widths[0] + kFrameBorder}));
        EXPECT_EQ(pane.children[1].height, 320);
    }
}

// COLS="25%,*" with ROWS="120,*" nested in the second column, laid out
// as the grid is instantiated: every child 64 wide before its pane's forced
// layout, the nested rows first.
cFrameNode ThreeFramesRows() {
    cFrameNode nested;
    nested.pane = true;
    nested.defaultOrientation = kFrameRows;
    nested.size = 75;
    nested.width = 64;
    nested.height = 604;
    nested.children = {Frame(120, false, 64, 120), Frame(100, true, 64, 64)};
    // The second row starts below the 120 pixels and the border, so the positions as well as the
    // default orientation say rows.
    nested.children[1].y = 124;
    // The forced layout gives the relative row what the pixel row and the border leave: 604 - 120
    // - 4 = 480.
    LayoutPane(nested, 0, 0, true);
    return nested;
}

cFrameNode ThreeFrames() {
    // The nested pane comes in already laid out for its height. The root then shares 804 - 4 = 800
    // as 200 and 600, and the new width has to reach the nested rows too.
    cFrameNode root = Columns(804, {Frame(25, true, 64, 604), ThreeFramesRows()}, 604);
    LayoutPane(root, 0, 0, true);
    return root;
}

TEST(FrameLayout, ForcedLayoutOfANestedTree) {
    EXPECT_EQ(ThreeFramesRows().children[1].height, 480);
    cFrameNode root = ThreeFrames();
    EXPECT_EQ(Widths(root), (std::vector<std::int32_t>{200, 600}));
    EXPECT_EQ(Lefts(root), (std::vector<std::int32_t>{0, 204}));
    EXPECT_DOUBLE_EQ(root.children[0].size, 25);
    EXPECT_DOUBLE_EQ(root.children[1].size, 75);
    const cFrameNode& inner = root.children[1];
    ASSERT_EQ(PaneOrientation(inner), kFrameRows);
    EXPECT_EQ(inner.children[0].width, 600);
    EXPECT_EQ(inner.children[0].height, 120);
    EXPECT_EQ(inner.children[1].width, 600);
    EXPECT_EQ(inner.children[1].y, 124);
    EXPECT_EQ(inner.children[1].height, 480);
    EXPECT_DOUBLE_EQ(inner.children[0].size, 120);

    // A taller window: the pixel row keeps its height.
    root.height += 100;
    LayoutPane(root, 0, 100, false);
    EXPECT_EQ(root.children[1].children[0].height, 120);
    // All 100 new pixels go to the relative row: 704 - 120 - 4 = 580.
    EXPECT_EQ(root.children[1].children[1].height, 580);
    EXPECT_EQ(root.children[0].height, 704);
}

TEST(FrameLayout, MovingABorderAndBack) {
    cFrameNode root = ThreeFrames();
    MoveFrameBorder(root, 0, 1, 30);
    EXPECT_EQ(Widths(root), (std::vector<std::int32_t>{230, 570}));
    EXPECT_EQ(Lefts(root), (std::vector<std::int32_t>{0, 234}));
    // Percentages are derived from the new extents over the shareable 800: 230 / 800 is 28.75 and
    // 570 / 800 is 71.25.
    EXPECT_DOUBLE_EQ(root.children[0].size, 28.75);
    EXPECT_DOUBLE_EQ(root.children[1].size, 71.25);
    EXPECT_EQ(root.children[1].children[1].width, 570);

    // Undoing moves it back by the whole delta at once.
    MoveFrameBorder(root, 0, 1, -30);
    EXPECT_EQ(Widths(root), (std::vector<std::int32_t>{200, 600}));
    EXPECT_DOUBLE_EQ(root.children[0].size, 25);
    EXPECT_DOUBLE_EQ(root.children[1].size, 75);

    // In the nested rows the pixel frame keeps its size in pixels.
    cFrameNode& rows = root.children[1];
    MoveFrameBorder(rows, 0, 1, 40);
    EXPECT_EQ(rows.children[0].height, 160);
    EXPECT_EQ(rows.children[1].y, 164);
    EXPECT_EQ(rows.children[1].height, 440);
    EXPECT_DOUBLE_EQ(rows.children[0].size, 160);
    MoveFrameBorder(rows, 0, 5, 40); // no such child: nothing moves
    EXPECT_EQ(rows.children[0].height, 160);
}

TEST(FrameLayout, SplittingAFramesExtent) {
    struct Case {
        const char* what;
        std::int32_t extent;
        double size;
        bool relative, nested;
        std::int32_t newExtent, oldExtent;
        double newSize, oldSize;
    };
    // The border comes off first: 301 - 4 = 297, and the old frame keeps the odd pixel. A
    // percentage is halved when the new frame joins the same pane, but starts again at 50 and 50
    // inside a nested one. Three pixels cannot hold a border, so both extents stop at 0 instead of
    // going negative.
    const Case cases[] = {
        {"pixels", 301, 301, false, false, 148, 149, 148, 149},
        {"percent, side by side in columns", 301, 40, true, false, 148, 149, 20, 20},
        {"percent, moved into a nested pane", 301, 40, true, true, 148, 149, 50, 50},
        {"a frame narrower than the border", 3, 100, true, false, 0, 0, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cFrameSplit split = SplitFrameExtent(c.extent, c.size, c.relative, c.nested);
        EXPECT_EQ(split.newExtent, c.newExtent);
        EXPECT_EQ(split.oldExtent, c.oldExtent);
        EXPECT_DOUBLE_EQ(split.newSize, c.newSize);
        EXPECT_DOUBLE_EQ(split.oldSize, c.oldSize);
    }
}

TEST(FrameLayout, SwitchingAChildsUnit) {
    // Relative sizes short of 100: no other size is re-derived.
    cFrameNode pane = Columns(404, {Frame(30, true, 150), Frame(30, true, 250)});
    SwitchChildUnit(pane, pane.children[0]);
    EXPECT_FALSE(pane.children[0].relative);
    EXPECT_DOUBLE_EQ(pane.children[0].size, 150);
    EXPECT_DOUBLE_EQ(pane.children[1].size, 30);
    // Switching back does not undo the first switch: the child returns with 0 percent, not its
    // former 30.
    SwitchChildUnit(pane, pane.children[0]);
    EXPECT_TRUE(pane.children[0].relative);
    EXPECT_DOUBLE_EQ(pane.children[0].size, 0);
    EXPECT_DOUBLE_EQ(pane.children[1].size, 30);

    // With relative sizes summing to 100, every one follows its extent.
    cFrameNode whole = Columns(404, {Frame(100, false, 100), Frame(100, true, 300)});
    // The shareable extent is 400, so extents 100 and 300 become 25 and 75 percent and nothing
    // moves on screen.
    SwitchChildUnit(whole, whole.children[0]);
    EXPECT_TRUE(whole.children[0].relative);
    EXPECT_DOUBLE_EQ(whole.children[0].size, 25);
    EXPECT_DOUBLE_EQ(whole.children[1].size, 75);
    EXPECT_EQ(Widths(whole), (std::vector<std::int32_t>{100, 300}));
}

TEST(FrameLayout, SizesFromExtents) {
    cFrameNode pane = Columns(504, {Frame(100, false, 100), Frame(100, true, 400)});
    double size = -1;
    // The pixel child takes 100 of the shareable 500, and this child fills all of the remaining
    // 400, hence 100 percent.
    ASSERT_TRUE(ExtentToSize(pane, pane.children[1], true, true, &size));
    EXPECT_DOUBLE_EQ(size, 100);
    // A pixel child counts its own extent in.
    ASSERT_TRUE(ExtentToSize(pane, pane.children[0], false, true, &size));
    EXPECT_DOUBLE_EQ(size, 20);
    ASSERT_TRUE(ExtentToSize(pane, pane.children[0], false, false, &size));
    EXPECT_DOUBLE_EQ(size, 100);

    // Nothing left to share: sizes stay as they were.
    cFrameNode crowded = Columns(100, {Frame(200, false, 200), Frame(30, true, 50)});
    size = -1;
    EXPECT_FALSE(ExtentToSize(crowded, crowded.children[1], true, true, &size));
    EXPECT_DOUBLE_EQ(size, -1);
    AdjustChildSize(crowded, crowded.children[1], 10, 0, true);
    EXPECT_DOUBLE_EQ(crowded.children[1].size, 30);
    // A pixel size needs no share of the pane, so the adjustment still works here: 200 + 10.
    AdjustChildSize(crowded, crowded.children[0], 10, 0, false);
    EXPECT_DOUBLE_EQ(crowded.children[0].size, 210);
    Relayout(crowded);
    EXPECT_GE(crowded.children[1].width, 0);
}

TEST(FrameLayout, ResizingOneChildReDerivesTheOthers) {
    cFrameNode pane = Columns(404, {Frame(100, false, 100), Frame(100, true, 300)});
    ResizeChildTo(pane, pane.children[0], 150);
    EXPECT_EQ(Widths(pane)[0], 150);
    EXPECT_EQ(Lefts(pane)[1], 154);

    cFrameNode orientation;
    orientation.pane = true;
    orientation.defaultOrientation = kFrameRows;
    // One child cannot show a direction, so the default decides. With two, their positions do: a
    // difference in x means columns, even when y differs as well and the default says rows.
    orientation.children = {Frame(1, true, 10)};
    EXPECT_EQ(PaneOrientation(orientation), kFrameRows);
    orientation.children.push_back(Frame(1, true, 10));
    orientation.children[1].y = 20;
    EXPECT_EQ(PaneOrientation(orientation), kFrameRows);
    orientation.children[1].x = 14;
    EXPECT_EQ(PaneOrientation(orientation), kFrameColumns);
}

} // namespace
