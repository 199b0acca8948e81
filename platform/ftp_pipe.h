// FtpPipe: one FTP connection of its own (libcurl on a multi handle of its
// own, driven from the Qt loop), with a queue of transfer tasks and single
// requests (make, rename, delete) that go ahead of waiting tasks. Every
// step is told to the advised sinks as an event {0x20000000 + n, detail,
// text, task id}, posted and delivered one at a time under the guard, never
// from inside libcurl or inside another event (an event raised while one is
// being handled, a box being open for instance, waits).
//
// Server paths are absolute ("/a/b"); names and paths are the server's own
// bytes. A name from the server reaches the disk only as one path component
// (IsSafeFtpName); no name or path holding a control byte reaches an FTP
// command. Downloads go to a temporary file beside the target that replaces
// it only when the whole file came; uploads go to a temporary name in the
// target folder that is renamed over the target once complete. The
// password goes to libcurl's password option only: never into a URL, an
// event, a log or standard error.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kFtpEventBase = 0x20000000;

// Event numbers (added to kFtpEventBase).
enum FtpEventNumber : std::uint32_t {
    kFtpAborted = 0x01,
    kFtpConnecting = 0x02,       // text: the host
    kFtpListed = 0x03,           // text: the folder listed
    kFtpLocalError = 0x04,       // detail: the errno
    kFtpLoggingIn = 0x05,        // text: the user
    kFtpReadingFolder = 0x06,    // text: the folder
    kFtpLoggedIn = 0x07,         // text: the login folder
    kFtpConnectFailed = 0x08,    // text: why
    kFtpRequestStarted = 0x0D,
    kFtpRequestDone = 0x0E,
    kFtpDeleteStarted = 0x10,
    kFtpRequestFailed = 0x11,    // failed here (never sent)
    kFtpDeleteDone = 0x12,
    kFtpDownloadStarted = 0x13,
    kFtpDownloadProgress = 0x14, // detail: bytes so far
    kFtpDownloadDone = 0x15,
    kFtpDownloadFailed = 0x16,   // detail: sub-code
    kFtpUploadStarted = 0x17,
    kFtpUploadProgress = 0x18,
    kFtpUploadDone = 0x19,
    kFtpUploadFailed = 0x1A,     // detail: sub-code
    kFtpSkipped = 0x1B,          // text: the name skipped
    kFtpRequestRefused = 0x1C,   // text: the server's reply
    kFtpDeleteFailed = 0x1D,     // detail: sub-code
    kFtpQueueStarted = 0x1E,
    kFtpQueueEnded = 0x1F,
};

// Sub-codes of failures (added to kFtpEventBase); 0 when none applies.
enum FtpSubCode : std::uint32_t {
    kFtpExists = 0x32,
    kFtpPermissionDenied = 0x33,
    kFtpDiskFull = 0x34,
    kFtpConnectionLost = 0x3B,
    kFtpTimedOut = 0x3C,
    kFtpNotFound = 0x3D,
    kFtpIncomplete = 0x3E,
};

// Item kinds: 3 and 4 are both folders.
enum FtpItemKind : int { kFtpFileItem = 1, kFtpLinkItem = 2, kFtpFolderItem = 3, kFtpNewFolderItem = 4 };
inline bool IsFtpFolderKind(int kind) { return kind == kFtpFolderItem || kind == kFtpNewFolderItem; }

// Task kinds.
enum FtpTaskKind : int {
    kFtpDownloadFile = 1,
    kFtpUploadFile = 2,
    kFtpDownloadFolder = 5,
    kFtpUploadFolder = 7,
    kFtpDeleteFolder = 9,
};

// Overwrite modes of downloads.
enum FtpOverwrite : int { kFtpReplace = 0, kFtpSkipExisting = 1 };

struct FtpSettings {
    std::string host;  // "name" or "name:port"
    std::string folder;
    std::string user;
    std::string password;
};

struct FtpItem {
    std::string path;        // absolute server path, or a name in DeleteItems
    int kind = kFtpFileItem;
    std::int64_t size = -1;  // -1: not known
    std::int64_t time = 0;   // seconds since 1970, UTC
};

struct FtpEntry {
    std::string name;
    int kind = kFtpFileItem;
    std::int64_t size = -1;
    std::int64_t time = 0;
};

struct FtpTask {
    int kind = kFtpDownloadFile;
    FtpItem item;          // the remote side (for uploads: the remote path)
    std::string local;     // the local side (UTF-8 file-system bytes)
    int mode = kFtpReplace;
    bool root = false;     // kind 9: keep the folder itself, empty it
};

struct FtpEvent {
    std::uint32_t code = 0;
    std::uint32_t detail = 0;
    std::string text;
    std::uint32_t taskId = 0;
    // Event 0x03: the folder's entries.
    std::shared_ptr<const std::vector<FtpEntry>> entries;
};

class FtpPipe;

class FtpSink {
public:
    virtual ~FtpSink() = default;
    virtual void OnPipeEvent(FtpPipe& source, const FtpEvent& event) = 0;
};

// A name usable as one local path component: not empty, ".", "..", no "/",
// "\", byte below 0x20 or 0x7F, at most 255 bytes.
bool IsSafeFtpName(const std::string& name);
// No byte below 0x20 and no 0x7F: the path may go into an FTP command.
bool IsCommandSafe(const std::string& path);
// "name" or "name:port" of letters, digits, ".", "-", "_", or a bracketed
// address; anything that could change the URL's meaning is refused.
bool IsValidFtpHost(const std::string& host);
// The URL of a server path: each component percent-encoded, absolute.
std::string FtpUrl(const std::string& host, const std::string& path, bool folder);
// Parses one listing (MLSD facts or LIST lines in Unix or DOS form); "."
// and ".." are left out, links keep kind 2.
std::vector<FtpEntry> ParseFtpListing(const std::string& text, bool facts);

struct FtpTimeouts {
    int connectSeconds = 30;
    int replySeconds = 60;
    int stallSeconds = 60;
};

class FtpPipe {
public:
    explicit FtpPipe(const FtpSettings& settings);
    ~FtpPipe();
    FtpPipe(const FtpPipe&) = delete;
    FtpPipe& operator=(const FtpPipe&) = delete;

    void Advise(FtpSink* sink);
    void Unadvise(FtpSink* sink);

    // Each answers the id (2 or more) its events carry.
    std::uint32_t QueueTask(const FtpTask& task);
    std::uint32_t CreateFolder(const std::string& name, const std::string& parent);
    std::uint32_t RenameItem(const std::string& from, const std::string& to);
    std::uint32_t DeleteFile(const std::string& path);
    // Items are names in the folder; folders are emptied and removed.
    std::uint32_t DeleteItems(const std::string& folder, const std::vector<FtpItem>& items);
    // A queued task (kind 9) with its queue events.
    std::uint32_t RemoveFolder(const std::string& path, int recursive);
    // Reads a folder: 0x06, then 0x03 with its entries (or a failure).
    std::uint32_t List(const std::string& path);

    // Stops the running step and drops every waiting task and request.
    void Abort();
    std::string LoginDir() const;
    const FtpSettings& GetConnectionInfo() const { return settings_; }
    // Drops the connection, its work and its undelivered events.
    void Reconnect(const FtpSettings& settings, int flags);
    void SetRootFolder(const std::string& folder);
    // The settings' folder once set, else the login folder ("/" until known).
    std::string RootFolder() const;
    // Nothing running or waiting, no event undelivered.
    bool Idle() const;

    static void SetTimeouts(const FtpTimeouts& timeouts);
    static FtpTimeouts Timeouts();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FtpSettings settings_;
};

}  // namespace platform
