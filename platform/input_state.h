// What the program knows of the mouse, the modifier keys and the cursor at
// this moment, and the event record in which input reaches it.
//
// The input state is fed by the window surfaces from their Qt events (the
// mouse in the port coordinates of the window that saw it), so that code
// that asks "is the button still down, where is the mouse" during a drag
// reads what the last event said rather than polling the window system.
// Tests set it directly.
//
// The cursor model: one current cursor for the whole program, shown wherever
// the pointer is (an application-wide override), so that the wait cursor
// covers every window and code can ask which cursor is showing.
#pragma once
#include <cstdint>

namespace platform {

// Modifier bits of an event record.
enum : std::uint16_t {
    kModifierShift = 2,
    kModifierAlt = 4,
    kModifierControl = 8,
    kModifierRightButton = 16,
};

// Key codes that are not text.
enum : std::uint32_t {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeyLeft = 28,
    kKeyRight = 29,
    kKeyUp = 30,
    kKeyDown = 31,
    kKeyDelete = 127,
    // Keys that never come as characters, above every character byte.
    kKeyPageUp = 0x121,
    kKeyPageDown = 0x122,
    kKeyEnd = 0x123,
    kKeyHome = 0x124,
};

// Message is the character code of a key event, 0 for a mouse event.
struct EventRecord {
    std::uint32_t message = 0;
    std::int16_t v = 0;
    std::int16_t h = 0;
    std::uint16_t modifiers = 0;
};

struct InputState {
    std::int16_t h = 0;
    std::int16_t v = 0;
    bool primaryDown = false;
    bool secondaryDown = false;
    std::uint16_t modifiers = 0; // keys only: shift, alt, control
};

const InputState& CurrentInput();
void SetInputState(const InputState& state);
void SetMousePosition(std::int16_t h, std::int16_t v);
void SetMouseButtons(bool primary, bool secondary);
void SetModifierKeys(std::uint16_t modifiers);

// Saves the input state and puts it back; for tests.
class ScopedInputState {
  public:
    ScopedInputState() : saved_(CurrentInput()) {}
    ~ScopedInputState() { SetInputState(saved_); }
    ScopedInputState(const ScopedInputState&) = delete;
    ScopedInputState& operator=(const ScopedInputState&) = delete;

  private:
    InputState saved_;
};

// Cursors: the platform's shapes are negative, the program's own cursor
// resources are their resource ids.
using CursorId = std::int32_t;
enum : CursorId {
    kCursorNone = 0,
    kCursorArrow = -1,
    kCursorWait = -2,
    kCursorIBeam = -3,
    kCursorSizeAcross = -4,
    kCursorSizeDown = -5,
    kCursorSizeDiagonal = -6,
    kCursorCross = -7,
    // No cursor: typing hides it until the mouse moves.
    kCursorHidden = -8,
    // A select list's mark strip (resource 16129): a shape of our own.
    kCursorOptionMark = 16129,
    // Over a frame-set border: between stacked frames, between frames
    // side by side (shapes of our own).
    kCursorRowBorder = 16140,
    kCursorColumnBorder = 16141,
    // The transparency tool over a picture (resource 16145): our own too.
    kCursorEyedropper = 16145,
};

CursorId CurrentCursor();
void SetCursor(CursorId cursor);

// Caret blink: the time of one phase (half the system's flash period), 0
// when the caret does not blink.
std::uint32_t CaretBlinkPhase();
std::uint32_t DoubleClickTime();

} // namespace platform
