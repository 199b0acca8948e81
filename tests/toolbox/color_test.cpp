/*
 * Checks colour conversion, the 256-entry application palette and the byte brush of a pattern.
 * Colours hold 16 bits per channel, and the tests pin how they pack into a 32-bit value with red
 * in the lowest byte. The background case works through the global gCurrentPort, so it first
 * points that at a port of its own.
 */
#include "toolbox/color.h"

#include <gtest/gtest.h>

#include <cstring>

#include "toolbox/memory.h"

namespace {

TEST(RgbColor, EightBitValuesHaveOneForm) {
    // An 8-bit value widens by repeating its byte, so 128 (0x80) becomes 0x8080. Packing keeps the
    // high byte of each channel, so 0x1234 gives 0x12.
    cRgbColor c;
    c.Set(255, 0, 128);
    EXPECT_EQ(c, (cRgbColor{0xFFFF, 0x0000, 0x8080}));
    EXPECT_EQ(c.ToColorRef(), 0x028000FFu);
    EXPECT_EQ((cRgbColor{0x1234, 0x5678, 0x9ABC}).ToColorRef(), 0x029A5612u);
    EXPECT_EQ(cRgbColor::FromColorRef(0x028000FF), c);
    EXPECT_EQ(cRgbColor::FromColorRef(0x008000FF), c); // the palette flag is ignored
}

// The unset colour and gray 0x57 both pack to 0x02575757, so code that must tell them apart has to
// compare the unpacked colours.
TEST(RgbColor, UnsetIsNotARealColour) {
    EXPECT_TRUE(cRgbColor::FromColorRef(0x02575757).IsUnset());
    EXPECT_EQ(kUnsetColor.ToColorRef(), 0x02575757u);
    const cRgbColor gray = cRgbColor::From8(0x57, 0x57, 0x57); // "#575757" on a page
    EXPECT_FALSE(gray.IsUnset());
    EXPECT_NE(gray, kUnsetColor);
    for (int v = 0; v < 256; ++v)
        EXPECT_FALSE(cRgbColor::From8(v, v, v).IsUnset()) << v;
}

} // namespace

#include "tests/support/memory_port.h"

namespace {

using ColorGraphics = GraphicsTest;

TEST_F(ColorGraphics, InvertIfBackground) {
    MemoryPort mp(4, 4);
    gCurrentPort = &mp.port;
    cRgbColor c = kWhiteColor;
    mp.port.SetBackColor(kWhiteColor);
    InvertIfBackground(&c);
    EXPECT_EQ(c, kBlackColor);
    c = kWhiteColor;
    mp.port.SetBackColor(kLightGrayColor);
    InvertIfBackground(&c);
    EXPECT_EQ(c, kWhiteColor);
}

TEST(AppPalette, EntriesAndFlags) {
    cLogPalette* p = BuildAppPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->version, 0x300);
    EXPECT_EQ(p->count, 256);
    auto rgb = [&](int i) {
        return (p->entries[i].red << 16) | (p->entries[i].green << 8) | p->entries[i].blue;
    };
    EXPECT_EQ(rgb(0), 0x000000);
    EXPECT_EQ(rgb(13), 0x429AA7);
    EXPECT_EQ(rgb(246), 0xFFFBF0);
    EXPECT_EQ(rgb(255), 0xFFFFFF);
    EXPECT_EQ(p->entries[9].flags, 0);
    EXPECT_EQ(p->entries[10].flags, kPaletteNoCollapse);
    EXPECT_EQ(p->entries[245].flags, kPaletteNoCollapse);
    EXPECT_EQ(p->entries[246].flags, 0);
    // An entry counts when all three channels are multiples of 0x33, zero included.
    int webSafe = 0;
    for (int i = 10; i <= 245; ++i) {
        auto step = [](int v) { return v % 0x33 == 0; };
        webSafe += step(p->entries[i].red) && step(p->entries[i].green) && step(p->entries[i].blue);
    }
    EXPECT_EQ(webSafe, 208);
    FreeAppPaletteDescription(p);
    ScopedAllocationFailure fail(0);
    EXPECT_EQ(BuildAppPalette(), nullptr);
}

TEST(Pattern, BrushIsTheFirstByteOfEachRow) {
    const std::uint16_t rows[8] = {0x1281, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x00F0};
    cPattern p(rows);
    const std::uint8_t* brush = p.GetBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush, p.GetBrush()); // kept
    // Copying the byte from memory follows the machine's byte order: on a little-endian one 0x1281
    // gives 0x81.
    std::uint8_t first;
    std::memcpy(&first, &rows[0], 1);
    EXPECT_EQ(brush[0], first);
    EXPECT_EQ(brush[7], 0xF0);
}

} // namespace
