/*
 * Collects the anchor names of an HTML page, or tells whether it has one. Both entry points load
 * the whole page into a sized block, run ScanAnchorNames over it with a lambda and free the block
 * before returning; the lambda's result decides whether the scan goes on.
 */
#include "toolbox/anchor_names.h"

#include <cstring>

#include "toolbox/file_io.h"
#include "toolbox/memory.h"

namespace {

// Only a regular file is read: opening a FIFO or a device named like a page
// waits for a writer, or reads, for ever.
ResultCode ReadPageText(const unsigned char* path, char** text) {
    *text = nullptr;
    bool regular = false;
    const ResultCode r = FileStatus(path, &regular, nullptr);
    if (r != kNoErr) return r;
    if (!regular) return kParamErr;
    return ReadWholeFile(path, text);
}

}  // namespace

ResultCode ReadAnchorNames(const unsigned char* path, char** names, std::int32_t* count) {
    *names = nullptr;
    *count = 0;
    char* text = nullptr;
    ResultCode r = ReadPageText(path, &text);
    if (r != kNoErr) return r;
    const std::int32_t length = static_cast<std::int32_t>(SizedBlockSize(text)) - 1;

    char* list = static_cast<char*>(NewSizedBlock(256));
    std::uint32_t used = 0;
    if (!list) r = kMemFullErr;
    if (list) {
        ScanAnchorNames(text, length, [&](const char* name, std::int32_t n) {
            const std::uint32_t need = static_cast<std::uint32_t>(n) + 1;
            if (used + need > SizedBlockSize(list)) {
                // Grows by the entry plus 257 spare bytes, so that short names seldom resize: with
                // 250 of 256 bytes used, a 9-character name needs 10 and gets a block of 523.
                char* bigger = static_cast<char*>(
                    ResizeSizedBlock(list, SizedBlockSize(list) + need + 257));
                if (!bigger) {
                    r = kMemFullErr;
                    return false;
                }
                list = bigger;
            }
            std::memcpy(list + used, name, static_cast<std::size_t>(n));
            list[used + static_cast<std::uint32_t>(n)] = 0;
            used += need;
            ++*count;
            return true;
        });
    }
    FreeSizedBlock(text);
    // A page without names is a success with a null list; a failure part way drops the names
    // already gathered.
    if (r != kNoErr || *count == 0) {
        FreeSizedBlock(list);
        *count = 0;
        return r;
    }
    // A failed trim is no error: the larger block is handed over as it is.
    char* trimmed = static_cast<char*>(ResizeSizedBlock(list, used));
    *names = trimmed ? trimmed : list;
    return kNoErr;
}

// A page that cannot be read answers false, the same as one without names.
bool FileHasAnchorNames(const unsigned char* path) {
    char* text = nullptr;
    if (ReadPageText(path, &text) != kNoErr) return false;
    bool found = false;
    ScanAnchorNames(text, static_cast<std::int32_t>(SizedBlockSize(text)) - 1,
                    [&](const char*, std::int32_t) {
                        found = true;
                        return false;
                    });
    FreeSizedBlock(text);
    return found;
}
