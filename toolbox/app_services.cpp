#include "toolbox/app_services.h"

#include "toolbox/pstring.h"

namespace {

cAppShell* gAppShell = nullptr;

}  // namespace

cAppShell* GetAppShell() { return gAppShell; }

void InstallAppShell(cAppShell* shell) { gAppShell = shell; }

cRecordingAppShell::cRecordingAppShell() : previous_(gAppShell) { gAppShell = this; }

cRecordingAppShell::~cRecordingAppShell() { gAppShell = previous_; }

void cRecordingAppShell::OpenLink(const cLinkRef& link, std::uint32_t flags,
                                  const unsigned char* name) {
    openedLinks.push_back({link.URL() ? link.URL() : "", flags, name ? PStringText(name) : ""});
}

cJavaConsole* cRecordingAppShell::GetJavaConsole(bool create) {
    if (create) hasConsole = true;
    return hasConsole ? this : nullptr;
}

void cRecordingAppShell::AppendText(const char* text, std::int32_t length, bool, bool lineEnd) {
    if (text && length > 0) consoleText.append(text, static_cast<std::size_t>(length));
    if (lineEnd) consoleText += '\n';
}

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
