/*
 * Writes new content to a temporary file and renames it over the target, taking each step only
 * while the earlier ones succeeded.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string FolderOf(const std::string& path) {
    // "a/b" gives "a", "/a" gives "/" and "a" gives ".".
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

bool ReplaceFile(const std::string& target, std::string temp,
                 const std::function<bool(int fd, std::string& reason)>& fill,
                 std::string* error) {
    // mkostemp overwrites the X's in temp with the name it chose, which the rename and unlink
    // below rely on.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    std::string reason;
    bool ok = ::fchmod(fd, 0600) == 0;
    if (!ok) reason = std::strerror(errno);
    if (ok) ok = fill(fd, reason);
    // Syncing before the rename keeps a crash from leaving the target's name on unwritten data.
    if (ok && ::fsync(fd) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    // The descriptor is closed even after a failure, but the earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (error) *error = reason;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace platform
