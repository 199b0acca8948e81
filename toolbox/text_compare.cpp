/*
 * Compares texts byte by byte after folding each byte through the ASCII table.
 */
#include "toolbox/text_compare.h"

#include <cstddef>

#include "toolbox/ascii.h"

int StrNCaseCmp(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = ToAsciiLower(static_cast<unsigned char>(a[i]));
        const int cb = ToAsciiLower(static_cast<unsigned char>(b[i]));
        // A text that ends first sorts lower: "ab" against "abc" gives 0 - 99 = -99.
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

// The lengths decide the extent, so a NUL is compared like other bytes.
bool EqualsIgnoringCase(const char* a, std::int32_t aLength, const char* b, std::int32_t bLength) {
    if (aLength != bLength) return false;
    for (std::int32_t i = 0; i < aLength; ++i) {
        if (ToAsciiLower(static_cast<unsigned char>(a[i])) !=
            ToAsciiLower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
