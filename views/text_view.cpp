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

void cTextView::SetScrollRanges(std::int32_t width, std::int32_t height, bool redraw) {
    totalWidth_ = width;
    totalHeight_ = height;
    pageH_ = width / 10;
    pageV_ = height / 10;
    UpdateBars(redraw);
}

void cTextView::UpdateBars(bool) {
    // Showing a bar resizes the client area, which asks for the bars again.
    if (updatingBars_) return;
    updatingBars_ = true;
    if (clientWidth_ < 0 || clientHeight_ < 0) {
        vbar_.shown = hbar_.shown = false;
        verticalBarShown_ = horizontalBarShown_ = false;
        updatingBars_ = false;
        return;
    }
    const cBarNeeds needs =
        ComputeBars(scrolling_, totalWidth_, totalHeight_, clientWidth_, clientHeight_, kScrollBarThickness);
    const std::int32_t width = clientWidth_ - (needs.vertical ? kScrollBarThickness : 0);
    const std::int32_t height = clientHeight_ - (needs.horizontal ? kScrollBarThickness : 0);
    verticalBarShown_ = vbar_.shown = needs.vertical;
    horizontalBarShown_ = hbar_.shown = needs.horizontal;
    const auto set = [](cScrollBarState& bar, std::int32_t total, std::int32_t client) {
        if (!bar.shown) return;
        if (total > client) {
            bar.maximum = total - 1;
            bar.page = client;
        }
        bar.enabled = total > client;
    };
    set(vbar_, totalHeight_, height);
    set(hbar_, totalWidth_, width);
    pageV_ = height;
    pageH_ = width;
    updatingBars_ = false;
}
