/*
 * Tests drawing into an offscreen bitmap and copying it to a window, with memory-backed ports
 * whose pixels can be read. BeginDrawing makes the offscreen port current, the caller draws in
 * window coordinates, and the matching EndDrawing copies the result and restores the previous
 * port. Nested pairs share the outer bitmap. Further tests cover failed allocation and copies of a
 * ready-made picture with and without a transparent colour.
 */
#include "toolbox/offscreen_port.h"

#include <gtest/gtest.h>

#include "tests/support/memory_port.h"
#include "toolbox/memory.h"

namespace {

cShortRect R(int left, int top, int right, int bottom) {
    cShortRect r;
    SetShortRect(&r, left, top, right, bottom);
    return r;
}

using OffscreenPort = GraphicsTest;

TEST_F(OffscreenPort, BitmapIsKeptWhileItCoversAndReplacedByTheExactSize) {
    cOffscreenPort off;
    ASSERT_TRUE(off.Resize(100, 50));
    const platform::DeviceContext* first = off.GetDC();
    // 80 by 30 fits into the existing 100 by 50.
    ASSERT_TRUE(off.BeginDrawing(R(10, 10, 90, 40)));
    off.EndDrawing(false, 0, nullptr);
    EXPECT_EQ(off.GetDC(), first); // reused
    // 60 rows no longer fit into 50. The new bitmap takes the requested size in both directions,
    // so the width shrinks from 100 to 80.
    ASSERT_TRUE(off.BeginDrawing(R(0, 0, 80, 60)));
    off.EndDrawing(false, 0, nullptr);
    EXPECT_EQ(off.Width(), 80);
    EXPECT_EQ(off.Height(), 60);
}

TEST_F(OffscreenPort, DrawingLandsAtTheBitmapCornerAndIsCopiedAtTheEnd) {
    MemoryPort window(60, 40);
    gCurrentPort = &window.port;
    window.port.SetForeColor(cRgbColor::From8(0, 0, 255));
    cOffscreenPort off;
    // The bitmap is 20 by 20, and window point (20, 10) falls on its corner; the shift is hidden
    // from the drawing code.
    ASSERT_TRUE(off.BeginDrawing(R(20, 10, 40, 30)));
    EXPECT_EQ(gCurrentPort, off.GetPort());
    EXPECT_EQ(off.GetPort()->GetForeColor(), cRgbColor::From8(0, 0, 255)); // taken over
    off.GetPort()->EraseRect(R(20, 10, 40, 30));
    // Right and bottom edges are not painted: blue covers 20 to 24 across and 10 to 14 down, which
    // the pixel checks at (24, 14) and (25, 15) rely on.
    off.GetPort()->PaintRect(R(20, 10, 25, 15));

    // A nested drawing draws into the outer one at its own coordinates.
    ASSERT_TRUE(off.BeginDrawing(R(30, 20, 200, 200)));
    // The nested rectangle asks for 170 by 180, but a new bitmap here would lose what the outer
    // drawing has already painted.
    EXPECT_EQ(off.Width(), 20); // no resize
    EXPECT_EQ(off.DrawingDepth(), 2);
    off.GetPort()->SetForeColor(cRgbColor::From8(255, 0, 0));
    off.GetPort()->PaintRect(R(35, 25, 40, 30));
    off.EndDrawing(true, 0, nullptr); // copies nothing
    EXPECT_EQ(window.Pixel(35, 25), 0xFFFFFFu);
    EXPECT_EQ(gCurrentPort, off.GetPort());

    // The outermost End does the copying for both levels, so the nested red square arrives now
    // too.
    off.EndDrawing(true, 0, nullptr);
    EXPECT_EQ(gCurrentPort, &window.port);
    EXPECT_FALSE(off.GetPort()->IsLocked());
    EXPECT_EQ(window.Pixel(20, 10), 0x0000FFu);
    EXPECT_EQ(window.Pixel(24, 14), 0x0000FFu);
    EXPECT_EQ(window.Pixel(25, 15), 0xFFFFFFu);
    EXPECT_EQ(window.Pixel(36, 26), 0xFF0000u);
    EXPECT_EQ(window.Pixel(19, 10), 0xFFFFFFu);
}

TEST_F(OffscreenPort, FailedBitmapLeavesTheCurrentPort) {
    MemoryPort window(10, 10);
    gCurrentPort = &window.port;
    cOffscreenPort off;
    {
        ScopedAllocationFailure fail(0, -1);
        EXPECT_FALSE(off.BeginDrawing(R(0, 0, 10, 10)));
    }
    EXPECT_EQ(gCurrentPort, &window.port);
    // A failed Begin opens no level, so it must not be matched by an EndDrawing.
    EXPECT_EQ(off.DrawingDepth(), 0);
    bool ok = true;
    const std::uint32_t px = 0;
    {
        ScopedAllocationFailure fail(0, -1);
        // The constructor reports failure through the flag, which starts as true so that the false
        // must come from here.
        cOffscreenPort picture(&px, 1, 1, 32, nullptr, 0, false, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(OffscreenPort, TransparentCopyLeavesOutTheBackgroundColourOnly) {
    // A 4 by 2 picture, 8 bits: index 1 (green) is the transparent colour.
    const std::uint8_t bits[] = {0, 1, 2, 1, 1, 1, 0, 2};
    const std::uint32_t table[] = {0xFF0000, 0x00FF00, 0x0000FF};
    bool ok = false;
    cOffscreenPort picture(bits, 4, 2, 8, table, 3, true, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(picture.BitsPerPixel(), 8);
    std::size_t size = 0;
    ASSERT_NE(picture.GetBits(&size), nullptr);
    EXPECT_EQ(size, 8u);
    std::uint32_t colors[256];
    EXPECT_EQ(picture.GetColorTable(colors), 3);

    MemoryPort page(10, 10);
    page.port.SetBackColor(cRgbColor::From8(0, 255, 0));
    // The 4 by 2 picture is stretched to 8 by 4, so each source pixel covers 2 by 2. Page pixel
    // (9, 5) comes from source column (9 - 2) / 2 = 3 and row (5 - 2) / 2 = 1, index 2, blue. The
    // transparent colour is the destination's background colour, green here, so (4, 2), from
    // source pixel (1, 0), is left white.
    BlitRect(picture.GetDC(), R(0, 0, 4, 2), page.port.GetDC(), R(2, 2, 10, 6), kTransparentRop,
             true);
    EXPECT_EQ(page.Pixel(2, 2), 0xFF0000u);
    EXPECT_EQ(page.Pixel(3, 3), 0xFF0000u); // stretched twice, nearest pixel
    EXPECT_EQ(page.Pixel(4, 2), 0xFFFFFFu); // transparent: the page shows
    EXPECT_EQ(page.Pixel(6, 2), 0x0000FFu);
    EXPECT_EQ(page.Pixel(9, 5), 0x0000FFu);

    // Without the colour in the picture every pixel is copied.
    MemoryPort other(4, 2);
    // This colour is not in the table, so nothing counts as transparent.
    other.port.SetBackColor(cRgbColor::From8(1, 2, 3));
    BlitRect(picture.GetDC(), R(0, 0, 4, 2), other.port.GetDC(), R(0, 0, 4, 2), kTransparentRop,
             true);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(other.Pixel(x, y), table[bits[y * 4 + x]]) << x << "," << y;

    // Opaque copies ignore the background colour.
    BlitRect(picture.GetDC(), R(0, 0, 4, 2), page.port.GetDC(), R(2, 2, 10, 6), 0, true);
    // The same green pixel that was left out before is now written.
    EXPECT_EQ(page.Pixel(4, 2), 0x00FF00u);
}

} // namespace
