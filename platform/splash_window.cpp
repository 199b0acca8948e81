/*
 * Decodes a PNG picture compiled into the binary, shows it in a frameless widget centred over the
 * owner, and runs the caller's callback once when a single-shot timer ends. The window object owns
 * the timer, but the widget is a child of the owner's widget and may be destroyed with it, so it
 * is held by a pointer that then turns null. The timeout does not hide the picture; it only posts
 * the callback.
 */
#include "platform/splash_window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

extern const unsigned char kQuilletSplashBitmap[];
extern const std::size_t kQuilletSplashBitmap_size;

namespace platform {
namespace {

// Decodes anew on each call. A failed decode leaves the image null, which the callers test for.
QImage SplashPicture() {
    QImage image;
    image.loadFromData(kQuilletSplashBitmap, static_cast<int>(kQuilletSplashBitmap_size), "PNG");
    return image;
}

class SplashWidget : public QWidget {
public:
    SplashWidget(QWidget* owner, QImage image)
        : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), image_(std::move(image)) {
        // Closing the widget only hides it; deleting it stays with the SplashWindow destructor or
        // the Qt parent.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setCursor(Qt::ArrowCursor);
        setFixedSize(image_.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

}  // namespace

struct SplashWindow::Impl {
    QPointer<SplashWidget> widget;
    QTimer timer;
    std::function<void()> onTimer;
};

SplashWindow::SplashWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SplashWindow::~SplashWindow() {
    impl_->timer.stop();
    // Later: a press the program eats may still be travelling to it.
    if (impl_->widget) impl_->widget->deleteLater();
}

std::unique_ptr<SplashWindow> SplashWindow::Create(MainWindow& owner, int milliseconds, std::function<void()> onTimer) {
    QImage image = SplashPicture();
    auto* parent = static_cast<QWidget*>(owner.Widget());
    if (image.isNull() || !parent) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->widget = new SplashWidget(parent, std::move(image));
    // Centred over the owner's frame.
    const QRect frame = parent->frameGeometry();
    const QSize size = impl->widget->size();
    // With a frame at left 100 and 800 wide, a picture 300 wide goes to 100 + 500 / 2 = 350.
    impl->widget->move(frame.left() + (frame.width() - size.width()) / 2,
                       frame.top() + (frame.height() - size.height()) / 2);
    impl->widget->show();
    impl->widget->raise();
    // Paints before returning, where update() would wait for the event loop.
    impl->widget->repaint();
    impl->onTimer = std::move(onTimer);
    impl->timer.setSingleShot(true);
    impl->timer.setInterval(milliseconds);
    std::unique_ptr<SplashWindow> window(new SplashWindow(std::move(impl)));
    // The raw pointer stays good: the object cannot be moved, and the connection ends with the
    // timer it owns.
    SplashWindow* self = window.get();
    // Run from the loop, not inside the timer's signal: the callback may
    // delete this window and its timer with it.
    QObject::connect(&self->impl_->timer, &QTimer::timeout, [self] {
        // Copies, since the window may be gone when the posted call runs. If the widget was
        // destroyed meanwhile, the callback is dropped.
        QPointer<SplashWidget> widget = self->impl_->widget;
        std::function<void()> callback = self->impl_->onTimer;
        QTimer::singleShot(0, qApp, [widget, callback] {
            if (widget && callback) callback();
        });
    });
    self->impl_->timer.start();
    return window;
}

WindowRect SplashWindow::ScreenRect() const {
    if (!impl_->widget) return {};
    const QRect r = impl_->widget->frameGeometry();
    // Right and bottom are exclusive: left 350 and width 300 give 650, where QRect::right() would
    // give 649.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool SplashWindow::IsShown() const { return impl_->widget && impl_->widget->isVisible(); }

void SplashWindow::Hide() {
    // Hiding early also cancels the callback, unless the timeout has already posted it.
    impl_->timer.stop();
    if (impl_->widget) impl_->widget->hide();
}

int SplashWindow::Width() const { return impl_->widget ? impl_->widget->width() : 0; }
int SplashWindow::Height() const { return impl_->widget ? impl_->widget->height() : 0; }
void* SplashWindow::Widget() const { return impl_->widget.data(); }

bool SplashPictureSize(int& width, int& height) {
    const QImage image = SplashPicture();
    width = image.width();
    height = image.height();
    return !image.isNull();
}

}  // namespace platform
