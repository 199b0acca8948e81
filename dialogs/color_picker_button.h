// cColorPickerButton: the colour button of the dialogs. It owns a colour
// popup, starts with the default colour, shows its colour on the dialog's
// button and opens the popup beside the button when clicked; after a pick
// (not a cancel) the dialog hears notice 25694. DDX_ColorPicker moves a
// colour value between a dialog's data and the button.
#pragma once
#include <cstdint>

#include "app/color_popup.h"
#include "toolbox/color.h"

namespace platform {
class Dialog;
}

class cColorPickerButton {
public:
    // The button is item `id` of the dialog (not owned; null: no window).
    cColorPickerButton(platform::Dialog* dialog, std::int32_t id) : dialog_(dialog), id_(id) {}

    // The colour (the sentinel when default); true for a specific colour.
    bool GetColor(ColorRef& color) const { return popup_.GetColor(color); }
    // A change shows on the button at once.
    void SetColor(ColorRef color, bool specific);
    // The button's click: runs the popup beside it. True when a colour (or
    // the default) was picked.
    bool Click();
    std::int32_t Id() const { return id_; }

private:
    platform::Dialog* dialog_;
    std::int32_t id_;
    cColorPickerPopup popup_;
};

// Saving stores the button's colour (the sentinel when default); loading
// sets the button to the value, a specific colour unless it is the sentinel.
void DDX_ColorPicker(bool saving, cColorPickerButton& button, ColorRef& value);
