// A window surface placed in a child window: the frame widget that fills the
// child's client area and lays out the canvas and the two scroll bars beside
// it. The bars never move themselves: each action goes to the surface's
// events, whose receiver scrolls and sets the bar's position.
#include <QAbstractSlider>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

#include "platform/guard.h"
#include "platform/window_surface.h"
#include "platform/windows.h"

namespace platform {

namespace {

// Actions without a scroll code give -1, which the bar's handler drops.
int CodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kScrollLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return kScrollLineDown;
    case QAbstractSlider::SliderPageStepSub: return kScrollPageUp;
    case QAbstractSlider::SliderPageStepAdd: return kScrollPageDown;
    case QAbstractSlider::SliderToMinimum: return kScrollTop;
    case QAbstractSlider::SliderToMaximum: return kScrollBottom;
    case QAbstractSlider::SliderMove: return kScrollThumbTrack;
    default: return -1;
    }
}

// The reverse of CodeOf, except for the thumb codes: they need a position, which an action cannot
// carry, so TriggerScroll deals with them before calling this.
int ActionOf(int code) {
    switch (code) {
    case kScrollLineUp: return QAbstractSlider::SliderSingleStepSub;
    case kScrollLineDown: return QAbstractSlider::SliderSingleStepAdd;
    case kScrollPageUp: return QAbstractSlider::SliderPageStepSub;
    case kScrollPageDown: return QAbstractSlider::SliderPageStepAdd;
    case kScrollTop: return QAbstractSlider::SliderToMinimum;
    case kScrollBottom: return QAbstractSlider::SliderToMaximum;
    default: return QAbstractSlider::SliderNoAction;
    }
}

} // namespace

// In bars_ and shown_, index 0 is the vertical bar and 1 the horizontal. The frame becomes the
// canvas's Qt parent, so a canvas still inside it is deleted along with it.
class SurfaceFrame : public QWidget {
  public:
    SurfaceFrame(WindowSurface* owner, QWidget* canvas) : owner_(owner), canvas_(canvas) {
        setAttribute(Qt::WA_NoSystemBackground);
        setProperty("quilletSurface", true);
        // Focus given to the frame goes on to the canvas. The bars refuse focus, so clicking one
        // leaves the keyboard where it was.
        setFocusProxy(canvas);
        canvas->setParent(this);
        // Lifts any size limits on the canvas, which would otherwise override the geometry that
        // Layout gives it.
        canvas->setMinimumSize(0, 0);
        canvas->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        canvas->show();
        for (int i = 0; i < 2; ++i) {
            const bool vertical = i == 0;
            auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, this);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setRange(0, 0);
            bar->setSingleStep(16);
            bar->hide();
            bars_[i] = bar;
            // Qt sends this signal after moving the slider position but before copying it into the
            // value. With the value at 40, a line down proposes 56; setting the slider back to 40
            // cancels Qt's own move, and the receiver gets 56 to accept, change or ignore.
            QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, vertical, bar](int action) {
                const int code = CodeOf(action);
                if (code < 0) return;
                // The receiver sets the position it takes; until it does the
                // bar stays where it was.
                const int proposed = bar->sliderPosition();
                bar->setSliderPosition(bar->value());
                if (WindowEvents* e = owner_->Events())
                    Guarded([&] { e->ScrollAction(owner_, vertical, code, proposed); });
            });
            // Ends a drag: after the tracking calls the receiver gets one final call. Tracking has
            // put the slider back to the bar's value, so the position sent is the one last set
            // there.
            QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, vertical, bar] {
                if (WindowEvents* e = owner_->Events())
                    Guarded([&] { e->ScrollAction(owner_, vertical, kScrollThumbPosition, bar->sliderPosition()); });
            });
        }
        corner_ = new QWidget(this);
        // Fills the square where the two bars meet; the frame has no background of its own to show
        // there.
        corner_->setAutoFillBackground(true);
        corner_->hide();
    }

    QScrollBar* Bar(bool vertical) const { return bars_[vertical ? 0 : 1]; }
    bool Shown(bool vertical) const { return shown_[vertical ? 0 : 1]; }

    void Show(bool vertical, bool shown) {
        if (Shown(vertical) == shown) return;
        // Must be set before Layout, which reads it to share out the space.
        shown_[vertical ? 0 : 1] = shown;
        Layout();
    }

    // The canvas takes what the shown bars leave; its new size is the
    // window's WM_SIZE.
    void Layout() {
        const int w = width(), h = height();
        const int vw = Shown(true) ? kSurfaceBarThickness : 0;
        const int hh = Shown(false) ? kSurfaceBarThickness : 0;
        // If bars were 16 thick, a 400 by 300 frame showing only the vertical one would leave a
        // canvas of 384 by 300. The canvas never goes below 1 by 1, even when the frame is smaller
        // than its bars.
        const int cw = std::max(1, w - vw), ch = std::max(1, h - hh);
        Bar(true)->setGeometry(cw, 0, vw, ch);
        Bar(true)->setVisible(vw > 0);
        Bar(false)->setGeometry(0, ch, cw, hh);
        Bar(false)->setVisible(hh > 0);
        corner_->setGeometry(cw, ch, vw, hh);
        corner_->setVisible(vw > 0 && hh > 0);
        canvas_->setGeometry(0, 0, cw, ch);
        // Without a change of size the receiver hears nothing, so a repeated Layout is harmless.
        if (cw == owner_->Width() && ch == owner_->Height()) return;
        // The canvas is resized before the receiver is told, so it can draw at the new size. If it
        // shows or hides a bar in answer, Layout runs again inside this call; nothing after the
        // call uses the old sizes.
        owner_->ResizeCanvas(cw, ch);
        if (WindowEvents* e = owner_->Events()) Guarded([&] { e->Resized(owner_, cw, ch); });
    }

  protected:
    void resizeEvent(QResizeEvent*) override { Layout(); }

  private:
    WindowSurface* owner_;
    QWidget* canvas_;
    QScrollBar* bars_[2] = {nullptr, nullptr};
    QWidget* corner_ = nullptr;
    bool shown_[2] = {false, false};
};

// The frame has a Qt parent that may delete it first. The pointer then turns null and the
// destructor has nothing left to delete, which is also why the functions below test both bars_ and
// frame.
struct WindowSurface::Bars {
    QPointer<SurfaceFrame> frame;
    ~Bars() {
        if (frame) delete frame.data();
    }
};

// Deleting needs the full definition of Bars, which is only known from here on.
void WindowSurface::BarsDeleter::operator()(Bars* bars) const { delete bars; }

void WindowSurface::PlaceInChild(ChildWindow& child) {
    auto* sub = static_cast<QMdiSubWindow*>(child.Widget());
    // A second call does nothing: the surface stays in the child it was first placed in.
    if (!sub || bars_) return;
    bars_.reset(new Bars);
    auto* canvas = static_cast<QWidget*>(Widget());
    bars_->frame = new SurfaceFrame(this, canvas);
    // Fetched before setWidget, after which widget() would return the new frame. Qt does not
    // delete the widget it replaces, so that is done here.
    QWidget* placeholder = sub->widget();
    sub->setWidget(bars_->frame.data());
    delete placeholder;
    // Sizes the canvas and bars now instead of waiting for a resize event.
    bars_->frame->Layout();
    if (dropEvents_) CoverChild();
}

void WindowSurface::PlaceInWidget(void* parentWidget) {
    auto* parent = static_cast<QWidget*>(parentWidget);
    if (!parent) return;
    if (!bars_) {
        bars_.reset(new Bars);
        bars_->frame = new SurfaceFrame(this, static_cast<QWidget*>(Widget()));
    }
    // A later call moves the existing frame to the new parent. Qt hides a widget when its parent
    // changes, hence the show().
    bars_->frame->setParent(parent);
    bars_->frame->show();
}

// The size of the whole frame, bars included, where Width and Height are those of the canvas. On
// false the outputs are left untouched.
bool WindowSurface::ClientArea(int* width, int* height) const {
    if (!bars_ || !bars_->frame) return false;
    *width = bars_->frame->width();
    *height = bars_->frame->height();
    return true;
}

void WindowSurface::ShowScrollBar(bool vertical, bool shown) {
    if (bars_ && bars_->frame) bars_->frame->Show(vertical, shown);
}

void WindowSurface::EnableScrollBar(bool vertical, bool enabled) {
    if (bars_ && bars_->frame) bars_->frame->Bar(vertical)->setEnabled(enabled);
}

void WindowSurface::SetScrollRange(bool vertical, std::int32_t maximum, std::int32_t page) {
    if (!bars_ || !bars_->frame) return;
    QScrollBar* bar = bars_->frame->Bar(vertical);
    // Qt's range is of thumb positions: the last one leaves a page showing.
    const QSignalBlocker quiet(bar);
    // With maximum 99 and page 10 the range is 0 to 90, and position 90 shows 90 to 99. A page
    // larger than the content gives 0 to 0, so the bar cannot move.
    bar->setRange(0, std::max(0, maximum - std::max(page, 0) + 1));
    bar->setPageStep(std::max(page, 1));
    // Keeps the caller's own numbers, because Qt's range no longer shows them; ScrollBar reads
    // them back.
    bar->setProperty("quilletMaximum", maximum);
    bar->setProperty("quilletPage", page);
}

void WindowSurface::SetScrollPosition(bool vertical, std::int32_t position) {
    if (!bars_ || !bars_->frame) return;
    QScrollBar* bar = bars_->frame->Bar(vertical);
    const QSignalBlocker quiet(bar);
    // Qt limits the value to the current range, so a new range must be set before a position that
    // lies outside the old one.
    bar->setValue(position);
}

ScrollBarState WindowSurface::ScrollBar(bool vertical) const {
    ScrollBarState state;
    if (!bars_ || !bars_->frame) return state;
    const QScrollBar* bar = bars_->frame->Bar(vertical);
    state.shown = bars_->frame->Shown(vertical);
    state.enabled = bar->isEnabled();
    state.minimum = bar->minimum();
    const QVariant maximum = bar->property("quilletMaximum");
    // The maximum as given to SetScrollRange, 99 in its example and not Qt's 90; 0 until a range
    // has been set.
    state.maximum = maximum.isValid() ? maximum.toInt() : 0;
    const QVariant page = bar->property("quilletPage");
    state.page = page.isValid() ? page.toInt() : 0;
    state.position = bar->value();
    return state;
}

bool WindowSurface::TriggerScroll(bool vertical, int code, std::int32_t position) {
    if (!bars_ || !bars_->frame) return false;
    QScrollBar* bar = bars_->frame->Bar(vertical);
    // A hidden or disabled bar cannot be scrolled from here, just as the user could not use it.
    if (!bars_->frame->Shown(vertical) || !bar->isEnabled()) return false;
    // Thumb codes go straight to the receiver with the caller's position, and the answer is true
    // even when there is no receiver.
    if (code == kScrollThumbTrack || code == kScrollThumbPosition) {
        if (WindowEvents* e = Events()) Guarded([&] { e->ScrollAction(this, vertical, code, position); });
        return true;
    }
    const int action = ActionOf(code);
    if (action == QAbstractSlider::SliderNoAction) return false;
    // Takes the same path as a click on the bar: Qt sends actionTriggered, and the frame's handler
    // passes the proposed position on. The position argument is not used here.
    bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    return true;
}

// Null both before the surface is placed and after Qt has deleted the frame.
void* WindowSurface::FrameWidget() const { return bars_ ? bars_->frame.data() : nullptr; }

bool WindowSurface::HasFocus() const { return static_cast<QWidget*>(Widget())->hasFocus(); }

void WindowSurface::TakeFocus() { static_cast<QWidget*>(Widget())->setFocus(Qt::OtherFocusReason); }

bool WindowSurface::IsVisible() const { return static_cast<QWidget*>(Widget())->isVisible(); }

// Paints before returning instead of queueing a paint event; Qt skips it while the canvas is
// hidden.
void WindowSurface::UpdateNow() { static_cast<QWidget*>(Widget())->repaint(); }

} // namespace platform
