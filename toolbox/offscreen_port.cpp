/*
 * Draws into a bitmap held in memory and copies the result onto another port in one step. Attach
 * ties together the bitmap, a context made on it and the port that draws through that context;
 * Attach and Reset take them apart in the reverse order. BeginDrawing makes the bitmap's port
 * current and remembers the one that was, and EndDrawing puts that one back, so the calls must
 * pair last in, first out. The copy runs through CopyTo and BlitRect, which turn a copy mode into
 * an opaque or a keyed copy.
 */
#include "toolbox/offscreen_port.h"

#include "platform/surface.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"

cOffscreenPort::cOffscreenPort() = default;

cOffscreenPort::cOffscreenPort(const void* bits, std::int32_t width, std::int32_t height,
                               std::int32_t bitsPerPixel, const std::uint32_t* colorTable,
                               std::int32_t colorCount, bool keepFormat, bool* success) {
    std::unique_ptr<platform::MemorySurface> surface;
    if (AllocationAllowed())
        surface = platform::MemorySurface::FromBits(bits, width, height, bitsPerPixel, colorTable,
                                                    colorCount, keepFormat);
    if (success) *success = surface != nullptr;
    if (!surface) return;
    deviceIndependent_ = keepFormat;
    Attach(std::move(surface));
}

cOffscreenPort::~cOffscreenPort() {
    // Members die in reverse order of declaration, so dc_ and surface_ go before port_. The locks
    // are drained here, while the context that Unlock writes to still exists.
    while (port_.IsLocked())
        port_.Unlock();
}

void cOffscreenPort::Attach(std::unique_ptr<platform::MemorySurface> surface) {
    while (port_.IsLocked())
        port_.Unlock();
    // The port lets go of the context before it is destroyed, and the context goes before the
    // surface it was made on; another order would leave a pointer to something freed.
    port_.AttachDC(nullptr, 0, 0);
    dc_.reset();
    surface_ = std::move(surface);
    dc_ = std::make_unique<platform::DeviceContext>(surface_.get());
    width_ = surface_->Width();
    height_ = surface_->Height();
    bitsPerPixel_ = surface_->BitsPerPixel();
    port_.AttachDC(dc_.get(), width_, height_);
}

void cOffscreenPort::Reset() {
    while (port_.IsLocked())
        port_.Unlock();
    port_.AttachDC(nullptr, 0, 0);
    dc_.reset();
    surface_.reset();
    deviceIndependent_ = false;
    savedPorts_.clear();
    target_ = cShortRect{};
    width_ = height_ = bitsPerPixel_ = depth_ = 0;
}

bool cOffscreenPort::Resize(std::int32_t width, std::int32_t height) {
    if (!AllocationAllowed()) return false;
    auto surface = platform::MemorySurface::Create(width, height);
    // Attach runs only with a new bitmap in hand, so a failure leaves the old one in use.
    if (!surface) return false;
    const bool keep = deviceIndependent_;
    Attach(std::move(surface));
    deviceIndependent_ = keep;
    return true;
}

bool cOffscreenPort::BeginDrawing(const cShortRect& rect) {
    cPort* previous = gCurrentPort;
    if (depth_ == 0) {
        const std::int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        // One side too small is enough to replace the bitmap: one of 200 by 100 asked for 300 by
        // 50 becomes 300 by 50, not 300 by 100. On failure nothing has been pushed, counted or
        // locked yet.
        if (!dc_ || width_ < w || height_ < h) {
            if (!Resize(w, h)) return false;
        }
        target_ = rect;
    }
    savedPorts_.push_back(previous);
    ++depth_;
    port_.Lock();
    gCurrentPort = &port_;
    if (previous && previous != &port_) {
        port_.SetForeColor(previous->GetForeColor());
        port_.SetBackColor(previous->GetBackColor());
    }
    if (depth_ == 1) {
        port_.SetClip(nullptr);
        // Callers keep their own coordinates: for a rectangle at (100, 50), the point (100, 50)
        // lands on the bitmap's first pixel.
        port_.SetOrigin(rect.left, rect.top);
    }
    return true;
}

void cOffscreenPort::EndDrawing(bool copy, std::int32_t mode, const cShortRect* destination) {
    if (depth_ <= 0) return;
    cPort* previous = savedPorts_.back();
    savedPorts_.pop_back();
    --depth_;
    // depth_ is already lowered, so 0 means the outermost pair is ending.
    if (copy && depth_ == 0 && previous && previous != &port_) CopyTo(previous, mode, destination);
    gCurrentPort = previous;
    port_.Unlock();
}

void* cOffscreenPort::GetBits(std::size_t* byteCount) {
    if (byteCount) *byteCount = 0;
    if (!deviceIndependent_ || !surface_) return nullptr;
    return surface_->Bits(byteCount);
}

std::int32_t cOffscreenPort::GetColorTable(std::uint32_t* table) {
    return surface_ ? surface_->ColorTable(table, 256) : 0;
}

void cOffscreenPort::CopyTo(cPort* destination, std::int32_t mode,
                            const cShortRect* destinationRect) {
    // A window port has a context only while it is locked, so an unlocked one receives nothing.
    if (!destination || !destination->GetDC() || !dc_) return;
    BlitRect(dc_.get(), target_, destination->GetDC(), destinationRect ? *destinationRect : target_,
             mode == kTransparentCopyMode ? kTransparentRop : 0, deviceIndependent_);
}

bool CopyTransparent(platform::DeviceContext* source, const cShortRect& sourceRect,
                     platform::DeviceContext* destination, const cShortRect& destinationRect) {
    if (!source || !destination) return false;
    const std::uint32_t key = destination->Resolve(destination->BackColor());
    destination->CopyTransparentFrom(*source, ToPlatformRect(sourceRect),
                                     ToPlatformRect(destinationRect), key);
    return true;
}

void BlitRect(platform::DeviceContext* source, const cShortRect& sourceRect,
              platform::DeviceContext* destination, const cShortRect& destinationRect,
              std::int32_t rop, bool deviceIndependent) {
    (void)deviceIndependent;
    if (!source || !destination) return;
    if (rop == kTransparentRop && CopyTransparent(source, sourceRect, destination, destinationRect))
        return;
    destination->CopyFrom(*source, ToPlatformRect(sourceRect), ToPlatformRect(destinationRect));
}
