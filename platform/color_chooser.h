// platform::ChooseColor: the standard colour dialog, fully open, starting
// from a colour, with 16 custom colours the user may change. Tests answer
// it through a hook instead of a real dialog.
#pragma once
#include <cstdint>

namespace platform {

inline constexpr int kCustomColorCount = 16;

// Colours are plain RGB values, red in the low byte.
class ColorChooserHook {
public:
    virtual ~ColorChooserHook() = default;
    // True with the chosen colour; the hook may change the custom colours.
    virtual bool Choose(std::uint32_t initial, std::uint32_t (&custom)[kCustomColorCount], std::uint32_t& chosen) = 0;
};
// Not owned; null goes back to the real dialog.
void InstallColorChooserHook(ColorChooserHook* hook);

// True when the user chose a colour (then `custom` holds the dialog's
// custom colours); false on cancel, leaving both alone.
bool ChooseColor(std::uint32_t initial, std::uint32_t (&custom)[kCustomColorCount], std::uint32_t& chosen);

}  // namespace platform
