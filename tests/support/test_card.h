// The test card: one picture of every drawing primitive, drawn through a
// port. The probe saves it, the window-system test shows it in a window, and
// the unit tests check its pixels at the places named here.
#pragma once
#include "toolbox/port.h"

namespace testcard {

inline constexpr int kWidth = 480;
inline constexpr int kHeight = 350;

// Where the primitives are (port coordinates, half-open).
inline constexpr cShortRect kTwoTone{10, 10, 50, 90}; // top, left, bottom, right
inline constexpr cShortRect kBevel{10, 100, 50, 180};
inline constexpr cShortRect kSunken{10, 190, 50, 270};
inline constexpr cShortRect kRaised{10, 280, 50, 360};
inline constexpr cShortRect kOutlineBack{10, 370, 50, 470};
inline constexpr cShortRect kOutline{15, 375, 45, 465};
inline constexpr cShortRect kPattern{60, 10, 120, 130};
inline constexpr cShortRect kRegionA{60, 140, 100, 200};
inline constexpr cShortRect kRegionB{80, 170, 120, 230};
inline constexpr cShortRect kScroll{60, 250, 120, 350};
inline constexpr int kScrollBy = -10;
inline constexpr ColorRef kUncoveredColor = 0x020080FF; // orange
inline constexpr int kFirstBaseline = 150;

// Draws the card into a locked port of at least kWidth by kHeight; needs the
// graphics globals.
void Draw(cPort* port);

} // namespace testcard
