/*
 * Shows a movie through the platform's player and falls back to the plug-in placeholder without
 * one. The player is loaded on first need, and its state is shared by all elements through three
 * flags. An element gets its movie from SetMovie or by copying; the controller and its child
 * window are made later, by the first step that needs them. Moving the element hides the window,
 * and the next draw or idle step puts it at the new place. In preview the timed-object list drives
 * Idle; on leaving it the movie is stopped and the element unregistered.
 */
#include "elements/movie_element.h"

#include <new>
#include <vector>

#include "elements/icon_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/timed_object_list.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "toolbox/stream.h"

namespace {

// Whether the player may be there (cleared for the run once loading fails),
// and whether loading was tried.
bool gPlayerAvailable = true;
bool gPlayerTried = false;
bool gPlayerLoaded = false;

platform::MoviePlayer& Player() { return platform::GetMoviePlayer(); }

// The two rectangles order their sides differently: left, top, right, bottom here, but top, left,
// bottom, right in cShortRect.
platform::MovieRect ToMovieRect(const cShortRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

bool EnsureQuickTime() {
    if (!gPlayerTried) {
        // Set before loading, so that a failed load is not repeated for each further movie.
        gPlayerTried = true;
        if (gPlayerAvailable && Player().Load() == 0)
            gPlayerLoaded = true;
        else
            gPlayerAvailable = false;
    }
    return gPlayerAvailable && gPlayerLoaded;
}

void EndMoviePlayer() {
    if (gPlayerLoaded) Player().Unload();
    // The tried flag stays set, so EnsureQuickTime answers false from now on and does not load the
    // player again.
    gPlayerLoaded = false;
}

void ResetMoviePlayerForTests() {
    gPlayerAvailable = true;
    gPlayerTried = false;
    gPlayerLoaded = false;
}

platform::MovieHandle OpenMovieForUrl(const cLinkRef& link) {
    if (!EnsureQuickTime() || !link.URL()) return 0;
    Str255 path{};
    bool notLocal = false;
    // Only a file on this machine can be opened; a link that leads elsewhere gives no movie.
    if (link.GetLocalPath(path, nullptr, nullptr, &notLocal, true) != kNoErr || notLocal) return 0;
    char name[256];
    PToCStr(path, name, sizeof name);
    platform::MovieHandle file = 0;
    if (Player().OpenMovieFile(name, &file) != 0) return 0;
    const platform::MovieHandle movie = Player().NewMovieFromFile(file);
    // The file is needed only while the movie is made from it, and is closed even when that gave
    // 0.
    Player().CloseMovieFile(file);
    return movie;
}

// When null is returned the link was not handed to an element and is still the caller's.
cMovieElement* NewMovieElement(cFlowEngine* owner, cLinkRef* link) {
    if (!AllocationAllowed()) return nullptr;
    auto* movie = new (std::nothrow) cMovieElement(owner, link);
    if (!movie) return nullptr;
    if (const cLinkRef* source = movie->GetSource())
        if (const platform::MovieHandle opened = OpenMovieForUrl(*source)) movie->SetMovie(opened);
    return movie;
}

cMovieElement::cMovieElement(cFlowEngine* owner, cLinkRef* link)
    : cPluginElement(owner, link, kMissingMovieBitmap) {
    // -1 marks a size as unset, which lets SetMovie fill it in from the movie.
    SetSizeValues(-1, -1);
}

cMovieElement::~cMovieElement() {
    // Leaves the list before the movie goes, so that no idle step can reach an element being
    // destroyed.
    if (GetTimedObjectList()) GetTimedObjectList()->Unregister(this, true);
    DisposeMovie();
}

cRunObject* cMovieElement::Clone() const {
    auto* copy = AllocationAllowed() ? new (std::nothrow) cMovieElement(nullptr, nullptr) : nullptr;
    return FinishClone(*this, copy);
}

ResultCode cMovieElement::CopyFrom(const cRunObject& other) {
    const auto* movie = dynamic_cast<const cMovieElement*>(&other);
    if (movie == this) return kNoErr;
    // The old movie goes before the base copies, since it belongs to the old source. Copying from
    // an object that is not a movie element leaves it in place.
    if (movie) ReleaseMovie();
    if (const ResultCode r = cPluginElement::CopyFrom(other); r != kNoErr) return r;
    if (!movie) return kNoErr;
    // A movie is never shared: the copy opens its own from the same file.
    if (movie->movie_ && GetSource())
        if (const platform::MovieHandle opened = OpenMovieForUrl(*GetSource())) {
            // Stored directly and not through SetMovie, which would fill in an unset width or
            // height. If the file does not open, the copy stays a placeholder and the call still
            // succeeds.
            movie_ = opened;
            naturalWidth_ = movie->naturalWidth_;
            naturalHeight_ = movie->naturalHeight_;
        }
    return kNoErr;
}

std::uint32_t cMovieElement::GetFlags() const {
    std::uint32_t flags = cPluginElement::GetFlags();
    if (movie_) flags |= kRunLive | kRunOwnController;
    return flags;
}

void cMovieElement::SetMovie(platform::MovieHandle movie) {
    movie_ = movie;
    if (!movie_) return;
    const platform::MovieRect box = Player().GetMovieBox(movie_);
    naturalWidth_ = box.right - box.left;
    naturalHeight_ = box.bottom - box.top;
    // A 320 by 240 movie makes an unset size 320 by 258, the 18 being the bar. Each side is
    // decided alone: with a width of 200 given, the height still becomes 258.
    SetSizeValues(Width() == -1 ? naturalWidth_ : Width(),
                  Height() == -1 ? naturalHeight_ + kMovieControllerBar : Height());
}

// Goes in the reverse order of creation: the controller was made from the movie and the window, so
// it must go first. The fields are cleared, so a second call does nothing.
void cMovieElement::ReleaseMovie() {
    if (controller_) Player().DisposeController(controller_);
    controller_ = 0;
    if (window_) Player().DestroyControllerWindow(window_);
    window_ = nullptr;
    if (movie_) Player().DisposeMovie(movie_);
    movie_ = 0;
}

void cMovieElement::DisposeMovie() {
    ReleaseMovie();
    ClearSource();
}

void cMovieElement::GetMovieBox(cShortRect* rect) const {
    if (!movie_) {
        *rect = GetBounds();
        return;
    }
    const platform::MovieRect box = Player().GetMovieBox(movie_);
    *rect = {static_cast<std::int16_t>(box.top), static_cast<std::int16_t>(box.left),
             static_cast<std::int16_t>(box.bottom), static_cast<std::int16_t>(box.right)};
}

// Centres the movie at natural size when there is room and never enlarges it; a side with too
// little room is filled whole, without keeping the proportions. With no spacing, a 320 by 240
// movie in 400 by 300 bounds gets left 40, right 360, top 21 and, with the bar, bottom 279.
void cMovieElement::GetMovieFrame(platform::MovieRect* rect) const {
    const cShortRect& b = GetBounds();
    std::int32_t left = b.left + HSpace(), right = b.right - HSpace();
    // The bar's height is set aside before centring and added back below, so the movie alone is
    // measured against its natural height.
    std::int32_t top = b.top + VSpace(), bottom = b.bottom - VSpace() - kMovieControllerBar;
    if (right - left > naturalWidth_) {
        left += (right - left - naturalWidth_) / 2;
        right = left + naturalWidth_;
    }
    if (bottom - top > naturalHeight_) {
        top += (bottom - top - naturalHeight_) / 2;
        bottom = top + naturalHeight_;
    }
    bottom += kMovieControllerBar;
    *rect = {left - b.left, top - b.top, right - b.left, bottom - b.top};
}

// Makes window and controller together or leaves neither, so a set controller_ implies a window_.
// Without a movie the answer is false, which callers use as their test for one.
bool cMovieElement::EnsureController() {
    if (controller_) return true;
    if (!movie_) return false;
    cFlowEngine* owner = GetOwner();
    cPort* port = owner ? owner->GetDrawPort() : nullptr;
    window_ = Player().CreateControllerWindow(port ? port->GetWindow() : nullptr);
    if (!window_) return false;
    // The controller starts with an empty rectangle; ShowController gives it its real place.
    const platform::MovieRect empty{};
    controller_ = Player().NewController(movie_, empty, window_);
    if (!controller_) {
        Player().DestroyControllerWindow(window_);
        window_ = nullptr;
        return false;
    }
    Player().ControllerAction(controller_, platform::kMovieActionSetBounds, &empty);
    return true;
}

void cMovieElement::ShowController(bool show) {
    if (!controller_) return;
    if (show) {
        // The window covers the element's bounds, which is why the frame inside it is relative to
        // the element's top-left.
        Player().MoveControllerWindow(window_, ToMovieRect(GetBounds()));
        platform::MovieRect frame;
        GetMovieFrame(&frame);
        // Set off the window first, so that the controller takes the real
        // place as a change and lays itself out again.
        const platform::MovieRect away{frame.left + 30000, frame.top + 30000,
                                       frame.right + 30000, frame.bottom + 30000};
        Player().SetControllerBounds(controller_, away);
        Player().SetControllerBounds(controller_, frame);
    }
    if (Player().IsControllerWindowVisible(window_) != show)
        Player().ShowControllerWindow(window_, show);
}

void cMovieElement::StopMovie() {
    // May create the controller just to stop the movie, as the stop is an action of the
    // controller.
    if (EnsureController()) Player().ControllerAction(controller_, platform::kMovieActionStop, nullptr);
}

void cMovieElement::UpdateActivity() {
    cTimedObjectList* list = GetTimedObjectList();
    if (IsPreviewMode()) {
        // The element registers even without a movie; Idle then returns at once.
        if (list) static_cast<void>(list->Register(this, GetIdleInterval())); // a full list only misses steps
        return;
    }
    if (movie_) StopMovie();
    if (list) list->Unregister(this, true);
}

void cMovieElement::Idle() {
    if (!EnsureController()) return;
    // Brings the window back after BoundsChanged has hidden it, at the new bounds.
    if (!IsEmptyOrHidden() && !Player().IsControllerWindowVisible(window_)) ShowController(true);
    Player().IdleController(controller_);
}

bool cMovieElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                          cTrackContext* context, std::uint32_t* result) {
    const bool handled = cPluginElement::Click(point, modifiers, clickCount, context, result);
    // Tested after the base call, so a selection made by it counts. The controller gets only
    // clicks the base left unhandled, and the answer stays false even then.
    if (handled || !IsSelected() || !EnsureController()) return handled;
    ShowController(true);
    const cShortRect& b = GetBounds();
    // The window's origin is the element's top-left, so the point is made relative to it; v is
    // passed before h.
    Player().ClickController(controller_, window_, point.v - b.top, point.h - b.left,
                             NowMilliseconds());
    return handled;
}

void cMovieElement::GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) {
    cPluginElement::GetChangedRegion(relayout, region, clip);
    // Outside preview a movie may run only while its element is selected; this stops it once the
    // selection is gone.
    if (movie_ && !IsSelected() && !IsPreviewMode()) StopMovie();
}

void cMovieElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    cPluginElement::BoundsChanged(boundsChanged, visibleChanged, flag);
    // The window would otherwise stay at the old place until the next draw or idle step.
    if (boundsChanged && window_) Player().ShowControllerWindow(window_, false);
}

void cMovieElement::DrawContent(RgnHandle region, std::uint32_t flags) {
    // The controller is a window and is not part of a printed page, so the frame at the movie's
    // current time is drawn instead, or a plain frame when there is no picture.
    if (gPrinting && movie_) {
        cShortRect box;
        GetMovieBox(&box);
        const platform::MovieHandle picture =
            Player().GetFramePicture(movie_, Player().GetMovieTime(movie_));
        cPort* port = gCurrentPort;
        if (picture) {
            Player().DrawPicture(port ? port->GetDC() : nullptr, picture, ToMovieRect(box));
            Player().KillPicture(picture);
        } else if (port) {
            port->FrameRect(box);
        }
        return;
    }
    if (!movie_) {
        cPluginElement::DrawContent(region, flags);
        return;
    }
    if (EnsureController()) {
        ShowController(true);
        Player().DrawController(controller_, window_);
        Player().IdleController(controller_);
    }
}

ResultCode cMovieElement::WriteScrapFlavor(cStream& stream) {
    if (!movie_) return kFlavorNotAvailableErr;
    const platform::MovieHandle poster = Player().GetPosterPicture(movie_);
    if (!poster) return kFlavorNotAvailableErr;
    std::vector<unsigned char> bytes;
    const bool made = Player().PictureToBitmap(poster, &bytes);
    // Released before the result is tested, so that a failed conversion does not leave the picture
    // behind.
    Player().KillPicture(poster);
    if (!made) return kMemFullErr;
    return stream.WriteBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}
