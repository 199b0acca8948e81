// The dialog templates, compact, in tab order. Group boxes come first in
// each table so that they sit behind what they frame.
#include <array>

#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

namespace {

using K = DialogItemKind;

// The window size in kTemplates follows from these places: OK ends at 184 + 50 = 234 and the edit
// at 18 + 60 = 78, and a margin of 7 on each gives 241 by 85. Moving or enlarging an item at
// either edge means changing the size there too. The label must stay directly before the edit,
// because its "&" gives the key N to the control that follows.
constexpr DialogItemTemplate kNoteItems[] = {
    {K::Label, -1, "&Note:", 7, 7, 60, 8},
    {K::MultiEdit, kRawTextItem, "", 7, 18, 170, 60},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

// Each spin must come straight after its edit, because it writes into the edit before it. Its x is
// the edit's right edge, 76 + 40 = 116, so the two touch. The labels behind the spins have no "&"
// and therefore take no key. The table's order is also the tab order, so name, display width and
// maximum length are visited before the check boxes.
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

// A combo's height counts its open list, as with Win32 combo boxes: the width unit's 40 units from
// y 19 would otherwise cover the height row at y 36. Entries are numbered from 0 in the order
// written, so Pixels is 0 and Percent 1, and in the alignment list Center is 0, Left 1 and Right
// 2. Inserting an entry shifts the index of those after it.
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

// The two radios stand next to each other because consecutive radios form one group, in which
// choosing one clears the other. An item placed between them would split the group and let both be
// set. Neither is marked here as chosen, so the code has to set the initial one.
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

// The check box carries its own text and key and so needs no label before it, unlike the two
// edits. It is also the lowest item: 43 + 10 plus the margin of 7 gives the window height of 60.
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

// Laid out exactly like kAnchorItems; only the edit's id differs, 2160 here and 2100 there. Code
// moved from one dialog to the other would look for an edit that does not exist in the window.
constexpr DialogItemTemplate kSubmitItems[] = {
    {K::Label, -1, "&Name:", 7, 9, 40, 8},
    {K::Edit, kFieldNameItem, "", 50, 7, 127, 12},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

// Width comes first on screen and in tab order but is paired with kSecondSpinItem, and height with
// kFirstSpinItem. A range set by id must follow this pairing, otherwise the limit meant for lines
// would apply to characters. Like the text field, it lists the group box first so that the box
// lies behind the edits it frames.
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

// The buttons decide the height here, not the edit: Cancel ends at 24 + 14 = 38, and the margin of
// 7 gives 45, while the edit already ends at 19. That leaves room for a second row beside Cancel
// without a taller window, as kFormItems shows.
constexpr DialogItemTemplate kAnchorItems[] = {
    {K::Label, -1, "&Name:", 7, 9, 40, 8},
    {K::Edit, kAnchorNameItem, "", 50, 7, 127, 12},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

// Post is entry 0 and Get entry 1, so code that stores the method by index depends on this order.
// The open list reaches y 24 + 40 = 64, below the window's height of 45, which is possible because
// a drop-down list may extend outside its window.
constexpr DialogItemTemplate kFormItems[] = {
    {K::Label, -1, "&Action:", 7, 9, 40, 8},
    {K::Edit, kFormActionItem, "", 50, 7, 127, 12},
    {K::Label, -1, "&Method:", 7, 26, 40, 8},
    {K::Combo, kFormMethodItem, "", 50, 24, 60, 40, 0, "Post\nGet"},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

// The note under the edit makes a promise that the code reading kRawTextItem has to keep: the text
// is entered without its brackets. The edit is 12 units lower than the one in kNoteItems, which
// makes room for the note while both windows stay 85 units high: 70 + 8 + 7.
constexpr DialogItemTemplate kHtmlTagItems[] = {
    {K::Label, -1, "&HTML tag:", 7, 7, 60, 8},
    {K::MultiEdit, kRawTextItem, "", 7, 18, 170, 48},
    {K::Label, -1, "The brackets \"<\" and \">\" are appended automatically.", 7, 70, 176, 8},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

// Browse is aligned with the right end of the edit, since both end at x 177. It sits between the
// edit and OK in tab order. The label has no "&", so the location is reached with Tab or the mouse
// but not by a key of its own.
constexpr DialogItemTemplate kScriptItems[] = {
    {K::Label, -1, "Location:", 7, 9, 40, 8},
    {K::Edit, kScriptLocationItem, "", 50, 7, 127, 12},
    {K::Button, kScriptBrowseItem, "Browse...", 127, 24, 50, 14},
    {K::Button, kOkItem, "OK", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 184, 24, 50, 14},
};

// Each "&" letter has to be unique in the window, which explains the odd places: "Hori&zontal"
// because Height has H, "I&mage" because the image label has I, "s&erver" because the submit radio
// has S. The radios are adjacent and thus one group, and the check box after them ends it. The
// right-hand column starts at 244 instead of 184, which gives the width 244 + 50 + 7 = 301.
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

// Plug-ins, movies and applets; 2204 is the placeholder of the
// parameter grid.
constexpr DialogItemTemplate kPluginItems[] = {
    {K::Group, -1, "Dimensions", 7, 41, 112, 46},
    {K::Group, -1, "Space Around", 125, 41, 112, 46},
    {K::Label, -1, "&Location:", 7, 9, 40, 8},
    {K::Edit, kPluginLocationItem, "", 50, 7, 168, 12},
    {K::Button, kPluginBrowseItem, "...", 220, 7, 17, 12},
    {K::Label, -1, "&Name:", 7, 26, 40, 8},
    {K::Edit, kPluginNameItem, "", 50, 24, 187, 12},
    {K::Label, -1, "Width:", 13, 55, 40, 8},
    {K::Edit, kPluginWidthItem, "", 60, 53, 40, 12},
    {K::Spin, kFirstSpinItem, "", 100, 53, 10, 12},
    {K::Label, -1, "Height:", 13, 70, 40, 8},
    {K::Edit, kPluginHeightItem, "", 60, 68, 40, 12},
    {K::Spin, kSecondSpinItem, "", 100, 68, 10, 12},
    {K::Label, -1, "Horizontal:", 131, 55, 46, 8},
    {K::Edit, kPluginHSpaceItem, "", 180, 53, 40, 12},
    {K::Spin, kThirdSpinItem, "", 220, 53, 10, 12},
    {K::Label, -1, "Vertical:", 131, 70, 46, 8},
    {K::Edit, kPluginVSpaceItem, "", 180, 68, 40, 12},
    {K::Spin, kFourthSpinItem, "", 220, 68, 10, 12},
    {K::Label, -1, "Parameters:", 7, 93, 60, 8},
    {K::Label, kPluginParamsGridItem, "", 7, 104, 230, 64},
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

// The rows are 16 units apart, at y 9, 25 and 41, with each bar one unit higher and 10 tall.
// Labels with -1 stay as written; those with an empty text are filled by code. The modem speeds
// are display text with commas, so a reader goes by index, where 2 is 28,800, or removes the
// commas before converting. There is no Cancel button, because the dialog offers nothing to undo,
// and OK shares its right edge, 241, with the "sec" labels.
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

// The note line is centred by its flag, while Cancel is centred by its place: (220 - 50) / 2 = 85.
// A change of the window's width must therefore move the button too. No button carries the default
// flag, so none is marked as the answer to Enter. The first label is 16 units high, enough for two
// lines of text.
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

// Each row is 17 units below the one before, with the button 3 units above its label: labels at
// 24, 41, 58, 75, 92 and buttons at 21, 38, 55, 72, 89. The offset added to the id is the index of
// the syntax colour: 1 for tags, 2 for comments, 3 for attributes, 4 for values. Reordering rows
// on screen is harmless only if each keeps its offset.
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

// The labels in parentheses explain the check box above them and are indented to x 19 to show it.
// The last remark is one sentence split by hand over two labels, at y 61 and 70, so rewording it
// means fitting both parts into 222 units. A translation that needs a third line would run into
// the check box at y 82.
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

// Two independent radio groups: the edit, the button and the second group box stand between the
// pairs and keep them apart. Without an item in between, the four radios would act as one group
// and choosing a map format would clear the folder choice. The folder edit is read-only and so no
// tab stop; its text has to come from the program, with the Browse button next to it. "U&se"
// leaves the letter U to Use Defaults.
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

// The button with kPrefDefaultsItem reads "Clear" on this page, but its id is the same as on the
// others, so a handler must look at the page and not at the text. The password edit differs from
// the other three only by the masked flag; dropping it would show the password in plain letters.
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

// 2193 is the placeholder of the mappings grid.
constexpr DialogItemTemplate kPrefMappingsItems[] = {
    {K::Label, kPrefMappingsGridItem, "", 7, 7, 234, 88},
    {K::Button, kPrefLocalFolderItem, "&Local Folder...", 7, 103, 70, 14},
    {K::Button, kPrefDefaultsItem, "&Use Defaults", 120, 125, 60, 14},
    {K::Button, kPrefRevertItem, "Re&vert", 186, 125, 55, 14},
};

// The Find button is the OK item under another text: code receives kOkItem for a search, and as
// the default button it also answers Enter. Closing the window on kOkItem, as a plain dialog does,
// would end the session after the first search. The keys avoid each other: "Fi&nd what" leaves F
// to the Find button and "R&eplace with" leaves R to Replace.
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

// The same four fields in the same order as kPrefNetworkItems, with equal id numbers, so values
// can be carried from the defaults to this dialog item by item. The keys are not the same, though:
// the user name has U here and N on the preferences page. The password needs the masked flag in
// both tables.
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

// The old name is an edit only for display: its read-only flag also takes it out of the tab order,
// so the new name is the first field Tab reaches. Both labels lack a "&", which means no key leads
// to either edit.
constexpr DialogItemTemplate kRenameRemoteItems[] = {
    {K::Label, -1, "Rename file:", 7, 9, 50, 8},
    {K::Edit, kRenameOldNameItem, "", 60, 7, 120, 12, kDialogItemReadOnly},
    {K::Label, -1, "New name:", 7, 26, 50, 8},
    {K::Edit, kRenameNewNameItem, "", 60, 24, 120, 12},
    {K::Button, kOkItem, "OK", 187, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 187, 24, 50, 14},
};

// Links and the page.
constexpr DialogItemTemplate kLinkItems[] = {
    {K::Label, -1, "&URL:", 7, 7, 60, 8},
    {K::MultiEdit, kLinkUrlItem, "", 7, 18, 180, 24},
    {K::Label, kLinkAnchorLabel, "&Anchor:", 7, 49, 40, 8},
    {K::Combo, kLinkAnchorItem, "", 50, 47, 137, 80, kDialogItemSorted},
    {K::Button, kOkItem, "OK", 194, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 194, 24, 50, 14},
    {K::Button, kLinkBrowseItem, "Browse...", 194, 41, 50, 14},
};

// The target group of 312 and 302: the radios in the order of their target
// codes, then the frame picker.
#define QUILLET_TARGET_ITEMS(TOP) \
    {K::Group, -1, "Target", 7, TOP, 237, 100}, \
    {K::Radio, kTargetDefaultRadio, "&Default", 13, TOP + 12, 70, 10}, \
    {K::Radio, kTargetBlankRadio, "&New window", 13, TOP + 26, 70, 10}, \
    {K::Radio, kTargetSelfRadio, "&Same frame", 13, TOP + 40, 70, 10}, \
    {K::Radio, kTargetTopRadio, "Same &window", 13, TOP + 54, 70, 10}, \
    {K::Radio, kTargetParentRadio, "&Parent window", 13, TOP + 68, 70, 10}, \
    {K::Label, -1, "Frame:", 100, TOP + 12, 60, 8}, \
    {K::Custom, kFramePickerItem, "", 100, TOP + 22, 136, 72, kDialogItemSunken}

// The macro places everything relative to TOP: with 66 the radios stand at y 78, 92, 106, 120 and
// 134 and the frame picker at 88. The group box then ends at 166, and the margin of 7 gives the
// height 173. The items before it are those of kLinkItems with the same ids, so code for the plain
// Link dialog finds its controls here too. The macro ends without a comma, so each use has to add
// one.
constexpr DialogItemTemplate kFrameLinkItems[] = {
    {K::Label, -1, "&URL:", 7, 7, 60, 8},
    {K::MultiEdit, kLinkUrlItem, "", 7, 18, 180, 24},
    {K::Label, kLinkAnchorLabel, "&Anchor:", 7, 49, 40, 8},
    {K::Combo, kLinkAnchorItem, "", 50, 47, 137, 80, kDialogItemSorted},
    QUILLET_TARGET_ITEMS(66),
    {K::Button, kOkItem, "OK", 194, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 194, 24, 50, 14},
    {K::Button, kLinkBrowseItem, "&Browse...", 194, 41, 50, 14},
};

// With 7 as TOP the radios run from y 19 to 75 and the group box ends at 107, above the buttons at
// 113. The radio ids equal those of the frame's Link dialog, so one piece of code can set and read
// the target in both. The macro is undefined below, since no later table uses it.
constexpr DialogItemTemplate kBaseTargetItems[] = {
    QUILLET_TARGET_ITEMS(7),
    {K::Button, kOkItem, "OK", 138, 113, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 194, 113, 50, 14},
};
#undef QUILLET_TARGET_ITEMS

// A strip for the file dialog, not a window of its own: it has no buttons and its caption in
// kTemplates is empty. The combo lacks the sorted flag, so "None" stays entry 0 and anchors
// appended by code start at 1. With the flag, as in kLinkItems, an anchor could move in front of
// it.
constexpr DialogItemTemplate kAnchorFileItems[] = {
    {K::Label, -1, "Anchors in file:", 7, 4, 70, 8},
    {K::Combo, kLinkAnchorItem, "", 80, 2, 150, 80, 0, "None"},
};

// The Select Base Target button and the base target combo share one place, so the code must show
// one and hide the other, together with its label. The button comes before the label because the
// label's "&" belongs to the next item: with the button in between, the key S would go to it. The
// combo's entries follow the radio order of the target group, Default 0 to Parent Window 4.
// Changing one order means changing the other.
constexpr DialogItemTemplate kPagePropertiesItems[] = {
    {K::Group, -1, "Colors", 7, 24, 160, 92},
    {K::Group, -1, "URL Settings", 7, 142, 290, 56},
    {K::Label, -1, "Page &title:", 7, 9, 50, 8},
    {K::Edit, kPageTitleItem, "", 60, 7, 237, 12},
    {K::Label, -1, "&Background:", 13, 38, 70, 8},
    {K::ColorButton, kPageBackColorItem, "", 100, 35, 50, 14},
    {K::Label, -1, "&Normal text:", 13, 54, 70, 8},
    {K::ColorButton, kPageTextColorItem, "", 100, 51, 50, 14},
    {K::Label, -1, "N&ormal links:", 13, 70, 70, 8},
    {K::ColorButton, kPageLinkColorItem, "", 100, 67, 50, 14},
    {K::Label, -1, "A&ctive links:", 13, 86, 70, 8},
    {K::ColorButton, kPageActiveColorItem, "", 100, 83, 50, 14},
    {K::Label, -1, "&Visited links:", 13, 102, 70, 8},
    {K::ColorButton, kPageVisitedColorItem, "", 100, 99, 50, 14},
    {K::Check, kPageImageCheck, "Background &image", 175, 26, 90, 10},
    {K::Button, kPageImageButton, "...", 270, 24, 20, 14},
    {K::Custom, kPagePreviewItem, "", 175, 41, 80, 75, kDialogItemSunken},
    {K::Label, -1, "&Language:", 7, 126, 50, 8},
    {K::Combo, kPageLanguageItem, "", 60, 124, 107, 80, 0,
     "Roman\nJapanese\nTraditional Chinese\nSimplified Chinese\nKorean"},
    {K::Label, -1, "Base &URL:", 13, 156, 50, 8},
    {K::MultiEdit, kPageBaseUrlItem, "", 66, 154, 224, 20},
    {K::Button, kPageBaseTargetButton, "Select Base Target...", 66, 179, 90, 14},
    {K::Label, kPageBaseTargetLabel, "Ba&se target:", 13, 181, 50, 8},
    {K::Combo, kPageBaseTargetItem, "", 66, 179, 110, 80, 0,
     "Default\nNew Window\nSame Frame\nSame Window\nParent Window"},
    {K::Button, kOkItem, "OK", 135, 205, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 191, 205, 50, 14},
    {K::Button, kPageApplyItem, "&Apply", 247, 205, 50, 14},
};

// The Table page of the pane; the new-table dialog adds OK and Cancel.
#define QUILLET_TABLE_SETTINGS_ITEMS \
    {K::Group, -1, "Rows and Columns", 7, 7, 120, 48}, \
    {K::Group, -1, "Spacing", 133, 7, 120, 48}, \
    {K::Group, -1, "Table Dimensions", 7, 60, 246, 48}, \
    {K::Label, -1, "Number of &rows:", 13, 21, 66, 8}, \
    {K::Edit, kTableRowsItem, "", 80, 19, 32, 12}, \
    {K::Spin, kSecondSpinItem, "", 112, 19, 10, 12}, \
    {K::Label, -1, "&Number of columns:", 13, 38, 66, 8}, \
    {K::Edit, kTableColumnsItem, "", 80, 36, 32, 12}, \
    {K::Spin, kFirstSpinItem, "", 112, 36, 10, 12}, \
    {K::Label, -1, "&Space around text:", 139, 21, 70, 8}, \
    {K::Edit, kTablePaddingItem, "", 210, 19, 30, 12}, \
    {K::Spin, kThirdSpinItem, "", 240, 19, 10, 12}, \
    {K::Label, -1, "Space &between cells:", 139, 38, 70, 8}, \
    {K::Edit, kTableSpacingItem, "", 210, 36, 30, 12}, \
    {K::Spin, kFourthSpinItem, "", 240, 36, 10, 12}, \
    {K::Label, -1, "&Width:", 13, 74, 28, 8}, \
    {K::Edit, kTableWidthItem, "", 44, 72, 36, 12}, \
    {K::Combo, kTableWidthUnitItem, "", 84, 72, 52, 50, 0, "Auto\nPixels\nPercent"}, \
    {K::Label, -1, "&Height:", 13, 91, 28, 8}, \
    {K::Edit, kTableHeightItem, "", 44, 89, 36, 12}, \
    {K::Combo, kTableHeightUnitItem, "", 84, 89, 52, 50, 0, "Auto\nPixels\nPercent"}, \
    {K::Label, -1, "B&order width:", 145, 74, 56, 8}, \
    {K::Edit, kTableBorderItem, "", 210, 72, 30, 12}, \
    {K::Spin, kFifthSpinItem, "", 240, 72, 10, 12}, \
    {K::Label, -1, "&Caption placement:", 7, 118, 68, 8}, \
    {K::Combo, kTableCaptionItem, "", 78, 116, 52, 50, 0, "None\nAbove\nBelow"}, \
    {K::Label, -1, "Bac&kground color:", 145, 118, 62, 8}, \
    {K::ColorButton, kTableColorItem, "", 210, 115, 38, 14}

// Expands to the same items as the start of kNewTableItems, so an edit to the macro changes the
// page and the dialog together. Unit entries start with Auto here, which makes Pixels 1 and
// Percent 2, while in the rule and frame dialogs Pixels is 0. Code shared between them must not
// pass the index through unchanged. Width and height have no spins, unlike the rows, columns,
// spacing and border.
constexpr DialogItemTemplate kTableSettingsItems[] = {QUILLET_TABLE_SETTINGS_ITEMS};

// The two buttons stand to the right of the page's items, at x 260, which widens the window from
// 258 to 260 + 50 + 7 = 317 and leaves its height at 136. As they come last in the table, Tab
// reaches them after all the settings.
constexpr DialogItemTemplate kNewTableItems[] = {
    QUILLET_TABLE_SETTINGS_ITEMS,
    {K::Button, kOkItem, "OK", 260, 7, 50, 14, kDialogItemDefault},
    {K::Button, kCancelItem, "Cancel", 260, 24, 50, 14},
};
#undef QUILLET_TABLE_SETTINGS_ITEMS

// Height offers only Auto and Pixels, so index 2, Percent in the width list, does not exist there
// and must not be set. The two spans use the spins in reverse: kFourthSpinItem for the columns and
// kThirdSpinItem for the rows. In the dimension rows the spin stands between the edit and the unit
// combo, because it has to follow its edit directly. "H&eight" leaves the letter H to the header
// style check box.
constexpr DialogItemTemplate kCellSettingsItems[] = {
    {K::Group, -1, "Row and Column Dimensions", 7, 7, 246, 48},
    {K::Group, -1, "Cell Size", 7, 60, 120, 48},
    {K::Group, -1, "Text Format", 133, 60, 120, 48},
    {K::Label, -1, "&Width:", 13, 21, 30, 8},
    {K::Edit, kCellWidthItem, "", 46, 19, 32, 12},
    {K::Spin, kFirstSpinItem, "", 78, 19, 10, 12},
    {K::Combo, kCellWidthUnitItem, "", 94, 19, 52, 50, 0, "Auto\nPixels\nPercent"},
    {K::Label, -1, "H&eight:", 13, 38, 30, 8},
    {K::Edit, kCellHeightItem, "", 46, 36, 32, 12},
    {K::Spin, kSecondSpinItem, "", 78, 36, 10, 12},
    {K::Combo, kCellHeightUnitItem, "", 94, 36, 52, 50, 0, "Auto\nPixels"},
    {K::Label, -1, "&Span across columns:", 13, 74, 74, 8},
    {K::Edit, kCellColSpanItem, "", 88, 72, 24, 12},
    {K::Spin, kFourthSpinItem, "", 112, 72, 10, 12},
    {K::Label, -1, "Span &down rows:", 13, 91, 74, 8},
    {K::Edit, kCellRowSpanItem, "", 88, 89, 24, 12},
    {K::Spin, kThirdSpinItem, "", 112, 89, 10, 12},
    {K::Label, -1, "&Vertical alignment:", 139, 74, 62, 8},
    {K::Combo, kCellVAlignItem, "", 202, 72, 46, 60, 0, "Default\nTop\nMiddle\nBottom"},
    {K::Check, kCellHeaderItem, "&Header style", 139, 90, 56, 10},
    {K::Check, kCellWrapItem, "Wr&ap lines", 198, 90, 52, 10},
    {K::Label, -1, "&Cell background color:", 7, 118, 80, 8},
    {K::ColorButton, kCellColorItem, "", 90, 115, 38, 14},
};

// The pane holds only the tabs; its pages fill them.
constexpr DialogItemTemplate kTablePaneItems[] = {
    {K::Tabs, kTablePaneTabsItem, "", 4, 4, 268, 158, 0, "Table\nCells"},
};

// The group box stands in the middle of the table, which works because it still comes before the
// items it frames. The "width:" and "height:" labels have ids so that code can swap the words,
// since a frame and its frame set may be measured in different directions. There is neither OK nor
// Cancel, and id 2 belongs to the title edit, so a generic dialog handler that closes on 2 must
// not serve this pane. Pixels is unit 0 here, as in kLineItems.
constexpr DialogItemTemplate kFramePaneItems[] = {
    {K::Label, -1, "&Source:", 7, 9, 44, 8},
    {K::Edit, kFramePaneSourceItem, "", 52, 7, 198, 12},
    {K::Label, -1, "&Frame title:", 7, 25, 44, 8},
    {K::Edit, kFramePaneTitleItem, "", 52, 23, 198, 12},
    {K::Group, -1, "Dimensions", 7, 41, 243, 46},
    {K::Label, -1, "Frame", 13, 53, 60, 8},
    {K::Label, -1, "Frameset", 133, 53, 60, 8},
    {K::Label, kFramePaneSizeLabel, "width:", 13, 68, 28, 8},
    {K::Edit, kFramePaneSizeItem, "", 42, 66, 30, 12},
    {K::Combo, kFramePaneUnitItem, "", 75, 66, 48, 50, 0, "Pixels\nPercent"},
    {K::Label, kFramePaneSetSizeLabel, "height:", 133, 68, 28, 8},
    {K::Edit, kFramePaneSetSizeItem, "", 162, 66, 30, 12},
    {K::Combo, kFramePaneSetUnitItem, "", 195, 66, 48, 50, 0, "Pixels\nPercent"},
    {K::Label, -1, "Margin &width:", 7, 97, 50, 8},
    {K::Edit, kFramePaneMarginWidthItem, "", 58, 95, 30, 12},
    {K::Label, -1, "Margin &height:", 100, 97, 52, 8},
    {K::Edit, kFramePaneMarginHeightItem, "", 153, 95, 30, 12},
    {K::Label, -1, "Show scroll&bars:", 7, 115, 58, 8},
    {K::Combo, kFramePaneScrollbarsItem, "", 66, 113, 50, 50, 0, "Auto\nYes\nNo"},
    {K::Check, kFramePaneResizableItem, "&Resizable frame", 133, 114, 80, 10},
};

// The version and build labels are empty until the program fills them in. The names and the Run
// and Pause buttons start at y 86, well below the last line of the upper part, which ends at 55,
// so the two parts can be shown separately. Run has the start id and Pause the stop id, although
// their texts differ from the names.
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

// The frame questions. The miniature items draw themselves.
constexpr DialogItemTemplate kSaveFrameItems[] = {
    {K::Label, kSaveFrameQuestionItem, "", 7, 7, 170, 16},
    {K::Custom, kSaveFrameThumbnailItem, "", 7, 27, 120, 90},
    {K::Button, kSaveFrameYesItem, "&Yes", 184, 7, 50, 14, kDialogItemDefault},
    {K::Button, kSaveFrameNoItem, "&No", 184, 24, 50, 14},
    {K::Button, kCancelItem, "&Cancel", 184, 41, 50, 14},
};

// A panel inside the file dialog, so it has no buttons and no caption. The miniature is 100 by 75
// here and 120 by 90 in kSaveFrameItems, both 4 to 3, so one painter can draw the frame set in
// either without distortion. It needs its own id there, because the painter is attached to an item
// by id.
constexpr DialogItemTemplate kSaveFramePanelItems[] = {
    {K::Label, -1, "Saving frame...", 7, 4, 120, 8},
    {K::Custom, kSaveFramePanelThumbnailItem, "", 7, 15, 100, 75},
};

// The only list of dialogs that lookups see: a new table above has no effect until it is entered
// here. The array's length is deduced, which requires each element to be written as a
// DialogTemplate. The items are held as a span, so the tables must have static lifetime, as
// namespace-scope constants do. Order does not matter to a lookup, but ids must be unique, or the
// later entry could never be found. Each help id repeats the template id.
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
    DialogTemplate{kPluginPropertiesDialog, "Plugin Properties", 301, 175, kPluginPropertiesDialog, kPluginItems},
    DialogTemplate{kDownloadFileDialog, "Download Remote File", 271, 61, kDownloadFileDialog, kDownloadFileItems},
    DialogTemplate{kDownloadStatsDialog, "Download Statistics", 248, 79, kDownloadStatsDialog, kDownloadStatsItems},
    DialogTemplate{kDownloadProgressDialog, "Downloading Remote File", 220, 74, kDownloadProgressDialog,
                   kDownloadProgressItems},
    DialogTemplate{kFindReplaceDialog, "Find/Replace", 241, 87, kFindReplaceDialog, kFindReplaceItems},
    DialogTemplate{kFtpSiteDialog, "Open FTP Site", 244, 78, kFtpSiteDialog, kFtpSiteItems},
    DialogTemplate{kRenameRemoteDialog, "Rename Remote File", 244, 45, kRenameRemoteDialog, kRenameRemoteItems},
    DialogTemplate{kLinkDialog, "Link", 251, 66, kLinkDialog, kLinkItems},
    DialogTemplate{kAnchorFilePanel, "", 240, 16, kAnchorFilePanel, kAnchorFileItems},
    DialogTemplate{kFrameLinkDialog, "Link", 251, 173, kFrameLinkDialog, kFrameLinkItems},
    DialogTemplate{kBaseTargetDialog, "Base Target", 251, 134, kBaseTargetDialog, kBaseTargetItems},
    DialogTemplate{kPagePropertiesDialog, "Page Properties", 304, 226, kPagePropertiesDialog, kPagePropertiesItems},
    DialogTemplate{kAboutDialog, "About Tolverin Quillet", 241, 178, kAboutDialog, kAboutItems},
    // The preferences sheet's pages.
    DialogTemplate{kPrefOutputPage, "Output", 248, 146, kPrefOutputPage, kPrefOutputItems},
    DialogTemplate{kPrefColorPage, "Syntax Color", 248, 146, kPrefColorPage, kPrefColorItems},
    DialogTemplate{kPrefGeneralPage, "General", 248, 146, kPrefGeneralPage, kPrefGeneralItems},
    DialogTemplate{kPrefImagesPage, "Images", 248, 146, kPrefImagesPage, kPrefImagesItems},
    DialogTemplate{kPrefNetworkPage, "Network", 248, 146, kPrefNetworkPage, kPrefNetworkItems},
    // The table settings.
    DialogTemplate{kNewTableDialog, "Table settings", 317, 136, kNewTableDialog, kNewTableItems},
    DialogTemplate{kTableSettingsPage, "Table", 258, 136, kTableSettingsPage, kTableSettingsItems},
    DialogTemplate{kCellSettingsPage, "Cells", 258, 136, kCellSettingsPage, kCellSettingsItems},
    DialogTemplate{kTablePaneDialog, "Table Properties", 276, 166, kTablePaneDialog, kTablePaneItems},
    DialogTemplate{kFramePropertiesDialog, "Frame Properties", 257, 132, kFramePropertiesDialog, kFramePaneItems},
    DialogTemplate{kPrefMappingsPage, "Folder mappings", 248, 146, kPrefMappingsPage, kPrefMappingsItems},
    // The frame questions.
    DialogTemplate{kSaveFrameDialog, "Quillet", 241, 124, kSaveFrameDialog, kSaveFrameItems},
    DialogTemplate{kSaveFramePanel, "", 240, 94, kSaveFramePanel, kSaveFramePanelItems},
};

}  // namespace

// A linear search, cheap for a few dozen entries looked up when a window opens. The pointer
// returned leads into the constant table, so it stays valid for the whole run and the caller must
// not free it.
const DialogTemplate* FindDialogTemplate(std::uint32_t id) {
    // The loop variable has to be a reference: with a copy, the address returned would point to a
    // local that is gone once the function ends.
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id) return &t;
    // Reached for an id without an entry, such as 331, so callers must test the result before
    // reading it.
    return nullptr;
}

// A view of the table itself, in its order and without a copy. Nothing is allocated and the view
// stays valid until the program ends, which suits code that walks through every dialog, for
// instance to check ids or sizes.
std::span<const DialogTemplate> AllDialogTemplates() { return kTemplates; }
