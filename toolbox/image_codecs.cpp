#include "toolbox/image_codecs.h"

#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/safe_save.h"

namespace {

std::string NativePath(const unsigned char* path) {
    return platform::Utf8FromCp1252(path ? PStringText(path) : std::string());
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
    return kIOErr;
}

ResultCode ReadGifFile(const unsigned char* path, cPixelImage* image, cGifInfo* info) {
    *info = cGifInfo{};
    const ResultCode result =
        ResultFromImageStatus(platform::ReadGifFile(NativePath(path), AllocationAllowed, image));
    if (result != kNoErr) return result;
    info->interlaced = image->interlaced;
    if (image->transparentIndex >= 0) {
        const std::uint32_t rgb = image->palette[image->transparentIndex];
        info->transparent = true;
        info->transparentColor =
            cRgbColor::From8((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    return kNoErr;
}

ResultCode ReadJpegFile(const unsigned char* path, cPixelImage* image) {
    return ResultFromImageStatus(
        platform::ReadJpegFile(NativePath(path), AllocationAllowed, image));
}

ResultCode ReadDibFile(const unsigned char* path, cPixelImage* image) {
    return ResultFromImageStatus(platform::ReadBmpFile(NativePath(path), AllocationAllowed, image));
}

ResultCode ReadDibStream(cStream& stream, cPixelImage* image) {
    image->Clear();
    std::int32_t size = 0;
    ResultCode result = stream.GetSize(&size);
    if (result != kNoErr) return result;
    const std::int32_t start = stream.GetPosition();
    const std::int32_t length = size > start ? size - start : 0;
    if (stream.GetKind() == kMemoryStreamKind) {
        const auto& bytes = static_cast<cMemoryStream&>(stream).Bytes();
        const auto* data = static_cast<const unsigned char*>(bytes.Storage()) + start;
        result = ResultFromImageStatus(platform::DecodeDib(length > 0 ? data : nullptr,
                                                           static_cast<std::size_t>(length),
                                                           AllocationAllowed, image));
    } else {
        void* block = NewSizedBlockTemp(static_cast<std::uint32_t>(length > 0 ? length : 1));
        if (!block) return kMemFullErr;
        result = stream.Read(block, length);
        if (result == kNoErr)
            result = ResultFromImageStatus(platform::DecodeDib(
                block, static_cast<std::size_t>(length), AllocationAllowed, image));
        FreeSizedBlock(block);
    }
    if (result == kNoErr) stream.SetPosition(size);
    return result;
}

ResultCode WriteDibStream(const cPixelImage& image, cStream& stream) {
    std::vector<unsigned char> bytes;
    const ResultCode result =
        ResultFromImageStatus(platform::EncodeDib(image, AllocationAllowed, &bytes));
    if (result != kNoErr) return result;
    if (bytes.size() > 0x7FFFFFFF) return kMemFullErr;
    return stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

ResultCode WriteGifFile(const cPixelImage& image, const cRgbColor& transparentColor,
                        bool transparent, bool interlace, const unsigned char* path) {
    platform::GifWriteOptions options;
    options.transparent = transparent;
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
