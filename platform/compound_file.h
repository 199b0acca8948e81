// platform::CompoundFile: a structured-storage (compound) file that holds
// named streams in its root storage, as the workspace file does.
//
// Writing makes a new file holding the one stream and puts it in place only
// once it is on the disk: a temporary file in the target's folder, closed,
// flushed and renamed over the target (mode 0600), so a failed write leaves
// the previous file as it was. Reading takes one stream whole and tells a
// missing file (a first run) apart from a file that cannot be used.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CompoundFile {
public:
    enum class ReadStatus {
        kOk,
        kMissing,      // no file of that name
        kUnreadable,   // not a regular file, or it cannot be opened or read
        kNotCompound,  // a file, but not a compound file
        kNoStream,     // a compound file without a stream of that name
        kTooLarge,     // the stream is longer than the caller accepts
    };

    // Whether anything (a file, a folder, a link) has that name.
    static bool Exists(const std::string& path);

    // Replaces the file (a file system name) by a compound file whose root
    // holds only the stream. False on any failure, with the reason in
    // `error` when given; the old file is then untouched.
    static bool WriteStream(const std::string& path, std::string_view streamName,
                            const void* bytes, std::size_t size, std::string* error = nullptr);

    // The whole stream of the root storage into `out` (cleared first). A
    // stream longer than maxSize is not read.
    static ReadStatus ReadStream(const std::string& path, std::string_view streamName,
                                 std::vector<unsigned char>& out, std::size_t maxSize);
};

}  // namespace platform
