/*
 * Answers the movie and applet interfaces from counters and lists in memory, so nothing is decoded
 * or run. Each object draws its handles from one counter starting at 1, so 0 stays free to mean
 * none. For a movie the calls go file, movie, controller: on a new player these get 1, 2 and 3.
 * Destructors install null and not an earlier object, so keep one of each kind alive at a time.
 */
#include "tests/support/media_standins.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testsupport {

ScriptedMoviePlayer::ScriptedMoviePlayer(std::int32_t w, std::int32_t h) : width(w), height(h) {
    platform::InstallMoviePlayer(this);
}

ScriptedMoviePlayer::~ScriptedMoviePlayer() {
    platform::InstallMoviePlayer(nullptr);
    // Only windows never destroyed are still listed, since DestroyControllerWindow erases what it
    // deletes.
    for (Window* w : windows_)
        delete w;
}

std::int32_t ScriptedMoviePlayer::Load() {
    ++loads;
    return 0;
}

std::int32_t ScriptedMoviePlayer::OpenMovieFile(const char* path, platform::MovieHandle* file) {
    paths.emplace_back(path);
    *file = next_++;
    return 0;
}

platform::MovieHandle ScriptedMoviePlayer::NewMovieFromFile(platform::MovieHandle) {
    ++opened;
    return next_++;
}

platform::MovieRect ScriptedMoviePlayer::GetMovieBox(platform::MovieHandle) {
    return {0, 0, width, height};
}

void ScriptedMoviePlayer::DisposeMovie(platform::MovieHandle) { ++disposed; }

platform::MovieHandle ScriptedMoviePlayer::NewController(platform::MovieHandle,
                                                         const platform::MovieRect&, void*) {
    return next_++;
}

void ScriptedMoviePlayer::ControllerAction(platform::MovieHandle, std::int32_t action,
                                           const platform::MovieRect*) {
    if (action == platform::kMovieActionStop) ++stops;
}

void ScriptedMoviePlayer::SetControllerBounds(platform::MovieHandle controller,
                                              const platform::MovieRect& rect) {
    bounds[controller] = rect;
}

void ScriptedMoviePlayer::DisposeController(platform::MovieHandle controller) {
    // The rectangle goes with the controller, so a test has to read it before disposal.
    bounds.erase(controller);
}

void* ScriptedMoviePlayer::CreateControllerWindow(platform::Surface*) {
    windows_.push_back(new Window);
    return windows_.back();
}

void ScriptedMoviePlayer::ShowControllerWindow(void* window, bool show) {
    if (window) static_cast<Window*>(window)->visible = show;
}

bool ScriptedMoviePlayer::IsControllerWindowVisible(void* window) {
    return window && static_cast<Window*>(window)->visible;
}

void ScriptedMoviePlayer::DestroyControllerWindow(void* window) {
    // The pointer is looked up by address and not followed, so null or an already destroyed window
    // is ignored.
    const auto at = std::find(windows_.begin(), windows_.end(), static_cast<Window*>(window));
    if (at == windows_.end()) return;
    delete *at;
    windows_.erase(at);
}

ScriptedAppletRuntime::ScriptedAppletRuntime(bool succeeds) : startSucceeds(succeeds) {
    platform::InstallAppletRuntime(this);
}

ScriptedAppletRuntime::~ScriptedAppletRuntime() { platform::InstallAppletRuntime(nullptr); }

bool ScriptedAppletRuntime::OpenSession() {
    ++sessions;
    return sessionOpens;
}

bool ScriptedAppletRuntime::LoadApplets(const char* pagePath) {
    std::ifstream in(pagePath, std::ios::binary);
    // Leaving before the log is touched keeps pages and pageTexts the same length.
    if (!in) return false;
    pages.emplace_back(pagePath);
    pageTexts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    loaded_.push_back(next_++);
    return true;
}

platform::AppletHandle ScriptedAppletRuntime::GetApplet(std::int32_t index) {
    return index >= 0 && index < AppletCount() ? loaded_[static_cast<std::size_t>(index)] : 0;
}

void ScriptedAppletRuntime::DeleteApplet(platform::AppletHandle applet) {
    // Later applets move down: with 1, 2, 3 loaded, deleting 2 makes index 1 give 3 and index 2
    // give 0.
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), applet), loaded_.end());
}

void* ScriptedAppletRuntime::CreateEmbeddedFrame(platform::AppletHandle, platform::Surface*) {
    if (!startSucceeds) return nullptr;
    ++framesLive;
    // Every frame gets this same non-null pointer, so only framesLive tells how many exist.
    return this;
}

// The pointer is not looked at, so call this once per frame created.
void ScriptedAppletRuntime::DestroyFrame(void*) { --framesLive; }

} // namespace testsupport
