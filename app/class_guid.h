// cClassGuid: the 16-byte identifier that names a window class or an
// interface, kept in the standard byte layout (a 32-bit value and two 16-bit
// values little-endian, then 8 bytes as written), so that the bytes compare
// and travel to the workspace file as they are.
#pragma once
#include <cstdint>
#include <string>

struct cClassGuid {
    std::uint8_t bytes[16] = {};

    bool operator==(const cClassGuid&) const = default;
    bool IsNull() const { return *this == cClassGuid{}; }
};

// {d1-d2-d3-b0b1-b2b3b4b5b6b7}.
constexpr cClassGuid MakeClassGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3,
                                   std::uint64_t tail) {
    cClassGuid g;
    for (int i = 0; i < 4; ++i) g.bytes[i] = static_cast<std::uint8_t>(d1 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[4 + i] = static_cast<std::uint8_t>(d2 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[6 + i] = static_cast<std::uint8_t>(d3 >> (8 * i));
    for (int i = 0; i < 8; ++i) g.bytes[8 + i] = static_cast<std::uint8_t>(tail >> (8 * (7 - i)));
    return g;
}

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case.
std::string FormatClassGuid(const cClassGuid& guid);

// Interfaces.
inline constexpr cClassGuid kIID_IRegisteredWindow =
    MakeClassGuid(0x73ec8040, 0x816d, 0x11cf, 0x9a720020af324daeull);
inline constexpr cClassGuid kIID_IWindowRegistry =
    MakeClassGuid(0x73ec8041, 0x816d, 0x11cf, 0x9a720020af324daeull);
// Asked for by every managed frame; nothing answers it.
inline constexpr cClassGuid kIID_IFrameDocking =
    MakeClassGuid(0x88740130, 0x9666, 0x11cf, 0x9ab50020af324daeull);

// Window classes.
inline constexpr cClassGuid kPageWindowClass =
    MakeClassGuid(0x7b9491f5, 0x546b, 0x11d0, 0xa60d00a024ce4469ull);
inline constexpr cClassGuid kImageWindowClass =
    MakeClassGuid(0x38b354b4, 0x69ac, 0x11d0, 0xa61300a024ce4469ull);
inline constexpr cClassGuid kFtpSiteWindowClass =
    MakeClassGuid(0x7b9491f7, 0x546b, 0x11d0, 0xa60d00a024ce4469ull);
inline constexpr cClassGuid kLocalSiteWindowClass =
    MakeClassGuid(0x7b9491f8, 0x546b, 0x11d0, 0xa60d00a024ce4469ull);
