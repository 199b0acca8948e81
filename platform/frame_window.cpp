/*
 * Wraps Qt widgets as the panes and edges of a frame layout. Each FrameWindow writes its own
 * address into a property of its widget, and Parent and WindowAt read it from Qt's widget tree to
 * get back to FrameWindow objects. Pane widgets turn mouse, paint and resize events into calls on
 * FrameWindowEvents. Windows made without a parent sit under a hidden parking window. Deleting a
 * Qt parent deletes its child widgets too, so a FrameWindow can outlive its widget, which is why
 * methods test the pointer before using it.
 */
#include "platform/frame_window.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

#include "platform/guard.h"
#include "platform/qt_internal.h"
#include "platform/window_surface.h"
#include "platform/windows.h"

namespace platform {

namespace {

int ClampExtent(int value) { return std::clamp(value, 0, 32767); }


// Windows taken out of a tree wait here, hidden, until they are destroyed
// or put back.
QWidget* ParkingWindow() {
    // Made on first use, and again if it has been destroyed. It gives parked widgets a parent, as
    // a parentless widget would be a window of its own.
    static QPointer<QWidget> parking;
    if (!parking) {
        parking = new QWidget;
        parking->setAttribute(Qt::WA_DontShowOnScreen);
        parking->resize(64, 64);
    }
    return parking.data();
}

constexpr const char* kOwnerProperty = "quilletFrameWindow";

class PaneWidget;

class QtFramePainter final : public FramePainter {
  public:
    explicit QtFramePainter(QPainter& painter) : painter_(painter) {}
    void Fill(const Rect& rect, std::uint32_t rgb) override {
        if (rect.IsEmpty()) return;
        painter_.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), QColor::fromRgb(rgb));
    }

  private:
    QPainter& painter_;
};

} // namespace

struct FrameWindow::Impl {
    FrameWindow* owner = nullptr;
    FrameWindowEvents* events = nullptr;
    QPointer<QWidget> widget;
    WindowSurface* surface = nullptr; // an edge's
    // Set by FillChild; marks where Origin stops and which pane reports resizes.
    bool root = false;
};

namespace {

class PaneWidget : public QWidget {
  public:
    explicit PaneWidget(FrameWindow::Impl* impl, QWidget* parent) : QWidget(parent), impl_(impl) {
        // Qt will not clear the background for this widget, so paintEvent has to cover the whole
        // of it; hence its grey fill before PanePaint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        // A click on the pane never gives it the focus: the frames keep it.
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const EventRecord record = MouseRecordOf(event);
        if (impl_->events) Guarded([&] { impl_->events->PaneMouseDown(record); });
    }
    // Qt sends the second press of a quick pair as a double click; handing it on keeps the second
    // release paired with a press.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        const EventRecord record = MouseRecordOf(event);
        if (impl_->events) Guarded([&] { impl_->events->PaneMouseMoved(record); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const EventRecord record = MouseRecordOf(event);
        if (impl_->events) Guarded([&] { impl_->events->PaneMouseUp(record); });
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(192, 192, 192));
        QtFramePainter painter(p);
        if (impl_->events) Guarded([&] { impl_->events->PanePaint(painter); });
    }
    void resizeEvent(QResizeEvent* event) override {
        // Only the pane filling a window reports changes. An event without a valid old size is a
        // first layout, not a change.
        if (!impl_->root || !impl_->events || !event->oldSize().isValid()) return;
        const int dw = event->size().width() - event->oldSize().width();
        const int dh = event->size().height() - event->oldSize().height();
        if (dw != 0 || dh != 0) Guarded([&] { impl_->events->PaneResized(dw, dh); });
    }

  private:
    FrameWindow::Impl* impl_;
};

// The sunken edge: a dark outer line and a darker inner one at the top and
// left, white and light grey at the bottom and right.
class EdgeWidget : public QWidget {
  public:
    EdgeWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void Layout() {
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                widget->setGeometry(kFrameEdgeWidth, kFrameEdgeWidth, std::max(1, width() - 2 * kFrameEdgeWidth),
                                    std::max(1, height() - 2 * kFrameEdgeWidth));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width(), h = height();
        auto frame = [&](int inset, QColor topLeft, QColor bottomRight) {
            // Inclusive coordinates: a width of 10 at inset 1 runs from 1 to 8. The bottom and
            // right lines are drawn second and so own the top right and bottom left corners.
            const int l = inset, t = inset, r = w - 1 - inset, b = h - 1 - inset;
            if (r < l || b < t) return;
            p.fillRect(QRect(l, t, r - l + 1, 1), topLeft);
            p.fillRect(QRect(l, t, 1, b - t + 1), topLeft);
            p.fillRect(QRect(l, b, r - l + 1, 1), bottomRight);
            p.fillRect(QRect(r, t, 1, b - t + 1), bottomRight);
        };
        frame(0, QColor(128, 128, 128), QColor(255, 255, 255));
        frame(1, QColor(64, 64, 64), QColor(192, 192, 192));
    }
    void resizeEvent(QResizeEvent*) override { Layout(); }
};

QWidget* ParentWidget(FrameWindow* parent) {
    return parent ? static_cast<QWidget*>(parent->Widget()) : ParkingWindow();
}

} // namespace

// The widget must already be in the Impl when it arrives here.
FrameWindow::FrameWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->owner = this;
    impl_->widget->setProperty(kOwnerProperty, QVariant::fromValue(static_cast<void*>(this)));
}

FrameWindow::~FrameWindow() {
    // A pane's widget holds a plain pointer to the Impl, so it has to go before the impl_ member
    // does.
    if (impl_->widget) delete impl_->widget.data();
}

std::unique_ptr<FrameWindow> FrameWindow::MakePane(FrameWindowEvents* events, FrameWindow* parent) {
    auto impl = std::make_unique<Impl>();
    impl->events = events;
    auto* widget = new PaneWidget(impl.get(), ParentWidget(parent));
    widget->setGeometry(0, 0, 64, 64);
    widget->hide();
    impl->widget = widget;
    return std::unique_ptr<FrameWindow>(new FrameWindow(std::move(impl)));
}

std::unique_ptr<FrameWindow> FrameWindow::MakeFrameEdge(WindowSurface& surface, FrameWindow* parent) {
    auto impl = std::make_unique<Impl>();
    auto* widget = new EdgeWidget(ParentWidget(parent));
    widget->setGeometry(0, 0, 64, 64);
    impl->widget = widget;
    impl->surface = &surface;
    surface.PlaceInWidget(widget);
    // Sizes the children the edge has now, so the surface must already be placed.
    widget->Layout();
    widget->show();
    return std::unique_ptr<FrameWindow>(new FrameWindow(std::move(impl)));
}

void FrameWindow::FillChild(ChildWindow& child) {
    auto* sub = static_cast<QMdiSubWindow*>(child.Widget());
    if (!sub || !impl_->widget) return;
    const QSize size = sub->widget() ? sub->widget()->size() : QSize(64, 64);
    // setWidget lets go of the current content without deleting it, so it is remembered here to be
    // parked below.
    QWidget* old = sub->widget();
    impl_->widget->setParent(nullptr);
    impl_->widget->resize(size);
    sub->setWidget(impl_->widget.data());
    // What filled the client area waits in the parking window until the
    // tree takes it.
    if (old && !old->parentWidget()) old->setParent(ParkingWindow());
    impl_->widget->show();
    // Set last, so that on a first call the resizing above is not reported through PaneResized.
    impl_->root = true;
}

void FrameWindow::SetParent(FrameWindow* parent) {
    if (!impl_->widget) return;
    // Qt's setParent hides a widget and moves it to the new parent's corner, so place and
    // visibility are saved and restored. isHidden looks at the widget's own state, so one under an
    // unseen ancestor still counts as shown.
    const QRect geometry = impl_->widget->geometry();
    const bool shown = !impl_->widget->isHidden();
    impl_->widget->setParent(ParentWidget(parent));
    impl_->widget->setGeometry(geometry);
    impl_->widget->setVisible(shown);
}

FrameWindow* FrameWindow::Parent() const {
    if (!impl_->widget) return nullptr;
    QWidget* parent = impl_->widget->parentWidget();
    if (!parent) return nullptr;
    return static_cast<FrameWindow*>(parent->property(kOwnerProperty).value<void*>());
}

Rect FrameWindow::WindowRect() const {
    if (!impl_->widget) return {};
    const QRect r = impl_->widget->geometry();
    // QRect's own right() is left + width - 1; here right and bottom lie just past the last pixel,
    // so 10 wide at 5 ends at 15.
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Adds up positions within each parent until the root pane, whose own position is left out. A pane
// at (4, 30) in an edge at (100, 0) in the root gives (104, 30); the root itself gives (0, 0).
void FrameWindow::Origin(int* x, int* y) const {
    int ox = 0, oy = 0;
    for (const FrameWindow* window = this; window && window->impl_->widget; window = window->Parent()) {
        if (window->impl_->root) break;
        ox += window->impl_->widget->x();
        oy += window->impl_->widget->y();
    }
    *x = ox;
    *y = oy;
}

void FrameWindow::Move(int x, int y) {
    if (impl_->widget) impl_->widget->move(std::clamp(x, -32767, 32767), std::clamp(y, -32767, 32767));
}

void FrameWindow::Resize(int width, int height) {
    if (impl_->widget) impl_->widget->resize(ClampExtent(width), ClampExtent(height));
}

void FrameWindow::Show(bool shown) {
    if (impl_->widget) impl_->widget->setVisible(shown);
}

bool FrameWindow::IsShown() const { return impl_->widget && !impl_->widget->isHidden(); }

void FrameWindow::SetUpdatesEnabled(bool enabled) {
    if (impl_->widget) impl_->widget->setUpdatesEnabled(enabled);
}

bool FrameWindow::UpdatesEnabled() const { return impl_->widget && impl_->widget->updatesEnabled(); }

void FrameWindow::Invalidate() {
    if (impl_->widget) impl_->widget->update();
}

void FrameWindow::UpdateNow() {
    // Paints before returning, while Invalidate leaves it to the event loop, where requests are
    // merged.
    if (impl_->widget) impl_->widget->repaint();
}

void FrameWindow::CursorPosition(int* x, int* y) const {
    const QPoint p = impl_->widget ? impl_->widget->mapFromGlobal(QCursor::pos()) : QPoint();
    *x = p.x();
    *y = p.y();
}

// Finds the innermost FrameWindow under a point given in this window's coordinates and converts
// the point to that window's own. A point outside gives null and leaves the outputs untouched.
FrameWindow* FrameWindow::WindowAt(int x, int y, int* localX, int* localY) {
    if (!impl_->widget || !impl_->widget->rect().contains(x, y)) return nullptr;
    // childAt may return an inner widget that carries no owner property, such as one placed inside
    // an edge; the loop climbs to the nearest widget that has it.
    QWidget* hit = impl_->widget->childAt(x, y);
    for (; hit && hit != impl_->widget; hit = hit->parentWidget())
        if (hit->property(kOwnerProperty).isValid()) break;
    if (!hit) hit = impl_->widget.data();
    const QPoint local = hit->mapFrom(impl_->widget.data(), QPoint(x, y));
    *localX = local.x();
    *localY = local.y();
    return static_cast<FrameWindow*>(hit->property(kOwnerProperty).value<void*>());
}

FrameWindowEvents* FrameWindow::Events() const { return impl_->events; }

void* FrameWindow::Widget() const { return impl_->widget.data(); }

} // namespace platform
