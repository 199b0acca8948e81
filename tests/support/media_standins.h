// Scripted stand-ins for the movie player and the applet runtime, which
// this platform does not have: they let tests and the probe see what the
// elements do when a movie opens or an applet runs. Each installs itself
// for its lifetime and keeps a log of what it was asked.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/applet_runtime.h"
#include "platform/movie_player.h"

namespace testsupport {

// Opens every file as a movie of the given box; controllers live in
// windows whose visibility it keeps.
class ScriptedMoviePlayer : public platform::MoviePlayer {
  public:
    ScriptedMoviePlayer(std::int32_t width, std::int32_t height);
    ~ScriptedMoviePlayer() override;

    std::int32_t Load() override;
    std::int32_t OpenMovieFile(const char* path, platform::MovieHandle* file) override;
    platform::MovieHandle NewMovieFromFile(platform::MovieHandle file) override;
    void CloseMovieFile(platform::MovieHandle) override {}
    platform::MovieRect GetMovieBox(platform::MovieHandle movie) override;
    void DisposeMovie(platform::MovieHandle movie) override;
    platform::MovieHandle NewController(platform::MovieHandle movie, const platform::MovieRect&,
                                        void* window) override;
    void ControllerAction(platform::MovieHandle controller, std::int32_t action,
                          const platform::MovieRect*) override;
    void SetControllerBounds(platform::MovieHandle controller,
                             const platform::MovieRect& rect) override;
    void DrawController(platform::MovieHandle, void*) override { ++draws; }
    void IdleController(platform::MovieHandle) override { ++idles; }
    void ClickController(platform::MovieHandle, void*, std::int32_t, std::int32_t,
                         std::uint32_t) override {
        ++clicks;
    }
    void DisposeController(platform::MovieHandle controller) override;
    std::int32_t GetMovieTime(platform::MovieHandle) override { return 0; }
    platform::MovieHandle GetFramePicture(platform::MovieHandle, std::int32_t) override { return 0; }
    platform::MovieHandle GetPosterPicture(platform::MovieHandle) override { return 0; }
    bool PictureToBitmap(platform::MovieHandle, std::vector<unsigned char>*) override { return false; }
    void DrawPicture(void*, platform::MovieHandle, const platform::MovieRect&) override {}
    void KillPicture(platform::MovieHandle) override {}
    void* CreateControllerWindow(platform::Surface* host) override;
    void MoveControllerWindow(void*, const platform::MovieRect&) override {}
    void ShowControllerWindow(void* window, bool show) override;
    bool IsControllerWindowVisible(void* window) override;
    void DestroyControllerWindow(void* window) override;

    std::int32_t width, height;
    int loads = 0, opened = 0, disposed = 0, stops = 0, idles = 0, draws = 0, clicks = 0;
    std::vector<std::string> paths;
    // The last bounds each controller got.
    std::map<platform::MovieHandle, platform::MovieRect> bounds;
    // Movies not yet disposed.
    int LiveMovies() const { return opened - disposed; }

  private:
    struct Window {
        bool visible = false;
    };
    std::vector<Window*> windows_;
    platform::MovieHandle next_ = 1;
};

// A runtime whose session opens and whose applets start, or fail to
// (no frame window), as it is told.
class ScriptedAppletRuntime : public platform::AppletRuntime {
  public:
    explicit ScriptedAppletRuntime(bool startSucceeds);
    ~ScriptedAppletRuntime() override;

    bool OpenSession() override;
    void CloseSession() override { ++closed; }
    void SetConsoleOutput(platform::AppletConsoleOutput output) override { console = output; }
    bool LoadApplets(const char* pagePath) override;
    std::int32_t AppletCount() override { return static_cast<std::int32_t>(loaded_.size()); }
    platform::AppletHandle GetApplet(std::int32_t index) override;
    void DeleteApplet(platform::AppletHandle applet) override;
    void* CreateEmbeddedFrame(platform::AppletHandle applet, platform::Surface* host) override;
    void MoveFrame(void*, const platform::AppletFrameRect&) override { ++moves; }
    void ShowFrame(void*) override {}
    void DestroyFrame(void* frame) override;
    void SetShowDocument(platform::AppletHandle, platform::AppletShowDocument callback) override {
        showDocument = callback;
    }
    void Init(platform::AppletHandle) override { ++inits; }
    void Start(platform::AppletHandle) override { ++starts; }
    void Repaint(platform::AppletHandle) override { ++repaints; }
    void ShutDown(platform::AppletHandle) override { ++shutDowns; }

    bool startSucceeds;
    // When clear no session ever opens, as with no runtime at all.
    bool sessionOpens = true;
    int sessions = 0, closed = 0, inits = 0, starts = 0, repaints = 0, shutDowns = 0, moves = 0;
    int framesLive = 0;
    // The pages loaded, with their text as it was when loaded.
    std::vector<std::string> pages, pageTexts;
    platform::AppletConsoleOutput console = nullptr;
    platform::AppletShowDocument showDocument = nullptr;

  private:
    std::vector<platform::AppletHandle> loaded_;
    platform::AppletHandle next_ = 1;
};

} // namespace testsupport
