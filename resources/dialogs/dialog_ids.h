// Dialog template ids and the control ids the dialogs' code names, shared by
// the templates and the dialog classes.
#pragma once
#include <cstdint>

// Standard buttons.
inline constexpr std::int32_t kOkItem = 1;
// Equals Win32's IDCANCEL, as kOkItem equals IDOK. Ids need to be unique only inside one window,
// so the same number may return in another: 2 is also the title edit of the Frame Properties pane.
// Code that handles Cancel by id must therefore know which dialog it serves.
inline constexpr std::int32_t kCancelItem = 2;

// Templates.
inline constexpr std::uint32_t kNoteDialog = 315;
// kTemplates gives each template a help id equal to its template id. Renumbering a dialog here
// thus moves its help context as well: 330 leads to 0x20000 + 330 = 131402, and the help file has
// to agree.
inline constexpr std::uint32_t kTextFieldPropertiesDialog = 330;
inline constexpr std::uint32_t kLinePropertiesDialog = 335;
inline constexpr std::uint32_t kSpacerPropertiesDialog = 337;
// Anchors, form markers, raw tags and scripts.
inline constexpr std::uint32_t kAnchorPropertiesDialog = 324;
inline constexpr std::uint32_t kFormPropertiesDialog = 326;
// Uses the same edit id as the Note dialog, kRawTextItem, so code that reads the raw text works
// for both templates unchanged.
inline constexpr std::uint32_t kHtmlTagDialog = 328;
inline constexpr std::uint32_t kScriptPropertiesDialog = 332;
inline constexpr std::uint32_t kImagePropertiesDialog = 329;
// Form fields' dialogs.
inline constexpr std::uint32_t kCheckBoxPropertiesDialog = 325;
// Built from the same item table as kCheckBoxPropertiesDialog. Only the caption, the id and the
// help id tell the two windows apart, and a change to kCheckItems shows in both.
inline constexpr std::uint32_t kRadioButtonPropertiesDialog = 334;
inline constexpr std::uint32_t kListPropertiesDialog = 336;
inline constexpr std::uint32_t kSubmitButtonPropertiesDialog = 338;
inline constexpr std::uint32_t kTextAreaPropertiesDialog = 339;
inline constexpr std::uint32_t kFindReplaceDialog = 309;

// Spins, each the buddy of the edit just before it.
inline constexpr std::int32_t kFirstSpinItem = 2031;
// The numbers do not follow the order on screen. In the text area dialog 2032 belongs to the width
// and 2031 to the height; on the Table page 2032 belongs to the rows and 2031 to the columns. Look
// up the pairing in the dialog's own table before setting a range by id.
inline constexpr std::int32_t kSecondSpinItem = 2032;
inline constexpr std::int32_t kThirdSpinItem = 2033;
inline constexpr std::int32_t kFourthSpinItem = 2034;
// Five spins are the most that one template holds: the image items and the table settings use all
// five ids, both with this one for the border width. A sixth spin in one window would need an id
// of its own.
inline constexpr std::int32_t kFifthSpinItem = 2035;

// Raw texts.
inline constexpr std::int32_t kRawTextItem = 2164;

// Anchors, form markers and scripts.
inline constexpr std::int32_t kAnchorNameItem = 2100;
inline constexpr std::int32_t kFormMethodItem = 2162;
inline constexpr std::int32_t kFormActionItem = 2163;
inline constexpr std::int32_t kScriptBrowseItem = 2191;
inline constexpr std::int32_t kScriptLocationItem = 2192;

// Images.
inline constexpr std::int32_t kImageBrowseItem = 2169;
inline constexpr std::int32_t kImageServerMapItem = 2170;
inline constexpr std::int32_t kImageAltItem = 2171;
inline constexpr std::int32_t kImageBorderItem = 2172;
inline constexpr std::int32_t kImageHeightItem = 2173;
inline constexpr std::int32_t kImageHSpaceItem = 2174;
inline constexpr std::int32_t kImageUrlItem = 2175;
inline constexpr std::int32_t kImageVSpaceItem = 2176;
inline constexpr std::int32_t kImageWidthItem = 2177;
inline constexpr std::int32_t kImageSubmitItem = 2178;
inline constexpr std::int32_t kImagePlainItem = 2179;
// A label with a real id, where most labels have -1, so that code can reach the text beside the
// alternate text edit as well as the edit itself.
inline constexpr std::int32_t kImageAltLabel = 2180;
// This and the original width are labels, not edits. They show the template's "0" until the
// program writes a number, and the user cannot change them.
inline constexpr std::int32_t kImageOriginalHeightItem = 2181;
inline constexpr std::int32_t kImageOriginalWidthItem = 2182;

// Plug-ins, movies and applets.
inline constexpr std::uint32_t kPluginPropertiesDialog = 333;
// No entry of kTemplates has the id 331, so FindDialogTemplate returns null for it and it cannot
// be used to open a window from a template.
inline constexpr std::uint32_t kAppletHelpDialog = 331;
inline constexpr std::int32_t kPluginBrowseItem = 2197;
inline constexpr std::int32_t kPluginHeightItem = 2198;
inline constexpr std::int32_t kPluginHSpaceItem = 2199;
inline constexpr std::int32_t kPluginLocationItem = 2200;
inline constexpr std::int32_t kPluginNameItem = 2201;
inline constexpr std::int32_t kPluginVSpaceItem = 2202;
inline constexpr std::int32_t kPluginWidthItem = 2203;
inline constexpr std::int32_t kPluginParamsGridItem = 2204;

// Form fields.
inline constexpr std::int32_t kFieldNameItem = 2160;
// Present only in the check box and radio button items, while kFieldNameItem is in every form
// field table. Code shared by the field dialogs can count on the name edit but not on this one.
inline constexpr std::int32_t kFieldValueItem = 2161;
inline constexpr std::int32_t kFieldHiddenItem = 2165;
inline constexpr std::int32_t kFieldPasswordItem = 2166;
inline constexpr std::int32_t kFieldMaxLengthItem = 2167;
inline constexpr std::int32_t kFieldDisplayWidthItem = 2168;
inline constexpr std::int32_t kListMultipleItem = 2226;
inline constexpr std::int32_t kListVisibleItem = 2228;
inline constexpr std::int32_t kAreaHeightItem = 2243;
inline constexpr std::int32_t kAreaWidthItem = 2244;

// Rules.
inline constexpr std::int32_t kRuleShadeItem = 2213;
inline constexpr std::int32_t kRuleAlignItem = 2214;
inline constexpr std::int32_t kRuleWidthUnitItem = 2215;
inline constexpr std::int32_t kRuleHeightItem = 2216;
inline constexpr std::int32_t kRuleWidthItem = 2217;

// Spacers.
inline constexpr std::int32_t kSpacerSizeItem = 2223;
inline constexpr std::int32_t kSpacerHorizontalItem = 2224;
inline constexpr std::int32_t kSpacerVerticalItem = 2225;

// Downloads: the Download Remote File, Download Statistics and progress
// dialogs.
inline constexpr std::uint32_t kDownloadFileDialog = 307;
inline constexpr std::uint32_t kDownloadStatsDialog = 308;
inline constexpr std::uint32_t kDownloadProgressDialog = 350;
inline constexpr std::int32_t kDownloadUrlItem = 2150;
inline constexpr std::int32_t kModemSpeedItem = 2124;
inline constexpr std::int32_t kTotalBarItem = 2194;
// In the bars, minutes, seconds and kilobytes the ids run total, frame, object, so one offset
// selects a row: 1 is the frame in 2195, 2233, 2237 and 2240. The template lists the rows as
// total, object, frame, so a position on screen is not this offset.
inline constexpr std::int32_t kFrameBarItem = 2195;
inline constexpr std::int32_t kObjectBarItem = 2196;
inline constexpr std::int32_t kTotalMinutesItem = 2232;
inline constexpr std::int32_t kFrameMinutesItem = 2233;
inline constexpr std::int32_t kObjectMinutesItem = 2234;
inline constexpr std::int32_t kTotalSecondsItem = 2236;
inline constexpr std::int32_t kFrameSecondsItem = 2237;
inline constexpr std::int32_t kObjectSecondsItem = 2238;
inline constexpr std::int32_t kTotalKilobytesItem = 2239;
inline constexpr std::int32_t kFrameKilobytesItem = 2240;
inline constexpr std::int32_t kObjectKilobytesItem = 2241;
// The "min" labels fall outside the row offsets used by the values: 500 for the total, 501 for the
// object and 203 for the frame. They have to be named one by one.
inline constexpr std::int32_t kTotalMinLabel = 500;
inline constexpr std::int32_t kObjectMinLabel = 501;
// With the next three labels and the frame's bar and values, every item of the frame row has an
// id. The whole row can thus be hidden or shown, which the other two rows do not allow because
// some of their labels are -1.
inline constexpr std::int32_t kFrameRowLabel = 201;
inline constexpr std::int32_t kFrameKLabel = 202;
inline constexpr std::int32_t kFrameMinLabel = 203;
inline constexpr std::int32_t kFrameSecLabel = 204;
// The progress dialog's Cancel button does not use kCancelItem. A handler that waits only for id 2
// would miss a click on it.
inline constexpr std::int32_t kProgressCancelItem = 2260;
inline constexpr std::int32_t kProgressBarItem = 2261;
inline constexpr std::int32_t kProgressTextItem = 2262;
inline constexpr std::int32_t kProgressNoteItem = 2263;
inline constexpr std::int32_t kProgressBusyItem = 2264;
// Find/Replace.
inline constexpr std::int32_t kFindReplaceButtonItem = 2153;
// Together with kFindReplaceButtonItem this covers two of the three actions. The Find button has
// no id here because its template item uses kOkItem.
inline constexpr std::int32_t kFindReplaceAllItem = 2154;
inline constexpr std::int32_t kFindMatchCaseItem = 2155;
inline constexpr std::int32_t kFindWholeWordsItem = 2156;
inline constexpr std::int32_t kFindWrapItem = 2157;
inline constexpr std::int32_t kFindWhatItem = 2158;
inline constexpr std::int32_t kFindReplaceWithItem = 2159;

// Help contexts are this plus the dialog's help id.
inline constexpr std::uint32_t kDialogHelpBase = 0x20000;

// The FTP dialogs.
inline constexpr std::uint32_t kRenameRemoteDialog = 310;
inline constexpr std::uint32_t kFtpSiteDialog = 316;
// The four FTP edits have the same numbers as their counterparts on the Network page: folder 2140,
// host 2143, password 2149, user 2152. The two sets live in different windows, so they do not
// clash, but changing one constant leaves its twin behind.
inline constexpr std::int32_t kFtpFolderItem = 2140;
inline constexpr std::int32_t kFtpHostItem = 2143;
inline constexpr std::int32_t kRenameNewNameItem = 2146;
inline constexpr std::int32_t kRenameOldNameItem = 2148;
inline constexpr std::int32_t kFtpPasswordItem = 2149;
inline constexpr std::int32_t kFtpUserItem = 2152;

// The preferences sheet's pages.
inline constexpr std::uint32_t kPrefOutputPage = 317;
inline constexpr std::uint32_t kPrefColorPage = 318;
inline constexpr std::uint32_t kPrefGeneralPage = 319;
inline constexpr std::uint32_t kPrefImagesPage = 320;
inline constexpr std::uint32_t kPrefMappingsPage = 321;
inline constexpr std::uint32_t kPrefNetworkPage = 322;
// kPrefColorItems forms the other four ids by adding 1 to 4 to this base, so the block must stay
// contiguous. The next number, 2005, is already kCellColorItem in another window.
inline constexpr std::int32_t kPrefPlainColorItem = 2000;  // to 2004, one per syntax colour
inline constexpr std::int32_t kPrefImageBrowseItem = 2112;
inline constexpr std::int32_t kPrefLocalFolderItem = 2113;
// Revert and kPrefDefaultsItem appear on all six pages with the same ids, so one handler can serve
// them if it also knows the page that sent the click.
inline constexpr std::int32_t kPrefRevertItem = 2114;
inline constexpr std::int32_t kPrefDefaultsItem = 2115;
inline constexpr std::int32_t kPrefVisibleAnchorItem = 2116;
inline constexpr std::int32_t kPrefGenTimeItem = 2117;
inline constexpr std::int32_t kPrefOnlyPagesItem = 2118;
inline constexpr std::int32_t kPrefPadCellsItem = 2119;
inline constexpr std::int32_t kPrefGenAuthorItem = 2120;
inline constexpr std::int32_t kPrefGenAppNameItem = 2121;
inline constexpr std::int32_t kPrefPreviewJavaItem = 2122;
inline constexpr std::int32_t kPrefLineSepItem = 2123;
inline constexpr std::int32_t kPrefAuthorItem = 2139;
inline constexpr std::int32_t kPrefFtpFolderItem = 2140;
inline constexpr std::int32_t kPrefExtensionItem = 2141;
inline constexpr std::int32_t kPrefFtpHostItem = 2143;
inline constexpr std::int32_t kPrefImageFolderItem = 2144;
inline constexpr std::int32_t kPrefFtpPasswordItem = 2149;
inline constexpr std::int32_t kPrefFtpUserItem = 2152;
inline constexpr std::int32_t kPrefMappingsGridItem = 2193;
inline constexpr std::int32_t kPrefMapCernItem = 2208;
// The ids of the two radio groups interleave: this one and 2211 choose the folder, 2208 and 2210
// the map format. Setting a group by an id range, such as 2209 to 2211, would also touch
// kPrefMapNcsaItem.
inline constexpr std::int32_t kPrefImageFolderRadio = 2209;
inline constexpr std::int32_t kPrefMapNcsaItem = 2210;
inline constexpr std::int32_t kPrefSameFolderRadio = 2211;
inline constexpr std::int32_t kPrefReturnItem = 2249;

// The Link dialog and the file dialog's anchor panel.
inline constexpr std::uint32_t kAnchorFilePanel = 301;
inline constexpr std::uint32_t kLinkDialog = 313;
inline constexpr std::int32_t kLinkBrowseItem = 2101;
// Used by three templates: both Link dialogs, where the list is sorted and starts empty, and the
// file dialog's anchor panel, where it is unsorted and starts with "None".
inline constexpr std::int32_t kLinkAnchorItem = 2102;
inline constexpr std::int32_t kLinkUrlItem = 2103;
inline constexpr std::int32_t kLinkAnchorLabel = 2111;
// The Link dialog of a frame (312) and the Base Target dialog (302): the
// target radios, and the event each radio's click sends.
inline constexpr std::uint32_t kFrameLinkDialog = 312;
inline constexpr std::uint32_t kBaseTargetDialog = 302;
// An event number, not an item: no template contains 2105. It must stay distinct from the item ids
// so that a receiver can tell it from a control's own message.
inline constexpr std::int32_t kTargetRadioEvent = 2105;
inline constexpr std::int32_t kTargetDefaultRadio = 2106;
// The radio ids are not in the order of the target codes. Subtracting kTargetDefaultRadio gives 1
// for this radio, yet it is the last of the five in the template, at position 4. Convert with an
// explicit table or switch, not by arithmetic.
inline constexpr std::int32_t kTargetParentRadio = 2107;
inline constexpr std::int32_t kTargetSelfRadio = 2108;
inline constexpr std::int32_t kTargetBlankRadio = 2109;
inline constexpr std::int32_t kTargetTopRadio = 2110;

// Page Properties.
inline constexpr std::uint32_t kPagePropertiesDialog = 306;
inline constexpr std::int32_t kPagePreviewItem = 2125;
inline constexpr std::int32_t kPageApplyItem = 2126;
// Shares its place in the template with kPageBaseTargetItem, both at (66, 179). Only one of them
// can be visible at a time without covering the other.
inline constexpr std::int32_t kPageBaseTargetButton = 2127;
inline constexpr std::int32_t kPageImageCheck = 2128;
inline constexpr std::int32_t kPageTextColorItem = 2129;
inline constexpr std::int32_t kPageActiveColorItem = 2130;
inline constexpr std::int32_t kPageBackColorItem = 2131;
inline constexpr std::int32_t kPageLinkColorItem = 2132;
inline constexpr std::int32_t kPageVisitedColorItem = 2133;
inline constexpr std::int32_t kPageBaseTargetItem = 2134;
inline constexpr std::int32_t kPageLanguageItem = 2135;
inline constexpr std::int32_t kPageBaseUrlItem = 2136;
inline constexpr std::int32_t kPageTitleItem = 2137;
inline constexpr std::int32_t kPageBaseTargetLabel = 2138;
inline constexpr std::int32_t kPageImageButton = 2256;
// The Frame Properties pane. Its frame-title edit has id 2, which here is
// no Cancel button.
inline constexpr std::uint32_t kFramePropertiesDialog = 327;
inline constexpr std::int32_t kFramePaneTitleItem = 2;
inline constexpr std::int32_t kFramePaneSizeLabel = 3;
inline constexpr std::int32_t kFramePaneSizeItem = 4;
inline constexpr std::int32_t kFramePaneUnitItem = 5;
// The frame set's label, edit and unit are the frame's three ids plus 4: 3, 4, 5 become 7, 8, 9.
inline constexpr std::int32_t kFramePaneSetSizeLabel = 7;
inline constexpr std::int32_t kFramePaneSetSizeItem = 8;
inline constexpr std::int32_t kFramePaneSetUnitItem = 9;
inline constexpr std::int32_t kFramePaneMarginWidthItem = 10;
inline constexpr std::int32_t kFramePaneMarginHeightItem = 11;
inline constexpr std::int32_t kFramePaneScrollbarsItem = 12;
inline constexpr std::int32_t kFramePaneResizableItem = 13;
inline constexpr std::int32_t kFramePaneSourceItem = 15;
// The table settings: the new-table dialog, the Table Properties pane and
// its two pages (Table, Cells).
inline constexpr std::uint32_t kCellSettingsPage = 340;
inline constexpr std::uint32_t kNewTableDialog = 341;
// The new-table dialog contains the same items with the same ids, so code that fills or reads the
// settings can work on either window.
inline constexpr std::uint32_t kTableSettingsPage = 342;
inline constexpr std::uint32_t kTablePaneDialog = 343;
inline constexpr std::int32_t kTableColorItem = 2020;
inline constexpr std::int32_t kTableCaptionItem = 2021;
inline constexpr std::int32_t kTableHeightUnitItem = 2022;
inline constexpr std::int32_t kTableWidthUnitItem = 2023;
inline constexpr std::int32_t kTableBorderItem = 2024;
inline constexpr std::int32_t kTablePaddingItem = 2025;
inline constexpr std::int32_t kTableSpacingItem = 2026;
inline constexpr std::int32_t kTableColumnsItem = 2027;
inline constexpr std::int32_t kTableHeightItem = 2028;
inline constexpr std::int32_t kTableRowsItem = 2029;
inline constexpr std::int32_t kTableWidthItem = 2030;
inline constexpr std::int32_t kCellColorItem = 2005;
inline constexpr std::int32_t kCellHeaderItem = 2006;
inline constexpr std::int32_t kCellWrapItem = 2007;
inline constexpr std::int32_t kCellWidthUnitItem = 2008;
inline constexpr std::int32_t kCellHeightUnitItem = 2009;
inline constexpr std::int32_t kCellVAlignItem = 2010;
inline constexpr std::int32_t kCellWidthItem = 2011;
inline constexpr std::int32_t kCellHeightItem = 2012;
inline constexpr std::int32_t kCellColSpanItem = 2013;
inline constexpr std::int32_t kCellRowSpanItem = 2014;
inline constexpr std::int32_t kTablePaneTabsItem = 2245;
// The pane's events: its pages shown, and OK of the new-table dialog.
inline constexpr std::uint32_t kCellsPageEvent = 2246;
// Distinct from kOkItem, which is the button inside the new-table dialog. None of the three event
// numbers, 2246 to 2248, is used by an item.
inline constexpr std::uint32_t kNewTableOkEvent = 2247;
inline constexpr std::uint32_t kTablePageEvent = 2248;
// The About box.
inline constexpr std::uint32_t kAboutDialog = 100;
inline constexpr std::int32_t kAboutNamesItem = 888;
inline constexpr std::int32_t kAboutDetailsItem = 1001;
inline constexpr std::int32_t kAboutStopItem = 1002;
inline constexpr std::int32_t kAboutStartItem = 1003;
inline constexpr std::int32_t kAboutVersionItem = 1005;
inline constexpr std::int32_t kAboutBuildItem = 1006;
inline constexpr std::int32_t kAboutScrollerItem = 432;

// The frame questions: whether to save a changed frame (551, its buttons
// give their own ids) and the panel of the file dialog that names it
// (349); each shows the frame set's miniature.
inline constexpr std::uint32_t kSaveFrameDialog = 551;
// Yes and No equal Win32's IDYES and IDNO. The number 7 also names a label in the Frame Properties
// pane, which is a different window.
inline constexpr std::int32_t kSaveFrameYesItem = 6;
inline constexpr std::int32_t kSaveFrameNoItem = 7;
inline constexpr std::int32_t kSaveFrameQuestionItem = 3001;
inline constexpr std::int32_t kSaveFrameThumbnailItem = 3003;
inline constexpr std::uint32_t kSaveFramePanel = 349;
inline constexpr std::int32_t kSaveFramePanelThumbnailItem = 2259;
// The frame picker's control, and the event it sends its dialog when a
// frame was picked.
inline constexpr std::int32_t kFramePickerItem = 2104;
