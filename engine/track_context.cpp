/*
 * Drives a tracker step by step and keeps the draw sections that are open meanwhile. While
 * tracking goes on, Step enters the sections, runs the tracker and leaves them again, so the port
 * is free between steps; CallSuspended frees it in the same way around the callback. Finish,
 * Cancel or a tracker that is done leads to Complete, which ends the tracker, runs the queued
 * completions and closes leftover sections. Live contexts are listed so that CancelTrackingOf can
 * reach them by engine.
 */
#include "engine/track_context.h"

#include <algorithm>

#include "engine/flow_view.h"
#include "engine/run_object.h"

namespace {
// The contexts alive now, so that a dying engine can end its drag.
std::vector<cTrackContext*>& LiveContexts() {
    static std::vector<cTrackContext*> contexts;
    return contexts;
}
} // namespace

cTrackContext::cTrackContext(cTrackCallback callback) : callback_(std::move(callback)) {
    LiveContexts().push_back(this);
}

cTrackContext::~cTrackContext() {
    // A running tracker still gets its End, and waiting completions run, before the context leaves
    // the list.
    Cancel();
    auto& live = LiveContexts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void cTrackContext::Push(cFlowView* view, cDrawSection* state) {
    sections_.push_back({view, state});
}

bool cTrackContext::Pop(cDrawSection* state) {
    // Sections close in strict reverse order; a state that is not on top is refused and nothing
    // changes.
    if (sections_.empty() || sections_.back().state != state) return false;
    sections_.pop_back();
    return true;
}

void cTrackContext::LeaveSections() {
    if (left_) return;
    // Innermost first, the reverse of EnterSections; the entries stay listed so that they can be
    // entered again.
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it)
        if (it->view) it->view->EndDraw(it->state);
    left_ = true;
}

void cTrackContext::EnterSections() {
    if (!left_) return;
    left_ = false;
    for (Section& section : sections_)
        if (section.view) section.view->BeginDraw(section.state, false, nullptr);
}

bool cTrackContext::CallSuspended(FourCC notice) {
    // A nested call, or one with the sections already left, must not leave and re-enter them
    // again.
    if (inCallback_ || left_) return callback_ ? callback_(notice) : false;
    LeaveSections();
    inCallback_ = 1;
    const bool answer = callback_ ? callback_(notice) : false;
    inCallback_ = 0;
    EnterSections();
    return answer;
}

void cTrackContext::SetResult(cChangeRecord* record, cEmbeddedElement* element, std::uint8_t flag) {
    result_.reset(record);
    resultElement_ = element;
    resultFlag_ = flag;
    ++resultCount_;
}

cChangeRecord* cTrackContext::GetResult(std::uint8_t* flag) const {
    if (flag) *flag = resultFlag_;
    return result_.get();
}

std::unique_ptr<cChangeRecord> cTrackContext::TakeResult() {
    resultElement_ = nullptr;
    resultFlag_ = 0;
    return std::move(result_);
}

void cTrackContext::BeginTracking(std::unique_ptr<cTracker> tracker) {
    tracker_ = std::move(tracker);
}

void cTrackContext::AfterTracking(std::function<void()> completion) {
    if (tracker_ || finishing_)
        completions_.push_back(std::move(completion));
    else
        completion();
}

bool cTrackContext::Step(bool tick) {
    if (!tracker_ || finishing_) return false;
    EnterSections();
    const bool more = tracker_->Step(*this, tick);
    if (!more) {
        Complete(false);
        return false;
    }
    LeaveSections();
    return true;
}

// Unlike Cancel, this gives the tracker one last step before its End.
void cTrackContext::Finish() {
    if (tracker_ && !finishing_) Complete(true);
}

void cTrackContext::Cancel() {
    if (tracker_ && !finishing_) Complete(false);
}

void cTrackContext::Complete(bool lastStep) {
    // Set before anything runs, so a Step, Finish or Cancel made from End or a completion returns
    // at once.
    finishing_ = true;
    EnterSections();
    if (lastStep) tracker_->Step(*this, false);
    tracker_->End(*this);
    // Completions may queue more (an outer caller's after-code).
    for (std::size_t i = 0; i < completions_.size(); ++i) {
        // Moved out first, as a completion that queues another may move the vector's storage under
        // the running function.
        auto completion = std::move(completions_[i]);
        completion();
    }
    completions_.clear();
    // Sections the chain left open would hold the port forever.
    while (!sections_.empty()) {
        Section section = sections_.back();
        sections_.pop_back();
        if (section.view) section.view->EndDraw(section.state);
    }
    tracker_.reset();
    finishing_ = false;
}

bool cTrackContext::Involves(const cFlowEngine* engine) const {
    if (tracker_ && tracker_->Engine() == engine) return true;
    for (const Section& section : sections_)
        if (section.view && section.view->Engine() == engine) return true;
    return false;
}

void CancelTrackingOf(const cFlowEngine* engine) {
    // Cancelling may destroy nothing, but copy: completions can create contexts.
    const std::vector<cTrackContext*> live = LiveContexts();
    for (cTrackContext* context : live)
        if (context->Involves(engine)) context->Cancel();
}
