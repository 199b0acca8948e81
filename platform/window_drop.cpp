// Drags over a window surface: Qt's drag events turned into the window's
// drop events, with the data seen in the program's flavors.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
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

}  // namespace

void WindowSurface::SetDropEvents(DropEvents* events) {
    if (!events && drop_ && dropEvents_) dropEvents_->DragLeft(this);
    drop_.reset();
    dropEvents_ = events;
    static_cast<QWidget*>(Widget())->setAcceptDrops(events != nullptr);
}

bool WindowSurface::DragEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // The enter is always taken, so that moves keep coming; whether a
        // place takes the drop is the moves' answer.
        enter->accept();
        if (!dropEvents_) return true;
        drop_ = MakeEventDrop(enter->mimeData(), enter->source() != nullptr, FromActions(enter->possibleActions()));
        const QPoint p = enter->position().toPoint();
        std::uint32_t effect = kDropEffectNone;
        Guarded([&] { effect = dropEvents_->DragEntered(this, *drop_, p.x(), p.y()); });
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
        const QPoint p = at->position().toPoint();
        std::uint32_t effect = kDropEffectNone;
        Guarded([&] {
            effect = dropping ? dropEvents_->Dropped(this, p.x(), p.y()) : dropEvents_->DragMoved(this, p.x(), p.y());
        });
        Answer(at, effect);
        if (dropping) drop_.reset();
        return true;
    }
    case QEvent::DragLeave:
        if (dropEvents_ && drop_) Guarded([&] { dropEvents_->DragLeft(this); });
        drop_.reset();
        return true;
    default:
        return false;
    }
}

}  // namespace platform
