// The undoable frame-set changes: a split of a frame ("splt") and a moved
// border ("frsz").
#pragma once
#include <cstdint>

#include "views/action.h"

class PCommonView;
class PFramePane;
class PPageView;

inline constexpr std::uint32_t kActionSplitFrame = MakeFourCC("splt");
inline constexpr std::uint32_t kActionFrameResize = MakeFourCC("frsz");

class cSplitFrameAction : public cAction {
  public:
    // Direction 0 side by side, 1 stacked.
    cSplitFrameAction(PPageView* view, std::int32_t direction);
    ResultCode Do() override;
    ResultCode Undo() override;
    ResultCode Redo() override { return Do(); }
    PPageView* NewView() const { return newView_; }

  private:
    PPageView* view_;
    PPageView* newView_ = nullptr;
    std::int32_t direction_;
    std::int16_t savedWidth_ = 0, savedHeight_ = 0;
    double savedSize_ = 100;
    bool savedRelative_ = true;
};

class cFrameResizeAction : public cAction {
  public:
    cFrameResizeAction(PFramePane* pane, PCommonView* before, PCommonView* after, std::int32_t delta)
        : cAction(kActionFrameResize), pane_(pane), before_(before), after_(after), delta_(delta) {}
    // The border moves by the delta (it has moved already when the action
    // is posted).
    ResultCode Do() override;
    ResultCode Undo() override {
        delta_ = -delta_;
        return Do();
    }
    ResultCode Redo() override { return Undo(); }

  private:
    PFramePane* pane_;
    PCommonView* before_;
    PCommonView* after_;
    std::int32_t delta_;
};
