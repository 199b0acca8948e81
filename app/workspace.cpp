/*
 * Turns open windows into entries and entries back into windows. One order, top first, runs
 * through it all: the list is cut to begin at the current window, saving keeps its order, and
 * loading activates the frames in reverse to rebuild it. Windows that give no state or cannot be
 * made drop out on the way.
 */
#include "app/workspace.h"

#include <algorithm>

#include "platform/windows.h"
#include "toolbox/stream.h"

std::vector<platform::ChildWindow*> MakeWorkspaceList(platform::MainWindow& main, IWindowRegistry* registry) {
    std::vector<platform::ChildWindow*> windows = main.Children();
    platform::ChildWindow* start = registry ? registry->GetCurrent() : nullptr;
    const auto at = std::find(windows.begin(), windows.end(), start);
    // Without a match the search gives end(), and erasing up to that would empty the list. With
    // children A, B, C and B current, B and C stay.
    if (at != windows.end()) windows.erase(windows.begin(), at);
    return windows;
}

std::vector<cWorkspaceEntry> SaveWindowStates(const std::vector<platform::ChildWindow*>& windows) {
    std::vector<cWorkspaceEntry> entries;
    for (platform::ChildWindow* frame : windows) {
        IRegisteredWindow* window = QueryRegisteredWindow(frame);
        if (!window) continue;
        cWorkspaceEntry entry;
        entry.state = window->GetState();
        if (!entry.state.empty()) {
            window->GetClassGuid(entry.classGuid);
            cMemoryStream placement(64, true);
            window->SaveState(placement);
            entry.placement.resize(static_cast<std::size_t>(placement.Bytes().Count()));
            placement.Bytes().Read(0, placement.Bytes().Count(), entry.placement.data());
            // A record that could not be written whole (memory ran out)
            // would make the saved stream unreadable: the window is left out.
            placement.SetPosition(0);
            // Reading the record back also fills entry.where.
            if (ReadPlacementRecord(placement, entry.where) == kNoErr &&
                placement.GetPosition() == placement.Bytes().Count())
                entries.push_back(std::move(entry));
        }
        window->Release();
    }
    return entries;
}

int LoadWindowStates(platform::MainWindow& main, IWindowRegistry& registry,
                     const std::vector<cWorkspaceEntry>& entries) {
    std::vector<platform::ChildWindow*> restored;
    // Stays off through the loop and the final activations; an early return added in between would
    // have to turn it on again.
    main.SetMaximizeOnActivation(false);
    for (const cWorkspaceEntry& entry : entries) {
        const StateRecord* record = entry.state.empty() ? nullptr : &entry.state;
        IRegisteredWindow* window = registry.FindInstance(entry.classGuid, record, 0);
        // The window is still used after this Release, so something other than this reference must
        // keep it alive.
        if (window) window->Release();
        else window = registry.CreateInstance(entry.classGuid, record);
        if (!window) continue;
        cMemoryStream placement(64, true);
        if (placement.Write(entry.placement.data(), static_cast<std::int32_t>(entry.placement.size())) == kNoErr) {
            placement.SetPosition(0);
            window->LoadState(placement);
        } else {
            ActivateFrame(window->GetFrame());  // shown where it was made
        }
        restored.push_back(window->GetFrame());
    }
    // Each activation puts its window above the earlier ones: entries 0, 1, 2 are activated as 2,
    // 1, 0, which leaves 0 on top.
    for (auto it = restored.rbegin(); it != restored.rend(); ++it) (*it)->Activate();
    main.SetMaximizeOnActivation(true);
    return static_cast<int>(restored.size());
}
