// Pixel tests of the port on memory surfaces.
#include "toolbox/port.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/font.h"
#include "tests/support/memory_port.h"
#include "toolbox/font_cache.h"
#include "tests/support/test_fonts.h"

namespace {

cShortRect R(int left, int top, int right, int bottom) {
    cShortRect r;
    SetShortRect(&r, left, top, right, bottom);
    return r;
}

// A background where every pixel differs, so that any lost pixel shows.
void PaintNoise(MemoryPort& mp, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mp.dc.FillRect({x, y, x + 1, y + 1}, 0x02000000u | ((x * 37 + y * 11) & 0xFF) |
                                                     (((x * 5 + y * 91) & 0xFF) << 8) |
                                                     ((x ^ y) << 16));
}

std::vector<std::uint32_t> Snapshot(const MemoryPort& mp, int w, int h) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(mp.Pixel(x, y));
    return out;
}

using PortPixels = GraphicsTest;

TEST_F(PortPixels, NotXorOutlinesAndInvertDrawnTwiceRestoreEveryPixel) {
    MemoryPort mp(40, 30);
    PaintNoise(mp, 40, 30);
    gCurrentPort = &mp.port;
    mp.port.SetOrigin(-3, 2);
    const auto before = Snapshot(mp, 40, 30);
    const cShortRect box = R(0, 0, 25, 20);

    struct Case {
        const char* name;
        void (*draw)(cPort&, const cShortRect&);
    } cases[] = {
        {"gray drag outline",
         [](cPort&, const cShortRect& r) { DrawDragOutline(r, true, 3, true); }},
        {"black drag outline",
         [](cPort&, const cShortRect& r) { DrawDragOutline(r, false, 2, true); }},
        {"invert", [](cPort& p, const cShortRect& r) { p.InvertRect(r); }},
        {"not-xor line",
         [](cPort& p, const cShortRect& r) {
             p.SetPenMode(platform::kMixNotXor);
             p.SetForeColor(cRgbColor::From8(0x12, 0x80, 0xF0));
             p.MoveTo(r.left, r.top);
             p.LineBy(r.right - r.left, r.bottom - r.top);
             p.ResetPen();
         }},
    };
    for (const Case& c : cases) {
        c.draw(mp.port, box);
        EXPECT_NE(Snapshot(mp, 40, 30), before) << c.name << " drew nothing";
        c.draw(mp.port, box);
        EXPECT_EQ(Snapshot(mp, 40, 30), before) << c.name;
    }
    // A not-xor black outline inverts exactly the frame pixels, pen 2 wide.
    DrawDragOutline(box, false, 2, true);
    EXPECT_EQ(mp.Pixel(3, 0), before[3] ^ 0xFFFFFFu); // port (0, -2) is device (3, 0)
    EXPECT_EQ(mp.Pixel(4, 1), before[40 + 4] ^ 0xFFFFFFu);
    EXPECT_EQ(mp.Pixel(5, 2), before[80 + 5]); // inside the band
    EXPECT_EQ(mp.port.GetPenState().mode, platform::kMixCopy);
}

TEST_F(PortPixels, PatternFillFollowsTheBrushOriginRule) {
    // Column 0 of the pattern is the only 0 bit (foreground) of every row.
    const std::uint16_t rows[8] = {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F};
    cPattern pattern(rows);
    for (int originH : {0, 10, 14}) {
        MemoryPort mp(40, 4);
        mp.port.SetForeColor(kBlackColor);
        mp.port.SetBackColor(kWhiteColor);
        mp.port.SetOrigin(originH, 0);
        // The region's left edge is 3 (or 5 for origin 14) pixels from the origin:
        // the brush origin becomes (8 - dh % 8) % 8 and pattern column 0 lands there.
        const int left = originH == 14 ? originH - 5 : originH + 3;
        const int dh = left > originH ? left - originH : originH - left;
        const int brushX = (8 - dh % 8) % 8;
        cTempRgn region(R(left, 0, left + 30, 4));
        mp.port.FillRegionPattern(region, &pattern);
        for (int x = 0; x < 40; ++x) {
            const int device = x;
            const bool inside = device >= left - originH && device < left - originH + 30;
            const bool fg = inside && ((device - brushX) % 8 + 8) % 8 == 0;
            EXPECT_EQ(mp.Pixel(device, 1), fg ? 0x000000u : 0xFFFFFFu)
                << "origin " << originH << " device x " << device;
        }
        EXPECT_EQ(mp.dc.BrushOrigin().x, 0); // put back
    }
}

TEST_F(PortPixels, TwoToneAndFramesHitTheirPixels) {
    MemoryPort mp(20, 20);
    gCurrentPort = &mp.port;
    DrawTwoToneFrame(R(2, 2, 10, 8), 0x020000FF, 0x02FF0000); // red, then blue
    const std::uint32_t red = 0xFF0000, blue = 0x0000FF, white = 0xFFFFFF;
    EXPECT_EQ(mp.Pixel(2, 2), red);
    EXPECT_EQ(mp.Pixel(8, 2), red);  // top row stops at right - 1
    EXPECT_EQ(mp.Pixel(9, 2), blue); // right column is full height
    EXPECT_EQ(mp.Pixel(2, 6), red);  // left column stops at bottom - 1
    EXPECT_EQ(mp.Pixel(2, 7), blue); // bottom row is full width
    EXPECT_EQ(mp.Pixel(9, 7), blue);
    EXPECT_EQ(mp.Pixel(3, 3), white);
    EXPECT_EQ(mp.Pixel(10, 2), white);

    DrawSunkenFrame(R(12, 12, 18, 18));
    EXPECT_EQ(mp.Pixel(12, 12), 0x656565u);
    EXPECT_EQ(mp.Pixel(17, 17), 0xFFFFFFu);
    EXPECT_EQ(mp.Pixel(13, 13), 0x000000u);
    EXPECT_EQ(mp.Pixel(16, 16), 0xC0C0C0u);

    mp.port.SetBackColor(kWhiteColor);
    DrawBevelFrame(R(0, 10, 6, 16), true);
    EXPECT_EQ(mp.Pixel(0, 10), 0xD0D0D0u); // the light colour shows on white
    EXPECT_EQ(mp.Pixel(5, 15), 0x808080u);

    // A pen frame is four bands of the pen size and leaves the inside alone.
    MemoryPort f(12, 12);
    f.port.SetPenSize(2, 3);
    f.port.FrameRect(R(1, 1, 11, 11));
    EXPECT_EQ(f.Pixel(1, 1), 0u);
    EXPECT_EQ(f.Pixel(2, 3), 0u);
    EXPECT_EQ(f.Pixel(3, 4), 0xFFFFFFu);
    EXPECT_EQ(f.Pixel(10, 10), 0u);
    EXPECT_EQ(f.Pixel(11, 11), 0xFFFFFFu);
}

TEST_F(PortPixels, LinesLeaveOutTheirEndPixel) {
    MemoryPort mp(10, 10);
    mp.port.MoveTo(1, 1);
    mp.port.LineBy(5, 0);
    EXPECT_EQ(mp.Pixel(1, 1), 0u);
    EXPECT_EQ(mp.Pixel(5, 1), 0u);
    EXPECT_EQ(mp.Pixel(6, 1), 0xFFFFFFu);
    EXPECT_EQ(mp.port.GetPenPosition().h, 6);
    mp.port.MoveTo(8, 8);
    mp.port.LineBy(0, -4);
    EXPECT_EQ(mp.Pixel(8, 8), 0u);
    EXPECT_EQ(mp.Pixel(8, 5), 0u);
    EXPECT_EQ(mp.Pixel(8, 4), 0xFFFFFFu);
}

TEST_F(PortPixels, ScrollRectMovesPixelsAndReturnsTheUncoveredBand) {
    MemoryPort mp(30, 30);
    PaintNoise(mp, 30, 30);
    mp.port.SetOrigin(5, 5);
    const auto before = Snapshot(mp, 30, 30);
    cTempRgn uncovered;
    mp.port.ScrollRect(R(5, 5, 25, 25), 0, -4, uncovered); // device (0,0)-(20,20) up by 4
    cShortRect box;
    GetRegionBounds(uncovered, &box);
    EXPECT_TRUE(EqualShortRect(box, R(5, 21, 25, 25)));
    EXPECT_TRUE(RegionIsNotComplex(uncovered));
    EXPECT_EQ(mp.Pixel(3, 0), before[4 * 30 + 3]);
    EXPECT_EQ(mp.Pixel(19, 15), before[19 * 30 + 19]);
    EXPECT_EQ(mp.Pixel(25, 10), before[10 * 30 + 25]); // outside the rectangle

    // Overlap the other way, sideways.
    MemoryPort m2(30, 10);
    PaintNoise(m2, 30, 10);
    const auto b2 = Snapshot(m2, 30, 10);
    m2.port.ScrollRect(R(0, 0, 30, 10), 7, 0, uncovered);
    GetRegionBounds(uncovered, &box);
    EXPECT_TRUE(EqualShortRect(box, R(0, 0, 7, 10)));
    EXPECT_EQ(m2.Pixel(29, 3), b2[3 * 30 + 22]);
    EXPECT_EQ(m2.Pixel(7, 3), b2[3 * 30 + 0]);
}

TEST_F(PortPixels, RectAndClipInPortCoordinates) {
    MemoryPort mp(50, 40);
    cShortRect r;
    mp.port.GetPortRect(&r);
    EXPECT_TRUE(EqualShortRect(r, R(0, 0, 50, 40)));
    mp.port.SetOrigin(100, 200);
    mp.port.GetClipBox(&r);
    EXPECT_TRUE(EqualShortRect(r, R(100, 200, 150, 240)));
    mp.port.ClipToRect(R(110, 210, 120, 215));
    mp.port.GetClipBox(&r);
    EXPECT_TRUE(EqualShortRect(r, R(110, 210, 120, 215)));
    mp.port.PaintRect(R(100, 200, 150, 240));
    EXPECT_EQ(mp.Pixel(10, 10), 0u);
    EXPECT_EQ(mp.Pixel(19, 14), 0u);
    EXPECT_EQ(mp.Pixel(20, 14), 0xFFFFFFu);
    EXPECT_EQ(mp.Pixel(9, 10), 0xFFFFFFu);
    cRgbColor c;
    mp.port.GetPixelColor(110, 210, &c);
    EXPECT_EQ(c, kBlackColor);
}

TEST_F(PortPixels, LockCountsAndReleasesTheFontOnLastUnlock) {
    platform::ScopedTestFonts testFonts;
    MemoryPort mp(10, 10);
    mp.port.Lock();
    mp.port.SetFontIndex(kTimesFontIndex);
    mp.port.SetFontSize(12);
    mp.port.RealizeFont();
    ASSERT_NE(mp.port.CurrentFont(), nullptr);
    EXPECT_EQ(GetFontCache()->EntryAt(0).useCount, 1u);
    mp.port.Unlock();
    EXPECT_TRUE(mp.port.IsLocked());
    EXPECT_EQ(GetFontCache()->EntryAt(0).useCount, 1u);
    mp.port.Unlock();
    EXPECT_EQ(GetFontCache()->EntryAt(0).useCount, 0u);
    EXPECT_EQ(mp.port.GetFontIndex(), 0); // a port sets its font again after each lock
    mp.port.Lock();
}

TEST_F(PortPixels, TestFontDrawsOnTheBaselineAndAdvancesThePen) {
    platform::ScopedTestFonts testFonts;
    MemoryPort mp(60, 30);
    mp.port.SetFontIndex(kCourierFontIndex);
    mp.port.SetFontSize(12); // 16 pixels: advance 8, ascent 12, descent 4
    cFontMetrics m;
    mp.port.GetFontMetrics(&m);
    EXPECT_EQ(m.ascent, 12);
    EXPECT_EQ(m.descent, 4);
    EXPECT_EQ(m.leading, 1);
    EXPECT_EQ(mp.port.TextWidth("ab c", 4), 32);
    EXPECT_FLOAT_EQ(mp.port.GetCharWidths()['W'], 8.0f);
    mp.port.MoveTo(10, 20);
    mp.port.DrawText("ab c", 4);
    EXPECT_EQ(mp.port.GetPenPosition().h, 42);
    EXPECT_EQ(mp.Pixel(10, 19), 0u);        // on the baseline row above 20
    EXPECT_EQ(mp.Pixel(10, 20), 0xFFFFFFu); // nothing below the baseline
    EXPECT_EQ(mp.Pixel(10, 14), 0u);        // boxes half the ascent high
    EXPECT_EQ(mp.Pixel(10, 13), 0xFFFFFFu);
    EXPECT_EQ(mp.Pixel(17, 19), 0xFFFFFFu); // a gap between glyphs
    EXPECT_EQ(mp.Pixel(28, 19), 0xFFFFFFu); // the blank
}

TEST_F(PortPixels, RegionPathRecordsFramedRectangles) {
    MemoryPort mp(10, 10);
    mp.port.BeginRegionPath();
    mp.port.FrameRect(R(1, 1, 4, 4));
    mp.port.FrameRect(R(6, 6, 9, 9));
    RgnHandle path = mp.port.EndRegionPath();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(RegionContainsPoint(PackPoint({2, 2}), path));
    EXPECT_FALSE(RegionIsNotComplex(path));
    EXPECT_EQ(mp.Pixel(1, 1), 0xFFFFFFu); // recording draws nothing
    DisposeRegion(path);
    EXPECT_EQ(mp.port.EndRegionPath(), nullptr);
}

} // namespace

#include "tests/support/test_card.h"

namespace {

TEST_F(PortPixels, TestCardShowsEachPrimitiveWhereItsLayoutSays) {
    MemoryPort mp(testcard::kWidth, testcard::kHeight);
    testcard::Draw(&mp.port);
    using namespace testcard;
    EXPECT_EQ(mp.Pixel(kTwoTone.left, kTwoTone.top), 0xFF0000u);
    EXPECT_EQ(mp.Pixel(kTwoTone.right - 1, kTwoTone.bottom - 1), 0x0000FFu);
    EXPECT_EQ(mp.Pixel(kSunken.left + 1, kSunken.top + 1), 0x000000u);
    EXPECT_EQ(mp.Pixel(kRaised.right - 2, kRaised.bottom - 2), 0x808080u);
    // The gray outline inverts every other pixel of its 3-pixel band once.
    const std::uint32_t green = 0x40A040;
    EXPECT_EQ(mp.Pixel(kOutline.left, kOutline.top) ^ mp.Pixel(kOutline.left + 1, kOutline.top),
              0xFFFFFFu);
    EXPECT_TRUE(mp.Pixel(kOutline.left, kOutline.top) == green ||
                mp.Pixel(kOutline.left, kOutline.top) == (green ^ 0xFFFFFFu));
    EXPECT_EQ(mp.Pixel(kOutline.left + 3, kOutline.top + 3), green);
    // Gray pattern of dark blue on white: a checkerboard.
    EXPECT_NE(mp.Pixel(kPattern.left, kPattern.top), mp.Pixel(kPattern.left + 1, kPattern.top));
    EXPECT_EQ(mp.Pixel(kPattern.left, kPattern.top), mp.Pixel(kPattern.left + 1, kPattern.top + 1));
    // The region frame follows the outline of the union, 2 pixels inside it.
    EXPECT_EQ(mp.Pixel(kRegionA.left + 1, kRegionA.top + 1), 0x009000u);
    EXPECT_EQ(mp.Pixel(kRegionA.left + 2, kRegionA.top + 2), 0xFFFFFFu);
    EXPECT_EQ(mp.Pixel(kRegionB.right - 1, kRegionB.bottom - 1), 0x009000u);
    // Stripes moved up by 10: the first one scrolled out, the band below is orange.
    EXPECT_EQ(mp.Pixel(kScroll.left, kScroll.top), 0x800080u);
    EXPECT_EQ(mp.Pixel(kScroll.left, kScroll.bottom - 11), 0x800080u);
    EXPECT_EQ(mp.Pixel(kScroll.left, kScroll.bottom - 10), 0xFF8000u);
    EXPECT_EQ(mp.Pixel(kScroll.right - 1, kScroll.bottom - 1), 0xFF8000u);
    EXPECT_EQ(mp.Pixel(kScroll.right, kScroll.bottom - 1), 0xFFFFFFu);
    // The first baseline is marked in red across the card.
    EXPECT_EQ(mp.Pixel(6, kFirstBaseline), 0xFF0000u);
    EXPECT_EQ(mp.Pixel(kWidth - 6, kFirstBaseline), 0xFF0000u);
}

} // namespace
