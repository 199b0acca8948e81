#include "platform/input_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

namespace platform {

namespace {

InputState gInput;
CursorId gCursor = kCursorNone;

// The program's cursor resources, by what they show.
Qt::CursorShape ShapeOf(CursorId cursor) {
    switch (cursor) {
    case kCursorWait: return Qt::WaitCursor;
    case kCursorIBeam: return Qt::IBeamCursor;
    case kCursorSizeAcross: return Qt::SizeHorCursor;
    case kCursorSizeDown: return Qt::SizeVerCursor;
    case kCursorSizeDiagonal: return Qt::SizeFDiagCursor;
    case kCursorCross: return Qt::CrossCursor;
    case kCursorHidden: return Qt::BlankCursor;
    case 16151: return Qt::IBeamCursor;       // text editing
    case 16150: return Qt::PointingHandCursor; // left margin: select lines
    default: return Qt::ArrowCursor;
    }
}

} // namespace

const InputState& CurrentInput() {
    return gInput;
}
void SetInputState(const InputState& state) {
    gInput = state;
}
void SetMousePosition(std::int16_t h, std::int16_t v) {
    gInput.h = h;
    gInput.v = v;
}
void SetMouseButtons(bool primary, bool secondary) {
    gInput.primaryDown = primary;
    gInput.secondaryDown = secondary;
}
void SetModifierKeys(std::uint16_t modifiers) {
    gInput.modifiers = modifiers & (kModifierShift | kModifierAlt | kModifierControl);
}

CursorId CurrentCursor() {
    return gCursor;
}

void SetCursor(CursorId cursor) {
    if (cursor == gCursor) return;
    gCursor = cursor;
    if (!qGuiApp) return;
    if (cursor == kCursorNone) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor shape(ShapeOf(cursor));
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(shape);
    else
        QGuiApplication::setOverrideCursor(shape);
}

std::uint32_t CaretBlinkPhase() {
    if (!qGuiApp) return 500;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    return flash > 0 ? static_cast<std::uint32_t>(flash / 2) : 0;
}

std::uint32_t DoubleClickTime() {
    if (!qGuiApp) return 500;
    return static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

} // namespace platform
