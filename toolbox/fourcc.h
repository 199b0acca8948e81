// Four-character codes: 32-bit values whose bytes, most significant first,
// are printable characters. They name kinds of run objects, change records,
// flavors, stream kinds and file types; each family is compared only within
// itself.
#pragma once
#include <cstdint>
#include <string>

using FourCC = std::uint32_t;

constexpr FourCC MakeFourCC(const char (&s)[5]) {
    return (static_cast<FourCC>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<FourCC>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<FourCC>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<FourCC>(static_cast<unsigned char>(s[3]));
}

// The four bytes as text, for messages and dumps.
inline std::string FourCCText(FourCC code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}
