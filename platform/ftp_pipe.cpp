/*
 * Carries out FTP work one transfer at a time through libcurl and reports it as events to the
 * advised sinks. Public calls wrap their work in jobs made of steps; a posted pump takes requests
 * and listings before tasks and runs steps until one starts a transfer. The transfer's end comes
 * back through TransferDone and Complete to a continuation, which may put more steps at the front
 * of its job. Events wait in a queue and leave from a timer, so sinks are not called inside the
 * call that raised them. The shared state has no lock.
 */
#include "platform/ftp_pipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <sys/stat.h>

#include "platform/curl_multi.h"
#include "platform/guard.h"

namespace platform {

namespace {

// One set of limits for all pipes. Start reads it for each transfer, so a change leaves a running
// transfer as it is.
FtpTimeouts& CurrentTimeouts() {
    static FtpTimeouts timeouts;
    return timeouts;
}

// Events being delivered, over every pipe: one waits while another runs.
int g_delivering = 0;

// A longer listing makes OnWrite refuse the data, which ends the transfer with an error, so memory
// use for one listing stays bounded.
constexpr std::size_t kListingCap = 16u * 1024u * 1024u;

// Adds a slash only where one is missing: "/" and "a" give "/a", "/pub" and "a" give "/pub/a".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() != '/') return folder + "/" + name;
    return folder + name;
}

// "/a/b" gives "/a"; both "/a" and a path without a slash give "/".
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// A path that ends in a slash gives an empty name, which IsSafeFtpName then refuses.
std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QString Native(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The word must be given in lower case, since only the text is lowered.
bool ContainsNoCase(const std::string& text, const char* word) {
    std::string lower;
    for (char c : text) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower.find(word) != std::string::npos;
}

// After these codes no later step could do better, so Complete drops all the work rather than fail
// a single step.
bool IsConnectFailure(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_LOGIN_DENIED:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
        return true;
    default:
        return false;
    }
}

// These can also strike in the middle of a session. Once logged in they fail just the running
// step; before that, Complete treats them as a failed connection.
bool IsLinkFailure(CURLcode code) {
    return code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_OPERATION_TIMEDOUT;
}

}  // namespace

void FtpPipe::SetTimeouts(const FtpTimeouts& timeouts) { CurrentTimeouts() = timeouts; }
FtpTimeouts FtpPipe::Timeouts() { return CurrentTimeouts(); }

// The pump, the transfer and its callbacks work on this one object. While easy is set, a transfer
// runs and op, result and then belong to it; the pump starts nothing else until easy is null
// again.
struct FtpPipe::Impl final : CurlTransfer {
    enum class OpKind { List, Retrieve, Store, Quote };
    struct Op {
        OpKind kind = OpKind::Quote;
        std::string path;  // the server path the URL names
        bool facts = false;
        std::vector<std::string> quote, postQuote;
        // Borrowed, as source is: the continuation stored in then holds the shared pointer that
        // owns the file.
        QSaveFile* target = nullptr;
        QFile* source = nullptr;
        std::uint32_t progressCode = 0;
        std::string name;
    };
    // Failure has two channels. When a local read or write fails, libcurl just reports that a
    // callback stopped it, and localErrno holds the real cause; Ok needs both to be clear.
    struct Result {
        CURLcode code = CURLE_OK;
        long reply = 0;
        std::string replyText;
        std::string body;
        std::int64_t bytes = 0;
        int localErrno = 0;
        bool Ok() const { return code == CURLE_OK && localErrno == 0; }
    };
    using Then = std::function<void(const Result&)>;
    using Step = std::function<void()>;
    // The type decides what FinishJob reports: a Request gets one closing event, a Task counts
    // towards the queue's start and end, and a Listing gets nothing there because its step sends
    // its own result.
    enum class JobType { Task, Request, Listing };
    struct Job {
        std::uint32_t id = 0;
        JobType type = JobType::Task;
        // Worked off from the front, and follow-up steps are put in at the front too, so the work
        // of a subfolder is finished before its next sibling begins.
        std::deque<Step> steps;
        std::string refusal;   // a request: the first server refusal
        // Set when a request fails without a refusal from the server; it takes precedence over
        // refusal.
        bool failedHere = false;
    };

    FtpPipe& owner;
    // Receiver of the posted timers: Qt drops the pending ones when it is destroyed.
    QObject context;
    // Outlives the single transfers, so that the next one can reuse the logged-in connection.
    std::unique_ptr<CurlMulti> multi = std::make_unique<CurlMulti>(1, 1);
    std::vector<FtpSink*> sinks;
    std::deque<std::unique_ptr<Job>> tasks, requests;
    std::unique_ptr<Job> current;
    CURL* easy = nullptr;
    curl_slist* quoteList = nullptr;
    curl_slist* postQuoteList = nullptr;
    Op op;
    Result result;
    Then then;
    std::deque<FtpEvent> events;
    bool deliveryPosted = false, pumpPosted = false;
    // queueRunning spans the time between the queue's start and end events. announced stops the
    // connecting events from being repeated before the login has succeeded.
    bool queueRunning = false, connected = false, announced = false;
    std::string loginDir;
    std::uint32_t nextId = 2;
    // What the running step leaves when it is dropped: its temporary file
    // here, and the remote temporary of an upload.
    std::function<void()> dropLocal;
    // A refused transfer can leave the server holding its data connection,
    // and some servers then accept no other: the next step starts afresh.
    bool freshNext = false;
    std::string dropRemote;
    std::chrono::steady_clock::time_point lastProgress{};
    // Timers hold it weakly, and Deliver holds it strongly while sinks run, so both can tell that
    // this object is gone without touching it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    explicit Impl(FtpPipe& o) : owner(o) {}
    ~Impl() override {
        *alive = false;
        // The handle carries this object as callback data, so it has to go before the members do.
        StopTransfer();
    }

    const FtpSettings& Settings() const { return owner.settings_; }

    // ---- events ----

    void Emit(std::uint32_t number, std::string text = {}, std::uint32_t id = 0, std::uint32_t detail = 0,
              std::shared_ptr<const std::vector<FtpEntry>> entries = nullptr) {
        FtpEvent event;
        event.code = kFtpEventBase + number;
        event.detail = detail;
        event.text = std::move(text);
        event.taskId = id;
        event.entries = std::move(entries);
        events.push_back(std::move(event));
        PostDelivery(0);
    }

    // One timer is enough for all waiting events, since Deliver posts again as long as some are
    // left.
    void PostDelivery(int delayMs) {
        if (deliveryPosted) return;
        deliveryPosted = true;
        std::weak_ptr<bool> token = alive;
        QTimer::singleShot(delayMs, &context, [this, token] {
            if (const auto living = token.lock(); living && *living) Deliver();
        });
    }

    void Deliver() {
        // Cleared first, or the calls to PostDelivery below would do nothing and the queue would
        // stall.
        deliveryPosted = false;
        if (events.empty()) return;
        // A sink may run a nested event loop, a message box for example, in which these timers
        // still fire. The counter is shared by the pipes, so the event stays queued and is tried
        // again 20 ms later.
        if (g_delivering > 0) {
            // Another event (or a box it opened) is on the stack.
            PostDelivery(20);
            return;
        }
        // A sink may delete the pipe. This copy keeps the flag readable afterwards, and no member
        // is touched until it has been checked.
        const std::shared_ptr<bool> living = alive;
        FtpEvent event = std::move(events.front());
        events.pop_front();
        // Sinks may come and go during the calls, so the loop runs over a copy. The check against
        // the live list skips one that was removed meanwhile, and one that was just added starts
        // with the next event.
        const std::vector<FtpSink*> listeners = sinks;
        ++g_delivering;
        for (FtpSink* sink : listeners) {
            if (!*living) break;
            if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) continue;
            Guarded([&] { sink->OnPipeEvent(owner, event); });
        }
        --g_delivering;
        if (*living && !events.empty()) PostDelivery(0);
    }

    // ---- scheduling ----

    std::uint32_t Add(std::unique_ptr<Job> job) {
        job->id = nextId++;
        // When the counter wraps past 0xFFFFFFFF it goes back to 2, so no job gets 0, the value
        // used in events that belong to no job.
        if (nextId < 2) nextId = 2;
        const std::uint32_t id = job->id;
        // Listings wait among the requests and so overtake the queued tasks.
        if (job->type == JobType::Task) tasks.push_back(std::move(job));
        else requests.push_back(std::move(job));
        // The pump is posted, not called, so the caller has the id before an event with that id
        // arrives.
        SchedulePump();
        return id;
    }

    void SchedulePump() {
        if (pumpPosted) return;
        pumpPosted = true;
        std::weak_ptr<bool> token = alive;
        QTimer::singleShot(0, &context, [this, token] {
            if (const auto living = token.lock(); living && *living) {
                // Cleared before the pump runs, so that steps inside it can post the next one.
                pumpPosted = false;
                Pump();
            }
        });
    }

    // Goes on until a transfer is running or no work is left. A step that starts no transfer, or
    // whose transfer fails at once, is followed directly by the next step.
    void Pump() {
        while (!easy) {
            if (!current) {
                // A new job is chosen only when the current one has ended: a request overtakes
                // waiting tasks but does not interrupt the running one.
                if (!requests.empty()) {
                    current = std::move(requests.front());
                    requests.pop_front();
                } else if (!tasks.empty()) {
                    if (!queueRunning) {
                        queueRunning = true;
                        Emit(kFtpQueueStarted);
                    }
                    current = std::move(tasks.front());
                    tasks.pop_front();
                } else {
                    EndQueue();
                    return;
                }
            }
            if (current->steps.empty()) {
                FinishJob();
                continue;
            }
            // Taken out before it runs, because the step may add to this deque or, after a failed
            // connection, drop the whole job.
            Step step = std::move(current->steps.front());
            current->steps.pop_front();
            Announce();
            step();  // starts a transfer, or queues more steps
        }
    }

    void EndQueue() {
        if (!queueRunning) return;
        queueRunning = false;
        Emit(kFtpQueueEnded);
    }

    void FinishJob() {
        // Moves the job out first, so the pump finds the place free afterwards.
        std::unique_ptr<Job> job = std::move(current);
        if (job->type == JobType::Request) {
            if (job->failedHere) Emit(kFtpRequestFailed, {}, job->id);
            else if (!job->refusal.empty()) Emit(kFtpRequestRefused, job->refusal, job->id);
            else Emit(kFtpRequestDone, {}, job->id);
        }
        // The queue closes with its last task even if requests are waiting; a task added later
        // opens a new one.
        if (job->type == JobType::Task && tasks.empty()) EndQueue();
    }

    // Drops the running and waiting work; requests still get their end.
    void DropAll(bool events) {
        // The order matters: the transfer stops first because its callbacks use the file that
        // dropLocal is about to cancel.
        StopTransfer();
        if (dropLocal) dropLocal();
        dropLocal = nullptr;
        // Kept aside until the lists are cleared; a removal job queued earlier would be thrown
        // away with the rest.
        const std::string temporary = std::move(dropRemote);
        dropRemote.clear();
        // The parameter hides the member of the same name: here events says whether dropped
        // requests get their closing event.
        auto drop = [&](std::unique_ptr<Job>& job) {
            if (job && events && job->type == JobType::Request) Emit(kFtpRequestFailed, {}, job->id);
            job.reset();
        };
        drop(current);
        for (auto& job : requests) drop(job);
        for (auto& job : tasks) drop(job);
        requests.clear();
        tasks.clear();
        // Only on this connection: new settings may name another server.
        if (events && !temporary.empty()) RemoveLater(temporary);
    }

    // ---- transfers ----

    static size_t OnHeader(char* data, size_t size, size_t count, void* userp) {
        auto* self = static_cast<Impl*>(userp);
        // The data has no terminating zero, hence the explicit length.
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // Each numbered reply line replaces the one before, so at the end of the transfer this is
        // the last one. SubCode and the refusal texts read it.
        if (line.size() >= 3 && line[0] >= '1' && line[0] <= '5') self->result.replyText = line;
        return size * count;
    }

    void Progress() {
        if (!op.progressCode) return;
        const auto now = std::chrono::steady_clock::now();
        // At most one progress event in 100 ms, so a fast transfer does not flood the queue. The
        // last bytes may go unreported here; the done or failed event marks the end.
        if (now - lastProgress < std::chrono::milliseconds(100)) return;
        lastProgress = now;
        Emit(op.progressCode, op.name, current ? current->id : 0, static_cast<std::uint32_t>(result.bytes));
    }

    // libcurl stops the transfer with a write error whenever the return value differs from the
    // length it offered, and each refusal here relies on that.
    static size_t OnWrite(char* data, size_t size, size_t count, void* userp) {
        auto* self = static_cast<Impl*>(userp);
        const std::size_t length = size * count;
        if (self->op.kind == OpKind::List) {
            if (self->result.body.size() + length > kListingCap) return 0;
            self->result.body.append(data, length);
            return length;
        }
        if (!self->op.target) return 0;
        if (self->op.target->write(data, static_cast<qint64>(length)) != static_cast<qint64>(length)) {
            // Qt reports a full disk as ResourceError. It is stored as ENOSPC, which SubCode turns
            // into the disk-full code.
            self->result.localErrno = self->op.target->error() == QFileDevice::ResourceError ? ENOSPC : EIO;
            return 0;
        }
        self->result.bytes += static_cast<std::int64_t>(length);
        self->Progress();
        return length;
    }

    static size_t OnRead(char* data, size_t size, size_t count, void* userp) {
        auto* self = static_cast<Impl*>(userp);
        if (!self->op.source) return 0;
        const qint64 got = self->op.source->read(data, static_cast<qint64>(size * count));
        // A return of 0 tells libcurl that the file has ended, so a read error needs the abort
        // value or a cut-off upload would look finished.
        if (got < 0) {
            self->result.localErrno = EIO;
            return CURL_READFUNC_ABORT;
        }
        self->result.bytes += got;
        self->Progress();
        return static_cast<size_t>(got);
    }

    // An empty list gives null, which Start takes as no commands. libcurl copies each string but
    // not the list, so the list must live until StopTransfer frees it.
    static curl_slist* ListOf(const std::vector<std::string>& lines) {
        curl_slist* list = nullptr;
        for (const std::string& line : lines) list = curl_slist_append(list, line.c_str());
        return list;
    }

    // The first work on a connection tells that it connects and logs in.
    void Announce() {
        if (connected || announced) return;
        announced = true;
        Emit(kFtpConnecting, Settings().host);
        Emit(kFtpLoggingIn, Settings().user);
    }

    // Meant to be called from a step, while continuations queue theirs through Then1. On an early
    // error done may run before this returns, and after a failed connection it does not run at
    // all.
    void Start(Op next, Then done) {
        op = std::move(next);
        then = std::move(done);
        result = Result{};
        Announce();
        // The check comes before the URL is built. A bad host counts as a connection failure, so
        // it ends all waiting work and not just this step.
        if (!IsValidFtpHost(Settings().host)) {
            result.code = CURLE_URL_MALFORMAT;
            Complete();
            return;
        }
        InitCurlOnce();
        if (freshNext) {
            // Steps start from the posted pump, never inside the multi
            // handle's own callbacks: replacing it drops its connection.
            multi = std::make_unique<CurlMulti>(1, 1);
            freshNext = false;
        }
        easy = curl_easy_init();
        if (!easy) {
            result.code = CURLE_OUT_OF_MEMORY;
            Complete();
            return;
        }
        const FtpTimeouts limits = CurrentTimeouts();
        // Commands without a transfer also name a folder, since there is no file to fetch.
        const bool folder = op.kind == OpKind::List || op.kind == OpKind::Quote;
        // An empty path is the login folder.
        const std::string url =
            op.path.empty() ? "ftp://" + Settings().host + "/" : FtpUrl(Settings().host, op.path, folder);
        // libcurl copies string options, so url may go out of scope while the transfer runs.
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        if (!Settings().user.empty()) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, Settings().user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, Settings().password.c_str());
        }
        // Never verbose: its trace would carry the password.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // The star turns proxies off, including those set through environment variables.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectSeconds));
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(limits.replySeconds));
        // Together with the next line: less than one byte a second for stallSeconds ends the
        // transfer as timed out, however large the file is.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
        // Opens the data connection to the host already in use and ignores the address in the
        // server's PASV reply, which is often a private one behind address translation.
        curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        // Changes straight into the target folder with one command instead of one for each path
        // component.
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 64L * 1024L);
        switch (op.kind) {
        case OpKind::List:
            if (op.facts) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "MLSD");
            break;
        case OpKind::Retrieve:
            break;
        case OpKind::Store:
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Impl::OnRead);
            curl_easy_setopt(easy, CURLOPT_READDATA, this);
            curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
            if (op.source) curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(op.source->size()));
            break;
        case OpKind::Quote:
            // Keeps libcurl from opening a data connection; the commands in op.quote are all that
            // is wanted.
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            break;
        }
        quoteList = ListOf(op.quote);
        postQuoteList = ListOf(op.postQuote);
        // These commands run before the transfer, those on the next line only after it has
        // succeeded, and an upload relies on that for its rename.
        if (quoteList) curl_easy_setopt(easy, CURLOPT_QUOTE, quoteList);
        if (postQuoteList) curl_easy_setopt(easy, CURLOPT_POSTQUOTE, postQuoteList);
        if (!multi->Add(easy, this)) {
            // Clears easy before Complete goes on, or the pump would wait for a transfer that
            // never runs.
            StopTransfer();
            result.code = CURLE_FAILED_INIT;
            Complete();
        }
    }

    void StopTransfer() {
        if (easy) {
            // libcurl wants a handle taken out of its multi handle before it is cleaned up, and
            // the lists may go only once the handle no longer uses them. With nothing running the
            // whole method does nothing.
            multi->Remove(easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        curl_slist_free_all(quoteList);
        curl_slist_free_all(postQuoteList);
        quoteList = postQuoteList = nullptr;
    }

    void TransferDone(CURLcode code) override {
        result.code = code;
        // Both this and the entry path must be read before StopTransfer frees the handle; loginDir
        // takes a copy of the path because the handle owns the original.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.reply);
        if (!connected && !IsConnectFailure(code)) {
            if (char* entry = nullptr; curl_easy_getinfo(easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
                loginDir = entry;
        }
        StopTransfer();
        // Command steps are left out because they open no data connection.
        if (code != CURLE_OK && op.kind != OpKind::Quote) freshNext = true;
        Complete();
    }

    void Complete() {
        // The step is over, so its cleanup now belongs to the continuation. A drop left in place
        // would let a later abort act on a file already dealt with.
        dropLocal = nullptr;
        dropRemote.clear();
        if (IsConnectFailure(result.code) || (!connected && IsLinkFailure(result.code))) {
            FailConnection();
            return;
        }
        if (!connected) {
            connected = true;
            // The server may not have told its entry path.
            if (loginDir.empty()) loginDir = "/";
            Emit(kFtpLoggedIn, loginDir);
        }
        if (IsLinkFailure(result.code)) {
            // The next step logs in again and says so.
            connected = false;
            announced = false;
        }
        // Moved out before the call, so no stale continuation remains behind while it runs. The
        // result is copied for the same reason: the member belongs to whatever starts next.
        Then done = std::move(then);
        then = nullptr;
        const Result finished = result;
        if (done) done(finished);
        // This may be running inside the multi handle's callback, so the next step waits for the
        // timer.
        SchedulePump();
    }

    void FailConnection() {
        // The continuation is discarded without a call: dropped requests still get their failed
        // event from DropAll, and for tasks the end of the queue stands for them.
        then = nullptr;
        // Has to be worked out before DropAll empties the lists it looks at.
        const bool hadQueue = queueRunning || !tasks.empty() || (current && current->type == JobType::Task);
        DropAll(true);
        if (hadQueue) {
            // Waiting tasks form a queue too: it is opened and closed.
            if (!queueRunning) Emit(kFtpQueueStarted);
            queueRunning = true;
            EndQueue();
        }
        connected = false;
        announced = false;
        std::string why = result.code == CURLE_LOGIN_DENIED ? "login refused" : curl_easy_strerror(result.code);
        Emit(kFtpConnectFailed, why);
    }

    // ---- the work ----

    std::uint32_t SubCode(const Result& r) const {
        // Goes from the surest source to the vaguest: the local error, the libcurl code, then the
        // server's reply number and its words. 0 means that no cause is known.
        if (r.localErrno == ENOSPC) return kFtpEventBase + kFtpDiskFull;
        if (r.localErrno == EACCES || r.localErrno == EPERM) return kFtpEventBase + kFtpPermissionDenied;
        switch (r.code) {
        case CURLE_OPERATION_TIMEDOUT: return kFtpEventBase + kFtpTimedOut;
        case CURLE_PARTIAL_FILE: return kFtpEventBase + kFtpIncomplete;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING: return kFtpEventBase + kFtpConnectionLost;
        case CURLE_REMOTE_FILE_NOT_FOUND: return kFtpEventBase + kFtpNotFound;
        case CURLE_REMOTE_DISK_FULL: return kFtpEventBase + kFtpDiskFull;
        case CURLE_REMOTE_FILE_EXISTS: return kFtpEventBase + kFtpExists;
        default: break;
        }
        if (r.reply == 552) return kFtpEventBase + kFtpDiskFull;
        // Servers use 550 for many things, so the wording decides: "550 No such file" is not
        // found, "550 Folder exists" is exists, and other texts count as permission denied.
        if (r.reply == 550 || r.reply == 450) {
            if (ContainsNoCase(r.replyText, "no such") || ContainsNoCase(r.replyText, "not found"))
                return kFtpEventBase + kFtpNotFound;
            if (ContainsNoCase(r.replyText, "exists")) return kFtpEventBase + kFtpExists;
            return kFtpEventBase + kFtpPermissionDenied;
        }
        if (r.reply == 553 || r.reply == 530) return kFtpEventBase + kFtpPermissionDenied;
        // The server reported success but the step still failed. A download expected at 1000 bytes
        // that ends cleanly after 900 arrives here with 226 and is called incomplete.
        if (r.reply == 226 || r.reply == 250) return kFtpEventBase + kFtpIncomplete;
        return 0;
    }

    // Valid only inside a step or a continuation, while a job is current.
    Job& Cur() { return *current; }

    // The last step pushed runs first, so a series has to be pushed in reverse to run in its own
    // order.
    void Then1(Step step) { Cur().steps.push_front(std::move(step)); }

    // The lines go out as they are, so callers check them with IsCommandSafe first. libcurl stops
    // at the first refused one: after a refused RNFR no RNTO is sent.
    void QuoteOp(std::vector<std::string> lines, Then done) {
        Op q;
        q.kind = OpKind::Quote;
        q.path = "/";
        q.quote = std::move(lines);
        Start(std::move(q), std::move(done));
    }

    // One folder's entries, by MLSD, else LIST where the server refuses it.
    void ListOp(const std::string& path, std::function<void(const Result&, std::vector<FtpEntry>)> done) {
        Op l;
        l.kind = OpKind::List;
        l.path = path;
        l.facts = true;
        Start(std::move(l), [this, path, done](const Result& r) {
            if (r.Ok()) {
                done(r, ParseFtpListing(r.body, true));
                return;
            }
            // 500 to 502 say that the command itself is not supported, so LIST is worth a try.
            // Other replies concern the folder and would come again.
            if (r.reply < 500 || r.reply > 502) {
                done(r, {});
                return;
            }
            Then1([this, path, done] {
                Op plain;
                plain.kind = OpKind::List;
                plain.path = path;
                Start(std::move(plain), [done](const Result& again) {
                    done(again, again.Ok() ? ParseFtpListing(again.body, false) : std::vector<FtpEntry>());
                });
            });
        });
    }

    void DownloadFile(const std::string& remote, const std::string& local, std::int64_t size, int mode) {
        // Taken now and captured by the continuation, so all events of this file carry the same
        // id.
        const std::uint32_t id = Cur().id;
        const std::string name = LastComponent(remote);
        if (!IsCommandSafe(remote)) {
            Emit(kFtpSkipped, name, id);
            return;
        }
        if (mode == kFtpSkipExisting && QFileInfo::exists(Native(local))) {
            Emit(kFtpSkipped, name, id);
            return;
        }
        Emit(kFtpDownloadStarted, name, id);
        // Writes to a temporary file and puts it in place of the target on commit, so an existing
        // local file stays whole until the new one is complete.
        auto file = std::make_shared<QSaveFile>(Native(local));
        if (!file->open(QIODevice::WriteOnly)) {
            // Read at once, before another call can change it; if the system left none, access
            // denied is assumed so that SubCode still has a cause.
            const int error = errno;
            Result r;
            r.localErrno = error ? error : EACCES;
            Emit(kFtpDownloadFailed, name, id, SubCode(r));
            return;
        }
        Op retrieve;
        retrieve.kind = OpKind::Retrieve;
        retrieve.path = remote;
        retrieve.target = file.get();
        retrieve.progressCode = kFtpDownloadProgress;
        retrieve.name = name;
        // DropAll runs this when the work is dropped in the middle of a transfer.
        dropLocal = [file] { file->cancelWriting(); };
        Start(std::move(retrieve), [this, file, name, size, id](const Result& r) {
            // A negative size means unknown. More bytes than listed are accepted, since the file
            // may have grown since the listing; with 1000 listed, 900 received is a failure even
            // if the server reported success.
            const bool whole = r.Ok() && (size < 0 || r.bytes >= size);
            if (whole && file->commit()) {
                Emit(kFtpDownloadDone, name, id);
                return;
            }
            file->cancelWriting();
            Emit(kFtpDownloadFailed, name, id, SubCode(r));
        });
    }

    void StoreOp(const std::string& remote, std::shared_ptr<QFile> source, std::vector<std::string> postQuote,
                 Then done) {
        // The same open file may have been read by an earlier try under the temporary name.
        source->seek(0);
        Op store;
        store.kind = OpKind::Store;
        store.path = remote;
        store.source = source.get();
        store.postQuote = std::move(postQuote);
        store.progressCode = kFtpUploadProgress;
        store.name = LastComponent(remote);
        // Capturing source keeps the file open for as long as op points at it.
        Start(std::move(store), [source, done](const Result& r) { done(r); });
    }

    void UploadFile(const std::string& local, const std::string& remote) {
        const std::uint32_t id = Cur().id;
        const std::string name = LastComponent(remote);
        // The whole path is checked as command text, and the last component also as a name.
        if (!IsCommandSafe(remote) || !IsSafeFtpName(name)) {
            Emit(kFtpSkipped, name, id);
            return;
        }
        auto source = std::make_shared<QFile>(Native(local));
        if (!source->open(QIODevice::ReadOnly)) {
            Result r;
            r.localErrno = EACCES;
            Emit(kFtpUploadFailed, name, id, SubCode(r));
            return;
        }
        Emit(kFtpUploadStarted, name, id);
        // The data goes to a name beside the target, "/pub/.~a.txt.part" for "/pub/a.txt", and is
        // renamed once complete, so a broken upload leaves the old file as it was.
        const std::string temporary = Join(ParentOf(remote), ".~" + name + ".part");
        // The fallback without a temporary. The continuation below keeps a copy of it and queues
        // it when needed.
        auto direct = [this, source, remote, name, id] {
            StoreOp(remote, source, {}, [this, name, id](const Result& r) {
                if (r.Ok()) Emit(kFtpUploadDone, name, id);
                else Emit(kFtpUploadFailed, name, id, SubCode(r));
            });
        };
        // File names are commonly limited to 255 bytes and the temporary adds 7: a name of 250
        // bytes would grow to 257 and is sent directly instead.
        if (temporary.size() - ParentOf(remote).size() > 255) {
            Then1(direct);
            return;
        }
        // Set before the transfer starts, so that an abort during it knows which remote file to
        // remove.
        dropRemote = temporary;
        StoreOp(temporary, source, {"RNFR " + temporary, "RNTO " + remote},
                [this, temporary, name, id, direct](const Result& r) {
                    if (r.Ok()) {
                        Emit(kFtpUploadDone, name, id);
                        return;
                    }
                    // The data arrived but the rename was refused, as some servers do when the
                    // target exists. The temporary is deleted and the file is sent again straight
                    // to its name.
                    const bool renameRefused = r.code == CURLE_QUOTE_ERROR;
                    // Refused before a byte went: nothing of the target is at stake.
                    const bool temporaryRefused =
                        (r.code == CURLE_UPLOAD_FAILED || r.code == CURLE_REMOTE_ACCESS_DENIED) && r.reply >= 500 &&
                        r.bytes == 0;
                    if (renameRefused || temporaryRefused) {
                        // This server will not take the temporary: straight onto the name.
                        if (renameRefused) Then1([this, temporary, direct] {
                            // Goes on to the direct upload whatever the server answers to the
                            // deletion.
                            QuoteOp({"DELE " + temporary}, [this, direct](const Result&) { Then1(direct); });
                        });
                        else Then1(direct);
                        return;
                    }
                    // Also after a lost link: the next step logs in again.
                    Then1([this, temporary] { QuoteOp({"DELE " + temporary}, [](const Result&) {}); });
                    Emit(kFtpUploadFailed, name, id, SubCode(r));
                });
    }

    // A temporary left by a dropped upload goes in a job of its own, unseen.
    void RemoveLater(const std::string& temporary) {
        auto job = std::make_unique<Job>();
        // As a Listing the job ends without an event. It skips Add because it needs no id.
        job->type = JobType::Listing;
        job->steps.push_back([this, temporary] { QuoteOp({"DELE " + temporary}, [](const Result&) {}); });
        job->id = 0;
        requests.push_back(std::move(job));
        SchedulePump();
    }

    void DownloadFolder(const std::string& remote, const std::string& local, int mode) {
        const std::uint32_t id = Cur().id;
        if (!IsCommandSafe(remote)) {
            Emit(kFtpSkipped, LastComponent(remote), id);
            return;
        }
        // Also creates missing parents, and succeeds if the folder is there already.
        if (!QDir().mkpath(Native(local))) {
            Emit(kFtpLocalError, local, id, static_cast<std::uint32_t>(errno ? errno : EACCES));
            return;
        }
        ListOp(remote, [this, remote, local, mode, id](const Result& r, std::vector<FtpEntry> entries) {
            // Only this folder is given up; steps already waiting in the job for its siblings
            // still run.
            if (!r.Ok()) {
                Emit(kFtpDownloadFailed, remote, id, SubCode(r));
                return;
            }
            std::vector<Step> steps;
            for (const FtpEntry& entry : entries) {
                // The names come from the server and become parts of local paths, so each must be
                // a single component. Links are not followed, which also rules out endless loops.
                if (!IsSafeFtpName(entry.name) || entry.kind == kFtpLinkItem) {
                    Emit(kFtpSkipped, entry.name, id);
                    continue;
                }
                const std::string from = Join(remote, entry.name);
                const std::string to = Join(local, entry.name);
                if (IsFtpFolderKind(entry.kind))
                    steps.push_back([this, from, to, mode] { DownloadFolder(from, to, mode); });
                else
                    steps.push_back([this, from, to, size = entry.size, mode] { DownloadFile(from, to, size, mode); });
            }
            // Pushed backwards to run forwards: for a and b, b goes in first and then a in front
            // of it. A subfolder adds its own steps in front of b in the same way.
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) Then1(std::move(*it));
        });
    }

    void UploadFolder(const std::string& local, const std::string& remote) {
        const std::uint32_t id = Cur().id;
        const std::string name = LastComponent(remote);
        if (!IsCommandSafe(remote) || !IsSafeFtpName(name)) {
            Emit(kFtpSkipped, name, id);
            return;
        }
        // The folder must exist before its contents are sent. The answer is ignored: if the folder
        // really could not be made, the uploads into it fail and report that.
        QuoteOp({"MKD " + remote}, [this, local, remote, id](const Result&) {
            // A folder that exists already is used as it is.
            const QDir dir(Native(local));
            std::vector<Step> steps;
            const QFileInfoList infos =
                dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& info : infos) {
                const std::string entryName = info.fileName().toUtf8().toStdString();
                const std::string from = info.filePath().toUtf8().toStdString();
                const std::string to = Join(remote, entryName);
                // Following links could lead out of the chosen folder or round in a circle.
                if (info.isSymLink() || !IsSafeFtpName(entryName)) {
                    Emit(kFtpSkipped, entryName, id);
                    continue;
                }
                // Anything else, such as a socket or a device, is passed over without an event.
                if (info.isDir()) steps.push_back([this, from, to] { UploadFolder(from, to); });
                else if (info.isFile()) steps.push_back([this, from, to] { UploadFile(from, to); });
            }
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) Then1(std::move(*it));
        });
    }

    void DeleteOne(const std::string& path, bool folder) {
        const std::uint32_t id = Cur().id;
        if (!IsCommandSafe(path)) {
            Emit(kFtpSkipped, LastComponent(path), id);
            return;
        }
        Emit(kFtpDeleteStarted, path, id);
        // RMD works only on an empty folder, so DeleteFolder queues this call after those for the
        // contents.
        QuoteOp({(folder ? "RMD " : "DELE ") + path}, [this, path, id](const Result& r) {
            if (r.Ok()) {
                Emit(kFtpDeleteDone, path, id);
                return;
            }
            // Keeps the first refusal, which FinishJob reports for a request. The path stands in
            // for a missing text, because an empty refusal would count as success.
            if (current && current->refusal.empty()) current->refusal = r.replyText.empty() ? path : r.replyText;
            Emit(kFtpDeleteFailed, path, id, SubCode(r));
        });
    }

    // With keep set, the contents go and the folder itself stays.
    void DeleteFolder(const std::string& path, bool keep) {
        const std::uint32_t id = Cur().id;
        if (!IsCommandSafe(path)) {
            Emit(kFtpSkipped, LastComponent(path), id);
            return;
        }
        ListOp(path, [this, path, keep, id](const Result& r, std::vector<FtpEntry> entries) {
            if (!r.Ok()) {
                if (current && current->refusal.empty()) current->refusal = r.replyText.empty() ? path : r.replyText;
                Emit(kFtpDeleteFailed, path, id, SubCode(r));
                return;
            }
            std::vector<Step> steps;
            for (const FtpEntry& entry : entries) {
                if (!IsSafeFtpName(entry.name)) {
                    Emit(kFtpSkipped, entry.name, id);
                    continue;
                }
                const std::string child = Join(path, entry.name);
                // A link goes as a file: what it names is left alone.
                if (IsFtpFolderKind(entry.kind)) steps.push_back([this, child] { DeleteFolder(child, false); });
                else steps.push_back([this, child] { DeleteOne(child, false); });
            }
            // Last in the list, so it runs after all the children. For /a with folder b and file c
            // the order is: contents of b, b, c, /a.
            if (!keep) steps.push_back([this, path] { DeleteOne(path, true); });
            for (auto it = steps.rbegin(); it != steps.rend(); ++it) Then1(std::move(*it));
        });
    }

    // A request made of one set of commands, ending as the server answers.
    std::uint32_t QuoteRequest(std::vector<std::string> lines, const std::string& text) {
        auto job = std::make_unique<Job>();
        job->type = JobType::Request;
        bool safe = true;
        // The result is used inside the step and not here, so a bad line still gives an id, a
        // started event and then a failed one.
        for (const std::string& line : lines) safe = safe && IsCommandSafe(line);
        // Stays valid as the job moves between the lists, since only the owning pointer moves; the
        // step runs while the job is current.
        Job* raw = job.get();
        job->steps.push_back([this, raw, lines, text, safe] {
            Emit(kFtpRequestStarted, text, raw->id);
            if (!safe) {
                raw->failedHere = true;
                return;
            }
            QuoteOp(lines, [this, raw](const Result& r) {
                if (r.Ok()) return;
                // Just this code means that the server said no. Other errors count as failed, and
                // a lost login drops the job before this is reached, with DropAll sending its
                // failed event.
                if (r.code == CURLE_QUOTE_ERROR) raw->refusal = r.replyText.empty() ? "refused" : r.replyText;
                else raw->failedHere = true;
            });
        });
        return Add(std::move(job));
    }
};

// Impl keeps a reference to the pipe and looks up the settings when a step runs, so later changes
// to them take effect.
FtpPipe::FtpPipe(const FtpSettings& settings) : impl_(std::make_unique<Impl>(*this)), settings_(settings) {}

// Defined here because Impl is a complete type only in this file.
FtpPipe::~FtpPipe() = default;

// Null is ignored, and a sink added twice still gets each event once. The pipe does not own its
// sinks, so each must be removed before it is destroyed.
void FtpPipe::Advise(FtpSink* sink) {
    if (sink && std::find(impl_->sinks.begin(), impl_->sinks.end(), sink) == impl_->sinks.end())
        impl_->sinks.push_back(sink);
}

void FtpPipe::Unadvise(FtpSink* sink) {
    impl_->sinks.erase(std::remove(impl_->sinks.begin(), impl_->sinks.end(), sink), impl_->sinks.end());
}

std::uint32_t FtpPipe::QueueTask(const FtpTask& task) {
    auto job = std::make_unique<Impl::Job>();
    job->type = Impl::JobType::Task;
    // A plain pointer is enough, because Impl owns the job and with it the step.
    Impl* impl = impl_.get();
    job->steps.push_back([impl, task] {
        switch (task.kind) {
        case kFtpDownloadFile:
            impl->DownloadFile(task.item.path, task.local, task.item.size, task.mode);
            break;
        case kFtpUploadFile:
            impl->UploadFile(task.local, task.item.path);
            break;
        case kFtpDownloadFolder:
            impl->DownloadFolder(task.item.path, task.local, task.mode);
            break;
        case kFtpUploadFolder:
            impl->UploadFolder(task.local, task.item.path);
            break;
        case kFtpDeleteFolder:
            // The root flag becomes keep: when it is set, the folder is emptied but stays.
            impl->DeleteFolder(task.item.path, task.root);
            break;
        default:
            impl->Emit(kFtpSkipped, task.item.path, impl->Cur().id);
            break;
        }
    });
    return impl_->Add(std::move(job));
}

std::uint32_t FtpPipe::CreateFolder(const std::string& name, const std::string& parent) {
    // The control character makes QuoteRequest refuse the line, so a bad name is reported through
    // the usual events and nothing reaches the server.
    if (!IsSafeFtpName(name)) return impl_->QuoteRequest({std::string("MKD \x01")}, name);
    return impl_->QuoteRequest({"MKD " + Join(parent, name)}, name);
}

std::uint32_t FtpPipe::RenameItem(const std::string& from, const std::string& to) {
    // The server pairs the two commands, so they must go out in this order with nothing between
    // them. Both paths are full server paths.
    return impl_->QuoteRequest({"RNFR " + from, "RNTO " + to}, LastComponent(from));
}

std::uint32_t FtpPipe::DeleteFile(const std::string& path) {
    return impl_->QuoteRequest({"DELE " + path}, LastComponent(path));
}

std::uint32_t FtpPipe::DeleteItems(const std::string& folder, const std::vector<FtpItem>& items) {
    auto job = std::make_unique<Impl::Job>();
    job->type = Impl::JobType::Request;
    Impl* impl = impl_.get();
    Impl::Job* raw = job.get();
    job->steps.push_back([impl, raw, folder, items] {
        impl->Emit(kFtpRequestStarted, folder, raw->id);
        // Walks backwards because each Then1 puts its step in front of the last; the items are
        // then deleted in the order given.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const FtpItem item = *it;
            // Here path holds a bare name within folder, so it is checked as a name before the two
            // are joined.
            if (!IsSafeFtpName(item.path)) {
                impl->Emit(kFtpSkipped, item.path, raw->id);
                continue;
            }
            const std::string path = Join(folder, item.path);
            if (IsFtpFolderKind(item.kind)) impl->Then1([impl, path] { impl->DeleteFolder(path, false); });
            else impl->Then1([impl, path] { impl->DeleteOne(path, false); });
        }
    });
    return impl_->Add(std::move(job));
}

// Runs through the task queue, so it waits behind requests and is reported by queue and delete
// events, not by a request's closing event.
std::uint32_t FtpPipe::RemoveFolder(const std::string& path, int) {
    FtpTask task;
    task.kind = kFtpDeleteFolder;
    task.item.path = path;
    task.item.kind = kFtpFolderItem;
    return QueueTask(task);
}

std::uint32_t FtpPipe::List(const std::string& path) {
    auto job = std::make_unique<Impl::Job>();
    job->type = Impl::JobType::Listing;
    Impl* impl = impl_.get();
    Impl::Job* raw = job.get();
    job->steps.push_back([impl, raw, path] {
        impl->Emit(kFtpReadingFolder, path, raw->id);
        if (!IsCommandSafe(path)) {
            // A Listing gets no closing event from FinishJob, so each way out of this step has to
            // report for itself.
            impl->Emit(kFtpRequestRefused, path, raw->id);
            return;
        }
        impl->ListOp(path, [impl, raw, path](const Impl::Result& r, std::vector<FtpEntry> entries) {
            if (!r.Ok()) {
                impl->Emit(kFtpRequestRefused, r.replyText.empty() ? path : r.replyText, raw->id, impl->SubCode(r));
                return;
            }
            // The sinks share one read-only vector, so a long listing is not copied for each of
            // them.
            impl->Emit(kFtpListed, path, raw->id, 0,
                       std::make_shared<const std::vector<FtpEntry>>(std::move(entries)));
        });
    });
    return impl_->Add(std::move(job));
}

void FtpPipe::Abort() {
    Impl& impl = *impl_;
    // Read before anything is dropped, so that a queue which was running still gets its end event,
    // after the aborted one.
    const bool hadQueue = impl.queueRunning;
    impl.then = nullptr;
    impl.DropAll(true);
    impl.Emit(kFtpAborted);
    if (hadQueue) impl.EndQueue();
    // Starts the removal of a remote temporary that DropAll may have queued.
    impl.SchedulePump();
}

// Until a login has succeeded this answers "/".
std::string FtpPipe::LoginDir() const { return impl_->loginDir.empty() ? "/" : impl_->loginDir; }

// Drops everything in silence: no closing events, waiting events are discarded, and a remote
// temporary is left where it is. It opens no connection itself; the next job does that with the
// new settings.
void FtpPipe::Reconnect(const FtpSettings& settings, int) {
    Impl& impl = *impl_;
    impl.then = nullptr;
    impl.DropAll(false);
    impl.events.clear();
    impl.queueRunning = false;
    impl.connected = false;
    impl.announced = false;
    impl.loginDir.clear();
    // A fresh multi handle: the old connection is not reused for new settings.
    impl.multi = std::make_unique<CurlMulti>(1, 1);
    settings_ = settings;
}

void FtpPipe::SetRootFolder(const std::string& folder) { settings_.folder = folder; }

std::string FtpPipe::RootFolder() const { return settings_.folder.empty() ? LoginDir() : settings_.folder; }

// Undelivered events count as work too, so this turns true only after the last of them has been
// taken from the queue.
bool FtpPipe::Idle() const {
    const Impl& impl = *impl_;
    return !impl.current && !impl.easy && impl.tasks.empty() && impl.requests.empty() && impl.events.empty() &&
           !impl.queueRunning;
}

}  // namespace platform
