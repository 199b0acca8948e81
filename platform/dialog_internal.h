// Private to platform/: how a tool frame hosts a dialog's window.
#pragma once
#include <cstdint>
#include <vector>

class QWidget;

namespace platform {

class Dialog;
class GridWindow;

// The next window the dialog builds sits inside host.
void SetDialogHost(Dialog& dialog, QWidget* host);
// The dialog's window, null without one.
QWidget* DialogWidget(Dialog& dialog);
// The widget of an item; null without it.
QWidget* DialogItemWidget(Dialog& dialog, std::int32_t id);
// The item whose widget is, or holds, the widget; -1 for none.
std::int32_t DialogItemOf(Dialog& dialog, const QWidget* widget);
// The item's widget is deleted and the replacement (a child of the
// dialog's window) answers for it from now on, with its grid.
bool ReplaceDialogItem(Dialog& dialog, std::int32_t id, QWidget* replacement, GridWindow* grid);
// The widgets that take the item's place in the tab order, in order; the
// dialog's tab order is rebuilt with them.
void SetItemTabStops(Dialog& dialog, std::int32_t id, const std::vector<QWidget*>& widgets);

}  // namespace platform
