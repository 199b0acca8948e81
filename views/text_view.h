// cTextView: the concrete view of page windows, source windows, frames and
// the console. It decides which scroll bars the view shows from the frame's
// SCROLLING and the size of the laid-out page.
#pragma once
#include <cstdint>

#include "views/page_view.h"

struct cBarNeeds {
    bool vertical = false;
    bool horizontal = false;
    bool operator==(const cBarNeeds&) const = default;
};

// What the view asks of one scroll bar.
struct cScrollBarState {
    bool shown = false;
    bool enabled = false;
    std::int32_t maximum = 0;  // the range is 0 to maximum
    std::int32_t page = 0;
    std::int32_t position = 0;
};

// The width of a vertical bar and the height of a horizontal one.
inline constexpr std::int32_t kScrollBarThickness = 16;
inline constexpr std::int32_t kScrollLine = 16;

class cTextView : public PPageView {
public:
    // The page's size: the bars follow it.
    void SetScrollRanges(std::int32_t width, std::int32_t height, bool redraw);
    // The window's client area with no bars; none (negative) hides both.
    void SetClientSize(std::int32_t width, std::int32_t height) {
        clientWidth_ = width;
        clientHeight_ = height;
    }
    void UpdateBars(bool redraw);
    const cScrollBarState& Bar(bool vertical) const { return vertical ? vbar_ : hbar_; }
    std::int32_t PageScroll(bool vertical) const { return vertical ? pageV_ : pageH_; }

    // SCROLLING yes shows both bars and no neither; automatic shows the
    // horizontal bar when the page is wider than the client area, and the
    // vertical one when it is taller than what that bar leaves.
    static cBarNeeds ComputeBars(std::int32_t scrolling, std::int32_t totalWidth, std::int32_t totalHeight,
                                 std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t barHeight);

    bool HasScrollBar(bool vertical) const { return vertical ? verticalBarShown_ : horizontalBarShown_; }

private:
    std::int32_t totalWidth_ = 0;
    std::int32_t totalHeight_ = 0;
    std::int32_t clientWidth_ = -1;
    std::int32_t clientHeight_ = -1;
    std::int32_t pageH_ = 0;
    std::int32_t pageV_ = 0;
    cScrollBarState vbar_;
    cScrollBarState hbar_;
    bool updatingBars_ = false;
    bool verticalBarShown_ = false;
    bool horizontalBarShown_ = false;
};
