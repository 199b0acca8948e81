#include "app/class_guid.h"

std::string FormatClassGuid(const cClassGuid& guid) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The first three groups are little-endian numbers: their bytes print
    // last first.
    static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text = "{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        const std::uint8_t b = guid.bytes[kOrder[i]];
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    text += '}';
    return text;
}
