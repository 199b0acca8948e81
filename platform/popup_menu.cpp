#include "platform/popup_menu.h"

#include "platform/windows_internal.h"

namespace platform {

using namespace window_parts;

namespace {
PopupMenuHook* gPopupHook = nullptr;
}  // namespace

void InstallPopupMenuHook(PopupMenuHook* hook) { gPopupHook = hook; }

std::uint32_t PopupMenu(MainWindow* owner, std::uint32_t menuId, int index, int x, int y) {
    MenuResource menu;
    if (!LoadMenuResource(menuId, menu) || index < 0 || index >= static_cast<int>(menu.items.size()) ||
        menu.items[index].kind != MenuNode::Kind::Popup)
        return 0;
    QWidget* parent = owner ? static_cast<QWidget*>(owner->Widget()) : nullptr;
    QMenu popup(parent);
    BuildMenu(parent ? parent : &popup, &popup, nullptr, menu.items[index].children, menu.helpId);
    UpdatePopup(&popup, menu.helpId);
    QAction* chosen = nullptr;
    if (gPopupHook) {
        std::vector<PopupItem> items;
        std::vector<QAction*> actions;
        for (QAction* action : popup.actions()) {
            if (action->isSeparator() || action->menu()) continue;
            items.push_back({CommandOf(action), FromQt(action->text()), action->isEnabled()});
            actions.push_back(action);
        }
        const int pick = gPopupHook->ChooseItem(menuId, items);
        if (pick >= 0 && pick < static_cast<int>(actions.size())) chosen = actions[static_cast<std::size_t>(pick)];
    } else {
        chosen = popup.exec(QPoint(x, y));
    }
    std::uint32_t command = 0;
    if (chosen && chosen->isEnabled()) {
        command = CommandOf(chosen);
        // exec already ran it through the action's connection.
        if (gPopupHook) chosen->trigger();
    }
    // The items were made with the owner as their parent: they go with the menu.
    for (QAction* action : popup.actions())
        if (action->parent() != &popup) delete action;
    return command;
}

}  // namespace platform
