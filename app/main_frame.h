// cHtmlMainFrame: the program's main window, first form: menu bar and
// accelerator table 128, the status bar, the periodic tick (timer 5026,
// every 166 ms), the program's activation, and the close request, which
// sets the application-closing flag around the framework's close.
#pragma once
#include <cstdint>
#include <string>

#include "platform/windows.h"

inline constexpr std::uint32_t kMainFrameResource = 128;
inline constexpr std::uint32_t kStatusBarId = 59393;
inline constexpr std::uint32_t kPeriodicTimer = 5026;
inline constexpr int kPeriodicInterval = 166;
inline constexpr std::uint32_t kBarContextMenu = 27109;
inline constexpr std::uint32_t kOpenLocalSiteCommand = 25885;
inline constexpr std::uint32_t kCloseAllCommand = 26950;

// True while the main window's close request runs.
inline bool gAppClosing = false;

class cHtmlMainFrame : public platform::MainWindow {
public:
    // Makes the window with its bars and timer; false refuses it.
    bool Create();
    const platform::CommandMap* GetCommandMap() const override;

    // The bars' layout to the profile and the open windows to the
    // workspace file.
    void SaveWorkspace();
    // Puts them back; the number of windows restored. A damaged workspace
    // file restores nothing and says so once.
    int LoadWorkspace();
    const std::string& WorkspacePath() const { return workspacePath_; }

    // Close All: every changed document is asked about; unless the user
    // cancels, every document and then every other window closes.
    void CloseAll();
    bool CanCloseAll();

protected:
    void OnTimer(std::uint32_t id) override;
    void OnClose() override;
    void OnActivateApp(bool active) override;
    void OnContextMenu(int x, int y) override;

private:
    std::string workspacePath_ = WorkspaceFilePathForMainFrame();
    static std::string WorkspaceFilePathForMainFrame();
};
