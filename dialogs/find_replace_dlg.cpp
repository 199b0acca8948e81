/*
 * Moves the find texts and options between the dialog's controls and the program's find settings,
 * then passes the chosen command to a page view. The controls are filled when the dialog opens; OK
 * and the two replace buttons all end in OnItem, which saves, closes and issues the command in
 * that order. The view receives just the command id and a zero, so the texts reach it through the
 * settings. SetView has to come before Run, because the opening step checks whether the view is
 * read-only.
 */
#include "dialogs/find_replace_dlg.h"

#include <algorithm>
#include <vector>

#include "resources/dialogs/dialog_ids.h"
#include "views/find_settings.h"
#include "views/page_view.h"

namespace {

enum : std::uint32_t { kFindCommand = 26842, kReplaceCommand = 26844, kReplaceAllCommand = 26845 };

// The settings' texts are shown as length-prefixed strings, whose one count byte reaches 255. An
// edit holding 300 bytes is therefore read as 255.
constexpr std::int32_t kMostTextBytes = 255;

}  // namespace

cFindReplaceDlg::cFindReplaceDlg(std::uint32_t templateId) : cItemDlg(templateId) {}

void cFindReplaceDlg::OnInitDialog() {
    cItemDlg::OnInitDialog();
    // A read-only view can still be searched, so just the replacement edit and its two buttons are
    // switched off.
    if (view_ && view_->IsReadOnly()) {
        EnableItem(kFindReplaceButtonItem, false);
        EnableItem(kFindReplaceAllItem, false);
        EnableItem(kFindReplaceWithItem, false);
    }
    const cFindSettings* settings = GetFindSettings();
    if (!settings) return;
    if (settings->FindText()) SetItemPString(kFindWhatItem, settings->FindText());
    if (settings->ReplaceText()) SetItemPString(kFindReplaceWithItem, settings->ReplaceText());
    SetItemCheck(kFindMatchCaseItem, settings->matchCase != 0);
    SetItemCheck(kFindWholeWordsItem, settings->wholeWords != 0);
    SetItemCheck(kFindWrapItem, settings->wrapAround != 0);
}

void cFindReplaceDlg::SaveSettings() {
    cFindSettings* settings = GetFindSettings();
    if (!settings) return;
    auto read = [this](std::uint32_t id) {
        // A negative length counts as 0, and an empty buffer skips the read.
        std::vector<char> bytes(static_cast<std::size_t>(
            std::clamp(GetItemTextLength(id), 0, kMostTextBytes)));
        if (!bytes.empty()) GetItemText(id, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return bytes;
    };
    const std::vector<char> find = read(kFindWhatItem);
    const std::vector<char> replacement = read(kFindReplaceWithItem);
    // An empty edit stores an empty text, never none.
    static const unsigned char kEmpty[1] = {0};
    // data() of an empty vector may be null, so a zero length is paired with a real pointer.
    auto bytes = [](const std::vector<char>& text) {
        return text.empty() ? kEmpty : reinterpret_cast<const unsigned char*>(text.data());
    };
    // Without memory the old texts stay, which a later search shows.
    static_cast<void>(settings->SetFindText(bytes(find), static_cast<std::int32_t>(find.size())));
    static_cast<void>(settings->SetReplaceText(bytes(replacement), static_cast<std::int32_t>(replacement.size())));
    settings->matchCase = IsItemChecked(kFindMatchCaseItem) ? 1 : 0;
    settings->wholeWords = IsItemChecked(kFindWholeWordsItem) ? 1 : 0;
    settings->wrapAround = IsItemChecked(kFindWrapItem) ? 1 : 0;
}

void cFindReplaceDlg::OnItem(std::uint32_t id, void*) {
    if (id != kFindCommand && id != kReplaceCommand && id != kReplaceAllCommand) return;
    // The controls are read while the dialog is still open, and the command runs after it has
    // ended, with the new settings in place.
    SaveSettings();
    EndOK();
    if (view_) static_cast<void>(view_->DoCommand(id, 0));  // the view knows all three
}

cFindReplaceItemsDlg::cFindReplaceItemsDlg() : cFindReplaceDlg(kFindReplaceDialog) {}

void cFindReplaceItemsDlg::OnOK() {
    cWinDlg::OnOK();
    // OK stands for Find.
    OnItem(kFindCommand, this);
}

void cFindReplaceItemsDlg::OnNotice(std::int32_t id, int notice) {
    if (notice == platform::kNoticeClicked && id == kFindReplaceButtonItem) OnItem(kReplaceCommand, this);
    else if (notice == platform::kNoticeClicked && id == kFindReplaceAllItem) OnItem(kReplaceAllCommand, this);
    else cFindReplaceDlg::OnNotice(id, notice);
}

void RunFindReplaceDialog(PPageView& view) {
    cFindReplaceItemsDlg dialog;
    dialog.SetView(&view);
    static_cast<void>(dialog.Run());  // the buttons did their work before the run ended
}
