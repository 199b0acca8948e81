/*
 * Grows the caller's block in up to two steps, the bytes and then the line end, each storing the
 * new address only once the resize has worked.
 */
#include "html/append_text.h"

#include <cstring>

#include "toolbox/memory.h"
#include "toolbox/preferences.h"

const char* PreferredLineEnd(std::int32_t* length) {
    return LineEndBytes(PreferencesOrDefaults().GetLineSep(), length);
}

namespace {
ResultCode Grow(char** block, const void* bytes, std::int32_t count) {
    // Read before the resize, because the old size is where the new bytes go.
    const std::uint32_t old = *block ? SizedBlockSize(*block) : 0;
    void* grown = ResizeSizedBlock(*block, old + static_cast<std::uint32_t>(count));
    if (!grown) return kMemFullErr;
    *block = static_cast<char*>(grown);
    if (count) std::memcpy(*block + old, bytes, static_cast<std::size_t>(count));
    return kNoErr;
}
} // namespace

ResultCode AppendTextToHandle(const void* bytes, std::int32_t count, char** block, bool lineEnd) {
    // A negative count appends no bytes, but the line end still follows.
    if (count < 0) count = 0;
    if (const ResultCode r = Grow(block, bytes, count); r != kNoErr) return r;
    if (!lineEnd) return kNoErr;
    std::int32_t n = 0;
    const char* end = PreferredLineEnd(&n);
    return Grow(block, end, n);
}
