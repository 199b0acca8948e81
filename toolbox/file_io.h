// The file layer: every file the core touches is named by a length-prefixed
// path (Windows-1252 bytes, at most 255) and handled as an open-file number.
// Failures come back as result codes mapped from errno: -43 not found, -54
// permission, -42 too many open files, -34 disk full or a short write, -36
// any other input/output failure.
//
// Names are converted to the file system's UTF-8 here, at the edge, and the
// names the system hands back (temporary files, the working folder) are
// converted back to Windows-1252.
//
// Every system call goes through a fault seam (SetFileFault) so that tests
// can provoke the errors a root-run CI machine never sees.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "toolbox/fourcc.h"
#include "toolbox/pstring.h"
#include "toolbox/result.h"

// Open-file numbers are the system's file descriptors.
using FileNumber = int;

inline constexpr int kFileReadMode = 0;
inline constexpr int kFileWriteMode = 1;
inline constexpr int kFileReadWriteMode = 2;  // so is any other value

inline constexpr FourCC kUnknownFileCode = MakeFourCC("????");

struct cFileSpec {
    Str255 path;
};

// What FileExists reports: the layer keeps no types, so both codes are
// always "????" and the flags 0.
struct cFileInfo {
    FourCC type = kUnknownFileCode;
    FourCC creator = kUnknownFileCode;
    std::uint32_t flags = 0;
};

// Argument of FileReadAt and FileWriteAt. The position always counts from
// the start of the file whatever the mode says; the streams pass mode 1.
struct cFileTransfer {
    FileNumber file = -1;
    void* buffer = nullptr;
    std::int32_t count = 0;
    std::int16_t positionMode = 1;
    std::int32_t position = 0;
};

ResultCode FileOpen(const unsigned char* path, int mode, FileNumber* file);
// Creates the file (emptying an existing one) and closes it again. Creator
// and type are not stored.
ResultCode FileCreate(const unsigned char* path, FourCC creator, FourCC type, int reserved);
ResultCode FileSpecCopy(int reserved1, int reserved2, const unsigned char* path, cFileSpec* spec);
ResultCode FileSetEnd(FileNumber file, std::int32_t size);
ResultCode FileGetSize(FileNumber file, std::int32_t* size);
// Writes all count bytes at the file's offset or fails: a shortfall is -34.
// The count becomes the number written.
ResultCode FileWrite(FileNumber file, std::int32_t* count, const void* buffer);
// Reads up to count bytes; the count becomes the number read, 0 at the end
// of the file (which is no failure).
ResultCode FileRead(FileNumber file, std::int32_t* count, void* buffer);
// Positioned transfers of exactly the block's count: -36 when the position
// cannot be reached, -39 when the file ends before count bytes were read,
// else FileRead's or FileWrite's result. The file offset does not move.
ResultCode FileReadAt(const cFileTransfer* transfer);
ResultCode FileWriteAt(const cFileTransfer* transfer);
ResultCode FileClose(FileNumber file);
// 0 when a file or folder of that name exists, else -43.
ResultCode FileExists(const unsigned char* path, cFileInfo* info);
// While one is alive on a thread, FileExists answers a path it has already
// looked up there from memory: reading a page asks about the same few files
// once per link and image. Creating, renaming or removing a file through
// this layer forgets every answer; a change made by another program while a
// memo lives goes unseen. Memos nest; an injected stat fault bypasses them.
class cScopedExistenceMemo {
  public:
    cScopedExistenceMemo();
    ~cScopedExistenceMemo();
    cScopedExistenceMemo(const cScopedExistenceMemo&) = delete;
    cScopedExistenceMemo& operator=(const cScopedExistenceMemo&) = delete;
    static void ForgetAll();

  private:
    friend ResultCode FileExists(const unsigned char* path, cFileInfo* info);
    cScopedExistenceMemo* outer_;
    std::unordered_map<std::string, bool> known_;
};

// What the path names (symbolic links followed): -43 when nothing; else
// `regular` tells a plain file from a folder, device, FIFO or socket, and
// `size` is its length.
ResultCode FileStatus(const unsigned char* path, bool* regular, std::int64_t* size);

// -43 when nothing of that name exists, -1 when the system refuses.
ResultCode FileDelete(const unsigned char* path);
// The file's length, or 0 when it cannot be opened.
std::int32_t FileSizeByName(const unsigned char* path);

// The whole file in a new size-prefixed block of its length plus 1, the
// last byte a NUL. File codes on failure, -108.
ResultCode ReadWholeFile(const unsigned char* path, char** block);

// Makes a new empty file with a unique name starting with "any" (mkstemp:
// created exclusively, mode 0600) in the system's temporary folder, or with
// nextToFile in the folder of the given path, and opens it for reading and
// writing; the path becomes the new file's full name. -43 when the folder
// or a name cannot be had; -50 (nothing left behind) when the name would not
// fit in 255 bytes.
ResultCode CreateTempFile(unsigned char* path, FileNumber* file, bool nextToFile);

// The result code of an errno value, for a call that reads or writes.
ResultCode FileErrorFromErrno(int error, bool writing);

// --- Fault seam for tests -------------------------------------------------

enum class FileCall : std::uint8_t {
    Open,      // open, mkstemp
    Read,      // read, pread
    Write,     // write, pwrite
    Truncate,  // ftruncate
    Sync,      // fsync
    Rename,    // rename
    Unlink,    // unlink, rmdir
    Stat,      // stat, lstat, fstat
    Count
};

// The "error" that makes a transfer move only part of what it was asked
// for (about half, at least one byte) instead of failing.
inline constexpr int kShortTransfer = -1;

// After `skip` more calls of that kind succeed, the next `count` calls
// (-1: all of them) fail with errno `error`, or are cut short. Faults set
// for the same kind of call queue up (up to four) and take effect one after
// the other, the skip of each counting from the end of the one before.
void SetFileFault(FileCall call, int error, int skip = 0, int count = 1);
void ClearFileFaults();

class ScopedFileFault {
public:
    ScopedFileFault(FileCall call, int error, int skip = 0, int count = 1) {
        SetFileFault(call, error, skip, count);
    }
    ~ScopedFileFault() { ClearFileFaults(); }
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;
};

// --- System calls behind the seam (for the file layer's own modules) ------

namespace file_sys {

// The file system's name of a Windows-1252 path.
std::string NativeName(const char* path);
std::string NativeName(const unsigned char* pathP);
// Windows-1252 text of a file system name.
std::string ProgramName(const std::string& native);

int Open(const std::string& native, int flags, unsigned mode = 0666);
int MakeTemp(std::string& nativeTemplate);
long Read(int fd, void* buffer, std::size_t count);
long PRead(int fd, void* buffer, std::size_t count, std::int64_t offset);
long Write(int fd, const void* buffer, std::size_t count);
long PWrite(int fd, const void* buffer, std::size_t count, std::int64_t offset);
int Truncate(int fd, std::int64_t size);
int Sync(int fd);
int Rename(const std::string& from, const std::string& to);
int Unlink(const std::string& native);
// Follows symbolic links; st_mode/st_size of the result, or -1.
int StatMode(const std::string& native, unsigned* mode, std::int64_t* size, bool* isFolder);
int FStatSize(int fd, std::int64_t* size);

}  // namespace file_sys
