// cFlowSelection: the engine's selection. So far only what editing needs of
// it: the range, the highlight state and its suspension while an edit is
// under way, the remembered column of vertical moves and the time of the
// last typing. Clicks, arrow keys, the caret and the highlight drawing come
// with the view.
#pragma once
#include <cstdint>

#include "toolbox/geometry.h"

enum : std::uint8_t { kHiliteOff = 0, kHiliteShown = 1, kHiliteInactive = 2 };

class cFlowSelection {
  public:
    const cTextRange& Range() const { return range_; }
    void SetRange(const cTextRange& range) { range_ = range; }
    bool IsEmpty() const { return range_.start.offset == range_.end.offset; }

    std::uint8_t HiliteState() const { return hilite_; }
    void SetHiliteState(std::uint8_t state) { hilite_ = state; }
    // Negative while highlighting is suspended.
    std::int32_t Suspension() const { return suspension_; }
    void Suspend() { --suspension_; }
    void Resume() { ++suspension_; }

    std::int32_t Column() const { return column_; }
    void SetColumn(std::int32_t column) { column_ = column; }
    std::uint32_t LastTypingTime() const { return lastTyping_; }
    void StampTyping(std::uint32_t milliseconds) { lastTyping_ = milliseconds; }

  private:
    cTextRange range_;
    std::uint8_t hilite_ = kHiliteShown;
    std::int32_t suspension_ = 0;
    std::int32_t column_ = -1;
    std::uint32_t lastTyping_ = 0;
};
