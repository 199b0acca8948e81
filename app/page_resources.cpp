/*
 * Rewrites a downloaded page's links to where the server meant them and fetches its remote
 * pictures into the page's folder. CollectResources walks the page, corrects links and fills a
 * queue; the queue's Process has the view's FetchRemoteImage take one entry at a time, which uses
 * a file already there or starts a download. The page is saved only when the queue and the list of
 * pending downloads are both empty. The view holds both through raw pointers that turn null when
 * the work ends, so they must be looked at again after a call that can finish a fetch.
 */
#include "app/page_resources.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/downloads.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "elements/applet_element.h"
#include "elements/element_walker.h"
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "elements/placeholder_elements.h"
#include "elements/plugin_element.h"
#include "elements/sized_element.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "engine/run_object.h"
#include "engine/text_style.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"
#include "platform/text_codec.h"
#include "toolbox/ascii.h"
#include "toolbox/error_report.h"
#include "toolbox/preferences.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/input.h"
#include "toolbox/url.h"
#include "views/common_view.h"
#include "views/page_view.h"
#include "platform/window_surface.h"

namespace {

constexpr std::uint32_t kWalkEverything = cRunIterator::kRuns | cRunIterator::kInline | cRunIterator::kFloating;

std::string LowerAscii(std::string text) {
    // The detour through unsigned char keeps bytes above 127 from reaching ToAsciiLower as
    // negative numbers.
    for (char& c : text) c = static_cast<char>(ToAsciiLower(static_cast<unsigned char>(c)));
    return text;
}

// The picture behind a background the tiler draws, when it is a registered one.
cPictureRef* BackgroundPictureOf(const PPageView& view) {
    return dynamic_cast<cPictureRef*>(view.GetBackgroundPicture());
}

// The picture takes the local file: its URL, a new decode, every view redrawn.
void UseLocalPicture(cPictureRef* picture, const unsigned char* path) {
    // The flag is cleared before anything can fail, so a picture whose URL cannot be set does not
    // stay marked as downloading.
    picture->SetDownloading(false);
    cLinkRef local;
    if (local.SetFromPath(path, nullptr, 0) != kNoErr || picture->SetUrl(local) != kNoErr) return;
    // A file that does not decode keeps the placeholder; nothing more to do.
    static_cast<void>(picture->Decode(false));
    if (cHtmlApp* app = GetApp()) app->RefreshImageViews(picture, 1);
}

// The page is written where it lives, without questions; a failure was
// shown by the save and leaves the old file.
void SavePageQuietly(PPageView& view) {
    // The cast gives null both for a view without a document and for one whose document is of
    // another class; the open documents are then searched for one that lists this view.
    auto* document = dynamic_cast<PHtmlDoc*>(view.Document());
    // A page window's view is listed by its document, which it need not know.
    cDocumentIterator documents;
    while (!document)
        if (PCommonDoc* each = documents.Next()) {
            const auto& views = each->Views();
            if (std::find(views.begin(), views.end(), &view) != views.end()) document = dynamic_cast<PHtmlDoc*>(each);
        } else {
            break;
        }
    if (!document) return;
    try {
        // Exceptions end here, so FinishFetches and ImageFetchDone can complete their own work
        // whatever the save does.
        ReportError(document->SaveFrame(&view, false, false));
    } catch (...) {
    }
}

// Gives 0 for a missing link, one that has no local path and a file whose size cannot be had, so
// the estimate can add the result without a check.
std::int64_t FileSizeOfLink(const cLinkRef* link, const unsigned char* pagePath) {
    if (!link) return 0;
    Str255 path;
    bool notLocal = false;
    if (link->GetLocalPath(path, pagePath, nullptr, &notLocal, true) != kNoErr) return 0;
    const std::int32_t size = FileSizeByName(path);
    return size > 0 ? size : 0;
}

}  // namespace

// ---- names

std::string SafeLocalName(std::string name) {
    // Characters are replaced one for one, so the length stays the same except for an empty name;
    // LocalImageName can therefore cut to length afterwards.
    for (char& c : name)
        if (c == '?' || c == '*' || c == '<' || c == '>' || c == '"' || c == ':' || c == '|') c = '_';
    // A leading dot would make a hidden file, or name "." or "..".
    if (!name.empty() && name[0] == '.') name[0] = '_';
    if (name.empty()) name = "untitled";
    return name;
}

// Works on the last path component alone: "photo.PNG" becomes "photo.gif", "photo.JPG" stays as it
// is because only the compared extension is lowered, and "photo" becomes "photo.gif". A name of
// more than 200 characters loses its front, not its end, which keeps the extension.
std::string LocalImageName(const cLinkRef& url) {
    Str255 component;
    url.GetLastComponent(component);
    std::string name = PStringText(component);
    if (name.empty()) name = "untitled";
    const std::size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : LowerAscii(name.substr(dot));
    if (extension != ".gif" && extension != ".jpeg" && extension != ".jpg") {
        if (dot != std::string::npos) name.erase(dot);
        name += ".gif";
    }
    // "?" and the rest are taken out last, as they may sit in the extension.
    name = SafeLocalName(std::move(name));
    // The folder's path and the name must fit one length-prefixed path.
    if (name.size() > 200) name = name.substr(name.size() - 200);
    return name;
}

std::string FolderOfPath(const std::string& path) {
    // "/pages/a.html" gives "/pages/", while "a.html" gives an empty folder. Keeping the slash
    // lets callers append a file name directly.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ResultCode ProposeDownloadName(const cLinkRef& link, std::string& name) {
    name.clear();
    Str255 host, path;
    std::int32_t scheme = -1;
    // The split only tests that the URL is well formed; host, path and scheme are not used
    // further. On failure the name stays empty, as cleared above.
    if (const ResultCode code = link.SplitURL(host, path, nullptr, &scheme); code != kNoErr) return kUrlNotLocalErr;
    Str255 component;
    link.GetLastComponent(component);
    // A query or fragment after the path is no part of the name.
    std::string last = PStringText(component);
    // Without a "#" the search gives npos, and substr then keeps the whole text.
    last = last.substr(0, last.find_first_of("#"));
    if (last.empty()) {
        Str255 untitled;
        LoadStringP(untitled, 26939, 1);
        last = PStringText(untitled);
    }
    Str255 bytes;
    // The cut to 200 bytes comes before the extension is judged, so a long name that loses its
    // extension here gets the default one below.
    PStringAssignBytes(bytes, last.data(), static_cast<std::int32_t>(std::min<std::size_t>(last.size(), 200)));
    // A negative index means that the extension is not a known one. It is removed before the
    // default is added, so that the name does not end in two extensions.
    if (FindExtensionIndex(bytes, -1, nullptr, 0) < 0) {
        RemoveExtension(bytes);
        Str255 extension;
        PreferencesOrDefaults().GetDefaultExtension(extension);
        std::string ext = PStringText(extension);
        if (ext.empty()) {
            Str255 standard;
            GetStandardExtension(standard, 0);
            ext = PStringText(standard);
        }
        // The preference may hold the extension with or without its dot; "htm" and ".htm" both end
        // as ".htm".
        if (!ext.empty() && ext[0] != '.') ext.insert(0, ".");
        last = PStringText(bytes) + ext;
    } else {
        last = PStringText(bytes);
    }
    name = last;
    return kNoErr;
}

ResultCode ResolveAgainstPageBase(const cLinkRef* base, cLinkRef* link) {
    if (!base || !link) return kNoErr;
    return link->MakeAbsolute(*base);
}

// May alter the link and still return false, when the relative form was swapped in and could not
// be made absolute. Callers that must keep the old link on failure pass a copy.
bool MakeRemoteLink(cLinkRef& link, const unsigned char* pagePath, const cLinkRef& base) {
    const char* url = link.URL();
    if (!url || !*url || url[0] == '#') return false;
    // A link into the page itself leads to the local copy's own anchor.
    if (link.IsFragmentOf(pagePath)) return false;
    // A copy of the text is needed for the comparison at the end, since the steps between can
    // replace the string that url points to.
    const std::string before = url;
    if (GetSchemeCode(url) == kFileScheme) {
        cLinkRef relative;
        if (relative.MakeRelative(link, pagePath, false) != kNoErr || !relative.URL()) return false;
        if (HasUrlScheme(relative.URL())) return false;  // another disk's file stays local
        link.Swap(relative);
        // Target and attributes stay with the link: the copy carried them.
    } else if (HasUrlScheme(url)) {
        return false;
    }
    if (ResolveAgainstPageBase(&base, &link) != kNoErr) return false;
    return link.URL() && before != link.URL();
}

// ---- cImageFetchQueue

cImageFetchQueue::cImageFetchQueue(const cLinkRef& pageLink, const unsigned char* folderPath, PPageView* view)
    : view_(view) {
    // A constructor has no result code to return, so a failed copy is thrown; CollectResources
    // catches it and gives up.
    if (pageLink_.CopyFrom(&pageLink) != kNoErr) throw std::bad_alloc();
    // The first byte is the length: a path of 12 characters takes 13 bytes.
    std::memcpy(folder_, folderPath, static_cast<std::size_t>(folderPath[0]) + 1);
}

cImageFetchQueue::~cImageFetchQueue() = default;

// The queue keeps copies of URLs, not picture pointers, so a picture may go away while it waits.
// Entries enter at the front and PopLast takes them from the back, which makes the order first in,
// first out.
void cImageFetchQueue::AddUnique(cPictureRef* picture) {
    const cLinkRef* url = picture ? picture->GetUrl() : nullptr;
    if (!url) return;
    for (const auto& queued : urls_)
        if (queued->Equals(*url)) return;
    auto copy = std::make_unique<cLinkRef>();
    if (copy->CopyFrom(url) != kNoErr) return;  // short of memory the picture stays remote
    urls_.insert(urls_.begin(), std::move(copy));
}

cPictureRef* cImageFetchQueue::PopLast() {
    if (urls_.empty()) return nullptr;
    std::unique_ptr<cLinkRef> last = std::move(urls_.back());
    urls_.pop_back();
    // The entry is gone even when no picture is found, so each call shortens the queue and a loop
    // over it ends.
    return FindPicture(*last);
}

void cImageFetchQueue::Process(bool& changed) {
    // The view may delete this queue when the last fetch finishes at once.
    PPageView* view = view_;
    while (view->FetchQueue() == this && !Empty()) view->FetchRemoteImage();
    // With downloads still pending this does nothing, and the last ImageFetchDone finishes the
    // work instead.
    view->FinishFetches(changed);
}

std::string cImageFetchQueue::ClaimLocalName(const std::string& url) {
    cLinkRef link;
    if (link.SetURL(url.data(), static_cast<std::int32_t>(url.size())) != kNoErr) return {};
    const std::string name = LocalImageName(link);
    const std::size_t dot = name.find_last_of('.');
    const std::string stem = name.substr(0, dot), extension = name.substr(dot);
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? name : stem + "_" + std::to_string(n) + extension;
        const auto found = claimed_.find(candidate);
        if (found == claimed_.end()) {
            claimed_.emplace(candidate, url);
            return candidate;
        }
        if (found->second == url) return candidate;
    }
}

// ---- the page view's operations

bool PPageView::CollectResources(bool fetchImages, const cLinkRef* pageLink) {
    cBusyCursor* busy = GetBusyCursor();
    if (busy) busy->Begin(60);
    if (!engine_ || !pageLink || !pageLink->URL() || !pageFile_ || pageFile_->DeletesOnDestroy()) return false;
    Str255 pagePath;
    pageFile_->GetSpec(pagePath);

    // The page's own BASE, made absolute against where the page came from,
    // is what its links mean; the copy is written without it.
    cLinkRef base;
    if (base.CopyFrom(pageLink) != kNoErr) return false;
    if (page_)
        if (const cLinkRef* own = page_->BaseLink(); own && own->URL()) {
            // If the page's own base cannot be copied or resolved, the address the page came from
            // stays in use.
            cLinkRef resolved;
            if (resolved.CopyFrom(own) == kNoErr && resolved.MakeAbsolute(*pageLink) == kNoErr) base.Swap(resolved);
        }

    std::unique_ptr<cImageFetchQueue> queue;
    if (fetchImages) {
        Str255 folder;
        const std::string folderText = FolderOfPath(pageFile_->GetPath());
        CToPStr(folderText.c_str(), folder, 256);
        try {
            queue = std::make_unique<cImageFetchQueue>(base, folder, this);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    bool changed = false, images = false;
    if (cPictureRef* background = BackgroundPictureOf(*this); background && queue) {
        // The background is queued before the walk begins, so it is the first to be fetched.
        queue->AddUnique(background);
        images = true;
    }

    // Links of text runs change their runs: they are gathered first and
    // applied after the walk, which must not see the text change.
    struct cLinkFix {
        // The walk also enters nested engines; the offsets count within the engine that holds the
        // run, so they mean nothing without it.
        cFlowEngine* engine;
        std::uint32_t start, end;
        std::unique_ptr<cLinkRef> link;
    };
    std::vector<cLinkFix> fixes;
    for (cElementWalker walker(engine_.get(), nullptr, kWalkEverything); cRunObject* object = walker.Current();
         walker.Next()) {
        const FourCC kind = object->GetKind();
        if (kind == kImageKind) {
            auto* image = static_cast<cImageElement*>(object);
            changed = images = true;
            if (queue && image->Picture()) queue->AddUnique(image->Picture());
            if (const cLinkRef* href = image->GetLink()) {
                // The element gets the new link only on success, as MakeRemoteLink may leave a
                // half-converted one behind; the same pattern serves the other kinds below.
                cLinkRef link;
                if (link.CopyFrom(href) == kNoErr && MakeRemoteLink(link, pagePath, base))
                    static_cast<void>(image->SetLink(&link));
            }
        } else if (kind == kTextStyleKind) {
            const cLinkRef* href = object->GetLink();
            if (!href) continue;
            auto link = std::make_unique<cLinkRef>();
            if (link->CopyFrom(href) != kNoErr || !MakeRemoteLink(*link, pagePath, base)) continue;
            fixes.push_back({walker.CurrentEngine(nullptr), walker.CurrentOffset(),
                             walker.CurrentOffset() + walker.CurrentLength(), std::move(link)});
        } else if (kind == kPluginKind || kind == kAppletKind) {
            // Applets share this branch, which relies on their class deriving from cPluginElement.
            auto* plugin = static_cast<cPluginElement*>(object);
            if (const cLinkRef* source = plugin->GetSource()) {
                cLinkRef link;
                if (link.CopyFrom(source) == kNoErr && MakeRemoteLink(link, pagePath, base))
                    static_cast<void>(plugin->SetSource(&link));
            }
        } else if (kind == kScriptKind) {
            auto* script = static_cast<cScriptElement*>(object);
            if (const cLinkRef* source = script->GetSource()) {
                cLinkRef link;
                if (link.CopyFrom(source) == kNoErr && MakeRemoteLink(link, pagePath, base))
                    static_cast<void>(script->SetSource(&link));
            }
        }
    }
    for (cLinkFix& fix : fixes) {
        cUrlChangeRecord record(fix.link.get(), false);
        // A run whose link cannot change keeps the server-relative one.
        static_cast<void>(fix.engine->ApplyChange(cTextRange(fix.start, fix.end), record));
    }
    // Written without its BASE: the links now say where they lead.
    if (page_ && page_->BaseLink()) page_->DropBaseLink();

    if (images && queue) {
        // A queue left from an earlier call is deleted first, as the raw pointer is about to be
        // overwritten.
        FreeImageFetches();
        // The queue must belong to the view before Process runs: its loop continues only while the
        // view names this queue, and FetchRemoteImage reads the entries through fetchQueue_.
        fetchQueue_ = queue.release();
        // Process clears its argument once the page is saved. The copy keeps the return value
        // telling what the walk found.
        bool processed = changed;
        fetchQueue_->Process(processed);
    }
    if (busy) busy->End();
    return changed;
}

// Handles one queue entry, removed first, so that each early return below skips just that picture
// and leaves it as it was.
void PPageView::FetchRemoteImage() {
    if (!fetchQueue_) return;
    cPictureRef* picture = fetchQueue_->PopLast();
    // A picture that is already loaded or being downloaded needs no second fetch.
    if (!picture || picture->GetImage() || picture->IsDownloading() || !picture->GetUrl()) return;
    Str255 pagePath;
    if (!pageFile_) return;
    pageFile_->GetSpec(pagePath);
    cLinkRef remote;
    if (remote.CopyFrom(picture->GetUrl()) != kNoErr) return;
    // The result does not matter here: an address that was absolute from the start comes back
    // false and unchanged, and the scheme test below decides.
    static_cast<void>(MakeRemoteLink(remote, pagePath, fetchQueue_->PageLink()));
    const char* url = remote.URL();
    if (!url || std::string_view(url).substr(0, 5) != "http:") return;

    const std::string name = fetchQueue_->ClaimLocalName(url);
    const std::string localPath = PStringText(fetchQueue_->FolderPath()) + name;
    // 255 is the most that a length-prefixed path can hold in its one length byte.
    if (name.empty() || localPath.size() > 255) return;
    Str255 path;
    CToPStr(localPath.c_str(), path, 256);
    cFileInfo info;
    // A file of that name already in the folder is taken as the picture's copy, so collecting the
    // same page again does not download it again.
    if (FileExists(path, &info) == kNoErr) {
        UseLocalPicture(picture, path);
        return;
    }
    cImageDownload* task = nullptr;
    try {
        task = new cImageDownload(this, *picture->GetUrl());
        picture->SetDownloading(true);
        if (!pendingFetches_) pendingFetches_ = new std::vector<cImageDownload*>();
        // The task is listed before it starts, so that a download ending at once is found and
        // removed by ImageFetchDone.
        pendingFetches_->insert(pendingFetches_->begin(), task);
        cFileRef file(path);
        // The throw leads a refused start into the same cleanup as an exception from the lines
        // above.
        if (task->Start(file, remote) != kNoErr) throw cThrownResult{kParamErr, false};
    } catch (...) {
        picture->SetDownloading(false);
        // The task may have failed before it was listed, so the front entry is removed only if it
        // is this one.
        if (pendingFetches_ && !pendingFetches_->empty() && pendingFetches_->front() == task)
            pendingFetches_->erase(pendingFetches_->begin());
        delete task;
    }
}

// Does the closing work when no download is left to do it, for instance when each picture was
// already in the folder. While one is pending, queue, list and flag stay untouched.
void PPageView::FinishFetches(bool& changed) {
    if (pendingFetches_ && !pendingFetches_->empty()) return;
    delete pendingFetches_;
    pendingFetches_ = nullptr;
    FreeImageFetches();
    if (!changed) return;
    NoteChange();
    SavePageQuietly(*this);
    // Tells the caller that the change has been dealt with.
    changed = false;
}

// The call that finds both the list and the queue empty does the closing work, so the aborted flag
// of the last task alone decides whether the page is saved.
void PPageView::ImageFetchDone(cImageDownload* task, bool aborted) {
    if (!pendingFetches_) return;
    auto& list = *pendingFetches_;
    list.erase(std::remove(list.begin(), list.end(), task), list.end());
    // Images still queued behind a finished fetch are not done yet.
    if (!list.empty() || (fetchQueue_ && !fetchQueue_->Empty())) return;
    FreeImageFetches();
    delete pendingFetches_;
    pendingFetches_ = nullptr;
    if (!aborted) SavePageQuietly(*this);
}

void PPageView::CancelImageFetches() {
    // Each abort reports back and shortens the list; the copy keeps the walk safe.
    while (pendingFetches_ && !pendingFetches_->empty()) {
        // The outer loop takes a fresh copy until the list is empty, so downloads added during a
        // round are cancelled too.
        const std::vector<cImageDownload*> tasks = *pendingFetches_;
        for (cImageDownload* task : tasks) {
            const auto& running = cDownloadTask::Running();
            // A task that is not among the running ones is only taken off the list by its address,
            // never called, as nothing here shows that it still exists.
            if (std::find(running.begin(), running.end(), task) != running.end()) {
                task->Abort();
            } else if (pendingFetches_) {
                auto& list = *pendingFetches_;
                list.erase(std::remove(list.begin(), list.end(), task), list.end());
            }
            // Aborting the last task can make ImageFetchDone delete the list, which leaves nothing
            // to walk.
            if (!pendingFetches_) break;
        }
    }
}

void PPageView::FreeImageFetches() {
    delete fetchQueue_;
    fetchQueue_ = nullptr;
}

std::uint32_t PPageView::EstimateDownloadSize(std::uint32_t* selectedSize) {
    if (!engine_) return 0;
    Str255 pagePath = {0};
    if (pageFile_) pageFile_->GetSpec(pagePath);
    // Gives -1 for kinds without data of their own, as opposed to 0 for data of unknown size; the
    // total below depends on the difference to choose its branch.
    auto dataSize = [&](cRunObject* object) -> std::int64_t {
        const FourCC kind = object->GetKind();
        if (kind == kScriptKind) return FileSizeOfLink(static_cast<cScriptElement*>(object)->GetSource(), pagePath);
        if (kind == kImageKind || kind == kPluginKind || kind == kAppletKind)
            return std::max<std::int64_t>(0, static_cast<cSizedElement*>(object)->GetDataSize());
        return -1;
    };
    if (selectedSize) {
        *selectedSize = 0;
        // The object around the caret: one selected element.
        if (cFlowEngine* edit = GetEditContext()) {
            // An element takes up one position in the text, so a selection from 7 to 8 may be one.
            // The iterator must also stand exactly at 7, or it has found a later element.
            const cTextRange& range = edit->Selection().Range();
            if (range.end.offset == range.start.offset + 1) {
                cRunIterator runs(edit->Runs(), range.start.offset, cRunIterator::kInline | cRunIterator::kFloating);
                if (cRunObject* object = runs.Object(); object && runs.Offset() == range.start.offset)
                    *selectedSize = static_cast<std::uint32_t>(std::max<std::int64_t>(0, dataSize(object)));
            }
        }
    }
    // The sum is a rough one, of fixed allowances and real sizes. A text run of 200 characters and
    // an image of 5000 bytes make 300 + 210 + 5050 = 5560, and a table of 3 rows and 2 columns
    // adds 10 * 6 + 50 = 110.
    std::uint64_t total = 300;
    std::uint64_t cells = 0, tables = 0;
    for (cElementWalker walker(engine_.get(), nullptr, kWalkEverything); cRunObject* object = walker.Current();
         walker.Next()) {
        const FourCC kind = object->GetKind();
        if (const std::int64_t size = dataSize(object); size >= 0) {
            total += static_cast<std::uint64_t>(size) + 50;
        } else if (kind == kTextStyleKind) {
            total += walker.CurrentLength() + 10;
        } else if (kind == kTableKind) {
            auto* table = static_cast<cTableElement*>(object);
            ++tables;
            cells += static_cast<std::uint64_t>(table->RowCount()) * static_cast<std::uint64_t>(table->ColumnCount());
        } else {
            total += 50;
        }
    }
    total += 10 * cells + 50 * tables + 10 * static_cast<std::uint64_t>(engine_->Tree().Top().Count());
    // The sum is kept in 64 bits so that a huge page stops at the largest 32-bit value and does
    // not wrap round to a small one.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
}

// ---- the application side

void PApplication::RefreshImageViews(cPictureRef* picture, std::uint32_t flags) {
    cDocumentIterator documents;
    while (PCommonDoc* document = documents.Next()) {
        // The kinds are bits, so one test admits both page and frame set documents.
        if ((document->GetKind() & (kPageDocument | kFrameSetDocument)) == 0) continue;
        for (PCommonView* each : document->Views()) {
            auto* view = dynamic_cast<PPageView*>(each);
            if (!view) continue;
            view->RefreshImage(picture, (flags & 1) != 0);
            // Without the null test, a null picture would equal the null that BackgroundPictureOf
            // gives for a view with no registered background.
            if (picture && BackgroundPictureOf(*view) == picture) {
                view->Invalidate();
                if (view->Surface()) view->Surface()->UpdateNow();
            }
        }
    }
}
