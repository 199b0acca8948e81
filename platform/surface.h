// Surfaces: the pixels a device context draws on. A memory surface is a
// plain bitmap (offscreen drawing, pictures); a window surface keeps a
// retained canvas (platform/window_surface.h).
//
// Device-independent bits have one layout in the whole program: rows top
// down, each padded to a multiple of 32 bits; 32 bits per pixel are
// little-endian 0x00RRGGBB words (bytes blue, green, red, unused); 24 bits
// are the bytes blue, green, red; 1 and 8 bits are indexes into a colour
// table of 0x00RRGGBB entries (1 bit: the leftmost pixel in the high bit).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/region.h"

namespace platform {

class Surface {
  public:
    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const;
    int Height() const;
    // Drawing reaches only 32-bit surfaces; the others can be read and
    // copied from.
    bool IsDrawable() const;
    // 0x00RRGGBB of one pixel; 0 outside.
    std::uint32_t PixelRgb(int x, int y) const;
    bool SavePng(const std::string& path) const;

    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

    // Pixels changed by drawing, in device coordinates.
    virtual void PixelsChanged(const Rect&) {}
    // The pixels of rect moved by (dx, dy).
    virtual void PixelsScrolled(const Rect&, int, int) {}
    // A window's place on the screen and the cursor in its coordinates;
    // false for surfaces that are not windows.
    virtual bool ScreenOffset(int* x, int* y) const {
        (void)x, (void)y;
        return false;
    }
    virtual bool CursorPosition(int* x, int* y) const {
        (void)x, (void)y;
        return false;
    }
    // A window's area waiting to be redrawn (device coordinates), or null.
    virtual const Region* PendingRedraw() const { return nullptr; }
    // Whether changes to a window are painted.
    virtual void SetUpdatesEnabled(bool) {}
    virtual bool UpdatesEnabled() const { return true; }

  protected:
    Surface();
    std::unique_ptr<Impl> impl_;
};

class MemorySurface : public Surface {
  public:
    // A 32-bit surface, white; null when the memory cannot be had.
    static std::unique_ptr<MemorySurface> Create(int width, int height);
    // A copy of device-independent bits (layout above; bits per pixel 1, 4, 8,
    // 24 or 32; colour count 0 means the whole table for 8 bits or fewer).
    // With keepFormat the surface keeps that layout so that its bits and
    // colour table stay reachable (4 bits are widened to 8, 24 to 32); otherwise it is
    // a 32-bit surface. Null on bad arguments or when memory runs out.
    static std::unique_ptr<MemorySurface> FromBits(const void* bits, int width, int height,
                                                   int bitsPerPixel,
                                                   const std::uint32_t* colorTable, int colorCount,
                                                   bool keepFormat);
    int BitsPerPixel() const;
    // The bits in the layout above, and their size in bytes.
    unsigned char* Bits(std::size_t* byteCount);
    // Copies up to max entries; returns the table's entry count.
    int ColorTable(std::uint32_t* out, int max) const;

  private:
    MemorySurface() = default;
};

} // namespace platform
