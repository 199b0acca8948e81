// The frame-set road of the HTML document: the frame-set view, the frames
// built from the FRAMESET grid, each loading its own page, and the
// no-frames window that holds the NOFRAMES page.
#include <new>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "elements/frame_set.h"
#include "html/loaded_page.h"
#include "platform/string_table.h"
#include "toolbox/error_report.h"
#include "toolbox/file_io.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "views/frame_pane.h"
#include "views/frame_set_view.h"
#include "views/text_view.h"

namespace {

constexpr int kNoFramesTitleString = 26942;  // " (No Frames)"

// The true tells whoever catches this that the message has been shown, so it need not come up
// twice.
[[noreturn]] void ThrowShown(ResultCode code) {
    ReportError(code);
    throw cThrownResult{code, true};
}

unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Byte 0 is the length, so the letters run from 1 to a[0]. Only A to Z are folded; accented
// letters must match exactly.
bool SameName(const unsigned char* a, const unsigned char* b) {
    if (a[0] != b[0]) return false;
    for (int i = 1; i <= a[0]; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The frame shows an empty page.
void ClearFrame(PPageView* view) {
    view->SetPageFile(nullptr, false);
    const unsigned char none[1] = {0};
    static_cast<void>(view->ParseSourceIntoView("", 0, none));  // an empty text always reads
}

}  // namespace

// Null without a window, and until MakeFrameSetRoot has put a pane into it.
PFramePane* PHtmlDoc::FrameSetRoot() const {
    PCommonWindow* frame = GetFrame();
    return frame ? dynamic_cast<PFramePane*>(frame->GetFrameSetView()) : nullptr;
}

PPageView* PHtmlDoc::NoFramesView() const {
    return noFrames_ ? noFrames_->View() : nullptr;
}

// Makes and fills the no-frames window first, then turns the first view's window into a pane tree,
// and only then joins the no-frames view to the document. Each failure checked here is reported
// and thrown.
void PHtmlDoc::BuildFrameSetViews(const unsigned char* source) {
    auto* frame = dynamic_cast<cPageWindow*>(GetFrame());
    PPageView* first = PageView();
    if (!frame || !first) ThrowShown(kMemFullErr);
    // The no-frames window reads the file for itself: its page keeps the
    // FRAMESET as read, while the grid of the first view is built from.
    noFrames_ = dynamic_cast<cNoFramesWindow*>(GetFrameForViewCode(kNoFramesViewCode));
    if (!noFrames_) ThrowShown(kMemFullErr);
    {
        char name[256];
        // Without a file name the title is the suffix alone; "index.htm" gives "index.htm (No
        // Frames)".
        if (ExtractFileName(PStringText(source).c_str(), name, sizeof name) != 0) name[0] = 0;
        std::string suffix;
        if (!platform::LookupString(kNoFramesTitleString, suffix)) suffix = " (No Frames)";
        noFrames_->SetTitle(name + suffix);
    }
    PPageView* noFrames = noFrames_->View();
    char* block = nullptr;
    ResultCode code = ReadWholeFile(source, &block);
    if (code == kNoErr) {
        code = noFrames->ParseSourceIntoView(block, SizedBlockSize(block) - 1, source);
        // Freed before the code is looked at, since ThrowShown does not come back.
        FreeSizedBlock(block);
    }
    if (code != kNoErr) ThrowShown(code);
    const cLoadedPage* page = first->LoadedPage();
    // Building changes the page's own grid: it is normalized and its extra attributes are taken
    // out, hence the cast.
    auto* grid = page ? const_cast<cFrameSetGrid*>(page->FrameSet()) : nullptr;
    if (!grid || !frame->MakeFrameSetRoot()) ThrowShown(kMemFullErr);
    PFramePane* root = FrameSetRoot();
    root->SetDocument(this);
    LoadFrameSet(source, *root, *grid);
    noFrames->SetDocument(this);
    // LoadFrameSet has set the document's page file by now, and the no-frames view shares it.
    if (pageFile_) noFrames->SetPageFile(pageFile_, false);
    AddView(noFrames);
    noFrames_->Show(platform::kShowMinimized);
    // Comes after the other window is shown, so that the frame-set window ends up active.
    frame->Activate();
}

void PHtmlDoc::LoadFrameSet(const unsigned char* source, PFramePane& root, cFrameSetGrid& grid) {
    PCommonWindow* frame = GetFrame();
    // The active view may be the very frame that BuildFrameSet detaches, so the window lets go of
    // it first.
    if (frame) frame->SetActiveView(nullptr);
    auto* file = new (std::nothrow) cPageFile(source, false);
    if (!file) ThrowShown(kMemFullErr);
    SetPageFile(file);
    static_cast<void>(file->Release());  // the document holds its own
    root.SetExtraAttributes(grid.TakeExtraAttributes());
    // Cleared for each load, so that every load can report a missing frame once.
    missingFrameReported_ = false;
    const ResultCode code = BuildFrameSet(source, root, grid);
    if (code != kNoErr) {
        // The document does not keep the file of a frame set that could not be built.
        SetPageFile(nullptr);
        ThrowShown(code);
    }
    LoadFrames(root);
    PPageView* first = root.GetFirstPageView();
    SetActiveView(first);
    if (frame) frame->SetActiveView(first);
}

// Fills the pane from the grid, calling itself for nested sets. With several rows and several
// columns each row becomes a nested set of its own: 2 by 3 gives two panes of three frames. With
// one row or one column the cells sit in the pane directly. On failure the panes made so far stay.
ResultCode PHtmlDoc::BuildFrameSet(const unsigned char* source, PFramePane& pane, cFrameSetGrid& grid) {
    grid.Normalize();
    std::int32_t rows = grid.Rows().Count(), columns = grid.Columns().Count();
    // Both counts go in by address, so the shape is decided from what this call leaves in them.
    FrameGridCellCount(&rows, &columns);
    const bool twoDimensional = rows > 1 && columns > 1;
    pane.SetOrientation(rows > 1 ? kFrameRows : kFrameColumns);
    // The one frame the pane shows already is the first cell's, or goes.
    bool sole = pane.GetChildCount() == 1 && pane.GetFirstPageView() != nullptr;
    // Acts at most once. It has to run before a nested set is added, or the old frame would stay
    // as an extra child beside the grid's own.
    auto dropSole = [&] {
        if (!sole) return;
        sole = false;
        if (PPageView* view = pane.GetFirstPageView()) pane.DetachSoleFrame(view);
    };
    for (std::int32_t r = 1; r <= rows; ++r) {
        PFramePane* parent = &pane;
        if (twoDimensional) {
            const cFrameSize* entry = grid.GetRowEntry(r);
            dropSole();
            // A row without a size entry counts as a relative 100.
            parent = pane.AddNestedSet(entry ? entry->value : 100, !entry || entry->unit != kFrameSizePixels, this,
                                       nullptr);
            if (!parent) return kMemFullErr;
            parent->SetOrientation(kFrameColumns);
        }
        for (std::int32_t c = 1; c <= columns; ++c) {
            cFrameCell* cell = nullptr;
            const cFrameSize* entry = nullptr;
            grid.GetCell(r, c, &cell, &entry);
            if (!entry) break;
            const double size = entry->value;
            const bool relative = entry->unit != kFrameSizePixels;
            if (cell && cell->kind == kFrameCellNestedSet && cell->nested) {
                dropSole();
                PFramePane* nested = parent->AddNestedSet(size, relative, this, cell->nested->TakeExtraAttributes());
                if (!nested) return kMemFullErr;
                const ResultCode code = BuildFrameSet(source, *nested, *cell->nested);
                if (code != kNoErr) return code;
                continue;
            }
            PPageView* view = nullptr;
            // Only a cell directly in this pane can take over the frame already there. With rows
            // and columns both above one it has been dropped by now.
            if (sole && parent == &pane) {
                sole = false;
                view = parent->SetupSoleFrame(size, relative, cell, this);
            } else {
                view = parent->AddFrame(size, relative, cell, this, cell ? cell->TakeExtraAttributes() : nullptr);
            }
            if (!view) return kMemFullErr;
            view->SetScrolling(cell ? cell->scrolling : kScrollingAuto);
            // Each frame starts without a file. Cells that leave the loop early stay so, and
            // LoadFrames shows them as empty pages.
            view->SetPageFile(nullptr, false);
            if (!cell || !cell->src || cell->srcLength <= 0) continue;
            cLinkRef link;
            // SRC may be relative, so it is resolved against the frame-set file. Either failure is
            // returned as lack of memory.
            if (link.SetURL(cell->src, cell->srcLength) != kNoErr || link.MakeFileURL(source) != kNoErr) return kMemFullErr;
            Str255 path;
            bool notLocal = false;
            const ResultCode local = link.GetLocalPath(path, source, nullptr, &notLocal, true);
            // A local file that is not found still goes on and is given to the view, so that
            // LoadFrames meets the failure and reports it.
            if ((local != kNoErr && local != kFileNotFoundErr) || notLocal) continue;  // a remote page: empty
            auto* file = new (std::nothrow) cPageFile(path, false);
            if (!file) return kMemFullErr;
            view->SetPageFile(file, false);
            static_cast<void>(file->Release());  // the view holds its own
        }
        parent->Layout(0, 0, false, true);
    }
    return kNoErr;
}

// Each frame is loaded by itself: one that fails is emptied and the loop goes on to the next.
void PHtmlDoc::LoadFrames(PFramePane& root) {
    cFrameIterator frames(root);
    while (PPageView* view = frames.Next()) {
        if (!view->PageFile()) {
            ClearFrame(view);
            continue;
        }
        Str255 path;
        view->PageFile()->GetSpec(path);
        ResultCode code = kNoErr;
        if (cHtmlApp* app = GetApp(); app && app->FindDocumentByPath(path, kPageDocument | kFrameSetDocument, view))
            code = view->ReloadFromSource(path);
        else
            code = view->ReloadFromSource(nullptr);
        if (code != kNoErr) {
            // One notice for the frame set, however many frames are missing.
            if (!missingFrameReported_) ReportError(code);
            missingFrameReported_ = true;
            ClearFrame(view);
        }
    }
}

// With duplicate names the first frame in the iterator's order wins. An empty name finds nothing,
// so unnamed frames cannot be reached this way.
PPageView* PHtmlDoc::FindFrameByName(const unsigned char* name) const {
    PFramePane* root = FrameSetRoot();
    if (!root || !name || name[0] == 0) return nullptr;
    cFrameIterator frames(*root);
    while (PPageView* view = frames.Next())
        if (SameName(view->FrameName(), name)) return view;
    return nullptr;
}

// ---------------------------------------------------------------- windows

void cTextDoc::ViewCodeChanged(std::uint32_t code) {
    if (code != kFrameSetViewCode) return;
    if (auto* frame = dynamic_cast<cPageWindow*>(GetFrame())) static_cast<void>(frame->MakeFrameSetRoot());  // the caller checks the root
}

// The result can be null when the no-frames window cannot be made; BuildFrameSetViews turns that
// into a memory error.
PCommonWindow* cTextDoc::GetFrameForViewCode(std::uint32_t code) {
    // One no-frames window per frame set.
    if (code == kNoFramesViewCode) return NoFramesWindow() ? NoFramesWindow() : cNoFramesWindow::Make(*this);
    return GetFrame();
}

// Puts a root pane between the window and its page view. Calling it again is harmless and returns
// true, which matters because ViewCodeChanged and BuildFrameSetViews both call it.
bool cPageWindow::MakeFrameSetRoot() {
    if (frameSetView_) return true;
    // The page view must still be the window's direct client, since it is about to be moved under
    // the pane.
    if (!view_ || ClientView() != view_) return false;
    std::unique_ptr<cFrameSetView> root = cFrameSetView::MakeRoot(*this, *view_);
    if (!root) return false;
    // The view now belongs to the root pane.
    static_cast<void>(ReleaseClientView());
    root->SetParentFrame(this);
    // Taken before the move below empties root. The window owns the pane as its client view, and
    // this pointer only refers to it.
    frameSetView_ = root.get();
    SetClientView(std::move(root));
    return true;
}

cNoFramesWindow* cNoFramesWindow::Make(PHtmlDoc& owner) {
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main) return nullptr;
    auto* window = new (std::nothrow) cNoFramesWindow(*main);
    if (!window) return nullptr;
    if (!window->LoadFrame(FormatClassGuid(kPageWindowClass), kPageTemplateId, std::string(), nullptr, nullptr)) {
        // Without a loaded frame the object is simply deleted; once the frame is loaded, a failure
        // goes through Destroy instead.
        delete window;
        return nullptr;
    }
    cTextView* view = cTextView::CreateInFrame(*window);
    if (!view) {
        window->Destroy();
        return nullptr;
    }
    window->view_ = view;
    view->SetParentFrame(window);
    window->SetActiveView(view);
    // Set last, when nothing can fail any more, so that only a complete window is tied to the
    // document.
    window->owner_ = &owner;
    return window;
}

void cNoFramesWindow::OnDestroy() {
    CVectorFrame::OnDestroy();
    // Closing the program may take this window before its frame set.
    if (owner_) {
        // The document drops the view and forgets the window while both pointers are still valid.
        // After OnDocumentGone the owner is null and this part is skipped.
        owner_->RemoveView(view_);
        owner_->NoFramesWindowGone();
    }
    owner_ = nullptr;
    view_ = nullptr;
    SetActiveView(nullptr);
    SetClientView(nullptr);
}

// The way out when the document ends first. owner_ is cleared before Destroy, so that OnDestroy
// does not call back into a document that is going away.
void cNoFramesWindow::OnDocumentGone() {
    if (owner_ && view_) owner_->RemoveView(view_);
    owner_ = nullptr;
    // The view lives on until the window is destroyed and must not point at the document
    // meanwhile.
    if (view_) view_->SetDocument(nullptr);
    Destroy();
}
