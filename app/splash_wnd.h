// cSplashWnd: the picture shown centred over the main window for a moment
// at start-up. Its timer (1.5 s) or any key or mouse press hides it; the
// press goes nowhere else. `--no-splash` on the command line turns it off.
#pragma once
#include <memory>

namespace platform {
class MainWindow;
class SplashWindow;
struct InputMessage;
}  // namespace platform

inline constexpr int kSplashMilliseconds = 1500;

class cSplashWnd {
public:
    static void EnableSplashScreen(bool enable);
    static bool SplashEnabled();
    // When enabled and none is shown, makes and shows one over the main
    // window.
    static void ShowSplashScreen(platform::MainWindow& main);
    // With a splash shown, a key or mouse press hides it and is consumed.
    static bool PreTranslateAppMessage(const platform::InputMessage& message);
    // The one splash window, or null.
    static platform::SplashWindow* Current();
    // Hides and forgets the splash, the main window drawn again at once.
    static void HideSplashScreen();
};

// Whether the command line's argument is the switch that turns the splash
// window off.
bool IsNoSplashSwitch(const char* argument);
