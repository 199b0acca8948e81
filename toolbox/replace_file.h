// Replacing a file's whole content so that a failure leaves the old file as
// it was: the bytes go to a temporary file in the target's own folder, which
// gets the old file's mode (0666 less the umask for a new file), is flushed
// to the disk and only then renamed over the target. A symbolic link keeps
// pointing at the file it names.
#pragma once
#include <cstdint>

#include "toolbox/result.h"

// The path is length-prefixed, in the program's own bytes. -34 when the disk
// is full, -54 when the folder or file may not be written, -43 when the
// folder does not exist, -36 for other failures (the target a folder, too).
ResultCode ReplaceFileContents(const unsigned char* path, const void* bytes, std::int32_t length);
