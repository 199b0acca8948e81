/*
 * Turns window messages into view operations and manages the one undoable action of the view's
 * frame. Mouse and key messages are converted to events and passed on to the view's handlers,
 * while activation and selection changes mostly set bits in pending_ that SpendTime works off
 * later. PostAction hands an action to the frame and runs it, UndoRedo reverses or repeats it, and
 * both keep the change count that marks the document as changed. Views share global state: the
 * drawing focus with its locked port, the click memory and the region being painted.
 */
#include "views/common_view.h"

#include "app/common_window.h"
#include "app/link_bar.h"
#include "engine/flow_engine.h"
#include "platform/application.h"
#include "platform/input_state.h"
#include "platform/windows.h"
#include "toolbox/error_report.h"
#include "toolbox/graphics.h"
#include "toolbox/input.h"
#include "toolbox/port.h"
#include "views/action.h"

std::int32_t CountClick(cClickMemory& memory, std::uint32_t now, std::int16_t v, std::int16_t h,
                        std::uint32_t doubleClickTime) {
    // Each press is compared with the one before it, not with the first of the series, so a slow
    // drift of up to two units per press still counts on. The unsigned subtraction stays right
    // when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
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
    // Characters above the space go on without modifiers, since the character already tells what
    // was typed. Space and control codes keep them, and a line feed becomes a carriage return so
    // that later code meets one kind of line end.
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
    ReleaseDrawFocus(this);
    // Takes effect only if the frame's action was posted by this view; the frame must not keep an
    // action whose view is gone.
    ClearLastAction(false);
    StopIdling();
}

void PCommonView::SpendTime() {
    if (pending_ == 0) return;
    if (pending_ & kPendingCloseDocument) {
        // Cleared before the call, and nothing of the view is used after it, because closing the
        // document may end the view.
        pending_ = 0;
        CloseDocument();
        return;
    }
    // The focus is looked at now, not when the bit was set: a view that lost the focus and got it
    // back before this pass goes on idling.
    const bool focus = HasKeyboardFocus();
    if (!focus && (pending_ & kPendingDeactivated)) {
        linkHover_ = false;
        StopIdling();
    }
    if (focus && (pending_ & kPendingBindPanes)) BecomeTarget();
    if (pending_ & kPendingSelection) SelectionChanged(false);
    pending_ = 0;
}

// With clearUndoAtZero a count reaching 0 also drops the action. A negative count marks the
// document changed just as a positive one does, since undoing past a save also makes it differ
// from what was saved.
void PCommonView::SetChangeCount(std::int32_t count, bool clearUndoAtZero) {
    if (count == changeCount_) return;
    if (count == 0 && clearUndoAtZero) ClearLastAction(false);
    changeCount_ = count;
    if (frame_) frame_->SetChanged(count != 0);
}

void PCommonView::SelectionChanged(bool deferred) {
    // Several deferred calls before SpendTime runs end in a single call with false.
    if (deferred) pending_ |= kPendingSelection;
}

void PCommonView::Activate() {
    pending_ |= kPendingActivated;
    // While the document asks about saving frames, panes and link bar
    // follow the view only once that is over.
    if (gSavePromptCounter != 0)
        pending_ |= kPendingBindPanes;
    else
        BecomeTarget();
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
    // Counted before Click, so that a handler can read the new count from gClickMemory.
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

// Takes over the action in every case: it is deleted here when there is no frame, otherwise given
// to the frame. A null action is reported as lack of memory, so callers can pass the result of a
// failed allocation straight on. code is the result of the action's initialisation, and any error
// there keeps Do from running.
void PCommonView::PostAction(cAction* action, ResultCode code, bool perform) {
    if (!action) code = kMemFullErr;
    if (!frame_) {
        // A view without a frame keeps no undo: the change is only made.
        if (code == kNoErr && action->Code() != kActionTyping && perform) code = action->Do();
        delete action;
        if (code != kNoErr) ReportError(code);
        return;
    }
    // Stored before it runs, so that a failure from here on can drop it through ClearLastAction.
    frame_->SetLastAction(action, this);
    if (code != kNoErr) {
        ReportError(code);
        ClearLastAction(false);
        return;
    }
    // Not cleared at zero: the action just stored is the one about to run
    // (a count of -1 after an Undo across a save reaches 0 here).
    SetChangeCount(changeCount_ + 1, false);
    // A typing action is not run here, as its keys are typed by its own AddKey.
    if (action->Code() != kActionTyping && perform) {
        FocusDraw();
        BeginBusy();
        code = action->Do();
    }
    ActionDone(code, false);
}

// done tells whether the action is in effect at the moment: true undoes it, false redoes it. The
// count follows in step, so from 0 an Undo gives -1 and the Redo after it gives 0 again.
void PCommonView::UndoRedo(bool done) {
    cAction* action = GetLastAction();
    if (!action) return;
    FocusDraw();
    BeginBusy();
    ResultCode r;
    if (done) {
        // Passing true would delete the action when the count goes from 1 to 0, just before its
        // Undo is called.
        SetChangeCount(changeCount_ - 1, false);
        r = action->Undo();
    } else {
        // Not cleared at zero: the action is about to be redone.
        SetChangeCount(changeCount_ + 1, false);
        r = action->Redo();
    }
    ActionDone(r, true);
}

// Without force only an action posted by this view is dropped; with it the frame's action goes
// whichever view posted it.
void PCommonView::ClearLastAction(bool force) {
    if (!frame_) return;
    if (force || (frame_->GetLastAction() && frame_->GetActionView() == this)) frame_->SetLastAction(nullptr, nullptr);
}

cAction* PCommonView::GetLastAction() const {
    return frame_ && frame_->GetActionView() == this ? frame_->GetLastAction() : nullptr;
}

// A failed action is dropped from the frame, so neither Undo nor Redo can run it on text it may no
// longer match.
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
    case platform::kKeyPageUp: ScrollForKey(kKeyPageUp); return;
    case platform::kKeyPageDown: ScrollForKey(kKeyPageDown); return;
    case platform::kKeyHome: ScrollForKey(kKeyHome); return;
    case platform::kKeyEnd: ScrollForKey(kKeyEnd); return;
    case platform::kKeyDelete:
        // Forward delete is passed as character 0x7F without modifiers, while the arrows below
        // keep theirs.
        HandleKeyPress(cKeyEvent{0x7F, 0, 0});
        return;
    case platform::kKeyLeft:
    case platform::kKeyRight:
    case platform::kKeyUp:
    case platform::kKeyDown:
        HandleKeyPress(cKeyEvent{code, 0, keyboardModifiers});
        return;
    default:
        // Codes above one byte that no case took are not characters and are ignored.
        if (code > 0xFF) return;
        CharacterTyped(code, keyboardModifiers);
    }
}

// The window side: messages turned into the view's operations.

void PCommonView::FocusDraw() {
    // One view at a time has its port locked for drawing. The former holder's port is unlocked
    // before the new one is locked, and a repeated call by the holder returns here, so locks do
    // not pile up.
    if (gDrawFocusView == this) return;
    cPort* port = ViewPort();
    if (gDrawFocusView)
        if (cPort* previous = gDrawFocusView->ViewPort()) previous->Unlock();
    gDrawFocusView = this;
    if (port) {
        port->Lock();
        gCurrentPort = port;
    }
}

// A null view releases whichever view holds the focus; otherwise the call counts only for the
// holder itself.
void PCommonView::ReleaseDrawFocus(PCommonView* view) {
    if (!gDrawFocusView || (view && view != gDrawFocusView)) return;
    if (cPort* port = gDrawFocusView->ViewPort()) {
        port->Unlock();
        // Another port may have been made current meanwhile, and that one is left in place.
        if (gCurrentPort == port) gCurrentPort = nullptr;
    }
    gDrawFocusView = nullptr;
}

void PCommonView::Invalidate() {
    if (platform::WindowSurface* surface = Surface()) surface->InvalidateAll();
}

void PCommonView::ScrollForKey(int key) {
    switch (key) {
    case kKeyPageUp: OnScroll(true, platform::kScrollPageUp, 0); break;
    case kKeyPageDown: OnScroll(true, platform::kScrollPageDown, 0); break;
    case kKeyEnd: OnScroll(true, platform::kScrollBottom, 0); break;
    case kKeyHome: OnScroll(true, platform::kScrollTop, 0); break;
    default: break;
    }
}

bool PCommonView::IsActiveView(bool byFocus) const {
    // The two questions can differ: a view may be the active one of its frame while the keyboard
    // focus is elsewhere, for example in the link bar.
    if (byFocus) return HasKeyboardFocus();
    return ActiveFrameView() == this;
}

void PCommonView::OnActivateView(bool active) {
    // Starts the count afresh, so that a press before the change of activation and one after it do
    // not make a double click.
    gClickMemory = {};
    if (active)
        Activate();
    else
        Deactivate();
}

void PCommonView::Redraw(platform::WindowSurface*, const platform::Region& region) {
    cPort* port = ViewPort();
    cTempRgn area;
    *area.Get() = region;
    if (port) port->RegionToLogical(area);
    // Points at the local area, so it is valid only during Draw and has to be reset before this
    // method returns.
    gPaintRegion = area;
    FocusDraw();
    Draw(area);
    gPaintRegion = nullptr;
}

void PCommonView::MouseActivate(platform::WindowSurface* surface, const platform::EventRecord& event) {
    // A click into the view commits an edited link-bar URL, before the
    // field loses the focus to the view.
    if (!(event.modifiers & (kModControl | kModShift)))
        if (cToolbarEdit* field = GetLinkBarField(); field && field->HasFocus()) field->ApplyIfModified(false);
    // The window takes the focus before it sees the press: a press that
    // brought the focus found the view inactive.
    const bool tookFocus = surface && surface->TakeFocusByClick();
    // The screen position is passed as 0, 0 here; MouseDown works it out for the press itself.
    if (tookFocus || !HasKeyboardFocus() || !IsActiveView(false))
        ActivateClick(MouseEvent(event.v, event.h, 0, 0, event.modifiers));
}

void PCommonView::MouseDown(platform::WindowSurface* surface, const platform::EventRecord& event) {
    int x = 0, y = 0;
    if (surface) surface->ScreenOffset(&x, &y);
    // v runs down and h across, so y goes with v and x with h.
    const auto screenV = static_cast<std::int16_t>(event.v + y);
    const auto screenH = static_cast<std::int16_t>(event.h + x);
    FocusDraw();
    if (event.modifiers & kModRightButton)
        RightMouseDown(event.v, event.h, screenV, screenH);
    else
        MouseDown(event.v, event.h, screenV, screenH, event.modifiers & (kModShift | kModAlt | kModControl),
                  NowMilliseconds(), platform::DoubleClickTime());
}

void PCommonView::MouseMoved(platform::WindowSurface*, const platform::EventRecord& event) {
    // While a drag is being tracked it takes the move, and the cursor shape is left to it.
    if (StepTracking(false)) return;
    AdjustCursor(event.v, event.h, MouseEvent(event.v, event.h, 0, 0, event.modifiers));
}

void PCommonView::MouseUp(platform::WindowSurface*, const platform::EventRecord&) { EndTracking(); }

void PCommonView::TrackTick(platform::WindowSurface*) { static_cast<void>(StepTracking(true)); }

void PCommonView::ModifiersChanged(platform::WindowSurface* surface, std::uint16_t modifiers) {
    int x = 0, y = 0;
    // A modifier key brings no mouse position, so the surface is asked for it. Outside the surface
    // the cursor belongs to something else and is not changed.
    if (!surface || !surface->CursorPosition(&x, &y)) return;
    if (x < 0 || y < 0 || x >= surface->Width() || y >= surface->Height()) return;
    const auto v = static_cast<std::int16_t>(y), h = static_cast<std::int16_t>(x);
    AdjustCursor(v, h, MouseEvent(v, h, 0, 0, modifiers));
}

void PCommonView::Wheel(platform::WindowSurface*, int dh, int dv) { OnWheel(dh, dv); }

void PCommonView::FocusChanged(platform::WindowSurface*, bool focused) {
    if (!focused) OnKillFocus();
}

void PCommonView::Resized(platform::WindowSurface*, int, int) { OnSize(); }

void PCommonView::ScrollAction(platform::WindowSurface*, bool vertical, int code, std::int32_t position) {
    OnScroll(vertical, code, position);
}

// Gives null when there is no application, main window or active child of the right type. The
// casts accept a null pointer and return null, so the steps need no checks between them.
PCommonView* ActiveFrameView() {
    platform::Application* app = platform::Application::Instance();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    auto* frame = main ? dynamic_cast<CVectorFrame*>(main->ActiveChild()) : nullptr;
    // A frame set's window answers with its active frame.
    if (auto* window = dynamic_cast<PCommonWindow*>(frame); window && window->GetFrameSetView())
        return window->GetActiveView();
    return frame ? dynamic_cast<PCommonView*>(frame->ClientView()) : nullptr;
}
