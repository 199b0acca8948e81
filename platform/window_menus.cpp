// Menus built from the menu resources, and the states their items ask for
// as a popup opens.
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
            BuildMenu(parent, popup, nullptr, node.children, helpId);
            QAction* entry = into ? into->addMenu(popup) : bar->addMenu(popup);
            entry->setEnabled(!node.grayed);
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

}  // namespace platform::window_parts
