/*
 * Turns Windows-1252 bytes into UTF-8 and back, one Unicode code point at a time. Toward UTF-8
 * each byte has a code point, so that direction cannot fail. Toward Windows-1252 both public
 * functions run the same decoder, which writes '?' for what it cannot carry and raises a flag; one
 * function ignores the flag, the other turns it into failure. The only thing shared is a constant
 * table, so no state stays between calls.
 */
#include "platform/text_codec.h"

namespace platform {
namespace {

// 0x80..0x9F; the rest of the set coincides with Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The euro sign, 0x20AC, takes this branch and comes out as E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// False (and '?') for a character the set has no byte for.
bool Cp1252FromUnicode(char32_t c, unsigned char& byte) {
    // The gap 0x80..0x9F is left to the table, where 0x81 matches itself but 0x80 matches nothing
    // and ends as '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<unsigned char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    byte = '?';
    return false;
}

// Converts the whole text; `lost` tells whether any '?' stands for
// something the text had.
std::string Convert(std::string_view utf8, bool& lost);

}  // namespace

char32_t UnicodeFromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

std::string Utf8FromCp1252(std::string_view cp1252) {
    std::string out;
    // A lower bound only: one byte can grow to three, and the string then reallocates.
    out.reserve(cp1252.size());
    for (char ch : cp1252) AppendUtf8(out, UnicodeFromCp1252(static_cast<unsigned char>(ch)));
    return out;
}

std::string Cp1252FromUtf8(std::string_view utf8) {
    bool lost = false;
    return Convert(utf8, lost);
}

bool Cp1252FromUtf8Exact(std::string_view utf8, std::string& out) {
    bool lost = false;
    out = Convert(utf8, lost);
    if (lost) out.clear();
    return !lost;
}

namespace {

std::string Convert(std::string_view utf8, bool& lost) {
    lost = false;
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += '?';
            lost = true;
            ++i;
            continue;
        }
        // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and (3 << 6) | 0x29
        // gives 0xE9.
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n) {
                ok = false;
                break;
            }
            const unsigned char cb = static_cast<unsigned char>(utf8[i + k]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out += '?';
            lost = true;
            ++i;
            continue;
        }
        unsigned char byte = 0;
        if (!Cp1252FromUnicode(c, byte)) lost = true;
        out += static_cast<char>(byte);
        i += 1 + extra;
    }
    return out;
}

}  // namespace

}  // namespace platform
