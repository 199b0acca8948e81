// Saving the managed windows that are open into the workspace file and
// putting them back at the next start (the stream and the file are in
// workspace_stream.h). The main window calls these when it closes and once
// at start-up.
#pragma once
#include <vector>

#include "app/window_registry.h"
#include "app/workspace_stream.h"

namespace platform {
class ChildWindow;
class MainWindow;
}  // namespace platform

inline constexpr int kWorkspaceDamagedMessage = 30001;

// The frame windows in workspace order: the current window, then those
// below it, top first; without a current window from the top.
std::vector<platform::ChildWindow*> MakeWorkspaceList(platform::MainWindow& main, IWindowRegistry* registry);

// One entry for each window of the list that says what it shows.
std::vector<cWorkspaceEntry> SaveWindowStates(const std::vector<platform::ChildWindow*>& windows);

// Finds or makes the window of each entry and applies its placement; an
// entry whose window cannot be made is passed over. Afterwards the first
// entry's window is on top and current, the others below it in entry
// order. The number of windows restored.
int LoadWindowStates(platform::MainWindow& main, IWindowRegistry& registry,
                     const std::vector<cWorkspaceEntry>& entries);
