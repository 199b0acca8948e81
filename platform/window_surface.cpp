#include "platform/window_surface.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/qt_internal.h"
#include "platform/surface_impl.h"

namespace platform {

struct WindowSurface::Window : QWidget {
    explicit Window(WindowSurface* owner) : owner_(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void paintEvent(QPaintEvent* event) override {
        Region exposed;
        Q(exposed) = event->region();
        owner_->Paint(exposed);
    }
    WindowSurface* owner_;
};

WindowSurface::WindowSurface(int width, int height, WindowPainter* painter)
    : window_(std::make_unique<Window>(this)), painter_(painter) {
    impl_->image = QImage(width, height, QImage::Format_RGB32);
    impl_->image.fill(0xFFFFFFFFu);
    window_->setFixedSize(width, height);
    InvalidateAll();
}

WindowSurface::~WindowSurface() {
    impl_->EndPainter();
    window_.reset();
}

void WindowSurface::Show() {
    window_->show();
}

void WindowSurface::Invalidate(const Region& region) {
    mustRedraw_.Combine(mustRedraw_, region, RegionOp::Union);
    if (!painting_) window_->update(Q(region));
}

void WindowSurface::InvalidateAll() {
    Invalidate(Region(Rect{0, 0, Width(), Height()}));
}

void WindowSurface::PixelsChanged(const Rect& rect) {
    if (painting_) return; // the paint shows everything it draws
    mustBlit_.UniteRect(rect);
    window_->update(ToQRect(rect));
}

void WindowSurface::PixelsScrolled(const Rect& rect, int dx, int dy) {
    // What was waiting to be redrawn inside the moved area moves with it.
    Region area(rect), inside, moved;
    inside.Combine(mustRedraw_, area, RegionOp::Intersect);
    moved = inside;
    moved.Offset(dx, dy);
    moved.Combine(moved, area, RegionOp::Intersect);
    mustRedraw_.Combine(mustRedraw_, inside, RegionOp::Difference);
    mustRedraw_.Combine(mustRedraw_, moved, RegionOp::Union);
}

bool WindowSurface::ScreenOffset(int* x, int* y) const {
    const QPoint p = window_->mapToGlobal(QPoint(0, 0));
    *x = p.x();
    *y = p.y();
    return true;
}

bool WindowSurface::CursorPosition(int* x, int* y) const {
    const QPoint p = window_->mapFromGlobal(QCursor::pos());
    *x = p.x();
    *y = p.y();
    return true;
}

void WindowSurface::SetUpdatesEnabled(bool enabled) {
    window_->setUpdatesEnabled(enabled);
}
bool WindowSurface::UpdatesEnabled() const {
    return window_->updatesEnabled();
}
void* WindowSurface::Widget() const {
    return window_.get();
}

void WindowSurface::Paint(const Region& exposed) {
    painting_ = true;
    if (!mustRedraw_.IsEmpty() && painter_) {
        const Region todo = mustRedraw_;
        mustRedraw_.SetEmpty();
        painter_->Redraw(this, todo);
    }
    painting_ = false;
    impl_->EndPainter();
    QPainter p(window_.get());
    QRegion show = Q(exposed).united(Q(mustBlit_));
    mustBlit_.SetEmpty();
    for (const QRect& r : show)
        p.drawImage(r, impl_->image, r);
}

} // namespace platform
