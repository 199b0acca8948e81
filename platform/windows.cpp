#include "platform/windows.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/recent_files.h"
#include "platform/string_table.h"
#include "platform/text_codec.h"
#include "platform/ui_resources.h"

namespace platform {
namespace {

constexpr std::uint32_t kIdleMessage = 57345;
constexpr std::uint32_t kFirstBar = 59392;
constexpr std::uint32_t kLastBar = 59401;
constexpr std::uint32_t kStatusBarId = 59393;
constexpr char kIdProperty[] = "quilletCommand";

QString ToQt(const std::string& cp1252) {
    return QString::fromUtf8(Utf8FromCp1252(cp1252).c_str());
}
std::string FromQt(const QString& text) { return Cp1252FromUtf8(text.toUtf8().toStdString()); }

// The prompt part of a command's string, before its line break.
std::string Prompt(std::uint32_t id) {
    std::string text;
    if (!LookupString(static_cast<int>(id), text)) return {};
    return text.substr(0, text.find('\n'));
}
std::string Tip(std::uint32_t id) {
    std::string text;
    if (!LookupString(static_cast<int>(id), text)) return {};
    const std::size_t eol = text.find('\n');
    return eol == std::string::npos ? std::string() : text.substr(eol + 1);
}

WindowRect FromQRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void ShowIn(QWidget* widget, int showState) {
    if (!widget) return;
    if (showState == kShowMinimized) widget->showMinimized();
    else if (showState == kShowMaximized) widget->showMaximized();
    else widget->showNormal();
}

int ShowStateOf(const QWidget* widget) {
    if (!widget) return kShowNormal;
    if (widget->isMinimized()) return kShowMinimized;
    if (widget->isMaximized()) return kShowMaximized;
    return kShowNormal;
}

std::uint32_t CommandOf(const QAction* action) {
    const QVariant v = action->property(kIdProperty);
    return v.isValid() ? v.toUInt() : 0;
}

class MenuItemState : public CommandState {
public:
    MenuItemState(QAction* action, std::uint32_t helpId)
        : CommandState(CommandOf(action), Kind::MenuItem, helpId), action_(action) {}
    void Enable(bool enabled) override {
        CommandState::Enable(enabled);
        action_->setEnabled(enabled);
    }
    void SetCheck(int check) override {
        CommandState::SetCheck(check);
        action_->setCheckable(true);
        action_->setChecked(check != 0);
    }
    void SetText(const std::string& text) override {
        CommandState::SetText(text);
        action_->setText(ToQt(text));
    }

private:
    QAction* action_;
};

class ButtonCommandState : public CommandState {
public:
    explicit ButtonCommandState(QAction* action)
        : CommandState(CommandOf(action), Kind::Button), action_(action) {}
    void Enable(bool enabled) override {
        CommandState::Enable(enabled);
        action_->setEnabled(enabled);
    }
    void SetCheck(int check) override {
        CommandState::SetCheck(check);
        action_->setCheckable(true);
        action_->setChecked(check != 0);
    }

private:
    QAction* action_;
};

void RunFromUi(std::uint32_t id) {
    if (Application* app = Application::Instance()) app->RunCommand(id);
}

constexpr char kOriginalText[] = "quilletOriginalText";

// The placeholder item 57616 becomes the list's entries, or stays alone
// with its own text when the list is empty.
void ShowRecentFiles(QMenu* menu) {
    QAction* first = nullptr;
    std::vector<QAction*> extra;
    for (QAction* action : menu->actions()) {
        const std::uint32_t id = CommandOf(action);
        if (id == kFirstRecentFile) first = action;
        else if (id > kFirstRecentFile && id < kFirstRecentFile + 16) extra.push_back(action);
    }
    if (!first) return;
    for (QAction* action : extra) delete action;
    if (!first->property(kOriginalText).isValid()) first->setProperty(kOriginalText, first->text());
    const RecentFiles* list = CurrentRecentFiles();
    const int count = list ? static_cast<int>(list->Paths().size()) : 0;
    first->setText(count ? ToQt(list->MenuText(0)) : first->property(kOriginalText).toString());
    QAction* before = nullptr;
    const auto actions = menu->actions();
    for (int i = 0; i + 1 < actions.size(); ++i)
        if (actions[i] == first) before = actions[i + 1];
    for (int i = 1; i < count; ++i) {
        const std::uint32_t id = kFirstRecentFile + static_cast<std::uint32_t>(i);
        auto* action = new QAction(ToQt(list->MenuText(i)), menu);
        action->setProperty(kIdProperty, id);
        QObject::connect(action, &QAction::triggered, [id] { RunFromUi(id); });
        menu->insertAction(before, action);
    }
}

void UpdatePopup(QMenu* menu, std::uint32_t helpId) {
    ShowRecentFiles(menu);
    const CommandRouter router = CommandRouter::ForActiveWindow();
    for (QAction* action : menu->actions()) {
        if (action->menu() || action->isSeparator() || CommandOf(action) == 0) continue;
        MenuItemState state(action, helpId);
        Guarded([&] { router.UpdateState(state); });
    }
}

void BuildMenu(QWidget* parent, QMenu* into, QMenuBar* bar, const std::vector<MenuNode>& nodes,
               std::uint32_t helpId) {
    for (const MenuNode& node : nodes) {
        switch (node.kind) {
        case MenuNode::Kind::Separator:
            if (into) into->addSeparator();
            break;
        case MenuNode::Kind::Popup: {
            QMenu* popup = new QMenu(ToQt(node.text), parent);
            QObject::connect(popup, &QMenu::aboutToShow,
                             [popup, helpId] { UpdatePopup(popup, helpId); });
            BuildMenu(parent, popup, nullptr, node.children, helpId);
            if (into) into->addMenu(popup);
            else bar->addMenu(popup);
            break;
        }
        case MenuNode::Kind::Item: {
            // The label after the tab shows the key; the key itself is an
            // accelerator of the table, not a shortcut of the item.
            QAction* action = new QAction(ToQt(node.text), parent);
            action->setProperty(kIdProperty, node.id);
            action->setStatusTip(ToQt(Prompt(node.id)));
            action->setEnabled(false);
            const std::uint32_t id = node.id;
            QObject::connect(action, &QAction::triggered, [id] { RunFromUi(id); });
            if (into) into->addAction(action);
            else bar->addAction(action);
            break;
        }
        }
    }
}

void UpdateAllPopups(QMenu* menu, std::uint32_t helpId) {
    UpdatePopup(menu, helpId);
    for (QAction* action : menu->actions())
        if (action->menu()) UpdateAllPopups(action->menu(), helpId);
}

}  // namespace

// ---------------------------------------------------------------- widgets

class MainWindowWidget : public QMainWindow {
public:
    explicit MainWindowWidget(MainWindow* owner) : owner_(owner) {}
    MainWindow* owner_;
    std::function<void()> onClose;
    std::function<void(const QString&)> onStatusTip;
    std::function<void(int, int)> onContextMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (onContextMenu) onContextMenu(event->globalPos().x(), event->globalPos().y());
    }
    void closeEvent(QCloseEvent* event) override {
        // The program decides; the window goes through Destroy if it agrees.
        event->ignore();
        if (onClose) onClose();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::StatusTip && onStatusTip) {
            onStatusTip(static_cast<QStatusTipEvent*>(event)->tip());
            return true;
        }
        return QMainWindow::event(event);
    }
};

class ChildWidget : public QMdiSubWindow {
public:
    std::function<void()> onClose;
    std::function<void()> onGeometry;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onClose) onClose();
    }
    void moveEvent(QMoveEvent* event) override {
        QMdiSubWindow::moveEvent(event);
        if (onGeometry) onGeometry();
    }
    void resizeEvent(QResizeEvent* event) override {
        QMdiSubWindow::resizeEvent(event);
        if (onGeometry) onGeometry();
    }
};

// ---------------------------------------------------------------- bars

struct ControlBar::Impl {
    QToolBar* bar = nullptr;
    std::map<std::uint32_t, QAction*> buttons;
};

ControlBar::ControlBar(MainWindow& owner, std::uint32_t id, const std::string& caption)
    : impl_(std::make_unique<Impl>()), id_(id) {
    auto* window = static_cast<QMainWindow*>(owner.Widget());
    impl_->bar = new QToolBar(ToQt(caption), window);
    impl_->bar->setObjectName(QString::number(id));
    window->addToolBar(impl_->bar);
    impl_->bar->show();
}

ControlBar::~ControlBar() = default;

void ControlBar::AddButton(std::uint32_t command) {
    std::string tip = Tip(command);
    QAction* action = impl_->bar->addAction(ToQt(tip.empty() ? std::to_string(command) : tip));
    action->setProperty(kIdProperty, command);
    action->setStatusTip(ToQt(Prompt(command)));
    action->setToolTip(ToQt(tip));
    action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, [command] { RunFromUi(command); });
    impl_->buttons[command] = action;
}

void ControlBar::AddSeparator() { impl_->bar->addSeparator(); }
bool ControlBar::IsVisible() const { return !impl_->bar->isHidden(); }
void ControlBar::SetVisible(bool visible) { impl_->bar->setVisible(visible); }

void ControlBar::UpdateButtons() {
    const CommandRouter router = CommandRouter::ForActiveWindow();
    for (auto& entry : impl_->buttons) {
        ButtonCommandState state(entry.second);
        Guarded([&] { router.UpdateState(state); });
    }
}

bool ControlBar::ButtonState(std::uint32_t command, bool& enabled, bool& checked) const {
    auto it = impl_->buttons.find(command);
    if (it == impl_->buttons.end()) return false;
    enabled = it->second->isEnabled();
    checked = it->second->isChecked();
    return true;
}

struct StatusBar::Impl {
    QStatusBar* bar = nullptr;
    std::vector<std::pair<std::uint32_t, QLabel*>> panes;
};

StatusBar::StatusBar(MainWindow& owner, std::uint32_t id, const std::vector<std::uint32_t>& panes)
    : impl_(std::make_unique<Impl>()), id_(id) {
    auto* window = static_cast<QMainWindow*>(owner.Widget());
    impl_->bar = new QStatusBar(window);
    impl_->bar->setObjectName(QString::number(id));
    impl_->bar->setSizeGripEnabled(true);
    for (std::uint32_t pane : panes) {
        auto* label = new QLabel(impl_->bar);
        if (pane == 0) {
            label->setText(ToQt(Prompt(kIdleMessage)));
            impl_->bar->addWidget(label, 1);
        } else {
            // An indicator keeps the width of its text.
            std::string text;
            LookupString(static_cast<int>(pane), text);
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ToQt(text)) + 8);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            impl_->bar->addPermanentWidget(label);
        }
        impl_->panes.push_back({pane, label});
    }
    window->setStatusBar(impl_->bar);
    impl_->bar->show();
}

StatusBar::~StatusBar() = default;

std::vector<std::uint32_t> StatusBar::Panes() const {
    std::vector<std::uint32_t> ids;
    for (const auto& p : impl_->panes) ids.push_back(p.first);
    return ids;
}

std::string StatusBar::PaneText(std::uint32_t pane) const {
    for (const auto& p : impl_->panes)
        if (p.first == pane) return FromQt(p.second->text());
    return {};
}

void StatusBar::SetPaneText(std::uint32_t pane, const std::string& text) {
    for (const auto& p : impl_->panes)
        if (p.first == pane) p.second->setText(ToQt(text));
}

bool StatusBar::IsVisible() const { return !impl_->bar->isHidden(); }
void StatusBar::SetVisible(bool visible) { impl_->bar->setVisible(visible); }

// ---------------------------------------------------------------- main window

struct MainWindow::Impl {
    MainWindowWidget* widget = nullptr;
    QMdiArea* area = nullptr;
    std::map<std::uint32_t, QTimer*> timers;
    std::map<std::uint32_t, int> intervals;
    std::vector<QShortcut*> shortcuts;
    std::uint32_t ownMenu = 0;
    std::uint32_t helpId = 0;
    std::vector<ChildWindow*> children;
    ChildWindow* active = nullptr;
};

MainWindow::MainWindow() : impl_(std::make_unique<Impl>()) {}

MainWindow::~MainWindow() {
    for (auto& [id, timer] : impl_->timers) delete timer;
    impl_->timers.clear();
    // The children go with their area; their objects first.
    std::vector<ChildWindow*> children = impl_->children;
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
    if (!LoadMenuResource(resourceId, menu)) return false;
    LoadAcceleratorTable(resourceId, table);
    impl_->widget = new MainWindowWidget(this);
    impl_->widget->onClose = [this] { RequestClose(); };
    impl_->widget->onStatusTip = [this](const QString& tip) {
        if (!status_) return;
        status_->SetPaneText(0, tip.isEmpty() ? Prompt(kIdleMessage) : FromQt(tip));
    };
    impl_->widget->onContextMenu = [this](int x, int y) { Guarded([&] { OnContextMenu(x, y); }); };
    impl_->area = new QMdiArea(impl_->widget);
    impl_->widget->setCentralWidget(impl_->area);
    QObject::connect(impl_->area, &QMdiArea::subWindowActivated, [this](QMdiSubWindow* sub) {
        ChildWindow* found = nullptr;
        for (ChildWindow* child : impl_->children)
            if (child->Widget() == sub) found = child;
        ChildActivated(found);
    });
    impl_->ownMenu = resourceId;
    for (const Accelerator& a : table) {
        auto* shortcut = new QShortcut(QKeySequence::fromString(QString::fromStdString(a.keys),
                                                                QKeySequence::PortableText),
                                       impl_->widget);
        // Application-wide, so that child windows share the table; Qt keeps
        // it silent while a modal box or dialog runs.
        shortcut->setContext(Qt::ApplicationShortcut);
        const std::uint32_t id = a.command;
        QObject::connect(shortcut, &QShortcut::activated, [id] { RunFromUi(id); });
        impl_->shortcuts.push_back(shortcut);
    }
    SetTitle(title);
    ApplyMenu();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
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
    const QPoint origin = impl_->area->mapToGlobal(QPoint(0, 0));
    return FromQRect(QRect(origin, impl_->area->size()));
}

std::uint32_t MainWindow::MenuId() const { return menuId_; }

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
    if (!LoadMenuResource(menuId, menu) || index < 0 ||
        index >= static_cast<int>(menu.items.size()) ||
        menu.items[index].kind != MenuNode::Kind::Popup)
        return;
    QMenu popup(impl_->widget);
    BuildMenu(impl_->widget, &popup, nullptr, menu.items[index].children, menu.helpId);
    UpdatePopup(&popup, menu.helpId);
    popup.exec(QPoint(x, y));
}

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
    if (Application* app = Application::Instance()) app->IdlePass();
}

bool MainWindow::RequestClose() {
    if (destroyed_) return true;
    Guarded([&] { OnClose(); });
    return destroyed_;
}

void MainWindow::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    for (auto& [id, timer] : impl_->timers) delete timer;
    impl_->timers.clear();
    impl_->intervals.clear();
    std::vector<ChildWindow*> children = impl_->children;
    for (ChildWindow* child : children) child->Destroy();
    if (impl_->widget) impl_->widget->hide();
    Guarded([&] { OnDestroy(); });
    if (Application* app = Application::Instance()) app->Retire(this);
}

StatusBar* MainWindow::CreateStatusBar(std::uint32_t id, const std::vector<std::uint32_t>& panes) {
    if (!impl_->widget) return nullptr;
    status_.reset(new StatusBar(*this, id, panes));
    return status_.get();
}

ControlBar* MainWindow::CreateControlBar(std::uint32_t id, const std::string& caption) {
    if (!impl_->widget) return nullptr;
    auto& slot = bars_[id];
    slot.reset(new ControlBar(*this, id, caption));
    return slot.get();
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

void MainWindow::UpdateButtons() {
    for (auto& [id, bar] : bars_)
        if (bar->IsVisible()) bar->UpdateButtons();
}

ChildWindow* MainWindow::ActiveChild() const { return impl_->active; }

std::vector<ChildWindow*> MainWindow::Children() const {
    std::vector<ChildWindow*> out;
    if (!impl_->area) return out;
    const auto list = impl_->area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        for (ChildWindow* child : impl_->children)
            if (child->Widget() == *it && !child->IsDestroyed()) out.push_back(child);
    return out;
}

void MainWindow::ChildActivated(ChildWindow* child) {
    if (child == impl_->active) return;
    ChildWindow* previous = impl_->active;
    impl_->active = child;
    if (previous) Guarded([&] { previous->OnActivate(false); });
    if (child) Guarded([&] { child->OnActivate(true); });
    ApplyMenu();
}

void MainWindow::ChildGone(ChildWindow* child) {
    impl_->children.erase(std::remove(impl_->children.begin(), impl_->children.end(), child),
                          impl_->children.end());
    if (impl_->active == child) {
        impl_->active = nullptr;
        ApplyMenu();
    }
}

namespace {

bool BarFromCommand(CommandTarget& target, std::uint32_t id, MainWindow*& window) {
    window = dynamic_cast<MainWindow*>(&target);
    return window != nullptr && id >= kFirstBar && id <= kLastBar;
}

}  // namespace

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
            state.Enable(window->HasBar(state.Id()));
            state.SetCheck(window->IsBarVisible(state.Id()) ? 1 : 0);
        });
        return m;
    }();
    return map;
}

const CommandMap* MainWindow::GetCommandMap() const { return &BaseCommandMap(); }

// ---------------------------------------------------------------- children

struct ChildWindow::Impl {
    ChildWidget* widget = nullptr;
    QRect normal;
};

ChildWindow::ChildWindow(MainWindow& main) : impl_(std::make_unique<Impl>()), main_(main) {}

ChildWindow::~ChildWindow() {
    main_.ChildGone(this);
    if (impl_->widget) {
        impl_->widget->onClose = nullptr;
        impl_->widget->onGeometry = nullptr;
        delete impl_->widget;
    }
}

bool ChildWindow::Create(const std::string& classGuid, std::uint32_t menuId,
                         const std::string& title) {
    if (!main_.impl_->area) return false;
    classGuid_ = classGuid;
    menuId_ = menuId;
    impl_->widget = new ChildWidget;
    impl_->widget->setAttribute(Qt::WA_DeleteOnClose, false);
    impl_->widget->setWidget(new QWidget);
    impl_->widget->onClose = [this] { RequestClose(); };
    impl_->widget->onGeometry = [this] {
        if (!impl_->widget->isMinimized() && !impl_->widget->isMaximized())
            impl_->normal = impl_->widget->geometry();
    };
    main_.impl_->children.push_back(this);
    main_.impl_->area->addSubWindow(impl_->widget);
    SetTitle(title);
    return true;
}

void* ChildWindow::Widget() const { return impl_->widget; }

void ChildWindow::Show(int showState) { ShowIn(impl_->widget, showState); }

int ChildWindow::GetShowState() const { return ShowStateOf(impl_->widget); }

void ChildWindow::Activate() {
    if (impl_->widget && main_.impl_->area) main_.impl_->area->setActiveSubWindow(impl_->widget);
}

bool ChildWindow::IsActive() const { return main_.ActiveChild() == this; }

void ChildWindow::SetTitle(const std::string& title) {
    if (impl_->widget) impl_->widget->setWindowTitle(ToQt(title));
}

std::string ChildWindow::Title() const {
    return impl_->widget ? FromQt(impl_->widget->windowTitle()) : std::string();
}

WindowRect ChildWindow::NormalRect() const { return FromQRect(impl_->normal); }

bool ChildWindow::RequestClose() {
    if (destroyed_) return true;
    Guarded([&] { OnClose(); });
    return destroyed_;
}

void ChildWindow::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (impl_->widget) impl_->widget->hide();
    main_.ChildGone(this);
    Guarded([&] { OnDestroy(); });
    if (Application* app = Application::Instance()) app->Retire(this);
}

}  // namespace platform
