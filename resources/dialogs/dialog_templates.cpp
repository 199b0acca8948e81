// The dialog templates, compact, in tab order. Group boxes come first in
// each table so that they sit behind what they frame.
#include <array>

#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

namespace {

using K = DialogItemKind;

constexpr DialogItemTemplate kNoteItems[] = {
    {K::Label, -1, "&Note:", 7, 7, 60, 8},
    {K::MultiEdit, kRawTextItem, "", 7, 18, 170, 60},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kTextFieldItems[] = {
    {K::Group, -1, "Dimensions", 7, 24, 170, 48},
    {K::Label, -1, "&Name:", 7, 9, 50, 8},
    {K::Edit, kFieldNameItem, "", 60, 7, 117, 12},
    {K::Label, -1, "&Display width:", 13, 38, 60, 8},
    {K::Edit, kFieldDisplayWidthItem, "", 76, 36, 40, 12},
    {K::Spin, kFirstSpinItem, "", 116, 36, 10, 12},
    {K::Label, -1, "characters", 130, 38, 42, 8},
    {K::Label, -1, "&Maximum length:", 13, 55, 60, 8},
    {K::Edit, kFieldMaxLengthItem, "", 76, 53, 40, 12},
    {K::Spin, kSecondSpinItem, "", 116, 53, 10, 12},
    {K::Label, -1, "characters", 130, 55, 42, 8},
    {K::Check, kFieldHiddenItem, "&Hidden", 7, 78, 60, 10},
    {K::Check, kFieldPasswordItem, "&Password", 76, 78, 60, 10},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kLineItems[] = {
    {K::Group, -1, "Dimensions", 7, 7, 170, 48},
    {K::Label, -1, "&Width:", 13, 21, 40, 8},
    {K::Edit, kRuleWidthItem, "", 56, 19, 40, 12},
    {K::Spin, kFirstSpinItem, "", 96, 19, 10, 12},
    {K::Combo, kRuleWidthUnitItem, "", 110, 19, 60, 40, 0, "Pixels\nPercent"},
    {K::Label, -1, "&Height:", 13, 38, 40, 8},
    {K::Edit, kRuleHeightItem, "", 56, 36, 40, 12},
    {K::Spin, kSecondSpinItem, "", 96, 36, 10, 12},
    {K::Label, -1, "&Alignment:", 7, 63, 46, 8},
    {K::Combo, kRuleAlignItem, "", 56, 61, 60, 50, 0, "Center\nLeft\nRight"},
    {K::Check, kRuleShadeItem, "3D &shading", 7, 80, 80, 10},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kSpacerItems[] = {
    {K::Group, -1, "Orientation", 7, 7, 170, 28},
    {K::Radio, kSpacerHorizontalItem, "&Horizontal", 13, 19, 70, 10},
    {K::Radio, kSpacerVerticalItem, "&Vertical", 90, 19, 70, 10},
    {K::Label, -1, "&Size:", 7, 45, 40, 8},
    {K::Edit, kSpacerSizeItem, "", 56, 43, 40, 12},
    {K::Spin, kFirstSpinItem, "", 96, 43, 10, 12},
    {K::Label, -1, "Note: Some browsers do not support spacers.", 7, 64, 170, 8},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

// Check boxes and radio buttons share their items.
constexpr DialogItemTemplate kCheckItems[] = {
    {K::Label, -1, "&Name:", 7, 9, 40, 8},
    {K::Edit, kFieldNameItem, "", 50, 7, 127, 12},
    {K::Label, -1, "&Value:", 7, 26, 40, 8},
    {K::Edit, kFieldValueItem, "", 50, 24, 127, 12},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kListItems[] = {
    {K::Label, -1, "&Name:", 7, 9, 50, 8},
    {K::Edit, kFieldNameItem, "", 60, 7, 117, 12},
    {K::Label, -1, "&Visible items:", 7, 26, 52, 8},
    {K::Edit, kListVisibleItem, "", 60, 24, 40, 12},
    {K::Spin, kFirstSpinItem, "", 100, 24, 10, 12},
    {K::Check, kListMultipleItem, "&Allow multiple choice", 7, 43, 110, 10},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kSubmitItems[] = {
    {K::Label, -1, "&Name:", 7, 9, 40, 8},
    {K::Edit, kFieldNameItem, "", 50, 7, 127, 12},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kTextAreaItems[] = {
    {K::Group, -1, "Dimensions", 7, 24, 170, 48},
    {K::Label, -1, "&Name:", 7, 9, 50, 8},
    {K::Edit, kFieldNameItem, "", 60, 7, 117, 12},
    {K::Label, -1, "&Width:", 13, 38, 50, 8},
    {K::Edit, kAreaWidthItem, "", 66, 36, 40, 12},
    {K::Spin, kSecondSpinItem, "", 106, 36, 10, 12},
    {K::Label, -1, "characters", 120, 38, 42, 8},
    {K::Label, -1, "&Height:", 13, 55, 50, 8},
    {K::Edit, kAreaHeightItem, "", 66, 53, 40, 12},
    {K::Spin, kFirstSpinItem, "", 106, 53, 10, 12},
    {K::Label, -1, "lines", 120, 55, 42, 8},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr std::array kTemplates = {
    DialogTemplate{kNoteDialog, "Note", 241, 85, kNoteDialog, kNoteItems},
    DialogTemplate{kTextFieldPropertiesDialog, "Text Field Properties", 241, 95,
                   kTextFieldPropertiesDialog, kTextFieldItems},
    DialogTemplate{kLinePropertiesDialog, "Line Properties", 241, 97, kLinePropertiesDialog,
                   kLineItems},
    DialogTemplate{kSpacerPropertiesDialog, "Spacer Properties", 241, 79,
                   kSpacerPropertiesDialog, kSpacerItems},
    DialogTemplate{kCheckBoxPropertiesDialog, "Check Box Properties", 241, 45,
                   kCheckBoxPropertiesDialog, kCheckItems},
    DialogTemplate{kRadioButtonPropertiesDialog, "Radio Button Properties", 241, 45,
                   kRadioButtonPropertiesDialog, kCheckItems},
    DialogTemplate{kListPropertiesDialog, "List Properties", 241, 60, kListPropertiesDialog,
                   kListItems},
    DialogTemplate{kSubmitButtonPropertiesDialog, "Submit Button Properties", 241, 45,
                   kSubmitButtonPropertiesDialog, kSubmitItems},
    DialogTemplate{kTextAreaPropertiesDialog, "Text Area Properties", 241, 79,
                   kTextAreaPropertiesDialog, kTextAreaItems},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(std::uint32_t id) {
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id) return &t;
    return nullptr;
}

std::span<const DialogTemplate> AllDialogTemplates() { return kTemplates; }
