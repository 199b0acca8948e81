// The FTP window's event sink on a fake window: the status text of each
// kind of row, the flags each event moves, the completion of a pending
// request and the refresh after a queue; and the window's path helpers and
// connection record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sites/ftp_events.h"
#include "sites/ftp_frame.h"
#include "sites/ftp_paths.h"

namespace {

using namespace platform;

// Feeds single events to the FTP event handler and checks what it does to a fake window: the
// status text, the busy, transfer and refresh flags, and the order of the calls it makes. The fake
// logs its actions by name and returns different addresses for the tree and the pipe, so a status
// text shows which one was asked. Table rows get a new window each, so no state passes from one to
// the next. The last two tests check the path helpers and the packed connection record.
struct FakeWindow final : cFtpEventTarget {
    std::vector<std::string> calls;
    std::string status;
    // Unlike the other actions, this one changes flags: a refresh makes the window busy again and
    // uses up the request for it. Without that, the queue row that ends in a refresh could not
    // finish busy.
    void OnRefresh() override {
        busy = true;
        refreshAfterTransfer = false;
        calls.push_back("refresh");
    }
    void UpdateFolderBar() override { calls.push_back("folderbar"); }
    void StartBusy() override { calls.push_back("start"); }
    void StopBusy() override { calls.push_back("stop"); }
    void SetStatusText(const std::string& text) override { status = text; }
    void ShowSystemError(std::uint32_t error) override { calls.push_back("syserr " + std::to_string(error)); }
    void ExclamationBeep() override { calls.push_back("beep"); }
    void Reconnect(FtpPipe* source) override { calls.push_back(source ? "reconnect source" : "reconnect"); }
    // Compared by address. While own is null, every source counts as foreign.
    bool IsOwnPipe(const FtpPipe& source) const override { return &source == own; }
    void TreeUrl(std::string& server, std::string& folder) const override {
        server = "ftp://tree";
        folder = "/docs";
    }
    void PipeUrl(std::string& server, std::string& folder) const override {
        server = "ftp://pipe";
        folder = "/home";
    }
    const FtpPipe* own = nullptr;
};

// Adds the base to the event number only. A detail that is itself an event code needs the base
// from the caller, while a system error such as 28 is passed as it is.
FtpEvent Event(std::uint32_t number, std::string text = {}, std::uint32_t detail = 0, std::uint32_t id = 0) {
    FtpEvent e;
    e.code = kFtpEventBase + number;
    e.text = std::move(text);
    e.detail = detail;
    e.taskId = id;
    return e;
}

TEST(FtpEvents, StatusTextsByRow) {
    // Both pipes have the same login, so only their addresses can tell the window's own pipe from
    // the other.
    FtpPipe pipe({"h", "", "u", "p"});
    FtpPipe tree({"h", "", "u", "p"});
    // The login rows differ only in their source: the window's own pipe yields the pipe's address,
    // the other one the tree's. In failure rows the detail chooses the ending: a known reason is
    // spelled out, and detail 0x40 falls back to the file name. Deleting names the file even when
    // permission is denied. The percent sign in "100%2 x" must come through as plain text.
    struct Case {
        FtpEvent event;
        const FtpPipe* source;
        std::string status;  // empty: the text stays as it was
    } cases[] = {
        {Event(kFtpConnecting, "host"), &pipe, "Connecting to host..."},
        {Event(0x00), &pipe, "Ready"},
        {Event(kFtpListed, "/ignored"), &tree, "Connected to ftp://tree/docs"},
        {Event(kFtpLoggedIn, "/x"), &pipe, "Connected to ftp://pipe/home"},
        {Event(kFtpLoggedIn, "/x"), &tree, "Connected to ftp://tree/docs"},
        {Event(kFtpDownloadFailed, "a.htm", kFtpEventBase + kFtpPermissionDenied), &pipe,
         "Download failed: permission denied"},
        {Event(kFtpDeleteFailed, "a.htm", kFtpEventBase + kFtpPermissionDenied), &pipe, "Delete failed: a.htm"},
        {Event(kFtpDeleteFailed, "a.htm", kFtpEventBase + kFtpNotFound), &pipe, "Delete failed: not found"},
        {Event(kFtpUploadFailed, "b.htm", kFtpEventBase + 0x40), &pipe, "Upload failed: b.htm"},
        {Event(kFtpSkipped, "100%2 x"), &pipe, "Skipped 100%2 x"},
        {Event(kFtpDownloadProgress, "a.htm", 100), &pipe, ""},
        {Event(0x40, "outside"), &pipe, ""},
    };
    for (const Case& c : cases) {
        FakeWindow window;
        window.own = &pipe;
        // A marker text, so an event that must not touch the status can be told from one that
        // clears it.
        window.status = "before";
        // The table holds const pointers but the handler takes a plain reference. The pipes
        // themselves are not const, so the cast is allowed.
        HandleFtpEvent(window, const_cast<FtpPipe&>(*c.source), c.event);
        EXPECT_EQ(window.status, c.status.empty() ? "before" : c.status) << std::hex << c.event.code;
    }
}

TEST(FtpEvents, FlagsAndWindowActions) {
    FtpPipe pipe({"h", "", "u", "p"});
    // A listing ends the busy state only when no transfer is running; during one, just the folder
    // bar is updated. StopBusy in the fake only logs, so a row can show "stop" and still end busy,
    // as the failed request does.
    struct Case {
        FtpEvent event;
        bool busy, transfer, refresh;  // before
        bool busyAfter, transferAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {Event(kFtpListed), true, false, false, false, false, {"folderbar", "stop"}},
        {Event(kFtpListed), true, true, false, true, true, {"folderbar"}},
        {Event(kFtpReadingFolder), false, false, false, true, false, {"start"}},
        {Event(kFtpAborted), true, true, false, false, false, {"stop"}},
        {Event(kFtpLocalError, "", 28), true, true, false, false, false, {"syserr 28", "stop"}},
        {Event(kFtpQueueStarted), false, false, false, true, true, {"start"}},
        {Event(kFtpQueueEnded), true, true, false, false, false, {"stop"}},
        {Event(kFtpQueueEnded), true, true, true, true, false, {"stop", "refresh"}},
        {Event(kFtpRequestFailed), true, false, false, true, false, {"stop"}},
        {Event(kFtpDeleteDone), true, true, false, true, true, {}},
        {Event(kFtpConnectFailed), true, false, false, true, false, {"stop", "beep", "reconnect source"}},
    };
    for (const Case& c : cases) {
        FakeWindow window;
        window.busy = c.busy;
        window.transfer = c.transfer;
        window.refreshAfterTransfer = c.refresh;
        HandleFtpEvent(window, pipe, c.event);
        EXPECT_EQ(window.busy, c.busyAfter) << std::hex << c.event.code;
        EXPECT_EQ(window.transfer, c.transferAfter) << std::hex << c.event.code;
        EXPECT_EQ(window.calls, c.calls) << std::hex << c.event.code;
        // Holds for all rows: one alone starts with the flag set, and the refresh at the end of
        // its queue clears it.
        EXPECT_FALSE(window.refreshAfterTransfer);
    }
}

// Request 7 is pending. Done and refused with id 7 clear it and refresh; the failure, which
// arrives during a transfer, clears it without a refresh. Id 8 belongs to another request, and a
// finished download is no answer even with id 7, so both leave it waiting.
TEST(FtpEvents, PendingRequestEndsOnlyWithItsOwnCompletion) {
    FtpPipe pipe({"h", "", "u", "p"});
    struct Case {
        std::uint32_t number, id;
        bool transfer;
        std::uint32_t pendingAfter;
        bool refreshed;
    } cases[] = {
        {kFtpRequestDone, 7, false, 0, true},     {kFtpRequestRefused, 7, false, 0, true},
        {kFtpRequestFailed, 7, true, 0, false},   {kFtpRequestDone, 8, false, 7, false},
        {kFtpDownloadDone, 7, false, 7, false},
    };
    for (const Case& c : cases) {
        FakeWindow window;
        window.busy = true;
        window.transfer = c.transfer;
        window.pendingRequest = 7;
        HandleFtpEvent(window, pipe, Event(c.number, "x", 0, c.id));
        EXPECT_EQ(window.pendingRequest, c.pendingAfter) << c.number << " " << c.id;
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "refresh"), c.refreshed ? 1 : 0);
        // A pending request alone is enough to keep the window from being idle.
        if (c.pendingAfter == 7) EXPECT_FALSE(window.Idle());
    }
}

TEST(FtpPaths, JoinAndLastName) {
    // The result always ends in exactly one slash here: "/docs" gains one, "/" keeps its own, and
    // an empty path becomes the root.
    EXPECT_EQ(CloneInetPath("/docs"), "/docs/");
    EXPECT_EQ(CloneInetPath("/"), "/");
    EXPECT_EQ(CloneInetPath(""), "/");
    // The offset is the position after the last separator: "/home/" takes 6 characters and "me/" 3
    // more, giving 9. Backslashes count as well, and a name without separators starts at 0.
    EXPECT_EQ(GetNameOffset("/home/me/site"), 9u);
    EXPECT_EQ(GetNameOffset("plain"), 0u);
    EXPECT_EQ(GetNameOffset("C:\\web\\a.htm"), 7u);
}

TEST(FtpPaths, ConnectionRecordRoundTrips) {
    // The password contains a zero byte, and its length is given because the literal would
    // otherwise end there. The record must store lengths or escape such bytes to bring back all
    // three characters.
    const cConnectionInfo info{"h:21", "/d", "me", std::string("p\0w", 3), 0};
    cConnectionInfo back;
    ASSERT_TRUE(UnpackConnectionInfo(PackConnectionInfo(info), back));
    EXPECT_EQ(back.host, info.host);
    EXPECT_EQ(back.directory, info.directory);
    EXPECT_EQ(back.user, info.user);
    EXPECT_EQ(back.password, info.password);
    StateRecord cut = PackConnectionInfo(info);
    // A record that is short by a single byte must be refused and not read in part.
    cut.pop_back();
    EXPECT_FALSE(UnpackConnectionInfo(cut, back));
}

}  // namespace
