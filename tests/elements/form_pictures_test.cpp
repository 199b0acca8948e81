/*
 * Draws the bitmap resources for form fields, and whole form elements, into a small in-memory port
 * and checks the result by reading back single pixels or searching a rectangle for black. Each
 * test builds its own MemoryPort, makes it current with cPortSaver and only then draws, so the
 * drawing calls need no port argument. Bitmaps are tested first by resource id, then through the
 * elements, which must be placed before their bounds can be used to choose the pixels to sample.
 */
#include <gtest/gtest.h>

#include "elements/form_fields.h"
#include "elements/icon_element.h"
#include "elements/tag_holders.h"
#include "../support/memory_port.h"
#include "toolbox/port.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kFace = 0xC0C0C0;

class FormPictures : public GraphicsTest {};

// Scans row by row and stops at the first black pixel. Right and bottom are exclusive, so an empty
// rectangle gives false.
bool HasBlack(const MemoryPort& memory, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (memory.Pixel(x, y) == kBlack) return true;
    return false;
}

TEST_F(FormPictures, CheckBoxesAndRadioButtonsInEveryState) {
    for (std::int16_t id = 16000; id <= 16007; ++id) {
        SCOPED_TRACE(id);
        // The low two bits of the offset carry the state: 16005 gives 5, binary 101, so pressed
        // but not checked. Bit 2 separates the two groups of four and does not change what is
        // expected.
        const int state = id - 16000;
        const bool checked = (state & 2) != 0, pressed = (state & 1) != 0;
        MemoryPort memory(40, 40);
        // Declared after memory, so it is destroyed first, while the port it refers to still
        // exists.
        cPortSaver current(&memory.port);
        const cResBitmap picture(id);
        std::int32_t w = 0, h = 0;
        picture.GetSize(&w, &h);
        EXPECT_EQ(w, 13);
        EXPECT_EQ(h, 13);
        // The rectangle is given as top, left, bottom, right and is exactly 13 by 13, so the
        // picture is drawn unscaled.
        picture.Draw({10, 10, 23, 23});
        // The face inside the frame, clear of the mark.
        EXPECT_EQ(memory.Pixel(13, 20), pressed ? kFace : kWhite);
        EXPECT_EQ(HasBlack(memory, 14, 13, 20, 20), checked);
        EXPECT_EQ(memory.Pixel(9, 16), kWhite) << "nothing outside the picture";
        EXPECT_EQ(memory.Pixel(23, 16), kWhite);
    }
}

TEST_F(FormPictures, PopUpArrowAndSelectionMark) {
    MemoryPort memory(60, 40);
    cPortSaver current(&memory.port);
    std::int32_t w = 0, h = 0;
    cResBitmap(kPopUpArrowBitmap).GetSize(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 17);
    // 17 is the bottom and 16 the right edge, matching the height and width just measured.
    cResBitmap(kPopUpArrowBitmap).Draw({0, 0, 17, 16});
    EXPECT_EQ(memory.Pixel(3, 3), kFace);
    EXPECT_EQ(memory.Pixel(7, 7), kBlack) << "the triangle's top row";
    EXPECT_EQ(memory.Pixel(7, 12), kFace) << "below its point";
    cResBitmap(kSelectionMarkBitmap).GetSize(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 10);
    cResBitmap(kSelectionMarkBitmap).Draw({20, 30, 30, 46});
    EXPECT_TRUE(HasBlack(memory, 30, 20, 46, 30));
}

TEST_F(FormPictures, ACheckElementDrawsItsState) {
    MemoryPort memory(40, 40);
    cPortSaver current(&memory.port);
    cCheckElement box;
    box.PlaceAt(10, 10, 20, 0, nullptr);
    const cShortRect b = box.GetBounds();
    ASSERT_EQ(b.right - b.left, 13);
    box.DrawContent(nullptr, 0);
    // The same inner area as in the bitmap test, now relative to the bounds: with left and top at
    // 10 it covers x 14 to 19 and y 13 to 19.
    EXPECT_FALSE(HasBlack(memory, b.left + 4, b.top + 3, b.left + 10, b.top + 10));
    box.SetChecked(true, false);
    box.DrawContent(nullptr, 0);
    EXPECT_TRUE(HasBlack(memory, b.left + 4, b.top + 3, b.left + 10, b.top + 10));
}

TEST_F(FormPictures, FieldFacesAndFrames) {
    MemoryPort memory(80, 40);
    cPortSaver current(&memory.port);
    cButtonElement button;
    ASSERT_EQ(button.SetValueText("Go", 2), kNoErr);
    button.PlaceAt(10, 5, 30, 0, nullptr);
    const cShortRect b = button.GetBounds();
    ASSERT_GT(b.right - b.left, 8);
    button.DrawContent(nullptr, 0);
    EXPECT_EQ(memory.Pixel(b.right - 4, b.bottom - 4), kFace) << "the grey face";
    EXPECT_NE(memory.Pixel(b.left, b.top), memory.Pixel(b.right - 1, b.bottom - 1))
        << "a raised frame: light above, dark below";

    // With no cursor there is no tag to parse, so the fields are filled in by hand.
    cInputAttrs attrs(nullptr, false);
    attrs.fieldType = kFieldHidden;
    attrs.value.Set("v", 1);
    cInputElement hidden;
    ASSERT_EQ(hidden.SetFromAttrs(attrs), kNoErr);
    // A hidden field is measured and drawn only among the invisibles.
    const bool shown = InvisiblesShown();
    // Must come before PlaceAt, because the bounds are worked out there.
    SetInvisiblesShown(true);
    hidden.PlaceAt(50, 5, 30, 0, nullptr);
    const cShortRect h = hidden.GetBounds();
    hidden.DrawContent(nullptr, 0);
    ASSERT_GT(h.bottom - h.top, 2) << h.left << " " << h.right;
    EXPECT_EQ(memory.Pixel(h.left, h.top + 2), 0x9999FFu) << "the light-blue outline";
    SetInvisiblesShown(shown);
}

} // namespace
