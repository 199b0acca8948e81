#include "views/common_view.h"

#include "app/common_window.h"
#include "platform/input_state.h"
#include "toolbox/error_report.h"
#include "toolbox/input.h"
#include "views/action.h"

std::int32_t CountClick(cClickMemory& memory, std::uint32_t now, std::int16_t v, std::int16_t h,
                        std::uint32_t doubleClickTime) {
    const int dv = v - memory.v;
    const int dh = h - memory.h;
    if (memory.count == 0 || now - memory.time > doubleClickTime || dv > 2 || dv < -2 || dh > 2 || dh < -2)
        memory.count = 1;
    else
        ++memory.count;
    memory.time = now;
    memory.v = v;
    memory.h = h;
    return memory.count;
}

cKeyEvent TranslateCharacter(std::uint32_t character, std::uint16_t keyboardModifiers) {
    cKeyEvent event;
    if (character > 32) {
        event.character = character;
        return event;
    }
    event.character = character == 10 ? 13 : character;
    event.modifiers = keyboardModifiers;
    return event;
}

PCommonView::PCommonView() : viewFlags_(gNextViewFlags) { StartIdling(); }

PCommonView::~PCommonView() {
    ClearLastAction(false);
    StopIdling();
}

void PCommonView::SpendTime() {
    if (pending_ == 0) return;
    if (pending_ & kPendingCloseDocument) {
        pending_ = 0;
        CloseDocument();
        return;
    }
    const bool focus = HasKeyboardFocus();
    if (!focus && (pending_ & kPendingDeactivated)) {
        linkHover_ = false;
        StopIdling();
    }
    if (pending_ & kPendingSelection) SelectionChanged(false);
    pending_ = 0;
}

void PCommonView::SetChangeCount(std::int32_t count, bool clearUndoAtZero) {
    if (count == changeCount_) return;
    if (count == 0 && clearUndoAtZero) ClearLastAction(false);
    changeCount_ = count;
    if (frame_) frame_->SetChanged(count != 0);
}

void PCommonView::SelectionChanged(bool deferred) {
    if (deferred) pending_ |= kPendingSelection;
}

void PCommonView::Activate() {
    pending_ |= kPendingActivated;
    StartIdling();
}

void PCommonView::Deactivate() { pending_ |= kPendingDeactivated; }

cMouseEvent PCommonView::MouseEvent(std::int16_t v, std::int16_t h, std::int16_t screenV, std::int16_t screenH,
                                    std::uint16_t modifiers) const {
    std::int16_t originV, originH;
    PortOrigin(originV, originH);
    cMouseEvent event;
    event.v = static_cast<std::int16_t>(v + originV);
    event.h = static_cast<std::int16_t>(h + originH);
    event.screenV = screenV;
    event.screenH = screenH;
    event.modifiers = modifiers;
    return event;
}

void PCommonView::MouseDown(std::int16_t v, std::int16_t h, std::int16_t screenV, std::int16_t screenH,
                            std::uint16_t modifiers, std::uint32_t now, std::uint32_t doubleClickTime) {
    const cMouseEvent event = MouseEvent(v, h, screenV, screenH, modifiers);
    CountClick(gClickMemory, now, event.v, event.h, doubleClickTime);
    Click(event);
}

void PCommonView::RightMouseDown(std::int16_t v, std::int16_t h, std::int16_t screenV, std::int16_t screenH) {
    gClickMemory.time = 0;
    gClickMemory.count = 0;  // the next left press is a first click whatever the clock says
    Click(MouseEvent(v, h, screenV, screenH, kModRightButton));
}

namespace {

void BeginBusy() {
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(60);
}

} // namespace

void PCommonView::PostAction(cAction* action, ResultCode code, bool perform) {
    if (!action) code = kMemFullErr;
    if (!frame_) {
        // A view without a frame keeps no undo: the change is only made.
        if (code == kNoErr && action->Code() != kActionTyping && perform) code = action->Do();
        delete action;
        if (code != kNoErr) ReportError(code);
        return;
    }
    frame_->SetLastAction(action, this);
    if (code != kNoErr) {
        ReportError(code);
        ClearLastAction(false);
        return;
    }
    // Not cleared at zero: the action just stored is the one about to run
    // (a count of -1 after an Undo across a save reaches 0 here).
    SetChangeCount(changeCount_ + 1, false);
    if (action->Code() != kActionTyping && perform) {
        BeginBusy();
        code = action->Do();
    }
    ActionDone(code, false);
}

void PCommonView::UndoRedo(bool done) {
    cAction* action = GetLastAction();
    if (!action) return;
    BeginBusy();
    ResultCode r;
    if (done) {
        SetChangeCount(changeCount_ - 1, false);
        r = action->Undo();
    } else {
        // Not cleared at zero: the action is about to be redone.
        SetChangeCount(changeCount_ + 1, false);
        r = action->Redo();
    }
    ActionDone(r, true);
}

void PCommonView::ClearLastAction(bool force) {
    if (!frame_) return;
    if (force || (frame_->GetLastAction() && frame_->GetActionView() == this)) frame_->SetLastAction(nullptr, nullptr);
}

cAction* PCommonView::GetLastAction() const {
    return frame_ && frame_->GetActionView() == this ? frame_->GetLastAction() : nullptr;
}

void PCommonView::ActionDone(ResultCode code, bool) {
    if (code == kNoErr) return;
    ReportError(code);
    ClearLastAction(false);
}

void PCommonView::WindowKey(std::uint32_t code, std::uint16_t keyboardModifiers) {
    // What a key runs may throw a code (a command it starts): it is shown
    // here, once, and the next key is handled as usual.
    try {
        DispatchKey(code, keyboardModifiers);
    } catch (ResultCode thrown) {
        ReportError(thrown);
    }
}

void PCommonView::DispatchKey(std::uint32_t code, std::uint16_t keyboardModifiers) {
    switch (code) {
    case platform::kKeyPageUp:
    case platform::kKeyPageDown:
    case platform::kKeyHome:
    case platform::kKeyEnd:
        ScrollForKey(code);
        return;
    case platform::kKeyDelete:
        HandleKeyPress(cKeyEvent{0x7F, 0, 0});
        return;
    case platform::kKeyLeft:
    case platform::kKeyRight:
    case platform::kKeyUp:
    case platform::kKeyDown:
        HandleKeyPress(cKeyEvent{code, 0, keyboardModifiers});
        return;
    default:
        if (code > 0xFF) return;
        CharacterTyped(code, keyboardModifiers);
    }
}
