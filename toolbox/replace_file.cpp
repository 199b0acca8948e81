/*
 * Replaces a file's contents by writing a temporary file beside it and renaming that over the
 * target. The old contents stay in place until the rename. Later steps run only while result is
 * kNoErr, so the first error is the one returned, and a failure removes the temporary file.
 */
#include "toolbox/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/text_codec.h"
#include "toolbox/pstring.h"

namespace {

ResultCode FromErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDiskFullErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return kPermissionErr;
    case ENOENT:
    case ENOTDIR:
        return kFileNotFoundErr;
    case EMFILE:
    case ENFILE:
        return kTooManyFilesErr;
    case ENOMEM:
        return kMemFullErr;
    default:
        return kIOErr;
    }
}

// The file a link names, so that the link survives the rename.
std::string ResolveTarget(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* real = ::realpath(name.c_str(), nullptr);
        if (real) {
            std::string target(real);
            std::free(real);
            return target;
        }
    }
    return name;
}

mode_t NewFileMode() {
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ResultCode ReplaceFileContents(const unsigned char* path, const void* bytes, std::int32_t length) {
    if (!path || path[0] == 0 || length < 0 || (length > 0 && !bytes)) return kParamErr;
    const std::string target = ResolveTarget(platform::Utf8FromCp1252(PStringText(path)));
    struct stat old {};
    mode_t mode = NewFileMode();
    if (::stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return kIOErr;
        mode = old.st_mode & 07777;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Staying in the target's folder keeps the rename within one file system. "/a/b.htm" gives
    // "/a/.b.htm.XXXXXX", and mkstemp fills in the X's.
    std::string temp =
        (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return FromErrno(errno);

    ResultCode result = kNoErr;
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::int32_t done = 0;
    while (result == kNoErr && done < length) {
        const ssize_t n = ::write(fd, p + done, static_cast<std::size_t>(length - done));
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, so done advances by what was written. Zero
        // counts as an I/O error, which keeps the loop from spinning.
        if (n <= 0)
            result = n < 0 ? FromErrno(errno) : kIOErr;
        else
            done += static_cast<std::int32_t>(n);
    }
    // mkstemp opens the file to its owner alone, so the mode is set here. fsync comes before the
    // rename so that the new name does not appear ahead of its data.
    if (result == kNoErr && ::fchmod(fd, mode) != 0) result = FromErrno(errno);
    if (result == kNoErr && ::fsync(fd) != 0) result = FromErrno(errno);
    // close stands first in the test so that it runs even after an error.
    if (::close(fd) != 0 && result == kNoErr) result = FromErrno(errno);
    if (result == kNoErr && ::rename(temp.c_str(), target.c_str()) != 0) result = FromErrno(errno);
    if (result != kNoErr) ::unlink(temp.c_str());
    return result;
}
