// Private to platform/: how a tool frame hosts a dialog's window.
#pragma once

class QWidget;

namespace platform {

class Dialog;

// The next window the dialog builds sits inside host.
void SetDialogHost(Dialog& dialog, QWidget* host);
// The dialog's window, null without one.
QWidget* DialogWidget(Dialog& dialog);

}  // namespace platform
