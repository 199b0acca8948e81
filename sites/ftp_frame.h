// The FTP site window: one server's folders on the left, the selected
// folder's entries on the right, a toolbar, a folder bar and a status bar.
// The folder tree lists through a connection of its own; the window's own
// pipe carries downloads, uploads and deletions (queued tasks) and single
// requests (make, rename, delete). Both report through the window's event
// sink (ftp_events.h). Every Open FTP Site makes a new window; the window
// is not kept in the workspace.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/vector_frame.h"
#include "platform/busy_animation.h"
#include "platform/ftp_pipe.h"
#include "platform/ftp_window.h"
#include "sites/ftp_dialogs.h"
#include "sites/ftp_events.h"

inline constexpr std::uint32_t kFtpFrameResource = 558;
inline constexpr std::uint32_t kFtpToolbar = 530;
inline constexpr std::uint32_t kFtpContextMenu = 551;
inline constexpr std::uint32_t kFtpSharedMenu = 555;
inline constexpr std::uint32_t kOpenFtpSiteCommand = 25778;
inline constexpr std::uint32_t kFtpListActivated = 0x1402;

enum FtpCommand : std::uint32_t {
    kFtpCancelCommand = 27113,
    kFtpDeleteCommand = 27114,
    kFtpDownloadCommand = 27115,
    kFtpNewFolderCommand = 27116,
    kFtpPublishCommand = 27117,
    kFtpRefreshCommand = 27118,
    kFtpRenameCommand = 27119,
    kFtpSetRootCommand = 27120,
    kFtpCutCommand = 57635,
};

class cFtpFrame : public CVectorFrame, public cFtpEventTarget {
public:
    cFtpFrame(platform::MainWindow& main, const cConnectionInfo& info);
    ~cFtpFrame() override;

    // The window, its panes, and the connections; false when it cannot be had.
    bool CreateFtp();

    bool ReservedFlagA() override { return true; }
    bool Match(const StateRecord*, std::uint32_t) override { return false; }
    const platform::CommandMap* GetCommandMap() const override;

    // cFtpEventTarget
    void OnRefresh() override;
    void UpdateFolderBar() override;
    void StartBusy() override;
    void StopBusy() override;
    void SetStatusText(const std::string& text) override;
    void ShowSystemError(std::uint32_t error) override;
    void ExclamationBeep() override;
    void Reconnect(platform::FtpPipe* source) override;
    bool IsOwnPipe(const platform::FtpPipe& source) const override { return pipe_ && &source == pipe_.get(); }
    void TreeUrl(std::string& server, std::string& folder) const override;
    void PipeUrl(std::string& server, std::string& folder) const override;

    // The commands.
    void OnCancel();
    void OnDelete();
    void OnDownload();
    void OnNewFolder();
    void OnPublish();
    void OnRename();
    void OnSetRoot();
    void OnListActivated(int row);
    bool CanRename() const;
    // A new command: an old failure no longer needs to stay in view.
    void ForgetFailure() { failureText_.clear(); }

    platform::RemoteFolderTree& Tree() { return tree_; }
    platform::RemoteFileList& List() { return list_; }
    platform::FtpPanes& Panes() { return panes_; }
    platform::FtpPipe* Pipe() { return pipe_.get(); }
    bool AnimationRunning() const { return animation_ && animation_->Running(); }
    // Nothing running, waiting or undelivered on either connection.
    bool ConnectionsIdle() const;

protected:
    void OnClose() override;

private:
    class Sink final : public platform::FtpSink {
    public:
        explicit Sink(cFtpFrame& frame) : frame_(frame) {}
        void OnPipeEvent(platform::FtpPipe& source, const platform::FtpEvent& event) override;

    private:
        cFtpFrame& frame_;
    };

    platform::FtpPanes panes_;
    platform::RemoteFolderTree tree_;
    platform::RemoteFileList list_;
    std::unique_ptr<platform::FtpPipe> pipe_;
    cConnectionInfo info_;  // until the window is made
    std::unique_ptr<platform::BusyAnimation> animation_;
    int waitLevels_ = 0;
    // The last failure of the user's latest command: the re-listing that
    // follows does not wipe it from the status bar.
    std::string failureText_;
    Sink sink_{*this};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The registry's factory: the record is the connection description.
IRegisteredWindow* CreateFtpSiteWindow(const StateRecord* record, std::uint32_t flags);
void RegisterFtpSiteWindowClass(IWindowRegistry& registry);
// The record CreateFtpSiteWindow takes (kept in memory only).
StateRecord PackConnectionInfo(const cConnectionInfo& info);
bool UnpackConnectionInfo(const StateRecord& record, cConnectionInfo& info);

// File > Open FTP Site...
void RunOpenFtpSite();

// The topmost FTP window, or none.
cFtpFrame* TopmostFtpFrame();
