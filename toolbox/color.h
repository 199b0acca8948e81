// Colours inside the core: 16 bits per channel, an 8-bit value v stored as
// v * 0x101 so that each 8-bit colour has exactly one form. Towards the
// platform a colour is a palette-relative value (0x02000000 plus red in the
// low byte, green, blue).
//
// "No colour given" is a colour that no 8-bit value can produce (its channels
// are not of the form v * 0x101), so that a page colour #575757 is kept as a
// real colour. Its platform value is still 0x02575757, the form in which the
// preferences and the colour buttons store "Default".
#pragma once
#include <cstdint>

using ColorRef = std::uint32_t;

inline constexpr ColorRef kPaletteRelative = 0x02000000;
inline constexpr ColorRef kPaletteIndex = 0x01000000;
inline constexpr ColorRef kUnsetColorRef = 0x02575757;

struct cRgbColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    static constexpr cRgbColor From8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return cRgbColor{static_cast<std::uint16_t>(r * 0x101),
                         static_cast<std::uint16_t>(g * 0x101),
                         static_cast<std::uint16_t>(b * 0x101)};
    }
    void Set(std::uint8_t r, std::uint8_t g, std::uint8_t b) { *this = From8(r, g, b); }
    // The colour of the three low bytes; the palette flag is ignored. The
    // stored "Default" value gives the unset colour.
    static cRgbColor FromColorRef(ColorRef value);
    ColorRef ToColorRef() const {
        return kPaletteRelative | (red >> 8) | (static_cast<ColorRef>(green >> 8) << 8) |
               (static_cast<ColorRef>(blue >> 8) << 16);
    }
    bool IsUnset() const;
    bool operator==(const cRgbColor&) const = default;
};

inline constexpr cRgbColor kUnsetColor{0x5700, 0x5700, 0x5700};
inline constexpr cRgbColor kBlackColor{0, 0, 0};
inline constexpr cRgbColor kWhiteColor{0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr cRgbColor kLightGrayColor{0xC000, 0xC000, 0xC000};

inline bool cRgbColor::IsUnset() const {
    return *this == kUnsetColor;
}

inline cRgbColor cRgbColor::FromColorRef(ColorRef value) {
    if ((value & 0x00FFFFFF) == (kUnsetColorRef & 0x00FFFFFF)) return kUnsetColor;
    return From8(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline bool EqualRgbColor(const cRgbColor& a, const cRgbColor& b) {
    return a == b;
}

// When the colour equals the current port's background colour, each channel
// becomes 0xFFFF minus itself (text that would vanish stays readable).
void InvertIfBackground(cRgbColor* color);

// A one-bit 8 by 8 pattern: eight rows of 16 bits whose first byte in
// memory holds the row's eight pixels (the leftmost in the high bit). Bits 0
// draw in the foreground colour, bits 1 in the background colour.
class cPattern {
  public:
    cPattern() = default;
    explicit cPattern(const std::uint16_t (&rows)[8]);
    ~cPattern();
    cPattern(const cPattern&) = delete;
    cPattern& operator=(const cPattern&) = delete;

    void SetRows(const std::uint16_t (&rows)[8]);
    std::uint16_t Row(int i) const { return rows_[i]; }
    // The eight row bytes, made on first use and kept.
    const std::uint8_t* GetBrush();

  private:
    std::uint16_t rows_[8] = {};
    std::uint8_t* brush_ = nullptr;
};

// The rows of the gray (one-pixel checkerboard) pattern of drag outlines.
inline constexpr std::uint16_t kGrayPatternRows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA,
                                                      0x5555, 0xAAAA, 0x5555, 0xAAAA};

// The application drawing palette as a description: format 0x300, 256
// entries; entries 10 to 245 carry the no-collapse flag.
inline constexpr std::uint8_t kPaletteNoCollapse = 0x04;
struct cPaletteEntry {
    std::uint8_t red, green, blue, flags;
};
struct cLogPalette {
    std::uint16_t version;
    std::uint16_t count;
    cPaletteEntry entries[256];
};
// Null when memory runs out; free with FreeAppPaletteDescription.
cLogPalette* BuildAppPalette();
void FreeAppPaletteDescription(cLogPalette* palette);

namespace platform {
class DeviceContext;
class Surface;
} // namespace platform

// Selects the application palette into the context (one of the window's made
// for the purpose when none is given). Displays here have no hardware
// palette, so no entry ever changes and nothing is repainted.
void RealizeAppPalette(platform::Surface* window, platform::DeviceContext* context, bool repaint);
