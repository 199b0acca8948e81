// cAppPalette: the program's palette of 97 colours, the 81 fixed colours of
// the colour grid (nine rows of nine) and the 16 custom colours the user
// keeps in the colour dialog, which live in the profile's "Custom colors"
// section ("Color81" to "Color96") and are written back when the palette
// goes at exit. One palette per process, reachable through AppPalette().
#pragma once
#include <array>
#include <cstdint>

#include "toolbox/color.h"

namespace platform {
class Profile;
}

class cAppPalette {
public:
    static constexpr int kEntryCount = 97;
    static constexpr int kFixedCount = 81;
    static constexpr int kCustomCount = 16;
    static constexpr int kColumns = 9;

    // Reads the custom colours from the profile (white when absent) and
    // becomes the process's palette; without a profile they stay white.
    explicit cAppPalette(platform::Profile* profile);
    ~cAppPalette();
    cAppPalette(const cAppPalette&) = delete;
    cAppPalette& operator=(const cAppPalette&) = delete;

    // Entry i as a plain RGB value (red in the low byte).
    ColorRef Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    void GetCustomColors(ColorRef (&out)[kCustomCount]) const;
    void SetCustomColors(const ColorRef (&colors)[kCustomCount]);
    // kPaletteIndex plus the index of the first entry in [first, end) whose
    // low three bytes equal the colour's; 0 when none.
    ColorRef FindColor(ColorRef color, int first, int end) const;

private:
    std::array<ColorRef, kEntryCount> entries_{};
    platform::Profile* profile_;
};

// The palette of the process, or null outside its life.
cAppPalette* AppPalette();
// Entry i of the fixed colours as a plain RGB value, with or without a
// palette (the grid, the menus and their tests read them).
ColorRef FixedPaletteColor(int index);
