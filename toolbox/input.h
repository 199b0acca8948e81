// How the core reads the mouse and the modifier keys, sets its cursors, and
// asks the application about its windows; and cBusyCursor, the single wait
// cursor that long operations show until the next periodic tick ends it.
//
// The mouse position is in the port coordinates of the window that last saw
// the mouse (the window surfaces keep the input state up to date).
#pragma once
#include <cstdint>

#include "platform/input_state.h"

// message (a key's character code, 0 for the mouse), v, h, modifiers.
using cEventRecord = platform::EventRecord;

enum : std::uint16_t {
    kShiftKey = platform::kModifierShift,
    kAltKey = platform::kModifierAlt,
    kControlKey = platform::kModifierControl,
    kRightButton = platform::kModifierRightButton,
};

enum : std::uint32_t {
    kLeftArrowKey = platform::kKeyLeft,
    kRightArrowKey = platform::kKeyRight,
    kUpArrowKey = platform::kKeyUp,
    kDownArrowKey = platform::kKeyDown,
};

// The program's cursor resources.
enum : std::int32_t { kOptionMarkCursor = 16129, kLinkCursor = 16134, kLeftMarginCursor = 16150, kEditCursor = 16151 };

using cCursorRef = platform::CursorId;

// Message 0, the mouse position, the modifier keys.
void GetMouseEvent(cEventRecord* out);
std::uint16_t GetModifierKeys();
// The primary button (the right one when the user swapped them).
bool IsMouseButtonDown();
cCursorRef LoadAppCursor(std::int32_t resourceId);
void SetAppCursor(cCursorRef cursor);
void SetEditCursor();
void SetArrowCursor();

class cBusyCursor {
  public:
    cBusyCursor() = default;
    ~cBusyCursor() = default;
    cBusyCursor(const cBusyCursor&) = delete;
    cBusyCursor& operator=(const cBusyCursor&) = delete;

    // Shows the wait cursor at once, unless it already shows or, with a
    // delay of 60, the primary button is down (the user is dragging).
    void Begin(std::int32_t delaySixtieths);
    // Puts back the cursor the wait cursor replaced, unless other code has
    // set a cursor of its own meanwhile.
    void End();
    bool IsShowing() const { return saved_ != platform::kCursorNone; }

  private:
    cCursorRef saved_ = platform::kCursorNone;
};

cBusyCursor* GetBusyCursor();
void SetBusyCursor(cBusyCursor* cursor);

// The application's windows, through the installed shell (toolbox/
// app_services.h); with none installed there is no child frame, no focus,
// and activation does nothing.
void* GetActiveChildFrame();
bool AppHasFocus();
bool ActivateMainWindow();
