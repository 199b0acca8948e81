// cMovieElement "movi": an EMBED whose source is a movie file. With a movie
// player on the platform it opens the movie and shows it with a controller
// (play button and slider) in a hidden child window placed over the
// element; in preview the movie plays, stepped by the timed-object list.
// Without a player, or without a playable movie, it is the plug-in
// placeholder with the movie picture. Its "PICT" flavor is the movie's
// poster frame (written, never read).
#pragma once
#include <cstdint>

#include "elements/plugin_element.h"
#include "platform/movie_player.h"

inline constexpr FourCC kMovieKind = MakeFourCC("movi");
// The controller bar below the movie.
inline constexpr std::int32_t kMovieControllerBar = 18;

class cMovieElement : public cPluginElement {
  public:
    // The plug-in's, with the movie picture; width and height unset.
    explicit cMovieElement(cFlowEngine* owner = nullptr, cLinkRef* link = nullptr);
    ~cMovieElement() override;

    FourCC GetKind() const override { return kMovieKind; }
    cRunObject* Clone() const override;
    // Opens the other's movie again for this element.
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override;
    std::int32_t GetNaturalWidth() const override {
        return movie_ ? naturalWidth_ : cPluginElement::GetNaturalWidth();
    }
    std::int32_t GetNaturalHeight() const override {
        return movie_ ? naturalHeight_ + kMovieControllerBar : cPluginElement::GetNaturalHeight();
    }
    std::uint32_t GetIdleInterval() const override { return 0; }
    void UpdateActivity() override;
    void Idle() override;
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;
    void GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) override;
    void BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) override;
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    FourCC GetScrapFlavor() const override { return MakeFourCC("PICT"); }
    // -102 without a movie or poster; -108 when no bitmap is made.
    ResultCode WriteScrapFlavor(cStream& stream) override;
    ResultCode ReadScrapFlavor(cStream&, std::int32_t) override { return kFlavorNotAvailableErr; }

    // Stores the movie (or none); its box gives the natural size, and an
    // unset width and height take it (the height with room for the bar).
    void SetMovie(platform::MovieHandle movie);
    platform::MovieHandle Movie() const { return movie_; }
    platform::MovieHandle Controller() const { return controller_; }
    void* ControllerWindow() const { return window_; }
    // Movie, controller and window go; the source is cleared.
    void DisposeMovie();
    // The movie's box when there is a movie, else the bounds.
    void GetMovieBox(cShortRect* rect) const;
    // Where the movie and its bar stand, relative to the element's top-left.
    void GetMovieFrame(platform::MovieRect* rect) const;
    void StopMovie();
    bool EnsureController();
    void ShowController(bool show);

  private:
    void ReleaseMovie();

    platform::MovieHandle movie_ = 0;
    std::int32_t naturalHeight_ = 0;
    std::int32_t naturalWidth_ = 0;
    platform::MovieHandle controller_ = 0;
    void* window_ = nullptr;
};

// Loads the player once for the run; false while it is absent.
bool EnsureQuickTime();
// The movie of the link's local file, or 0 (no player, no local file, not a
// movie).
platform::MovieHandle OpenMovieForUrl(const cLinkRef& link);
// A movie element on the link (taken over), with its movie when one opens;
// without one it is a placeholder. Null only when memory runs out.
cMovieElement* NewMovieElement(cFlowEngine* owner, cLinkRef* link);
// Leaves the player at exit, when it was loaded.
void EndMoviePlayer();
// Forgets that the player was tried, so that a test's stand-in is loaded.
void ResetMoviePlayerForTests();
