// The FTP window's small dialogs: Open FTP Site (316), which collects the
// connection settings for a new window or, under another caption, for a
// window whose connection failed, and Rename Remote File (310). They only
// exchange their fields; the callers act on the result. The password is
// shown masked and never dumped.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dialog.h"
#include "platform/ftp_pipe.h"

struct cConnectionInfo {
    std::string host;
    std::string directory;
    std::string user;
    std::string password;
    std::uint16_t value = 0;

    platform::FtpSettings Settings() const { return {host, directory, user, password}; }
    static cConnectionInfo From(const platform::FtpSettings& settings) {
        return {settings.host, settings.folder, settings.user, settings.password, 0};
    }
};

class cFtpSiteDlg final : private platform::DialogListener {
public:
    // From the Network preferences (the password from the keyring).
    cFtpSiteDlg();
    // From given settings, under a caption (empty: the template's).
    cFtpSiteDlg(const cConnectionInfo& info, const std::string& caption);

    void SetConnectionInfo(const cConnectionInfo& info);
    const cConnectionInfo& Info() const { return info_; }
    // kDialogOk with the fields read back, else kDialogCancel.
    int DoModal();

private:
    void OnDialogInit(platform::Dialog& dialog) override;
    void OnDialogNotice(platform::Dialog& dialog, std::int32_t id, int notice) override;
    void OnDialogHelp(platform::Dialog&) override {}
    void DoDataExchange(platform::Dialog& dialog, bool save);

    cConnectionInfo info_;
    std::string caption_;
};

class cRenameRemoteDlg final : private platform::DialogListener {
public:
    std::string oldName;
    std::string newName;
    int DoModal();

private:
    void OnDialogInit(platform::Dialog& dialog) override;
    void OnDialogNotice(platform::Dialog& dialog, std::int32_t id, int notice) override;
    void OnDialogHelp(platform::Dialog&) override {}
};
