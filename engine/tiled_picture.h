// cTiledPicture: what the engine's drawing needs of a shared, decoded picture
// (a page's background): its size, its transparent colour, its image while
// locked, and giving back the one use it holds. The picture cache's records
// (elements/picture_cache.h) implement it.
#pragma once
#include <cstdint>

#include "toolbox/color.h"
#include "toolbox/offscreen_port.h"

class cTiledPicture {
  public:
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    virtual bool HasTransparency() const = 0;
    virtual void GetTransparentColor(cRgbColor* color) const = 0;
    // The image with one more lock, or null (nothing to unlock).
    virtual cOffscreenPort* Lock(bool deviceIndependent) = 0;
    virtual void Unlock() = 0;
    // Gives back one counted use; the picture may be deleted.
    virtual void Release() = 0;

  protected:
    ~cTiledPicture() = default;
};
