#include "views/common_view.h"

#include "app/common_window.h"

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

PCommonView::~PCommonView() { StopIdling(); }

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

void PCommonView::SetChangeCount(std::int32_t count, bool) {
    if (count == changeCount_) return;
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
