#include "toolbox/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

std::string FolderOf(const std::string& native) {
    const std::size_t cut = native.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : native.substr(0, cut);
}

// Follows a chain of symbolic links to the name that is really written.
// A missing target is fine (a new file); -36 for a loop.
ResultCode ResolveLinks(std::string& native) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(native.c_str(), &st) != 0) {
            return errno == ENOENT ? kNoErr : FileErrorFromErrno(errno, false);
        }
        if (!S_ISLNK(st.st_mode)) return kNoErr;
        std::vector<char> buffer(4096);
        const ssize_t n = ::readlink(native.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) return FileErrorFromErrno(errno, false);
        std::string link(buffer.data(), static_cast<std::size_t>(n));
        native = link[0] == '/' ? link : FolderOf(native) + "/" + link;
    }
    return kIOErr;
}

unsigned NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

cSafeSave::~cSafeSave() { Abandon(); }

ResultCode cSafeSave::Begin(const unsigned char* path) {
    Abandon();
    target_ = file_sys::NativeName(path);
    if (target_.empty()) return kParamErr;
    ResultCode r = ResolveLinks(target_);
    if (r != kNoErr) return r;

    unsigned mode = NewFileMode();
    bool exists = false;
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return kIOErr;
        exists = true;
        mode = st.st_mode & 07777u;
    }

    std::string name = FolderOf(target_) + "/.anyXXXXXX";
    const int fd = file_sys::MakeTemp(name);
    if (fd < 0) {
        r = FileErrorFromErrno(errno, true);
        return r == kFileNotFoundErr ? kIOErr : r;
    }
    temp_ = name;
    fd_ = fd;
    // mkstemp makes the file 0600: a saved page must stay readable by others
    // (a web server) as the old one was.
    if (exists && ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        // Not the owner: the file keeps ours, as any editor's new file would.
    }
    if (::fchmod(fd_, mode) != 0) {
        r = FileErrorFromErrno(errno, false);
        Abandon();
        return r == kFileNotFoundErr ? kIOErr : r;
    }
    return kNoErr;
}

void cSafeSave::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

ResultCode cSafeSave::Commit() {
    if (fd_ < 0 || temp_.empty()) return kParamErr;
    if (file_sys::Sync(fd_) != 0) {
        const ResultCode r = FileErrorFromErrno(errno, true);
        Abandon();
        return r == kDiskFullErr ? r : kIOErr;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const ResultCode r = FileErrorFromErrno(errno, true);
        Abandon();
        return r == kDiskFullErr ? r : kIOErr;
    }
    if (file_sys::Rename(temp_, target_) != 0) {
        const ResultCode r = FileErrorFromErrno(errno, true);
        Abandon();
        return r == kFileNotFoundErr ? kIOErr : r;
    }
    temp_.clear();
    // The rename itself is durable only once the folder is flushed too.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return kNoErr;
}

ResultCode SaveWholeFile(const unsigned char* path, const void* bytes, std::int32_t length) {
    cSafeSave save;
    ResultCode r = save.Begin(path);
    if (r != kNoErr) return r;
    cFileTransfer t;
    t.file = save.File();
    t.buffer = const_cast<void*>(bytes);
    t.count = length;
    t.position = 0;
    r = FileWriteAt(&t);
    if (r != kNoErr) return r;  // the destructor removes the temporary file
    return save.Commit();
}
