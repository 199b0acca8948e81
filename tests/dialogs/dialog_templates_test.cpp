// Every template: ids unique, the ids the code names present, spins after
// the edits they write to, items inside the dialog and labels that fit.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <set>
#include <string>

#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

namespace {

struct Named {
    std::uint32_t dialog;
    std::vector<std::int32_t> ids;
};

// What the dialogs' code reads and writes in each template.
const Named kNamed[] = {
    {kNoteDialog, {kRawTextItem}},
    {kTextFieldPropertiesDialog,
     {kFieldNameItem, kFieldDisplayWidthItem, kFieldMaxLengthItem, kFieldHiddenItem, kFieldPasswordItem,
      kFirstSpinItem, kSecondSpinItem}},
    {kLinePropertiesDialog,
     {kRuleWidthItem, kRuleWidthUnitItem, kRuleHeightItem, kRuleAlignItem, kRuleShadeItem, kFirstSpinItem,
      kSecondSpinItem}},
    {kSpacerPropertiesDialog, {kSpacerHorizontalItem, kSpacerVerticalItem, kSpacerSizeItem, kFirstSpinItem}},
    {kCheckBoxPropertiesDialog, {kFieldNameItem, kFieldValueItem}},
    {kRadioButtonPropertiesDialog, {kFieldNameItem, kFieldValueItem}},
    {kListPropertiesDialog, {kFieldNameItem, kListVisibleItem, kListMultipleItem, kFirstSpinItem}},
    {kSubmitButtonPropertiesDialog, {kFieldNameItem}},
    {kTextAreaPropertiesDialog, {kFieldNameItem, kAreaWidthItem, kAreaHeightItem, kFirstSpinItem, kSecondSpinItem}},
};

std::string Shown(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p)
        if (*p != '&') out += *p;
    return out;
}

}  // namespace

TEST(DialogTemplates, AreConsistent) {
    ASSERT_FALSE(AllDialogTemplates().empty());
    int bx = 0, h = 0;
    platform::DialogUnitScale(bx, h);
    ASSERT_GT(bx, 0);
    QFont font("Liberation Sans");
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    std::set<std::uint32_t> dialogs;
    for (const DialogTemplate& t : AllDialogTemplates()) {
        SCOPED_TRACE(t.caption);
        EXPECT_TRUE(dialogs.insert(t.id).second);
        EXPECT_EQ(FindDialogTemplate(t.id), &t);
        std::set<std::int32_t> ids;
        std::int32_t lastKind = -1;
        for (const DialogItemTemplate& item : t.items) {
            SCOPED_TRACE(item.id);
            if (item.id >= 0) {
                EXPECT_TRUE(ids.insert(item.id).second) << "duplicate id";
            }
            if (item.kind == DialogItemKind::Spin) {
                EXPECT_EQ(lastKind, static_cast<std::int32_t>(DialogItemKind::Edit)) << "spin without its edit";
            }
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            EXPECT_LE(item.x + item.cx, t.cx);
            if (item.kind != DialogItemKind::Combo) {
                EXPECT_LE(item.y + item.cy, t.cy);
            }
            if (item.kind == DialogItemKind::Label || item.kind == DialogItemKind::Check ||
                item.kind == DialogItemKind::Radio) {
                const int room = item.cx * bx / 4 - (item.kind == DialogItemKind::Label ? 0 : 18);
                EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(Shown(item.text).c_str())), room)
                    << item.text;
            }
            lastKind = static_cast<std::int32_t>(item.kind);
        }
        // Something closes it: OK or Cancel, or the progress window's own
        // Cancel; the preferences pages close with their sheet.
        // The Table Properties pane and its pages close with their frame.
        const bool sheetPage = (t.id >= kPrefOutputPage && t.id <= kPrefNetworkPage) ||
                               (t.id >= kCellSettingsPage && t.id <= kTablePaneDialog && t.id != kNewTableDialog);
        // Closes with its file dialog.
        const bool filePanel = t.id == kAnchorFilePanel || t.id == kSaveFramePanel;
        // The Frame Properties pane closes with its frame; its id 2 is an edit.
        if (t.id == kFramePropertiesDialog) continue;
        EXPECT_TRUE(sheetPage || filePanel || ids.count(kOkItem) || ids.count(kCancelItem) || ids.count(kProgressCancelItem));
        for (const Named& named : kNamed) {
            if (named.dialog != t.id) continue;
            for (std::int32_t id : named.ids) {
                EXPECT_TRUE(ids.count(id)) << "missing " << id;
            }
        }
    }
    for (const Named& named : kNamed) EXPECT_TRUE(FindDialogTemplate(named.dialog)) << named.dialog;
}
