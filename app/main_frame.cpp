#include "app/main_frame.h"

#include "app/application.h"
#include "app/download_commands.h"
#include "app/window_registry.h"
#include "app/workspace.h"
#include "sites/ftp_frame.h"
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
        // Downloads.
        AddDownloadFileCommand(m);
        // File > Open FTP Site...
        m.OnDo(kOpenFtpSiteCommand, [](platform::CommandTarget&, std::uint32_t) { RunOpenFtpSite(); });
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
    SaveWorkspace();
    gAppClosing = true;
    try {
        MainWindow::OnClose();
    } catch (...) {
        gAppClosing = false;
        throw;
    }
    gAppClosing = false;
}

void cHtmlMainFrame::OnActivateApp(bool active) {
    cHtmlApp* app = GetApp();
    if (!app) return;
    if (active) app->OnAppActivate();
    else app->OnAppDeactivate();
}

void cHtmlMainFrame::OnContextMenu(int x, int y) { TrackPopupMenu(kBarContextMenu, 0, x, y); }
