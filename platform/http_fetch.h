// One HTTP transfer into a local file, reported on the user-interface
// thread: OnDataAvailable when data arrives (first, then more) and Finished
// exactly once, both posted and run under the guard. The body goes into a
// temporary file beside the target, which replaces the target only when the
// whole body arrived with a 2xx status; any failure, and deleting the fetch
// (which ends the transfer), leave the target as it was. Only http is
// fetched, redirects included (at most 10).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Notification flags of OnDataAvailable.
inline constexpr std::uint32_t kFirstData = 1;
inline constexpr std::uint32_t kMoreData = 2;

// Results of Finished.
inline constexpr std::int32_t kFetchOk = 0;
inline constexpr std::int32_t kFetchMalformed = static_cast<std::int32_t>(0x800C0002u);   // or not http
inline constexpr std::int32_t kFetchHostUnknown = static_cast<std::int32_t>(0x800C0005u);
inline constexpr std::int32_t kFetchNotFound = static_cast<std::int32_t>(0x800C0006u);    // 404, 410
inline constexpr std::int32_t kFetchFailed = static_cast<std::int32_t>(0x800C0008u);      // the rest

struct FetchLimits {
    int connectMs = 30000;
    // Slower than one byte a second for this long ends the transfer.
    int stallSeconds = 60;
};

class HttpFetch {
public:
    HttpFetch();
    virtual ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // Starts fetching the URL (bytes as given) into the local path (UTF-8).
    // False when it could not be started (this fetch already started one,
    // no URL, or no temporary file can be made beside the path); the
    // callbacks then never come.
    bool GetFile(const std::string& url, const std::string& localPath, std::uint32_t flags);

    // Bytes received so far.
    std::int64_t Received() const;
    // The URL the body came from, after redirects (the asked one until then).
    std::string FinalUrl() const;
    // The HTTP status of the last response (0 before one).
    long Status() const;

    // The limits of transfers started from now on (tests lower them).
    static void SetLimits(const FetchLimits& limits);
    static FetchLimits Limits();

protected:
    virtual void OnDataAvailable(std::int64_t size, std::uint32_t flags);
    virtual void Finished(std::int32_t result);

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
