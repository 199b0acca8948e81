#include "dialogs/color_picker_button.h"

#include "platform/dialog.h"

void cColorPickerButton::SetColor(ColorRef color, bool specific) {
    if (!popup_.SetColor(color, specific)) return;
    ColorRef shown = kUnsetColorRef;
    static_cast<void>(popup_.GetColor(shown));  // the default shows as the sentinel
    if (dialog_) dialog_->SetItemColor(id_, shown);
}

bool cColorPickerButton::Click() {
    platform::Rect anchor{};
    if (dialog_) static_cast<void>(dialog_->ItemScreenRect(id_, anchor.left, anchor.top, anchor.right, anchor.bottom));
    if (popup_.Show(anchor) != platform::PopupWindow::kOk) return false;
    ColorRef color = kUnsetColorRef;
    static_cast<void>(popup_.GetColor(color));  // the default is the sentinel
    // Sets the button's colour and tells the dialog, as a pick by hand does.
    if (dialog_) static_cast<void>(dialog_->UserChooseColor(id_, color));  // a hidden button takes nothing
    return true;
}

void DDX_ColorPicker(bool saving, cColorPickerButton& button, ColorRef& value) {
    if (saving) {
        static_cast<void>(button.GetColor(value));  // the sentinel when default
        return;
    }
    button.SetColor(value, value != kUnsetColorRef);
}
