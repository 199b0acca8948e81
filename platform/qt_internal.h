// Private to platform/: how our drawing types sit on Qt's. No header outside
// platform/ includes this one.
#pragma once
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <Qt>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cstdint>

#include "platform/input_state.h"
#include "platform/region.h"

namespace platform {

// The window a modal box or file dialog opens over: the active one, but
// never a splash screen, which goes by itself and would take the box, a
// child of it, with it.
inline QWidget* DialogOwnerWindow() {
    QWidget* owner = QApplication::activeWindow();
    while (owner && owner->windowType() == Qt::SplashScreen)
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    return owner;
}

struct Region::Data {
    QRegion region;
};

inline QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline Rect FromQRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
inline QRegion& Q(Region& r) {
    return r.data().region;
}
inline const QRegion& Q(const Region& r) {
    return r.data().region;
}

// Qt's modifier keys as the event records carry them.
inline std::uint16_t KeyModifiersOf(Qt::KeyboardModifiers m) {
    std::uint16_t out = 0;
    if (m & Qt::ShiftModifier) out |= kModifierShift;
    if (m & Qt::AltModifier) out |= kModifierAlt;
    if (m & Qt::ControlModifier) out |= kModifierControl;
    return out;
}

// The record of a mouse event (window coordinates), the input state
// brought up to date with it.
EventRecord MouseRecordOf(const QMouseEvent* event);

inline std::int16_t ClampToShort(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32767, 32767));
}

} // namespace platform
