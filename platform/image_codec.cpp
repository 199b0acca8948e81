// What the three codecs share: the pixel record.
#include "platform/image_codec.h"

#include <new>

namespace platform {

// Clears first, so a refusal leaves an empty record. The side limit keeps count at or below 32767
// x 32767 = 1,073,676,289 words. The new pixels are uninitialised: the caller must fill them.
bool PixelImage::Allocate(int newWidth, int newHeight, bool (*allocationAllowed)()) {
    Clear();
    if (newWidth <= 0 || newHeight <= 0 || newWidth > kMaxImageSide || newHeight > kMaxImageSide)
        return false;
    if (allocationAllowed && !allocationAllowed()) return false;
    const std::size_t count =
        static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight);
    pixels.reset(new (std::nothrow) std::uint32_t[count]);
    if (!pixels) return false;
    width = newWidth;
    height = newHeight;
    return true;
}

// Old palette entries stay in the array; a paletteCount of 0 marks them unused.
void PixelImage::Clear() {
    width = 0;
    height = 0;
    pixels.reset();
    paletteCount = 0;
    transparentIndex = -1;
    interlaced = false;
    format = ImageFormat::kNone;
}

} // namespace platform
