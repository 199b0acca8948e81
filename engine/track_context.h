// cTrackContext: the conversation between the host that started a mouse
// click (a page view, a form field) and the engine code tracking the drag.
// It remembers the draw sections the engine code holds open, closes them all
// while a host callback runs and reopens them afterwards, and keeps the
// change record a resize leaves for the host to apply as an undoable action.
//
// Drags are event-driven: instead of polling the button in a loop, the code
// that would loop hands the context a cTracker (the loop's body as Step, the
// code after the loop as End) and returns; each caller on the way back
// queues what it would have run after its call returned as a completion.
// The host lives on in the event loop: it feeds Step from mouse moves and
// from its periodic tick, and on release runs the last Step, End and the
// completions, in the order the callers would have run them. At each return
// to the event loop every open draw section is left, last first, and they
// are entered again in push order before the next step, as CallSuspended
// does around a callback. The context lives on the heap, owned by the host
// for the whole drag; destroying the engine cancels the drag first.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/draw_section.h"
#include "toolbox/fourcc.h"

class cChangeRecord;
class cEmbeddedElement;
class cFlowEngine;
class cFlowView;
class cTrackContext;

// Notices to the host.
inline constexpr FourCC kNoticeBounds = MakeFourCC("bnds");
inline constexpr FourCC kNoticeScrolled = MakeFourCC("scrl");
inline constexpr FourCC kNoticeCheckScroll = MakeFourCC("cksl");
inline constexpr FourCC kNoticeResized = MakeFourCC("rsiz");

// True ends the tracking.
using cTrackCallback = std::function<bool(FourCC notice)>;

class cTracker {
  public:
    virtual ~cTracker() = default;
    // One pass of the polling loop's body. A mouse move steps with tick
    // false (extend the selection or the outline only); the host's periodic
    // tick steps with tick true, and only it auto-scrolls. False ends the
    // loop.
    virtual bool Step(cTrackContext& context, bool tick) = 0;
    // The code after the loop.
    virtual void End(cTrackContext& context) = 0;
    // The engine whose text the drag runs in.
    virtual cFlowEngine* Engine() const = 0;
};

class cTrackContext {
  public:
    explicit cTrackContext(cTrackCallback callback);
    ~cTrackContext();
    cTrackContext(const cTrackContext&) = delete;
    cTrackContext& operator=(const cTrackContext&) = delete;

    // A draw section just entered on a view; the state stays the caller's
    // and must live until it is popped.
    void Push(cFlowView* view, cDrawSection* state);
    // Forgets the last section; false (nothing popped) when the state is not
    // the one pushed last.
    bool Pop(cDrawSection* state);
    std::int32_t SectionCount() const { return static_cast<std::int32_t>(sections_.size()); }

    // Runs the callback with every open section closed; its answer.
    bool CallSuspended(FourCC notice);
    bool InCallback() const { return inCallback_ != 0; }

    // The undo record an element leaves (owned by the context until taken).
    void SetResult(cChangeRecord* record, cEmbeddedElement* element, std::uint8_t flag);
    cChangeRecord* GetResult(std::uint8_t* flag) const;
    cEmbeddedElement* GetResultElement() const { return resultElement_; }
    std::unique_ptr<cChangeRecord> TakeResult();
    std::int32_t ResultCount() const { return resultCount_; }

    // Event-driven tracking.
    void BeginTracking(std::unique_ptr<cTracker> tracker);
    bool IsTracking() const { return tracker_ != nullptr; }
    cTracker* Tracker() const { return tracker_.get(); }
    // Hands the running tracker to a caller that wraps it in its own.
    std::unique_ptr<cTracker> TakeTracker() { return std::move(tracker_); }
    // Runs now when no drag is being tracked, else after End.
    void AfterTracking(std::function<void()> completion);
    void LeaveSections();
    void EnterSections();
    bool SectionsLeft() const { return left_; }
    // Called by the host with the sections left: enters them, steps, leaves
    // them again. A step that ends the loop finishes the drag. False once
    // the drag is over.
    bool Step(bool tick);
    // The release: the last step, End and the completions.
    void Finish();
    // The drag ends now, without a last step (the engine or view is going).
    void Cancel();
    // Whether the drag involves an engine (its tracker or an open section).
    bool Involves(const cFlowEngine* engine) const;

  private:
    struct Section {
        cFlowView* view;
        cDrawSection* state;
    };
    void Complete(bool lastStep);

    cTrackCallback callback_;
    std::vector<Section> sections_;
    std::uint8_t inCallback_ = 0;
    bool left_ = false;
    bool finishing_ = false;
    std::unique_ptr<cChangeRecord> result_;
    cEmbeddedElement* resultElement_ = nullptr;
    std::uint8_t resultFlag_ = 0;
    std::int32_t resultCount_ = 0;
    std::unique_ptr<cTracker> tracker_;
    std::vector<std::function<void()>> completions_;
};

// Cancels every drag that involves the engine (called as it is destroyed).
void CancelTrackingOf(const cFlowEngine* engine);
