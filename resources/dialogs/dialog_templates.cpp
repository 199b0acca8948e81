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

constexpr DialogItemTemplate kFtpSiteItems[] = {
    {K::Label, -1, "&Host:", 7, 9, 50, 8},
    {K::Edit, kFtpHostItem, "", 60, 7, 120, 12},
    {K::Label, -1, "&Directory:", 7, 26, 50, 8},
    {K::Edit, kFtpFolderItem, "", 60, 24, 120, 12},
    {K::Label, -1, "&User name:", 7, 43, 50, 8},
    {K::Edit, kFtpUserItem, "", 60, 41, 120, 12},
    {K::Label, -1, "&Password:", 7, 60, 50, 8},
    {K::Edit, kFtpPasswordItem, "", 60, 58, 120, 12, kDialogItemMasked},
    {K::Button, kOkItem, "OK", 187, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 187, 24, 50, 14},
};

constexpr DialogItemTemplate kRenameRemoteItems[] = {
    {K::Label, -1, "Rename file:", 7, 9, 50, 8},
    {K::Edit, kRenameOldNameItem, "", 60, 7, 120, 12, kDialogItemReadOnly},
    {K::Label, -1, "New name:", 7, 26, 50, 8},
    {K::Edit, kRenameNewNameItem, "", 60, 24, 120, 12},
    {K::Button, kOkItem, "OK", 187, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 187, 24, 50, 14},
};

constexpr std::array kTemplates = {
    DialogTemplate{kNoteDialog, "Note", 241, 85, kNoteDialog, kNoteItems},
    DialogTemplate{kTextFieldPropertiesDialog, "Text Field Properties", 241, 95,
                   kTextFieldPropertiesDialog, kTextFieldItems},
    DialogTemplate{kLinePropertiesDialog, "Line Properties", 241, 97, kLinePropertiesDialog,
                   kLineItems},
    DialogTemplate{kSpacerPropertiesDialog, "Spacer Properties", 241, 79,
                   kSpacerPropertiesDialog, kSpacerItems},
    DialogTemplate{kFtpSiteDialog, "Open FTP Site", 244, 78, kFtpSiteDialog, kFtpSiteItems},
    DialogTemplate{kRenameRemoteDialog, "Rename Remote File", 244, 45, kRenameRemoteDialog, kRenameRemoteItems},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(std::uint32_t id) {
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id) return &t;
    return nullptr;
}

std::span<const DialogTemplate> AllDialogTemplates() { return kTemplates; }
