/*
 * Shows a menu, waits for the choice and returns the command that was run, or 0. Both entry points
 * build a QMenu on the stack, have UpdatePopup go over it, and then take the choice from
 * QMenu::exec or, when one is installed, from the hook. They differ in how the command runs: a
 * resource item runs it through its action's own connection, while a swatch only records that it
 * was picked and the command is run after the menu is done.
 */
#include "platform/popup_menu.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <cstdio>

#include "platform/windows_internal.h"

namespace platform {

using namespace window_parts;

namespace {
PopupMenuHook* gPopupHook = nullptr;

constexpr int kSwatchSize = 20;

// Red sits in the lowest byte: 0x00336699 gives red 0x99 (153), green 0x66 (102) and blue 0x33
// (51).
QColor FromColorRef(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// One owner-drawn swatch: filled with its colour, and while highlighted
// framed in the complementary colour.
class SwatchWidget : public QWidget {
public:
    SwatchWidget(QWidgetAction* action, std::uint32_t color, QWidget* parent)
        : QWidget(parent), action_(action), color_(FromColorRef(color)) {
        setFixedSize(kSwatchSize, kSwatchSize);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), color_);
        if (highlighted_ && action_->isEnabled()) {
            // Each channel is mirrored in 255, so a swatch of (153, 102, 51) gets a frame of (102,
            // 153, 204).
            painter.setPen(QColor(255 - color_.red(), 255 - color_.green(), 255 - color_.blue()));
            // A one-pixel outline reaches one pixel past the width and height given to drawRect;
            // taking 1 off both keeps it on pixels 0 to 19 of the swatch.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void enterEvent(QEnterEvent*) override {
        highlighted_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        highlighted_ = false;
        update();
    }
    // A widget keeps receiving the mouse until the button is released, so the position is tested:
    // pressing on a swatch and letting go outside it picks nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && action_->isEnabled())
            action_->trigger();
    }

private:
    QWidgetAction* action_;
    QColor color_;
    bool highlighted_ = false;
};

}  // namespace

void InstallPopupMenuHook(PopupMenuHook* hook) { gPopupHook = hook; }

std::uint32_t PopupMenu(MainWindow* owner, std::uint32_t menuId, int index, int x, int y) {
    MenuResource menu;
    if (!LoadMenuResource(menuId, menu) || index < 0 || index >= static_cast<int>(menu.items.size()) ||
        menu.items[index].kind != MenuNode::Kind::Popup)
        return 0;
    QWidget* parent = owner ? static_cast<QWidget*>(owner->Widget()) : nullptr;
    QMenu popup(parent);
    // Without an owner the popup itself becomes the parent of the items, and the clean-up loop at
    // the end then passes over them.
    BuildMenu(parent ? parent : &popup, &popup, nullptr, menu.items[index].children, menu.helpId);
    UpdatePopup(&popup, menu.helpId);
    QAction* chosen = nullptr;
    if (gPopupHook) {
        std::vector<PopupItem> items;
        std::vector<QAction*> actions;
        for (QAction* action : popup.actions()) {
            // Both lists skip the same entries, so the hook's index fits either. With Cut, a
            // separator and Copy, pick 1 means Copy, although it is the third action of the popup.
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
        // Read before the clean-up below, which may delete the chosen action.
        command = CommandOf(chosen);
        // exec already ran it through the action's connection.
        if (gPopupHook) chosen->trigger();
    }
    // The items were made with the owner as their parent: they go with the menu.
    for (QAction* action : popup.actions())
        if (action->parent() != &popup) delete action;
    return command;
}

std::uint32_t PopupSwatches(MainWindow* owner, std::uint32_t menuId, const std::vector<SwatchItem>& swatches, int x,
                            int y) {
    QWidget* parent = owner ? static_cast<QWidget*>(owner->Widget()) : nullptr;
    QMenu popup(parent);
    std::vector<QAction*> actions;
    QAction* clicked = nullptr;
    for (const SwatchItem& swatch : swatches) {
        auto* action = new QWidgetAction(&popup);
        action->setProperty(kIdProperty, swatch.command);
        action->setDefaultWidget(new SwatchWidget(action, swatch.color, &popup));
        // The swatch widget triggers the action itself, so the menu has to be closed here to make
        // exec return.
        QObject::connect(action, &QAction::triggered, &popup, [&popup, &clicked, action] {
            clicked = action;
            popup.close();
        });
        popup.addAction(action);
        actions.push_back(action);
    }
    UpdatePopup(&popup, 0);
    QAction* chosen = nullptr;
    if (gPopupHook) {
        std::vector<PopupItem> items;
        for (std::size_t i = 0; i < swatches.size(); ++i) {
            char text[16];
            // The mask limits the text to six digits, so it is 8 characters and a terminator, well
            // within the buffer.
            std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(swatches[i].color & 0xFFFFFF));
            items.push_back({swatches[i].command, text, actions[i]->isEnabled()});
        }
        const int pick = gPopupHook->ChooseItem(menuId, items);
        if (pick >= 0 && pick < static_cast<int>(actions.size())) chosen = actions[static_cast<std::size_t>(pick)];
    } else {
        // The result of exec is not used: clicked, set by the handler above, tells a pick from a
        // cancelled menu.
        popup.exec(QPoint(x, y));
        chosen = clicked;
    }
    if (!chosen || !chosen->isEnabled()) return 0;
    const std::uint32_t command = CommandOf(chosen);
    // Triggering a swatch runs nothing by itself, so both the hook and the real menu come through
    // here, and the command runs once.
    RunFromUi(command);
    return command;
}

}  // namespace platform
