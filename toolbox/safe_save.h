// cSafeSave: saving a whole file so that a failure leaves the old one as it
// was. The new content goes to a temporary file in the target's own folder
// (after following symbolic links, so that a link keeps pointing at the
// file it names and is not replaced by a regular file); it gets the old
// file's mode and owner, or 0666 less the umask for a new file, and is
// flushed to the disk; only then is it renamed over the target, in one step.
//
// Pages, pictures and map files are saved through it.
#pragma once
#include <string>

#include "toolbox/file_io.h"
#include "toolbox/result.h"

class cSafeSave {
public:
    cSafeSave() = default;
    // Abandons a save that was begun and not committed.
    ~cSafeSave();
    cSafeSave(const cSafeSave&) = delete;
    cSafeSave& operator=(const cSafeSave&) = delete;

    // Makes the temporary file; the target is not touched. -54, -42, -34 or
    // -36 when the temporary file cannot be made, -36 when the target is a
    // folder.
    ResultCode Begin(const unsigned char* path);
    // The open temporary file (read and write, position 0); -1 before Begin.
    FileNumber File() const { return fd_; }
    // Flushes, closes and renames the temporary file over the target. On a
    // failure the temporary file is removed and the target is unchanged.
    ResultCode Commit();
    // Removes the temporary file; the target is unchanged.
    void Abandon();

    // The file system name of the file that will be replaced (links
    // followed), for tests and messages.
    const std::string& TargetName() const { return target_; }

private:
    std::string target_;
    std::string temp_;
    FileNumber fd_ = -1;
};

// Writes the bytes as the whole new content of the file through cSafeSave.
ResultCode SaveWholeFile(const unsigned char* path, const void* bytes, std::int32_t length);
