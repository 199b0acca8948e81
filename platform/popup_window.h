// platform::PopupWindow: a caption-less popup run modally beside an anchor
// rectangle, drawn by the program through device contexts on its canvas
// (the window is a Surface) and fed the mouse and the keys it needs. A
// press outside it closes it with cancel. Tests answer a popup through a
// hook: the hook sees it shown and presses where a user would.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/device_context.h"
#include "platform/surface.h"

namespace platform {

// Where a popup of size w x h opens beside an anchor (screen coordinates)
// on a screen: to the right of the anchor, top edges aligned, flipping to
// the left or upward only when there is no room.
Point PlacePopup(const Rect& anchor, int width, int height, int screenWidth, int screenHeight);

enum PopupMouse : int { kPopupMouseDown = 0, kPopupMouseMove = 1, kPopupMouseUp = 2 };
enum PopupKey : int { kPopupKeyTab = 1, kPopupKeyBacktab = 2, kPopupKeySpace = 3 };

class PopupEvents {
public:
    virtual ~PopupEvents() = default;
    // Client coordinates; a down outside the window never arrives (the
    // popup closes with cancel).
    virtual void PopupMouse(int kind, int x, int y) = 0;
    virtual void PopupKey(int key) = 0;
};

class PopupWindow : public Surface {
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    // `id` names the popup (its template) for hooks. Null without memory.
    static std::unique_ptr<PopupWindow> Create(std::uint32_t id, int width, int height, PopupEvents* events);
    ~PopupWindow() override;

    std::uint32_t Id() const { return id_; }
    // Where each control stands (client coordinates), for hooks to press.
    void SetControlRect(std::uint32_t control, const Rect& rect) { controls_[control] = rect; }
    bool ControlRect(std::uint32_t control, Rect* rect) const;
    // A word or two on what the popup holds, for hooks to print.
    void SetState(std::string state) { state_ = std::move(state); }
    const std::string& State() const { return state_; }

    // Shows the popup beside the anchor and waits for End or a press
    // outside; returns the result (kCancel when nothing ended it).
    int Run(const Rect& anchor);
    void End(int result);
    bool IsRunning() const { return running_; }
    // The top-left corner on the screen where Run placed it.
    Point Position() const { return position_; }
    // Shows what was drawn on the canvas.
    void Refresh();
    // A press and release as the user's: at a point outside, the popup
    // closes with cancel.
    void Click(int x, int y);
    void Key(int key);
    // The window's widget, for tests that wait for it and grab the screen.
    void* Widget() const;

    void PixelsChanged(const Rect& rect) override;
    bool ScreenOffset(int* x, int* y) const override;

    struct Shell;

private:
    PopupWindow() = default;
    std::uint32_t id_ = 0;
    PopupEvents* events_ = nullptr;
    std::map<std::uint32_t, Rect> controls_;
    std::string state_;
    Shell* widget_ = nullptr;
    bool running_ = false;
    int result_ = kCancel;
    Point position_{};
    friend struct Shell;
};

class PopupWindowHook {
public:
    virtual ~PopupWindowHook() = default;
    // The popup is shown; the hook presses, ends it, or leaves it to cancel.
    virtual void Shown(PopupWindow& popup) = 0;
};
// Not owned; null goes back to real popups.
void InstallPopupWindowHook(PopupWindowHook* hook);

}  // namespace platform
