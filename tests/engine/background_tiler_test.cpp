/*
 * Draws tiled backgrounds into an in-memory port and reads the pixels back. A port saver makes the
 * page current before the tiler draws, and the tiler takes its scroll and origin from a metrics
 * table shared with the test. The fake picture counts outstanding locks and releases, so the tests
 * can check that each lock is given back and that a picture is released once when another, or
 * null, replaces it. The cases cover tile placement, scrolling, and erasing when no tile can be
 * copied.
 */
#include "engine/background_tiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/memory_port.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"

namespace {

constexpr std::uint32_t kCorner = 0xFF0000, kFill = 0x0000FF, kPage = 0xFFFFFF;

// A picture whose top-left pixel is red and the rest blue, so that every
// tile copied shows where it landed.
class FakePicture : public cTiledPicture {
  public:
    FakePicture(int width, int height) : width_(width), height_(height) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height),
                                          0xFF000000u | kFill);
        // The check on empty matters for a picture with a zero side, whose vector has no first
        // pixel.
        if (!pixels.empty()) pixels[0] = 0xFF000000u | kCorner;
        bool made = false;
        // A picture with a zero side keeps no image, so Lock returns null for it just as for a
        // refused lock.
        if (width > 0 && height > 0)
            image_ = std::make_unique<cOffscreenPort>(pixels.data(), width, height, 32, nullptr, 0,
                                                      false, &made);
    }
    std::int32_t GetWidth() const override { return width_; }
    std::int32_t GetHeight() const override { return height_; }
    bool HasTransparency() const override { return false; }
    void GetTransparentColor(cRgbColor* color) const override { *color = kWhiteColor; }
    cOffscreenPort* Lock(bool) override {
        if (!image_ || refuseLock) return nullptr;
        // Counts only locks that were granted; a balanced caller leaves the count at 0, and an
        // Unlock after a refusal would take it to -1.
        ++locks;
        return image_.get();
    }
    void Unlock() override { --locks; }
    void Release() override { ++releases; }

    int locks = 0;
    int releases = 0;
    bool refuseLock = false;

  private:
    int width_, height_;
    std::unique_ptr<cOffscreenPort> image_;
};

class BackgroundTiler : public GraphicsTest {};

TEST_F(BackgroundTiler, CopiesTheWholeTilesThatTouchTheRegion) {
    MemoryPort page(60, 40);
    cPortSaver current(&page.port);
    cLineHeightTable metrics;
    cBackgroundTiler tiler(&metrics);
    FakePicture picture(10, 10);
    tiler.SetPicture(&picture);

    // Top 5, left 5, bottom 12, right 25 in document coordinates.
    cTempRgn region(cShortRect{5, 5, 12, 25});
    tiler.Draw(region);
    for (int v : {0, 10})
        for (int h : {0, 10, 20})
            EXPECT_EQ(page.Pixel(h, v), kCorner) << "tile at " << v << "," << h;
    // Tiles start at h 0, 10 and 20 and at v 0 and 10, so the last covered pixel is (29, 19),
    // although the region stops at 25 and 12.
    EXPECT_EQ(page.Pixel(29, 19), kFill); // whole tiles, not only the region
    EXPECT_EQ(page.Pixel(30, 0), kPage);
    EXPECT_EQ(page.Pixel(0, 20), kPage);
    EXPECT_EQ(picture.locks, 0);
    EXPECT_EQ(page.port.GetForeColor(), kBlackColor);
    EXPECT_EQ(page.port.GetBackColor(), kWhiteColor);

    // The picture is destroyed before the tiler because it is declared later, so it is detached
    // while it still exists.
    tiler.SetPicture(nullptr);
    EXPECT_EQ(picture.releases, 1);
}

TEST_F(BackgroundTiler, TilesStayAnchoredToTheDocumentWhileScrolling) {
    MemoryPort page(40, 40);
    cPortSaver current(&page.port);
    cLineHeightTable metrics;
    // The document begins 3 pixels into the port and is scrolled by
    // (v 7, h 24): document point (7, 24) shows at port (3, 3).
    metrics.SetOrigin(cLongPoint{3, 3});
    metrics.SetScroll(cLongPoint{7, 24});
    cBackgroundTiler tiler(&metrics);
    FakePicture picture(10, 10);
    tiler.SetPicture(&picture);
    cTempRgn region(cShortRect{0, 0, 40, 40});
    tiler.Draw(region);
    // Tile corners at document multiples of 10: port = document - 4 (v),
    // document - 21 (h).
    EXPECT_EQ(page.Pixel(-21 + 30, -4 + 10), kCorner);
    // Document v 20, h 40 lands at port v 20 - 7 + 3 = 16, h 40 - 24 + 3 = 19.
    EXPECT_EQ(page.Pixel(-21 + 40, -4 + 20), kCorner);
    EXPECT_EQ(page.Pixel(-21 + 30, -4 + 11), kFill);
    EXPECT_EQ(page.Pixel(0, 0), kFill); // a tile left of and above the port

    // Negative document coordinates line up too.
    metrics.SetScroll(cLongPoint{-15, -15});
    tiler.Draw(region);
    // Port 0 now shows document -18, which lies in the tile from -20 to -10, so the tile start has
    // to round down and not toward zero.
    EXPECT_EQ(page.Pixel(8, 8), kCorner);   // document (-10, -10)
    EXPECT_EQ(page.Pixel(28, 18), kCorner); // document (0, 10)
    tiler.SetPicture(nullptr);
}

TEST_F(BackgroundTiler, ErasesWhenThePictureCannotBeDrawn) {
    MemoryPort page(20, 20);
    cPortSaver current(&page.port);
    cLineHeightTable metrics;
    cBackgroundTiler tiler(&metrics);
    cRgbColor gray;
    GetDefaultBackColor(&gray);
    EXPECT_EQ(tiler.GetBackColor(), gray);
    tiler.SetBackColor(cRgbColor::From8(0, 255, 0));
    cTempRgn region(cShortRect{2, 2, 6, 6});

    tiler.Draw(region); // no picture: nothing
    EXPECT_EQ(page.Pixel(3, 3), kPage);

    // With a width of 0 there is no tile step, so the region is filled with the back color
    // instead.
    FakePicture empty(0, 10);
    tiler.SetPicture(&empty);
    tiler.Draw(region);
    EXPECT_EQ(page.Pixel(3, 3), 0x00FF00u);
    EXPECT_EQ(page.Pixel(6, 6), kPage); // the region only
    EXPECT_EQ(page.port.GetBackColor(), kWhiteColor);

    FakePicture refused(4, 4);
    refused.refuseLock = true;
    tiler.SetPicture(&refused);
    EXPECT_EQ(empty.releases, 1);
    // Wipes the green left by the previous draw, which would otherwise satisfy the next check by
    // itself.
    page.port.EraseRect(cShortRect{0, 0, 20, 20});
    tiler.Draw(region);
    EXPECT_EQ(page.Pixel(5, 5), 0x00FF00u);
    EXPECT_EQ(refused.locks, 0);
    tiler.SetPicture(nullptr);
    EXPECT_EQ(refused.releases, 1);
}

} // namespace
