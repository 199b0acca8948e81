// A light scan of an HTML file for the NAME values of its A tags: the
// targets a link to that page can name after "#". It reads tags only, not
// the full syntax (no comments, no scripts), which is all the link dialogs
// need.
#pragma once
#include <cstdint>

#include "toolbox/ascii.h"
#include "toolbox/result.h"

// The names, each NUL-terminated, one after another in a new size-prefixed
// block (null when there are none) and their count. File codes, -108.
ResultCode ReadAnchorNames(const unsigned char* path, char** names, std::int32_t* count);
bool FileHasAnchorNames(const unsigned char* path);

// The scan itself, over text in memory: visit(name, length) for each NAME
// value, in order; a visit that returns false ends the scan.
template <typename Visit>
void ScanAnchorNames(const char* text, std::int32_t length, Visit visit) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::int32_t i = 0;
    auto blank = [&](std::int32_t at) { return p[at] <= 32; };
    while (i < length) {
        while (i < length && p[i] != '<') ++i;
        if (i >= length) return;
        ++i;
        while (i < length && blank(i)) ++i;
        if (i < length && p[i] == '/') ++i;
        const std::int32_t nameStart = i;
        while (i < length && IsAsciiAlnum(p[i])) ++i;
        const bool anchor = i - nameStart == 1 && (p[nameStart] == 'a' || p[nameStart] == 'A');
        if (!anchor) {
            while (i < length && p[i] != '>') ++i;
            continue;
        }
        while (i < length && p[i] != '>') {
            while (i < length && IsAsciiSpace(p[i])) ++i;
            if (i >= length || p[i] == '>') break;
            const std::int32_t attrStart = i;
            while (i < length && p[i] != '=' && p[i] != '>' && !IsAsciiSpace(p[i])) ++i;
            const std::int32_t attrLength = i - attrStart;
            std::int32_t j = i;
            while (j < length && IsAsciiSpace(p[j])) ++j;
            if (j >= length || p[j] != '=') continue;  // no value
            i = j + 1;
            while (i < length && IsAsciiSpace(p[i])) ++i;
            std::int32_t valueStart = i, valueEnd = i;
            if (i < length && (p[i] == '"' || p[i] == '\'')) {
                const unsigned char quote = p[i++];
                valueStart = i;
                while (i < length && p[i] != quote) ++i;
                valueEnd = i;
                if (i < length) ++i;
            } else {
                while (i < length && p[i] != '>' && !IsAsciiSpace(p[i])) ++i;
                valueEnd = i;
            }
            const bool isName = attrLength == 4 && ToAsciiLower(p[attrStart]) == 'n' &&
                                ToAsciiLower(p[attrStart + 1]) == 'a' &&
                                ToAsciiLower(p[attrStart + 2]) == 'm' &&
                                ToAsciiLower(p[attrStart + 3]) == 'e';
            if (isName && !visit(text + valueStart, valueEnd - valueStart)) return;
        }
    }
}
