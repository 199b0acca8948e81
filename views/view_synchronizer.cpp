/*
 * Carries an edit made in one page view over to the other page views of the same file. Listen
 * receives the edit notice, finds the matching engine in each other view, and has Replay repeat
 * the edit there; when either step fails, the whole text is copied instead. The depth counter ties
 * the parts together: while it is above zero, Listen ignores notices and ChooseMirroredView leaves
 * the mirrored view alone. RefreshOtherViews is a separate path that passes on page state without
 * replaying an edit.
 */
#include "views/view_synchronizer.h"

#include <algorithm>
#include <vector>

#include "app/page_file.h"
#include "elements/flow_host.h"
#include "engine/embedded_element.h"
#include "engine/flavor_stream.h"
#include "toolbox/error_report.h"
#include "toolbox/input.h"
#include "views/page_view.h"

namespace {

// Not owned: nothing here deletes it, so whoever installs it must keep it alive while it is set.
cViewSynchronizer* gSynchronizer = nullptr;

// The busy cursor shows after a second (60 ticks) of replaying.
constexpr std::int32_t kReplayCursorDelay = 60;

// A notice that inserts plain text, with no source or runs. Listen skips the busy cursor for it; a
// pure deletion has no text and does not count.
bool IsTyping(const cEditNotice& notice) {
    return notice.spec && !notice.spec->source && !notice.spec->runs && notice.spec->text.length > 0;
}

}  // namespace

cViewSynchronizer* GetViewSynchronizer() { return gSynchronizer; }
void SetViewSynchronizer(cViewSynchronizer* synchronizer) { gSynchronizer = synchronizer; }

// The pointer is kept from construction, so the destructor lowers the same counter that was raised
// even if another synchronizer is installed meanwhile.
cQuietEdits::cQuietEdits() : synchronizer_(gSynchronizer) {
    if (synchronizer_) synchronizer_->RaiseDepth();
}

cQuietEdits::~cQuietEdits() {
    if (synchronizer_) synchronizer_->LowerDepth();
}

void cViewSynchronizer::ChooseMirroredView(PPageView* focus) {
    // Keeps the mirrored view fixed while Listen moves the drawing focus from view to view.
    if (depth_ != 0) return;
    mirrored_ = nullptr;
    if (!focus || focus->IsSourceView() || !focus->PageFile()) return;
    const cPageFile& file = *focus->PageFile();
    // The source view is in the file's count but is no replay target: one page view plus a source
    // view gives 2 - 1 = 1, so nothing is mirrored.
    const std::int32_t pageViews = file.ViewCount() - (file.SourceView() ? 1 : 0);
    if (pageViews > 1) mirrored_ = focus;
}

void cViewSynchronizer::ForgetView(const PPageView* view) {
    if (mirrored_ == view) mirrored_ = nullptr;
}

cFlowEngine* cViewSynchronizer::FindCorrespondingEngine(const cFlowEngine& edited, PPageView& other) const {
    if (&edited == mirrored_->Engine()) return other.Engine();
    // A nested engine (a table cell, a form field) is found again only as
    // the editing context: the path from the page down to it, offsets and
    // cell numbers, is followed in the other page.
    if (&edited != mirrored_->GetEditContext()) return nullptr;
    // Built from the inside out, each step put in front, so the outermost comes first: an engine
    // in cell 0 at offset 5 of a table cell 3 at offset 40 gives {40, 3}, {5, 0}.
    std::vector<cElementStep> path;
    for (const cFlowEngine* at = &edited; at != mirrored_->Engine();) {
        auto* host = dynamic_cast<cFlowHostElement*>(at->HostElement());
        cFlowEngine* owner = host ? host->GetOwner() : nullptr;
        if (!owner) return nullptr;
        const std::int32_t offset = owner->Runs().OffsetOfObject(host);
        const std::int32_t cell = host->IndexOfNestedEngine(at);
        if (offset < 0 || cell < 0) return nullptr;
        path.insert(path.begin(), cElementStep{static_cast<std::uint32_t>(offset), cell});
        at = owner;
    }
    return FollowElementPath(other.Engine(), path);
}

// An empty path returns the engine it was given.
cFlowEngine* FollowElementPath(cFlowEngine* engine, const std::vector<cElementStep>& path) {
    for (const cElementStep& step : path) {
        if (!engine || step.offset >= engine->Text().Length()) return nullptr;
        cRunObject* object = engine->Runs().RunAt(step.offset, false, nullptr);
        if (!object || (object->GetFlags() & kRunIsStyle)) return nullptr;
        auto* host = dynamic_cast<cFlowHostElement*>(object);
        if (!host || step.cell >= host->GetNestedEngineCount()) return nullptr;
        engine = host->GetNestedEngine(step.cell);
    }
    return engine;
}

bool cViewSynchronizer::Replay(cFlowEngine& target, const cTextRange& range, const cEditNotice& notice) const {
    const auto edited = static_cast<std::int64_t>(notice.engine->Text().Length());
    const auto length = static_cast<std::int64_t>(target.Text().Length());
    const std::uint32_t start = std::min(range.start.offset, range.end.offset);
    const std::uint32_t end = std::max(range.start.offset, range.end.offset);
    if (notice.spec) {
        // The edit is already in the edited text but not yet in the target. If both held 100 and 3
        // were replaced by 5, then 100 + 5 - 3 must equal 102; otherwise the texts had drifted
        // apart and nothing is touched.
        if (length + notice.length - static_cast<std::int64_t>(end - start) != edited || notice.length < 0)
            return false;
        if (notice.spec->quiet) return target.Replace(range, *notice.spec) == kNoErr;
        // The new content is read back from the edited engine, where it now stands at start.
        cRangeFlavorSource inserted(notice.engine, start, static_cast<std::uint32_t>(notice.length));
        return target.Replace(range, cInsertSpec(&inserted)) == kNoErr;
    }
    // The remaining kinds of notice leave the length unchanged, so both texts must already match.
    if (length != edited) return false;
    if (notice.change) return target.ApplyChange(range, *notice.change) == kNoErr;
    if (notice.format) return target.SetBlockFormat(range, *notice.format) == kNoErr;
    if (notice.element) {
        // Undo gave an element its saved values back: the element selected
        // at the range in the other view takes the same ones.
        const auto* saved = dynamic_cast<const cEmbeddedElement*>(notice.element);
        cEmbeddedElement* element = target.SelectedObject(&range);
        if (!saved || !element || element->GetKind() != saved->GetKind() || element->Assign(*saved) != kNoErr)
            return false;
        return target.RecalcRange(start, static_cast<std::int32_t>(end - start)) == kNoErr;
    }
    return false;
}

void cViewSynchronizer::Listen(const cTextRange& range, const cEditNotice& notice) {
    PPageView* mirrored = mirrored_;
    if (!mirrored || depth_ != 0 || !notice.engine || !mirrored->Engine()) return;
    // Only edits made in the mirrored view or an engine nested in it.
    if (notice.engine->Port() != mirrored->Port()) return;
    cPageFile* file = mirrored->PageFile();
    if (!file) return;
    // Must come before the first FocusDraw or Replace below, and be lowered only after the focus
    // is back on the mirrored view.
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
        view->FocusDraw();
        const bool replayed = target && Replay(*target, range, notice);
        // Its own Undo would now undo something else.
        view->ClearLastAction(false);
        if (!replayed) {
            ReportError(view->CopyFromView(*mirrored));
            continue;  // the copy took the mirrored view's count
        }
        view->SetChangeCount(mirrored->ChangeCount(), true);
        view->Update(true, false, 0, true);
    }
    mirrored->FocusDraw();
    LowerDepth();
}

void RefreshOtherViews(PPageView& view, bool invalidate) {
    cPageFile* file = view.PageFile();
    if (!file) return;
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(kReplayCursorDelay);
    for (std::int32_t i = 0; PPageView* other = file->ViewAt(i); ++i) {
        if (other == &view || other->IsSourceView()) continue;
        other->CopyPageState(view);
        other->ClearLastAction(false);
        other->SetChangeCount(view.ChangeCount(), true);
        if (invalidate) other->Invalidate();
    }
}
