// The FTP window's event sink: each event of its pipe or of its folder
// tree's connection becomes a status text and moves the window's busy,
// transfer and refresh flags, its pending request and its busy animation.
// The window is reached through cFtpEventTarget, so that the tables run on
// a fake window as on the real one.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ftp_pipe.h"

class cFtpEventTarget {
public:
    virtual ~cFtpEventTarget() = default;

    // Re-lists the tree: busy set, refresh-after-transfer cleared.
    virtual void OnRefresh() = 0;
    virtual void UpdateFolderBar() = 0;
    virtual void StartBusy() = 0;
    virtual void StopBusy() = 0;
    // Pane 1 of the status bar, repainted at once.
    virtual void SetStatusText(const std::string& text) = 0;
    // The system-error box for an errno.
    virtual void ShowSystemError(std::uint32_t error) = 0;
    virtual void ExclamationBeep() = 0;
    // The connection failed: ask for new settings, or close.
    virtual void Reconnect(platform::FtpPipe* source) = 0;
    // Whether the source is the window's own pipe (else the tree's).
    virtual bool IsOwnPipe(const platform::FtpPipe& source) const = 0;
    // The tree's connected URL as its two parts ("ftp://host", "/folder").
    virtual void TreeUrl(std::string& server, std::string& folder) const = 0;
    // The own pipe's host and login folder.
    virtual void PipeUrl(std::string& server, std::string& folder) const = 0;

    bool busy = true;
    bool transfer = false;
    bool refreshAfterTransfer = false;
    std::uint32_t pendingRequest = 0;

    bool Idle() const { return !busy && !transfer && pendingRequest < 2; }
};

// The text of message `id` with %1 and %2 put in (an empty %2 is left out).
std::string FormatFtpMessage(std::uint32_t id, const std::string& first, const std::string& second = {});

// What the status text of an event is (empty: none) — the table alone.
std::string FtpStatusText(const platform::FtpEvent& event, const std::string& suppliedFirst,
                          const std::string& suppliedSecond);

void HandleFtpEvent(cFtpEventTarget& window, platform::FtpPipe& source, const platform::FtpEvent& event);
