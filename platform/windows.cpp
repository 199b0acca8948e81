/*
 * Builds and runs the main window, passing Qt's events to the program's virtual handlers and
 * keeping menu bar and timers in step. Create comes first: the widget and MDI area in impl_ stay
 * null until then, and many methods test for that. A child's activation arrives through
 * subWindowActivated at ChildActivated, which records it in impl_->active and has ApplyMenu choose
 * the menu bar. Closing runs from the close event through RequestClose and OnClose to Destroy,
 * which hands the object to Application::Retire. For timers, intervals records which ids exist,
 * while timers holds the Qt objects driving them.
 */
#include "platform/windows.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>

#include <algorithm>

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/windows_internal.h"

namespace platform {

using namespace window_parts;


MainWindow::MainWindow() : impl_(std::make_unique<Impl>()) {}

MainWindow::~MainWindow() {
    for (auto& [id, timer] : impl_->timers) delete timer;
    impl_->timers.clear();
    // The children go with their area; their objects first.
    std::vector<ChildWindow*> children = impl_->children;
    // Walks a copy, because ChildGone erases from impl_->children. The widget must still exist
    // here, as ChildGone may rebuild the menu bar on it.
    for (ChildWindow* child : children) delete child;
    bars_.clear();
    status_.reset();
    delete impl_->widget;
    if (Application* app = Application::Instance())
        if (app->GetMainWindow() == this) app->SetMainWindow(nullptr);
}

bool MainWindow::Create(std::uint32_t resourceId, const std::string& title) {
    MenuResource menu;
    std::vector<Accelerator> table;
    // Loaded before anything is built, so a missing menu leaves the window without a widget.
    if (!LoadMenuResource(resourceId, menu)) return false;
    LoadAcceleratorTable(resourceId, table);
    impl_->widget = new MainWindowWidget(this);
    impl_->widget->onClose = [this] { RequestClose(); };
    impl_->widget->onStatusTip = [this](const QString& tip) {
        if (!status_) return;
        // Qt sends an empty tip when the pointer leaves an item, which brings back the idle text.
        status_->SetPaneText(0, tip.isEmpty() ? Prompt(kIdleMessage) : FromQt(tip));
    };
    impl_->widget->onContextMenu = [this](int x, int y) { Guarded([&] { OnContextMenu(x, y); }); };
    impl_->area = new QMdiArea(impl_->widget);
    impl_->widget->setCentralWidget(impl_->area);
    // Qt passes null when no child window is active any more; found then stays null and
    // ChildActivated clears the active child.
    QObject::connect(impl_->area, &QMdiArea::subWindowActivated, [this](QMdiSubWindow* sub) {
        ChildWindow* found = nullptr;
        for (ChildWindow* child : impl_->children)
            if (child->Widget() == sub) found = child;
        ChildActivated(found);
    });
    // Has to be set before ApplyMenu below, which falls back on it while no child brings a menu.
    impl_->ownMenu = resourceId;
    for (const Accelerator& a : table) {
        auto* shortcut = new QShortcut(QKeySequence::fromString(QString::fromStdString(a.keys),
                                                                QKeySequence::PortableText),
                                       impl_->widget);
        // Application-wide, so that child windows share the table; Qt keeps
        // it silent while a modal box or dialog runs.
        shortcut->setContext(Qt::ApplicationShortcut);
        // Copied by value, because the table is local to Create and the lambda outlives it.
        const std::uint32_t id = a.command;
        QObject::connect(shortcut, &QShortcut::activated, [id] { RunFromUi(id); });
        impl_->shortcuts.push_back(shortcut);
    }
    SetTitle(title);
    ApplyMenu();
    InstallDropTarget();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // On an available area of 1920 x 1080 at 0,0 this gives 1440 x 810, placed at 240,135. The
        // area's own left and top are added, so a taskbar at either edge is respected.
        const QSize size(avail.width() * 3 / 4, avail.height() * 3 / 4);
        impl_->widget->resize(size);
        impl_->widget->move(avail.left() + (avail.width() - size.width()) / 2,
                            avail.top() + (avail.height() - size.height()) / 2);
    }
    if (Application* app = Application::Instance())
        if (!app->GetMainWindow()) app->SetMainWindow(this);
    return true;
}

void* MainWindow::Widget() const { return impl_->widget; }

void MainWindow::BringToFront() {
    if (!impl_->widget) return;
    impl_->widget->raise();
    impl_->widget->activateWindow();
}

void MainWindow::Show(int showState) { ShowIn(impl_->widget, showState); }

int MainWindow::GetShowState() const { return ShowStateOf(impl_->widget); }

bool MainWindow::IsShown() const { return impl_->widget && impl_->widget->isVisible(); }

void MainWindow::SetTitle(const std::string& title) {
    if (impl_->widget) impl_->widget->setWindowTitle(ToQt(title));
}

std::string MainWindow::Title() const {
    return impl_->widget ? FromQt(impl_->widget->windowTitle()) : std::string();
}

WindowRect MainWindow::FrameRect() const {
    return impl_->widget ? FromQRect(impl_->widget->frameGeometry()) : WindowRect{};
}

WindowRect MainWindow::ClientRect() const {
    if (!impl_->area) return {};
    // The area's own coordinates start at 0,0, so mapping that point gives its screen position.
    // FromQRect makes right and bottom exclusive: left 10 and width 100 give right 110.
    const QPoint origin = impl_->area->mapToGlobal(QPoint(0, 0));
    return FromQRect(QRect(origin, impl_->area->size()));
}

std::uint32_t MainWindow::MenuId() const { return menuId_; }

// Picks the active child's menu, or the window's own when there is no active child or its menu id
// is 0. The bar is rebuilt only when the id differs from menuId_. If the resource fails to load,
// the old bar and menuId_ stay, so a later call tries again.
void MainWindow::ApplyMenu() {
    std::uint32_t wanted = impl_->ownMenu;
    if (impl_->active && impl_->active->MenuId() != 0) wanted = impl_->active->MenuId();
    if (wanted == menuId_ || !impl_->widget) return;
    MenuResource menu;
    if (!LoadMenuResource(wanted, menu)) return;
    QMenuBar* bar = new QMenuBar(impl_->widget);
    BuildMenu(impl_->widget, nullptr, bar, menu.items, menu.helpId);
    impl_->helpId = menu.helpId;
    impl_->widget->setMenuBar(bar);  // deletes the previous bar
    menuId_ = wanted;
}

void MainWindow::UpdateMenuStates() {
    if (!impl_->widget || !impl_->widget->menuBar()) return;
    for (QAction* action : impl_->widget->menuBar()->actions())
        if (action->menu()) UpdateAllPopups(action->menu(), impl_->helpId);
}

void MainWindow::TrackPopupMenu(std::uint32_t menuId, int index, int x, int y) {
    MenuResource menu;
    // The tests run left to right, so items[index] is read only once the index is known to be in
    // range.
    if (!LoadMenuResource(menuId, menu) || index < 0 ||
        index >= static_cast<int>(menu.items.size()) ||
        menu.items[index].kind != MenuNode::Kind::Popup)
        return;
    QMenu popup(impl_->widget);
    BuildMenu(impl_->widget, &popup, nullptr, menu.items[index].children, menu.helpId);
    UpdatePopup(&popup, menu.helpId);
    popup.exec(QPoint(x, y));
}

// Sets or resets a timer. A known id keeps its QTimer and only restarts it: 500 ms followed by 200
// ms leaves one timer firing every 200 ms. Under a manual clock just the interval is recorded,
// which is enough for HasTimer and FireTimer.
void MainWindow::SetTimer(std::uint32_t id, int milliseconds) {
    impl_->intervals[id] = milliseconds;
    if (Application::ManualClock() || !impl_->widget) return;
    QTimer*& timer = impl_->timers[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, id] { FireTimer(id); });
    }
    timer->start(milliseconds);
}

void MainWindow::KillTimer(std::uint32_t id) {
    // Erased even when no QTimer exists, as under a manual clock, so that FireTimer ignores the id
    // from now on.
    impl_->intervals.erase(id);
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    delete it->second;
    impl_->timers.erase(it);
}

bool MainWindow::HasTimer(std::uint32_t id) const { return impl_->intervals.count(id) != 0; }

void MainWindow::FireTimer(std::uint32_t id) {
    if (destroyed_ || !HasTimer(id)) return;
    Guarded([&] { OnTimer(id); });
    // An idle pass follows each tick that ran.
    if (Application* app = Application::Instance()) app->IdlePass();
}

// The answer is read from destroyed_ after OnClose: a handler that declines simply does not call
// Destroy. A window already destroyed is not asked again.
bool MainWindow::RequestClose() {
    if (destroyed_) return true;
    Guarded([&] { OnClose(); });
    return destroyed_;
}

void MainWindow::Destroy() {
    if (destroyed_) return;
    // Set before any handler runs, so a nested Destroy, from OnDestroy for instance, returns at
    // once and FireTimer does nothing.
    destroyed_ = true;
    for (auto& [id, timer] : impl_->timers) delete timer;
    impl_->timers.clear();
    impl_->intervals.clear();
    std::vector<ChildWindow*> children = impl_->children;
    // The children go before this window's OnDestroy, which therefore finds them already
    // destroyed.
    for (ChildWindow* child : children) child->Destroy();
    if (impl_->widget) impl_->widget->hide();
    Guarded([&] { OnDestroy(); });
    if (Application* app = Application::Instance()) app->Retire(this);
}

StatusBar* MainWindow::CreateStatusBar(std::uint32_t id, const std::vector<std::uint32_t>& panes) {
    if (!impl_->widget) return nullptr;
    // The window owns the bar; a second call deletes the earlier one, and pointers to it become
    // invalid. Plain new is needed because the constructor is private and open to MainWindow only
    // as a friend.
    status_.reset(new StatusBar(*this, id, panes));
    return status_.get();
}

ControlBar* MainWindow::FindControlBar(std::uint32_t id) const {
    auto it = bars_.find(id);
    return it == bars_.end() ? nullptr : it->second.get();
}

bool MainWindow::HasBar(std::uint32_t id) const {
    return (status_ && status_->Id() == id) || FindControlBar(id) != nullptr;
}

bool MainWindow::IsBarVisible(std::uint32_t id) const {
    if (status_ && status_->Id() == id) return status_->IsVisible();
    const ControlBar* bar = FindControlBar(id);
    return bar && bar->IsVisible();
}

void MainWindow::ShowBar(std::uint32_t id, bool visible) {
    if (status_ && status_->Id() == id) status_->SetVisible(visible);
    if (ControlBar* bar = FindControlBar(id)) bar->SetVisible(visible);
}

// Hidden bars are skipped, so their buttons keep old states until a pass after they are shown.
void MainWindow::UpdateButtons() {
    for (auto& [id, bar] : bars_)
        if (bar->IsVisible()) bar->UpdateButtons();
    Guarded([&] { OnIdleUpdate(); });
}

ChildWindow* MainWindow::ActiveChild() const { return impl_->active; }

std::vector<ChildWindow*> MainWindow::Children() const {
    std::vector<ChildWindow*> out;
    if (!impl_->area) return out;
    // Qt lists the topmost window last, so the list is walked backwards: A, B, C with C on top
    // comes out as C, B, A.
    const auto list = impl_->area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        for (ChildWindow* child : impl_->children)
            if (child->Widget() == *it && !child->IsDestroyed()) out.push_back(child);
    return out;
}

std::vector<unsigned char> MainWindow::SaveBarLayout() const {
    std::vector<unsigned char> out;
    if (!impl_->widget) return out;
    const QByteArray state = impl_->widget->saveState();
    // Byte 0 holds the status bar's visibility, since saveState covers toolbars and dock widgets
    // only; Qt's state follows from byte 1.
    out.push_back(status_ && status_->IsVisible() ? 1 : 0);
    out.insert(out.end(), state.begin(), state.end());
    return out;
}

// Needs the flag byte, 0 or 1, and at least one byte of state. The status bar changes only after
// Qt has accepted the state. Toolbars must exist beforehand, because restoreState places them but
// creates none.
bool MainWindow::RestoreBarLayout(const std::vector<unsigned char>& layout) {
    if (!impl_->widget || layout.size() < 2 || layout[0] > 1) return false;
    const QByteArray state(reinterpret_cast<const char*>(layout.data() + 1), static_cast<qsizetype>(layout.size() - 1));
    if (!impl_->widget->restoreState(state)) return false;
    if (status_) status_->SetVisible(layout[0] == 1);
    return true;
}

std::vector<ChildWindow*> MainWindow::ChildrenByCreation() const {
    std::vector<ChildWindow*> out;
    for (ChildWindow* child : impl_->children)
        if (!child->IsDestroyed()) out.push_back(child);
    return out;
}

void MainWindow::SetMaximizeOnActivation(bool on) {
    // Qt's option is phrased as a negative, hence the inversion.
    if (impl_->area) impl_->area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !on);
}

void MainWindow::ChildActivated(ChildWindow* child) {
    if (child == impl_->active) return;
    ChildWindow* previous = impl_->active;
    // Switched before the handlers run, so ActiveChild already gives the new child in both. The
    // old child hears of its loss first, and the menu follows last.
    impl_->active = child;
    if (previous) Guarded([&] { previous->OnActivate(false); });
    if (child) Guarded([&] { child->OnActivate(true); });
    ApplyMenu();
}

void MainWindow::ChildGone(ChildWindow* child) {
    impl_->children.erase(std::remove(impl_->children.begin(), impl_->children.end(), child),
                          impl_->children.end());
    if (impl_->active == child) {
        // Cleared before ApplyMenu, which would otherwise read the menu id from the departing
        // child. No OnActivate(false) is sent here.
        impl_->active = nullptr;
        ApplyMenu();
    }
}

namespace {

bool BarFromCommand(CommandTarget& target, std::uint32_t id, MainWindow*& window) {
    // Null for a target that is not a main window; the id must also lie in the bar range, both
    // ends included.
    window = dynamic_cast<MainWindow*>(&target);
    return window != nullptr && id >= kFirstBar && id <= kLastBar;
}

}  // namespace

// Built once and shared by every main window: the handlers capture nothing and find their window
// through the target. Choosing a bar's command flips its visibility, so a shown bar 59393 is
// hidden.
const CommandMap& MainWindow::BaseCommandMap() {
    static const CommandMap map = [] {
        CommandMap m;
        m.OnDo(kFirstBar, kLastBar, [](CommandTarget& target, std::uint32_t id) {
            MainWindow* window = nullptr;
            if (BarFromCommand(target, id, window) && window->HasBar(id))
                window->ShowBar(id, !window->IsBarVisible(id));
        });
        m.OnState(kFirstBar, kLastBar, [](CommandTarget& target, CommandState& state) {
            MainWindow* window = nullptr;
            if (!BarFromCommand(target, state.Id(), window)) return;
            // An id without a bar leaves the item disabled and unchecked.
            state.Enable(window->HasBar(state.Id()));
            state.SetCheck(window->IsBarVisible(state.Id()) ? 1 : 0);
        });
        return m;
    }();
    return map;
}

const CommandMap* MainWindow::GetCommandMap() const { return &BaseCommandMap(); }

}  // namespace platform
