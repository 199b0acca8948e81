/*
 * Runs a libcurl transfer into a QSaveFile and passes its progress to HttpFetch's virtual
 * callbacks through zero-delay Qt timers. GetFile sets up the handle and gives it to the shared
 * CurlMulti. OnWrite and TransferDone then record state and call Post, and Deliver later makes the
 * callbacks under Guarded. An object serves one transfer: once one is running or done, GetFile
 * refuses another.
 */
#include "platform/http_fetch.h"

#include "platform/curl_multi.h"
#include "platform/guard.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTimer>

namespace platform {

namespace {

FetchLimits& CurrentLimits() {
    static FetchLimits limits;
    return limits;
}

// libcurl reports CURLE_OK for a completed exchange whatever the HTTP status, so the status
// decides there: 204 gives kFetchOk, 410 kFetchNotFound, 500 kFetchFailed.
std::int32_t ResultOf(CURLcode code, long status) {
    switch (code) {
    case CURLE_OK:
        if (status == 404 || status == 410) return kFetchNotFound;
        return status >= 200 && status < 300 ? kFetchOk : kFetchFailed;
    case CURLE_COULDNT_RESOLVE_HOST: return kFetchHostUnknown;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return kFetchMalformed;
    default: return kFetchFailed;
    }
}

}  // namespace

struct HttpFetch::Impl final : CurlTransfer {
    HttpFetch* owner;
    CURL* easy = nullptr;
    std::unique_ptr<QSaveFile> file;
    std::string url;
    std::string finalUrl;
    long status = 0;
    std::int64_t received = 0;
    bool writeFailed = false;
    // posted means a timer call is outstanding; dataPending means bytes have arrived since the
    // last OnDataAvailable.
    bool posted = false, dataPending = false, firstSent = false;
    bool done = false, finishedSent = false;
    std::int32_t result = kFetchOk;
    // Cleared when the fetch is deleted, which its own callback may do.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    explicit Impl(HttpFetch* o) : owner(o) {}
    ~Impl() override {
        *alive = false;
        Stop();
    }

    // The handle leaves the multi before it is cleaned up, as libcurl requires. After TransferDone
    // easy is null and this does nothing. In the destructor it runs before the file member goes,
    // so no write can reach a destroyed file.
    void Stop() {
        if (!easy) return;
        CurlMulti::Downloads().Remove(easy);
        curl_easy_cleanup(easy);
        easy = nullptr;
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* userp) {
        auto* self = static_cast<Impl*>(userp);
        const qint64 length = static_cast<qint64>(size * count);
        if (self->file->write(data, length) != length) {
            self->writeFailed = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        self->received += length;
        self->dataPending = true;
        self->Post();
        return size * count;
    }

    void TransferDone(CURLcode code) override {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // libcurl owns this string and frees it with the handle, so it is copied before the
        // cleanup below.
        if (char* effective = nullptr;
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            finalUrl = effective;
        result = writeFailed ? kFetchFailed : ResultOf(code, status);
        if (result == kFetchOk && !file->commit()) result = kFetchFailed;
        if (result != kFetchOk) file->cancelWriting();
        file.reset();  // no temporary is left behind either way
        curl_easy_cleanup(easy);
        easy = nullptr;
        done = true;
        Post();
    }

    void Post() {
        // Writes that come before the timer fires share one call: three chunks of 1000 bytes give
        // a single OnDataAvailable with 3000.
        if (posted) return;
        posted = true;
        // Not bound to an object of the fetch: its callback may delete it,
        // and with it anything the posted call would be delivered to.
        std::weak_ptr<bool> token = alive;
        QTimer::singleShot(0, [this, token] {
            if (const auto living = token.lock(); living && *living) Deliver();
        });
    }

    void Deliver() {
        // Cleared before the callbacks, so data arriving while one of them runs an event loop can
        // post again.
        posted = false;
        // This copy keeps the flag readable after a callback has deleted the fetch and this Impl
        // with it.
        const std::shared_ptr<bool> living = alive;
        if (dataPending) {
            dataPending = false;
            const std::uint32_t flags = firstSent ? kMoreData : kFirstData;
            firstSent = true;
            const std::int64_t size = received;
            Guarded([&] { owner->OnDataAvailable(size, flags); });
            if (!*living) return;
        }
        // Comes after the data step, so the last bytes are announced before Finished; an empty
        // body gives Finished alone. The flag is set before the call so that a nested Deliver
        // cannot repeat it, and no member is touched afterwards, since the callback may delete the
        // fetch.
        if (done && !finishedSent) {
            finishedSent = true;
            const std::int32_t code = result;
            Guarded([&] { owner->Finished(code); });
        }
    }
};

HttpFetch::HttpFetch() : impl_(std::make_unique<Impl>(this)) {}

HttpFetch::~HttpFetch() = default;

bool HttpFetch::GetFile(const std::string& url, const std::string& localPath, std::uint32_t flags) {
    static_cast<void>(flags);  // every transfer here is asynchronous and into a file
    Impl& impl = *impl_;
    // A start that failed leaves both easy and done unset, so GetFile may be called again after
    // it.
    if (impl.easy || impl.done || url.empty() || localPath.empty()) return false;
    InitCurlOnce();
    const QString path = QString::fromUtf8(localPath.data(), static_cast<qsizetype>(localPath.size()));
    if (QFileInfo(path).isDir()) return false;
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    impl.url = url;
    impl.finalUrl = url;
    const FetchLimits limits = CurrentLimits();
    curl_easy_setopt(easy, CURLOPT_URL, impl.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &impl);
    // The callbacks reach the file and the handle through impl, so both are stored before Add
    // makes the transfer live.
    impl.file = std::move(file);
    impl.easy = easy;
    if (!CurlMulti::Downloads().Add(easy, &impl)) {
        curl_easy_cleanup(easy);
        impl.easy = nullptr;
        impl.file.reset();
        return false;
    }
    return true;
}

std::int64_t HttpFetch::Received() const { return impl_->received; }
std::string HttpFetch::FinalUrl() const { return impl_->finalUrl; }
long HttpFetch::Status() const { return impl_->status; }

void HttpFetch::SetLimits(const FetchLimits& limits) { CurrentLimits() = limits; }
FetchLimits HttpFetch::Limits() { return CurrentLimits(); }

void HttpFetch::OnDataAvailable(std::int64_t, std::uint32_t) {}
void HttpFetch::Finished(std::int32_t) {}

}  // namespace platform
