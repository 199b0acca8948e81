// The colour button's data exchange: the default goes in and out as the
// sentinel, a colour as itself.
#include <gtest/gtest.h>

#include "dialogs/color_picker_button.h"

namespace {

TEST(ColorPickerButton, ExchangesTheDefaultAsTheSentinel) {
    cColorPickerButton button(nullptr, 1);
    for (ColorRef value : {kUnsetColorRef, ColorRef{0x02FF3300}, ColorRef{0x00123456}}) {
        ColorRef in = value;
        DDX_ColorPicker(false, button, in);
        ColorRef out = 0;
        DDX_ColorPicker(true, button, out);
        EXPECT_EQ(out, value);
        ColorRef shown = 0;
        EXPECT_EQ(button.GetColor(shown), value != kUnsetColorRef);
    }
}

}  // namespace
