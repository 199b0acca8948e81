// The splash window: a frameless picture (bitmap 144) shown at start-up,
// owned by the main window and centred over it. It hides itself when its
// timer runs out; the program hides it sooner on a key or mouse press.
// Left out: palettes (the picture is drawn in true colour) and presses on
// a title bar (the window manager's, and the window has none).
#pragma once
#include <functional>
#include <memory>

#include "platform/windows.h"

namespace platform {

class SplashWindow {
public:
    // Made and shown over the owner; null when the picture is missing.
    // onTimer runs once when the interval has passed (by the real clock).
    static std::unique_ptr<SplashWindow> Create(MainWindow& owner, int milliseconds, std::function<void()> onTimer);
    ~SplashWindow();
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // On the screen.
    WindowRect ScreenRect() const;
    bool IsShown() const;
    void Hide();
    // The picture's size.
    int Width() const;
    int Height() const;
    // The window's own widget (presses on it are the program's to eat).
    void* Widget() const;

private:
    struct Impl;
    explicit SplashWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Bitmap 144 as the window shows it; false when it cannot be read.
bool SplashPictureSize(int& width, int& height);

}  // namespace platform
