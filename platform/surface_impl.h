// Private to platform/: what a Surface holds on Qt. At most one QPainter is
// open on a surface; every device context on it shares that painter and
// applies its own state before each use.
#pragma once
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/surface.h"

namespace platform {

struct Surface::Impl {
    QImage image;
    std::unique_ptr<QPainter> painter;
    int contexts = 0;
    // A printer's page: the painter is the print job's, open on the printer
    // for the whole job, and fills and pictures go to it as well as to the
    // image (which keeps what reads pixels back working).
    QPainter* printer = nullptr;

    QPainter* Painter() {
        if (printer) return printer;
        if (!painter) {
            painter = std::make_unique<QPainter>();
            if (!painter->begin(&image)) {
                painter.reset();
                return nullptr;
            }
        }
        return painter.get();
    }
    void EndPainter() {
        if (painter) painter->end();
        painter.reset();
    }
};

} // namespace platform
