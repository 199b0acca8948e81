#include "app/main_frame.h"

#include "app/application.h"
#include "app/doc_manager.h"
#include "app/window_registry.h"
#include "app/workspace.h"
#include "sites/site_frame.h"
#include "platform/profile.h"
#include "platform/prompts.h"
#include "platform/string_table.h"

bool cHtmlMainFrame::Create() {
    if (!MainWindow::Create(kMainFrameResource, "Quillet")) return false;
    if (!CreateStatusBar(kStatusBarId, {0, 59137, 59138, 59139})) return false;
    SetTimer(kPeriodicTimer, kPeriodicInterval);
    return true;
}

const platform::CommandMap* cHtmlMainFrame::GetCommandMap() const {
    static const platform::CommandMap map = [] {
        platform::CommandMap m(&MainWindow::BaseCommandMap());
        m.OnDo(kOpenLocalSiteCommand, [](platform::CommandTarget&, std::uint32_t) { RunOpenLocalSite(); });
        m.OnDo(kCloseAllCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cHtmlMainFrame&>(target).CloseAll();
        });
        m.OnState(kCloseAllCommand, [](platform::CommandTarget& target, platform::CommandState& state) {
            state.Enable(static_cast<cHtmlMainFrame&>(target).CanCloseAll());
        });
        return m;
    }();
    return &map;
}

void cHtmlMainFrame::OnTimer(std::uint32_t id) {
    if (id == kPeriodicTimer)
        if (cHtmlApp* app = GetApp()) app->RunPeriodicTasks();
}

std::string cHtmlMainFrame::WorkspaceFilePathForMainFrame() { return WorkspaceFilePath(); }

void cHtmlMainFrame::SaveWorkspace() {
    if (platform::Profile* profile = platform::CurrentProfile()) {
        const std::vector<unsigned char> layout = SaveBarLayout();
        profile->WriteBinary("BarState", "Layout", layout.data(), layout.size());
    }
    cWorkspaceStorage(workspacePath_).Save(SaveWindowStates(MakeWorkspaceList(*this, GetWindowRegistry())));
}

int cHtmlMainFrame::LoadWorkspace() {
    if (platform::Profile* profile = platform::CurrentProfile()) {
        std::vector<unsigned char> layout;
        if (profile->GetBinary("BarState", "Layout", layout)) RestoreBarLayout(layout);
    }
    std::vector<cWorkspaceEntry> entries;
    switch (cWorkspaceStorage(workspacePath_).Load(entries)) {
        case cWorkspaceStorage::LoadStatus::kNone:
            return 0;
        case cWorkspaceStorage::LoadStatus::kRefused: {
            std::string text;
            platform::LookupString(kWorkspaceDamagedMessage, text);
            platform::ShowBox(platform::BoxIcon::Caution, platform::BoxButtons::Ok, text);
            return 0;
        }
        case cWorkspaceStorage::LoadStatus::kLoaded:
            break;
    }
    IWindowRegistry* registry = GetWindowRegistry();
    return registry ? LoadWindowStates(*this, *registry, entries) : 0;
}

void cHtmlMainFrame::OnClose() {
    // The workspace first, while every window is still there: it holds the
    // state at the close request even when a question then keeps the
    // window open.
    SaveWorkspace();
    gAppClosing = true;
    try {
        auto* manager = dynamic_cast<cTolDocManager*>(platform::CurrentDocumentManager());
        if (!manager || manager->SaveAllModified()) {
            if (manager) manager->CloseAllDocuments();
            Destroy();
        }
    } catch (...) {
        gAppClosing = false;
        throw;
    }
    gAppClosing = false;
}

bool cHtmlMainFrame::CanCloseAll() { return !MakeWorkspaceList(*this, GetWindowRegistry()).empty(); }

void cHtmlMainFrame::CloseAll() {
    auto* manager = dynamic_cast<cTolDocManager*>(platform::CurrentDocumentManager());
    if (!manager || !manager->SaveAllModified()) return;
    manager->CloseAllDocuments();
    // The windows without documents (site windows and the like) close
    // through their own close, which a busy one may refuse.
    for (platform::ChildWindow* window : MakeWorkspaceList(*this, GetWindowRegistry()))
        static_cast<void>(window->RequestClose());  // a refusal leaves that window open
}

void cHtmlMainFrame::OnActivateApp(bool active) {
    cHtmlApp* app = GetApp();
    if (!app) return;
    if (active) app->OnAppActivate();
    else app->OnAppDeactivate();
}

void cHtmlMainFrame::OnContextMenu(int x, int y) { TrackPopupMenu(kBarContextMenu, 0, x, y); }
