// cViewSynchronizer: the engine's one global edit listener. Edits made in
// the mirrored view (the page view that last took the drawing focus, while
// its page file has another page view) are replayed in every other page
// view of the same page file, so that they stay in step. Source windows are
// never replayed into; they catch up when the user switches modes.
//
// A view the replay cannot reach (no corresponding engine, or a text that
// has drifted to another length) is brought in step by copying the
// mirrored view's whole text, so that it never saves a text of its own.
#pragma once
#include <cstdint>

#include "engine/flow_engine.h"

#include <vector>

class PPageView;

// One step down from an engine: the element at the offset, and which of
// its nested engines (a table's cell).
struct cElementStep {
    std::uint32_t offset = 0;
    std::int32_t cell = 0;
};

// The engine a path of steps reaches from `engine`: at each step the offset
// lies inside the text and holds an element with nested text that has such
// a cell. Null on any mismatch.
cFlowEngine* FollowElementPath(cFlowEngine* engine, const std::vector<cElementStep>& path);

class cViewSynchronizer : public cEditListener {
public:
    void Listen(const cTextRange& range, const cEditNotice& notice) override;

    // The drawing focus moved to `focus` (null for none): outside a replay
    // the mirrored view becomes that view when it is a page view whose page
    // file lists another page view, else none.
    void ChooseMirroredView(PPageView* focus);
    PPageView* MirroredView() const { return mirrored_; }
    // A view going away is no longer mirrored.
    void ForgetView(const PPageView* view);

    // Raised while replaying and while a view loads a text, so that neither
    // is replayed.
    void RaiseDepth() { ++depth_; }
    void LowerDepth() { --depth_; }
    std::int32_t Depth() const { return depth_; }

private:
    // The engine of `other` that stands where `edited` stands in the
    // mirrored view, or null.
    cFlowEngine* FindCorrespondingEngine(const cFlowEngine& edited, PPageView& other) const;
    bool Replay(cFlowEngine& target, const cTextRange& range, const cEditNotice& notice) const;

    std::int32_t depth_ = 0;
    PPageView* mirrored_ = nullptr;
};

// The one instance, installed at start-up; null before and after.
cViewSynchronizer* GetViewSynchronizer();
void SetViewSynchronizer(cViewSynchronizer* synchronizer);

// Every other page view of the view's file (source windows aside) takes
// its page-wide state and change count, its own Undo cleared.
void RefreshOtherViews(PPageView& view, bool invalidate);

// Keeps the synchroniser's depth raised for a scope (nothing without one).
class cQuietEdits {
public:
    cQuietEdits();
    ~cQuietEdits();
    cQuietEdits(const cQuietEdits&) = delete;
    cQuietEdits& operator=(const cQuietEdits&) = delete;

private:
    cViewSynchronizer* synchronizer_;
};
