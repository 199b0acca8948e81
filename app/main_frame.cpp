#include "app/main_frame.h"

#include "app/application.h"

bool cHtmlMainFrame::Create() {
    if (!MainWindow::Create(kMainFrameResource, "Quillet")) return false;
    if (!CreateStatusBar(kStatusBarId, {0, 59137, 59138, 59139})) return false;
    SetTimer(kPeriodicTimer, kPeriodicInterval);
    return true;
}

const platform::CommandMap* cHtmlMainFrame::GetCommandMap() const {
    static const platform::CommandMap map(&MainWindow::BaseCommandMap());
    return &map;
}

void cHtmlMainFrame::OnTimer(std::uint32_t id) {
    if (id == kPeriodicTimer)
        if (cHtmlApp* app = GetApp()) app->RunPeriodicTasks();
}

void cHtmlMainFrame::OnClose() {
    // The workspace is saved first once it exists.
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
