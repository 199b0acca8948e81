/*
 * Runs two modal dialogs that edit a few strings and report OK or cancel. Each DoModal builds its
 * dialog from a template, with the object itself as listener; the init callback fills the items
 * from the members, and the notice callback copies them back only on OK. After a cancel the
 * members therefore still hold what they held before.
 */
#include "sites/ftp_dialogs.h"

#include "app/application.h"
#include "app/preferences.h"
#include "resources/dialogs/dialog_ids.h"

namespace {

// Takes a length-prefixed string: byte 0 is the count, so {3, 'f', 't', 'p'} gives "ftp". No
// terminator is needed, and a count of 0 gives an empty string.
std::string FromPString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

}  // namespace

cFtpSiteDlg::cFtpSiteDlg() {
    // Without preferences the four fields stay empty and the dialog opens blank.
    if (const cPreferences* prefs = GetAppPreferences()) {
        const cPreferences::Network& net = prefs->GetNetwork();
        info_.host = FromPString(net.host);
        info_.directory = FromPString(net.folder);
        info_.user = FromPString(net.user);
        info_.password = FromPString(net.password);
    }
    info_.value = 0;
}

cFtpSiteDlg::cFtpSiteDlg(const cConnectionInfo& info, const std::string& caption) : caption_(caption) {
    SetConnectionInfo(info);
}

void cFtpSiteDlg::SetConnectionInfo(const cConnectionInfo& info) {
    info_ = info;
    // The value passed in is not carried over.
    info_.value = 0;
}

int cFtpSiteDlg::DoModal() {
    const DialogTemplate* source = FindDialogTemplate(kFtpSiteDialog);
    if (!source) return platform::kDialogCancel;
    platform::Dialog dialog(*source, *this);
    if (!caption_.empty()) dialog.SetTitle(caption_);
    return dialog.RunModal();
}

// One table of item ids and member pointers serves both directions, so a new field needs just one
// more row.
void cFtpSiteDlg::DoDataExchange(platform::Dialog& dialog, bool save) {
    struct Field {
        std::int32_t id;
        std::string cConnectionInfo::*member;
    };
    static const Field kFields[] = {{kFtpHostItem, &cConnectionInfo::host},
                                    {kFtpFolderItem, &cConnectionInfo::directory},
                                    {kFtpUserItem, &cConnectionInfo::user},
                                    {kFtpPasswordItem, &cConnectionInfo::password}};
    for (const Field& f : kFields) {
        if (save) info_.*f.member = dialog.ItemText(f.id);
        else dialog.SetItemText(f.id, info_.*f.member);
    }
}

void cFtpSiteDlg::OnDialogInit(platform::Dialog& dialog) { DoDataExchange(dialog, false); }

void cFtpSiteDlg::OnDialogNotice(platform::Dialog& dialog, std::int32_t id, int notice) {
    if (notice != platform::kNoticeClicked) return;
    if (id == kOkItem) {
        // The items are read before End, while the dialog is still running.
        DoDataExchange(dialog, true);
        dialog.End(platform::kDialogOk);
    } else if (id == kCancelItem) {
        dialog.End(platform::kDialogCancel);
    }
}

int cRenameRemoteDlg::DoModal() {
    const DialogTemplate* source = FindDialogTemplate(kRenameRemoteDialog);
    if (!source) return platform::kDialogCancel;
    platform::Dialog dialog(*source, *this);
    return dialog.RunModal();
}

void cRenameRemoteDlg::OnDialogInit(platform::Dialog& dialog) {
    dialog.SetItemText(kRenameOldNameItem, oldName);
    dialog.SetItemText(kRenameNewNameItem, newName);
}

void cRenameRemoteDlg::OnDialogNotice(platform::Dialog& dialog, std::int32_t id, int notice) {
    if (notice != platform::kNoticeClicked) return;
    if (id == kOkItem) {
        // The old name is read back too, so an edit to it reaches the caller.
        oldName = dialog.ItemText(kRenameOldNameItem);
        newName = dialog.ItemText(kRenameNewNameItem);
        dialog.End(platform::kDialogOk);
    } else if (id == kCancelItem) {
        dialog.End(platform::kDialogCancel);
    }
}
