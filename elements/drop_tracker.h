// cDropTracker: the feedback of a drag over a page. It finds the engine and
// the position under the pointer (a table cell's nested engine too), decides
// whether the drag can be dropped there, and draws the drop caret, a
// two-pixel bar that drawing again removes. It lives in elements/ because
// the engine under the pointer is found through the flow hosts.
#pragma once
#include <cstdint>

#include "engine/engine_drag.h"
#include "toolbox/drag_ref.h"
#include "toolbox/geometry.h"

class cEmbeddedElement;
class cFlowEngine;

inline constexpr std::uint32_t kDropInSelection = 1;  // target flag: inside the target's own selection

class cDropTracker {
  public:
    // The source host, engine and range are those the drag started from in
    // this program (null and empty otherwise).
    cDropTracker(cDragRef* drag, cFlowEngine* topEngine, void* sourceHost, cFlowEngine* sourceEngine,
                 const cTextRange& sourceRange);
    // Removes the drop caret.
    virtual ~cDropTracker();
    cDropTracker(const cDropTracker&) = delete;
    cDropTracker& operator=(const cDropTracker&) = delete;

    // kTrackEnter, kTrackInWindow or kTrackLeave; true only for a target
    // found in the window.
    bool Track(std::int16_t message);
    bool TrackInWindow();
    bool FindDropPosition(cShortPoint point, cEmbeddedElement** element, cFlowEngine** engine, cTextPos* position,
                          std::uint32_t* flags);
    void SetTarget(cEmbeddedElement* element, cFlowEngine* engine, const cTextPos& position, std::uint32_t flags);
    void ClearTarget();
    void MoveDropCaret(const cTextPos& position);
    // Draws the bar at the position (an offset of kNoDropCaret draws nothing).
    void DrawDropCaret(const cTextPos& position);

    virtual bool CanAccept(std::uint32_t item, cFlowEngine* engine, std::uint32_t flags);
    // The page view knows where its window is; without a source host the
    // drag came from elsewhere and is never over its source.
    virtual bool HasLeftSource() { return sourceHost_ == nullptr; }
    virtual bool IsOverSource() { return sourceHost_ != nullptr; }

    static constexpr std::uint32_t kNoDropCaret = 0xFFFFFFFFu;

    cEmbeddedElement* TargetElement() const { return targetElement_; }
    cFlowEngine* TargetEngine() const { return targetEngine_; }
    std::uint32_t TargetFlags() const { return targetFlags_; }
    const cTextPos& DropCaret() const { return caret_; }
    bool EnteredElsewhere() const { return enteredElsewhere_; }

  private:
    cDragRef* drag_;
    cFlowEngine* topEngine_;
    void* sourceHost_;
    cFlowEngine* sourceEngine_;
    cTextRange sourceRange_;
    cEmbeddedElement* targetElement_ = nullptr;
    cFlowEngine* targetEngine_ = nullptr;
    bool enteredElsewhere_ = false;
    std::uint32_t targetFlags_ = 0;
    cTextPos targetPosition_{kNoDropCaret, 0};
    cTextPos caret_{kNoDropCaret, 0};
    std::int32_t hiddenHilite_ = -1;
};
