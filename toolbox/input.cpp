/*
 * Gives the rest of the program the mouse, modifier keys, cursor and main window through the
 * platform layer and the application shell. Input is read from the platform's current state at
 * each call. Without a shell the window queries answer null or false.
 */
#include "toolbox/input.h"

#include "toolbox/app_services.h"

namespace {
cBusyCursor* gBusyCursor = nullptr;
} // namespace

void GetMouseEvent(cEventRecord* out) {
    const platform::InputState& input = platform::CurrentInput();
    out->message = 0;
    out->v = input.v;
    out->h = input.h;
    out->modifiers = input.modifiers;
}

std::uint16_t GetModifierKeys() {
    return platform::CurrentInput().modifiers;
}

bool IsMouseButtonDown() {
    return platform::CurrentInput().primaryDown;
}

cCursorRef LoadAppCursor(std::int32_t resourceId) {
    return resourceId;
}

void SetAppCursor(cCursorRef cursor) {
    platform::SetCursor(cursor);
}

void SetEditCursor() {
    platform::SetCursor(LoadAppCursor(kEditCursor));
}

void SetArrowCursor() {
    platform::SetCursor(platform::kCursorArrow);
}

void cBusyCursor::Begin(std::int32_t delaySixtieths) {
    if (IsShowing()) return;
    // Only a delay of exactly 60 is held back by a pressed button. The delay has no other effect:
    // the wait cursor appears at once.
    if (delaySixtieths == 60 && IsMouseButtonDown()) return;
    const cCursorRef current = platform::CurrentCursor();
    // End marks the idle state with kCursorNone, so that value is never saved here; the arrow
    // replaces it.
    saved_ = current == platform::kCursorNone ? cCursorRef{platform::kCursorArrow} : current;
    platform::SetCursor(platform::kCursorWait);
}

void cBusyCursor::End() {
    if (!IsShowing()) return;
    // A cursor that other code set in the meantime is left alone.
    if (platform::CurrentCursor() == platform::kCursorWait) platform::SetCursor(saved_);
    saved_ = platform::kCursorNone;
}

cBusyCursor* GetBusyCursor() {
    return gBusyCursor;
}
// Stores the pointer only; the previous object is neither ended nor deleted.
void SetBusyCursor(cBusyCursor* cursor) {
    gBusyCursor = cursor;
}

void* GetActiveChildFrame() {
    return GetAppShell() ? GetAppShell()->GetActiveChildFrame() : nullptr;
}
bool AppHasFocus() {
    return GetAppShell() && GetAppShell()->AppHasFocus();
}
bool ActivateMainWindow() {
    return GetAppShell() && GetAppShell()->ActivateMainWindow();
}
