#include "views/page_view.h"

#include "toolbox/attr_list.h"

#include <new>
#include <vector>

#include "dialogs/properties_manager.h"

#include "engine/embedded_element.h"
#include "engine/background_tiler.h"
#include "engine/flow_engine.h"
#include "engine/flavor_stream.h"
#include "engine/flow_view.h"
#include "engine/line_table.h"
#include "engine/paragraph_tree.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"
#include "app/application.h"
#include "app/common_doc.h"
#include "app/common_window.h"
#include "elements/map_editing.h"
#include "elements/picture_cache.h"
#include "app/page_file.h"
#include "views/image_map_editor.h"
#include "views/page_drag.h"
#include "views/selection_attributes.h"
#include "views/source_flow_engine.h"
#include "views/view_synchronizer.h"
#include "toolbox/error_report.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"

namespace {

std::int16_t OneMargin(std::int16_t given) {
    if (given == -1) return 7;
    return given < 0 ? 0 : given;
}

// Options of the source view's and the console's engine: plain text.
constexpr std::uint8_t kPlainEngineOptions = 0x33;
// The source view's are the same without the form field's bit, which draws
// every run black: the source's colours would never show.
constexpr std::uint8_t kSourceEngineOptions = kPlainEngineOptions & ~kEngineFormField;

} // namespace

cPageMargins ComputeMargins(std::int16_t marginWidth, std::int16_t marginHeight) {
    cPageMargins margins;
    if (marginWidth == -1 && marginHeight == -1) return margins;
    margins.left = margins.right = OneMargin(marginWidth);
    margins.top = margins.bottom = OneMargin(marginHeight);
    return margins;
}

PPageView::PPageView() = default;

PPageView::~PPageView() {
    if (cPropertiesManager* manager = GetPropertiesManager()) manager->ViewClosing(this);
    // Downloads still fetching this page's images report to no one.
    CancelImageFetches();
    FreeImageFetches();
    if (cViewSynchronizer* synchronizer = GetViewSynchronizer()) synchronizer->ForgetView(this);
    Teardown();
    if (defaultForm_) defaultForm_->Release();
}

void PPageView::Teardown() {
    tracking_.reset();  // a drag in progress ends before its engine goes
    ReleaseDrawFocus(this);
    ReleasePage();
    engine_.reset();
    tiler_.reset();
}

ResultCode PPageView::Init(platform::Surface* window) {
    // A selected image gets the hotspot editor of the view it is selected in.
    gImageSelectionHook = &PPageView::ImageSelectionHook;
    gImageElementGoneHook = &cImageMapAction::ForgetElement;
    port_.reset(new (std::nothrow) cPort(window));
    if (!port_) return kMemFullErr;
    if (GetFlags() & kConsoleViewFlag) readOnly_ = true;
    if (const ResultCode code = CreateEngine(); code != kNoErr) return code;
    ResetDefaultForm();
    if (!defaultForm_) return kMemFullErr;
    // A view made with no memory to spare would fail at its first edit.
    if (!HasFreeMemory(0)) {
        ReportError(kMemFullErr);
        return kMemFullErr;
    }
    return kNoErr;
}

std::unique_ptr<cFlowEngine> PPageView::NewEngine() {
    const bool plain = (GetFlags() & (kSourceViewFlag | kConsoleViewFlag)) != 0;
    std::unique_ptr<cFlowEngine> engine(
        IsSourceView() ? new (std::nothrow) cSourceFlowEngine(port_.get(), kSourceEngineOptions, kBlockNormal)
                       : new (std::nothrow) cFlowEngine(port_.get(), plain ? kPlainEngineOptions : 0, nullptr,
                                                        kBlockNormal));
    if (engine && plain) {
        static const cRgbColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
        engine->View()->SetBackColor(&kWhite);
        engine->Lines().SetWrap(true);
    }
    return engine;
}

ResultCode PPageView::CreateEngine() {
    engine_ = NewEngine();
    if (!engine_) return kMemFullErr;
    return AttachTiler();
}

ResultCode PPageView::AttachTiler() {
    std::unique_ptr<cBackgroundTiler> tiler(new (std::nothrow) cBackgroundTiler(&engine_->View()->Metrics()));
    if (!tiler) return kMemFullErr;
    if ((GetFlags() & (kSourceViewFlag | kConsoleViewFlag)) != 0) tiler->SetBackColor(kWhiteColor);
    engine_->View()->SetBackgroundSource(tiler.get());
    tiler_ = std::move(tiler);
    return kNoErr;
}

ResultCode PPageView::ParseSourceIntoView(const char* text, std::uint32_t count, const unsigned char* path) {
    std::unique_ptr<cFlowEngine> fresh = NewEngine();
    std::unique_ptr<cLoadedPage> page(new (std::nothrow) cLoadedPage);
    if (!fresh || !page) return kMemFullErr;
    // A load is no edit for the other views of the page.
    cQuietEdits quiet;
    const ResultCode code = page->Load(text, count, path, *fresh);
    if (code != kNoErr) return code;
    if (tracking_) EndTracking();
    // The old engine goes with the tiler bound to its metrics.
    std::unique_ptr<cFlowEngine> old = std::move(engine_);
    engine_ = std::move(fresh);
    if (AttachTiler() != kNoErr) {
        engine_ = std::move(old);
        return kMemFullErr;
    }
    old.reset();
    LoadText(path, std::move(page));
    if (IsWindowVisible()) {
        engine_->View()->PinScroll();
        Invalidate();
    }
    SelectionChanged(false);
    return kNoErr;
}

void PPageView::CloseDocumentLater() {
    AddPending(kPendingCloseDocument);
    StartIdling();
}

void PPageView::SetMargins(std::int16_t width, std::int16_t height) {
    marginWidth_ = width;
    marginHeight_ = height;
}

void PPageView::ReleasePage() {
    if (!pageFile_) return;
    cPageFile* file = pageFile_;
    pageFile_ = nullptr;
    file->RemoveView(this, true);
    static_cast<void>(file->Release());  // whether it was the last holder does not matter here
}

ResultCode PPageView::ReloadFromSource(const unsigned char* path) {
    if (path) {
        // A page already open elsewhere is shown as it stands there.
        if (cHtmlApp* app = GetApp())
            if (PPageView* open = app->FindDocumentByPath(path, kPageDocument | kFrameSetDocument, this))
                return CopyFromView(*open);
        cPageFile* file = new (std::nothrow) cPageFile(path, false);
        if (!file) return kMemFullErr;
        SetPageFile(file, true);
        static_cast<void>(file->Release());  // the view holds its own reference
    }
    if (!pageFile_) return kFileNotFoundErr;
    if (pageFile_->Open(kFileReadMode) < 0) return kFileNotFoundErr;
    char* block = pageFile_->ReadIntoHandle();
    pageFile_->Close();
    if (!block) return kIOErr;
    unsigned char spec[256];
    pageFile_->GetSpec(spec);
    const ResultCode code = ParseSourceIntoView(block, SizedBlockSize(block), spec);
    FreeSizedBlock(block);
    if (code != kNoErr) return code;
    SetChangeCount(0, true);
    return kNoErr;
}

void PPageView::SetPageFile(cPageFile* file, bool setTitle) {
    if (file == pageFile_) return;
    cPageFile* old = pageFile_;
    if (file) {
        file->AddRef();
        file->AddView(this);
    }
    pageFile_ = file;
    const bool frameSet = document_ && document_->GetKind() == kFrameSetDocKind;
    if (file && document_ && !frameSet && !file->DeletesOnDestroy()) {
        unsigned char path[256];
        file->GetSpec(path);
        document_->SetPathNameP(path);
    }
    PCommonWindow* frame = GetParentFrame();
    if (file && setTitle && frame && !frameSet) {
        unsigned char title[256];
        file->GetSpec(title);
        // A temporary file stands for an unsaved page: the page's own name.
        if (file->DeletesOnDestroy()) {
            PPageView* first = file->FirstOtherView(nullptr);
            if (first && first->frameName_[0] != 0)
                PStringAssignBytes(title, first->frameName_ + 1, first->frameName_[0]);
            else if (first && first->GetParentFrame())
                // The title the page's window shows, its document's when it
                // has one.
                PStringAssignBytes(title, first->GetParentFrame()->Title().data(),
                                   static_cast<std::int32_t>(first->GetParentFrame()->Title().size()));
        }
        if (IsSourceView()) {
            unsigned char suffix[256];
            LoadStringP(suffix, 26915, 0);
            AppendPString(title, suffix);
        }
        frame->SetTitleFromPath(title);
    }
    if (old) {
        // A temporary file stands for a page not saved yet: when a real file
        // takes its place, the other side of the page moves along with it.
        PPageView* other = nullptr;
        if (file && old->DeletesOnDestroy())
            other = IsSourceView() ? old->FirstOtherView(this) : old->SourceView();
        old->RemoveView(this, true);
        if (other) other->SetPageFile(file, setTitle);
        static_cast<void>(old->Release());  // a gone temporary file removed itself
    }
    SelectionChanged(true);
}

ResultCode PPageView::CopyFromView(PPageView& other) {
    if (&other == this || !engine_ || !other.engine_) return kNoErr;
    cFlowEngine* source = other.engine_.get();
    ResultCode code = kNoErr;
    {
        cRangeFlavorSource flavors(source, 0, source->Text().Length());
        engine_->View()->SuspendUpdates();
        cTextRange whole(0, engine_->Text().Length());
        whole.start.side = 0;
        whole.end.side = 1;
        code = engine_->Replace(whole, cInsertSpec(&flavors));
        if (code == kNoErr) engine_->SetSelection(cTextRange(0, 0), true);
        engine_->View()->ResumeUpdates();
    }
    if (code != kNoErr) return code;
    SetPageFile(other.pageFile_, true);
    CopyPageState(other);
    Update(true, false, 0, true);
    if (IsWindowVisible()) {
        engine_->View()->PinScroll();
        Invalidate();
    }
    SelectionChanged(false);
    SetChangeCount(other.changeCount_, true);
    return kNoErr;
}

void PPageView::CopyPageState(const PPageView& other) {
    if (&other == this) return;
    SetPageTitle(other.title_);
    // The page's colours and background come along with its text.
    colors_ = other.colors_;
    if (tiler_ && other.tiler_) {
        cTiledPicture* picture = other.tiler_->GetPicture();
        if (auto* shared = dynamic_cast<cPictureRef*>(picture)) shared->AddUse();
        tiler_->SetPicture(picture);
        tiler_->SetBackColor(other.tiler_->GetBackColor());
    }
    bodyEdited_ = other.bodyEdited_;
    // The FORM the other view keeps outside its text comes along with the
    // text; without the memory for it this view keeps its own.
    if (other.defaultForm_)
        if (auto* form = static_cast<cEmbeddedElement*>(other.defaultForm_->Clone())) {
            if (defaultForm_) defaultForm_->Release();
            defaultForm_ = form;
            formTaken_ = other.formTaken_;
            fieldInserted_ = other.fieldInserted_;
        }
    baseLinkSet_ = other.baseLinkSet_;
    baseLink_.reset();
    if (other.baseLink_) {
        std::unique_ptr<cLinkRef> copy(new (std::nothrow) cLinkRef);
        // Without the memory for the copy this view writes the BASE it read.
        if (copy && copy->CopyFrom(other.baseLink_.get()) == kNoErr) baseLink_ = std::move(copy);
        else baseLinkSet_ = false;
    }
}

void PPageView::RevertToSaved() {
    if (IsSourceView()) {
        if (pageFile_)
            if (PPageView* page = pageFile_->FirstOtherView(this)) page->RevertToSaved();
        return;
    }
    ResultCode code = ReloadFromSource(nullptr);
    if (code != kNoErr) {
        ReportError(code);
        return;
    }
    ReportError(CommitPage(true, false));
    if (!pageFile_) return;
    // Copying rebinds each view to the file, which reorders the file's list:
    // the views to reach are taken first, all of them.
    std::vector<PPageView*> others;
    for (std::int32_t i = 0; PPageView* view = pageFile_->ViewAt(i); ++i)
        if (view != this && !view->IsSourceView()) others.push_back(view);
    for (PPageView* view : others) ReportError(view->CopyFromView(*this));
}
