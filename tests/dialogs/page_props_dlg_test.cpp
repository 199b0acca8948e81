// The background preview of Page Properties: where a picture goes in the
// pane, and what the pane draws with and without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/page_props_dlg.h"
#include "elements/picture_cache.h"
#include "tests/support/memory_port.h"
#include "toolbox/link_ref.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/pstring.h"

namespace {

std::string ImagePath(const std::string& name) {
    return std::string(std::getenv("QUILLET_TEST_DATA")) + "/images/" + name;
}

struct RectCase {
    int paneWidth, paneHeight, pictureWidth, pictureHeight;
    cShortRect want;  // top, left, bottom, right
};

}  // namespace

TEST(DocBackPictPane, PlacesThePictureInsideTheOutline) {
    const RectCase cases[] = {
        // Wider than the area: fitted across; lower: its own height, centred.
        {80, 80, 100, 50, {15, 2, 65, 78}},
        // Smaller both ways: centred at its own size (odd room rounds down).
        {80, 80, 10, 21, {29, 35, 50, 45}},
        // Larger both ways: fitted to the area.
        {80, 60, 300, 200, {2, 2, 58, 78}},
        // Exactly the area's size: fitted, which is the same.
        {80, 80, 76, 76, {2, 2, 78, 78}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight));
        const cShortRect r = CDocBackPictPane::PictureRect(c.paneWidth, c.paneHeight, c.pictureWidth, c.pictureHeight);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.bottom, c.want.bottom);
        EXPECT_EQ(r.right, c.want.right);
    }
}

class DocBackPictPaneDrawing : public GraphicsTest {};

TEST_F(DocBackPictPaneDrawing, OutlinesGreyWithoutAPictureAndPlainWithOne) {
    constexpr int kWidth = 40, kHeight = 30;
    CDocBackPictPane pane;
    {
        MemoryPort memory(kWidth, kHeight);
        pane.Draw(memory.dc, kWidth, kHeight);
        // The grey pattern alternates along the outline; inside is cleared.
        EXPECT_NE(memory.Pixel(0, 0), memory.Pixel(1, 0));
        EXPECT_NE(memory.Pixel(0, 5), memory.Pixel(0, 6));
        EXPECT_EQ(memory.Pixel(20, 15), 0xFFFFFFu);
    }

    cLinkRef link;
    Str255 path;
    PStringAssignC(path, ImagePath("transparent.gif").c_str());
    ASSERT_EQ(link.SetFromPath(path, nullptr, 0), kNoErr);
    cPictureRef* picture = nullptr;
    ASSERT_EQ(AcquirePicture(&link, &picture), kNoErr);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetImage(), nullptr);
    pane.SetPicture(picture);
    picture->Release();  // the pane holds its own use

    MemoryPort memory(kWidth, kHeight);
    pane.Draw(memory.dc, kWidth, kHeight);
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(memory.Pixel(x, 0), 0x000000u) << x;
    for (int y = 0; y < kHeight; ++y) EXPECT_EQ(memory.Pixel(0, y), 0x000000u) << y;
    const cShortRect r = CDocBackPictPane::PictureRect(kWidth, kHeight, picture->GetWidth(), picture->GetHeight());
    cOffscreenPort* image = picture->Lock(false);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            EXPECT_EQ(memory.Pixel(r.left + x, r.top + y), image->GetDC()->GetPixel(x, y)) << x << "," << y;
    picture->Unlock();
    // Around the picture the pane is clear.
    EXPECT_EQ(memory.Pixel(r.left - 1, r.top), 0xFFFFFFu);
    EXPECT_EQ(memory.Pixel(r.right, r.bottom - 1), 0xFFFFFFu);
    pane.SetPicture(nullptr);
}
