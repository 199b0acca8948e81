// cFlowView: the on-screen face of one engine: the view rectangle in its
// port, the background, the mapping of lines to pixels (its line-metrics
// table), draw sections with the view's clip and background, the process-wide
// update counter (nothing is drawn while it is negative), and the scrolling
// arithmetic: clamping a delta to the content, auto-scrolling during drags.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/draw_section.h"
#include "engine/line_height_table.h"
#include "toolbox/color.h"
#include "toolbox/geometry.h"
#include "toolbox/region.h"

class cBackgroundTiler;
class cFlowEngine;
class cLineFormatter;
class cPort;

// The caller's record across an edit.
struct cSavedMetrics {
    std::int32_t bottom = 0;      // the larger of the lines' height and the lowest float
    std::int32_t totalHeight = 0; // the lines' total height
    cDrawSection section;
    bool excludePending = false;
    bool open = false; // a draw section was entered
};

// How far what lies below an edit moved.
std::int32_t MetricsDelta(const cSavedMetrics& saved, std::int32_t bottom, std::int32_t total);

// Process-wide drawing state (user-interface thread only).
std::int32_t GetUpdateCounter();
bool UpdatesEnabled();
// Previous flag.
bool SetRedrawEnabled(bool enabled);
bool IsRedrawEnabled();

// Inverts a rectangle so that it shows even when foreground and background
// are equal.
void InvertRectVisibly(const cShortRect& rect);

// Scrolls a port's pixels inside rect; with extend the rect first grows by
// the delta on the side the content moves to. The uncovered region goes to
// uncovered (port coordinates).
void ScrollPortArea(cPort* port, const cShortRect& rect, std::int32_t dh, std::int32_t dv,
                    bool extend, RgnHandle uncovered);

// Removes the window's pending update area from the port's clip (not while
// printing or drawing offscreen).
void ExcludePendingUpdate(cPort* port);

inline constexpr std::int32_t kAutoScrollStep = 16;
inline constexpr std::int32_t kAutoScrollSlowBand = 30;
inline constexpr std::uint32_t kAutoScrollSlowMilliseconds = 50;

class cFlowView {
  public:
    cFlowView();
    virtual ~cFlowView();
    cFlowView(const cFlowView&) = delete;
    cFlowView& operator=(const cFlowView&) = delete;

    // Binds the view and its line formatter.
    void SetEngine(cFlowEngine* engine);
    cLineFormatter& Formatter() { return *formatter_; }
    cFlowEngine* Engine() const { return engine_; }
    cLineHeightTable& Metrics() { return metrics_; }
    const cLineHeightTable& Metrics() const { return metrics_; }

    // Background.
    void SetBackColor(const cRgbColor* color);
    bool GetBackColor(cRgbColor* out) const;
    void GetBackground(cRgbColor* out) const;
    // The page's background (colour and tiled picture); not owned.
    void SetBackgroundSource(cBackgroundTiler* source) { background_ = source; }
    cBackgroundTiler* GetBackgroundSource() const { return background_; }

    // Draw sections.
    bool BeginDraw(cDrawSection* state, bool excludePending = false, RgnHandle region = nullptr);
    void EndDraw(cDrawSection* state);

    // Updates: the process-wide counter and the selection's hilite nesting
    // go down and up together.
    void SuspendUpdates();
    void ResumeUpdates();

    // Geometry.
    bool SetViewRect(const cShortRect& rect, const cLongPoint* origin = nullptr,
                     const cShortRect* margins = nullptr);
    const cShortRect& GetViewRect() const { return viewRect_; }
    void GetClipRect(cShortRect* out) const;
    void SetClipInset(std::int8_t inset) { clipInset_ = inset; }
    std::int8_t ClipInset() const { return clipInset_; }
    std::int32_t GetContentHeight() const;
    std::int32_t GetContentWidth() const;
    std::int32_t GetBottom() const;

    // Scrolling arithmetic.
    void ClampScrollDelta(cLongPoint* delta) const;
    // The delta that moves the content towards a point outside the view
    // (16 pixels an axis; within 30 pixels of the edge not before 50 ms
    // after the start tick); pins the point into the view. True when the
    // delta is not 0.
    bool AutoScrollDelta(cShortPoint* point, std::uint32_t startTick, cLongPoint* delta) const;
    // Moves the scroll position (no drawing) and sets both pending flags;
    // false for a zero delta.
    bool OffsetScroll(cLongPoint* delta);
    // OffsetScroll, then, with updates enabled, the clip rectangle's pixels
    // move and the uncovered part is drawn again.
    bool ScrollBy(cLongPoint* delta);
    // Scrolls back when the content is now smaller than view plus scroll.
    bool PinScroll();

    // Draws a region (port coordinates) again inside a draw section, the
    // pending placement first.
    void RedrawRegion(RgnHandle region, bool erase, bool offscreen, bool excludePending);
    void RedrawRange(std::int32_t firstLine, std::int32_t lastLine);
    // Draws the lines, floats and hilite of a region on the current port.
    void DrawRegion(RgnHandle region, bool erase, bool offscreen);
    // Around every edit: what the lines were, then the redraw of the changed
    // lines (what lies below moves by scrolling pixels when it can).
    void BeginEditUpdate(cSavedMetrics* saved);
    void EndEditUpdate(cSavedMetrics* saved, std::int32_t firstLine, std::int32_t lastLine,
                       bool skip);
    virtual void LinesChanged(const cSavedMetrics& saved, std::int32_t firstLine,
                              std::int32_t lastLine, bool floatsUnchanged);
    void RedrawLines(std::int32_t top, std::int32_t height, std::int32_t delta,
                     bool floatsUnchanged);
    void InvalidateCaches();
    void PlaceInlineElements(std::uint32_t fromOffset);
    void SpanViewWidth(cShortRect* rect) const;

    // Pending placement.
    bool ElementsPending() const { return elementsPending_ != 0; }
    bool FloatsPending() const { return floatsPending_ != 0; }
    void SetPending(bool floatsToo);
    void ClearPending() { elementsPending_ = floatsPending_ = 0; }

  protected:
    cFlowEngine* engine_ = nullptr;
    cLineHeightTable metrics_;
    cBackgroundTiler* background_ = nullptr;
    std::unique_ptr<cLineFormatter> formatter_;
    cShortRect viewRect_{};
    std::int8_t clipInset_ = 0;
    std::uint8_t elementsPending_ = 0;
    std::uint8_t floatsPending_ = 0;
    // Pending after scrolls alone, of a layout whose elements were placed:
    // only elements on lines in this band of the document (the clips before
    // and after the scrolls) can hold bounds, so the placement walks those
    // lines instead of the whole text.
    bool scrollBandOnly_ = false;
    std::int32_t scrollBandTop_ = 0;
    std::int32_t scrollBandBottom_ = 0;
    // The layout the last placement saw; a band is trusted only over it.
    struct cPlacedLayout {
        std::int32_t lines = -1;
        std::int32_t height = 0;
        std::uint32_t textLength = 0;
        bool operator==(const cPlacedLayout&) const = default;
    };
    cPlacedLayout placedLayout_;
    cPlacedLayout CurrentLayout() const;
    std::uint8_t customBack_ = 0;
    cRgbColor backColor_ = kUnsetColor;
};
