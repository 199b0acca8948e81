// Opening and creating documents: every road by which a document window
// comes into being (File New, File Open, the recent files, the command
// line, links) and the searches over the open documents.
#include <new>

#include "app/application.h"
#include "app/common_window.h"
#include "app/doc_manager.h"
#include "app/downloads.h"
#include "app/page_resources.h"
#include "app/html_doc.h"
#include "app/image_doc.h"
#include "app/page_file.h"
#include "elements/frame_set.h"
#include "elements/picture_cache.h"
#include "app/window_registry.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "html/html_writer.h"
#include "html/loaded_page.h"
#include "platform/file_chooser.h"
#include "platform/prompts.h"
#include "platform/recent_files.h"
#include "platform/text_codec.h"
#include "platform/windows.h"
#include "toolbox/error_report.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/input.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "views/page_view.h"

namespace {

// The largest file a page is read from: its length must fit the signed
// 32-bit sizes the reader works with.
constexpr std::int64_t kLargestFile = 0x7FFFFFFF;
// The busy cursor's grace, in sixtieths of a second.
constexpr std::int32_t kBusyGrace = 60;

// OpenDocument sends these four types to OpenImage; text and names without an extension go to
// NewPage.
bool IsPictureType(FourCC type) {
    return type == kGifFileType || type == kJpegFileType || type == kPictFileType || type == kDibFileType;
}

// GetExtension succeeds when the path has an extension. OpenDocument needs this to tell a bare
// name, which it reads as a page, from a name whose extension it does not know.
bool HasExtension(const unsigned char* path) {
    unsigned char extension[32];
    return GetExtension(extension, path, -1);
}

// What a named file must be before any window is made for it: a regular
// file (a folder reads as nothing and a FIFO blocks for ever) that fits
// in memory (with overcommit the read succeeds and the system later kills
// the program with every open page).
ResultCode CheckOpenable(const unsigned char* path) {
    bool regular = false;
    std::int64_t size = 0;
    // Whatever keeps the status from being read is reported as a missing file.
    if (FileStatus(path, &regular, &size) != kNoErr) return kFileNotFoundErr;
    if (!regular) return kFileTypeNotSupported;
    // The limit is tested before the cast: a size of 0x80000000 would turn negative as a signed
    // 32-bit number and reach HasFreeMemory as nonsense.
    if (size > kLargestFile || !HasFreeMemory(static_cast<std::int32_t>(size))) return kMemFullErr;
    return kNoErr;
}

// Null is accepted for the document, and a document without a frame is passed over, so callers may
// hand over the result of an open that failed.
void BringDocumentToFront(PCommonDoc* document) {
    if (PCommonWindow* window = document ? document->GetFrame() : nullptr) window->BringToFront();
}

bool gNewPageAtStart = true;

}  // namespace

// ---------------------------------------------------------------- PApplication

PCommonDoc* PApplication::OpenDocument(const unsigned char* given, PPageView* frameView) {
    // MakeCanonicalPath rewrites the path in place, so it works on a copy and the caller's string
    // stays as given. The first byte is the length and the text starts at given + 1.
    Str255 path;
    PStringAssignBytes(path, given + 1, given[0]);
    if (MakeCanonicalPath(path) != kNoErr) {
        ReportError(kParamErr);
        return nullptr;
    }
    // A path that is already open brings its window forward instead of making a second one. The
    // search is skipped for a frame, which needs the content in its own view.
    if (!frameView) {
        cDocumentIterator documents;
        while (PCommonDoc* document = documents.Next()) {
            // A source window is bound to the same page file as its page, so without this test a
            // request for the page could bring its source text forward.
            if (document->GetKind() == kSourceDocument) continue;
            Str255 its;
            if (document->GetPathSpec(its) && PathsEqual(its, path)) {
                BringDocumentToFront(document);
                return document;
            }
        }
    }
    // Begun only after the search, so that switching to an open window does not start it. The
    // grace of 60 sixtieths is one second.
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(kBusyGrace);
    // Tested before the type, so a missing file is reported as missing even when its extension is
    // unknown.
    if (FileExists(path, nullptr) != kNoErr) {
        ReportError(kFileNotFoundErr);
        return nullptr;
    }
    std::int32_t index = -1;
    const FourCC type = FileTypeFromName(kUnknownFileType, path, &index);
    // The type comes from the name alone, not from the content. A bare name such as "readme"
    // passes and is read as a page, while an extension that maps to neither a picture nor text is
    // refused.
    if (!IsPictureType(type) && type != kTextFileType && HasExtension(path)) {
        ReportError(kFileTypeNotSupported);
        return nullptr;
    }
    if (const ResultCode code = CheckOpenable(path); code != kNoErr) {
        ReportError(code);
        return nullptr;
    }
    PCommonDoc* document = nullptr;
    if (IsPictureType(type)) {
        // Both this call and NewPage get show as false, because the window is brought forward
        // once, below, for either kind. A null from a failed load passes through there unharmed.
        document = OpenImage(path, nullptr, false);
    } else if (frameView) {
        // Frames load their pages with the frame-set panes.
        return nullptr;
    } else {
        document = NewPage(path, false);
    }
    BringDocumentToFront(document);
    return document;
}

PCommonDoc* PApplication::OpenFile(const unsigned char* path) { return OpenDocument(path, nullptr); }

PCommonDoc* PApplication::OpenDocumentAt(const unsigned char* path, const unsigned char* anchor,
                                         std::int32_t length, PPageView* frameView) {
    PCommonDoc* document = OpenDocument(path, frameView);
    if (!document || !anchor || length <= 0) return document;
    // Without a frame the anchor is looked up in the active document. That works because
    // OpenDocument has just brought the opened or found document to the front. An image document
    // fails the cast and leaves the view null.
    PPageView* view = frameView;
    if (!view)
        if (auto* page = dynamic_cast<PHtmlDoc*>(GetActiveDocument())) view = page->PageView();
    // A page without that anchor opens at its top.
    if (view) static_cast<void>(view->GoToAnchor(reinterpret_cast<const char*>(anchor + 1), length, true));
    return document;
}

void PApplication::OpenLink(const cLinkRef& link, PPageView* frameView, const unsigned char* localPath) {
    Str255 path;
    char* fragment = nullptr;
    bool notLocal = false;
    const ResultCode code = link.GetLocalPath(path, nullptr, &fragment, &notLocal, true);
    // A missing file goes on as well: localPath, when given, replaces the link's own path and may
    // exist, and if the target is missing too, OpenDocument reports it.
    if (code == kNoErr || code == kFileNotFoundErr) {
        const unsigned char* target = localPath ? localPath : path;
        Str255 anchor;
        PStringAssignC(anchor, fragment ? fragment : "");
        // A link without a fragment passes a null anchor and an empty fragment passes a length of
        // 0. In both cases OpenDocumentAt stops once the document is open.
        OpenDocumentAt(target, fragment ? anchor : nullptr, anchor[0], frameView);
        // The fragment is a sized block that is freed here, after its text was copied into the
        // anchor.
        if (fragment) FreeSizedBlock(fragment);
    } else if (code == kUrlNotLocalErr) {
        DownloadRemoteFile(link, localPath, frameView);
    } else {
        ReportError(code);
    }
}

// Returns the first view, in iteration order, whose page file has this path, or null. The kinds
// are bits, so kindMask may combine several. A view without a page file cannot match, and skip
// lets a caller leave out its own view.
PPageView* PApplication::FindDocumentByPath(const unsigned char* path, std::uint32_t kindMask,
                                            const PPageView* skip) {
    cDocumentIterator documents;
    while (PCommonDoc* document = documents.Next()) {
        if ((document->GetKind() & kindMask) == 0) continue;
        for (PCommonView* each : document->Views()) {
            auto* view = dynamic_cast<PPageView*>(each);
            if (!view || view == skip || !view->PageFile()) continue;
            Str255 its;
            view->PageFile()->GetSpec(its);
            if (PathsEqual(its, path)) return view;
        }
    }
    return nullptr;
}

// Goes from the main window's active child to the document owning that frame. Null when there is
// no main window, no active child, or a child that is not a document window.
PCommonDoc* PApplication::GetActiveDocument() {
    platform::MainWindow* main = GetMainWindow();
    auto* frame = main ? dynamic_cast<PCommonWindow*>(main->ActiveChild()) : nullptr;
    return frame ? FindDocumentByFrame(frame) : nullptr;
}

void PApplication::InvalidateWindows(std::uint32_t kindMask) {
    cDocumentIterator documents;
    while (PCommonDoc* document = documents.Next())
        if ((document->GetKind() & kindMask) != 0 && document->GetFrame()) document->GetFrame()->InvalidateWindow();
}

namespace {

// The page written as HTML (bare CR line ends) over the whole text of the
// source view.
ResultCode WritePageInto(PPageView& page, PPageView& target, const cFrameSetGrid* frameSet = nullptr) {
    cFlowEngine* engine = page.Engine();
    cFlowEngine* into = target.Engine();
    if (!engine || !into) return kMemFullErr;
    cMemoryStream stream(256);
    cHtmlPageData data;
    const cLinkRef* base = nullptr;
    ResultCode code = page.GetPageData(data, base);
    // Failures up to the Replace below return before the target is touched, so the source view
    // keeps its old text when the page cannot be written.
    if (code != kNoErr) return code;
    data.title = page.Title();
    if (frameSet) data.frameSet = frameSet;
    {
        cHtmlWriter writer(engine, &stream, true, kWritePage);
        if (cPageFile* file = page.PageFile()) {
            Str255 path;
            file->GetSpec(path);
            writer.SetDocumentPath(path);
        }
        code = writer.SetBaseUrl(base, true);
        if (code == kNoErr) {
            writer.SetPageData(data);
            code = writer.WriteDocument();
        }
    }
    if (code != kNoErr) return code;
    const std::int32_t size = stream.Bytes().Count();
    // The HTML is held in the stream already; this asks for room for the same amount again before
    // the target takes it in.
    if (!HasFreeMemory(size)) return kMemFullErr;
    cDataRef bytes;
    bytes.SetBuffer(stream.Bytes().Storage(), size);
    // Updates stay suspended across the replacement and the new selection. Nothing may return
    // between here and ResumeUpdates, or the view would stay frozen.
    into->View()->SuspendUpdates();
    // From 0 to the current length, so the new text replaces the old instead of joining it. An
    // empty view gives the range 0 to 0, a plain insertion.
    cTextRange whole(0, into->Text().Length());
    code = into->Replace(whole, cInsertSpec(bytes, nullptr, nullptr));
    if (code == kNoErr) into->SetSelection(cTextRange(0, 0), true);
    into->View()->ResumeUpdates();
    return code;
}

}  // namespace

// Writes a page's present state into its source window, opening that window if needed. With a page
// view, that page is written; with null, the active document is, provided it is a frame set.
// Otherwise nothing happens.
void PApplication::ReloadPage(PPageView* pageView, bool onlyIfChanged) {
    PPageView* page = pageView;
    PPageView* target = nullptr;
    cPageFile* file = nullptr;
    PHtmlDoc* frameSetDocument = nullptr;
    if (page) {
        file = page->PageFile();
        target = file ? file->SourceView() : nullptr;
    } else {
        // A frame set: its NOFRAMES page is in the no-frames window.
        auto* document = dynamic_cast<PHtmlDoc*>(GetActiveDocument());
        if (!document || document->GetKind() != kFrameSetDocument) return;
        frameSetDocument = document;
        page = document->NoFramesView() ? document->NoFramesView() : document->PageView();
        file = document->PageFile();
        if (file) {
            Str255 path;
            file->GetSpec(path);
            target = FindDocumentByPath(path, kSourceDocument, nullptr);
        }
    }
    if (!page) return;
    if (target && pageView) {
        // Equal counts mean the source already shows this state, since a successful write copies
        // the page's count to the target. With both at 7 nothing is done; after an edit makes the
        // page 8, the text is written again. A frame set is rewritten regardless of onlyIfChanged.
        if (onlyIfChanged && target->ChangeCount() == page->ChangeCount()) return;
        // The source text is about to be replaced whole: an Undo in the
        // source window would apply to text that is gone.
        target->ClearLastAction(true);
    }
    // Set only when the source window is made by this call; a window that was open before is
    // refreshed without being brought forward.
    PHtmlDoc* opened = nullptr;
    if (!target) {
        if (!file) return;
        opened = OpenSourceWindow(file);
        target = opened ? opened->PageView() : nullptr;
        if (!target) return;
    }
    // A frame set's text is its FRAMESET as the writer would save it now,
    // then its NOFRAMES page.
    PHtmlDoc::cFrameSetText frameSet;
    ResultCode code = kNoErr;
    // The file cannot be null here: a target found for a frame set came from the file's path, and
    // without a target a null file has already returned.
    if (frameSetDocument) {
        Str255 path;
        file->GetSpec(path);
        code = frameSetDocument->MakeFrameSetText(frameSetDocument->FrameSetRoot(), path, frameSet);
    }
    if (code == kNoErr) code = WritePageInto(*page, *target, frameSet.Grid());
    if (code == kNoErr) {
        if (pageView) target->SetChangeCount(page->ChangeCount(), false);
        if (opened) BringDocumentToFront(opened);
        return;
    }
    ReportError(code);
    // The source window goes on failure, whether it was opened by this call or before, so none is
    // left with text that does not match the page.
    if (auto* window = dynamic_cast<cPageWindow*>(target->GetParentFrame())) window->Destroy();
}

// ---------------------------------------------------------------- cHtmlApp

PCommonDoc* cHtmlApp::OpenDocumentFile(const char* path) {
    const std::string text = path ? path : "";
    // The length of a Str255 is a single byte, so 255 characters fit and 256 are refused rather
    // than cut short.
    if (text.empty() || text.size() > 255) {
        ReportError(kParamErr);
        return nullptr;
    }
    Str255 spec;
    PStringAssignC(spec, text.c_str());
    return OpenDocument(spec, nullptr);
}

namespace {

// A new window of the class whose document the load sets up; none when it
// cannot be had or the load throws, which leaves the window gone, the
// failure shown once and every other window as it was.
template <class Doc, class Load>
Doc* NewDocumentWindow(cHtmlApp& app, const cClassGuid& windowClass, std::uint32_t viewFlags, Load load) {
    if (!HasFreeMemory(0)) return nullptr;
    IWindowRegistry* registry = app.QueryWindowRegistry();
    if (!registry) return nullptr;
    platform::MainWindow* main = app.GetMainWindow();
    // Remembered before the new window exists, because creating it can move the activation; a
    // failed load needs to know which window to give it back to.
    platform::ChildWindow* active = main ? main->ActiveChild() : nullptr;
    // CreateInstance has no parameter for view flags, so they travel in this global. It is set
    // back to 0 straight after the call, or the next window created would inherit them.
    gNextViewFlags = viewFlags;
    IRegisteredWindow* window = registry->CreateInstance(windowClass, nullptr);
    gNextViewFlags = 0;
    registry->Release();
    auto* frame = window ? dynamic_cast<PCommonWindow*>(window->GetFrame()) : nullptr;
    auto* document = frame ? dynamic_cast<Doc*>(frame->GetActiveDocument()) : nullptr;
    // Null here covers a failed creation, a frame of another class and a document of another type
    // than Doc. If a frame was made, it is destroyed.
    if (!document) {
        if (frame) frame->Destroy();
        return nullptr;
    }
    try {
        load(*document);
    } catch (const cThrownResult& thrown) {
        // The shown flag keeps a failure that the load has already reported from being reported
        // twice.
        if (!thrown.shown) ReportError(thrown.code);
        frame->Destroy();
        // The area hands the activation on when a window goes: the window
        // that was active stays so.
        if (active && main && main->ActiveChild() != active) active->Activate();
        return nullptr;
    }
    return document;
}

PHtmlDoc* NewHtmlWindow(cHtmlApp& app, const unsigned char* source, std::uint32_t kind, std::uint32_t viewFlags) {
    return NewDocumentWindow<PHtmlDoc>(app, kPageWindowClass, viewFlags,
                                       [&](PHtmlDoc& document) { document.Init(source, kind); });
}

}  // namespace

PHtmlDoc* cHtmlApp::NewPage(const unsigned char* source, bool show) {
    PHtmlDoc* document = NewHtmlWindow(*this, source, kPageDocument, 0);
    if (document && show) BringDocumentToFront(document);
    return document;
}

PHtmlDoc* cHtmlApp::NewFrameSet() {
    PHtmlDoc* document = NewHtmlWindow(*this, nullptr, kFrameSetDocument, 0);
    if (document) BringDocumentToFront(document);
    return document;
}

PCommonDoc* cHtmlApp::OpenImage(const unsigned char* path, void* picture, bool show) {
    // A picture that cannot be read leaves no empty window behind.
    PImageDoc* document = NewDocumentWindow<PImageDoc>(*this, kImageWindowClass, 0, [&](PImageDoc& image) {
        // The path wins when both are given. Otherwise picture must point to a cPictureRef, as the
        // cast from void* cannot check it.
        if (path)
            image.OpenURL(path);
        else
            image.OpenPicture(static_cast<cPictureRef*>(picture));
    });
    if (document && show) BringDocumentToFront(document);
    return document;
}

// The window is not brought forward here; ReloadPage does that once the text has been written into
// it.
PHtmlDoc* cHtmlApp::OpenSourceWindow(cPageFile* file) {
    PHtmlDoc* document = NewHtmlWindow(*this, nullptr, kSourceDocument, kSourceViewFlag);
    if (document) document->SetPageFile(file);
    return document;
}

void cHtmlApp::DownloadRemoteFile(const cLinkRef& link, const unsigned char* savePath, PPageView* frameView) {
    Str255 chosen;
    if (!savePath || savePath[0] == 0) {
        std::string name;
        if (const ResultCode code = ProposeDownloadName(link, name); code != kNoErr) {
            ReportError(code);
            return;
        }
        platform::DocumentManager* manager = platform::CurrentDocumentManager();
        // A cancelled prompt ends the download quietly, with no error shown.
        if (!manager || !manager->DoPromptFileName(name, kDownloadSaveTitle, 0, false, nullptr)) return;
        if (name.empty() || name.size() > 255) {
            ReportError(kParamErr);
            return;
        }
        // The name is kept in a buffer of the whole function, since savePath points into it until
        // the download has begun.
        CToPStr(name.c_str(), chosen, 256);
        savePath = chosen;
    }
    cPageDownload* task = nullptr;
    try {
        cFileRef file(savePath);
        task = new cPageDownload(true, frameView);
        // A refused start is thrown so that it shares the cleanup below. The task is declared
        // outside the try for the same reason, and deleting it is harmless while it is still null.
        // After a successful start it is not deleted here.
        if (const ResultCode code = task->Begin(file, link); code != kNoErr) throw cThrownResult{code, false};
    } catch (const cThrownResult& thrown) {
        delete task;
        if (!thrown.shown) ReportError(thrown.code);
    } catch (...) {
        delete task;
        platform::Beep();
    }
}

void cHtmlApp::OnFileNew() { static_cast<void>(NewPage(nullptr, true)); }

void cHtmlApp::OnFileOpen() {
    platform::DocumentManager* manager = platform::CurrentDocumentManager();
    if (!manager) return;
    std::string name;
    if (!manager->DoPromptFileName(name, kOpenFileTitle, platform::FileDialogRequest::kFileMustExist, true, nullptr))
        return;
    static_cast<void>(OpenDocumentFile(name.c_str()));
}

ResultCode cHtmlApp::PathFromCommandLine(const std::string& native, std::string& path) {
    path.clear();
    std::string text;
    // The length is checked after the conversion, which is what the path is stored in: 200
    // accented letters may take 400 bytes in UTF-8 but only 200 in code page 1252. A character
    // that code page lacks fails the call, and path stays empty.
    if (native.empty() || !platform::Cp1252FromUtf8Exact(native, text) || text.size() > 255) return kParamErr;
    path = text;
    return kNoErr;
}

void cHtmlApp::SetNewPageAtStart(bool newPage) { gNewPageAtStart = newPage; }

bool NewPageAtStart() { return gNewPageAtStart; }
