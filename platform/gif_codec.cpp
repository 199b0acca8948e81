// GIF on giflib: the first frame of a file decoded, one frame written.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/image_codec.h"

namespace platform {
namespace {

ImageStatus StatusFromGifError(int error) {
    return (error == D_GIF_ERR_NOT_ENOUGH_MEM || error == E_GIF_ERR_NOT_ENOUGH_MEM)
               ? ImageStatus::kOutOfMemory
               : ImageStatus::kNotReadable;
}

std::uint32_t RgbOf(const GifColorType& c) {
    return (static_cast<std::uint32_t>(c.Red) << 16) | (static_cast<std::uint32_t>(c.Green) << 8) |
           c.Blue;
}

} // namespace

namespace {

struct ByteSource {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at = 0;
};

int ReadFromSource(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<ByteSource*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(length), source->size - source->at);
    std::memcpy(out, source->bytes + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

// A screen bigger than its first frame by more than these is not believed:
// a few bytes could otherwise claim a picture of gigabytes.
constexpr std::uint64_t kScreenPixelsAlways = 1u << 20;    // what any screen may have
constexpr std::uint64_t kScreenPixelsAtMost = 64u << 20;   // what no screen may pass
constexpr std::uint64_t kScreenPerFramePixels = 16;

// One code of the compressed data stands for at most 4096 pixels, and a
// code takes at least 3 bits: more pixels than that from the bytes left is
// a damaged file, refused before anything is allocated for it.
std::uint64_t MostPixelsFrom(std::size_t bytesLeft) {
    return (static_cast<std::uint64_t>(bytesLeft) * 8 / 3 + 1) * 4096;
}

} // namespace

// Only the first frame is decoded, record by record: the rest of an
// animation is not read. The picture is the logical screen, grown when the
// frame reaches past it (many files give a screen of 0 x 0 or smaller than
// their frame), and clamped to the frame when it claims much more than the
// frame fills. The frame sits at its stated place; the screen around it
// shows the frame's transparent colour when it has one, so the page shows
// through, else the screen's background entry (entry 0 when that is not in
// the table). An index beyond the colour table reads as entry 0.
ImageStatus DecodeGif(const void* bytes, std::size_t size, AllocationCheck check,
                      PixelImage* image) {
    image->Clear();
    if (!bytes || size == 0) return ImageStatus::kNotReadable;
    ByteSource source{static_cast<const unsigned char*>(bytes), size};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromSource, &error);
    if (!gif) return StatusFromGifError(error);
    ImageStatus status = ImageStatus::kOk;
    auto failed = [&] {
        status = StatusFromGifError(gif->Error);
        return false;
    };
    // The records before the first image: extensions, of which the first
    // graphic control block gives the transparent index.
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    bool haveGcb = false;
    bool haveFrame = false;
    while (status == ImageStatus::kOk && !haveFrame) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            failed();
            break;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) failed();
            else haveFrame = true;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                failed();
                break;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && !haveGcb &&
                DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                haveGcb = true;
            while (block && status == ImageStatus::kOk)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) failed();
        } else {
            status = ImageStatus::kNotReadable; // the end, or no GIF record
        }
    }
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = nullptr;
    if (status == ImageStatus::kOk) {
        map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0 || map->ColorCount > 256 || !map->Colors || d.Width <= 0 ||
            d.Height <= 0 || d.Left < 0 || d.Top < 0 || d.Width > kMaxImageSide ||
            d.Height > kMaxImageSide)
            status = ImageStatus::kNotReadable;
    }
    const std::uint64_t framePixels =
        static_cast<std::uint64_t>(d.Width) * static_cast<std::uint64_t>(d.Height);
    if (status == ImageStatus::kOk && framePixels > MostPixelsFrom(size - source.at))
        status = ImageStatus::kNotReadable;
    long left = d.Left, top = d.Top;
    if (status == ImageStatus::kOk) {
        long width = std::max<long>(gif->SWidth, left + d.Width);
        long height = std::max<long>(gif->SHeight, top + d.Height);
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        if (pixels > kScreenPixelsAtMost ||
            (pixels > kScreenPixelsAlways && pixels > kScreenPerFramePixels * framePixels)) {
            width = d.Width;
            height = d.Height;
            left = top = 0;
        }
        if (width > kMaxImageSide || height > kMaxImageSide) {
            status = ImageStatus::kNotReadable;
        } else if (!image->Allocate(static_cast<int>(width), static_cast<int>(height), check)) {
            status = ImageStatus::kOutOfMemory;
        }
    }
    std::vector<GifByteType> row;
    if (status == ImageStatus::kOk && check && !check()) status = ImageStatus::kOutOfMemory;
    if (status == ImageStatus::kOk) {
        try {
            row.resize(static_cast<std::size_t>(d.Width));
        } catch (const std::bad_alloc&) {
            status = ImageStatus::kOutOfMemory;
        }
    }
    if (status == ImageStatus::kOk) {
        image->format = ImageFormat::kGif;
        image->interlaced = d.Interlace;
        image->paletteCount = map->ColorCount;
        for (int i = 0; i < map->ColorCount; ++i)
            image->palette[i] = RgbOf(map->Colors[i]);
        if (haveGcb && gcb.TransparentColor >= 0 && gcb.TransparentColor < map->ColorCount)
            image->transparentIndex = gcb.TransparentColor;

        std::uint32_t colors[256];
        for (int i = 0; i < 256; ++i) {
            const int entry = i < map->ColorCount ? i : 0;
            colors[i] = 0xFF000000u | image->palette[entry];
        }
        if (image->transparentIndex >= 0) colors[image->transparentIndex] &= 0x00FFFFFFu;
        int around = image->transparentIndex;
        if (around < 0)
            around = gif->SColorMap && gif->SBackGroundColor < map->ColorCount
                         ? gif->SBackGroundColor
                         : 0;
        std::fill_n(image->pixels.get(),
                    static_cast<std::size_t>(image->width) *
                        static_cast<std::size_t>(image->height),
                    colors[around]);
        // An interlaced frame holds every 8th row from 0, every 8th from 4,
        // every 4th from 2, every 2nd from 1.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        for (int pass = 0; status == ImageStatus::kOk && pass < passes; ++pass) {
            const int step = d.Interlace ? kStep[pass] : 1;
            for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += step) {
                if (DGifGetLine(gif, row.data(), d.Width) != GIF_OK) {
                    failed();
                    break;
                }
                std::uint32_t* out = image->pixels.get() +
                                     static_cast<std::size_t>(top + y) * image->width + left;
                for (int x = 0; x < d.Width; ++x)
                    out[x] = colors[row[static_cast<std::size_t>(x)]];
            }
        }
        // The frame must be followed by a record (the end, or the next
        // frame, which is not read): a file cut right after the frame's
        // data is damaged like any other cut one.
        GifRecordType next = UNDEFINED_RECORD_TYPE;
        if (status == ImageStatus::kOk && DGifGetRecordType(gif, &next) != GIF_OK) failed();
    }
    int closeError = 0;
    DGifCloseFile(gif, &closeError);
    if (status != ImageStatus::kOk) image->Clear();
    return status;
}

namespace {

struct ByteSink {
    std::vector<unsigned char>* bytes;
    bool failed = false;
};

int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<ByteSink*>(gif->UserData);
    if (sink->failed || length < 0) return 0;
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        sink->failed = true;
        return 0;
    }
    return length;
}

int SquaredDistance(std::uint32_t a, std::uint32_t b) {
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// The palette and one index per pixel: the image's own colours when there
// are at most 256 of them (so that no colour drifts), else a quantised set.
ImageStatus IndexImage(const PixelImage& image, std::vector<std::uint32_t>* palette,
                       std::vector<GifByteType>* indexes) {
    const std::size_t count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    try {
        indexes->resize(count);
        std::unordered_map<std::uint32_t, int> seen;
        bool fits = true;
        for (std::size_t i = 0; i < count && fits; ++i) {
            const std::uint32_t rgb = image.pixels[i] & 0x00FFFFFFu;
            auto [it, inserted] = seen.try_emplace(rgb, static_cast<int>(palette->size()));
            if (inserted) {
                if (palette->size() == 256) {
                    fits = false;
                    break;
                }
                palette->push_back(rgb);
            }
            (*indexes)[i] = static_cast<GifByteType>(it->second);
        }
        if (fits) return ImageStatus::kOk;

        palette->clear();
        std::vector<GifByteType> red(count), green(count), blue(count);
        for (std::size_t i = 0; i < count; ++i) {
            red[i] = static_cast<GifByteType>(image.pixels[i] >> 16);
            green[i] = static_cast<GifByteType>(image.pixels[i] >> 8);
            blue[i] = static_cast<GifByteType>(image.pixels[i]);
        }
        int size = 256;
        GifColorType colors[256];
        if (GifQuantizeBuffer(static_cast<unsigned>(image.width),
                              static_cast<unsigned>(image.height), &size, red.data(), green.data(),
                              blue.data(), indexes->data(), colors) != GIF_OK)
            return ImageStatus::kOutOfMemory;
        for (int i = 0; i < size; ++i)
            palette->push_back(RgbOf(colors[i]));
        return ImageStatus::kOk;
    } catch (const std::bad_alloc&) {
        return ImageStatus::kOutOfMemory;
    }
}

} // namespace

ImageStatus EncodeGif(const PixelImage& image, const GifWriteOptions& options,
                      AllocationCheck check, std::vector<unsigned char>* bytes) {
    bytes->clear();
    if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > 0xFFFF ||
        image.height > 0xFFFF)
        return ImageStatus::kOutOfMemory;
    if (check && !check()) return ImageStatus::kOutOfMemory;
    std::vector<std::uint32_t> palette;
    std::vector<GifByteType> indexes;
    ImageStatus status = IndexImage(image, &palette, &indexes);
    if (status != ImageStatus::kOk) return status;

    int transparentIndex = -1;
    if (options.transparent) {
        int best = 1 << 30;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const int d = SquaredDistance(palette[i], options.transparentRgb);
            if (d < best) {
                best = d;
                transparentIndex = static_cast<int>(i);
            }
        }
    }

    // giflib takes colour tables of 2, 4, ..., 256 entries.
    int tableSize = 2;
    while (tableSize < static_cast<int>(palette.size()))
        tableSize *= 2;
    ColorMapObject* map = GifMakeMapObject(tableSize, nullptr);
    if (!map) return ImageStatus::kOutOfMemory;
    for (int i = 0; i < tableSize; ++i) {
        const std::uint32_t rgb = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        map->Colors[i] =
            GifColorType{static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                         static_cast<GifByteType>(rgb)};
    }

    ByteSink sink{bytes};
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, WriteToSink, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return ImageStatus::kOutOfMemory;
    }
    if (transparentIndex >= 0) EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK;
    if (ok && transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
             GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, options.interlace, nullptr) ==
                   GIF_OK;
    // The encoder writes rows in the order given; an interlaced file holds
    // every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    const int passes = options.interlace ? 4 : 1;
    for (int pass = 0; ok && pass < passes; ++pass) {
        const int start = options.interlace ? kStart[pass] : 0;
        const int step = options.interlace ? kStep[pass] : 1;
        for (int y = start; ok && y < image.height; y += step)
            ok = EGifPutLine(gif, indexes.data() + static_cast<std::size_t>(y) * image.width,
                             image.width) == GIF_OK;
    }
    if (!ok) error = gif->Error;
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    GifFreeMapObject(map);
    if (!ok || sink.failed) {
        bytes->clear();
        // Bytes go to memory: a sink that could not grow, or the encoder's
        // own allocation, is want of memory; anything else the encoder
        // refused is its error, not a success and not memory.
        if (sink.failed || error == E_GIF_ERR_NOT_ENOUGH_MEM || error == E_GIF_ERR_WRITE_FAILED)
            return ImageStatus::kOutOfMemory;
        return ImageStatus::kIoError;
    }
    return ImageStatus::kOk;
}

} // namespace platform
