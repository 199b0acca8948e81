#include "dialogs/property_pane.h"

#include "platform/tool_frame.h"
#include "platform/window_surface.h"
#include "views/page_view.h"

namespace {
bool gPaneClick = false;
}

bool PaneClickFlag() { return gPaneClick; }
void SetPaneClickFlag(bool set) { gPaneClick = set; }

cPropertyPane::cPropertyPane(std::uint32_t templateId, platform::ToolFrame* frame, bool keepWhenEmpty)
    : cItemDlg(templateId), keepWhenEmpty_(keepWhenEmpty), frame_(frame) {
    platform::SetToolFramePressObserver(SetPaneClickFlag);
}

bool cPropertyPane::CreatePane() {
    if (HasWindow()) return true;
    return frame_ ? frame_->Host(PrepareDialog()) : CreateModeless();
}

void cPropertyPane::SetTarget(PPageView* view) {
    target_ = view;
    Refresh();
}

void cPropertyPane::TargetClosing(PPageView* view) {
    if (!view || view != target_) return;
    // The view is being destroyed: a field's focus loss while the pane
    // closes must apply nothing to it.
    target_ = nullptr;
    CloseOrHide();
}

void cPropertyPane::Refresh() {
    if (target_ && !Load()) CloseOrHide();
}

void cPropertyPane::CloseOrHide() {
    // While the pane's own apply runs, its frame must outlive the call.
    if (keepWhenEmpty_ || lock_ != 0) Hide();
    else EndOK();
}

void cPropertyPane::Apply(bool checkFocus, bool refocus) {
    if (lock_ < 0 || !target_) return;
    // A field left by a click into the page was committed when the click
    // activated the view; its own focus-loss report applies nothing twice.
    if (checkFocus && target_->HasKeyboardFocus()) return;
    LowerLock();
    DoApply();
    if (refocus && target_) FocusTarget();
    RaiseLock();
}

void cPropertyPane::FocusTarget() {
    if (target_)
        if (platform::WindowSurface* surface = target_->Surface()) surface->TakeFocus();
}

void cPropertyPane::Hide() {
    target_ = nullptr;
    cItemDlg::Hide();
}

void cPropertyPane::Hide2() {}

void cPropertyPane::EndOK() {
    if (frame_) frame_->RequestClose();
    else Hide();
}

bool cPropertyPane::DoUndo() {
    if (!target_) return false;
    if (target_->DoCommand(kUndoCommand, 0)) return true;
    // The view leaves Undo to its window, which holds the last action.
    PCommonWindow* frame = target_->GetParentFrame();
    return frame && frame->DoCommand(kUndoCommand, 0);
}

bool cPropertyPane::UndoEnabled() {
    if (!target_) return false;
    bool enabled = false, usesCheck = false;
    std::uint16_t mark = 0;
    unsigned char text[256] = {0};
    static_cast<void>(target_->GetCommandState(kUndoCommand, enabled, usesCheck, mark, text));  // always 0
    if (!enabled)
        if (PCommonWindow* frame = target_->GetParentFrame())
            static_cast<void>(frame->GetCommandState(kUndoCommand, enabled, usesCheck, mark, text));  // always 0
    return enabled;
}

bool cPropertyPane::OnDialogKey(platform::Dialog&, Key key) {
    switch (key) {
    case Key::Enter:
        Apply(true, true);
        return true;
    case Key::Escape:
        if (frame_) frame_->RequestClose();
        return true;
    case Key::Undo:
        static_cast<void>(DoUndo());  // without a target there is nothing to undo
        return true;
    }
    return false;
}
