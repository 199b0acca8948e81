/*
 * Connects a window's drop events and an outgoing drag to the owner's callbacks. On the receiving
 * side the window's events store the pointer position and then call the Notify methods, which run
 * the tracking or receive callback while data_ points to the platform's drop data. On the sending
 * side flavors are added first, BeginDrag must have answered true, and TrackDrag then runs the
 * loop, during which Render asks the send callback for data. The two sides meet in gLiveDrag,
 * through which a receiver in this process reaches the sender's private scrap.
 */
#include "toolbox/drag_ref.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "platform/drag.h"
#include "platform/window_surface.h"
#include "toolbox/clipboard.h"
#include "toolbox/memory.h"

namespace {

// The sending drag of this process, while its loop runs.
cDragRef* gLiveDrag = nullptr;
// Raised by TrackDrag before each loop, so a token block rendered in an earlier drag no longer
// matches in FetchFlavor.
std::uint64_t gLastSerial = 0;

// Made on the first call and kept for the life of the process, so every block built here carries
// the same token.
std::uint64_t DragToken() {
    static const std::uint64_t token = [] {
        std::random_device device;
        std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        value ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // A zero result is replaced, so the token is never zero.
        return value ? value : 0x2545F4914F6CDD1Dull;
    }();
    return token;
}

// Bytes 0 to 7 hold the token and 8 to 15 the serial, in the machine's own byte order. FetchFlavor
// rebuilds the block and compares all 16 bytes.
std::string TokenBlock(std::uint64_t serial) {
    std::string block(16, '\0');
    const std::uint64_t token = DragToken();
    std::memcpy(block.data(), &token, 8);
    std::memcpy(block.data() + 8, &serial, 8);
    return block;
}

// Copied rather than cast, because a record in ready_ can start at any alignment. The caller
// ensures that four bytes lie at the position.
std::uint32_t GetU32(const std::string& s, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

} // namespace

// With a callback effect of 3 (copy and move) and 6 allowed (move and link), copy fails the second
// test and move is returned. A callback answering only copy against a source allowing only link
// still gets link.
std::uint32_t ChooseDropEffect(std::uint32_t callbackEffect, std::uint32_t allowed) {
    if (callbackEffect == kDropNone) return kDropNone;
    for (std::uint32_t effect : {kDropCopy, kDropMove, kDropLink})
        if ((callbackEffect & effect) && (allowed & effect)) return effect;
    return (allowed & kDropLink) ? kDropLink : kDropNone;
}

cDragRef::cDragRef(cDragTrackingProc tracking, cDragReceiveProc receive, void* window, void* refCon)
    : tracking_(tracking), receive_(receive), window_(window), refCon_(refCon), privateScrap_(64) {}

cDragRef::cDragRef(cDragSendProc_ send, void* refCon)
    : send_(send), refCon_(refCon), sending_(true), privateScrap_(64) {}

// A window's drags, handed to its receiving drag reference.
class cWindowDropEvents : public platform::DropEvents {
  public:
    explicit cWindowDropEvents(cDragRef& ref) : ref_(ref) {}
    // NotifyEnter comes first because it stores the data pointer from which NotifyInWindow reads
    // the allowed effects. The pointer is kept, so the data has to last until the leave or the
    // drop.
    std::uint32_t DragEntered(platform::WindowSurface*, const platform::DropData& data, int h, int v) override {
        Place(h, v);
        // The enter itself only starts the tracking; the first place follows.
        static_cast<void>(ref_.NotifyEnter(&data));
        return ref_.NotifyInWindow();
    }
    std::uint32_t DragMoved(platform::WindowSurface*, int h, int v) override {
        Place(h, v);
        return ref_.NotifyInWindow();
    }
    void DragLeft(platform::WindowSurface*) override { ref_.NotifyLeave(); }
    void WindowGone(platform::WindowSurface* window) override { ref_.ForgetWindow(window); }
    std::uint32_t Dropped(platform::WindowSurface*, int h, int v) override {
        Place(h, v);
        return ref_.NotifyDrop();
    }

  private:
    void Place(int h, int v) {
        // The point takes the vertical coordinate first. Clamping keeps the narrowing to 16 bits
        // from wrapping: 40000 becomes 32767, not a negative number.
        ref_.SetDropPoint(cShortPoint{static_cast<std::int16_t>(std::clamp(v, -32767, 32767)),
                                      static_cast<std::int16_t>(std::clamp(h, -32767, 32767))});
    }
    cDragRef& ref_;
};

// The old window lets go of the events object before anything else changes, so resetting
// windowEvents_ leaves no window pointing at a destroyed object.
void cDragRef::AttachToWindow(platform::WindowSurface* window) {
    if (attached_) attached_->SetDropEvents(nullptr);
    attached_ = window;
    if (!window) {
        windowEvents_.reset();
        return;
    }
    if (!windowEvents_) windowEvents_ = std::make_unique<cWindowDropEvents>(*this);
    window->SetDropEvents(windowEvents_.get());
}

// Only the pointer is dropped, with no call into the window, so neither the destructor nor a later
// attach reaches it. A notice from a window that is no longer the attached one changes nothing.
void cDragRef::ForgetWindow(platform::WindowSurface* window) {
    if (attached_ == window) attached_ = nullptr;
}

// The window is detached here because windowEvents_ is destroyed right after this body.
cDragRef::~cDragRef() {
    if (attached_) attached_->SetDropEvents(nullptr);
    EndReceive();
    if (gLiveDrag == this) gLiveDrag = nullptr;
}

// The cache is keyed by flavor alone, so it has to go with the data; otherwise the next drop would
// be answered with this one's bytes.
void cDragRef::EndReceive() {
    data_ = nullptr;
    fetched_ = 0;
    fetchedData_.clear();
}

// Clears what an earlier drag left, then stores the data before the callback runs, so the callback
// can already ask for flavors.
std::uint32_t cDragRef::NotifyEnter(const platform::DropData* data) {
    EndReceive();
    data_ = data;
    const std::uint32_t effect = tracking_ ? tracking_(kTrackEnter, window_, refCon_, this) : kDropNone;
    return ChooseDropEffect(effect, data ? data->AllowedEffects() : kDropNone);
}

std::uint32_t cDragRef::NotifyInWindow() {
    const std::uint32_t effect = tracking_ ? tracking_(kTrackInWindow, window_, refCon_, this) : kDropNone;
    return ChooseDropEffect(effect, data_ ? data_->AllowedEffects() : kDropNone);
}

// The callback runs before the data is let go and can still read flavors.
void cDragRef::NotifyLeave() {
    if (tracking_) static_cast<void>(tracking_(kTrackLeave, window_, refCon_, this)); // leave has no effect
    EndReceive();
}

// The allowed effects are read before EndReceive clears data_. The receive callback is the owner's
// last chance to fetch from this drop.
std::uint32_t cDragRef::NotifyDrop() {
    const std::uint32_t effect = receive_ ? receive_(window_, refCon_, this) : kDropNone;
    const std::uint32_t chosen = ChooseDropEffect(effect, data_ ? data_->AllowedEffects() : kDropNone);
    EndReceive();
    return chosen;
}

// Leaves the flavor's bytes in fetchedData_ for the size and data calls that follow. fetched_ is
// set only on success, so a failed fetch is tried again next time; 0 marks an empty cache.
ResultCode cDragRef::FetchFlavor(FourCC flavor) {
    if (fetched_ == flavor && flavor != 0) return kNoErr;
    fetched_ = 0;
    fetchedData_.clear();
    if (!data_) return kFlavorNotAvailableErr;
    std::string block;
    if (!data_->Get(flavor, &block)) return kFlavorNotAvailableErr;
    if (flavor == kFlavorPrivate) {
        // Only the token and serial of a live drag of ours cross; the
        // scrap itself never leaves the sending drag.
        if (!data_->FromThisProcess() || block.size() != 16 || !gLiveDrag ||
            block != TokenBlock(gLiveDrag->serial_) || !gLiveDrag->privateRendered_)
            return kFlavorNotAvailableErr;
        // Copied, so the fetched bytes do not depend on the sender's scrap staying as it is.
        const cDynArray& bytes = gLiveDrag->privateScrap_.Bytes();
        fetchedData_.assign(static_cast<const char*>(bytes.Storage()), static_cast<std::size_t>(bytes.Count()));
    } else {
        const ResultCode r = MeasureFlavorBlock(flavor, block, &fetchedData_);
        if (r != kNoErr) return r;
    }
    fetched_ = flavor;
    return kNoErr;
}

// For the private flavor presence alone is not enough: the fetch also checks that it belongs to
// the live drag. Other flavors are looked up without being fetched.
ResultCode cDragRef::HasFlavor(FourCC flavor) {
    if (!data_) return kFlavorNotAvailableErr;
    if (flavor == kFlavorPrivate) return FetchFlavor(flavor);
    return data_->Has(flavor) ? kNoErr : kFlavorNotAvailableErr;
}

ResultCode cDragRef::GetFlavorSize(FourCC flavor, std::int32_t* size) {
    *size = 0;
    const ResultCode r = FetchFlavor(flavor);
    if (r != kNoErr) return r;
    *size = static_cast<std::int32_t>(fetchedData_.size());
    return kNoErr;
}

// With 10 bytes fetched, offset 6 and a count of 8 copy 4 bytes. Offset 10 copies none and
// succeeds, while 11 is a parameter error. On any error the count is left at 0.
ResultCode cDragRef::GetFlavorData(FourCC flavor, void* buffer, std::int32_t* count,
                                   std::int32_t offset) {
    const std::int32_t asked = *count;
    *count = 0;
    const ResultCode r = FetchFlavor(flavor);
    if (r != kNoErr) return r;
    const auto size = static_cast<std::int64_t>(fetchedData_.size());
    if (offset < 0 || asked < 0 || offset > size) return kParamErr;
    const std::int64_t n = std::min<std::int64_t>(asked, size - offset);
    if (n > 0) std::memcpy(buffer, fetchedData_.data() + offset, static_cast<std::size_t>(n));
    *count = static_cast<std::int32_t>(n);
    return kNoErr;
}

// The answer is kept in begun_, without which TrackDrag refuses to run.
bool cDragRef::BeginDrag(cShortPoint) {
    // The platform watches the pointer from where it is now, which is where
    // the press was a moment ago.
    begun_ = sending_ && platform::WaitForDragStart();
    return begun_;
}

ResultCode cDragRef::AddFlavorData(FourCC flavor, const void* bytes, std::int32_t size) {
    if (!sending_ || size < 0) return kFlavorNotAvailableErr;
    if (!AllocationAllowed()) return kFlavorNotAvailableErr;
    // Null bytes make a promise: only the flavor is recorded, and its data is asked for through
    // Render.
    if (!bytes) {
        char f[4];
        std::memcpy(f, &flavor, 4);
        promised_.append(f, 4);
        return kNoErr;
    }
    std::string block;
    if (PrepareFlavorBlock(flavor, std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size)),
                           &block) != kNoErr)
        return kFlavorNotAvailableErr;
    // The length is that of the prepared block, not the size passed in, because TrackDrag steps by
    // it. A 5-byte block takes 13 bytes here with its header.
    char header[8];
    const auto length = static_cast<std::uint32_t>(block.size());
    std::memcpy(header, &flavor, 4);
    std::memcpy(header + 4, &length, 4);
    ready_.append(header, 8);
    ready_ += block;
    return kNoErr;
}

// Outside the rendering of this very flavor the call becomes an ordinary add, and the offset is
// ignored.
ResultCode cDragRef::AppendFlavorData(FourCC flavor, const void* bytes, std::int32_t size,
                                      std::int32_t offset) {
    if (flavor != rendering_ || rendering_ == 0) return AddFlavorData(flavor, bytes, size);
    if (size < 0 || (size > 0 && !bytes)) return kParamErr;
    // After pieces of 100 and 50 bytes the next offset must be 150.
    if (offset != static_cast<std::int64_t>(renderBlock_.size())) return kParamErr;
    // The limit keeps the collected size within the signed 32-bit count that Render passes to the
    // private scrap.
    if (!AllocationAllowed() || renderBlock_.size() + static_cast<std::size_t>(size) > 0x7FFFFFF0u)
        return kMemFullErr;
    renderBlock_.append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    return kNoErr;
}

bool cDragRef::Render(FourCC flavor, std::string* block) {
    block->clear();
    if (!send_) return false;
    // Once rendered, the private scrap is reused and the send callback is not asked again.
    if (flavor == kFlavorPrivate && privateRendered_) {
        *block = TokenBlock(serial_);
        return true;
    }
    // Set only around the callback, so AppendFlavorData knows which flavor's pieces to collect. It
    // is cleared before the result is tested, so a failure ends the collecting too.
    rendering_ = flavor;
    renderBlock_.clear();
    const ResultCode r = send_(flavor, refCon_, 1, this);
    rendering_ = 0;
    if (r != kNoErr) return false;
    if (flavor == kFlavorPrivate) {
        // The bytes stay in this object and only the token block is handed out. privateRendered_
        // is set after the write succeeds, so a receiver never sees a partial scrap.
        privateScrap_.Clear();
        privateScrap_.SetPosition(0);
        if (privateScrap_.Write(renderBlock_.data(), static_cast<std::int32_t>(renderBlock_.size())) != kNoErr)
            return false;
        privateRendered_ = true;
        *block = TokenBlock(serial_);
        return true;
    }
    return PrepareFlavorBlock(flavor, renderBlock_, block) == kNoErr;
}

ResultCode cDragRef::TrackDrag() {
    if (!sending_ || !begun_) return kDragNotAcceptedErr;
    platform::DragOffer offer;
    // Walks the records AddFlavorData wrote, each an 8-byte header followed by its block.
    for (std::size_t at = 0; at + 8 <= ready_.size();) {
        FourCC flavor;
        std::memcpy(&flavor, ready_.data() + at, 4);
        const std::uint32_t length = GetU32(ready_, at + 4);
        offer.ready.emplace_back(flavor, ready_.substr(at + 8, length));
        at += 8 + length;
    }
    for (std::size_t at = 0; at + 4 <= promised_.size(); at += 4) {
        FourCC flavor;
        std::memcpy(&flavor, promised_.data() + at, 4);
        offer.promised.push_back(flavor);
    }
    // The callback holds this pointer, so the reference has to outlive the loop.
    offer.render = [this](std::uint32_t flavor, std::string* block) { return Render(flavor, block); };
    // The serial and gLiveDrag are set before the loop because a drop on one of our own windows
    // fetches from inside it. The previous live drag is put back afterwards.
    serial_ = ++gLastSerial;
    cDragRef* outer = gLiveDrag;
    gLiveDrag = this;
    lastEffect_ = platform::RunDrag(offer);
    gLiveDrag = outer;
    return lastEffect_ != kDropNone ? kNoErr : kDragNotAcceptedErr;
}

// The item number is ignored.
ResultCode AddDragFlavor(cDragRef* drag, std::uint32_t, FourCC flavor, const void* bytes,
                         std::int32_t size) {
    return drag->AddFlavorData(flavor, bytes, size);
}

ResultCode SetDragFlavorData(cDragRef* drag, std::uint32_t, FourCC flavor, const void* bytes,
                             std::int32_t size, std::int32_t offset) {
    return drag->AppendFlavorData(flavor, bytes, size, offset);
}
