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

class cTextView : public PPageView {
public:
    // SCROLLING yes shows both bars and no neither; automatic shows the
    // horizontal bar when the page is wider than the client area, and the
    // vertical one when it is taller than what that bar leaves.
    static cBarNeeds ComputeBars(std::int32_t scrolling, std::int32_t totalWidth, std::int32_t totalHeight,
                                 std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t barHeight);

    bool HasScrollBar(bool vertical) const { return vertical ? verticalBarShown_ : horizontalBarShown_; }

private:
    bool verticalBarShown_ = false;
    bool horizontalBarShown_ = false;
};
