#include "platform/input_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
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
    case 16134: return Qt::PointingHandCursor; // over a link a click follows
    default: return Qt::ArrowCursor;
    }
}

// A 16 x 16 cursor of our own from its rows ('X' black, 'o' white), turned
// a quarter when asked.
QCursor DrawnCursor(const char* const* rows, bool turned, int hotX, int hotY) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const char c = turned ? rows[x][y] : rows[y][x];
            if (c != '.') image.setPixel(x, y, c == 'X' ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
        }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

// 16129, over a select list's mark strip: an arrow pointing left at the
// option it marks, its hot spot at the tip.
QCursor OptionMarkCursor() {
    static const char* const kRows[16] = {
        "................", "................", "................", "................",
        "....X...........", "...XX...........", "..XoXXXXXXXXX...", ".XooooooooooX...",
        "XoooooooooooX...", ".XooooooooooX...", "..XoXXXXXXXXX...", "...XX...........",
        "....X...........", "................", "................", "................",
    };
    return DrawnCursor(kRows, false, 0, 8);
}

// 16140 over a border between stacked frames (two bars with arrows up and
// down) and 16141 over one between frames side by side (the same turned a
// quarter), our own 16 x 16 shapes, the hot spot in the middle.
QCursor BorderCursor(bool across) {
    static const char* const kRows[16] = {
        ".......X........", "......XoX.......", ".....XoooX......", "....XoooooX.....",
        "......XoX.......", "XXXXXXXoXXXXXXX.", "XooooooooooooooX", "XXXXXXXXXXXXXXX.",
        "XooooooooooooooX", "XXXXXXXoXXXXXXX.", "......XoX.......", "....XoooooX.....",
        ".....XoooX......", "......XoX.......", ".......X........", "................",
    };
    return DrawnCursor(kRows, across, 7, 7);
}

// 16145, the transparency tool over a picture: an eyedropper whose tip, at
// the bottom left, is the hot spot.
QCursor EyedropperCursor() {
    static const char* const kRows[16] = {
        "............XX..", "...........XooX.", "..........XoooX.", "........XXXooX..",
        ".......XoXXXX...", "........XooX....", ".......XoXoX....", "......XoX.X.....",
        ".....XoX........", "....XoX.........", "...XoX..........", "..XoX...........",
        ".XoX............", ".XX.............", "X...............", "................",
    };
    return DrawnCursor(kRows, false, 0, 14);
}

QCursor CursorOf(CursorId cursor) {
    if (cursor == kCursorOptionMark) return OptionMarkCursor();
    if (cursor == kCursorRowBorder) return BorderCursor(false);
    if (cursor == kCursorColumnBorder) return BorderCursor(true);
    if (cursor == kCursorEyedropper) return EyedropperCursor();
    return QCursor(ShapeOf(cursor));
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
    const QCursor shape = CursorOf(cursor);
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
