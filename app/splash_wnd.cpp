/*
 * Holds at most one splash window in a file-level pointer. The window's callback and the input
 * filter both end in HideSplashScreen, which empties that pointer.
 */
#include "app/splash_wnd.h"

#include <cstring>

#include "platform/application.h"
#include "platform/splash_window.h"
#include "platform/windows.h"

namespace {

bool gSplashEnabled = true;
std::unique_ptr<platform::SplashWindow> gSplash;

}  // namespace

bool IsNoSplashSwitch(const char* argument) { return argument && std::strcmp(argument, "--no-splash") == 0; }

void cSplashWnd::EnableSplashScreen(bool enable) { gSplashEnabled = enable; }
bool cSplashWnd::SplashEnabled() { return gSplashEnabled; }

void cSplashWnd::ShowSplashScreen(platform::MainWindow& main) {
    // Disabling only stops a later show; a splash already up stays until something hides it.
    if (!gSplashEnabled || gSplash) return;
    // A picture that cannot be had shows nothing.
    gSplash = platform::SplashWindow::Create(main, kSplashMilliseconds, [] { HideSplashScreen(); });
}

platform::SplashWindow* cSplashWnd::Current() { return gSplash.get(); }

void cSplashWnd::HideSplashScreen() {
    // The callback and a press can each get here, so a call that finds no splash does nothing.
    if (!gSplash) return;
    gSplash->Hide();
    gSplash.reset();
}

bool cSplashWnd::PreTranslateAppMessage(const platform::InputMessage& message) {
    if (!gSplash || !gSplash->IsShown()) return false;
    if (message.kind != platform::InputMessage::Kind::KeyPress && message.kind != platform::InputMessage::Kind::MousePress)
        return false;
    HideSplashScreen();
    return true;
}
