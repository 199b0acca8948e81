// platform::MoviePlayer: the movie toolbox that movie elements call to open
// a movie file, give it a controller (play button and slider) in a hidden
// child window over the element, let it play, and take its frame and poster
// pictures. Handles are opaque numbers of the player; 0 means none.
//
// This platform has no movie player: the installed player is the absent
// one, whose loading fails, so every movie stays a placeholder. Tests
// install a stand-in of their own.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

class Surface;

using MovieHandle = std::intptr_t;

// Left, top, right, bottom, as the player gives boxes.
struct MovieRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Controller actions the program gives.
enum : std::int32_t {
    kMovieActionStop = 8,       // with 0: stop playing
    kMovieActionSetBounds = 25, // with the rect, right after making it
};

class MoviePlayer {
  public:
    virtual ~MoviePlayer() = default;

    // Loads the player's libraries and enters its toolbox; 0 on success.
    virtual std::int32_t Load() = 0;
    // Leaves the toolbox and releases the libraries (at exit).
    virtual void Unload() {}

    // 0 and the file reference on success.
    virtual std::int32_t OpenMovieFile(const char* path, MovieHandle* file) = 0;
    // An active movie made from the open file, or 0.
    virtual MovieHandle NewMovieFromFile(MovieHandle file) = 0;
    virtual void CloseMovieFile(MovieHandle file) = 0;
    virtual MovieRect GetMovieBox(MovieHandle movie) = 0;
    virtual void DisposeMovie(MovieHandle movie) = 0;

    // A controller for the movie in the window, or 0.
    virtual MovieHandle NewController(MovieHandle movie, const MovieRect& rect,
                                      void* window) = 0;
    virtual void ControllerAction(MovieHandle controller, std::int32_t action,
                                  const MovieRect* rect) = 0;
    virtual void SetControllerBounds(MovieHandle controller, const MovieRect& rect) = 0;
    virtual void DrawController(MovieHandle controller, void* window) = 0;
    // Lets the movie play one step.
    virtual void IdleController(MovieHandle controller) = 0;
    virtual void ClickController(MovieHandle controller, void* window, std::int32_t v,
                                 std::int32_t h, std::uint32_t time) = 0;
    virtual void DisposeController(MovieHandle controller) = 0;

    virtual std::int32_t GetMovieTime(MovieHandle movie) = 0;
    // Pictures of a frame or of the poster, or 0; KillPicture frees one.
    virtual MovieHandle GetFramePicture(MovieHandle movie, std::int32_t time) = 0;
    virtual MovieHandle GetPosterPicture(MovieHandle movie) = 0;
    // The picture as a packed device-independent bitmap; false when none.
    virtual bool PictureToBitmap(MovieHandle picture, std::vector<unsigned char>* bytes) = 0;
    virtual void DrawPicture(void* context, MovieHandle picture, const MovieRect& rect) = 0;
    virtual void KillPicture(MovieHandle picture) = 0;

    // The hidden child window of the host window that holds a controller;
    // null when it cannot be made.
    virtual void* CreateControllerWindow(Surface* host) = 0;
    virtual void MoveControllerWindow(void* window, const MovieRect& bounds) = 0;
    virtual void ShowControllerWindow(void* window, bool show) = 0;
    virtual bool IsControllerWindowVisible(void* window) = 0;
    virtual void DestroyControllerWindow(void* window) = 0;
};

// The installed player; the absent one when none is.
MoviePlayer& GetMoviePlayer();
// Installs a player (not owned); null puts the absent one back.
void InstallMoviePlayer(MoviePlayer* player);

} // namespace platform
