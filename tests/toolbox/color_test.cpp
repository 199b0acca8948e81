#include "toolbox/color.h"

#include <gtest/gtest.h>

namespace {

TEST(RgbColor, EightBitValuesHaveOneForm) {
    cRgbColor c;
    c.Set(255, 0, 128);
    EXPECT_EQ(c, (cRgbColor{0xFFFF, 0x0000, 0x8080}));
    EXPECT_EQ(c.ToColorRef(), 0x028000FFu);
    EXPECT_EQ((cRgbColor{0x1234, 0x5678, 0x9ABC}).ToColorRef(), 0x029A5612u);
    EXPECT_EQ(cRgbColor::FromColorRef(0x028000FF), c);
    EXPECT_EQ(cRgbColor::FromColorRef(0x008000FF), c);  // the palette flag is ignored
}

TEST(RgbColor, UnsetIsNotARealColour) {
    EXPECT_TRUE(cRgbColor::FromColorRef(0x02575757).IsUnset());
    EXPECT_EQ(kUnsetColor.ToColorRef(), 0x02575757u);
    const cRgbColor gray = cRgbColor::From8(0x57, 0x57, 0x57);  // "#575757" on a page
    EXPECT_FALSE(gray.IsUnset());
    EXPECT_NE(gray, kUnsetColor);
    for (int v = 0; v < 256; ++v)
        EXPECT_FALSE(cRgbColor::From8(v, v, v).IsUnset()) << v;
}

}  // namespace
