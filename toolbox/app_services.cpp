/*
 * Holds the installed shell and focus notifier as plain pointers it does not own, and forwards
 * beeps and selection changes to them; with none installed, a beep is still counted.
 */
#include "toolbox/app_services.h"

namespace {

cAppShell* gAppShell = nullptr;

}  // namespace

cAppShell* GetAppShell() { return gAppShell; }

void InstallAppShell(cAppShell* shell) { gAppShell = shell; }

namespace {
std::int32_t gBeeps = 0;
cFocusViewNotifier* gFocusNotifier = nullptr;
} // namespace

void MessageBeep() {
    ++gBeeps;
    if (cAppShell* shell = GetAppShell()) shell->Beep();
}

std::int32_t BeepCount() { return gBeeps; }

void InstallFocusViewNotifier(cFocusViewNotifier* notifier) { gFocusNotifier = notifier; }

void NotifyFocusSelectionChanged() {
    if (gFocusNotifier) gFocusNotifier->SelectionChangedDeferred();
}
