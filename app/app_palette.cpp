/*
 * Keeps the colours in one array of plain values with red in the low byte: fixed ones first,
 * converted from an RRGGBB table, custom ones after them. The constructor fills the array and
 * publishes the object through gPalette; the setter changes memory alone, and the custom colours
 * reach the profile when the destructor runs. The profile must therefore outlive the palette.
 */
#include "app/app_palette.h"

#include <string>

#include "platform/profile.h"

namespace {

// As RRGGBB, row by row.
constexpr std::uint32_t kFixed[cAppPalette::kFixedCount] = {
    0xFFFFFF, 0x000000, 0x222222, 0x444444, 0x555555, 0x777777, 0xBBBBBB, 0xDDDDDD, 0xEEEEEE,
    0x440000, 0x663300, 0x996633, 0x002200, 0x003333, 0x003399, 0x005555, 0x330066, 0x660066,
    0x770000, 0x993300, 0xCC9900, 0x004400, 0x336666, 0x0033FF, 0x000077, 0x660099, 0x990066,
    0xAA0000, 0xCC3300, 0xFFCC00, 0x006600, 0x006666, 0x0066FF, 0x0000AA, 0x663399, 0xCC0099,
    0xDD0000, 0xFF3300, 0xFFFF00, 0x008800, 0x009999, 0x0099FF, 0x0000DD, 0x9900CC, 0xFF0099,
    0xFF0000, 0xFF6600, 0xFFFF33, 0x00EE00, 0x00CCCC, 0x00CCFF, 0x3366FF, 0x9933FF, 0xFF33CC,
    0xFF6666, 0xFF6633, 0xFFFF66, 0x66FF66, 0x66CCCC, 0x66FFFF, 0x3399FF, 0x9966FF, 0xFF66FF,
    0xFF9999, 0xFF9966, 0xFFFF99, 0x99FF99, 0x66FFCC, 0x99FFFF, 0x66CCFF, 0x9999FF, 0xFF99FF,
    0xFFCCCC, 0xFFCC99, 0xFFFFCC, 0xCCFFCC, 0x99FFCC, 0xCCFFFF, 0x99CCFF, 0xCCCCFF, 0xFFCCFF,
};

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr char kSection[] = "Custom colors";

cAppPalette* gPalette = nullptr;

std::string KeyOf(int entry) { return "Color" + std::to_string(entry); }

}  // namespace

ColorRef FixedPaletteColor(int index) {
    const std::uint32_t rrggbb = kFixed[index];
    // Swaps red and blue and leaves green in place: 0x0033FF gives 0x00 | 0x3300 | 0xFF0000, which
    // is 0xFF3300.
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

cAppPalette::cAppPalette(platform::Profile* profile) : profile_(profile) {
    for (int i = 0; i < kFixedCount; ++i) entries_[static_cast<std::size_t>(i)] = FixedPaletteColor(i);
    for (int i = kFixedCount; i < kEntryCount; ++i) {
        const int value = profile ? profile->GetInt(kSection, KeyOf(i), static_cast<int>(kWhite)) : kWhite;
        // The mask drops a top byte that a profile value may carry, so that entries stay plain
        // colours.
        entries_[static_cast<std::size_t>(i)] = static_cast<ColorRef>(value) & 0xFFFFFF;
    }
    gPalette = this;
}

cAppPalette::~cAppPalette() {
    // A palette that is no longer the published one leaves the newer one's pointer alone.
    if (gPalette == this) gPalette = nullptr;
    if (!profile_) return;
    for (int i = kFixedCount; i < kEntryCount; ++i)
        profile_->WriteInt(kSection, KeyOf(i), static_cast<int>(entries_[static_cast<std::size_t>(i)]));
}

void cAppPalette::GetCustomColors(ColorRef (&out)[kCustomCount]) const {
    for (int i = 0; i < kCustomCount; ++i) out[i] = entries_[static_cast<std::size_t>(kFixedCount + i)];
}

void cAppPalette::SetCustomColors(const ColorRef (&colors)[kCustomCount]) {
    for (int i = 0; i < kCustomCount; ++i) entries_[static_cast<std::size_t>(kFixedCount + i)] = colors[i] & 0xFFFFFF;
}

ColorRef cAppPalette::FindColor(ColorRef color, int first, int end) const {
    // The range is clamped to the array, and an empty or reversed one finds nothing. White
    // searched from 0 gives entry 0, ahead of any unset custom entry, which is white too.
    if (first < 0) first = 0;
    if (end > kEntryCount) end = kEntryCount;
    for (int i = first; i < end; ++i)
        if ((entries_[static_cast<std::size_t>(i)] & 0xFFFFFF) == (color & 0xFFFFFF))
            return kPaletteIndex + static_cast<ColorRef>(i);
    return 0;
}

cAppPalette* AppPalette() { return gPalette; }
