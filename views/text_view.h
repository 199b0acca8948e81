// cTextView: the concrete view of page windows, source windows, frames and
// the console. It decides which scroll bars the view shows from the frame's
// SCROLLING and the size of the laid-out page.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/commands.h"
#include <functional>
#include <vector>

#include "views/page_view.h"

class CVectorFrame;
class cLineHeightTable;

// One printed page: its top and height in the page's layout pixels.
struct cPrintPage {
    std::int32_t top = 0;
    std::int32_t height = 0;
};

// Where a line taller than a page may be cut (offsets from its top, rising,
// inside the line), or none.
using cLineCuts = std::function<std::vector<std::int32_t>(std::int32_t line)>;

// The lines cut into pages of at most pageHeight; a line taller than a
// page is cut where cuts allows (a long table between its rows), else has
// a page of its own.
std::vector<cPrintPage> PaginateLines(const cLineHeightTable& metrics, std::int32_t pageHeight,
                                      const cLineCuts& cuts = nullptr);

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

inline constexpr std::uint32_t kPrintCommand = 57607;
inline constexpr std::uint32_t kPrintDirectCommand = 57608;

class cTextView : public PPageView {
public:
    cTextView();
    ~cTextView() override;

    // Makes the view's window in the frame's client area and the view's
    // engine on it, and gives the frame the view. Null (the frame gets no
    // view) when there is not enough memory.
    static cTextView* CreateInFrame(CVectorFrame& frame);
    // The view and its window, placed nowhere yet (a frame of a frame set).
    static std::unique_ptr<cTextView> CreateDetached();
    platform::WindowSurface* Surface() const override { return surface_.get(); }

    // The page's size: the bars follow it.
    void SetScrollRanges(std::int32_t width, std::int32_t height, bool redraw) override;
    void UpdateScrollBars(bool redraw) override;
    void ShowScrollBars(bool vertical, bool horizontal, bool redraw) override;
    void SetScrollPos(bool vertical, bool redraw);
    // Scrolls by amounts (pixels; positive shows what lies below or to the
    // right) as far as the bars allow; false when nothing moved.
    bool OnScrollBy(std::int32_t dh, std::int32_t dv, bool doScroll);
    void ScrollForKey(int key) override;
    // The view's own click: the page view's, then a right click's menu.
    void Click(const cMouseEvent& event) override;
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

    bool HasScrollBar(bool vertical) const override { return vertical ? verticalBarShown_ : horizontalBarShown_; }

    // The commands the window routes to the view.
    const platform::CommandMap* GetCommandMap() const override;

    // ---- Printing (text_view_print.cpp) ----
    // 57607 (withDialog) and 57608: the page laid out to the printed
    // page, cut into pages and printed; failures are shown.
    void PrintCommand(bool withDialog);
    void DrawPrintPage(const std::vector<cPrintPage>& pages, std::int32_t index, std::int32_t width,
                       std::int32_t height);
    // The row tops of a table that stands alone on the line, from the
    // line's top; empty for any other line.
    std::vector<std::int32_t> TableRowCuts(std::int32_t line) const;

protected:
    void OnSize() override;
    void OnKillFocus() override;
    void OnScroll(bool vertical, int code, std::int32_t position) override;
    void OnWheel(int dh, int dv) override;
    // The menu of a right click: the page's, an image's or a table's.
    void ContextMenu(const cMouseEvent& event);

private:
    std::unique_ptr<platform::WindowSurface> surface_;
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
