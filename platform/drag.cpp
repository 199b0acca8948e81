/*
 * Runs drags for the sender and wraps dropped data for the receiver, with QMimeData as the common
 * form between the program's flavors and MIME types. WaitForDragStart tells a click from a drag;
 * RunDrag carries an offer as PromisedMimeData through a hook or Qt's own loop, and promised
 * flavors are rendered during that run. Receivers read through a MimeDrop. gLiveData joins the two
 * sides: it is set while Qt's loop or the MIME hook runs, so that a drop can be recognised as this
 * process's own drag.
 */
#include "platform/drag.h"

#include <QCursor>
#include <QDrag>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>

#include "platform/drop_internal.h"
#include "platform/mime_flavors.h"

#include <algorithm>
#include <memory>

namespace platform {
namespace {

// An empty hook means the real behaviour. RunDrag asks gMimeHook before gHook, so the MIME hook
// wins when both are set.
DragLoopHook gHook;
DragMimeHook gMimeHook;
DragStartHook gStartHook;
// The data of the drag this process is running, while it runs.
const QMimeData* gLiveData = nullptr;

// Watches the pointer for WaitForDragStart. Mouse events are kept from the
// windows while it waits: the press that began the wait is still being
// handled below it.
class StartWatcher : public QObject {
  public:
    StartWatcher(QPoint origin, int distance, QEventLoop& loop)
        : origin_(origin), distance_(distance), loop_(loop) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes, not a straight line: with a limit of 10, a
            // move of 6 across and 4 down starts the drag.
            if ((mouse->globalPosition().toPoint() - origin_).manhattanLength() >= distance_) Finish(true);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!done_) {
                // Qt's event does not live past this handler, so a copy is kept for PassOnRelease.
                // The QPointer beside it turns null if the target is destroyed meanwhile.
                release_.reset(static_cast<QMouseEvent*>(event)->clone());
                releaseTarget_ = target;
                Finish(false);
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        // Losing the application's activation ends the wait without a drag, and the event still
        // goes on to its receiver.
        case QEvent::ApplicationDeactivate:
            Finish(false);
            return false;
        default:
            return false;
        }
    }

    // A release missed (outside every window of ours) ends the wait too.
    void CheckButton() {
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) Finish(false);
    }

    bool Started() const { return started_; }

    // The release the wait took goes on to its window now.
    void PassOnRelease() {
        // postEvent takes ownership of the copy, hence release(). If the target has died, the copy
        // is freed with the watcher.
        if (release_ && releaseTarget_) QCoreApplication::postEvent(releaseTarget_, release_.release());
    }

  private:
    void Finish(bool started) {
        // The first outcome stands: a release or a poll that comes after the drag has begun cannot
        // turn it back into a click.
        if (done_) return;
        done_ = true;
        started_ = started;
        loop_.quit();
    }

    QPoint origin_;
    int distance_;
    QEventLoop& loop_;
    bool done_ = false;
    bool started_ = false;
    std::unique_ptr<QMouseEvent> release_;
    QPointer<QObject> releaseTarget_;
};

// Lists the promised formats and renders them only when a target asks.
// It keeps copies: Qt may keep the data (and ask it) after the drag loop
// has returned and the offer is gone, when it answers nothing promised.
class PromisedMimeData : public QMimeData {
  public:
    explicit PromisedMimeData(const DragOffer& offer) : promised_(offer.promised), render_(offer.render) {
        for (const auto& [flavor, block] : offer.ready) static_cast<void>(MimePutFlavor(this, flavor, block));
    }
    // Promised types are listed beside the stored ones without calling the renderer, and a MIME
    // type shared by several flavors appears once.
    QStringList formats() const override {
        QStringList list = QMimeData::formats();
        for (std::uint32_t flavor : promised_)
            for (const QString& mime : MimeTypesOfFlavor(flavor))
                if (!list.contains(mime)) list << mime;
        return list;
    }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }
    // The drag is over: the sender is gone.
    void Detach() { render_ = nullptr; }

  protected:
    // Stored data answers first. Otherwise the first promised flavor that lists the type is
    // rendered into a temporary QMimeData, because one flavor may have several MIME types and only
    // the requested one is returned. Nothing is cached, so each request renders again. A failed
    // rendering, or a request after Detach, gives an empty value.
    QVariant retrieveData(const QString& mime, QMetaType type) const override {
        if (QMimeData::formats().contains(mime)) return QMimeData::retrieveData(mime, type);
        for (std::uint32_t flavor : promised_) {
            if (!MimeTypesOfFlavor(flavor).contains(mime)) continue;
            std::string block;
            if (!render_ || !render_(flavor, &block)) return {};
            QMimeData rendered;
            if (!MimePutFlavor(&rendered, flavor, block)) return {};
            return rendered.data(mime);
        }
        return {};
    }

  private:
    std::vector<std::uint32_t> promised_;
    std::function<bool(std::uint32_t, std::string*)> render_;
};

class MimeDrop : public DropData {
  public:
    MimeDrop(const QMimeData* data, bool ours, std::uint32_t allowed)
        : data_(data), ours_(ours), allowed_(allowed) {}
    // Does the same conversion as Get and throws the block away, so asking costs as much as
    // fetching.
    bool Has(std::uint32_t flavor) const override {
        std::string block;
        return MimeGetFlavor(data_, flavor, &block);
    }
    bool Get(std::uint32_t flavor, std::string* block) const override {
        block->clear();
        return MimeGetFlavor(data_, flavor, block);
    }
    bool FromThisProcess() const override { return ours_; }
    std::uint32_t AllowedEffects() const override { return allowed_; }

  private:
    const QMimeData* data_;
    bool ours_;
    std::uint32_t allowed_;
};

// A MimeDrop that owns its data. The base takes the raw pointer before the unique_ptr is moved
// into owned_; the move leaves the object where it is, so data_ stays valid.
class ForeignDrop : public MimeDrop {
  public:
    ForeignDrop(std::unique_ptr<QMimeData> data, std::uint32_t allowed)
        : MimeDrop(data.get(), false, allowed), owned_(std::move(data)) {}

  private:
    std::unique_ptr<QMimeData> owned_;
};

// Translates each bit separately: 3 (copy and move) becomes CopyAction | MoveAction, and 0 allows
// no action.
Qt::DropActions ToActions(std::uint32_t effects) {
    Qt::DropActions actions;
    if (effects & kDropEffectCopy) actions |= Qt::CopyAction;
    if (effects & kDropEffectMove) actions |= Qt::MoveAction;
    if (effects & kDropEffectLink) actions |= Qt::LinkAction;
    return actions;
}

} // namespace

std::uint32_t RunDrag(const DragOffer& offer) {
    if (gMimeHook) {
        PromisedMimeData data(offer);
        gLiveData = &data;
        const std::uint32_t effect = gMimeHook(&data, offer.allowed);
        gLiveData = nullptr;
        return effect;
    }
    if (gHook) {
        PromisedMimeData data(offer);
        // This hook receives the drop directly, already marked as ours, so gLiveData is not needed
        // on this path.
        MimeDrop drop(&data, true, offer.allowed);
        return gHook(drop);
    }
    // QDrag needs a source object; with nothing in focus no drag is run.
    QObject* source = QGuiApplication::focusObject();
    if (!source) return kDropEffectNone;
    auto* drag = new QDrag(source);
    // setMimeData hands the data to the QDrag, which may be deleted along with it before the check
    // below. The QPointer shows whether there is still something to detach.
    QPointer<PromisedMimeData> data = new PromisedMimeData(offer);
    drag->setMimeData(data);
    gLiveData = data;
    const Qt::DropAction action = drag->exec(ToActions(offer.allowed), Qt::CopyAction);
    gLiveData = nullptr;
    if (data) data->Detach();
    switch (action) {
    case Qt::CopyAction: return kDropEffectCopy;
    case Qt::MoveAction: return kDropEffectMove;
    case Qt::LinkAction: return kDropEffectLink;
    default: return kDropEffectNone;
    }
}

bool WaitForDragStart() {
    if (gStartHook) return gStartHook();
    if (gHook) return true;
    auto* app = QCoreApplication::instance();
    // With the button already up there would be no release to wait for, so this counts as a click
    // at once.
    if (!app || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return false;
    QEventLoop loop;
    // The distance is at least 1, since with 0 even a move event at the origin itself would start
    // a drag.
    StartWatcher watcher(QCursor::pos(), std::max(QGuiApplication::styleHints()->startDragDistance(), 1), loop);
    app->installEventFilter(&watcher);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &watcher, [&watcher] { watcher.CheckButton(); });
    // Checks the button every 50 ms, which bounds how long a release that never reaches the filter
    // can keep the loop running.
    poll.start(50);
    loop.exec();
    app->removeEventFilter(&watcher);
    watcher.PassOnRelease();
    return watcher.Started();
}

void SetDragStartHook(DragStartHook hook) {
    gStartHook = std::move(hook);
}

std::unique_ptr<DropData> MakeEventDrop(const QMimeData* data, bool fromThisProcess, std::uint32_t allowed) {
    // The null test matters when no drag runs: gLiveData is null then, and null data would
    // otherwise compare equal and pass for our own.
    return std::make_unique<MimeDrop>(data, fromThisProcess || (data && data == gLiveData), allowed);
}

void SetDragLoopHook(DragLoopHook hook) {
    gHook = std::move(hook);
}

void SetDragMimeHook(DragMimeHook hook) {
    gMimeHook = std::move(hook);
}

std::unique_ptr<DropData> MakeForeignDrop(std::vector<std::pair<std::string, std::string>> formats,
                                          std::uint32_t allowed) {
    auto data = std::make_unique<QMimeData>();
    // The bytes are copied with their explicit length, so NULs inside them survive and the result
    // does not depend on the caller's strings.
    for (const auto& [mime, bytes] : formats)
        data->setData(QString::fromStdString(mime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return std::make_unique<ForeignDrop>(std::move(data), allowed);
}

}  // namespace platform
