// Private to platform/: how our drawing types sit on Qt's. No header outside
// platform/ includes this one.
#pragma once
#include <QImage>
#include <QRect>
#include <QRegion>

#include "platform/region.h"

namespace platform {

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

} // namespace platform
