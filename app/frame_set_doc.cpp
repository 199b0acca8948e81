// The frame-set road of the HTML document: the frame-set view, the frames
// built from the FRAMESET grid, each loading its own page, and the
// no-frames window that holds the NOFRAMES page.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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
#include "toolbox/url.h"
#include "views/frame_pane.h"
#include "views/frame_set_view.h"
#include "views/text_view.h"

namespace {

constexpr int kNoFramesTitleString = 26942;  // " (No Frames)"

[[noreturn]] void ThrowShown(ResultCode code) {
    ReportError(code);
    throw cThrownResult{code, true};
}

// The frame shows an empty page.
void ClearFrame(PPageView* view) {
    view->SetPageFile(nullptr, false);
    const unsigned char none[1] = {0};
    static_cast<void>(view->ParseSourceIntoView("", 0, none));  // an empty text always reads
}

}  // namespace

PFramePane* PHtmlDoc::FrameSetRoot() const {
    PCommonWindow* frame = GetFrame();
    return frame ? dynamic_cast<PFramePane*>(frame->GetFrameSetView()) : nullptr;
}

PPageView* PHtmlDoc::NoFramesView() const {
    return noFrames_ ? noFrames_->View() : nullptr;
}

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
        FreeSizedBlock(block);
    }
    if (code != kNoErr) ThrowShown(code);
    // The document keeps the no-frames view's copy of the FRAMESET, which
    // the frames are not built from, to write it back as it was read.
    keptGrid_.reset(const_cast<cLoadedPage*>(noFrames->LoadedPage())->TakeFrameSet());
    keptGridInUse_ = keptGrid_ != nullptr;
    PStringAssignBytes(keptGridPath_, source + 1, source[0]);
    frameCells_.clear();
    const cLoadedPage* page = first->LoadedPage();
    auto* grid = page ? const_cast<cFrameSetGrid*>(page->FrameSet()) : nullptr;
    if (!grid || !frame->MakeFrameSetRoot()) ThrowShown(kMemFullErr);
    PFramePane* root = FrameSetRoot();
    root->SetDocument(this);
    LoadFrameSet(source, *root, *grid);
    noFrames->SetDocument(this);
    if (pageFile_) noFrames->SetPageFile(pageFile_, false);
    AddView(noFrames);
    noFrames_->Show(platform::kShowMinimized);
    frame->Activate();
}

void PHtmlDoc::BuildNewFrameSetViews() {
    auto* frame = dynamic_cast<cPageWindow*>(GetFrame());
    PPageView* first = PageView();
    if (!frame || !first || !frame->MakeFrameSetRoot()) ThrowShown(kMemFullErr);
    noFrames_ = dynamic_cast<cNoFramesWindow*>(GetFrameForViewCode(kNoFramesViewCode));
    if (!noFrames_) ThrowShown(kMemFullErr);
    std::string suffix;
    if (!platform::LookupString(kNoFramesTitleString, suffix)) suffix = " (No Frames)";
    noFrames_->SetTitle(GetTitle() + suffix);
    PFramePane* root = FrameSetRoot();
    root->SetDocument(this);
    PPageView* noFrames = noFrames_->View();
    noFrames->SetDocument(this);
    AddView(noFrames);
    if (!root->SplitFrame(first, 0)) ThrowShown(kMemFullErr);
    SetActiveView(first);
    frame->SetActiveView(first);
    noFrames_->Show(platform::kShowMinimized);
    frame->Activate();
}

void PHtmlDoc::LoadFrameSet(const unsigned char* source, PFramePane& root, cFrameSetGrid& grid) {
    PCommonWindow* frame = GetFrame();
    if (frame) frame->SetActiveView(nullptr);
    auto* file = new (std::nothrow) cPageFile(source, false);
    if (!file) ThrowShown(kMemFullErr);
    SetPageFile(file);
    static_cast<void>(file->Release());  // the document holds its own
    root.SetExtraAttributes(grid.TakeExtraAttributes());
    missingFrameReported_ = false;
    const ResultCode code = BuildFrameSet(source, root, grid, keptGrid_.get());
    if (code != kNoErr) {
        SetPageFile(nullptr);
        ThrowShown(code);
    }
    LoadFrames(root);
    PPageView* first = root.GetFirstPageView();
    SetActiveView(first);
    if (frame) frame->SetActiveView(first);
}

ResultCode PHtmlDoc::BuildFrameSet(const unsigned char* source, PFramePane& pane, cFrameSetGrid& grid,
                                   cFrameSetGrid* kept) {
    grid.Normalize();
    std::int32_t rows = grid.Rows().Count(), columns = grid.Columns().Count();
    FrameGridCellCount(&rows, &columns);
    const bool twoDimensional = rows > 1 && columns > 1;
    pane.SetOrientation(rows > 1 ? kFrameRows : kFrameColumns);
    // The one frame the pane shows already is the first cell's, or goes.
    bool sole = pane.GetChildCount() == 1 && pane.GetFirstPageView() != nullptr;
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
            // Both grids were read from the same text: the cell at the same
            // place is this one's twin.
            cFrameCell* twin = nullptr;
            if (kept) {
                const cFrameSize* keptEntry = nullptr;
                kept->GetCell(r, c, &twin, &keptEntry);
            }
            const double size = entry->value;
            const bool relative = entry->unit != kFrameSizePixels;
            if (cell && cell->kind == kFrameCellNestedSet && cell->nested) {
                dropSole();
                PFramePane* nested = parent->AddNestedSet(size, relative, this, cell->nested->TakeExtraAttributes());
                if (!nested) return kMemFullErr;
                const ResultCode code = BuildFrameSet(source, *nested, *cell->nested,
                                                      twin && twin->kind == kFrameCellNestedSet ? twin->nested : nullptr);
                if (code != kNoErr) return code;
                continue;
            }
            PPageView* view = nullptr;
            if (sole && parent == &pane) {
                sole = false;
                view = parent->SetupSoleFrame(size, relative, cell, this);
            } else {
                view = parent->AddFrame(size, relative, cell, this, cell ? cell->TakeExtraAttributes() : nullptr);
            }
            if (!view) return kMemFullErr;
            if (twin && twin->kind == kFrameCellFrame) frameCells_.emplace_back(view, twin);
            view->SetScrolling(cell ? cell->scrolling : kScrollingAuto);
            view->SetPageFile(nullptr, false);
            if (!cell || !cell->src || cell->srcLength <= 0) continue;
            cLinkRef link;
            if (link.SetURL(cell->src, cell->srcLength) != kNoErr || link.MakeFileURL(source) != kNoErr) return kMemFullErr;
            Str255 path;
            bool notLocal = false;
            const ResultCode local = link.GetLocalPath(path, source, nullptr, &notLocal, true);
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

PPageView* PHtmlDoc::FindFrameByName(const unsigned char* name) const {
    PFramePane* root = FrameSetRoot();
    if (!root || !name || name[0] == 0) return nullptr;
    cFrameIterator frames(*root);
    while (PPageView* view = frames.Next())
        if (PStringEqualNoCase(view->FrameName(), name)) return view;
    return nullptr;
}

// ---------------------------------------------------------------- FRAMESET text

void PHtmlDoc::FrameRemoved(const PPageView* view) {
    DropKeptGrid();
    std::erase_if(frameCells_, [view](const auto& entry) { return entry.first == view; });
}

bool PHtmlDoc::FrameSetPageNeedsWriting() const {
    if (ModifiedFlag()) return true;
    return noFrames_ && (noFrames_->HasUnsavedChanges() || (NoFramesView() && NoFramesView()->ChangeCount() > 0));
}

PHtmlDoc::cFrameSetText::~cFrameSetText() {
    // The kept cells get their SRCs as read back.
    for (Swap& swap : swaps_) {
        std::free(swap.cell->src);
        swap.cell->src = swap.src;
        swap.cell->srcLength = swap.length;
    }
}

namespace {

// The SRC a frame writes when it was read with one (cell): as read while
// it names the same thing from where the page goes as from where it was
// read and the frame shows that file or none; else the frame's file, or,
// for a frame without one, the link its SRC made, each relative to the
// page written. False when the SRC the caller has stays.
bool SourceByRule(const PPageView& view, const cFrameCell& read, const unsigned char* readPath,
                  const unsigned char* writePath, std::string& src, bool& ok) {
    ok = true;
    if (!read.src || read.srcLength <= 0) return false;
    cLinkRef link;
    if (link.SetURL(read.src, read.srcLength) != kNoErr) {
        ok = false;
        return false;
    }
    // Where the SRC leads from each place: a local file (which need not
    // exist) or, for a link that names none, the link itself.
    Str255 fromRead, fromWrite;
    bool readNotLocal = false, writeNotLocal = false;
    const ResultCode readCode = link.GetLocalPath(fromRead, readPath, nullptr, &readNotLocal, true);
    const ResultCode writeCode = link.GetLocalPath(fromWrite, writePath, nullptr, &writeNotLocal, true);
    if (readCode == kMemFullErr || writeCode == kMemFullErr) {
        ok = false;
        return false;
    }
    const bool readLocal = (readCode == kNoErr || readCode == kFileNotFoundErr) && !readNotLocal;
    const bool writeLocal = (writeCode == kNoErr || writeCode == kFileNotFoundErr) && !writeNotLocal;
    const bool sameThing = readLocal == writeLocal && (!readLocal || PathsEqual(fromRead, fromWrite));
    Str255 framePath;
    const bool hasFile = view.GetBaseURL(framePath);
    if (sameThing && (!hasFile || (readLocal && PathsEqual(fromRead, framePath)))) {
        src.assign(read.src, static_cast<std::size_t>(read.srcLength));
        return true;
    }
    if (hasFile) return FrameFileSource(view, writePath, src);
    if (!readLocal) {
        // A remote page's link reads the same from anywhere.
        src.assign(read.src, static_cast<std::size_t>(read.srcLength));
        return true;
    }
    char* block = nullptr;
    if (PathToFileURL(PStringText(fromRead).c_str(), nullptr, 0, &block) != kNoErr) {
        ok = false;
        return false;
    }
    cLinkRef absolute;
    const ResultCode set = absolute.SetURL(block, static_cast<std::int32_t>(std::strlen(block)));
    FreeSizedBlock(block);
    if (set != kNoErr) {
        ok = false;
        return false;
    }
    cLinkRef relative;
    const cLinkRef* made = relative.MakeRelative(absolute, writePath, true) == kNoErr ? &relative : &absolute;
    src.assign(made->URL() ? made->URL() : "", static_cast<std::size_t>(made->URLLength()));
    return true;
}

char* HeapCopy(const std::string& text) {
    if (text.empty() || !AllocationAllowed()) return nullptr;
    auto* copy = static_cast<char*>(std::malloc(text.size()));
    if (copy) std::memcpy(copy, text.data(), text.size());
    return copy;
}

// The cells of a built grid beside the children of its pane, level by
// level; a level whose counts differ (a child left out) keeps its SRCs.
void PairBuiltCells(const PFramePane& pane, cFrameSetGrid& grid, std::vector<std::pair<const PPageView*, cFrameCell*>>& pairs) {
    const std::vector<PCommonView*> children = pane.GetChildrenInOrder();
    if (static_cast<std::int32_t>(children.size()) != grid.CellCount()) return;
    for (std::size_t i = 0; i < children.size(); ++i) {
        cFrameCell* cell = grid.Cell(static_cast<std::int32_t>(i));
        if (const auto* view = dynamic_cast<const PPageView*>(children[i]); view && cell->kind == kFrameCellFrame)
            pairs.emplace_back(view, cell);
        else if (const auto* nested = dynamic_cast<const PFramePane*>(children[i]);
                 nested && cell->kind == kFrameCellNestedSet && cell->nested)
            PairBuiltCells(*nested, *cell->nested, pairs);
    }
}

}  // namespace

ResultCode PHtmlDoc::MakeFrameSetText(PFramePane* root, const unsigned char* path, cFrameSetText& text) {
    auto readCell = [&](const PPageView* view) -> const cFrameCell* {
        for (const auto& entry : frameCells_)
            if (entry.first == view) return entry.second;
        return nullptr;
    };
    std::string src;
    bool ok = true;
    if (WritesKeptGrid()) {
        for (const auto& [view, read] : frameCells_) {
            if (!SourceByRule(*view, *read, keptGridPath_, path, src, ok)) {
                if (!ok) return kMemFullErr;
                continue;
            }
            if (read->src && src.size() == static_cast<std::size_t>(read->srcLength) &&
                std::memcmp(src.data(), read->src, src.size()) == 0)
                continue;
            char* copy = HeapCopy(src);
            if (!copy && !src.empty()) return kMemFullErr;
            text.swaps_.push_back({read, read->src, read->srcLength});
            read->src = copy;
            read->srcLength = static_cast<std::int32_t>(src.size());
        }
        text.grid_ = keptGrid_.get();
        return kNoErr;
    }
    if (!root) return kParamErr;
    text.built_ = root->BuildFrameSetGrid(path);
    if (!text.built_) return kMemFullErr;
    std::vector<std::pair<const PPageView*, cFrameCell*>> pairs;
    PairBuiltCells(*root, *text.built_, pairs);
    for (const auto& [view, cell] : pairs) {
        const cFrameCell* read = readCell(view);
        if (!read || !SourceByRule(*view, *read, keptGridPath_, path, src, ok)) {
            if (!ok) return kMemFullErr;
            continue;
        }
        char* copy = HeapCopy(src);
        if (!copy && !src.empty()) return kMemFullErr;
        std::free(cell->src);
        cell->src = copy;
        cell->srcLength = static_cast<std::int32_t>(src.size());
    }
    text.grid_ = text.built_.get();
    return kNoErr;
}

// ---------------------------------------------------------------- windows

void cTextDoc::ViewCodeChanged(std::uint32_t code) {
    if (code != kFrameSetViewCode) return;
    if (auto* frame = dynamic_cast<cPageWindow*>(GetFrame())) static_cast<void>(frame->MakeFrameSetRoot());  // the caller checks the root
}

PCommonWindow* cTextDoc::GetFrameForViewCode(std::uint32_t code) {
    // One no-frames window per frame set.
    if (code == kNoFramesViewCode) return NoFramesWindow() ? NoFramesWindow() : cNoFramesWindow::Make(*this);
    return GetFrame();
}

bool cPageWindow::MakeFrameSetRoot() {
    if (frameSetView_) return true;
    if (!view_ || ClientView() != view_) return false;
    std::unique_ptr<cFrameSetView> root = cFrameSetView::MakeRoot(*this, *view_);
    if (!root) return false;
    // The view now belongs to the root pane.
    static_cast<void>(ReleaseClientView());
    root->SetParentFrame(this);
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
    window->owner_ = &owner;
    return window;
}

void cNoFramesWindow::OnDestroy() {
    CVectorFrame::OnDestroy();
    // Closing the program may take this window before its frame set.
    if (owner_) {
        owner_->RemoveView(view_);
        owner_->NoFramesWindowGone();
    }
    owner_ = nullptr;
    view_ = nullptr;
    SetActiveView(nullptr);
    SetClientView(nullptr);
}

void cNoFramesWindow::OnDocumentGone() {
    if (owner_ && view_) owner_->RemoveView(view_);
    owner_ = nullptr;
    if (view_) view_->SetDocument(nullptr);
    Destroy();
}
