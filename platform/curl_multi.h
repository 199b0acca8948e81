// One libcurl multi handle driven by the Qt event loop: a read and a write
// socket notifier per socket libcurl watches, one single-shot timer for its
// time-outs. Transfers are easy handles added and removed here, never from
// inside libcurl's callbacks; each completion is posted to its owner, so
// the owner may delete itself or start another transfer when it hears it.
// This header is for the platform layer only (it speaks libcurl's types).
#pragma once
#include <curl/curl.h>

#include <memory>

namespace platform {

class CurlTransfer {
public:
    virtual ~CurlTransfer() = default;
    // Posted after the handle left the multi handle: libcurl's result.
    virtual void TransferDone(CURLcode result) = 0;
};

class CurlMulti {
public:
    // Connection caps of this multi handle (0: none).
    CurlMulti(long perHost, long total);
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // The one every download shares: at most 6 connections a host, 16 in all.
    static CurlMulti& Downloads();

    // Adds a configured easy handle; its completion goes to `owner`. False
    // when libcurl refuses it.
    bool Add(CURL* easy, CurlTransfer* owner);
    // Takes the handle out (the owner hears nothing more); harmless for one
    // that already finished.
    void Remove(CURL* easy);

    // Handles added and not yet finished or removed (tests read it).
    int Running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// libcurl's global set-up, done once for the process.
void InitCurlOnce();

}  // namespace platform
