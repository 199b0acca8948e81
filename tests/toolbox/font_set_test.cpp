/*
 * Checks how a paragraph kind, a style word and a size become a face, points and style on the
 * current port, and which colour the text gets. The work goes through globals: gCurrentPort
 * receives the font, gCurrentDocColors supplies the page colours and gFontSetTable serves the
 * label drawing, so they are set before the calls that need them. Expected measurements rest on
 * the test fonts, where 12 points are 16 px and the ascent is about three quarters of the height.
 */
#include "toolbox/font_set.h"

#include <gtest/gtest.h>

#include "platform/font.h"
#include "tests/support/memory_port.h"
#include "tests/support/test_fonts.h"

namespace {

class FontSetTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        EXPECT_EQ(table_.Add(new cFontSet(kDefaultFaceId)), kNoErr);
        gCurrentPort = &mp_.port;
    }
    void TearDown() override {
        // The colours may be a local of the test body, already gone by now, and mp_ goes with the
        // fixture, so neither global may keep its pointer.
        gCurrentPort = nullptr;
        gCurrentDocColors = nullptr;
        GraphicsTest::TearDown();
    }
    // Declared first and so destroyed last, after the table and the port that use these fonts.
    platform::ScopedTestFonts testFonts_;
    cFontSetTable table_;
    MemoryPort mp_{60, 30};
};

TEST_F(FontSetTest, ParagraphKindsStyleWordsAndSizes) {
    // Size 0 leaves the points to the paragraph kind, and another size overrides them: kind 1
    // drops from 24 to 10 points at size 2. Form controls and script text ignore the size, and
    // script text also drops the bold that kind 1 and kStyleB ask for.
    struct Case {
        std::int32_t kind;
        std::uint32_t word;
        std::int32_t size;
        std::int32_t font;
        std::int32_t points;
        std::uint8_t style;
    } cases[] = {
        {1, 0, 0, kTimesFontIndex, 24, kStyleBold},                      // H1
        {1, 0, 2, kTimesFontIndex, 10, kStyleBold},                      // H1 at size 2
        {2, kStyleTt, 0, kCourierFontIndex, 15, kStyleBold},             // TT in H2
        {0, 0, 0, kTimesFontIndex, 12, 0},                               // body text
        {7, 0, 0, kCourierFontIndex, 10, 0},                             // PRE
        {8, kStyleB, 0, kTimesFontIndex, 12, kStyleBold | kStyleItalic}, // bold ADDRESS
        {0, kStyleCite | kStyleU | kStyleStrikeout, 7, kTimesFontIndex, 36,
         kStyleItalic | kStyleUnderline | kStyleStrikeout},
        {51, 0, 5, 3, 9, 0},                                      // form control
        {1, kStyleScript | kStyleB, 6, kCourierFontIndex, 10, 0}, // script text
    };
    for (const Case& c : cases) {
        table_.SelectFont(c.kind, kDefaultFaceId, c.word, c.size, nullptr, false);
        EXPECT_EQ(mp_.port.GetFontIndex(), c.font) << c.kind << " " << c.word;
        EXPECT_EQ(mp_.port.GetFontSize(), c.points) << c.kind << " " << c.word;
        EXPECT_EQ(mp_.port.GetFontStyle(), c.style) << c.kind << " " << c.word;
    }
    EXPECT_EQ(table_.GetFontId(7, 0), kCourierFontIndex);
    EXPECT_EQ(table_.GetFontId(51, 0), 3);
    EXPECT_EQ(table_.GetFontId(2, 0), kTimesFontIndex);
}

TEST_F(FontSetTest, Colours) {
    cDocColors colors;
    colors.SetDefaults();
    colors.text = cRgbColor::From8(1, 2, 3);
    colors.link = cRgbColor::From8(4, 5, 6);
    gCurrentDocColors = &colors;
    const cRgbColor red = cRgbColor::From8(255, 0, 0);

    // A link takes the page's link colour even though red is passed, and script text further down
    // has a fixed colour of its own.
    table_.SelectFont(0, 0, kStyleLink, 0, &red, true);
    EXPECT_EQ(mp_.port.GetForeColor(), colors.link);
    EXPECT_EQ(mp_.port.GetFontStyle(), kStyleUnderline);
    // An unset colour and a null one both fall back to the page's text colour.
    table_.SelectFont(0, 0, 0, 0, &kUnsetColor, true);
    EXPECT_EQ(mp_.port.GetForeColor(), colors.text);
    table_.SelectFont(0, 0, 0, 0, nullptr, true);
    EXPECT_EQ(mp_.port.GetForeColor(), colors.text);
    table_.SelectFont(0, 0, 0, 0, &red, true);
    EXPECT_EQ(mp_.port.GetForeColor(), red);
    table_.SelectFont(0, 0, kStyleScript, 0, &red, true);
    EXPECT_EQ(mp_.port.GetForeColor(), (cRgbColor{0x6666, 0, 0x6666}));
    const cRgbColor before = mp_.port.GetForeColor();
    table_.SelectFont(0, 0, 0, 0, &red, false);
    EXPECT_EQ(mp_.port.GetForeColor(), before);
    // A real page colour #575757 is not "no colour".
    const cRgbColor gray = cRgbColor::From8(0x57, 0x57, 0x57);
    table_.SelectFont(0, 0, 0, 0, &gray, true);
    EXPECT_EQ(mp_.port.GetForeColor(), gray);
}

TEST_F(FontSetTest, TableFindsTheDefaultSetAndMeasures) {
    const cFontSet* def = table_.Find(kDefaultFaceId);
    ASSERT_NE(def, nullptr);
    // An unknown id gives the default set instead of null.
    EXPECT_EQ(table_.Find(42), def);
    auto* other = new cFontSet(7);
    ASSERT_EQ(table_.Add(other), kNoErr);
    EXPECT_EQ(table_.Find(7), other);
    // Measured at 12 points body (16 px) and 10 points fixed (13 px) in the test font.
    EXPECT_EQ(def->BodyMetrics().ascent, 12);
    EXPECT_EQ(def->FixedMetrics().ascent, 10);
    cFontMetrics m;
    table_.GetMetrics(7, 0, 0, 0, &m);
    EXPECT_EQ(m.ascent, 10);
    table_.GetMetrics(1, 0, 0, 0, &m); // H1: measured on the port, 24 points = 32 px
    EXPECT_EQ(m.ascent, 24);
    EXPECT_EQ(m.descent, 8);
}

TEST(DocColors, DefaultsAndFillMissing) {
    cDocColors c;
    c.SetDefaults();
    EXPECT_EQ(c.text, kBlackColor);
    EXPECT_EQ(c.link, (cRgbColor{0, 0, 0xFFFF}));
    EXPECT_EQ(c.visited, (cRgbColor{0x5500, 0x1A00, 0x8B00}));
    EXPECT_EQ(c.active, (cRgbColor{0xFFFF, 0, 0}));
    EXPECT_EQ(c.background, kLightGrayColor);
    cDocColors d;
    d.hasLink = true;
    d.link = cRgbColor::From8(9, 9, 9);
    // hasText is not set, so FillMissing replaces this value with black, while the flagged link is
    // kept.
    d.text = cRgbColor::From8(1, 1, 1);
    d.FillMissing();
    EXPECT_EQ(d.link, cRgbColor::From8(9, 9, 9));
    EXPECT_EQ(d.text, kBlackColor);
    EXPECT_EQ(d.background, kLightGrayColor);
    EXPECT_FALSE(c.Equals(d));
    d.link = c.link;
    d.hasText = true;
    EXPECT_TRUE(c.Equals(d)); // flags are not compared
}

TEST_F(FontSetTest, ScaledLabelDrawsTheFileNameCentred) {
    gFontSetTable = &table_;
    // "My Site.htm" at 9 points (12 px): advance 6, ascent 9, descent 3.
    cShortRect r;
    SetShortRect(&r, 0, 0, 60, 30);
    DrawScaledLabel("file:///C|/My%20Docs/My%20Site.htm", r, 100, false, true, 0, 9);
    // 66 px in a 60 px rectangle: left is -3 and baseline 18, so the probes fall at x 3 and 9 in
    // rows 17 and 18.
    const int width = 11 * 6; // wider than the rectangle: starts left of it
    const int left = (60 - width) / 2;
    const int baseline = (30 - 12) / 2 + 9;
    EXPECT_EQ(mp_.Pixel(left + 6, baseline - 1), 0u);            // "y"
    EXPECT_EQ(mp_.Pixel(left + 2 * 6, baseline - 1), 0xFFFFFFu); // the blank
    EXPECT_EQ(mp_.Pixel(left + 6, baseline), 0xFFFFFFu);
    EXPECT_EQ(mp_.port.GetFontIndex(), 0); // the port's font is put back

    MemoryPort small(20, 10);
    gCurrentPort = &small.port;
    SetShortRect(&r, 0, 0, 20, 10);
    DrawScaledLabel("a.gif", r, 100, false, false, 0, 9); // 12 px high: too tall
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(small.Pixel(x, 8), 0xFFFFFFu);
    DrawScaledLabel("a.gif", r, 50, false, false, 0, 9); // 4 points = 5 px, bottom-aligned
    // A 5 px font has a descent of 1, which puts the baseline at 9 and the last inked row at 8,
    // the row that stayed white above.
    EXPECT_EQ(small.Pixel(0, 10 - 1 - 1), 0u);
    gCurrentPort = &mp_.port;
    // TearDown does not clear this pointer, and table_ is destroyed with the fixture.
    gFontSetTable = nullptr;
}

} // namespace
