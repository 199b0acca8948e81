// Private to the window classes of platform/: the helpers, widgets and
// inner records they share. No header outside platform/ includes this one.
#pragma once
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/string_table.h"
#include "platform/text_codec.h"
#include "platform/ui_resources.h"
#include "platform/windows.h"

class QLabel;
class QStatusBar;
class QToolBar;

namespace platform::window_parts {

constexpr std::uint32_t kIdleMessage = 57345;
constexpr std::uint32_t kFirstBar = 59392;
constexpr std::uint32_t kLastBar = 59401;
constexpr char kIdProperty[] = "quilletCommand";

inline QString ToQt(const std::string& cp1252) {
    return QString::fromUtf8(Utf8FromCp1252(cp1252).c_str());
}
inline std::string FromQt(const QString& text) { return Cp1252FromUtf8(text.toUtf8().toStdString()); }

// The prompt part of a command's string, before its line break.
inline std::string Prompt(std::uint32_t id) {
    std::string text;
    if (!LookupString(static_cast<int>(id), text)) return {};
    return text.substr(0, text.find('\n'));
}
inline std::string Tip(std::uint32_t id) {
    std::string text;
    if (!LookupString(static_cast<int>(id), text)) return {};
    const std::size_t eol = text.find('\n');
    return eol == std::string::npos ? std::string() : text.substr(eol + 1);
}

inline WindowRect FromQRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline void ShowIn(QWidget* widget, int showState) {
    if (!widget) return;
    if (showState == kShowMinimized) widget->showMinimized();
    else if (showState == kShowMaximized) widget->showMaximized();
    else widget->showNormal();
}

inline int ShowStateOf(const QWidget* widget) {
    if (!widget) return kShowNormal;
    if (widget->isMinimized()) return kShowMinimized;
    if (widget->isMaximized()) return kShowMaximized;
    return kShowNormal;
}

inline std::uint32_t CommandOf(const QAction* action) {
    const QVariant v = action->property(kIdProperty);
    return v.isValid() ? v.toUInt() : 0;
}

// A menu item's or button's state, set on its action; only a menu item
// takes a text.
class ActionState : public CommandState {
public:
    ActionState(QAction* action, Kind kind, std::uint32_t helpId = 0)
        : CommandState(CommandOf(action), kind, helpId), action_(action) {}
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
        if (!IsMenuItem()) return;
        CommandState::SetText(text);
        action_->setText(ToQt(text));
    }

private:
    QAction* action_;
};

// Runs a command chosen in a menu or on a button.
void RunFromUi(std::uint32_t id);
// Adds the nodes to a popup (or, with `into` null, to the bar); every popup
// asks for its items' states as it opens.
void BuildMenu(QWidget* parent, QMenu* into, QMenuBar* bar, const std::vector<MenuNode>& nodes,
               std::uint32_t helpId);
void UpdatePopup(QMenu* menu, std::uint32_t helpId);
void UpdateAllPopups(QMenu* menu, std::uint32_t helpId);

class MainWindowWidget : public QMainWindow {
public:
    explicit MainWindowWidget(MainWindow* owner) : owner_(owner) {}
    MainWindow* owner_;
    std::function<void()> onClose;
    std::function<void(const QString&)> onStatusTip;
    std::function<void(int, int)> onContextMenu;
    std::function<void()> onPlacement;

protected:
    void moveEvent(QMoveEvent* event) override {
        QMainWindow::moveEvent(event);
        if (onPlacement) onPlacement();
    }
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        if (onPlacement) onPlacement();
    }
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

}  // namespace platform::window_parts

namespace platform {

struct ControlBar::Impl {
    QToolBar* bar = nullptr;
    std::map<std::uint32_t, QAction*> buttons;
    std::vector<std::uint32_t> items;  // ids in order, 0 a separator
    std::function<bool(std::uint32_t)> handler;
    bool keepsFocusAway = false;
};
struct StatusBar::Impl {
    QStatusBar* bar = nullptr;
    std::vector<std::pair<std::uint32_t, QLabel*>> panes;
};
struct MainWindow::Impl {
    window_parts::MainWindowWidget* widget = nullptr;
    QMdiArea* area = nullptr;
    std::map<std::uint32_t, QTimer*> timers;
    std::map<std::uint32_t, int> intervals;
    std::vector<QShortcut*> shortcuts;
    std::uint32_t ownMenu = 0;
    std::uint32_t helpId = 0;
    std::vector<ChildWindow*> children;
    ChildWindow* active = nullptr;
    // The bars' places: per docking side its rows, each left to right.
    std::map<int, std::vector<std::vector<std::uint32_t>>> rows;
    std::vector<std::uint32_t> floating;
};
struct ChildWindow::Impl {
    window_parts::ChildWidget* widget = nullptr;
    QRect normal;
};

}  // namespace platform
