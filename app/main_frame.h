// cHtmlMainFrame: the program's main window: menu bar and accelerator table
// 128, its seven toolbars and the status bar, the periodic tick (timer
// 5026, every 166 ms), the program's activation, its restored rectangle
// kept in the profile ("Options"/"FrameRect") from run to run, files
// dropped on the empty background, and the close request, which saves the
// workspace and then sets the application-closing flag around the close.
#pragma once
#include <cstdint>
#include <string>

#include <vector>

#include "app/format_bar.h"
#include "app/image_tool_bar.h"
#include "app/link_bar.h"
#include "app/window_registry.h"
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

// The bars, by id.
inline constexpr std::uint32_t kStandardBar = 59392;
inline constexpr std::uint32_t kInsertBar = 59396;
inline constexpr std::uint32_t kFormatBar = 59397;
inline constexpr std::uint32_t kFormToolsBar = 59398;
inline constexpr std::uint32_t kViewsBar = 59399;
inline constexpr std::uint32_t kLinkBar = 59400;
inline constexpr std::uint32_t kImageToolsBar = 59401;

// "FrameRect": the 16 bytes of left, top, right, bottom. False for a value
// of another length.
bool FrameRectFromBytes(const std::vector<unsigned char>& bytes, platform::WindowRect& rect);
std::vector<unsigned char> FrameRectBytes(const platform::WindowRect& rect);
// A rectangle the window may be made at: not empty, both corners on a
// screen of that size (its right and bottom edge excluded).
bool FrameRectFits(const platform::WindowRect& rect, int screenWidth, int screenHeight);

// What the main window offers a command it receives before the active
// window's chain: the Format/Style bar takes Text Color and Object
// Alignment, the Link to bar's field its edit commands while it has the
// keyboard focus; everything else goes on down the chain.
class cMainCommandFilter final : public platform::CommandTarget {
public:
    explicit cMainCommandFilter(cFormatToolBar& formatBar) : formatBar_(formatBar) {}
    const platform::CommandMap* GetCommandMap() const override;
    cFormatToolBar& FormatBar() { return formatBar_; }

private:
    cFormatToolBar& formatBar_;
};

class cHtmlMainFrame : public platform::MainWindow {
public:
    // The rectangle of the last run, from the profile.
    cHtmlMainFrame();
    // Writes the rectangle back.
    ~cHtmlMainFrame() override;
    // Makes the window with its bars and timer, at the last run's
    // rectangle when that is on the screen; false refuses it.
    bool Create();
    // The restored rectangle as kept for the profile.
    const platform::WindowRect& KeptFrameRect() const { return frameRect_; }
    // The window of the class showing the record comes forward (restored
    // when minimised), else a new one is made and shown.
    bool OpenOrActivateWindow(const cClassGuid& guid, const StateRecord* record);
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
    void OnPlacementChanged() override;
    void OnDestroy() override;
    bool OnDropFiles(const std::vector<std::string>& nativePaths) override;
    bool OnCommitData() override;
    // The bars' controls in step.
    void OnIdleUpdate() override;
    platform::CommandTarget* CommandFilter() override { return &commandFilter_; }

private:
    bool CreateBars();
    void WriteFrameRect();

    platform::WindowRect frameRect_{};
    // The Format/Style bar's style list.
    cFormatToolBar formatBar_;
    // The Link to bar's label and URL field.
    cLinkToolBar linkBar_;
    cMainCommandFilter commandFilter_{formatBar_};
    cImageToolBar imageToolBar_;
    std::string workspacePath_ = WorkspaceFilePathForMainFrame();
    static std::string WorkspaceFilePathForMainFrame();
};
