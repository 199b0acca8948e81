/*
 * Turns numbered FTP events into a status text and a set of changes to the window. The event code
 * minus kFtpEventBase indexes a table whose row names the message, the source of its arguments and
 * the act bits to carry out. HandleFtpEvent first settles a pending request, then sets the text,
 * then runs the acts in a fixed order, because several of them write the same busy and transfer
 * flags. FtpStatusText uses the table alone and touches no window.
 */
#include "sites/ftp_events.h"

#include <iterator>

#include "platform/string_table.h"

using namespace platform;

namespace {

// Chooses what goes into %1 and %2. Plain uses the message as it stands; EventText puts the
// event's own text in %1; Supplied prefers the caller's strings; the two Sub kinds replace the
// event's text with a sub-code message where one is found.
enum class Args { None, Plain, EventText, Supplied, SubFull, SubShort };

// What an event does to the window beside its text.
enum Acts : std::uint32_t {
    kNothing = 0,
    kSetBusyAnimate = 1u << 0,      // busy set; animation started
    kClearBoth = 1u << 1,           // transfer and busy cleared; animation stopped
    kListed = 1u << 2,              // folder bar; idle unless transferring
    kSystemError = 1u << 3,         // box for the errno, then kClearBoth
    kFolderBar = 1u << 4,
    kConnectFailed = 1u << 5,       // animation stopped, beep, Reconnect
    kStopUnlessTransfer = 1u << 6,  // animation stopped (busy unchanged) when no transfer runs
    kQueueStarted = 1u << 7,        // transfer and busy set; animation started
    kQueueEnded = 1u << 8,          // kClearBoth, then the refresh asked for
};

// The row's position is its event number, so rows can't be reordered or left out.
struct Row {
    std::uint32_t message;  // 0: no text
    Args args;
    std::uint32_t acts;
};

// One row per event number 0x00 to 0x1F.
constexpr Row kRows[] = {
    /* 00 */ {22017, Args::Plain, kNothing},
    /* 01 */ {22016, Args::Plain, kClearBoth},
    /* 02 */ {22000, Args::EventText, kSetBusyAnimate},
    /* 03 */ {22001, Args::Supplied, kListed},
    /* 04 */ {0, Args::None, kSystemError},
    /* 05 */ {22002, Args::EventText, kSetBusyAnimate},
    /* 06 */ {22006, Args::EventText, kSetBusyAnimate},
    /* 07 */ {22001, Args::Supplied, kFolderBar},
    /* 08 */ {0, Args::None, kConnectFailed},
    /* 09 */ {22005, Args::EventText, kNothing},
    /* 0A */ {0, Args::None, kNothing},
    /* 0B */ {0, Args::None, kFolderBar},
    /* 0C */ {22069, Args::EventText, kNothing},
    /* 0D */ {22044, Args::EventText, kNothing},
    /* 0E */ {22043, Args::EventText, kNothing},
    /* 0F */ {22018, Args::EventText, kNothing},
    /* 10 */ {22042, Args::EventText, kNothing},
    /* 11 */ {22040, Args::EventText, kStopUnlessTransfer},
    /* 12 */ {22041, Args::EventText, kStopUnlessTransfer},
    /* 13 */ {22025, Args::EventText, kNothing},
    /* 14 */ {0, Args::None, kNothing},
    /* 15 */ {22027, Args::EventText, kNothing},
    /* 16 */ {22026, Args::SubFull, kNothing},
    /* 17 */ {22029, Args::EventText, kNothing},
    /* 18 */ {0, Args::None, kNothing},
    /* 19 */ {22028, Args::EventText, kNothing},
    /* 1A */ {22030, Args::SubFull, kNothing},
    /* 1B */ {22047, Args::EventText, kNothing},
    /* 1C */ {22045, Args::EventText, kNothing},
    /* 1D */ {22046, Args::SubShort, kNothing},
    /* 1E */ {0, Args::None, kQueueStarted},
    /* 1F */ {0, Args::None, kQueueEnded},
};
// Catches a missing or extra row, but not two rows that were swapped.
static_assert(std::size(kRows) == 32);

// Entries with inShortTable false are found only by SubFull rows; a SubShort row treats them as
// unknown.
struct SubCodeText {
    std::uint32_t sub;
    std::uint32_t message;
    bool inShortTable;
};

constexpr SubCodeText kSubCodes[] = {
    {kFtpExists, 22066, true},       {kFtpPermissionDenied, 22063, false}, {kFtpDiskFull, 22065, false},
    {kFtpConnectionLost, 22068, true}, {kFtpTimedOut, 22072, true},        {kFtpNotFound, 22093, true},
    {kFtpIncomplete, 22094, true},
};

std::string Lookup(std::uint32_t id) {
    std::string text;
    // A failed lookup ends as an empty string, which HandleFtpEvent treats as no text to show.
    if (!LookupString(static_cast<int>(id), text)) text.clear();
    return text;
}

// The sub-code's message, or none when the table has no entry for it.
bool SubCodeMessage(std::uint32_t detail, bool shortTable, std::string& text) {
    for (const SubCodeText& s : kSubCodes) {
        // The detail holds the sub-code with the event base already added, so the base is added
        // here before comparing.
        if (detail != kFtpEventBase + s.sub) continue;
        if (shortTable && !s.inShortTable) return false;
        text = Lookup(s.message);
        return true;
    }
    return false;
}

// The three ways a request can end; a refused or failed one releases the pending request just as a
// finished one does.
bool IsCompletion(std::uint32_t number) {
    return number == kFtpRequestDone || number == kFtpRequestRefused || number == kFtpRequestFailed;
}

}  // namespace

std::string FormatFtpMessage(std::uint32_t id, const std::string& first, const std::string& second) {
    std::string text = Lookup(id);
    // One pass, so that a %2 inside the first argument stays as it is.
    std::string out;
    // With "%1 in %2", first "a%2" and second "/pub", the result is "a%2 in /pub". A % at the end,
    // or before any character but 1 or 2, is copied unchanged.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FtpStatusText(const FtpEvent& event, const std::string& suppliedFirst, const std::string& suppliedSecond) {
    const std::uint32_t number = event.code - kFtpEventBase;
    // The subtraction is unsigned and wraps for a code below the base, so number is not used as an
    // index until both tests have passed.
    if (event.code < kFtpEventBase || number >= std::size(kRows)) return {};
    const Row& row = kRows[number];
    if (row.message == 0 || row.args == Args::None) return {};
    if (row.args == Args::Plain) return Lookup(row.message);
    std::string first = event.text;
    if (row.args == Args::Supplied && !suppliedFirst.empty()) first = suppliedFirst;
    if (row.args == Args::SubFull || row.args == Args::SubShort) {
        std::string sub;
        // Without a matching sub-code, first keeps the event's own text.
        if (SubCodeMessage(event.detail, row.args == Args::SubShort, sub)) first = sub;
    }
    const std::string second = row.args == Args::Supplied ? suppliedSecond : std::string();
    return FormatFtpMessage(row.message, first, second);
}

void HandleFtpEvent(cFtpEventTarget& window, FtpPipe& source, const FtpEvent& event) {
    const std::uint32_t number = event.code - kFtpEventBase;
    if (event.code < kFtpEventBase || number >= std::size(kRows)) return;

    // A single request that was left pending ends here.
    if (window.pendingRequest >= 2 && event.taskId == window.pendingRequest && IsCompletion(number)) {
        // During a transfer the refresh is skipped and the animation keeps running, but the
        // request is still cleared.
        if (!window.transfer) {
            window.OnRefresh();
            window.StopBusy();
        }
        window.pendingRequest = 0;
    }

    const Row& row = kRows[number];
    std::string server, folder;
    if (row.args == Args::Supplied) {
        // A login on the window's own pipe is described by that pipe's host and folder; every
        // other Supplied event takes the tree's URL.
        if (number == kFtpLoggedIn && window.IsOwnPipe(source)) window.PipeUrl(server, folder);
        else window.TreeUrl(server, folder);
    }
    const std::string text = FtpStatusText(event, server, folder);
    // Events without a text leave the previous status in place.
    if (!text.empty()) window.SetStatusText(text);

    const std::uint32_t acts = row.acts;
    if (acts & kSetBusyAnimate) {
        window.busy = true;
        window.StartBusy();
    }
    if (acts & kListed) {
        window.UpdateFolderBar();
        if (!window.transfer) {
            window.busy = false;
            window.StopBusy();
        }
    }
    if (acts & kFolderBar) window.UpdateFolderBar();
    // The box comes up before the flags are cleared, so busy and transfer keep their old values
    // while it is shown.
    if (acts & kSystemError) window.ShowSystemError(event.detail);
    if (acts & (kClearBoth | kSystemError | kQueueEnded)) {
        window.transfer = false;
        window.busy = false;
        window.StopBusy();
    }
    if (acts & kStopUnlessTransfer && !window.transfer) window.StopBusy();
    if (acts & kQueueStarted) {
        window.transfer = true;
        window.busy = true;
        window.StartBusy();
    }
    // Must follow the clearing above: OnRefresh sets busy for the new listing, and clearing
    // afterwards would wipe that out.
    if (acts & kQueueEnded && window.refreshAfterTransfer) window.OnRefresh();
    if (acts & kConnectFailed) {
        window.StopBusy();
        window.ExclamationBeep();
        // Kept as the last step because Reconnect may close the window; nothing here uses the
        // window after it.
        window.Reconnect(&source);
    }
}
