// The program's windows on Qt: the main window (menu bar, accelerators,
// control bars, status bar, an MDI area of child windows, timers) and the
// child windows in it. The program derives its frames from these and
// answers their virtual operations; every call into the program is guarded
// (guard.h). Ids stay numbers: menus and accelerator tables by resource id,
// bars and panes and timers by id.
//
// A window is destroyed by Destroy (after an accepted close request, or by
// the program): it goes off the screen at once, its timers stop, OnDestroy
// runs, and the object itself is deleted at the application's next safe
// point, never inside one of its own handlers.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/commands.h"

namespace platform {

class ChildWindow;
class MainWindow;

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Show states: 1 normal, 2 minimized, 3 maximized.
enum ShowState : int { kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3 };

// Where a bar sits: its side of the window (or floating), its row counted
// from the window's edge, its place in the row from the left.
enum class BarSide { Top, Bottom, Left, Right, Floating };
struct BarPlace {
    BarSide side = BarSide::Top;
    int row = 0;
    int index = 0;
};

// The primary screen's size; false without a screen.
bool PrimaryScreenSize(int& width, int& height);

// A toolbar: buttons by command id, named by its bar id. A button's prompt
// and tooltip come from the string of its id, "prompt\ntip".
class BarTextField;
class BarComboBox;

class ControlBar {
public:
    ~ControlBar();
    std::uint32_t Id() const { return id_; }
    void AddButton(std::uint32_t command);
    void AddSeparator();
    // The items of a toolbar resource (toolbar_resources.h), each button
    // with its image; false when the resources hold no such bar.
    bool LoadToolBar(std::uint32_t resourceId);
    // The items in order: a button's command id, 0 for a separator.
    const std::vector<std::uint32_t>& Items() const;
    bool IsVisible() const;
    void SetVisible(bool visible);
    // Asks the router for every button's state.
    void UpdateButtons();
    // Enabled and checked state of a button, for tests; false for none.
    bool ButtonState(std::uint32_t command, bool& enabled, bool& checked) const;
    // A button's place on the screen; false for none or one not shown.
    bool ButtonScreenRect(std::uint32_t command, WindowRect& rect) const;
    // A button's tooltip in place of its string's.
    void SetButtonTip(std::uint32_t command, const std::string& tip);
    // Sees each button's click before it is routed; true takes it.
    void SetButtonHandler(std::function<bool(std::uint32_t command)> handler);
    // A click on the button as the user makes it; false without the button
    // or while it is disabled.
    bool ClickButton(std::uint32_t command);
    // Floating, the bar never becomes the active window (it is shown by the
    // program while the user works elsewhere).
    void SetKeepsFocusAway(bool keep);
    // The screen point just right of a button's top right corner.
    bool ButtonCorner(std::uint32_t command, int& x, int& y) const;

private:
    friend class MainWindow;
    // Controls placed on the bar (bar_controls.h).
    friend class BarTextField;
    friend class BarComboBox;
    friend bool PlaceBarLabel(ControlBar&, std::uint32_t, const std::string&, int);
    ControlBar(MainWindow& owner, std::uint32_t id, const std::string& caption);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint32_t id_;
};

// The status bar: panes by id, pane 0 the message pane, which shows the
// prompt of the menu item or button under the pointer, else the idle text
// (string 57345).
class StatusBar {
public:
    ~StatusBar();
    std::uint32_t Id() const { return id_; }
    std::vector<std::uint32_t> Panes() const;
    std::string PaneText(std::uint32_t pane) const;  // Windows-1252
    void SetPaneText(std::uint32_t pane, const std::string& text);
    bool IsVisible() const;
    void SetVisible(bool visible);

private:
    friend class MainWindow;
    StatusBar(MainWindow& owner, std::uint32_t id, const std::vector<std::uint32_t>& panes);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint32_t id_;
};

class MainWindow : public CommandTarget {
public:
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Makes the window (not yet shown) with the menu bar and the
    // accelerator table of the resource id; false when they are missing.
    // Its default place is three quarters of the screen, centred.
    bool Create(std::uint32_t resourceId, const std::string& title);
    void Show(int showState);
    int GetShowState() const;
    bool IsShown() const;
    void SetTitle(const std::string& title);  // Windows-1252
    std::string Title() const;
    // The frame on the screen, and the normal (restored) rectangle.
    WindowRect FrameRect() const;
    void* Widget() const;  // the QMainWindow
    // Raises and activates the window.
    void BringToFront();

    // The menu bar in force: the active child's while it has one.
    std::uint32_t MenuId() const;
    // As if each popup of the menu bar were opened: every item asks the
    // router for its state.
    void UpdateMenuStates();
    // Opens popup `index` of a menu resource at a screen point; its
    // commands go to the router. Runs until the menu closes.
    void TrackPopupMenu(std::uint32_t menuId, int index, int x, int y);

    // Timers by id; OnTimer runs at each interval (by no clock when the
    // application's clock is manual: FireTimer then runs it).
    void SetTimer(std::uint32_t id, int milliseconds);
    void KillTimer(std::uint32_t id);
    bool HasTimer(std::uint32_t id) const;
    void FireTimer(std::uint32_t id);

    // The close request: OnClose decides (its default is the framework's
    // close, which destroys the window). True when the window went.
    bool RequestClose();
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }

    StatusBar* CreateStatusBar(std::uint32_t id, const std::vector<std::uint32_t>& panes);
    // At the end of the top side's last row.
    ControlBar* CreateControlBar(std::uint32_t id, const std::string& caption);
    // Docked at a side, in a row of its own or at the end of the side's
    // last row.
    ControlBar* CreateControlBar(std::uint32_t id, const std::string& caption, BarSide side, bool newRow);
    // The bar moves into a new last row of the side.
    void DockBar(std::uint32_t id, BarSide side);
    // The bar moves just right of `leftId`, in that bar's row.
    void DockBarBeside(std::uint32_t id, std::uint32_t leftId);
    // The bar leaves the sides and floats at a screen point.
    void FloatBar(std::uint32_t id, int x, int y);
    bool PlaceOfBar(std::uint32_t id, BarPlace& place) const;
    // Every control bar: by side (top, bottom, left, right), row and place,
    // the floating ones last.
    std::vector<std::uint32_t> BarsInOrder() const;
    StatusBar* GetStatusBar() const { return status_.get(); }
    ControlBar* FindControlBar(std::uint32_t id) const;
    // A bar of the id exists (control bar or status bar) and whether it shows.
    bool HasBar(std::uint32_t id) const;
    bool IsBarVisible(std::uint32_t id) const;
    void ShowBar(std::uint32_t id, bool visible);
    // The idle pass: every bar's buttons ask for their states.
    void UpdateButtons();
    // The bars' layout (toolbars by id, the status bar's visibility) as one
    // value, and back; a value that does not restore changes nothing.
    std::vector<unsigned char> SaveBarLayout() const;
    bool RestoreBarLayout(const std::vector<unsigned char>& layout);

    ChildWindow* ActiveChild() const;
    // Top first.
    std::vector<ChildWindow*> Children() const;
    // In the order they were made, the destroyed ones left out.
    std::vector<ChildWindow*> ChildrenByCreation() const;
    // Off while windows are put back where they were: activating one then
    // does not maximise it because the active one was maximised.
    void SetMaximizeOnActivation(bool on);
    // The MDI area's rectangle on the screen.
    WindowRect ClientRect() const;

    // The restored rectangle (what the window goes back to from minimised
    // or maximised), read and set as the same rectangle so that a window
    // put where it was read does not creep.
    WindowRect NormalRect() const;
    void SetNormalRect(const WindowRect& rect);

    // The session manager's request to save before the logon ends; false
    // cancels the logout.
    bool CommitData();
    // Files dropped at a point of the MDI area's background (MDI-area
    // coordinates), as the window system's drop delivers them.
    bool DropFilesAt(int x, int y, const std::vector<std::string>& nativePaths);

    // What sees a command the main window receives before the active
    // window's chain does (its bars' controls); none by default. Posted
    // commands pass it by.
    virtual CommandTarget* CommandFilter() { return nullptr; }

    // The framework's own commands: the bars 59392-59401.
    const CommandMap* GetCommandMap() const override;
    static const CommandMap& BaseCommandMap();

protected:
    virtual void OnTimer(std::uint32_t /*id*/) {}
    // The close request; the default destroys the window.
    virtual void OnClose() { Destroy(); }
    virtual void OnDestroy() {}
    // The application became active (true) or another one did (false).
    virtual void OnActivateApp(bool /*active*/) {}
    // The right button in the frame or on a bar, at a screen point.
    virtual void OnContextMenu(int /*x*/, int /*y*/) {}
    // Bar controls in step: each idle pass, after the buttons' update.
    virtual void OnIdleUpdate() {}
    // After the window moved or changed size.
    virtual void OnPlacementChanged() {}
    // Local files dropped on the MDI area's background (the file system's
    // names, in order); true when taken. Nothing is offered by default.
    virtual bool OnDropFiles(const std::vector<std::string>& /*nativePaths*/) { return false; }
    // The logon is about to end: true lets it.
    virtual bool OnCommitData() { return true; }

private:
    friend class Application;
    friend class ChildWindow;
    friend struct MainWindowAccess;
    void ApplyMenu();
    void RebuildSide(BarSide side);
    void InstallDropTarget();
    void ChildActivated(ChildWindow* child);
    void ChildGone(ChildWindow* child);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<StatusBar> status_;
    std::map<std::uint32_t, std::unique_ptr<ControlBar>> bars_;
    std::uint32_t menuId_ = 0;
    bool destroyed_ = false;
};

// A window of the MDI area.
// Child windows made from now on get a client area of width x height (0:
// the default place and size); the test equipment sizes windows this way.
void SetNewChildClientSize(int width, int height);

class ChildWindow : public CommandTarget {
public:
    explicit ChildWindow(MainWindow& main);
    ~ChildWindow() override;
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    // The class GUID of the window kind ("-" in dumps when empty), the menu
    // bar it brings (0: the main window's), its title.
    bool Create(const std::string& classGuid, std::uint32_t menuId, const std::string& title);
    void Show(int showState);
    int GetShowState() const;
    // Shown at all (minimised counts).
    bool IsShown() const;
    void Hide();
    void Activate();
    bool IsActive() const;
    void SetTitle(const std::string& title);
    std::string Title() const;
    const std::string& ClassGuid() const { return classGuid_; }
    std::uint32_t MenuId() const { return menuId_; }
    // The normal rectangle in MDI-area coordinates (while minimised or
    // maximised, the one it had when it was last normal).
    WindowRect NormalRect() const;
    // The frame as it is now, in screen coordinates.
    WindowRect ScreenRect() const;
    // Gives the window a normal rectangle (MDI-area coordinates) and shows
    // it in the state: a minimised or maximised window goes back to that
    // rectangle when it is restored.
    void SetPlacement(const WindowRect& normal, int showState);
    void* Widget() const;  // the QMdiSubWindow

    bool RequestClose();
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }

    // Every view of the window gets its initial update.
    virtual void InitialUpdateViews() {}

    // The view and the document the router asks before the child.
    virtual CommandTarget* ActiveViewTarget() { return nullptr; }
    virtual CommandTarget* DocumentTarget() { return nullptr; }

protected:
    virtual void OnClose() { Destroy(); }
    virtual void OnDestroy() {}
    virtual void OnActivate(bool /*active*/) {}

private:
    friend class MainWindow;
    friend struct ChildAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    MainWindow& main_;
    std::string classGuid_;
    std::uint32_t menuId_ = 0;
    bool destroyed_ = false;
};

}  // namespace platform
