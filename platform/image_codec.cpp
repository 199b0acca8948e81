// What the three codecs share: the pixel record and reading a whole file.
#include "platform/image_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/image_codec_internal.h"

namespace platform {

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

void PixelImage::Clear() {
    width = 0;
    height = 0;
    pixels.reset();
    paletteCount = 0;
    transparentIndex = -1;
    interlaced = false;
    format = ImageFormat::kNone;
}

ImageStatus StatusFromErrno(int error, bool writing) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ImageStatus::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return ImageStatus::kNoPermission;
    case EMFILE:
    case ENFILE:
        return ImageStatus::kTooManyFiles;
    case ENOMEM:
        return ImageStatus::kOutOfMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return writing ? ImageStatus::kDiskFull : ImageStatus::kIoError;
    default:
        return ImageStatus::kIoError;
    }
}

ImageStatus ReadWholeFile(const std::string& path, AllocationCheck check,
                          std::vector<unsigned char>* bytes) {
    bytes->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return StatusFromErrno(errno, false);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return StatusFromErrno(error, false);
    }
    ImageStatus status = ImageStatus::kOk;
    if (check && !check()) {
        status = ImageStatus::kOutOfMemory;
    } else {
        try {
            bytes->resize(static_cast<std::size_t>(info.st_size));
        } catch (const std::bad_alloc&) {
            status = ImageStatus::kOutOfMemory;
        } catch (const std::length_error&) {
            status = ImageStatus::kOutOfMemory;
        }
    }
    std::size_t done = 0;
    while (status == ImageStatus::kOk && done < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) status = StatusFromErrno(errno, false);
        if (n <= 0) break; // the file shrank: keep what was there
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (status != ImageStatus::kOk) {
        bytes->clear();
        return status;
    }
    bytes->resize(done);
    return ImageStatus::kOk;
}

} // namespace platform
