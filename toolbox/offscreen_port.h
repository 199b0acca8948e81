// cOffscreenPort: a port that draws into a bitmap, for flicker-free redraws
// (draw offscreen, copy to the window in one step) and for decoded pictures,
// which are copied to the page opaquely or leaving out their transparent
// colour.
//
// BeginDrawing and EndDrawing pair and may nest. The outermost pair owns the
// bitmap: it is kept while it covers the rectangles asked for, and replaced
// by one of exactly the new rectangle's size when a rectangle is wider or
// taller. A nested pair draws into the outer drawing at its own coordinates
// and copies nothing at its end, so it never disturbs the outer one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolbox/port.h"

namespace platform {
class MemorySurface;
}

inline constexpr std::int32_t kTransparentCopyMode = 36;
inline constexpr std::int32_t kTransparentRop = 1;

class cOffscreenPort {
  public:
    cOffscreenPort();
    // A copy of device-independent bits (the layout of platform/surface.h);
    // with keepFormat the bits and colour table stay reachable.
    cOffscreenPort(const void* bits, std::int32_t width, std::int32_t height,
                   std::int32_t bitsPerPixel, const std::uint32_t* colorTable,
                   std::int32_t colorCount, bool keepFormat, bool* success);
    virtual ~cOffscreenPort();
    cOffscreenPort(const cOffscreenPort&) = delete;
    cOffscreenPort& operator=(const cOffscreenPort&) = delete;

    void Reset();
    // False when the bitmap cannot be made: the caller draws straight into
    // the window.
    bool BeginDrawing(const cShortRect& rect);
    void EndDrawing(bool copy, std::int32_t mode, const cShortRect* destination);
    bool Resize(std::int32_t width, std::int32_t height);
    // The bits of a device-independent bitmap (null for a device bitmap).
    void* GetBits(std::size_t* byteCount);
    // Copies up to 256 entries; the number of entries.
    std::int32_t GetColorTable(std::uint32_t* table);
    // The target rectangle onto the destination rectangle (the target when
    // null) of a locked port; transparent for mode 36.
    void CopyTo(cPort* destination, std::int32_t mode, const cShortRect* destinationRect);

    cPort* GetPort() { return &port_; }
    platform::DeviceContext* GetDC() const { return dc_.get(); }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t BitsPerPixel() const { return bitsPerPixel_; }
    std::int32_t DrawingDepth() const { return depth_; }
    bool IsDrawing() const { return depth_ > 0; }
    const cShortRect& Target() const { return target_; }

  private:
    void Attach(std::unique_ptr<platform::MemorySurface> surface);

    cPort port_;
    std::unique_ptr<platform::MemorySurface> surface_;
    std::unique_ptr<platform::DeviceContext> dc_;
    bool deviceIndependent_ = false;
    std::vector<cPort*> savedPorts_;
    cShortRect target_{};
    std::int32_t height_ = 0;
    std::int32_t width_ = 0;
    std::int32_t bitsPerPixel_ = 0;
    std::int32_t depth_ = 0;
};

// Copies between contexts (rectangles in each one's logical coordinates):
// rop 1 leaves out the destination's background colour (the caller sets it
// to the picture's transparent colour); different sizes stretch by the
// nearest pixel.
void BlitRect(platform::DeviceContext* source, const cShortRect& sourceRect,
              platform::DeviceContext* destination, const cShortRect& destinationRect,
              std::int32_t rop, bool deviceIndependent);
// The masked per-pixel copy of BlitRect's transparent mode; false when it
// cannot be done.
bool CopyTransparent(platform::DeviceContext* source, const cShortRect& sourceRect,
                     platform::DeviceContext* destination, const cShortRect& destinationRect);
