// The drag reference through which the engine and the windows take part in
// drag and drop: on the receiving side it turns a drop's events into the
// owner's tracking and receive calls and fetches dropped data by flavor; on
// the sending side it offers flavors, ready or promised and rendered on
// demand through the owner's send callback, and runs the drag loop. Every
// drag has one item, numbered 1.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "toolbox/fourcc.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"
#include "toolbox/stream.h"

namespace platform {
class DropData;
class DropEvents;
class WindowSurface;
}

enum : std::uint32_t { kDropNone = 0, kDropCopy = 1, kDropMove = 2, kDropLink = 4 };
enum : std::int16_t { kTrackEnter = 1, kTrackLeave = 2, kTrackInWindow = 3 };

// The one effect reported for a drop: one that both the callback and the
// source allow (copy before move before link); else link when the source
// allows it; else none. A callback answering none gets none.
std::uint32_t ChooseDropEffect(std::uint32_t callbackEffect, std::uint32_t allowed);

class cDragRef;
using cDragTrackingProc = std::uint32_t (*)(std::int16_t message, void* window, void* refCon,
                                            cDragRef* drag);
using cDragReceiveProc = std::uint32_t (*)(void* window, void* refCon, cDragRef* drag);
using cDragSendProc_ = ResultCode (*)(FourCC flavor, void* refCon, std::uint32_t item,
                                      cDragRef* drag);

class cDragRef {
  public:
    // Receiving, for a window.
    cDragRef(cDragTrackingProc tracking, cDragReceiveProc receive, void* window, void* refCon);
    // Sending.
    cDragRef(cDragSendProc_ send, void* refCon);
    ~cDragRef();
    cDragRef(const cDragRef&) = delete;
    cDragRef& operator=(const cDragRef&) = delete;

    // The platform's events of a drop over the window; each answers the
    // effect to report (ChooseDropEffect applied).
    std::uint32_t NotifyEnter(const platform::DropData* data);
    std::uint32_t NotifyInWindow();
    void NotifyLeave();
    std::uint32_t NotifyDrop();
    // Receives the drags over the window from now on (null: none), until
    // this reference goes or attaches elsewhere; the window outlives that.
    void AttachToWindow(platform::WindowSurface* window);
    // The attached window is going away: it is never reached again.
    void ForgetWindow(platform::WindowSurface* window);
    platform::WindowSurface* AttachedWindow() const { return attached_; }
    // Where the pointer was at the last drag event over the attached
    // window, in its coordinates.
    cShortPoint DropPoint() const { return dropPoint_; }
    void SetDropPoint(cShortPoint point) { dropPoint_ = point; }

    ResultCode HasFlavor(FourCC flavor);
    ResultCode GetFlavorSize(FourCC flavor, std::int32_t* size);
    // Copies *count bytes from offset of the measured data; *count becomes
    // what lay there. -102 when the flavor is absent.
    ResultCode GetFlavorData(FourCC flavor, void* buffer, std::int32_t* count, std::int32_t offset);

    // Sending. BeginDrag answers whether a drag starts (the pointer left
    // the start rectangle with the button held).
    bool BeginDrag(cShortPoint point);
    ResultCode AddFlavorData(FourCC flavor, const void* bytes, std::int32_t size);
    // While a flavor is being rendered, its pieces in order; -50 for a piece
    // anywhere but the current end.
    ResultCode AppendFlavorData(FourCC flavor, const void* bytes, std::int32_t size,
                                std::int32_t offset);
    // 0 when a target took the drop, -1857 otherwise.
    ResultCode TrackDrag();
    std::uint32_t LastEffect() const { return lastEffect_; }

    // The private styled scrap this drag rendered; only this process's own
    // drop reads it, through the drag's token and serial.
    cMemoryStream& PrivateScrap() { return privateScrap_; }
    bool PrivateScrapRendered() const { return privateRendered_; }

  private:
    ResultCode FetchFlavor(FourCC flavor);
    bool Render(FourCC flavor, std::string* block);
    void EndReceive();

    cDragTrackingProc tracking_ = nullptr;
    cDragReceiveProc receive_ = nullptr;
    void* window_ = nullptr;
    cDragSendProc_ send_ = nullptr;
    void* refCon_ = nullptr;
    const platform::DropData* data_ = nullptr;
    FourCC fetched_ = 0;
    std::string fetchedData_;
    bool sending_ = false;
    bool begun_ = false;
    std::string ready_;            // flavors added with bytes: 4-byte flavor, 4-byte size, bytes
    std::string promised_;         // 4 bytes per flavor
    FourCC rendering_ = 0;
    std::string renderBlock_;
    cMemoryStream privateScrap_;
    bool privateRendered_ = false;
    std::uint64_t serial_ = 0;
    std::uint32_t lastEffect_ = kDropNone;
    platform::WindowSurface* attached_ = nullptr;
    std::unique_ptr<platform::DropEvents> windowEvents_;
    cShortPoint dropPoint_;
};

// The drag manager's functions, as the engine calls them.
ResultCode AddDragFlavor(cDragRef* drag, std::uint32_t item, FourCC flavor, const void* bytes,
                         std::int32_t size);
ResultCode SetDragFlavorData(cDragRef* drag, std::uint32_t item, FourCC flavor, const void* bytes,
                             std::int32_t size, std::int32_t offset);
