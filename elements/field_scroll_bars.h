// The scroll bars of a text area (vertical and horizontal) and of a list
// select (vertical only). They are no child windows: they are drawn through
// the port into the page's canvas and hit-tested here, so that they scroll,
// draw offscreen and print with the page. A bar has arrow boxes of 16
// pixels at its ends, the track between and a square thumb; with nothing
// to scroll it is drawn disabled (grey arrows, no thumb).
#pragma once
#include <cstdint>

#include "toolbox/geometry.h"
#include "toolbox/region.h"

class cFlowEngine;
class cTextFieldElement;
class cTrackContext;

class cFieldScrollBars {
  public:
    // Scroll codes: the line and page steps, the thumb dropped and dragged.
    enum : std::int32_t {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
    };
    enum Which : std::int32_t { kNone = 0, kVertical = 1, kHorizontal = 2 };

    cFieldScrollBars(cTextFieldElement* owner, bool horizontal);
    cFieldScrollBars(const cFieldScrollBars&) = delete;
    cFieldScrollBars& operator=(const cFieldScrollBars&) = delete;

    // Bracket every use: the outermost pair works the rects out again from
    // the owner's bounds.
    void BeginDraw();
    void EndDraw();
    // Ranges (when asked) and positions in step with the value view; with
    // redraw the bars are drawn again.
    void Sync(bool ranges, bool redraw);
    // Draws the bars within the region (all of them without one) into the
    // current port.
    void Invalidate(RgnHandle region);
    // The bar under the point (vertical first) and its rect.
    Which HitTest(cShortPoint point, cShortRect* barRect);
    // The part of the bar under the point: a scroll code (the thumb gives
    // kThumbTrack), or -1.
    std::int32_t PartAt(Which bar, cShortPoint point);
    // False when no bar is under the point; else the press is followed in
    // the context (arrows and the track repeat on each tick while pressed;
    // the thumb drags) and the answer is true.
    bool Track(cShortPoint point, cTrackContext* context);
    // Scrolls the value view by the code's amount (16 pixels a line, the
    // text's height or width a page; to the thumb's place for the thumb).
    void ScrollField(Which bar, std::int32_t code, std::int32_t thumb);

    const cShortRect& TextRect() const { return text_; }
    void GetBarRect(Which bar, cShortRect* rect) const;
    std::int32_t Maximum(Which bar) const { return bar == kHorizontal ? hMax_ : vMax_; }
    std::int32_t Position(Which bar) const { return bar == kHorizontal ? hPos_ : vPos_; }
    bool HasHorizontal() const { return horizontal_ != 0; }
    // The thumb position the point gives along the bar.
    std::int32_t ThumbAt(Which bar, cShortPoint point);

  private:
    void ComputeRects();
    cFlowEngine* Engine() const;
    void DrawBar(Which bar) const;
    // The thumb's rect along the bar (empty when disabled).
    cShortRect ThumbRect(Which bar) const;

    cTextFieldElement* owner_;
    cShortRect text_{};
    std::int32_t nesting_ = 0;
    std::uint8_t horizontal_;
    std::int32_t vMax_ = 0, vPos_ = 0;
    std::int32_t hMax_ = 0, hPos_ = 0;
};
