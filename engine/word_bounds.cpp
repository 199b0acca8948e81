/*
 * Classifies bytes by fixed ranges and grows a range outward from one byte while its neighbours
 * are of the same kind.
 */
#include "engine/word_bounds.h"

#include <algorithm>

bool IsWordSeparator(const unsigned char* bytes, std::int32_t index) {
    const unsigned char c = bytes[index];
    if (c < 33) return true;
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

void FindWordInBytes(const unsigned char* bytes, std::int32_t count, std::int32_t index,
                     std::int32_t* start, std::int32_t* end) {
    if (count <= 0) {
        *start = *end = 0;
        return;
    }
    // An index past the last byte, such as a caret at the end, picks the last byte.
    index = std::clamp(index, 0, count - 1);
    std::int32_t s = index;
    std::int32_t e = index + 1;
    if (!IsWordSeparator(bytes, index)) {
        while (s > 0 && !IsWordSeparator(bytes, s - 1))
            --s;
        while (e < count && !IsWordSeparator(bytes, e))
            ++e;
    } else if (bytes[index] == ' ') {
        // Only blanks form runs; other separators stay one byte: in "a, b" index 1 gives 1, 2.
        while (s > 0 && bytes[s - 1] == ' ')
            --s;
        while (e < count && bytes[e] == ' ')
            ++e;
    }
    *start = s;
    *end = e;
}
