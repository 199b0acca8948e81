// What the editing core asks of the application shell: opening a link, the
// Java console, and the application's windows (the active child frame,
// whether the program has the focus, bringing the main window forward). The application implements cAppShell and installs it at
// start-up; until then (and in tests that install nothing) there is no
// shell, and callers skip what they would have asked of it. Tests install a
// cRecordingAppShell (tests/support/recording_app_shell.h).
#pragma once
#include <cstdint>

#include "toolbox/link_ref.h"

// The console window that applets write to.
class cJavaConsole {
public:
    virtual ~cJavaConsole() = default;
    // Appends at the end (the oldest text is trimmed as the console grows),
    // in red when asked, followed by a line end when asked.
    virtual void AppendText(const char* text, std::int32_t length, bool red, bool lineEnd) = 0;
};

class cAppShell {
public:
    virtual ~cAppShell() = default;
    // Resolves the link to a local file (with the site mappings) and opens
    // that document at the link's fragment; a link that names no local file
    // is downloaded instead. The shell reports failures itself.
    virtual void OpenLink(const cLinkRef& link, std::uint32_t flags, const unsigned char* name) = 0;
    // The console; with `create` it is made when missing. Null when it
    // cannot be had.
    virtual cJavaConsole* GetJavaConsole(bool create) = 0;
    // The active child frame window of the main window, or null.
    virtual void* GetActiveChildFrame() { return nullptr; }
    // A window of the program has the keyboard focus.
    virtual bool AppHasFocus() { return false; }
    // Brings the main window to the front when no window of the program has
    // the focus; true when the program already had it.
    virtual bool ActivateMainWindow() { return false; }
    // The platform's one beep.
    virtual void Beep() {}
};

cAppShell* GetAppShell();
// Installs a shell (not owned); null removes it.
void InstallAppShell(cAppShell* shell);

// Beeps through the shell (nothing without one); every call is counted so
// that tests can see it.
void MessageBeep();
std::int32_t BeepCount();

// The view that holds the drawing focus, told later that its selection
// changed (a cell grew under it). None installed: nothing is told.
class cFocusViewNotifier {
public:
    virtual ~cFocusViewNotifier() = default;
    virtual void SelectionChangedDeferred() = 0;
};
void InstallFocusViewNotifier(cFocusViewNotifier* notifier);
void NotifyFocusSelectionChanged();
