/*
 * Checks that a text style puts its font, size, face and colour into the current port, and that
 * measuring, hit testing, line breaking and drawing then work from that port. The fixture makes a
 * memory port and a font set table current through two globals. Tests that measure with the port's
 * widths or draw call SetupPort first, since those steps depend on the font it selected. Results
 * are read back from the port as font numbers, widths or pixels.
 */
#include <gtest/gtest.h>

#include "engine/draw_context.h"
#include "engine/text_style.h"
#include "platform/font.h"
#include "tests/support/memory_port.h"
#include "tests/support/test_fonts.h"

namespace {

class StylePortTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // The table needs the default face before a style is set up, because the styles here leave
        // their face unset.
        EXPECT_EQ(table_.Add(new cFontSet(kDefaultFaceId)), kNoErr);
        gFontSetTable = &table_;
        gCurrentPort = &mp_.port;
    }
    void TearDown() override {
        // Both globals point at members of this fixture, so they are cleared here, before those
        // members are destroyed.
        gCurrentPort = nullptr;
        gFontSetTable = nullptr;
        GraphicsTest::TearDown();
    }
    platform::ScopedTestFonts testFonts_;
    cFontSetTable table_;
    MemoryPort mp_{200, 60};
};

TEST_F(StylePortTest, SetupPortChoosesTheFontOfTheBlockAndStyle) {
    // The first number selects the block: 1 yields 24 point bold, 7 yields the Courier font even
    // for a plain style.
    cDrawContext body, heading{1, 0}, pre{7, 0};
    cTextStyle plain, code, sup;
    code.SetStyleBits(kStyleCode);
    sup.SetStyleBits(kStyleSup);
    plain.SetupPort(&body, 0, false);
    EXPECT_EQ(mp_.port.GetFontIndex(), kTimesFontIndex);
    EXPECT_EQ(mp_.port.GetFontSize(), 12);
    plain.SetupPort(&heading, 0, false);
    EXPECT_EQ(mp_.port.GetFontSize(), 24);
    EXPECT_EQ(mp_.port.GetFontStyle(), kStyleBold);
    code.SetupPort(&body, 0, false);
    EXPECT_EQ(mp_.port.GetFontIndex(), kCourierFontIndex);
    plain.SetupPort(&pre, 0, false);
    EXPECT_EQ(mp_.port.GetFontIndex(), kCourierFontIndex);
    sup.SetupPort(&body, 0, false);
    EXPECT_EQ(mp_.port.GetFontSize(), 9);  // three quarters of 12, at least 9
    // 24 * 3 / 4 = 18, so here the minimum of 9 plays no part.
    sup.SetupPort(&heading, 0, false);
    EXPECT_EQ(mp_.port.GetFontSize(), 18);
}

TEST_F(StylePortTest, DrawingTakesTheStylesColourOrBlack) {
    cTextStyle red;
    red.SetColor(cRgbColor::From8(255, 0, 0));
    red.SetupPort(nullptr, 0, true);
    EXPECT_EQ(mp_.port.GetForeColor(), cRgbColor::From8(255, 0, 0));
    // The 0x2 flag overrides the style's own red with black.
    red.SetupPort(nullptr, 0x2, true);
    EXPECT_EQ(mp_.port.GetForeColor(), kBlackColor);
}

TEST_F(StylePortTest, MeasuresHitTestsAndBreaksWithThePortsWidths) {
    cTextStyle plain;
    plain.SetupPort(nullptr, 0, false);
    const float* widths = mp_.port.GetCharWidths();
    ASSERT_NE(widths, nullptr);
    // Multiples of this one width serve for the whole text, blank included, so the test needs a
    // font whose blank is as wide as its 'a'.
    const float w = widths['a'];
    ASSERT_GT(w, 0.0f);
    const auto* text = reinterpret_cast<const unsigned char*>("aaaa aaaa");
    float width = 0;
    plain.MeasureWidth(&width, text, 9);
    EXPECT_FLOAT_EQ(width, 9 * w);
    float x = 0;
    plain.XOfOffset(&x, text, 2);
    EXPECT_FLOAT_EQ(x, 2 * w);
    cTextPos p;
    plain.PositionAtX(text, 9, 2.5f * w, &p);  // exactly the middle: before the character
    EXPECT_EQ(p.offset, 2u);
    plain.PositionAtX(text, 9, 2.6f * w, &p);
    EXPECT_EQ(p.offset, 3u);
    // Room for seven characters: "aaaa " uses five and leaves 2 * w, too little for the four of
    // the second word.
    float remaining = 7 * w;
    std::int32_t count = 0;
    EXPECT_EQ(plain.BreakLine(text, 9, 0, &remaining, false, &count), 0);
    EXPECT_EQ(count, 5);  // "aaaa " fits, the next word does not
    EXPECT_FLOAT_EQ(remaining, 2 * w);
}

TEST_F(StylePortTest, MetricsGrowForSuperscriptAndSubscript) {
    cTextStyle plain, sup, sub;
    sup.SetStyleBits(kStyleSup);
    sub.SetStyleBits(kStyleSub);
    std::int32_t a0 = 0, a1 = 0, a2 = 0;
    const std::int32_t h0 = plain.GetMetrics(nullptr, &a0);
    const std::int32_t h1 = sup.GetMetrics(nullptr, &a1);
    const std::int32_t h2 = sub.GetMetrics(nullptr, &a2);
    EXPECT_GT(h1, h0);
    EXPECT_GT(a1, a0);
    // Both shifts add the same height, but only superscript raises the ascent; subscript grows
    // below the baseline.
    EXPECT_EQ(h2, h1);
    EXPECT_EQ(a2, a0);
    // -1 is no real measurement, so an output that was left alone can be recognised.
    std::int32_t lineHeight = -1, ascent = -1;
    EXPECT_TRUE(plain.SelectAndMeasure(nullptr, true, &lineHeight, &ascent));
    EXPECT_EQ(lineHeight, -1);  // quick: not measured
    EXPECT_FALSE(sup.SelectAndMeasure(nullptr, false, &lineHeight, &ascent));
    EXPECT_EQ(lineHeight, h1);
}

TEST_F(StylePortTest, StrikeThroughDrawsALineAcrossTheRun) {
    cTextStyle strike;
    strike.SetStyleBits(kStyleStrike);
    strike.SetupPort(nullptr, 0, true);
    float width = 0;
    // Blanks leave no ink of their own, so a black pixel can only come from the strike line.
    strike.MeasureWidth(&width, reinterpret_cast<const unsigned char*>("  "), 2);
    const std::int16_t baseline = 40;
    mp_.port.MoveTo(10, baseline);
    strike.Draw(reinterpret_cast<const unsigned char*>("  "), 2, width, nullptr, {0, 0}, baseline);
    cFontMetrics m;
    mp_.port.GetFontMetrics(&m);
    // The line lies two thirds of the ascent below the top of the text: an ascent of 12 would give
    // 40 - 12 + 8 = 36.
    const int y = baseline - m.ascent + (2 * m.ascent) / 3;
    EXPECT_EQ(mp_.Pixel(10, y), 0x000000u);
    EXPECT_EQ(mp_.Pixel(10 + static_cast<int>(width) - 1, y), 0x000000u);
    EXPECT_EQ(mp_.Pixel(10 + static_cast<int>(width) + 2, y), 0xFFFFFFu);
}

}  // namespace
