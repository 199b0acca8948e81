// Menus built from the menu resources, and the states their items ask for
// as a popup opens.
#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/recent_files.h"
#include "platform/windows_internal.h"

namespace platform::window_parts {

void RunFromUi(std::uint32_t id) {
    if (Application* app = Application::Instance()) app->RunCommand(id);
}

namespace {

constexpr char kOriginalText[] = "quilletOriginalText";
constexpr char kMarkKey[] = "quilletMarkKey";

MenuMarker gMarker = nullptr;

// The owner-drawn mark: a filled circle in the mark's colour, outlined in
// white when the colour is black so that it shows on a highlight.
QIcon MarkIcon(bool marked, std::uint32_t rgb) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    if (marked) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QColor color(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
        painter.setPen((rgb & 0xFFFFFF) == 0 ? QColor(Qt::white) : color);
        painter.setBrush(color);
        painter.drawEllipse(3, 3, 9, 9);
    }
    return QIcon(pixmap);
}

void ShowMark(QAction* action) {
    const QVariant key = action->property(kMarkKey);
    if (!key.isValid()) return;
    std::uint32_t rgb = 0;
    const bool marked = gMarker && gMarker(key.toUInt(), &rgb);
    action->setIcon(MarkIcon(marked, rgb));
}

// The colour cells of a grid popup: item i stands in column i / rows, row
// i % rows; a click closes the menus and runs the item's command.
QWidgetAction* ColorGrid(QMenu* popup, const MenuNode& node) {
    auto* action = new QWidgetAction(popup);
    auto* grid = new QWidget(popup);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(1);
    layout->setContentsMargins(2, 2, 2, 2);
    const int rows = node.gridRows;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const MenuNode& cell = node.children[i];
        auto* button = new QToolButton(grid);
        button->setFixedSize(16, 16);
        button->setAutoRaise(false);
        button->setProperty(kIdProperty, cell.id);
        const QColor color(cell.swatch & 0xFF, (cell.swatch >> 8) & 0xFF, (cell.swatch >> 16) & 0xFF);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px inset gray; }"
                                             "QToolButton:hover { border: 1px solid black; }")
                                  .arg(color.name()));
        const std::uint32_t id = cell.id;
        QObject::connect(button, &QToolButton::clicked, [id] {
            // The whole chain of open menus goes, as after a menu item.
            while (QWidget* open = QApplication::activePopupWidget()) open->close();
            RunFromUi(id);
        });
        layout->addWidget(button, static_cast<int>(i) % rows, static_cast<int>(i) / rows);
    }
    action->setDefaultWidget(grid);
    action->setProperty("quilletGridCells", static_cast<int>(node.children.size()));
    return action;
}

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

}  // namespace

void UpdatePopup(QMenu* menu, std::uint32_t helpId) {
    ShowRecentFiles(menu);
    const CommandRouter router = CommandRouter::ForActiveWindow();
    for (QAction* action : menu->actions()) {
        ShowMark(action);
        if (action->menu() || action->isSeparator() || CommandOf(action) == 0) continue;
        ActionState state(action, CommandState::Kind::MenuItem, helpId);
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
            if (node.gridRows > 0) popup->addAction(ColorGrid(popup, node));
            else BuildMenu(parent, popup, nullptr, node.children, helpId);
            QAction* entry = into ? into->addMenu(popup) : bar->addMenu(popup);
            entry->setEnabled(!node.grayed);
            if (node.markKey != 0) entry->setProperty(kMarkKey, node.markKey);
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
            if (node.markKey != 0) action->setProperty(kMarkKey, node.markKey);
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

}  // namespace platform::window_parts

namespace platform {

void InstallMenuMarker(MenuMarker marker) { window_parts::gMarker = marker; }

}  // namespace platform
