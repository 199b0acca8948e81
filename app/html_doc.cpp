#include "app/html_doc.h"

#include <new>
#include <vector>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/page_file.h"
#include "elements/frame_set.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"
#include "toolbox/error_report.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "views/action.h"
#include "views/frame_pane.h"
#include "views/text_view.h"

namespace {

[[noreturn]] void ThrowShown(ResultCode code) {
    ReportError(code);
    throw cThrownResult{code, true};
}

}  // namespace

std::uint32_t ViewCodeForKind(std::uint32_t kind) {
    switch (kind) {
        case kPageDocument: return kPageViewCode;
        case kFrameSetDocument: return kFrameSetViewCode;
        default: return kSourceViewCode;
    }
}

// ---------------------------------------------------------------- PHtmlDoc

PHtmlDoc::PHtmlDoc() = default;

PHtmlDoc::~PHtmlDoc() {
    // The no-frames window goes with its frame set.
    if (noFrames_) {
        noFrames_->OnDocumentGone();
        noFrames_ = nullptr;
    }
    if (pageFile_) static_cast<void>(pageFile_->Release());  // the views hold their own
}

PPageView* PHtmlDoc::PageView() const { return dynamic_cast<PPageView*>(GetActiveView()); }

void PHtmlDoc::Init(const unsigned char* source, std::uint32_t kind) {
    SetKind(kind);
    const std::uint32_t code = ViewCodeForKind(kind);
    if (!GetFrame()) {
        if (PCommonWindow* frame = GetFrameForViewCode(code)) SetFrame(frame);
    } else {
        ViewCodeChanged(code);
    }
    if (!GetActiveView() && GetFrame()) SetActiveView(GetFrame()->GetActiveView());
    cPageFile* shared = nullptr;
    if (source) shared = ReadSource(source);
    if (!source) {
        MakeDefaultTitle();
    } else {
        SetPathNameP(source);
    }
    BuildViews(source, shared);
    if (source) {
        const PPageView* view = PageView();
        const cLoadedPage* page = view ? view->LoadedPage() : nullptr;
        // A text that is no HTML document is never overwritten with HTML:
        // the first save asks for a name.
        if (!shared && page && page->Reader() && !page->Reader()->IsHtml()) DetachFromTextFile(source);
    }
}

cPageFile* PHtmlDoc::ReadSource(const unsigned char* source) {
    PPageView* view = PageView();
    if (!view) ThrowShown(kMemFullErr);
    if (PPageView* open = GetApp() ? GetApp()->FindDocumentByPath(source, kPageDocument | kFrameSetDocument, view)
                                   : nullptr) {
        const ResultCode code = view->CopyFromView(*open);
        if (code != kNoErr) ThrowShown(code);
        if (const auto* openDoc = dynamic_cast<PHtmlDoc*>(FindDocumentByFrame(open->GetParentFrame())))
            SetKind(openDoc->GetKind());
        return open->PageFile();
    }
    char* block = nullptr;
    ResultCode code = ReadWholeFile(source, &block);
    if (code != kNoErr) ThrowShown(code);
    // The block ends in a NUL beyond the file's bytes.
    code = view->ParseSourceIntoView(block, SizedBlockSize(block) - 1, source);
    FreeSizedBlock(block);
    if (code != kNoErr) ThrowShown(code);
    const cLoadedPage* page = view->LoadedPage();
    if (page && page->FrameSet()) SetKind(kFrameSetDocument);
    return nullptr;
}

void PHtmlDoc::BuildViews(const unsigned char* source, cPageFile* shared) {
    PPageView* view = PageView();
    if (view) AddView(view);
    if (GetKind() == kFrameSetDocument && !source) {
        BuildNewFrameSetViews();
        return;
    }
    if (GetKind() == kSourceDocument || !source) return;
    if (GetKind() == kFrameSetDocument && !shared) {
        BuildFrameSetViews(source);
        return;
    }
    if (shared) {
        SetPageFile(shared);
        return;
    }
    auto* file = new (std::nothrow) cPageFile(source, false);
    if (!file) ThrowShown(kMemFullErr);
    SetPageFile(file);
    static_cast<void>(file->Release());  // the document and the view hold theirs
}

void PHtmlDoc::DetachFromTextFile(const unsigned char* source) {
    SetPageFile(nullptr);
    if (PPageView* view = PageView()) view->SetPageFile(nullptr, false);
    SetPathNameP(reinterpret_cast<const unsigned char*>(""));
    char name[256];
    if (ExtractFileName(PStringText(source).c_str(), name, sizeof name) != 0) name[0] = 0;
    Str255 title;
    PStringAssignC(title, name);
    RemoveExtension(title);
    EnsureHtmlExtension(title, false, nullptr);
    SetTitle(PStringText(title));
}

void PHtmlDoc::SetPageFile(cPageFile* file) {
    if (file == pageFile_) return;
    if (pageFile_) static_cast<void>(pageFile_->Release());  // the views keep theirs
    pageFile_ = nullptr;
    if (file && !file->DeletesOnDestroy()) {
        file->AddRef();
        pageFile_ = file;
    }
    // A frame set's own file is its NOFRAMES page's; the frames have theirs.
    if (PPageView* view = noFrames_ ? NoFramesView() : PageView(); view && file) view->SetPageFile(file, !noFrames_);
    // Page views inside a frame set name no window, so a frame set names
    // its own from its file.
    if (file && !file->DeletesOnDestroy() && GetKind() == kFrameSetDocument)
        if (PCommonWindow* frame = GetFrame()) {
            unsigned char path[256];
            file->GetSpec(path);
            frame->SetTitleFromPath(path);
        }
}

bool PHtmlDoc::GetPathSpec(unsigned char* path) {
    path[0] = 0;
    if (!pageFile_) return false;
    pageFile_->GetSpec(path);
    return true;
}

bool PHtmlDoc::IsModified() const {
    // The NOFRAMES page is edited in its own window.
    if (noFrames_ && (noFrames_->HasUnsavedChanges() || (NoFramesView() && NoFramesView()->ChangeCount() > 0)))
        return true;
    return PCommonDoc::IsModified();
}

void PHtmlDoc::PostAction(cAction* action, bool doIt) {
    PCommonWindow* window = GetFrame();
    // The set no longer is the one that was read: from here on the panes
    // describe it.
    if (action && (action->Code() == MakeFourCC("splt") || action->Code() == MakeFourCC("frsz") ||
                   action->Code() == MakeFourCC("frms")))
        DropKeptGrid();
    if (window) window->SetLastAction(nullptr, nullptr);
    if (action) {
        const ResultCode code = doIt ? action->Do() : kNoErr;
        if (code != kNoErr) {
            ReportError(code);
            delete action;
        } else if (window) {
            window->SetLastAction(action, nullptr);
        } else {
            delete action;
        }
    }
    MarkModified(true);
}

void PHtmlDoc::TogglePreview() {
    // The link bar's edit follows this flag once the toolbars exist.
    previewing_ = !previewing_;
    for (PCommonView* each : Views())
        if (auto* view = dynamic_cast<PPageView*>(each); view && !view->IsSourceView() && view->InPreview() != previewing_)
            view->TogglePreview();
}


// ---------------------------------------------------------------- cPageWindow

cPageWindow::cPageWindow(platform::MainWindow& main) : cTextFrame(main) {}

cPageWindow::~cPageWindow() = default;

void cPageWindow::OnDestroy() {
    DestroyDropTarget();  // before the view's window goes
    CVectorFrame::OnDestroy();
    // The document releases its page file before the view leaves it, so
    // the file's last holder is the view and a source window learns of it.
    if (PCommonDoc* document = GetActiveDocument()) {
        // A frame set's frames leave the document with the first.
        std::vector<PCommonView*> views;
        cChildViewIter frames(*this);
        while (PCommonView* each = frames.Next()) views.push_back(each);
        for (PCommonView* each : views) document->RemoveView(each);
        document->RemoveView(view_);
        delete document;
    }
    view_ = nullptr;
    SetActiveView(nullptr);
    SetClientView(nullptr);
}



platform::CommandTarget* cPageWindow::ActiveViewTarget() {
    // In a frame set the window's first view may have left the set and be
    // gone: only the active frame takes commands.
    if (frameSetView_) return dynamic_cast<PPageView*>(GetActiveView());
    return view_;
}
void cPageWindow::OnClose() {
    // A refused question (or a failed save, shown) keeps the window and
    // every edit in it.
    if (PCommonDoc* document = GetActiveDocument(); document && !document->SaveModified()) return;
    Destroy();
}

const platform::CommandMap* cPageWindow::GetCommandMap() const {
    static const platform::CommandMap map = [this] {
        platform::CommandMap m(cTextFrame::GetCommandMap());
        m.OnDo(kTogglePreviewCommand, [](platform::CommandTarget& target, std::uint32_t) {
            if (auto* document = dynamic_cast<PHtmlDoc*>(static_cast<cPageWindow&>(target).GetActiveDocument()))
                document->TogglePreview();
        });
        m.OnState(kTogglePreviewCommand,
                  [](platform::CommandTarget&, platform::CommandState& state) { state.Enable(true); });
        // The document's commands: saving, reverting, the browser.
        for (std::uint32_t id : {kFileSaveCommand, kFileSaveAsCommand, kRevertCommand, kPreviewInBrowserCommand,
                                 kSaveFrameCommand, kRevertFrameCommand, kNoFramesPageCommand}) {
            m.OnDo(id, [](platform::CommandTarget& target, std::uint32_t command) {
                if (PCommonDoc* document = static_cast<cPageWindow&>(target).GetActiveDocument())
                    document->OnCommand(command);
            });
            m.OnState(id, [](platform::CommandTarget& target, platform::CommandState& state) {
                if (PCommonDoc* document = static_cast<cPageWindow&>(target).GetActiveDocument())
                    document->OnUpdateCommand(state);
                else
                    state.Enable(false);
            });
        }
        AddPagePropertiesCommands(m);
        return m;
    }();
    return &map;
}

platform::ChildWindow* MakePageWindow(platform::Document& document) {
    auto* htmlDoc = dynamic_cast<PHtmlDoc*>(&document);
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!htmlDoc || !main) return nullptr;
    auto* frame = new (std::nothrow) cPageWindow(*main);
    if (!frame) return nullptr;
    if (!frame->LoadFrame(FormatClassGuid(kPageWindowClass), kPageTemplateId, std::string(), nullptr, nullptr)) {
        delete frame;
        return nullptr;
    }
    // The view's window fills the frame; the frame owns the view.
    cTextView* view = cTextView::CreateInFrame(*frame);
    if (!view) {
        delete frame;
        return nullptr;
    }
    frame->view_ = view;
    view->SetParentFrame(frame);
    view->SetDocument(htmlDoc);
    htmlDoc->SetFrame(frame);
    htmlDoc->SetActiveView(view);
    frame->CreateDropTarget();  // drag and drop onto the page
    return frame;
}
