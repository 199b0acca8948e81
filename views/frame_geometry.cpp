/*
 * Computes where the borders of a pane lie and how a dragged border moves. Painting and hit
 * testing share one walk over the children, so a border is hit exactly where its rectangle is
 * reported. For a drag, the hit supplies the joint rectangle of the two neighbours,
 * BorderDragLimit narrows it, and FollowBorderDrag moves the border inside it. Nothing is stored
 * here: the caller keeps the hit, the limit and the border between steps.
 */
#include "views/frame_geometry.h"

#include <algorithm>
#include <numeric>

std::vector<std::int32_t> OrderFrameWindows(const std::vector<cLongRect>& windows) {
    // Sorts indexes rather than rectangles, so the result refers back to the caller's list: left
    // edges 100, 0, 50 give 1, 2, 0.
    std::vector<std::int32_t> order(windows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const cLongRect& x = windows[static_cast<std::size_t>(a)];
        const cLongRect& y = windows[static_cast<std::size_t>(b)];
        return x.left != y.left ? x.left < y.left : x.top < y.top;
    });
    return order;
}

namespace {

// Calls back with each child's rectangle and the border after it (empty for
// the last child); stops when the callback answers true.
template <typename Visit>
void WalkChildren(const cFrameNode& pane, Visit visit) {
    const std::int32_t orientation = PaneOrientation(pane);
    std::int32_t position = 0;
    for (std::size_t i = 0; i < pane.children.size(); ++i) {
        const cFrameNode& child = pane.children[i];
        cLongRect rect, border;
        if (orientation == kFrameColumns) {
            // The initializers run top, left, bottom, right. Columns advance along the width and
            // span the pane's full height; the other orientation swaps the two axes.
            rect = {0, position, pane.height, position + child.width};
            border = {0, rect.right, pane.height, rect.right + kFrameBorder};
        } else {
            rect = {position, 0, position + child.height, pane.width};
            border = {rect.bottom, 0, rect.bottom + kFrameBorder, pane.width};
        }
        const bool last = i + 1 == pane.children.size();
        if (last) border = {};
        if (visit(static_cast<std::int32_t>(i), rect, border, last)) return;
        // The next child starts past the border: after a first column 100 wide, the second begins
        // at 100 + kFrameBorder.
        position += AlongExtent(child, orientation) + kFrameBorder;
    }
}

} // namespace

std::vector<cLongRect> FrameBorderRects(const cFrameNode& pane) {
    std::vector<cLongRect> borders;
    WalkChildren(pane, [&](std::int32_t, const cLongRect&, const cLongRect& border, bool last) {
        if (!last) borders.push_back(border);
        return false;
    });
    return borders;
}

bool HitTestFrameBorder(const cFrameNode& pane, cLongPoint point, cBorderHit* hit) {
    const std::int32_t orientation = PaneOrientation(pane);
    bool found = false;
    WalkChildren(pane, [&](std::int32_t i, const cLongRect& rect, const cLongRect& border, bool last) {
        // Testing for the last child first also keeps the i + 1 lookup below within the list.
        if (last || !FrameRectContains(border, point)) return false;
        const cFrameNode& next = pane.children[static_cast<std::size_t>(i) + 1];
        cLongRect nextRect = orientation == kFrameColumns
                                 ? cLongRect{0, border.right, pane.height, border.right + next.width}
                                 : cLongRect{border.bottom, 0, border.bottom + next.height, pane.width};
        // The hit is written only when a border contains the point, so on a false result the
        // caller's record is unchanged.
        hit->border = border;
        rect.Union(nextRect, &hit->both);
        hit->before = i;
        hit->after = i + 1;
        found = true;
        return true;
    });
    return found;
}

namespace {
constexpr std::int32_t kBorderDragMargin = 10;
}

cLongRect BorderDragLimit(const cBorderHit& hit, std::int32_t orientation) {
    // If the two frames span 0 to 300 along the axis, the limit is 10 to 290. A span of 20 or less
    // leaves an empty limit, and the border cannot be dragged at all.
    cLongRect limit = hit.both;
    if (orientation == kFrameColumns) {
        limit.left += kBorderDragMargin;
        limit.right -= kBorderDragMargin;
    } else {
        limit.top += kBorderDragMargin;
        limit.bottom -= kBorderDragMargin;
    }
    return limit;
}

bool FollowBorderDrag(const cLongRect& limit, std::int32_t orientation, cLongPoint point,
                      cLongRect* border) {
    // Both axes are tested, so a point that strays sideways out of the frames also stops the
    // border, which stays at its last position instead of snapping to the limit.
    if (!FrameRectContains(limit, point)) return false;
    const std::int32_t target = orientation == kFrameColumns ? point.h : point.v;
    std::int32_t& edge = orientation == kFrameColumns ? border->left : border->top;
    std::int32_t& far = orientation == kFrameColumns ? border->right : border->bottom;
    if (target == edge) return false;
    // The far edge shifts by the same distance before the near edge is overwritten, which keeps
    // the thickness: a border from 100 to 105 dragged to 120 becomes 120 to 125.
    far += target - edge;
    edge = target;
    return true;
}
