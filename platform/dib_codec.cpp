// Windows bitmaps, read and written by the program itself. The reader takes
// only uncompressed bitmaps of 1, 4, 8, 16 (5-5-5), 24 and 32 bits and checks
// every size against the bytes it has before it reads one of them.
#include <cstring>
#include <new>

#include "platform/image_codec.h"

namespace platform {
namespace {

// Converts between Windows bitmap bytes and a PixelImage of 32-bit pixels stored top row first.
// Decoding a file checks its signature, steps over the file header and hands the rest to the same
// decoder that takes a bare header-plus-bits block. That decoder validates the header, works out
// the table and row sizes, allocates, then converts pixel by pixel. Encoding goes the other way
// but writes only the bare block, with no file header. Multi-byte numbers go through small helpers
// that fix the byte order as lowest byte first.
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kFileHeaderSize = 14;

// Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
// shifted into the sign bit.
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t S32(const unsigned char* p) {
    return static_cast<std::int32_t>(U32(p));
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void Put32(std::vector<unsigned char>* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>* out, std::uint16_t v) {
    out->push_back(static_cast<unsigned char>(v));
    out->push_back(static_cast<unsigned char>(v >> 8));
}

// Repeats the top bits in the low ones so that the range reaches both ends: 31 gives 248 | 7 =
// 255, 16 gives 128 | 4 = 132, and 0 stays 0.
std::uint32_t Expand5(unsigned v) {
    return (v << 3) | (v >> 2);
}

} // namespace

ImageStatus DecodeDib(const void* data, std::size_t size, AllocationCheck check,
                      PixelImage* image) {
    // Cleared before any check, so a rejected bitmap never leaves the previous picture behind.
    image->Clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < kInfoHeaderSize) return ImageStatus::kNotReadable;
    const std::uint32_t headerSize = U32(bytes);
    const std::int32_t width = S32(bytes + 4);
    const std::int32_t height = S32(bytes + 8);
    const std::uint16_t planes = U16(bytes + 12);
    const std::uint16_t bitsPerPixel = U16(bytes + 14);
    const std::uint32_t compression = U32(bytes + 16);
    std::uint32_t colorsUsed = U32(bytes + 32);
    // A header longer than 40 bytes is accepted; its extra fields are skipped, since the colour
    // table is looked for at headerSize.
    if (headerSize < kInfoHeaderSize || headerSize > size) return ImageStatus::kNotReadable;
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1 || compression != 0)
        return ImageStatus::kNotReadable;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
        bitsPerPixel != 24 && bitsPerPixel != 32)
        return ImageStatus::kNotReadable;
    // A negative height marks rows stored top first; a positive one means the bottom row comes
    // first.
    const bool topDown = height < 0;
    const std::int64_t rows = topDown ? -static_cast<std::int64_t>(height) : height;
    if (width > kMaxImageSide || rows > kMaxImageSide) return ImageStatus::kNotReadable;
    // A zero count means a full table for indexed depths: 2, 16 or 256 entries. The limit of 256
    // below keeps the fill of colors inside its array.
    if (colorsUsed == 0 && bitsPerPixel <= 8) colorsUsed = 1u << bitsPerPixel;
    if (colorsUsed > 256) return ImageStatus::kNotReadable;

    const std::uint64_t tableBytes = static_cast<std::uint64_t>(colorsUsed) * 4;
    // Rows are padded to whole 4-byte units. For 3 pixels of 24 bits: (72 + 31) / 32 = 3 units, so
    // 12 bytes, of which 9 hold pixels. The sums are done in 64 bits so that they don't wrap as
    // 32-bit ones could.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t bitsBytes = stride * static_cast<std::uint64_t>(rows);
    if (static_cast<std::uint64_t>(headerSize) + tableBytes + bitsBytes > size)
        return ImageStatus::kNotReadable;

    if (!image->Allocate(width, static_cast<int>(rows), check)) {
        image->Clear();
        return ImageStatus::kOutOfMemory;
    }
    image->format = ImageFormat::kBmp;
    const unsigned char* table = bytes + headerSize;
    std::uint32_t colors[256] = {};
    for (std::uint32_t i = 0; i < colorsUsed; ++i) {
        const unsigned char* entry = table + 4 * i;
        colors[i] = (static_cast<std::uint32_t>(entry[2]) << 16) |
                    (static_cast<std::uint32_t>(entry[1]) << 8) | entry[0];
    }
    if (bitsPerPixel <= 8) {
        image->paletteCount = static_cast<int>(colorsUsed);
        // Copies all 256 entries; those past colorsUsed are zero.
        std::memcpy(image->palette, colors, sizeof colors);
    }
    const unsigned char* bits = table + tableBytes;
    // An index past the table reads as its first entry.
    auto indexed = [&](unsigned index) {
        return 0xFF000000u | colors[index < colorsUsed ? index : 0];
    };
    for (std::int64_t r = 0; r < rows; ++r) {
        const unsigned char* row =
            bits + static_cast<std::uint64_t>(topDown ? r : rows - 1 - r) * stride;
        std::uint32_t* out =
            image->pixels.get() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        for (std::int32_t x = 0; x < width; ++x) {
            switch (bitsPerPixel) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                out[x] = indexed((row[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // Even x takes the high four bits, odd x the low four.
                out[x] = indexed((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                break;
            case 8:
                out[x] = indexed(row[x]);
                break;
            case 16: {
                const unsigned v = U16(row + 2 * x);
                out[x] = 0xFF000000u | (Expand5((v >> 10) & 31) << 16) |
                         (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
                break;
            }
            case 24:
            case 32: {
                const unsigned char* p = row + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
                // Bytes are stored blue, green, red. The fourth byte of a 32-bit pixel is ignored
                // and the result is always opaque.
                out[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) |
                         (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
                break;
            }
            }
        }
    }
    return ImageStatus::kOk;
}

ImageStatus DecodeBmp(const void* data, std::size_t size, AllocationCheck check,
                      PixelImage* image) {
    image->Clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return ImageStatus::kNotReadable;
    return DecodeDib(bytes + kFileHeaderSize, size - kFileHeaderSize, check, image);
}

// Writes a 32-bit uncompressed block. An empty image gives kOutOfMemory too, and on every failure
// out is left empty.
ImageStatus EncodeDib(const PixelImage& image, AllocationCheck check,
                      std::vector<unsigned char>* out) {
    out->clear();
    if (!image.pixels || image.width <= 0 || image.height <= 0) return ImageStatus::kOutOfMemory;
    if (check && !check()) return ImageStatus::kOutOfMemory;
    const std::size_t pixelCount =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    try {
        out->reserve(kInfoHeaderSize + pixelCount * 4);
        Put32(out, kInfoHeaderSize);
        Put32(out, static_cast<std::uint32_t>(image.width));
        Put32(out, static_cast<std::uint32_t>(image.height));
        Put16(out, 1);
        Put16(out, 32);
        // Six zero fields add 24 bytes to the 16 already written, which makes up the 40-byte
        // header.
        for (int i = 0; i < 6; ++i)
            Put32(out, 0); // compression, sizes, resolutions, colours
        // The positive height written above promises bottom-up rows, so the last row goes first.
        // Pixels of 4 bytes need no row padding, and their top byte is written as zero.
        for (int y = image.height - 1; y >= 0; --y)
            for (int x = 0; x < image.width; ++x)
                Put32(out, image.Pixel(x, y) & 0x00FFFFFFu);
    } catch (const std::bad_alloc&) {
        out->clear();
        return ImageStatus::kOutOfMemory;
    }
    return ImageStatus::kOk;
}

} // namespace platform
