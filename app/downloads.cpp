/*
 * Fetches http pages and images into local files and hands the results to the program. Start
 * copies the file and link, makes a pipe and lists the task; the pipe's callbacks then give the
 * task a file type, progress and a success or failure. Each ending runs through Finish, where the
 * task deletes itself, so a task must not be touched after an end handler or Abort. Task and pipe
 * point at each other, and ReleasePipe cuts both pointers, leaving a pipe that is inside a
 * callback to delete itself afterwards.
 */
#include "app/downloads.h"

#include <algorithm>
#include <new>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "dialogs/download_dialogs.h"
#include "views/page_view.h"
#include "elements/picture_cache.h"
#include "platform/prompts.h"
#include "platform/text_codec.h"
#include "platform/user_notice.h"
#include "toolbox/ascii.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "toolbox/url.h"

namespace {

// Stands for a type not settled yet; a page download that still has it at the end goes by the file
// name.
constexpr FourCC kUnknownType = MakeFourCC("????");
constexpr FourCC kJpegType = MakeFourCC("JPEG");

// The list is built on first use, whatever the order in which globals are set up. Its pointers do
// not own: Start adds a task and the task's destructor takes it out.
std::vector<cDownloadTask*>& RunningTasks() {
    static std::vector<cDownloadTask*> tasks;
    return tasks;
}

// Lengths must agree before a letter is compared, so a prefix is no match: "http" against "https"
// fails on 4 and 5.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToAsciiLower(static_cast<unsigned char>(a[i])) != ToAsciiLower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The text of string `id` with %1 replaced by `insert`.
std::string StringWith(int id, std::string_view insert) {
    Str255 loaded;
    LoadStringP(loaded, id, 0);
    std::string text = PStringText(loaded);
    // Replaces the first %1 only. A string without one comes back as loaded, with the insert left
    // out.
    if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, insert);
    return text;
}

// The fragment of a URL (after its first "#"), empty without one.
std::string_view FragmentOf(std::string_view url) {
    const size_t hash = url.find('#');
    // A URL ending in "#" gives an empty fragment, just as one without "#" does; a caller that
    // must tell them apart looks for the "#" itself.
    return hash == std::string_view::npos ? std::string_view() : url.substr(hash + 1);
}

// The last component of a path as a length-prefixed name.
void NameOfPath(const std::string& path, unsigned char* name) {
    const size_t slash = path.find_last_of('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    CToPStr(last.c_str(), name, 256);
}

}  // namespace

// ---- cDownloadTask

cDownloadTask::cDownloadTask() : fileType_(kUnknownType) {}

// Leaves the list and detaches the pipe, so neither keeps a pointer to a dead task. A task that
// was never listed passes the erase unchanged.
cDownloadTask::~cDownloadTask() {
    auto& tasks = RunningTasks();
    tasks.erase(std::remove(tasks.begin(), tasks.end(), this), tasks.end());
    ReleasePipe();
}

void cDownloadTask::Progress(const char*, std::int32_t) {}
void cDownloadTask::SetMimeType(const char*) {}

// A null or unlisted MIME type keeps the current type, so a guess made from the file name survives
// it. With imagesOnly the text types count as unlisted too.
FourCC cDownloadTask::TypeOfMime(const char* type, bool imagesOnly, FourCC current) {
    if (!type) return current;
    if (EqualsNoCase(type, "image/gif")) return kGifFileType;
    if (EqualsNoCase(type, "image/jpeg")) return kJpegType;
    if (!imagesOnly && (EqualsNoCase(type, "text/html") || EqualsNoCase(type, "text/plain"))) return kTextFileType;
    return current;
}

ResultCode cDownloadTask::Start(const cFileRef& file, const cLinkRef& link) {
    try {
        Str255 spec;
        file.GetSpec(spec);
        // Both copies are made before anything is replaced: when one of them runs out of memory,
        // the former file, link and pipe are still in place.
        auto fileCopy = std::make_unique<cFileRef>(spec);
        auto linkCopy = std::make_unique<cLinkRef>();
        if (linkCopy->CopyFrom(&link) == kMemFullErr) throw std::bad_alloc();
        ReleasePipe();
        file_ = std::move(fileCopy);
        link_ = std::move(linkCopy);
        pipe_ = new cDownloadPipe(this);
    } catch (const std::bad_alloc&) {
        throw cThrownResult{kMemFullErr, false};
    }
    // A failure from here on is told by the return value alone. Start calls no end handler and
    // does not delete the task, which stays the caller's to end.
    ResultCode code = pipe_->SplitUrl(link_->URL() ? link_->URL() : "");
    if (code == kNoErr) code = pipe_->GetFile(*file_);
    if (code != kNoErr) {
        ReleasePipe();
        return code;
    }
    auto& tasks = RunningTasks();
    // A task started again is listed already and keeps its place, so it never appears twice.
    if (std::find(tasks.begin(), tasks.end(), this) == tasks.end()) tasks.push_back(this);
    return kNoErr;
}

void cDownloadTask::ReleasePipe() {
    cDownloadPipe* pipe = pipe_;
    pipe_ = nullptr;
    if (!pipe) return;
    // With no task the pipe returns at once from later callbacks, and its destructor has no task
    // to write to.
    pipe->task_ = nullptr;
    // A pipe that is calling into this task goes once its call returns.
    if (pipe->inCall_) pipe->orphaned_ = true;
    else delete pipe;
}

// The transfer is cut off before Finish runs. This is the one ending that passes aborted as true,
// which an image task hands on to its view.
void cDownloadTask::Abort() {
    ReleasePipe();
    Finish(false, true);
}

// Overrides do their own work first and call this last, since no member may be used afterwards.
// The task must have been made with new.
void cDownloadTask::Finish(bool, bool) { delete this; }

void cDownloadTask::OnSuccess() { Finish(true, false); }

void cDownloadTask::OnFailure(std::int32_t result) {
    if (showErrors_ != 0 && pipe_) {
        // These three results share the "cannot locate" text; other failures get the network text.
        const bool unreachable = result == platform::kFetchMalformed || result == platform::kFetchHostUnknown ||
                                 result == platform::kFetchNotFound;
        Str255 text;
        LoadStringP(text, unreachable ? kCannotLocateString : kNetworkErrorString, 0);
        platform::CurrentUserNotice().Show({platform::NoticeIcon::Stop, PStringText(text)});
    } else {
        platform::Beep();
    }
    Finish(false, false);
}

// A cancel brings no message. Tasks that show errors end silently, the others beep.
void cDownloadTask::OnCancelled() {
    if (showErrors_ == 0) platform::Beep();
    Finish(false, false);
}

std::string cDownloadTask::Url() const {
    return link_ && link_->URL() ? std::string(link_->URL()) : std::string();
}

const std::vector<cDownloadTask*>& cDownloadTask::Running() { return RunningTasks(); }

void cDownloadTask::AbortAll() {
    // Aborting one task may end others (an image task tells its view).
    const std::vector<cDownloadTask*> tasks = RunningTasks();
    for (cDownloadTask* task : tasks) {
        const auto& still = RunningTasks();
        // The loop walks a copy, so the list may shrink meanwhile. A pointer is used only while it
        // is still listed, because its task may already be deleted.
        if (std::find(still.begin(), still.end(), task) != still.end()) task->Abort();
    }
}

// ---- cPageDownload

cPageDownload::cPageDownload(bool fetchImages, PPageView* frameView)
    : progress_(std::make_unique<cDownloadProgressDlg>(this)), frameView_(frameView),
      fetchImages_(fetchImages ? 1 : 0) {
    // Makes OnFailure show a message instead of beeping, and keeps a cancel silent.
    showErrors_ = 1;
    // The size is never known ahead: the busy strip runs from the start.
    progress_->SetBusy(true);
    progress_->ShowNow();
}

// Defined here, where the dialog's type is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
cPageDownload::~cPageDownload() = default;

cDownloadProgressState cPageDownload::ProgressState() const {
    cDownloadProgressState state;
    state.shown = progress_->IsShown();
    state.busy = progress_->IsBusy();
    state.text = progress_->Text();
    return state;
}

void cPageDownload::ShowDownloading(const char* text) { progress_->SetText(StringWith(kDownloadingString, text)); }

ResultCode cPageDownload::Begin(const cFileRef& file, const cLinkRef& link) {
    ShowDownloading(link.URL() ? link.URL() : "");
    return Start(file, link);
}

void cPageDownload::Progress(const char* text, std::int32_t) { ShowDownloading(text ? text : ""); }

void cPageDownload::SetMimeType(const char* type) { fileType_ = TypeOfMime(type, false, fileType_); }

void cPageDownload::OnCancelled() {
    // Hidden first, because the base handler deletes this task and the window with it.
    progress_->Hide();
    cDownloadTask::OnCancelled();
}

void cPageDownload::OnFailure(std::int32_t result) {
    // Goes before the base handler, which puts up the error message and then deletes the task.
    progress_->Hide();
    cDownloadTask::OnFailure(result);
}

void cPageDownload::OnSuccess() {
    progress_->Hide();
    Str255 path;
    file_->GetSpec(path);
    // A type already found from the MIME type or the first data wins over this one.
    if (fileType_ == kUnknownType) fileType_ = FileTypeFromName(kUnknownType, path, nullptr);
    if (cHtmlApp* app = GetApp()) {
        try {
            if (fileType_ == kTextFileType) {
                const std::string url = Url();
                Str255 anchor;
                // The first byte is the length. A URL ending in "#top" gives 3 and "top"; one
                // without a fragment gives 0, and the open then gets a null anchor.
                CToPStr(std::string(FragmentOf(url)).c_str(), anchor, 256);
                // The page is handled in the document the open gave, which
                // need not be the active one.
                PCommonDoc* document = app->OpenDocumentAt(path, anchor[0] ? anchor : nullptr, anchor[0], frameView_);
                auto* page = dynamic_cast<PHtmlDoc*>(document);
                PPageView* view = frameView_ ? frameView_ : (page ? page->PageView() : nullptr);
                // A frame set's frames are not fetched: it opens as a local one does.
                if (view && page && page->GetKind() == kPageDocument && link_)
                    if (view->CollectResources(fetchImages_ != 0, link_.get())) view->NoteChange();
            } else if (fileType_ == kGifFileType || fileType_ == kJpegType) {
                static_cast<void>(app->OpenFile(path));
            }
        } catch (...) {
            // A page that cannot be opened was reported where it failed.
        }
    }
    // Reached also when the open threw or there is no application, since this call is what ends
    // the task.
    cDownloadTask::OnSuccess();
}

// ---- cImageDownload

cImageDownload::cImageDownload(cImageFetchClient* view, const cLinkRef& imageLink)
    : view_(view), imageLink_(std::make_unique<cLinkRef>()) {
    // A copy of its own, apart from link_: a redirect rewrites link_, while the picture must still
    // be found by the address it was asked for.
    if (imageLink_->CopyFrom(&imageLink) == kMemFullErr) throw cThrownResult{kMemFullErr, false};
}

cImageDownload::~cImageDownload() = default;

void cImageDownload::SetMimeType(const char* type) { fileType_ = TypeOfMime(type, true, fileType_); }

void cImageDownload::OnSuccess() {
    // The picture may be gone by the time the file arrives; then only the task is ended.
    if (cPictureRef* picture = FindPicture(*imageLink_)) {
        // Cleared before the URL changes: the picture is then found by its file.
        picture->SetDownloading(false);
        Str255 path;
        file_->GetSpec(path);
        cLinkRef local;
        if (local.SetFromPath(path, nullptr, 0) == kNoErr && picture->SetUrl(local) == kNoErr) {
            static_cast<void>(picture->Decode(false));  // an undecodable file keeps its placeholder
            if (cHtmlApp* app = GetApp()) app->RefreshImageViews(picture, 1);
        }
    }
    cDownloadTask::OnSuccess();
}

void cImageDownload::Finish(bool success, bool aborted) {
    // Whatever the end, the picture is no longer waiting for this transfer;
    // left marked, it would never be fetched again.
    if (cPictureRef* picture = FindPicture(*imageLink_)) picture->SetDownloading(false);
    static_cast<void>(success);
    // Told while the task still exists. The next call deletes it, so the view must not keep the
    // pointer.
    if (view_) view_->ImageFetchDone(this, aborted);
    cDownloadTask::Finish(success, aborted);
}

// ---- cDownloadPipe

cDownloadPipe::cDownloadPipe(cDownloadTask* task) : task_(task) {}

cDownloadPipe::~cDownloadPipe() {
    if (task_ && task_->pipe_ == this) task_->pipe_ = nullptr;
}

// Host and path are written only on success. "//host/dir?x=1#top" gives "host" and "/dir?x=1".
ResultCode cDownloadPipe::SplitUrl(const char* url, std::string& host, std::string& path) {
    std::string_view rest(url ? url : "");
    if (HasUrlScheme(std::string(rest).c_str())) {
        const size_t colon = rest.find(':');
        // The scheme whole: "https" is not http, though it begins so.
        if (!EqualsNoCase(rest.substr(0, colon), "http")) return kUrlNotLocalErr;
        rest.remove_prefix(colon + 1);
    }
    if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    // The fragment goes before the path is looked for, so that a slash inside it is not taken for
    // the path: "host#a/b" gives "host" and "/".
    rest = rest.substr(0, rest.find('#'));
    const size_t end = rest.find_first_of("/?");
    const std::string_view hostPart = rest.substr(0, end);
    std::string pathPart(end == std::string_view::npos ? std::string_view() : rest.substr(end));
    // The request path must begin with a slash: "host?x" becomes "host" and "/?x". The added slash
    // counts towards the limit of 255.
    if (pathPart.empty() || pathPart[0] != '/') pathPart.insert(0, "/");
    if (hostPart.empty() || hostPart.size() > 255 || pathPart.size() > 255) return kParamErr;
    host.assign(hostPart);
    path = std::move(pathPart);
    return kNoErr;
}

ResultCode cDownloadPipe::GetFile(const cFileRef& file) {
    const std::string url = "http://" + host_ + path_;
    // The program's paths are Windows-1252 while the fetch is given UTF-8, so names with accented
    // letters need the conversion.
    return HttpFetch::GetFile(url, platform::Utf8FromCp1252(file.GetPath()), 3) ? kNoErr : kParamErr;
}

void cDownloadPipe::OnDataAvailable(std::int64_t, std::uint32_t flags) {
    if (!task_) return;
    // The task may let this pipe go while it handles the call. The flag makes ReleasePipe mark the
    // pipe instead of deleting it under the running method.
    inCall_ = true;
    if (flags & platform::kFirstData) {
        Str255 name;
        NameOfPath(task_->file_->GetPath(), name);
        task_->fileType_ = FileTypeFromName(kUnknownType, name, nullptr);
    } else {
        task_->Progress("", -1);
    }
    inCall_ = false;
    if (orphaned_) delete this;
}

void cDownloadPipe::Finished(std::int32_t result) {
    if (!task_) return;
    inCall_ = true;
    if (result == platform::kFetchOk) {
        // Links of the page resolve against where it came from.
        const std::string asked = "http://" + host_ + path_;
        const std::string final = FinalUrl();
        if (final != asked && task_->link_) {
            std::string url = final;
            // The final URL replaces the asked one but keeps its fragment: "old#top" redirected to
            // "new" becomes "new#top". The test is for the "#" itself, so an empty fragment is
            // kept as well.
            const std::string old = task_->Url();
            if (const std::string_view fragment = FragmentOf(old); old.find('#') != std::string::npos)
                url += "#" + std::string(fragment);
            // Short of memory the link keeps the asked URL, which still names the page.
            static_cast<void>(task_->link_->SetURL(url.data(), static_cast<std::int32_t>(url.size())));
        }
        // Ending the task runs its destructor, which marks this pipe as orphaned; the pipe is then
        // deleted on the last line, after which no member may be used.
        task_->OnSuccess();
    } else {
        task_->OnFailure(result);
    }
    inCall_ = false;
    if (orphaned_) delete this;
}
