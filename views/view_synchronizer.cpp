#include "views/view_synchronizer.h"

#include <algorithm>
#include <vector>

#include "app/page_file.h"
#include "engine/flavor_stream.h"
#include "toolbox/error_report.h"
#include "toolbox/input.h"
#include "views/page_view.h"

namespace {

cViewSynchronizer* gSynchronizer = nullptr;

// The busy cursor shows after a second (60 ticks) of replaying.
constexpr std::int32_t kReplayCursorDelay = 60;

bool IsTyping(const cEditNotice& notice) {
    return notice.spec && !notice.spec->source && !notice.spec->runs && notice.spec->text.length > 0;
}

}  // namespace

cViewSynchronizer* GetViewSynchronizer() { return gSynchronizer; }
void SetViewSynchronizer(cViewSynchronizer* synchronizer) { gSynchronizer = synchronizer; }

cQuietEdits::cQuietEdits() : synchronizer_(gSynchronizer) {
    if (synchronizer_) synchronizer_->RaiseDepth();
}

cQuietEdits::~cQuietEdits() {
    if (synchronizer_) synchronizer_->LowerDepth();
}

void cViewSynchronizer::ChooseMirroredView(PPageView* focus) {
    if (depth_ != 0) return;
    mirrored_ = nullptr;
    if (!focus || focus->IsSourceView() || !focus->PageFile()) return;
    const cPageFile& file = *focus->PageFile();
    const std::int32_t pageViews = file.ViewCount() - (file.SourceView() ? 1 : 0);
    if (pageViews > 1) mirrored_ = focus;
}

void cViewSynchronizer::ForgetView(const PPageView* view) {
    if (mirrored_ == view) mirrored_ = nullptr;
}

cFlowEngine* cViewSynchronizer::FindCorrespondingEngine(const cFlowEngine& edited, PPageView& other) const {
    // A nested engine (a table cell, a form field) waits for the element
    // paths that find the same cell in the other page.
    if (&edited != mirrored_->Engine()) return nullptr;
    return other.Engine();
}

bool cViewSynchronizer::Replay(cFlowEngine& target, const cTextRange& range, const cEditNotice& notice) const {
    const auto edited = static_cast<std::int64_t>(notice.engine->Text().Length());
    const auto length = static_cast<std::int64_t>(target.Text().Length());
    const std::uint32_t start = std::min(range.start.offset, range.end.offset);
    const std::uint32_t end = std::max(range.start.offset, range.end.offset);
    if (notice.spec) {
        if (length + notice.length - static_cast<std::int64_t>(end - start) != edited || notice.length < 0)
            return false;
        if (notice.spec->quiet) return target.Replace(range, *notice.spec) == kNoErr;
        cRangeFlavorSource inserted(notice.engine, start, static_cast<std::uint32_t>(notice.length));
        return target.Replace(range, cInsertSpec(&inserted)) == kNoErr;
    }
    if (length != edited) return false;
    if (notice.change) return target.ApplyChange(range, *notice.change) == kNoErr;
    if (notice.format) return target.SetBlockFormat(range, *notice.format) == kNoErr;
    // An element that Undo assigned is not carried by the notice yet: the
    // whole text is copied instead.
    return false;
}

void cViewSynchronizer::Listen(const cTextRange& range, const cEditNotice& notice) {
    PPageView* mirrored = mirrored_;
    if (!mirrored || depth_ != 0 || !notice.engine || !mirrored->Engine()) return;
    // Only edits made in the mirrored view or an engine nested in it.
    if (notice.engine->Port() != mirrored->Port()) return;
    cPageFile* file = mirrored->PageFile();
    if (!file) return;
    RaiseDepth();
    if (!IsTyping(notice))
        if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(kReplayCursorDelay);
    // Copying a whole text rebinds the copy to its file, which reorders the
    // file's list: the views to reach are taken first.
    std::vector<PPageView*> others;
    for (std::int32_t i = 0; PPageView* view = file->ViewAt(i); ++i)
        if (view != mirrored && !view->IsSourceView()) others.push_back(view);
    for (PPageView* view : others) {
        cFlowEngine* target = FindCorrespondingEngine(*notice.engine, *view);
        if (!target || !Replay(*target, range, notice)) {
            ReportError(view->CopyFromView(*mirrored));
            continue;  // the copy took the mirrored view's count
        }
        view->SetChangeCount(mirrored->ChangeCount(), true);
    }
    LowerDepth();
}
