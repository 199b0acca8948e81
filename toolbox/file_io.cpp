/*
 * Carries out file operations on POSIX descriptors and reports them as result codes. The
 * operations convert Windows-1252 paths to UTF-8 with NativeName and go through the file_sys
 * wrappers, which consult a queue of injected faults before making the system call. Wrappers that
 * can create, rename or remove a name also empty the existence memos, a per-thread chain of scoped
 * caches that FileExists reads. Reads and writes run in loops that carry on after short transfers
 * and EINTR.
 */
#include "toolbox/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/text_codec.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"

// --- Fault seam -------------------------------------------------------------

namespace {

// One injected failure: skip calls of its kind pass, then count calls fail. With skip 2 and count
// 1 the third call fails and the fault leaves the queue. A count of 0 marks a free slot.
struct Fault {
    int error = 0;
    int skip = 0;
    int count = 0;  // -1: no end
};

// Each kind of call has a short queue of faults, taken in order: the first
// is in force until its count runs out.
constexpr int kQueueLength = 4;
Fault gFaults[static_cast<int>(FileCall::Count)][kQueueLength];

// True when this call is to fail; `error` receives its errno value (or
// kShortTransfer).
bool TakeFault(FileCall call, int* error) {
    Fault* queue = gFaults[static_cast<int>(call)];
    Fault& f = queue[0];
    // Faults in use stand packed at the front, so a free first slot means an empty queue.
    if (f.count == 0) return false;
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    *error = f.error;
    // A negative count is not decremented: such a fault stays in force, and those queued behind it
    // wait until ClearFileFaults.
    if (f.count > 0 && --f.count == 0) {
        for (int i = 1; i < kQueueLength; ++i) queue[i - 1] = queue[i];
        queue[kQueueLength - 1] = Fault{};
    }
    return true;
}

// Fails a call that has no short form: sets errno and answers true.
bool Fails(FileCall call) {
    int error = 0;
    if (!TakeFault(call, &error)) return false;
    // These calls have nothing to shorten, so a short transfer becomes EIO and the caller still
    // finds a plain errno value.
    errno = error == kShortTransfer ? EIO : error;
    return true;
}

}  // namespace

void SetFileFault(FileCall call, int error, int skip, int count) {
    if (count == 0) return;
    // Takes the first free slot, which keeps the queue in order; when all four are in use the new
    // fault is dropped.
    for (Fault& f : gFaults[static_cast<int>(call)]) {
        if (f.count == 0) {
            f = Fault{error, skip < 0 ? 0 : skip, count};
            return;
        }
    }
}

void ClearFileFaults() {
    for (auto& queue : gFaults)
        for (Fault& f : queue) f = Fault{};
}

// --- System calls -----------------------------------------------------------

namespace {

// The innermost memo of this thread, head of a chain linked through outer_. While it is null,
// FileExists remembers nothing.
thread_local cScopedExistenceMemo* gExistenceMemo = nullptr;

}  // namespace

namespace file_sys {

std::string NativeName(const char* path) { return platform::Utf8FromCp1252(path ? path : ""); }

std::string NativeName(const unsigned char* pathP) {
    if (!pathP) return std::string();
    return platform::Utf8FromCp1252(
        std::string_view(reinterpret_cast<const char*>(pathP + 1), pathP[0]));
}

std::string ProgramName(const std::string& native) { return platform::Cp1252FromUtf8(native); }

int Open(const std::string& native, int flags, unsigned mode) {
    // O_CREAT may bring a name into being that a memo holds as missing. The memos are emptied
    // before the outcome is known, so a failed call costs no more than fresh lookups.
    if (flags & O_CREAT) cScopedExistenceMemo::ForgetAll();
    if (Fails(FileCall::Open)) return -1;
    int fd;
    do {
        fd = ::open(native.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int MakeTemp(std::string& nativeTemplate) {
    cScopedExistenceMemo::ForgetAll();
    if (Fails(FileCall::Open)) return -1;
    // mkostemp writes the name it chose over the trailing XXXXXX in the string itself, so after
    // success nativeTemplate holds the real path.
    return ::mkostemp(nativeTemplate.data(), O_CLOEXEC);
}

namespace {

// Shortens a transfer when the seam asks for it; -1 with errno when the
// seam fails it outright.
bool Transfer(FileCall call, std::size_t* count) {
    int error = 0;
    if (!TakeFault(call, &error)) return true;
    if (error == kShortTransfer) {
        // A request for 10 bytes becomes 5, but 1 stays 1: halved to 0 it would look like the end
        // of the file to ReadUpTo and like a full device to WriteAll.
        if (*count > 1) *count /= 2;
        return true;
    }
    errno = error;
    return false;
}

}  // namespace

long Read(int fd, void* buffer, std::size_t count) {
    if (!Transfer(FileCall::Read, &count)) return -1;
    return ::read(fd, buffer, count);
}

long PRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (!Transfer(FileCall::Read, &count)) return -1;
    return ::pread(fd, buffer, count, offset);
}

long Write(int fd, const void* buffer, std::size_t count) {
    if (!Transfer(FileCall::Write, &count)) return -1;
    return ::write(fd, buffer, count);
}

long PWrite(int fd, const void* buffer, std::size_t count, std::int64_t offset) {
    if (!Transfer(FileCall::Write, &count)) return -1;
    return ::pwrite(fd, buffer, count, offset);
}

int Truncate(int fd, std::int64_t size) {
    if (Fails(FileCall::Truncate)) return -1;
    return ::ftruncate(fd, size);
}

int Sync(int fd) {
    if (Fails(FileCall::Sync)) return -1;
    return ::fsync(fd);
}

int Rename(const std::string& from, const std::string& to) {
    cScopedExistenceMemo::ForgetAll();
    if (Fails(FileCall::Rename)) return -1;
    return ::rename(from.c_str(), to.c_str());
}

int Unlink(const std::string& native) {
    cScopedExistenceMemo::ForgetAll();
    if (Fails(FileCall::Unlink)) return -1;
    return ::unlink(native.c_str());
}

int StatMode(const std::string& native, unsigned* mode, std::int64_t* size, bool* isFolder) {
    if (Fails(FileCall::Stat)) return -1;
    struct stat st;
    // stat follows symbolic links, so a link whose target is gone fails here like a missing file.
    if (::stat(native.c_str(), &st) != 0) return -1;
    if (mode) *mode = st.st_mode;
    if (size) *size = st.st_size;
    if (isFolder) *isFolder = S_ISDIR(st.st_mode);
    return 0;
}

int FStatSize(int fd, std::int64_t* size) {
    if (Fails(FileCall::Stat)) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    *size = st.st_size;
    return 0;
}

}  // namespace file_sys

// --- The file operations ------------------------------------------------------

ResultCode FileErrorFromErrno(int error, bool writing) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFoundErr;
        case EACCES:
        case EPERM:
        case EROFS:
            return kPermissionErr;
        case EMFILE:
        case ENFILE:
            return kTooManyFilesErr;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return writing ? kDiskFullErr : kIOErr;
        default:
            return kIOErr;
    }
}

namespace {

// Opening and creating report no disk-full case.
ResultCode OpenError(int error) {
    const ResultCode r = FileErrorFromErrno(error, false);
    return r == kFileNotFoundErr || r == kPermissionErr || r == kTooManyFilesErr ? r : kIOErr;
}

}  // namespace

ResultCode FileOpen(const unsigned char* path, int mode, FileNumber* file) {
    *file = -1;
    // A mode other than the read and write constants opens the file for both.
    const int flags = mode == kFileReadMode ? O_RDONLY : mode == kFileWriteMode ? O_WRONLY : O_RDWR;
    const int fd = file_sys::Open(file_sys::NativeName(path), flags);
    if (fd < 0) return OpenError(errno);
    *file = fd;
    return kNoErr;
}

ResultCode FileCreate(const unsigned char* path, FourCC, FourCC, int) {
    // O_TRUNC without O_EXCL means an existing file is emptied, not refused. The unnamed
    // parameters have no effect.
    const int fd = file_sys::Open(file_sys::NativeName(path), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        const ResultCode r = OpenError(errno);
        // When creating, "not found" speaks of the folders on the way rather than of the file, so
        // it is passed on as an I/O error.
        return r == kFileNotFoundErr ? kIOErr : r;
    }
    ::close(fd);
    return kNoErr;
}

ResultCode FileSpecCopy(int, int, const unsigned char* path, cFileSpec* spec) {
    std::memcpy(spec->path, path, static_cast<std::size_t>(path[0]) + 1);
    return kNoErr;
}

ResultCode FileSetEnd(FileNumber file, std::int32_t size) {
    if (size < 0 || file_sys::Truncate(file, size) != 0) return kIOErr;
    return kNoErr;
}

ResultCode FileGetSize(FileNumber file, std::int32_t* size) {
    std::int64_t n = 0;
    // Sizes are handed out as signed 32-bit numbers; a file past 2,147,483,647 bytes is an error
    // instead of a wrapped size.
    if (file_sys::FStatSize(file, &n) != 0 || n > 0x7FFFFFFF) return kIOErr;
    *size = static_cast<std::int32_t>(n);
    return kNoErr;
}

namespace {

// The one write loop: every byte moves or the call fails. offset < 0 writes
// at the file's own offset.
ResultCode WriteAll(FileNumber file, const void* buffer, std::int32_t count, std::int64_t offset,
                    std::int32_t* written) {
    const auto* p = static_cast<const unsigned char*>(buffer);
    std::int32_t done = 0;
    ResultCode r = kNoErr;
    while (done < count) {
        const std::size_t left = static_cast<std::size_t>(count - done);
        // Each round resumes after the bytes already moved: if the first call takes 300 of 1000,
        // the next gets p + 300, 700 left and, for a positioned write, offset + 300.
        const long n = offset < 0 ? file_sys::Write(file, p + done, left)
                                  : file_sys::PWrite(file, p + done, left, offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            r = FileErrorFromErrno(errno, true);
            break;
        }
        // A write that makes no progress means the device is full.
        if (n == 0) {
            r = kDiskFullErr;
            break;
        }
        done += static_cast<std::int32_t>(n);
    }
    // Set on failure too, so the caller of FileWrite learns how much went out before the error.
    if (written) *written = done;
    return r;
}

ResultCode ReadUpTo(FileNumber file, void* buffer, std::int32_t count, std::int64_t offset,
                    std::int32_t* got) {
    auto* p = static_cast<unsigned char*>(buffer);
    std::int32_t done = 0;
    ResultCode r = kNoErr;
    while (done < count) {
        const std::size_t left = static_cast<std::size_t>(count - done);
        const long n = offset < 0 ? file_sys::Read(file, p + done, left)
                                  : file_sys::PRead(file, p + done, left, offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            r = kIOErr;
            break;
        }
        // End of the file is no error at this level: r stays kNoErr and got falls short of count.
        // FileRead passes that on as it is, while FileReadAt turns it into kEndOfDataErr.
        if (n == 0) break;
        done += static_cast<std::int32_t>(n);
    }
    *got = done;
    return r;
}

}  // namespace

ResultCode FileWrite(FileNumber file, std::int32_t* count, const void* buffer) {
    if (*count <= 0) {
        *count = 0;
        return kNoErr;
    }
    // *count goes in by value as the request and by address to receive the bytes written; WriteAll
    // stores through it only after its loop.
    return WriteAll(file, buffer, *count, -1, count);
}

ResultCode FileRead(FileNumber file, std::int32_t* count, void* buffer) {
    if (*count <= 0) {
        *count = 0;
        return kNoErr;
    }
    return ReadUpTo(file, buffer, *count, -1, count);
}

namespace {

bool PositionReachable(FileNumber file, std::int32_t position) {
    // Seeking by 0 moves nothing but fails on a descriptor without a position, such as a pipe. A
    // negative position must be stopped here, because ReadUpTo and WriteAll take a negative offset
    // to mean the file's own.
    return position >= 0 && ::lseek(file, 0, SEEK_CUR) >= 0;
}

}  // namespace

ResultCode FileReadAt(const cFileTransfer* t) {
    if (!PositionReachable(t->file, t->position)) return kIOErr;
    // Tested after the position, so an empty transfer still reports an unreachable one.
    if (t->count <= 0) return kNoErr;
    std::int32_t got = 0;
    const ResultCode r = ReadUpTo(t->file, t->buffer, t->count, t->position, &got);
    if (r != kNoErr) return r;
    return got < t->count ? kEndOfDataErr : kNoErr;
}

ResultCode FileWriteAt(const cFileTransfer* t) {
    if (!PositionReachable(t->file, t->position)) return kIOErr;
    if (t->count <= 0) return kNoErr;
    return WriteAll(t->file, t->buffer, t->count, t->position, nullptr);
}

ResultCode FileClose(FileNumber file) {
    ::close(file);
    return kNoErr;
}

cScopedExistenceMemo::cScopedExistenceMemo() : outer_(gExistenceMemo) { gExistenceMemo = this; }

// Memos must end in the reverse order of their start and on the thread that made them, or the head
// of the chain would be wrong.
cScopedExistenceMemo::~cScopedExistenceMemo() { gExistenceMemo = outer_; }

void cScopedExistenceMemo::ForgetAll() {
    // Outer memos are emptied as well, since they answer again once the inner ones end.
    for (cScopedExistenceMemo* memo = gExistenceMemo; memo; memo = memo->outer_)
        memo->known_.clear();
}

ResultCode FileExists(const unsigned char* path, cFileInfo* info) {
    if (info) *info = cFileInfo{};
    if (!path || path[0] == 0) return kFileNotFoundErr;
    // While a Stat fault is queued the memo is bypassed: a remembered answer would skip StatMode,
    // so the fault would not count down, and an injected failure would be remembered as a missing
    // file.
    cScopedExistenceMemo* memo =
        gFaults[static_cast<int>(FileCall::Stat)][0].count == 0 ? gExistenceMemo : nullptr;
    std::string key;
    if (memo) {
        key.assign(reinterpret_cast<const char*>(path + 1), path[0]);
        if (const auto known = memo->known_.find(key); known != memo->known_.end())
            return known->second ? kNoErr : kFileNotFoundErr;
    }
    const bool exists =
        file_sys::StatMode(file_sys::NativeName(path), nullptr, nullptr, nullptr) == 0;
    // Absence is remembered as well as presence, which is why creating and renaming have to empty
    // the memos.
    if (memo) memo->known_.emplace(std::move(key), exists);
    return exists ? kNoErr : kFileNotFoundErr;
}

ResultCode FileStatus(const unsigned char* path, bool* regular, std::int64_t* size) {
    if (regular) *regular = false;
    if (size) *size = 0;
    if (!path || path[0] == 0) return kFileNotFoundErr;
    unsigned mode = 0;
    std::int64_t length = 0;
    // Asked of the system on each call, since a memo knows only whether a name exists, not its
    // mode or size.
    if (file_sys::StatMode(file_sys::NativeName(path), &mode, &length, nullptr) != 0) return kFileNotFoundErr;
    if (regular) *regular = S_ISREG(mode);
    if (size) *size = length;
    return kNoErr;
}

ResultCode FileDelete(const unsigned char* path) {
    // Gives a missing file its own code; a failure of the unlink itself yields ToResult(-1)
    // whatever its errno.
    if (FileExists(path, nullptr) != kNoErr) return kFileNotFoundErr;
    return file_sys::Unlink(file_sys::NativeName(path)) == 0 ? kNoErr : ToResult(-1);
}

std::int32_t FileSizeByName(const unsigned char* path) {
    FileNumber file = -1;
    if (FileOpen(path, kFileReadMode, &file) != kNoErr) return 0;
    std::int32_t size = 0;
    // 0 therefore stands for a failure as well as for an empty file.
    if (FileGetSize(file, &size) != kNoErr) size = 0;
    static_cast<void>(FileClose(file));  // only read: nothing to lose
    return size;
}

ResultCode ReadWholeFile(const unsigned char* path, char** block) {
    *block = nullptr;
    FileNumber file = -1;
    ResultCode r = FileOpen(path, kFileReadMode, &file);
    if (r != kNoErr) return r;
    std::int32_t size = 0;
    r = FileGetSize(file, &size);
    if (r == kNoErr && size == 0x7FFFFFFF) r = kMemFullErr;
    char* data = nullptr;
    if (r == kNoErr) {
        // One byte more than the file, for the closing zero: a file of 10 bytes gets a block of
        // 11, an empty one a block of 1.
        data = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(size) + 1));
        if (!data) r = kMemFullErr;
    }
    if (r == kNoErr) {
        cFileTransfer t;
        t.file = file;
        t.buffer = data;
        t.count = size;
        t.position = 0;
        // A file that shrank after its size was taken gives kEndOfDataErr here, so a partly filled
        // block is not handed out.
        r = FileReadAt(&t);
    }
    static_cast<void>(FileClose(file));  // only read: nothing to lose
    if (r != kNoErr) {
        FreeSizedBlock(data);
        return r;
    }
    data[size] = 0;
    *block = data;
    return kNoErr;
}

// path is input and output: with nextToFile it names the file whose folder is used, and on success
// it receives the new file's name. The caller then owns the open descriptor and the file.
ResultCode CreateTempFile(unsigned char* path, FileNumber* file, bool nextToFile) {
    *file = -1;
    std::string folder;  // Windows-1252, ending in a separator
    if (nextToFile) {
        const std::string given = PStringText(path);
        const std::size_t cut = LastSeparator(given);
        if (cut == std::string::npos) {
            const std::string cwd = WorkingFolder();
            if (cwd.empty()) return kFileNotFoundErr;
            folder = cwd;
        } else {
            // The separator is kept: "docs/a.htm" has its last one at 4, which gives "docs/".
            folder = given.substr(0, cut + 1);
            if (folder[0] != '/' && !StartsWithDriveLetter(folder.c_str())) {
                const std::string cwd = WorkingFolder();
                if (cwd.empty()) return kFileNotFoundErr;
                // Joined without adding a separator, so WorkingFolder's result must end in one, as
                // it must where it serves as the folder alone.
                folder = cwd + folder;
            }
        }
    } else {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR counts only as an absolute path; unset, empty or relative it gives way to /tmp.
        folder = file_sys::ProgramName(tmp && tmp[0] == '/' ? tmp : "/tmp");
        if (folder.back() != '/') folder += '/';
    }
    std::string native = file_sys::NativeName((folder + "anyXXXXXX").c_str());
    const int fd = file_sys::MakeTemp(native);
    if (fd < 0) {
        const ResultCode r = FileErrorFromErrno(errno, false);
        return r == kTooManyFilesErr || r == kPermissionErr ? r : kFileNotFoundErr;
    }
    // Read back from native, which now holds the characters chosen in place of the Xs.
    const std::string name = file_sys::ProgramName(native);
    // A name cut to 255 bytes would point to another file, so the new file is closed and removed
    // instead, and path keeps what the caller passed.
    if (name.size() > 255) {
        ::close(fd);
        ::unlink(native.c_str());
        return kParamErr;
    }
    PStringAssignBytes(path, name.data(), static_cast<std::int32_t>(name.size()));
    *file = fd;
    return kNoErr;
}
