// Remote pages and images fetched in the background of the user-interface
// thread. A task owns the URL, the local file and the transfer (a pipe on
// the platform's HTTP fetch); it deletes itself when the transfer ends, is
// cancelled or is aborted. A page task opens the page when it arrives; an
// image task puts the arrived picture in place of the remote one. Every
// running task is listed, in start order, so that the program can abort
// them all at exit and tests can see them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_fetch.h"
#include "toolbox/fourcc.h"
#include "toolbox/result.h"
#include "views/image_fetch_client.h"

class cDownloadPipe;
class cDownloadProgressDlg;
class cFileRef;
class cImageDownload;
class cLinkRef;
class PPageView;

// Strings of the download messages.
inline constexpr int kDownloadingString = 20032;      // "Downloading %1"
inline constexpr int kCannotLocateString = 20034;
inline constexpr int kNetworkErrorString = 20035;

class cDownloadTask {
public:
    cDownloadTask();

    virtual void Progress(const char* text, std::int32_t percent);
    virtual void SetMimeType(const char* type);
    virtual void OnCancelled();
    virtual void OnSuccess();
    virtual void OnFailure(std::int32_t result);
    virtual ~cDownloadTask();
    // Ends the task: deletes it.
    virtual void Finish(bool success, bool aborted);

    // Copies the file reference and the link and starts fetching: -508 for
    // a URL of a scheme other than http, -50 when the transfer cannot be
    // started (the pipe is then gone). Throws -108 when memory runs out.
    ResultCode Start(const cFileRef& file, const cLinkRef& link);
    // Ends the transfer and the task, without a message.
    void Abort();

    const cLinkRef* Link() const { return link_.get(); }
    const cFileRef* File() const { return file_.get(); }
    FourCC FileType() const { return fileType_; }
    cDownloadPipe* Pipe() const { return pipe_; }
    // The link's URL; after a redirected transfer the URL the body came
    // from, with the fragment that was asked for.
    std::string Url() const;

    // The tasks still running, in start order.
    static const std::vector<cDownloadTask*>& Running();
    // Aborts every running task (at exit).
    static void AbortAll();

protected:
    friend class cDownloadPipe;
    // Detaches the pipe and lets it go (at once, or after the call it is
    // making into this task).
    void ReleasePipe();
    // A new type from the MIME type, or the type unchanged.
    static FourCC TypeOfMime(const char* type, bool imagesOnly, FourCC current);

    std::unique_ptr<cLinkRef> link_;
    std::unique_ptr<cFileRef> file_;
    FourCC fileType_;
    cDownloadPipe* pipe_ = nullptr;
    std::int32_t showErrors_ = 0;
};

// What the progress window shows, as tests read it.
struct cDownloadProgressState {
    bool shown = false;
    bool busy = false;
    std::string text;  // item 2262, Windows-1252
};

class cPageDownload : public cDownloadTask {
public:
    cPageDownload(bool fetchImages, PPageView* frameView);
    ~cPageDownload() override;

    // Shows "Downloading URL", then starts the transfer.
    ResultCode Begin(const cFileRef& file, const cLinkRef& link);

    void Progress(const char* text, std::int32_t percent) override;
    void SetMimeType(const char* type) override;
    void OnCancelled() override;
    void OnSuccess() override;
    void OnFailure(std::int32_t result) override;

    cDownloadProgressState ProgressState() const;
    cDownloadProgressDlg* ProgressWindow() const { return progress_.get(); }
    bool FetchImages() const { return fetchImages_ != 0; }
    PPageView* FrameView() const { return frameView_; }

private:
    void ShowDownloading(const char* text);

    std::unique_ptr<cDownloadProgressDlg> progress_;
    PPageView* frameView_;
    std::uint8_t fetchImages_;
};


class cImageDownload : public cDownloadTask {
public:
    cImageDownload(cImageFetchClient* view, const cLinkRef& imageLink);
    ~cImageDownload() override;

    void SetMimeType(const char* type) override;
    void OnSuccess() override;
    void Finish(bool success, bool aborted) override;

    const cLinkRef* ImageLink() const { return imageLink_.get(); }

private:
    cImageFetchClient* view_;
    std::unique_ptr<cLinkRef> imageLink_;
};

class cDownloadPipe : public platform::HttpFetch {
public:
    explicit cDownloadPipe(cDownloadTask* task);
    ~cDownloadPipe() override;

    // The URL's host and path: -508 for a scheme other than http ("https"
    // too), -50 for a host or path longer than 255 bytes. A URL without a
    // scheme is taken as an http one.
    static ResultCode SplitUrl(const char* url, std::string& host, std::string& path);
    ResultCode SplitUrl(const char* url) { return SplitUrl(url, host_, path_); }

    // Starts fetching the task's URL into the file: -50 when refused.
    ResultCode GetFile(const cFileRef& file);

    const std::string& Host() const { return host_; }
    const std::string& Path() const { return path_; }
    cDownloadTask* Task() const { return task_; }

protected:
    void OnDataAvailable(std::int64_t size, std::uint32_t flags) override;
    void Finished(std::int32_t result) override;

private:
    friend class cDownloadTask;
    std::string host_, path_;
    std::uint8_t flags_ = 0;
    cDownloadTask* task_;
    bool inCall_ = false;
    bool orphaned_ = false;
};
