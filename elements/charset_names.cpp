/*
 * Turns charset codes into names and back through one table, in which a name's index is its code.
 * The search by name walks that table in a separate order of codes, so a moved entry must be
 * followed in both arrays.
 */
#include "elements/charset_names.h"

#include <cstring>

#include "toolbox/ascii.h"
#include "toolbox/text_compare.h"

namespace {

const char* const kNames[kCharsetCount] = {
    "us-ascii",   "x-mac-roman", "iso-8859-1",   "iso-8859-2",   "x-sjis", "iso-2022-jp",
    "x-euc-jp",   "big5",        "x-mac-ce",     "x-euc-tw",     "euc-kr", "iso-2022-kr",
    "gb_2312-80", "gb2312",      "x-cns11643-1", "x-cns11643-2", "gb"};

// "gb" comes after the longer gb names, which it prefixes, and before the
// x-cns names.
const std::int32_t kMatchOrder[kCharsetCount] = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                 9, 10, 11, 12, 13, 16, 14, 15};

} // namespace

const char* CharsetName(std::int32_t code) {
    return code >= 0 && code < kCharsetCount ? kNames[code] : nullptr;
}

std::int32_t CharsetCodeFromName(const char* text, std::int32_t length) {
    if (!text || length <= 0) return -1;
    std::int32_t start = 0;
    while (start < length && !IsAsciiAlpha(static_cast<unsigned char>(text[start])))
        ++start;
    if (start == length) return -1;
    // For "=x-sjis" the scan stops at 1 and leaves 6 characters, which x-sjis fills exactly, so
    // the result is 4.
    const std::int32_t rest = length - start;
    for (std::int32_t code : kMatchOrder) {
        const auto nameLength = static_cast<std::int32_t>(std::strlen(kNames[code]));
        // The length test comes first, so the comparison stays within the given text, which needs
        // no NUL.
        if (nameLength <= rest &&
            EqualsIgnoringCase(text + start, nameLength, kNames[code], nameLength))
            return code;
    }
    return -1;
}

std::int16_t ScriptFromCharset(std::int32_t) {
    return 0;
}

void GetDefaultCharsetName(char* out, std::int32_t size) {
    if (!out || size <= 0) return;
    const char* name = kNames[kCharsetIso8859_1];
    std::int32_t n = static_cast<std::int32_t>(std::strlen(name));
    // One byte is kept for the NUL: a size of 5 gives "iso-".
    if (n > size - 1) n = size - 1;
    std::memcpy(out, name, static_cast<std::size_t>(n));
    out[n] = 0;
}
