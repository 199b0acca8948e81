/*
 * Supplies the process-wide movie player: whichever one was installed, or a built-in fallback that
 * can do nothing. The fallback answers each call with a failure code, a zero handle, an empty box
 * or no action at all, so callers need no null check on the player itself.
 */
#include "platform/movie_player.h"

namespace platform {
namespace {

// No movie library on this platform: loading fails, and nothing else is
// ever reached with a movie.
class AbsentMoviePlayer final : public MoviePlayer {
  public:
    std::int32_t Load() override { return -1; }
    // The handle is zeroed even though the call fails, so a caller that looks at it finds "none"
    // and not an uninitialised value. The pointer must not be null.
    std::int32_t OpenMovieFile(const char*, MovieHandle* file) override {
        *file = 0;
        return -1;
    }
    MovieHandle NewMovieFromFile(MovieHandle) override { return 0; }
    void CloseMovieFile(MovieHandle) override {}
    MovieRect GetMovieBox(MovieHandle) override { return {}; }
    void DisposeMovie(MovieHandle) override {}
    MovieHandle NewController(MovieHandle, const MovieRect&, void*) override { return 0; }
    void ControllerAction(MovieHandle, std::int32_t, const MovieRect*) override {}
    void SetControllerBounds(MovieHandle, const MovieRect&) override {}
    void DrawController(MovieHandle, void*) override {}
    void IdleController(MovieHandle) override {}
    void ClickController(MovieHandle, void*, std::int32_t, std::int32_t, std::uint32_t) override {}
    void DisposeController(MovieHandle) override {}
    std::int32_t GetMovieTime(MovieHandle) override { return 0; }
    MovieHandle GetFramePicture(MovieHandle, std::int32_t) override { return 0; }
    MovieHandle GetPosterPicture(MovieHandle) override { return 0; }
    bool PictureToBitmap(MovieHandle, std::vector<unsigned char>*) override { return false; }
    void DrawPicture(void*, MovieHandle, const MovieRect&) override {}
    void KillPicture(MovieHandle) override {}
    void* CreateControllerWindow(Surface*) override { return nullptr; }
    void MoveControllerWindow(void*, const MovieRect&) override {}
    void ShowControllerWindow(void*, bool) override {}
    bool IsControllerWindowVisible(void*) override { return false; }
    void DestroyControllerWindow(void*) override {}
};

AbsentMoviePlayer gAbsentPlayer;
MoviePlayer* gPlayer = nullptr;

} // namespace

// The choice is made anew at each call, so a reference kept from before an install still names the
// earlier player.
MoviePlayer& GetMoviePlayer() { return gPlayer ? *gPlayer : gAbsentPlayer; }

// Only the pointer is stored: the player must outlive its time here, or be replaced before it is
// destroyed.
void InstallMoviePlayer(MoviePlayer* player) { gPlayer = player; }

} // namespace platform
