/*
 * Wraps a top-level Qt tool window that hosts a dialog and lets a listener decide whether it may
 * close. The close box and RequestClose both ask the listener, and its consent leads to Destroy,
 * which detaches and hides the widget, defers its deletion and then tells the listener. The
 * ToolFrame object can outlive its window, so its methods check for one first. Separately, one
 * application-wide event filter reports left-button presses inside such frames to a single
 * observer shared by all of them.
 */
#include "platform/tool_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

class FrameWidget : public QWidget {
public:
    FrameWidget(ToolFrame& owner, ToolFrameListener& listener)
        : QWidget(nullptr, Qt::Tool), owner_(owner), listener_(listener) {}
    void closeEvent(QCloseEvent* e) override {
        // The listener decides; an agreed close destroys the frame.
        e->ignore();
        // A second close event can arrive while the listener is still deciding, for instance if it
        // runs a message box; that one is dropped.
        if (closing_) return;
        closing_ = true;
        const bool agreed = listener_.OnFrameCloseRequest();
        closing_ = false;
        // Destroy only schedules this widget's deletion, so the widget still exists while the
        // handler returns.
        if (agreed) owner_.Destroy();
    }

private:
    ToolFrame& owner_;
    ToolFrameListener& listener_;
    bool closing_ = false;
};

std::function<void(bool)>& PressObserver() {
    static std::function<void(bool)> observer;
    return observer;
}

// Sees presses before the widget under the pointer does; the end of the
// press is posted, so it arrives once the press has been handled.
class PressFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress || !PressObserver()) return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A press on the frame's own surface does not count, only one on a widget inside it.
        if (!widget || !dynamic_cast<FrameWidget*>(widget->window()) || widget == widget->window()) return false;
        PressObserver()(true);
        QTimer::singleShot(0, this, [] {
            // Looked up again because the observer may have been removed since the press.
            if (PressObserver()) PressObserver()(false);
        });
        return false;
    }
};

void InstallPressFilter() {
    static PressFilter* filter = nullptr;
    // Before the application object exists nothing is installed, and the next frame made tries
    // again.
    if (filter || !QCoreApplication::instance()) return;
    filter = new PressFilter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace

void SetToolFramePressObserver(std::function<void(bool)> observer) { PressObserver() = std::move(observer); }

struct ToolFrame::Impl {
    QPointer<FrameWidget> widget;
};

ToolFrame::ToolFrame(ToolFrameListener& listener, const std::string& caption)
    : listener_(listener), impl_(std::make_unique<Impl>()) {
    impl_->widget = new FrameWidget(*this, listener);
    InstallPressFilter();
    impl_->widget->setWindowTitle(QString::fromStdString(Utf8FromCp1252(caption)));
}

ToolFrame::~ToolFrame() {
    // Still set only if Destroy has not run. This way out does not call OnFrameDestroyed.
    if (impl_->widget) {
        delete impl_->widget.data();
    }
}

bool ToolFrame::HasWindow() const { return !impl_->widget.isNull(); }

bool ToolFrame::Host(Dialog& dialog) {
    if (!HasWindow() || dialog.HasWindow()) return false;
    // Set before Create so that the host is in place when the dialog's window is made.
    SetDialogHost(dialog, impl_->widget);
    if (!dialog.Create()) return false;
    if (QWidget* inner = DialogWidget(dialog)) {
        inner->show();
        impl_->widget->setFixedSize(inner->size());
    }
    return true;
}

void ToolFrame::Show(bool show) {
    if (HasWindow()) impl_->widget->setVisible(show);
}

bool ToolFrame::IsShown() const { return HasWindow() && impl_->widget->isVisible(); }

void ToolFrame::MoveTo(int left, int top) {
    if (HasWindow()) impl_->widget->move(left, top);
}

WindowRect ToolFrame::Frame() const {
    if (!HasWindow()) return {};
    const QRect r = impl_->widget->frameGeometry();
    // Right and bottom are exclusive, which QRect::right() is not: left 100 and width 200 give
    // 300, not 299.
    return WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void ToolFrame::RequestClose() {
    if (!HasWindow()) return;
    if (listener_.OnFrameCloseRequest()) Destroy();
}

bool ToolFrame::RenderPng(const std::string& path) {
    if (!HasWindow()) return false;
    // The path is read as UTF-8, unlike the caption, which is Windows-1252.
    return impl_->widget->grab().toImage().save(QString::fromStdString(path), "PNG");
}

void ToolFrame::Destroy() {
    if (!HasWindow()) return;
    // The hosted dialog's window goes with the frame's; the widget itself
    // is deleted once control is back in the event loop.
    FrameWidget* widget = impl_->widget;
    // Cleared first, so HasWindow is already false when the listener is told and a nested Destroy
    // returns at once.
    impl_->widget = nullptr;
    widget->hide();
    widget->deleteLater();
    // Stays last: no member is used after it, which matters if the listener deletes the frame
    // during the call.
    listener_.OnFrameDestroyed();
}

}  // namespace platform
