#include "views/text_view.h"

cBarNeeds cTextView::ComputeBars(std::int32_t scrolling, std::int32_t totalWidth, std::int32_t totalHeight,
                                 std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t barHeight) {
    if (scrolling == kScrollingYes) return {true, true};
    if (scrolling == kScrollingNo) return {false, false};
    cBarNeeds needs;
    needs.horizontal = totalWidth > clientWidth;
    needs.vertical = totalHeight > clientHeight - (needs.horizontal ? barHeight : 0);
    return needs;
}
