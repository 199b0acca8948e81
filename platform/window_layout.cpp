// The main window's bar places, its restored rectangle, the drop target on
// the MDI area's background and the session manager's commit request.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSessionManager>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

#include "platform/guard.h"
#include "platform/windows_internal.h"

namespace platform {

using namespace window_parts;

namespace {

Qt::ToolBarArea AreaOf(BarSide side) {
    switch (side) {
        case BarSide::Bottom: return Qt::BottomToolBarArea;
        case BarSide::Left: return Qt::LeftToolBarArea;
        case BarSide::Right: return Qt::RightToolBarArea;
        // Floating would end up here too, but RebuildSide turns it away before asking.
        default: return Qt::TopToolBarArea;
    }
}

// BarsInOrder walks the docked sides in this order, whatever the order of the map's keys.
constexpr BarSide kDockSides[] = {BarSide::Top, BarSide::Bottom, BarSide::Left, BarSide::Right};

// The local files a drop offers, as the file system names them.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    // Other addresses are skipped: one file and one web link give one path, and links alone count
    // as no files, which refuses the drag.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// Answers drags over the MDI area's background only: a child window under
// the pointer answers for itself.
class BackgroundDrop : public QObject {
public:
    // The viewport is the filter's Qt parent, so it deletes the filter along with itself.
    BackgroundDrop(QWidget* viewport, std::function<bool(const std::vector<std::string>&)> drop)
        : QObject(viewport), viewport_(viewport), drop_(std::move(drop)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != viewport_) return false;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. The answer
                // is worked out again at each move, because the pointer may have passed onto a
                // child window.
                auto* move = static_cast<QDragMoveEvent*>(event);
                if (OnBackground(move->position().toPoint()) && !LocalFiles(move->mimeData()).empty())
                    move->acceptProposedAction();
                else
                    move->ignore();
                // True ends the event here even when it was refused, so the viewport's own
                // handling cannot change the answer.
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const std::vector<std::string> files = LocalFiles(drop->mimeData());
                if (!OnBackground(drop->position().toPoint()) || files.empty()) {
                    drop->ignore();
                    return true;
                }
                // The drop is accepted only when the callback reports that it took the files;
                // otherwise the source is told that nothing happened.
                bool taken = false;
                Guarded([&] { taken = drop_(files); });
                if (taken) drop->acceptProposedAction();
                else drop->ignore();
                return true;
            }
            default:
                return false;
        }
    }

private:
    bool OnBackground(QPoint at) const { return viewport_->childAt(at) == nullptr; }
    QWidget* viewport_;
    std::function<bool(const std::vector<std::string>&)> drop_;
};

}  // namespace

// The size is that of the whole screen, panels included. Without a screen both outputs keep their
// values.
bool PrimaryScreenSize(int& width, int& height) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    width = screen->geometry().width();
    height = screen->geometry().height();
    return true;
}

ControlBar* MainWindow::CreateControlBar(std::uint32_t id, const std::string& caption) {
    return CreateControlBar(id, caption, BarSide::Top, false);
}

ControlBar* MainWindow::CreateControlBar(std::uint32_t id, const std::string& caption, BarSide side, bool newRow) {
    if (!impl_->widget || side == BarSide::Floating) return nullptr;
    auto& slot = bars_[id];
    // The slot must be filled before RebuildSide runs, since that finds bars by id and skips those
    // it cannot find. The slot keeps ownership; the caller gets a borrowed pointer.
    slot.reset(new ControlBar(*this, id, caption));
    auto& rows = impl_->rows[static_cast<int>(side)];
    // With rows {1, 2}, bar 3 gives {1, 2, 3}, or {1, 2} and {3} when a new row is asked for. The
    // first bar of a side gets a row in either case.
    if (newRow || rows.empty()) rows.emplace_back();
    rows.back().push_back(id);
    RebuildSide(side);
    // RebuildSide carries over the visibility it finds, so a new bar has to be shown explicitly.
    slot->impl_->bar->show();
    return slot.get();
}

namespace {

// Takes the bar out of every row and the floating list.
void Unplace(std::map<int, std::vector<std::vector<std::uint32_t>>>& sides, std::vector<std::uint32_t>& floating,
             std::uint32_t id, std::vector<BarSide>& touched) {
    // Ids go first and emptied rows afterwards, so no row vanishes while the rows are being
    // walked. Each side the bar leaves is noted in touched for the caller to lay out again; a
    // floating bar adds none.
    for (auto& [side, rows] : sides)
        for (auto& row : rows) {
            const auto at = std::find(row.begin(), row.end(), id);
            if (at == row.end()) continue;
            row.erase(at);
            touched.push_back(static_cast<BarSide>(side));
        }
    // Later rows move up when one disappears: taking 1 out of {1} and {2} makes {2} row 0, so row
    // numbers read earlier may be stale.
    for (auto& [side, rows] : sides)
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return row.empty(); }), rows.end());
    floating.erase(std::remove(floating.begin(), floating.end(), id), floating.end());
}

}  // namespace

void MainWindow::DockBar(std::uint32_t id, BarSide side) {
    ControlBar* bar = FindControlBar(id);
    if (!bar || side == BarSide::Floating) return;
    // Read first, because removing or reparenting the widget hides it; the last line puts the
    // visibility back.
    const bool visible = bar->IsVisible();
    std::vector<BarSide> touched;
    Unplace(impl_->rows, impl_->floating, id, touched);
    // The bar gets a row of its own after the side's other rows, even when it came from that same
    // side.
    impl_->rows[static_cast<int>(side)].push_back({id});
    // A floating bar becomes a docked one again.
    if (bar->impl_->bar->isWindow()) bar->impl_->bar->setParent(impl_->widget);
    // The sides left behind close their gaps first. If the bar stays on its side, that side is
    // laid out twice with the same result.
    for (BarSide each : touched) RebuildSide(each);
    RebuildSide(side);
    bar->SetVisible(visible);
}

void MainWindow::DockBarBeside(std::uint32_t id, std::uint32_t leftId) {
    ControlBar* bar = FindControlBar(id);
    BarPlace left;
    // A bar cannot stand beside itself, since Unplace would remove the very place to be found
    // again. A floating or unknown neighbor leaves everything as it was.
    if (!bar || id == leftId || !PlaceOfBar(leftId, left) || left.side == BarSide::Floating) return;
    const bool visible = bar->IsVisible();
    std::vector<BarSide> touched;
    Unplace(impl_->rows, impl_->floating, id, touched);
    // The left bar's place may have moved up a row when the bar left one.
    static_cast<void>(PlaceOfBar(leftId, left));  // it is still docked: Unplace took only the bar
    // With rows {5} and {7}, putting 5 beside 7 first finds 7 in row 1. Unplace leaves only {7},
    // the second lookup says row 0, and that row becomes {7, 5}.
    auto& row = impl_->rows[static_cast<int>(left.side)][static_cast<std::size_t>(left.row)];
    // Later bars shift right: next to 2 in {1, 2, 3} the new bar gets index 2.
    row.insert(row.begin() + left.index + 1, id);
    if (bar->impl_->bar->isWindow()) bar->impl_->bar->setParent(impl_->widget);
    for (BarSide each : touched) RebuildSide(each);
    RebuildSide(left.side);
    bar->SetVisible(visible);
}

void MainWindow::FloatBar(std::uint32_t id, int x, int y) {
    ControlBar* bar = FindControlBar(id);
    if (!bar || !impl_->widget) return;
    const bool visible = bar->IsVisible();
    std::vector<BarSide> touched;
    Unplace(impl_->rows, impl_->floating, id, touched);
    impl_->floating.push_back(id);
    QToolBar* widget = bar->impl_->bar;
    // RebuildSide handles only bars still listed in the rows, and this one has just left them, so
    // it is taken out of Qt's layout here.
    impl_->widget->removeToolBar(widget);
    for (BarSide each : touched) RebuildSide(each);
    // A small tool window of the main window, as a torn-off bar is.
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint;
    // A bar the program shows by itself must not take the keyboard from
    // the window being worked in.
    if (bar->impl_->keepsFocusAway) flags |= Qt::WindowDoesNotAcceptFocus;
    // With window flags the bar becomes a window of its own, which is what DockBar later tests
    // with isWindow. Qt hides a reparented widget, hence the setVisible at the end.
    widget->setParent(impl_->widget, flags);
    // A bar from the left or right side may still be vertical; it is turned before its size is
    // worked out.
    widget->setOrientation(Qt::Horizontal);
    widget->adjustSize();
    widget->move(x, y);
    widget->setVisible(visible);
}

// With top rows {1, 2} and {3}, bar 2 is at row 0, index 1 and bar 3 at row 1, index 0. Floating
// bars report row 0 and their position in the floating list. When the id is not found, place keeps
// its value.
bool MainWindow::PlaceOfBar(std::uint32_t id, BarPlace& place) const {
    for (const auto& [side, rows] : impl_->rows)
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t i = 0; i < rows[r].size(); ++i)
                if (rows[r][i] == id) {
                    place = {static_cast<BarSide>(side), static_cast<int>(r), static_cast<int>(i)};
                    return true;
                }
    for (std::size_t i = 0; i < impl_->floating.size(); ++i)
        if (impl_->floating[i] == id) {
            place = {BarSide::Floating, 0, static_cast<int>(i)};
            return true;
        }
    return false;
}

std::vector<std::uint32_t> MainWindow::BarsInOrder() const {
    std::vector<std::uint32_t> ids;
    for (BarSide side : kDockSides) {
        const auto found = impl_->rows.find(static_cast<int>(side));
        // A side that never had a bar has no entry in the map.
        if (found == impl_->rows.end()) continue;
        for (const auto& row : found->second) ids.insert(ids.end(), row.begin(), row.end());
    }
    ids.insert(ids.end(), impl_->floating.begin(), impl_->floating.end());
    return ids;
}

void MainWindow::RebuildSide(BarSide side) {
    if (!impl_->widget || side == BarSide::Floating) return;
    const auto found = impl_->rows.find(static_cast<int>(side));
    if (found == impl_->rows.end()) return;
    // Qt keeps a side's bars in the order they were added, a break starting
    // each row: the side is laid out again from the rows. Taking a bar out
    // hides it, so each keeps the visibility it had.
    std::vector<std::pair<QToolBar*, bool>> bars;
    // The visibility is gathered for the whole side before the first removal, which would already
    // change it.
    for (const auto& row : found->second)
        for (std::uint32_t id : row)
            if (ControlBar* bar = FindControlBar(id)) bars.push_back({bar->impl_->bar, !bar->impl_->bar->isHidden()});
    for (auto& [bar, visible] : bars) impl_->widget->removeToolBar(bar);
    const Qt::ToolBarArea area = AreaOf(side);
    bool first = true;
    std::size_t at = 0;
    for (const auto& row : found->second) {
        // The break comes before every row but the first, so the side does not open with an empty
        // line.
        if (!first) impl_->widget->addToolBarBreak(area);
        first = false;
        for (std::uint32_t id : row) {
            // Ids without a bar were left out of the list above as well; skipping them here keeps
            // the index in step with it.
            if (!FindControlBar(id)) continue;
            QToolBar* bar = bars[at].first;
            impl_->widget->addToolBar(area, bar);
            bar->setVisible(bars[at].second);
            ++at;
        }
    }
}

WindowRect MainWindow::NormalRect() const {
    if (!impl_->widget) return {};
    // While maximized or minimized, geometry() describes that state, so the rectangle to return to
    // comes from normalGeometry().
    const QRect normal = impl_->widget->isMaximized() || impl_->widget->isMinimized()
                             ? impl_->widget->normalGeometry()
                             : impl_->widget->geometry();
    return FromQRect(normal);
}

void MainWindow::SetNormalRect(const WindowRect& rect) {
    if (!impl_->widget) return;
    // QRect's corner points are inclusive while right and bottom here are exclusive: 10, 20, 110,
    // 70 becomes the corners 10, 20 and 109, 69, which is 100 by 50.
    impl_->widget->setGeometry(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
}

bool MainWindow::CommitData() {
    // The starting value counts as consent if OnCommitData ends without giving an answer.
    bool agreed = true;
    Guarded([&] { agreed = OnCommitData(); });
    return agreed;
}

void MainWindow::InstallDropTarget() {
    // Without an MDI area nothing below is set up, neither the placement callback nor the session
    // request.
    if (!impl_->area) return;
    QWidget* viewport = impl_->area->viewport();
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(
        new BackgroundDrop(viewport, [this](const std::vector<std::string>& files) { return OnDropFiles(files); }));
    impl_->widget->onPlacement = [this] { Guarded([&] { OnPlacementChanged(); }); };
    // The cast gives null for an application without a GUI, and then no request is connected. The
    // connection is direct because the manager must be answered before the signal returns.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, impl_->widget,
                         [this](QSessionManager& manager) {
                             // Questions only when the session manager allows them.
                             if (!manager.allowsInteraction()) return;
                             const bool agreed = CommitData();
                             // The permission to interact is given back once the questions are
                             // over, and only then is a refusal reported.
                             manager.release();
                             if (!agreed) manager.cancel();
                         },
                         Qt::DirectConnection);
}

// Plays a whole drag through the ordinary event path, so that filters and widgets answer as they
// would to a real one. The point is in the viewport's coordinates, and true means that the final
// drop was accepted.
bool MainWindow::DropFilesAt(int x, int y, const std::vector<std::string>& nativePaths) {
    if (!impl_->area) return false;
    QWidget* viewport = impl_->area->viewport();
    // Null means bare background, and the viewport itself then becomes the target.
    QWidget* target = viewport->childAt(QPoint(x, y));
    QPoint at(x, y);
    if (target) at = target->mapFrom(viewport, at);
    else target = viewport;
    // A target that takes no drops hands them to its parents, as the window
    // system does.
    while (target && !target->acceptDrops() && target != viewport) {
        // The point is mapped before the target changes, as it needs the old target's position: 5,
        // 6 in a child at 30, 40 is 35, 46 in its parent.
        at = target->mapToParent(at);
        target = target->parentWidget();
    }
    if (!target) return false;
    // The events only point to this data; sendEvent returns after delivery, so a local object
    // lives long enough.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : nativePaths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // As in a real drag, a refused enter or move means that no drop follows.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace platform
