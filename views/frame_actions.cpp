/*
 * Carries out frame splits and border moves as actions that can be undone and redone. A split
 * records the frame's size when it is constructed, Do makes the new view, and Undo removes that
 * view and restores the recorded size. A border move needs only a signed delta.
 */
#include "views/frame_actions.h"

#include <new>

#include "app/html_doc.h"
#include "toolbox/error_report.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

cSplitFrameAction::cSplitFrameAction(PPageView* view, std::int32_t direction)
    : cAction(kActionSplitFrame), view_(view), direction_(direction) {
    // The sizes must be read here, before Do runs, because the split changes them.
    if (!view) return;
    view->GetFrameSize(savedSize_, savedRelative_);
    if (PFramePane* pane = PFramePane::PaneOf(view))
        if (platform::FrameWindow* window = pane->ChildWindowOf(view)) {
            const platform::Rect r = window->WindowRect();
            savedWidth_ = static_cast<std::int16_t>(r.Width());
            savedHeight_ = static_cast<std::int16_t>(r.Height());
        }
}

ResultCode cSplitFrameAction::Do() {
    PFramePane* pane = PFramePane::PaneOf(view_);
    newView_ = pane ? pane->SplitFrame(view_, direction_) : nullptr;
    if (newView_) {
        MakeFrameActive(newView_, true);
        newView_->SelectionChanged(false);
    }
    return kNoErr;
}

ResultCode cSplitFrameAction::Undo() {
    // The new view leads to the pane that holds the split; the pointer is cleared once that view
    // is removed, and Redo sets it again through Do.
    PFramePane* pane = PFramePane::PaneOf(newView_);
    if (!pane) return kNoErr;
    const PCommonView* removed = pane->RemoveChild(newView_, false);
    newView_ = nullptr;
    view_->SetFrameSize(savedSize_, savedRelative_);
    // A nested pane that collapsed left the view where the pane stood.
    if (removed == pane) {
    } else if (savedRelative_) {
        pane->OnChildMoved();
    } else {
        // Direction 0 divided the width, so the saved width is restored; direction 1 restores the
        // height.
        pane->ResizeChildTo(view_, direction_ == 0 ? savedWidth_ : savedHeight_);
    }
    // The holder is looked up afresh, since a collapse leaves the view in a different pane.
    if (PFramePane* holder = PFramePane::PaneOf(view_)) holder->Window()->Invalidate();
    return kNoErr;
}

ResultCode cFrameResizeAction::Do() {
    if (!pane_) return kNoErr;
    // With a delta of 15, Undo flips it and moves by -15, then Redo flips it back to 15.
    pane_->MoveBorder(before_, after_, delta_, false);
    pane_->Window()->Invalidate();
    pane_->RedrawAllFrames();
    return kNoErr;
}

void PPageView::SplitFrameCommand(bool stacked) {
    auto* document = dynamic_cast<PHtmlDoc*>(Document());
    if (!document || !PFramePane::PaneOf(this)) return;
    auto* action = new (std::nothrow) cSplitFrameAction(this, stacked ? 1 : 0);
    if (!action) {
        ReportError(kMemFullErr);
        return;
    }
    document->PostAction(action, true);
}
