// The drawing layer on memory surfaces: colour values, bit layouts, copies
// and fonts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/surface.h"

namespace {

using platform::DeviceContext;
using platform::MemorySurface;

// The top byte of a colour picks its meaning: 0x01 makes the low part a palette index, 0x02 an RGB
// value with red in the lowest byte. So 0x02563412 is red 0x12, green 0x34, blue 0x56, which
// PixelRgb returns as 0x123456.
TEST(DeviceContext, PaletteIndexColoursGoThroughTheSelectedPalette) {
    auto s = MemorySurface::Create(4, 1);
    DeviceContext dc(s.get());
    platform::Palette palette;
    // Valid indexes are 0 and 1, which puts index 9 out of range.
    palette.count = 2;
    palette.rgb[1][0] = 0x12, palette.rgb[1][1] = 0x34, palette.rgb[1][2] = 0x56;
    dc.SelectPalette(&palette);
    dc.FillRect({0, 0, 1, 1}, 0x01000001);
    dc.FillRect({1, 0, 2, 1}, 0x02563412); // palette-relative RGB
    dc.FillRect({2, 0, 3, 1}, 0x01000009); // beyond the palette: black
    EXPECT_EQ(s->PixelRgb(0, 0), 0x123456u);
    EXPECT_EQ(s->PixelRgb(1, 0), 0x123456u);
    EXPECT_EQ(s->PixelRgb(2, 0), 0u);
}

TEST(MemorySurface, DeviceIndependentBitsAreTopDown) {
    // 3 by 2, 8 bits: rows padded to 4 bytes.
    const std::uint8_t bits[] = {0, 1, 2, 9, 2, 1, 0, 9};
    // Entries are 0xRRGGBB, the same order PixelRgb returns. The padding value 9 has no entry, so
    // it must not be read as a pixel.
    const std::uint32_t table[] = {0x000000, 0xFF0000, 0x0000FF};
    // The last argument keeps the source depth; such a surface can be read but not drawn on. With
    // false the pixels become 32-bit.
    auto kept = MemorySurface::FromBits(bits, 3, 2, 8, table, 3, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->BitsPerPixel(), 8);
    EXPECT_FALSE(kept->IsDrawable());
    EXPECT_EQ(kept->PixelRgb(1, 0), 0xFF0000u);
    EXPECT_EQ(kept->PixelRgb(0, 1), 0x0000FFu);
    std::uint32_t out[4];
    EXPECT_EQ(kept->ColorTable(out, 4), 3);
    std::size_t size = 0;
    const unsigned char* b = kept->Bits(&size);
    EXPECT_EQ(size, 8u);
    // Offset 4 is the start of the second row, after three pixels and one padding byte.
    EXPECT_EQ(b[4], 2);

    auto rgb = MemorySurface::FromBits(bits, 3, 2, 8, table, 3, false);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->BitsPerPixel(), 32);
    EXPECT_EQ(rgb->PixelRgb(2, 0), 0x0000FFu);
    const unsigned char* px = rgb->Bits(&size);
    // 3 by 2 pixels at 4 bytes each; px[8] is the blue byte of the third pixel, px[10] its red
    // byte.
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(px[8], 0xFF); // 32-bit pixels: blue, green, red, unused
    EXPECT_EQ(px[10], 0x00);

    // Two pixels take 6 bytes, padded to 8. The bytes run blue, green, red, so 01 02 03 reads as
    // 0x030201.
    const std::uint8_t bgr[] = {0x01, 0x02, 0x03, 0, 0, 0, 0, 0}; // 2 by 1, 24 bits
    auto wide = MemorySurface::FromBits(bgr, 2, 1, 24, nullptr, 0, true);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->PixelRgb(0, 0), 0x030201u);
    // A depth of 7 and an 8-bit image without a colour table both give null instead of a surface.
    EXPECT_EQ(MemorySurface::FromBits(bits, 3, 2, 7, table, 3, false), nullptr);
    EXPECT_EQ(MemorySurface::FromBits(bits, 3, 2, 8, nullptr, 0, false), nullptr);
}

TEST(DeviceContext, CopiesStretchByNearestPixelAndSkipTheTransparentColour) {
    auto src = MemorySurface::Create(2, 2);
    DeviceContext s(src.get());
    s.FillRect({0, 0, 1, 1}, 0x020000FF); // red
    s.FillRect({1, 1, 2, 2}, 0x02FF0000); // blue
    auto dst = MemorySurface::Create(8, 8);
    DeviceContext d(dst.get());
    d.FillRect({0, 0, 8, 8}, 0x0200FF00);
    // The origin is subtracted from logical coordinates, so logical (0, 0) lands on pixel (2, 2).
    // The 4 by 4 target then covers pixels 2 to 5 each way, two per source pixel, and source pixel
    // (1, 0) starts at (4, 2).
    d.SetWindowOrigin(-2, -2);
    d.CopyTransparentFrom(s, {0, 0, 2, 2}, {0, 0, 4, 4}, 0xFFFFFF); // white is transparent
    EXPECT_EQ(dst->PixelRgb(2, 2), 0xFF0000u);
    EXPECT_EQ(dst->PixelRgb(3, 3), 0xFF0000u);
    EXPECT_EQ(dst->PixelRgb(4, 2), 0x00FF00u); // white source pixel left the green
    EXPECT_EQ(dst->PixelRgb(5, 5), 0x0000FFu);
    // The plain copy has no transparent colour, so the white pixel now covers the green.
    d.CopyFrom(s, {0, 0, 2, 2}, {0, 0, 4, 4});
    EXPECT_EQ(dst->PixelRgb(4, 2), 0xFFFFFFu);
}

// These check real faces: they need the Liberation fonts installed.
TEST(RealFonts, NamedFacesResolveToTheInstalledMetricCompatibleFaces) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {{"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},
                 {"Arial", "Liberation Sans"},
                 {"MS Sans Serif", "Liberation Sans"},
                 {"", "Liberation Sans"}};
    for (const Case& c : cases) {
        // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
        auto font = platform::Font::Create({c.face, platform::PointsToPixels(12)});
        ASSERT_NE(font, nullptr) << c.face;
        EXPECT_EQ(font->ResolvedFamily(), c.family) << c.face;
        EXPECT_EQ(font->PixelSize(), 16);
        EXPECT_GT(font->Metrics().ascent, 0);
    }
    auto mono = platform::Font::Create({"Courier New", 16});
    // Equal advances for a narrow and a wide letter show that a fixed-pitch face was really
    // chosen.
    EXPECT_EQ(mono->Advance('i'), mono->Advance('W'));
    EXPECT_EQ(mono->TextWidth(reinterpret_cast<const unsigned char*>("iW"), 2),
              2 * mono->Advance('W'));
    EXPECT_EQ(mono->Advance(0x80), mono->Advance('W')); // the euro sign of Windows-1252
}

TEST(RealFonts, DrawnGlyphsStayWithinTheirAdvances) {
    auto font = platform::Font::Create({"Times New Roman", 16});
    auto s = MemorySurface::Create(100, 30);
    DeviceContext dc(s.get());
    dc.SelectFont(font.get());
    dc.MoveTo(10, 20);
    const unsigned char text[] = "Hill";
    dc.DrawText(text, 4);
    const int width = font->TextWidth(text, 4);
    // Drawing moves the pen by exactly the measured width, so text drawn next continues without a
    // gap.
    EXPECT_EQ(dc.PenPosition().x, 10 + width);
    bool inked = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (s->PixelRgb(x, y) == 0xFFFFFFu) continue;
            inked = true;
            // Allows one pixel of overhang on either side of the span from 10 to 10 + width - 1.
            EXPECT_GE(x, 9);
            EXPECT_LE(x, 10 + width);
        }
    }
    // Without this the bounds checks would pass on a surface where nothing was drawn.
    EXPECT_TRUE(inked);
}

} // namespace
