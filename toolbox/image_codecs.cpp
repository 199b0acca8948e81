/*
 * Carries pictures between files or streams and the platform's decoders and encoders, turning each
 * platform status into a result code. File reads load the whole file into one block, decode it and
 * free the block. Writes encode the whole picture in memory first, so a failed encoding never
 * reaches the file or stream. The GIF and JPEG readers fold nearly all failures into one code,
 * while the bitmap reader passes them on as they are.
 */
#include "toolbox/image_codecs.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "toolbox/file_io.h"
#include "toolbox/memory.h"
#include "toolbox/safe_save.h"

namespace {

using Decoder = platform::ImageStatus (*)(const void*, std::size_t, platform::AllocationCheck,
                                          platform::PixelImage*);

// A picture file's bytes through the file layer (and its fault seam), then
// the decoder. Only a regular file is read: opening a FIFO would wait for a
// writer, and a device has no size to read.
ResultCode ReadPicture(const unsigned char* path, Decoder decode, cPixelImage* image) {
    // Cleared before anything can fail, so the early returns leave an empty image and not the
    // previous picture.
    image->Clear();
    unsigned mode = 0;
    // A null path skips the call, so errno is consulted only after StatMode has really failed.
    if (!path || file_sys::StatMode(file_sys::NativeName(path), &mode, nullptr, nullptr) != 0)
        return path ? FileErrorFromErrno(errno, false) : kFileNotFoundErr;
    if (!S_ISREG(mode)) return kIOErr;
    char* block = nullptr;
    ResultCode result = ReadWholeFile(path, &block);
    if (result != kNoErr) return result;
    // The block holds the file and a NUL.
    const std::uint32_t size = SizedBlockSize(block) - 1;
    result = ResultFromImageStatus(decode(block, size, AllocationAllowed, image));
    // Freed whether or not decoding worked; the decoder has finished with the bytes by now.
    FreeSizedBlock(block);
    return result;
}

// The GIF and JPEG readers are tried one after the other: a file either
// cannot have is one it cannot read.
ResultCode AsDecoderCode(ResultCode result) {
    // Even a missing file or a refused open becomes kImageDecodeErr here. Only running out of
    // memory keeps its own code, so a caller can tell it from an unsuitable file.
    return result == kNoErr || result == kMemFullErr ? result : kImageDecodeErr;
}

} // namespace

ResultCode ResultFromImageStatus(platform::ImageStatus status) {
    using platform::ImageStatus;
    switch (status) {
    case ImageStatus::kOk:
        return kNoErr;
    case ImageStatus::kNotReadable:
        return kImageDecodeErr;
    case ImageStatus::kOutOfMemory:
        return kMemFullErr;
    case ImageStatus::kNotFound:
        return kFileNotFoundErr;
    case ImageStatus::kNoPermission:
        return kPermissionErr;
    case ImageStatus::kDiskFull:
        return kDiskFullErr;
    case ImageStatus::kTooManyFiles:
        return kTooManyFilesErr;
    case ImageStatus::kIoError:
        return kIOErr;
    }
    // Reached only by a value that no case lists, which then counts as a general I/O error.
    return kIOErr;
}

ResultCode ReadGifFile(const unsigned char* path, cPixelImage* image, cGifInfo* info) {
    *info = cGifInfo{};
    const ResultCode result = AsDecoderCode(ReadPicture(path, platform::DecodeGif, image));
    if (result != kNoErr) return result;
    info->interlaced = image->interlaced;
    // A negative index means no transparency and must not reach the palette. Entries hold red in
    // bits 16 to 23, then green, then blue: 0x336699 splits into 0x33, 0x66 and 0x99.
    if (image->transparentIndex >= 0) {
        const std::uint32_t rgb = image->palette[image->transparentIndex];
        info->transparent = true;
        info->transparentColor =
            cRgbColor::From8((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    return kNoErr;
}

ResultCode ReadJpegFile(const unsigned char* path, cPixelImage* image) {
    return AsDecoderCode(ReadPicture(path, platform::DecodeJpeg, image));
}

ResultCode ReadDibFile(const unsigned char* path, cPixelImage* image) {
    return ReadPicture(path, platform::DecodeBmp, image);
}

ResultCode ReadDibStream(cStream& stream, cPixelImage* image) {
    image->Clear();
    std::int32_t size = 0;
    ResultCode result = stream.GetSize(&size);
    if (result != kNoErr) return result;
    const std::int32_t start = stream.GetPosition();
    // A stream of 100 bytes at position 40 leaves 60 to decode; a position at or past the end
    // leaves 0, never a negative length.
    const std::int32_t length = size > start ? size - start : 0;
    if (stream.GetKind() == kMemoryStreamKind) {
        // The cast rests on the kind alone, so no other stream class may report kMemoryStreamKind.
        // Decoding in place does not move the stream's position.
        const auto& bytes = static_cast<cMemoryStream&>(stream).Bytes();
        const auto* data = static_cast<const unsigned char*>(bytes.Storage()) + start;
        result = ResultFromImageStatus(platform::DecodeDib(length > 0 ? data : nullptr,
                                                           static_cast<std::size_t>(length),
                                                           AllocationAllowed, image));
    } else {
        // Asks for at least one byte, so with nothing left to read a null block still means that
        // memory ran out.
        void* block = NewSizedBlockTemp(static_cast<std::uint32_t>(length > 0 ? length : 1));
        if (!block) return kMemFullErr;
        result = stream.Read(block, length);
        if (result == kNoErr)
            result = ResultFromImageStatus(platform::DecodeDib(
                block, static_cast<std::size_t>(length), AllocationAllowed, image));
        FreeSizedBlock(block);
    }
    // Needed for the memory branch, which has not moved the position. After a failure the position
    // is not put back.
    if (result == kNoErr) stream.SetPosition(size);
    return result;
}

ResultCode WriteDibStream(const cPixelImage& image, cStream& stream) {
    std::vector<unsigned char> bytes;
    const ResultCode result =
        ResultFromImageStatus(platform::EncodeDib(image, AllocationAllowed, &bytes));
    if (result != kNoErr) return result;
    // Write takes a signed 32-bit count, so a larger size would turn negative in the cast below.
    if (bytes.size() > 0x7FFFFFFF) return kMemFullErr;
    return stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

ResultCode WriteGifFile(const cPixelImage& image, const cRgbColor& transparentColor,
                        bool transparent, bool interlace, const unsigned char* path) {
    platform::GifWriteOptions options;
    options.transparent = transparent;
    // Keeps the high byte of each 16-bit channel: red 0xFFFF, green 0x8000 and blue 0 pack to
    // 0xFF8000.
    options.transparentRgb = (static_cast<std::uint32_t>(transparentColor.red >> 8) << 16) |
                             (static_cast<std::uint32_t>(transparentColor.green >> 8) << 8) |
                             (transparentColor.blue >> 8);
    options.interlace = interlace;
    std::vector<unsigned char> bytes;
    const ResultCode result =
        ResultFromImageStatus(platform::EncodeGif(image, options, AllocationAllowed, &bytes));
    if (result != kNoErr) return result;
    if (bytes.size() > 0x7FFFFFFF) return kMemFullErr;
    return SaveWholeFile(path, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

ResultCode ImageCodecsStartup() {
    return kNoErr;
}
void ImageCodecsShutdown() {}
