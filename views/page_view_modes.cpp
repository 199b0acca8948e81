// Switching a page between its page views and its source window, and
// keeping the two sides in step: each side counts its changes, and the two
// are in step when the counts agree.
#include <new>
#include <string>

#include "app/application.h"
#include "app/link_bar.h"
#include "app/common_doc.h"
#include "app/common_window.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "elements/element_walker.h"
#include "elements/image_element.h"
#include "elements/movie_element.h"
#include "elements/picture_cache.h"
#include "engine/background_tiler.h"
#include "html/loaded_page.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "platform/application.h"
#include "platform/commands.h"
#include "toolbox/error_report.h"
#include "toolbox/file_io.h"
#include "toolbox/font_set.h"
#include "toolbox/paths.h"
#include "views/page_view.h"

namespace {

// Pictures and movies that a page cannot point at until it is saved.
bool PageMustBeSavedFirst(cFlowEngine& engine) {
    // Both inline and floating content is walked, and the first picture or movie that needs a save
    // settles the answer.
    cElementWalker walker(&engine, nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        if (auto* image = dynamic_cast<cImageElement*>(walker.Current())) {
            if (const cPictureRef* picture = image->Picture(); picture && picture->NeedsExport()) return true;
        } else if (auto* movie = dynamic_cast<cMovieElement*>(walker.Current())) {
            if (!movie->GetSource()) return true;
        }
    }
    return false;
}

// The main window's command, as its menu would send it.
void SendToMainWindow(std::uint32_t id) {
    static_cast<void>(platform::CommandRouter::ForActiveWindow().Do(id));  // unanswered: nothing to do
}

// A view without a parent frame is left where it is.
void BringFrameToFront(PPageView& view) {
    if (PCommonWindow* frame = view.GetParentFrame()) frame->BringToFront();
}

// Picture caching is off while pages are read again from their source, so
// that pictures the old pages drop are not kept for nothing.
class cCachingOff {
public:
    // The earlier setting is kept and put back, not simply switched on, so a nested use inside a
    // caller that already had caching off leaves it off.
    cCachingOff() : was_(GetPictureCaching()) { SetPictureCaching(false); }
    ~cCachingOff() { SetPictureCaching(was_); }
    // A copy would restore the setting a second time, perhaps after someone else had changed it.
    cCachingOff(const cCachingOff&) = delete;
    cCachingOff& operator=(const cCachingOff&) = delete;

private:
    bool was_;
};

}  // namespace

// From the source this gives the first page view on the same file, from a page the file's source
// window. Callers must allow for null, which means no page file or no view on the other side.
PPageView* PPageView::OtherSide() const {
    if (!pageFile_) return nullptr;
    return IsSourceView() ? pageFile_->FirstOtherView(this) : pageFile_->SourceView();
}

// The text index is written before the other side is looked up, so the caller gets it even when
// the answer is false. Only equality of the counts matters: 3 against 5 and 5 against 3 are both
// out of step, and a view with no other side never is.
bool PPageView::SourceOutOfStep(std::int32_t* textIndex) const {
    if (textIndex) *textIndex = IsSourceView() ? 24 : 23;
    const PPageView* other = OtherSide();
    return other && other->ChangeCount() != changeCount_;
}

// Makes sure the view has a page file, which both sides share. True means pageFile_ is set. False
// can come without an error report, for instance when a save was merely posted and no file is
// bound yet.
bool PPageView::PrepareModeSwitch() {
    if (pageFile_) return true;
    if (!engine_) return false;
    auto* document = dynamic_cast<PHtmlDoc*>(document_);
    ResultCode code = kNoErr;
    if (PageMustBeSavedFirst(*engine_)) {
        if (document_ && document_->GetKind() == kFrameSetDocKind) {
            if (document) code = document->SaveFrame(this, true, false);
        } else if (cHtmlApp* app = GetApp()) {
            // File Save is the main window's; it asks for a name.
            app->PostCommand(57603);
        }
    } else {
        Str255 path;
        path[0] = 0;
        FileNumber handle = -1;
        code = CreateTempFile(path, &handle, false);
        if (code == kNoErr) {
            static_cast<void>(FileClose(handle));  // the empty file stays; only its name is wanted
            cPageFile* file = new (std::nothrow) cPageFile(path, true);
            if (!file) {
                static_cast<void>(FileDelete(path));  // nothing refers to it yet
                code = kMemFullErr;
            } else {
                SetPageFile(file, false);
                // Must come after SetPageFile: given up earlier, the creator's reference could be
                // the last one and the file object would be gone.
                static_cast<void>(file->Release());  // the view holds its own
                if (document) code = document->SaveFrame(this, false, true);
            }
        }
    }
    if (code != kNoErr) {
        ReportError(code);
        return false;
    }
    return pageFile_ != nullptr;
}

// Carries the changes of this side over to the other. With createSource false a page that has no
// source window writes nothing; with alignCounts true a successful commit ends with the counts at
// 0.
ResultCode PPageView::CommitPage(bool alignCounts, bool createSource) {
    ResultCode code = kNoErr;
    if (IsSourceView()) {
        code = ReparseFromSource(alignCounts);
    } else {
        // PrepareModeSwitch runs only when there is no page file and a source is wanted. Its
        // failure is returned as kNoErr because it has already reported its own errors.
        if (!pageFile_ && !(createSource && PrepareModeSwitch())) return kNoErr;
        if (createSource || pageFile_->SourceView()) {
            if (cHtmlApp* app = GetApp()) app->ReloadPage(this, true);
            // The page stays out of step with a source window that could
            // not be written: no count is aligned then.
            PPageView* source = pageFile_ ? pageFile_->SourceView() : nullptr;
            // Looked up only after ReloadPage, since with createSource the window need not exist
            // before that call.
            if (!source) return kNoErr;
            if (alignCounts) {
                SetChangeCount(0, true);
                source->SetChangeCount(0, true);
            }
        }
    }
    if (code != kNoErr || !alignCounts || !pageFile_) return code;
    // Reached from a page even when no source window was written to, so that views sharing the
    // file still end at the same count. ViewAt ends the walk with null.
    for (std::int32_t i = 0; PPageView* view = pageFile_->ViewAt(i); ++i) view->SetChangeCount(0, true);
    return kNoErr;
}

// Reads the source text into each page view whose count differs from the source's. With the source
// at 5 and pages at 5 and 3, the first page is skipped and the second is parsed and set to 5; with
// alignCounts all three end at 0.
ResultCode PPageView::ReparseFromSource(bool alignCounts) {
    if (!pageFile_ || !engine_) return kNoErr;
    // The text is copied: reading it must not see the source change.
    const std::string text(reinterpret_cast<const char*>(engine_->Text().Bytes()), engine_->Text().Length());
    Str255 path;
    pageFile_->GetSpec(path);
    ResultCode result = kNoErr;
    {
        cCachingOff caching;
        std::vector<PPageView*> pages;
        // The views are gathered before any is parsed, so the walk by index is over when their
        // content starts to change.
        for (std::int32_t i = 0; PPageView* view = pageFile_->ViewAt(i); ++i)
            if (view != this && !view->IsSourceView()) pages.push_back(view);
        for (PPageView* view : pages) {
            if (view->ChangeCount() == changeCount_) {
                if (alignCounts) view->SetChangeCount(0, true);
                continue;
            }
            view->ClearLastAction(true);
            const ResultCode code =
                view->ParseSourceIntoView(text.data(), static_cast<std::uint32_t>(text.size()), path);
            // One failing page does not stop the others. If several fail, the last code is the one
            // returned.
            if (code != kNoErr) {
                // The page keeps its content and count: still out of step.
                result = code;
                continue;
            }
            view->SetChangeCount(alignCounts ? 0 : changeCount_, true);
        }
    }
    // The source keeps its count if a page failed. With the source at 5 and the failed page at 0,
    // a reset would make both 0 and the stale page would pass as in step.
    if (alignCounts && result == kNoErr) SetChangeCount(0, true);
    return result;
}

// Points the frame at another file, or blanks it when the path is null or empty. False means an
// error was reported and the new source was not taken up.
bool PPageView::SetFrameSource(const unsigned char* path, bool askToSave) {
    const bool named = path && path[0] != 0;
    if (named && pageFile_) {
        Str255 bound;
        pageFile_->GetSpec(bound);
        // The same file again is no change: nothing is saved or reloaded, and edits in the view
        // stay.
        if (PathsEqual(bound, path)) return true;
    }
    // Saving comes before anything is replaced, so a failed save leaves the content untouched.
    if (askToSave && (named || pageFile_)) {
        if (auto* document = dynamic_cast<PHtmlDoc*>(document_)) {
            if (const ResultCode code = document->SaveFrame(this, true, false); code != kNoErr) {
                ReportError(code);
                return false;
            }
        }
    }
    if (!named) {
        if (!pageFile_ || !engine_) return true;
        colors_ = cDocColors();
        colors_.SetDefaults();
        if (tiler_) {
            cRgbColor back;
            GetDefaultBackColor(&back);
            tiler_->SetPicture(nullptr);
            tiler_->SetBackColor(back);
        }
        ReleasePage();
        page_.reset();
        ResetDefaultForm();
        FocusDraw();
        engine_->SetActiveObject(nullptr);
        cTextRange whole(0, engine_->Text().Length());
        whole.start.side = 0;
        whole.end.side = 1;
        // The whole text is replaced by an empty insert. An error here is reported, but the
        // remaining steps still run.
        ReportError(engine_->Replace(whole, cInsertSpec()));
        Update(true, true, 1, true);
        Invalidate();
        SelectionChanged(false);
        // Set after the replacement, so that a change counted on the way does not leave the blank
        // page looking edited.
        SetChangeCount(0, true);
        return true;
    }
    if (const ResultCode code = ReloadFromSource(path); code != kNoErr) {
        ReportError(code);
        return false;
    }
    return true;
}

// False means the command belongs to someone else; enabled is then untouched, though textIndex has
// been cleared.
bool PPageView::ModeCommandState(std::uint32_t id, bool& enabled, std::int32_t& textIndex) const {
    const bool console = (GetFlags() & kConsoleViewFlag) != 0;
    const bool source = IsSourceView();
    textIndex = 0;
    switch (id) {
        case kModeItemCommand:
            enabled = document_ && !console;
            textIndex = source ? 24 : 23;
            break;
        case kSourceModeCommand: enabled = !console && !source && document_; break;
        case kPageModeCommand: enabled = !console && (source || preview_); break;
        case kPreviewModeCommand: enabled = !console && !preview_; break;
        case kRefreshCommand: enabled = true; break;
        default: return false;
    }
    // Overrides every case above, refresh included.
    if (!IsActiveView(false)) enabled = false;
    return true;
}

// True means the command was handled here, not that it succeeded; failures are reported on the
// spot.
bool PPageView::DoModeCommand(std::uint32_t id) {
    switch (id) {
        case kModeItemCommand:
        case kSourceModeCommand:
        case kPageModeCommand: {
            // Leaving the preview stays within this view, so nothing is committed.
            if (preview_ && id == kPageModeCommand) {
                SendToMainWindow(kTogglePreviewCommand);
                return true;
            }
            if (const ResultCode code = CommitPage(false, true); code != kNoErr) {
                // The source stays in front, its text as the user left it.
                ReportError(code);
                return true;
            }
            // Asked for after the commit, which may have just created the source window.
            if (PPageView* other = OtherSide()) {
                BringFrameToFront(*other);
                // The frame must be in front first, because the command is routed through the
                // active window.
                if (other->preview_ && id == kPageModeCommand) SendToMainWindow(kTogglePreviewCommand);
            }
            return true;
        }
        case kPreviewModeCommand: {
            PPageView* page = this;
            if (IsSourceView()) {
                page = OtherSide();
                if (!page) return true;
                // The nested call answers true even when its commit failed, so the counts are what
                // show whether the page took the source. If they differ, the preview is not
                // entered.
                if (!DoModeCommand(kPageModeCommand) || SourceOutOfStep(nullptr)) return true;
            }
            if (!page->preview_) SendToMainWindow(kTogglePreviewCommand);
            return true;
        }
        // With both arguments false, refresh neither opens a source window nor resets counts to 0.
        case kRefreshCommand: ReportError(CommitPage(false, false)); return true;
        default: return false;
    }
}

std::int32_t PPageView::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                        unsigned char* itemText) {
    if (FindCommandState(id, enabled)) {
        usesCheck = false;  // the find rows have no check rule
        mark = 0;
        itemText[0] = 0;
        return 0;
    }
    std::int32_t textIndex = 0;
    // Page commands fill in every output themselves, so their index is returned as it is.
    if (PageCommandState(id, enabled, usesCheck, mark, itemText, textIndex)) return textIndex;
    if (!ModeCommandState(id, enabled, textIndex))
        return PCommonView::GetCommandState(id, enabled, usesCheck, mark, itemText);
    usesCheck = false;
    mark = 0;
    itemText[0] = 0;
    // Index 0 means the item has no text of its own, and itemText stays an empty string.
    if (textIndex != 0) LoadStringP(itemText, kCommandTextBase, textIndex);
    return textIndex;
}

bool PPageView::DoCommand(std::uint32_t id, std::int32_t parameter) {
    // The first handler to answer true ends the search, so an id must not be claimed by two of
    // them.
    if (DoModeCommand(id) || DoFindCommand(id) || DoPageCommand(id)) return true;
    if (id == kLinkBarCommitCommand) {
        // A read-only view still consumes the command, so it does not fall through to the base
        // class.
        if (!IsReadOnly()) ApplyLinkBar(parameter != 0);
        return true;
    }
    return PCommonView::DoCommand(id, parameter);
}
