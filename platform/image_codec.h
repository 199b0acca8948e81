// Picture files in and out: GIF read and write, JPEG read, and Windows
// bitmaps (.bmp files and the packed device-independent bitmaps that the
// clipboard and drags carry), decoded into one plain record that the drawing
// layer wraps as an offscreen image.
//
// Every reader checks what it is given before it reads: a damaged or
// truncated file gives kNotReadable and no image, never a read past the
// data. Memory for pixels is asked of the caller's allocation check first,
// so that tests can make exactly that allocation fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ImageStatus {
    kOk,
    kNotReadable, // not this format, damaged or truncated
    kOutOfMemory,
    kNotFound,
    kNoPermission,
    kDiskFull,
    kTooManyFiles,
    kIoError,
};

enum class ImageFormat : std::uint8_t { kNone, kGif, kJpeg, kBmp };

// The program places pictures with 16-bit coordinates.
inline constexpr int kMaxImageSide = 32767;

// Pixels are 32-bit words 0xAARRGGBB in rows from the top, each row exactly
// width words (the layout of a 32-bit device-independent bitmap, with the
// otherwise unused byte carrying the alpha). Every pixel is opaque (0xFF)
// except the pixels of a GIF's transparent index, which keep that entry's
// colour with alpha 0. A GIF or a bitmap of 8 bits or fewer also keeps its
// colour table (0x00RRGGBB entries).
struct PixelImage {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint32_t[]> pixels;
    int paletteCount = 0;
    std::uint32_t palette[256] = {};
    int transparentIndex = -1; // GIF only; -1 when the image has none
    bool interlaced = false;   // GIF only
    ImageFormat format = ImageFormat::kNone;

    std::uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    // Empties the record and allocates width x height pixels; false when the
    // check refuses or memory runs out.
    bool Allocate(int newWidth, int newHeight, bool (*allocationAllowed)());
    void Clear();
};

// Asked before every allocation of pixels or output bytes; null allows all.
using AllocationCheck = bool (*)();

// The decoders take a whole file's bytes (the file layer reads them). On
// failure the image is left empty. A size the file declares is believed
// only as far as the bytes that follow can carry it, so that a few bytes
// never make a decoder allocate gigabytes.
ImageStatus DecodeGif(const void* bytes, std::size_t size, AllocationCheck check,
                      PixelImage* image);
ImageStatus DecodeJpeg(const void* bytes, std::size_t size, AllocationCheck check,
                       PixelImage* image);
// A .bmp file: the "BM" file header of 14 bytes, then a packed bitmap.
ImageStatus DecodeBmp(const void* bytes, std::size_t size, AllocationCheck check,
                      PixelImage* image);
// A packed device-independent bitmap: information header, colour table, bits.
ImageStatus DecodeDib(const void* bytes, std::size_t size, AllocationCheck check,
                      PixelImage* image);

// A packed bitmap of the image: 40-byte header, 32 bits per pixel, rows from
// the bottom (a positive height, the form every reader takes).
ImageStatus EncodeDib(const PixelImage& image, AllocationCheck check,
                      std::vector<unsigned char>* bytes);

struct GifWriteOptions {
    bool transparent = false;
    std::uint32_t transparentRgb = 0; // 0x00RRGGBB
    bool interlace = false;
};

// The image as GIF bytes. An image of at most 256 colours keeps exactly its
// colours; others are quantised to 256. With transparency the palette entry
// nearest the given colour becomes the transparent index (and the file is
// GIF89a). Alpha is not looked at.
ImageStatus EncodeGif(const PixelImage& image, const GifWriteOptions& options,
                      AllocationCheck check, std::vector<unsigned char>* bytes);

} // namespace platform
