// Where a frame-set pane's children and the borders between them lie: the
// order of child windows, the border rectangles a pane paints, the border
// under a point and the cursor shown over it. Plain records in, so that the
// pane's window code and the tests share one reckoning.
#pragma once
#include <cstdint>
#include <vector>

#include "toolbox/geometry.h"
#include "views/frame_layout.h"

// Program cursors over a border: between stacked frames, between frames
// side by side.
inline constexpr std::int32_t kRowBorderCursor = 16140;
inline constexpr std::int32_t kColumnBorderCursor = 16141;

// Rectangles here are half open: right and bottom lie just outside.
inline bool FrameRectContains(const cLongRect& rect, cLongPoint point) {
    return rect.left <= point.h && point.h < rect.right && rect.top <= point.v && point.v < rect.bottom;
}

// Indexes of the window rectangles by left edge, then top edge; windows at
// the same place keep the order they were given in.
std::vector<std::int32_t> OrderFrameWindows(const std::vector<cLongRect>& windows);

// The border after every child but the last, across the pane's whole cross
// extent, children taken in order at a running position from the pane's
// top-left corner.
std::vector<cLongRect> FrameBorderRects(const cFrameNode& pane);

struct cBorderHit {
    cLongRect border;
    cLongRect both; // the two children's rectangles together
    std::int32_t before = -1, after = -1;
};
// True when the point (in the pane's client coordinates) lies in a border.
bool HitTestFrameBorder(const cFrameNode& pane, cLongPoint point, cBorderHit* hit);

inline std::int32_t FrameBorderCursor(std::int32_t orientation) {
    return orientation == kFrameColumns ? kColumnBorderCursor : kRowBorderCursor;
}

// Where a dragged border may go: the two children's rectangles together,
// 10 pixels in at both ends along the orientation.
cLongRect BorderDragLimit(const cBorderHit& hit, std::int32_t orientation);
// One step of a drag: the border rectangle follows the point along the axis
// while the point lies inside the limit. True when it moved.
bool FollowBorderDrag(const cLongRect& limit, std::int32_t orientation, cLongPoint point,
                      cLongRect* border);
