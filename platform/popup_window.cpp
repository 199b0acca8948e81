/*
 * Runs a modal popup whose contents are an image drawn by its owner. Create makes the image and a
 * frameless Shell widget of the same size; Run places and shows it, then blocks in a local event
 * loop, or calls the hook in its place, until End records a result. The shell turns Qt's input
 * into PopupEvents calls, and Click and Key feed the same listener from code. running_ ties these
 * together: it is true only while Run waits, and End does nothing without it.
 */
#include "platform/popup_window.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "platform/surface_impl.h"

namespace platform {

namespace {

PopupWindowHook* gHook = nullptr;

}  // namespace

// Prefers the right of the anchor with the tops level, and flips each axis separately when the
// room is not greater than the size. For a 200 x 150 popup on a 1024 x 768 screen, an anchor
// spanning 900 to 940 across and 700 to 720 down leaves 84 and 48, so the popup goes to x = 900 -
// 200 = 700 and y = 720 - 150 = 570.
Point PlacePopup(const Rect& anchor, int width, int height, int screenWidth, int screenHeight) {
    Point p;
    p.x = screenWidth - anchor.right > width ? anchor.right : anchor.left - width;
    p.y = screenHeight - anchor.bottom > height ? anchor.top : anchor.bottom - height;
    return p;
}

void InstallPopupWindowHook(PopupWindowHook* hook) { gHook = hook; }

struct PopupWindow::Shell : QWidget {
    explicit Shell(PopupWindow& owner) : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
        // Qt then does not clear the background first; paintEvent covers the whole widget, as the
        // image has its size.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
    void paintEvent(QPaintEvent*) override {
        owner_.impl().EndPainter();
        QPainter painter(this);
        painter.drawImage(0, 0, owner_.impl().image);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        // A Qt popup grabs the mouse, so presses elsewhere arrive here too, with coordinates
        // outside the widget.
        if (!rect().contains(p)) {
            owner_.End(kCancel);
            return;
        }
        if (e->button() == Qt::LeftButton && owner_.events_)
            owner_.events_->PopupMouse(kPopupMouseDown, p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (owner_.events_ && rect().contains(p)) owner_.events_->PopupMouse(kPopupMouseMove, p.x(), p.y());
    }
    // Unlike moves, releases outside the popup are passed on, so the listener also hears the end
    // of a drag that left it; the coordinates may be negative or past the size.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (e->button() == Qt::LeftButton && owner_.events_)
            owner_.events_->PopupMouse(kPopupMouseUp, p.x(), p.y());
    }
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Escape: owner_.End(kCancel); return;
        case Qt::Key_Tab: owner_.Key(kPopupKeyTab); return;
        case Qt::Key_Backtab: owner_.Key(kPopupKeyBacktab); return;
        case Qt::Key_Space: owner_.Key(kPopupKeySpace); return;
        default: QWidget::keyPressEvent(e);
        }
    }
    // Returning false makes QWidget go on to keyPressEvent, where Tab and Backtab are handled.
    bool focusNextPrevChild(bool) override { return false; }  // Tab is the popup's own
    void hideEvent(QHideEvent* e) override {
        // Qt closes a popup on a press outside it.
        if (owner_.running_) owner_.End(kCancel);
        QWidget::hideEvent(e);
    }

    PopupWindow& owner_;
    QEventLoop* loop = nullptr;
};

// Returns null for an empty size or when the image cannot be allocated. The events pointer is kept
// as it is and may be null, in which case input is dropped.
std::unique_ptr<PopupWindow> PopupWindow::Create(std::uint32_t id, int width, int height, PopupEvents* events) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<PopupWindow> popup(new (std::nothrow) PopupWindow());
    if (!popup) return nullptr;
    popup->impl_->image = QImage(width, height, QImage::Format_RGB32);
    if (popup->impl_->image.isNull()) return nullptr;
    popup->impl_->image.fill(0xFFF0F0F0u);
    popup->id_ = id;
    popup->events_ = events;
    popup->widget_ = new Shell(*popup);
    popup->widget_->resize(width, height);
    return popup;
}

PopupWindow::~PopupWindow() {
    running_ = false;
    impl_->EndPainter();
    delete widget_;
}

bool PopupWindow::ControlRect(std::uint32_t control, Rect* rect) const {
    auto it = controls_.find(control);
    if (it == controls_.end()) return false;
    *rect = it->second;
    return true;
}

int PopupWindow::Run(const Rect& anchor) {
    const QPoint centre((anchor.left + anchor.right) / 2, (anchor.top + anchor.bottom) / 2);
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // QRect::right() is the last column inside, so 1 is added to get the edge: a 1920-wide screen
    // at 0 gives 1919 + 1 = 1920.
    position_ = PlacePopup(anchor, Width(), Height(), area.right() + 1, area.bottom() + 1);
    widget_->move(position_.x, position_.y);
    running_ = true;
    // Set in advance, so a popup that closes without a call to End counts as cancelled.
    result_ = kCancel;
    Refresh();
    // The keyboard goes back where it was when the popup closes.
    const QPointer<QWidget> activeBefore = QApplication::activeWindow();
    // Either widget may be destroyed while the popup is open; the QPointer then turns null and the
    // restore is skipped.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    widget_->show();
    widget_->setFocus();
    if (gHook) {
        gHook->Shown(*this);
    } else if (running_) {
        QEventLoop loop;
        // Lets End stop the loop. It is reset right after exec because the loop is a local. The
        // running_ test above matters too: if showing the popup had already ended it, nothing
        // would be left to quit the loop.
        widget_->loop = &loop;
        loop.exec();
        widget_->loop = nullptr;
    }
    // Still true if the hook returned without ending the popup. It must be cleared before hide, or
    // hideEvent would take this for a press outside.
    running_ = false;
    widget_->hide();
    if (activeBefore) activeBefore->activateWindow();
    if (focusBefore) focusBefore->setFocus(Qt::PopupFocusReason);
    return result_;
}

void PopupWindow::End(int result) {
    // Only the first End of a run counts, so a later cancel cannot replace a result already
    // chosen.
    if (!running_) return;
    result_ = result;
    running_ = false;
    if (widget_->loop) widget_->loop->quit();
}

void PopupWindow::Refresh() {
    impl_->EndPainter();
    widget_->update();
}

void PopupWindow::Click(int x, int y) {
    if (!running_) return;
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        End(kCancel);
        return;
    }
    if (!events_) return;
    events_->PopupMouse(kPopupMouseMove, x, y);
    events_->PopupMouse(kPopupMouseDown, x, y);
    // The press may have ended the popup, and then no release is sent.
    if (running_) events_->PopupMouse(kPopupMouseUp, x, y);
}

void* PopupWindow::Widget() const { return static_cast<QWidget*>(widget_); }

void PopupWindow::Key(int key) {
    if (running_ && events_) events_->PopupKey(key);
}

void PopupWindow::PixelsChanged(const Rect&) {
    if (widget_) widget_->update();
}

bool PopupWindow::ScreenOffset(int* x, int* y) const {
    *x = position_.x;
    *y = position_.y;
    return true;
}

}  // namespace platform
