// Drags over a window surface: Qt's drag events turned into the window's
// drop events, with the data seen in the program's flavors.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/drop_internal.h"
#include "platform/guard.h"
#include "platform/window_surface.h"

namespace platform {
namespace {

std::uint32_t FromActions(Qt::DropActions actions) {
    std::uint32_t effects = kDropEffectNone;
    if (actions & Qt::CopyAction) effects |= kDropEffectCopy;
    if (actions & Qt::MoveAction) effects |= kDropEffectMove;
    if (actions & Qt::LinkAction) effects |= kDropEffectLink;
    return effects;
}

Qt::DropAction ToAction(std::uint32_t effect) {
    switch (effect) {
    case kDropEffectCopy: return Qt::CopyAction;
    case kDropEffectMove: return Qt::MoveAction;
    case kDropEffectLink: return Qt::LinkAction;
    default: return Qt::IgnoreAction;
    }
}

// Reports the effect to the drag's source; none refuses the place.
void Answer(QDropEvent* event, std::uint32_t effect) {
    const Qt::DropAction action = ToAction(effect);
    if (action == Qt::IgnoreAction || !(event->possibleActions() & action)) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

// Hands the drag events of the child window's own parts (title bar,
// borders, scroll bars: whatever takes no drops itself) to the surface.
class CoverFilter : public QObject {
  public:
    CoverFilter(WindowSurface* surface, QWidget* child) : QObject(child), surface_(surface), child_(child) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != child_) return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::DragLeave:
            return surface_->DragEventFrom(event, child_);
        default:
            return false;
        }
    }

  private:
    WindowSurface* surface_;
    QWidget* child_;
};

}  // namespace

struct WindowSurface::DropCover {
    QPointer<QWidget> child;
    QPointer<CoverFilter> filter;
    QTimer repeat;
    QPoint last;
    // Leaving the canvas for the window's frame (or back) is no leave: the
    // leave waits for the event loop, and an enter of the same drag before
    // then cancels it.
    bool leavePending = false;
    const QMimeData* data = nullptr;
};

void WindowSurface::DropCoverDeleter::operator()(DropCover* cover) const {
    if (cover->child) {
        cover->child->setAcceptDrops(false);
        if (cover->filter) {
            cover->child->removeEventFilter(cover->filter);
            delete cover->filter;
        }
    }
    delete cover;
}

void WindowSurface::CoverChild() {
    if (!cover_) {
        cover_.reset(new DropCover);
        cover_->repeat.setInterval(kDragRepeatMilliseconds);
        QObject::connect(&cover_->repeat, &QTimer::timeout, [this] { static_cast<void>(RepeatDragOver()); });
    }
    if (cover_->child) return;
    QWidget* child = static_cast<QWidget*>(Widget())->parentWidget();
    while (child && !qobject_cast<QMdiSubWindow*>(child)) child = child->parentWidget();
    if (!child) return;
    cover_->child = child;
    cover_->filter = new CoverFilter(this, child);
    child->installEventFilter(cover_->filter);
    child->setAcceptDrops(true);
}

void WindowSurface::SetDropEvents(DropEvents* events) {
    if (!events && drop_ && dropEvents_) dropEvents_->DragLeft(this);
    drop_.reset();
    dropEvents_ = events;
    static_cast<QWidget*>(Widget())->setAcceptDrops(events != nullptr);
    if (events) CoverChild();
    else cover_.reset();
}

bool WindowSurface::RepeatDragOver() {
    if (!cover_ || !dropEvents_ || !drop_ || cover_->leavePending) return false;
    const QPoint p = cover_->last;
    Guarded([&] { static_cast<void>(dropEvents_->DragMoved(this, p.x(), p.y())); });  // nothing to answer
    return true;
}

void WindowSurface::FinishLeave() {
    if (!cover_ || !cover_->leavePending) return;
    cover_->leavePending = false;
    cover_->repeat.stop();
    cover_->data = nullptr;
    if (dropEvents_ && drop_) Guarded([&] { dropEvents_->DragLeft(this); });
    drop_.reset();
}

bool WindowSurface::DragEvent(QEvent* event) { return DragEventFrom(event, nullptr); }

bool WindowSurface::DragEventFrom(QEvent* event, void* fromWidget) {
    auto* canvas = static_cast<QWidget*>(Widget());
    auto place = [&](const QDropEvent* at) {
        QPoint p = at->position().toPoint();
        if (fromWidget) p = canvas->mapFrom(static_cast<QWidget*>(fromWidget), p);
        if (cover_) {
            cover_->last = p;
            cover_->repeat.start();
        }
        return p;
    };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // The enter is always taken, so that moves keep coming; whether a
        // place takes the drop is the moves' answer.
        enter->accept();
        if (!dropEvents_) return true;
        const QPoint p = place(enter);
        std::uint32_t effect = kDropEffectNone;
        if (cover_ && cover_->leavePending && drop_ && cover_->data == enter->mimeData()) {
            // From the canvas to the frame or back: still over this window.
            cover_->leavePending = false;
            Guarded([&] { effect = dropEvents_->DragMoved(this, p.x(), p.y()); });
        } else {
            if (cover_ && cover_->leavePending) FinishLeave();
            drop_ = MakeEventDrop(enter->mimeData(), enter->source() != nullptr, FromActions(enter->possibleActions()));
            if (cover_) cover_->data = enter->mimeData();
            Guarded([&] { effect = dropEvents_->DragEntered(this, *drop_, p.x(), p.y()); });
        }
        if (effect != kDropEffectNone && (enter->possibleActions() & ToAction(effect))) enter->setDropAction(ToAction(effect));
        return true;
    }
    case QEvent::DragMove:
    case QEvent::Drop: {
        // QDragMoveEvent derives from QDropEvent.
        auto* at = static_cast<QDropEvent*>(event);
        if (!dropEvents_ || !drop_) {
            at->ignore();
            return true;
        }
        const bool dropping = event->type() == QEvent::Drop;
        const QPoint p = place(at);
        if (cover_) cover_->leavePending = false;
        std::uint32_t effect = kDropEffectNone;
        Guarded([&] {
            effect = dropping ? dropEvents_->Dropped(this, p.x(), p.y()) : dropEvents_->DragMoved(this, p.x(), p.y());
        });
        Answer(at, effect);
        if (dropping) {
            drop_.reset();
            if (cover_) {
                cover_->repeat.stop();
                cover_->data = nullptr;
            }
        }
        return true;
    }
    case QEvent::DragLeave:
        // Without a child window around the canvas a leave is a leave.
        if (!cover_ || !cover_->child) {
            if (cover_) cover_->repeat.stop();
            if (dropEvents_ && drop_) Guarded([&] { dropEvents_->DragLeft(this); });
            drop_.reset();
            return true;
        }
        if (!drop_) return true;
        cover_->leavePending = true;
        cover_->repeat.stop();
        QTimer::singleShot(0, canvas, [this] { FinishLeave(); });
        return true;
    default:
        return false;
    }
}

}  // namespace platform
