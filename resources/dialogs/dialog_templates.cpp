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

constexpr DialogItemTemplate kAnchorItems[] = {
    {K::Label, -1, "&Name:", 7, 9, 40, 8},
    {K::Edit, kAnchorNameItem, "", 50, 7, 127, 12},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kFormItems[] = {
    {K::Label, -1, "&Action:", 7, 9, 40, 8},
    {K::Edit, kFormActionItem, "", 50, 7, 127, 12},
    {K::Label, -1, "&Method:", 7, 26, 40, 8},
    {K::Combo, kFormMethodItem, "", 50, 24, 60, 40, 0, "Post\nGet"},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kHtmlTagItems[] = {
    {K::Label, -1, "&HTML tag:", 7, 7, 60, 8},
    {K::MultiEdit, kRawTextItem, "", 7, 18, 170, 48},
    {K::Label, -1, "The brackets \"<\" and \">\" are appended automatically.", 7, 70, 176, 8},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kScriptItems[] = {
    {K::Label, -1, "Location:", 7, 9, 40, 8},
    {K::Edit, kScriptLocationItem, "", 50, 7, 127, 12},
    {K::Button, kScriptBrowseItem, "Browse...", 127, 24, 50, 14},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

constexpr DialogItemTemplate kImageItems[] = {
    {K::Group, -1, "Dimensions", 7, 24, 112, 62},
    {K::Group, -1, "Space Around Image", 125, 24, 112, 46},
    {K::Group, -1, "Function", 125, 74, 112, 44},
    {K::Label, -1, "&Image:", 7, 9, 30, 8},
    {K::Edit, kImageUrlItem, "", 40, 7, 178, 12},
    {K::Button, kImageBrowseItem, "...", 220, 7, 17, 12},
    {K::Label, -1, "&Width:", 13, 38, 40, 8},
    {K::Edit, kImageWidthItem, "", 60, 36, 40, 12},
    {K::Spin, kFirstSpinItem, "", 100, 36, 10, 12},
    {K::Label, -1, "&Height:", 13, 53, 40, 8},
    {K::Edit, kImageHeightItem, "", 60, 51, 40, 12},
    {K::Spin, kSecondSpinItem, "", 100, 51, 10, 12},
    {K::Label, -1, "Original width:", 13, 68, 56, 8},
    {K::Label, kImageOriginalWidthItem, "0", 72, 68, 40, 8},
    {K::Label, -1, "Original height:", 13, 77, 56, 8},
    {K::Label, kImageOriginalHeightItem, "0", 72, 77, 40, 8},
    {K::Label, -1, "Hori&zontal:", 131, 38, 46, 8},
    {K::Edit, kImageHSpaceItem, "", 180, 36, 40, 12},
    {K::Spin, kThirdSpinItem, "", 220, 36, 10, 12},
    {K::Label, -1, "&Vertical:", 131, 53, 46, 8},
    {K::Edit, kImageVSpaceItem, "", 180, 51, 40, 12},
    {K::Spin, kFourthSpinItem, "", 220, 51, 10, 12},
    {K::Label, -1, "&Border width:", 7, 94, 50, 8},
    {K::Edit, kImageBorderItem, "", 60, 92, 40, 12},
    {K::Spin, kFifthSpinItem, "", 100, 92, 10, 12},
    {K::Radio, kImagePlainItem, "I&mage", 131, 86, 100, 10},
    {K::Radio, kImageSubmitItem, "&Submit form button", 131, 100, 100, 10},
    {K::Check, kImageServerMapItem, "Has s&erver map", 7, 110, 100, 10},
    {K::Label, kImageAltLabel, "&Alternate text:", 7, 126, 60, 8},
    {K::Edit, kImageAltItem, "", 70, 124, 167, 12},
    {K::Button, kOkItem, "OK", 244, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 244, 24, 50, 14},
};

// Downloads.
constexpr DialogItemTemplate kDownloadFileItems[] = {
    {K::Label, -1, "&URL of the file to download:", 7, 7, 200, 8},
    {K::MultiEdit, kDownloadUrlItem, "", 7, 18, 200, 36},
    {K::Button, kOkItem, "&OK", 214, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "&Cancel", 214, 24, 50, 14},
};

constexpr DialogItemTemplate kDownloadStatsItems[] = {
    {K::Label, -1, "Total document:", 7, 9, 60, 8},
    {K::Label, kTotalKilobytesItem, "", 68, 9, 28, 8},
    {K::Label, -1, "K", 97, 9, 8, 8},
    {K::Progress, kTotalBarItem, "", 108, 8, 70, 10},
    {K::Label, kTotalMinutesItem, "", 182, 9, 14, 8},
    {K::Label, kTotalMinLabel, "min", 197, 9, 14, 8},
    {K::Label, kTotalSecondsItem, "", 212, 9, 14, 8},
    {K::Label, -1, "sec", 227, 9, 14, 8},
    {K::Label, -1, "Selected object:", 7, 25, 60, 8},
    {K::Label, kObjectKilobytesItem, "", 68, 25, 28, 8},
    {K::Label, -1, "K", 97, 25, 8, 8},
    {K::Progress, kObjectBarItem, "", 108, 24, 70, 10},
    {K::Label, kObjectMinutesItem, "", 182, 25, 14, 8},
    {K::Label, kObjectMinLabel, "min", 197, 25, 14, 8},
    {K::Label, kObjectSecondsItem, "", 212, 25, 14, 8},
    {K::Label, -1, "sec", 227, 25, 14, 8},
    {K::Label, kFrameRowLabel, "Selected frame:", 7, 41, 60, 8},
    {K::Label, kFrameKilobytesItem, "", 68, 41, 28, 8},
    {K::Label, kFrameKLabel, "K", 97, 41, 8, 8},
    {K::Progress, kFrameBarItem, "", 108, 40, 70, 10},
    {K::Label, kFrameMinutesItem, "", 182, 41, 14, 8},
    {K::Label, kFrameMinLabel, "min", 197, 41, 14, 8},
    {K::Label, kFrameSecondsItem, "", 212, 41, 14, 8},
    {K::Label, kFrameSecLabel, "sec", 227, 41, 14, 8},
    {K::Label, -1, "&Modem speed:", 7, 61, 60, 8},
    {K::Combo, kModemSpeedItem, "", 68, 59, 60, 80, 0,
     "9,600\n14,400\n28,800\n33,600\n56,400\n68,000\n128,000"},
    {K::Label, -1, "bps", 132, 61, 20, 8},
    {K::Button, kOkItem, "OK", 191, 58, 50, 14, kDialogItemDefault},
};

constexpr DialogItemTemplate kDownloadProgressItems[] = {
    {K::Label, kProgressTextItem, "Downloading file...", 7, 7, 206, 16},
    {K::Progress, kProgressBarItem, "", 7, 26, 206, 10},
    {K::Label, kProgressNoteItem, "", 7, 40, 206, 8, kDialogItemCentered},
    {K::Button, kProgressCancelItem, "&Cancel", 85, 53, 50, 14},
};

// The preferences sheet's pages; every page ends with Use Defaults and
// Revert.
constexpr DialogItemTemplate kPrefOutputItems[] = {
    {K::Label, -1, "&HTML file extension:", 7, 9, 80, 8},
    {K::Edit, kPrefExtensionItem, "", 90, 7, 40, 12},
    {K::Label, -1, "&Type of line separator:", 7, 27, 80, 8},
    {K::Combo, kPrefLineSepItem, "", 90, 25, 80, 60, 0, "Mac\nUnix\nDOS/Windows"},
    {K::Label, -1, "&Return key generates:", 7, 45, 80, 8},
    {K::Combo, kPrefReturnItem, "", 90, 43, 80, 60, 0, "<P>\n<BR>"},
    {K::Check, kPrefGenAppNameItem, "&Identify generator", 7, 63, 120, 10},
    {K::Check, kPrefGenTimeItem, "&Generate date and time", 7, 77, 120, 10},
    {K::Check, kPrefGenAuthorItem, "Identify &author name:", 7, 91, 90, 10},
    {K::Edit, kPrefAuthorItem, "", 100, 90, 140, 12},
    {K::Button, kPrefDefaultsItem, "&Use Defaults", 120, 125, 60, 14},
    {K::Button, kPrefRevertItem, "Re&vert", 186, 125, 55, 14},
};

constexpr DialogItemTemplate kPrefColorItems[] = {
    {K::Group, -1, "HTML Syntax Highlighting", 7, 7, 234, 104},
    {K::Label, -1, "&Plain text:", 17, 24, 70, 8},
    {K::ColorButton, kPrefPlainColorItem, "", 100, 21, 50, 14},
    {K::Label, -1, "&Tags:", 17, 41, 70, 8},
    {K::ColorButton, kPrefPlainColorItem + 1, "", 100, 38, 50, 14},
    {K::Label, -1, "&Comments:", 17, 58, 70, 8},
    {K::ColorButton, kPrefPlainColorItem + 2, "", 100, 55, 50, 14},
    {K::Label, -1, "&Attributes:", 17, 75, 70, 8},
    {K::ColorButton, kPrefPlainColorItem + 3, "", 100, 72, 50, 14},
    {K::Label, -1, "Valu&es:", 17, 92, 70, 8},
    {K::ColorButton, kPrefPlainColorItem + 4, "", 100, 89, 50, 14},
    {K::Button, kPrefDefaultsItem, "&Use Defaults", 120, 125, 60, 14},
    {K::Button, kPrefRevertItem, "Re&vert", 186, 125, 55, 14},
};

constexpr DialogItemTemplate kPrefGeneralItems[] = {
    {K::Check, kPrefVisibleAnchorItem, "&Show anchors in the Local Site window", 7, 7, 234, 10},
    {K::Label, -1, "(Opening the site window is slower with this option selected.)", 19, 18, 222, 8},
    {K::Check, kPrefOnlyPagesItem, "Sho&w only Web page and Image files in Site windows", 7, 33, 234, 10},
    {K::Check, kPrefPadCellsItem, "&Insert an invisible character into new table cells", 7, 50, 234, 10},
    {K::Label, -1, "(Browsers do not display the cell border or the background", 19, 61, 222, 8},
    {K::Label, -1, "color for empty cells.)", 19, 70, 222, 8},
    {K::Check, kPrefPreviewJavaItem, "&Run Java applets in the preview mode", 7, 82, 234, 10},
    {K::Button, kPrefDefaultsItem, "&Use Defaults", 120, 125, 60, 14},
    {K::Button, kPrefRevertItem, "Re&vert", 186, 125, 55, 14},
};

constexpr DialogItemTemplate kPrefImagesItems[] = {
    {K::Group, -1, "Converted Images", 7, 7, 234, 70},
    {K::Radio, kPrefSameFolderRadio, "&Always store in the same folder as the source document", 14, 19, 222,
     10},
    {K::Radio, kPrefImageFolderRadio, "U&se this image folder:", 14, 32, 150, 10},
    {K::MultiEdit, kPrefImageFolderItem, "", 14, 45, 160, 26, kDialogItemReadOnly},
    {K::Button, kPrefImageBrowseItem, "&Browse...", 180, 45, 55, 14},
    {K::Group, -1, "Default Server Image Map Format", 7, 82, 234, 30},
    {K::Radio, kPrefMapCernItem, "&CERN", 14, 95, 60, 10},
    {K::Radio, kPrefMapNcsaItem, "&NSCA", 90, 95, 60, 10},
    {K::Button, kPrefDefaultsItem, "&Use Defaults", 120, 125, 60, 14},
    {K::Button, kPrefRevertItem, "Re&vert", 186, 125, 55, 14},
};

constexpr DialogItemTemplate kPrefNetworkItems[] = {
    {K::Label, -1, "Default FTP &host:", 7, 9, 80, 8},
    {K::Edit, kPrefFtpHostItem, "", 90, 7, 150, 12},
    {K::Label, -1, "Default FTP &directory:", 7, 27, 80, 8},
    {K::Edit, kPrefFtpFolderItem, "", 90, 25, 150, 12},
    {K::Label, -1, "Default user &name:", 7, 45, 80, 8},
    {K::Edit, kPrefFtpUserItem, "", 90, 43, 150, 12},
    {K::Label, -1, "Default &password:", 7, 63, 80, 8},
    {K::Edit, kPrefFtpPasswordItem, "", 90, 61, 150, 12, kDialogItemMasked},
    {K::Button, kPrefDefaultsItem, "&Clear", 120, 125, 60, 14},
    {K::Button, kPrefRevertItem, "Re&vert", 186, 125, 55, 14},
};

constexpr DialogItemTemplate kFindReplaceItems[] = {
    {K::Label, -1, "Fi&nd what:", 7, 9, 50, 8},
    {K::Edit, kFindWhatItem, "", 60, 7, 117, 12},
    {K::Label, -1, "R&eplace with:", 7, 26, 50, 8},
    {K::Edit, kFindReplaceWithItem, "", 60, 24, 117, 12},
    {K::Check, kFindMatchCaseItem, "Match &case", 7, 44, 120, 10},
    {K::Check, kFindWholeWordsItem, "&Match whole words only", 7, 57, 120, 10},
    {K::Check, kFindWrapItem, "&Wrap Around", 7, 70, 120, 10},
    {K::Button, kOkItem, "&Find", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kFindReplaceButtonItem, "&Replace", 184, 24, 50, 14},
    {K::Button, kFindReplaceAllItem, "Replace &All", 184, 41, 50, 14},
    {K::Button, kCancelItem, "Cancel", 184, 58, 50, 14},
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

constexpr DialogItemTemplate kAboutItems[] = {
    {K::Label, -1, "Quillet", 40, 7, 130, 8},
    {K::Label, kAboutVersionItem, "", 40, 19, 130, 8},
    {K::Label, kAboutBuildItem, "", 40, 31, 130, 8},
    {K::Label, -1, "An editor for HTML 3.2 Web pages.", 40, 47, 130, 8},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kAboutDetailsItem, "Details >>", 184, 24, 50, 14},
    {K::Label, kAboutNamesItem, "List of Names", 7, 86, 170, 84},
    {K::Button, kAboutStartItem, "&Run", 184, 86, 50, 14},
    {K::Button, kAboutStopItem, "&Pause", 184, 103, 50, 14},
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
    DialogTemplate{kAnchorPropertiesDialog, "Anchor Properties", 241, 45, kAnchorPropertiesDialog,
                   kAnchorItems},
    DialogTemplate{kFormPropertiesDialog, "Form Properties", 241, 45, kFormPropertiesDialog, kFormItems},
    DialogTemplate{kHtmlTagDialog, "HTML Tag", 241, 85, kHtmlTagDialog, kHtmlTagItems},
    DialogTemplate{kScriptPropertiesDialog, "JavaScript Properties", 241, 45, kScriptPropertiesDialog,
                   kScriptItems},
    DialogTemplate{kImagePropertiesDialog, "Image Properties", 301, 143, kImagePropertiesDialog, kImageItems},
    DialogTemplate{kDownloadFileDialog, "Download Remote File", 271, 61, kDownloadFileDialog, kDownloadFileItems},
    DialogTemplate{kDownloadStatsDialog, "Download Statistics", 248, 79, kDownloadStatsDialog, kDownloadStatsItems},
    DialogTemplate{kDownloadProgressDialog, "Downloading Remote File", 220, 74, kDownloadProgressDialog,
                   kDownloadProgressItems},
    DialogTemplate{kFindReplaceDialog, "Find/Replace", 241, 87, kFindReplaceDialog, kFindReplaceItems},
    DialogTemplate{kFtpSiteDialog, "Open FTP Site", 244, 78, kFtpSiteDialog, kFtpSiteItems},
    DialogTemplate{kRenameRemoteDialog, "Rename Remote File", 244, 45, kRenameRemoteDialog, kRenameRemoteItems},
    DialogTemplate{kAboutDialog, "About Tolverin Quillet", 241, 178, kAboutDialog, kAboutItems},
    // The preferences sheet's pages.
    DialogTemplate{kPrefOutputPage, "Output", 248, 146, kPrefOutputPage, kPrefOutputItems},
    DialogTemplate{kPrefColorPage, "Syntax Color", 248, 146, kPrefColorPage, kPrefColorItems},
    DialogTemplate{kPrefGeneralPage, "General", 248, 146, kPrefGeneralPage, kPrefGeneralItems},
    DialogTemplate{kPrefImagesPage, "Images", 248, 146, kPrefImagesPage, kPrefImagesItems},
    DialogTemplate{kPrefNetworkPage, "Network", 248, 146, kPrefNetworkPage, kPrefNetworkItems},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(std::uint32_t id) {
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id) return &t;
    return nullptr;
}

std::span<const DialogTemplate> AllDialogTemplates() { return kTemplates; }
