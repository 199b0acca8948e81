#include "views/replace_all_action.h"

#include <cstring>

#include "elements/flow_host.h"
#include "engine/flavor_stream.h"
#include "engine/flow_view.h"
#include "engine/run_table.h"
#include "toolbox/app_services.h"
#include "toolbox/stream.h"
#include "views/page_view.h"

namespace {

// One replacement with the engine's drawing held back; the view is drawn
// once at the end.
ResultCode ReplaceQuietly(cFlowEngine& engine, const cTextRange& range, const cInsertSpec& spec) {
    cFlowView* view = engine.View();
    if (view) view->SuspendUpdates();
    const ResultCode r = engine.Replace(range, spec);
    if (view) view->ResumeUpdates();
    return r;
}

bool HoldsBytes(const cFlowEngine& engine, std::uint32_t offset, const std::string& bytes) {
    const std::uint32_t length = engine.Text().Length();
    if (offset > length || bytes.size() > length - offset) return false;
    return std::memcmp(engine.Text().Bytes() + offset, bytes.data(), bytes.size()) == 0;
}

}  // namespace

bool PlaceOf(cFlowEngine* pageEngine, cFlowHostElement* host, cFlowEngine* engine, std::uint32_t offset,
             cPagePlace& place, std::vector<cFlowEngine*>* owners) {
    place.steps.clear();
    if (owners) owners->clear();
    place.offset = offset;
    cFlowEngine* inner = engine;
    while (host) {
        cFlowEngine* owner = host->GetOwner();
        if (!owner) return false;
        const std::int32_t at = owner->Runs().OffsetOfObject(host);
        const std::int32_t index = host->IndexOfNestedEngine(inner);
        if (at < 0 || index < 0) return false;
        place.steps.insert(place.steps.begin(), {static_cast<std::uint32_t>(at), index});
        if (owners) owners->insert(owners->begin(), owner);
        inner = owner;
        host = owner == pageEngine ? nullptr : dynamic_cast<cFlowHostElement*>(owner->HostElement());
    }
    return inner == pageEngine;
}

cFlowEngine* ResolvePlace(cFlowEngine* pageEngine, const cPagePlace& place, cFlowHostElement** host) {
    cFlowEngine* engine = pageEngine;
    cFlowHostElement* last = nullptr;
    for (const cPagePlace::cStep& step : place.steps) {
        if (!engine || step.hostOffset >= engine->Text().Length()) return nullptr;
        auto* found = dynamic_cast<cFlowHostElement*>(engine->Runs().RunAt(step.hostOffset, false, nullptr));
        if (!found || engine->Runs().OffsetOfObject(found) != static_cast<std::int32_t>(step.hostOffset))
            return nullptr;
        if (step.index < 0 || step.index >= found->GetNestedEngineCount()) return nullptr;
        engine = found->GetNestedEngine(step.index);
        last = found;
    }
    if (host) *host = last;
    return engine;
}

cReplaceLog::~cReplaceLog() {
    for (cRecord& record : records_)
        DiscardSavedStream(record.content);
}

bool cReplaceLog::Note(cFlowEngine* pageEngine, cFlowHostElement* host, cFlowEngine* engine,
                       std::uint32_t offset, std::int32_t length) {
    cRecord record;
    std::vector<cFlowEngine*> owners;
    if (!PlaceOf(pageEngine, host, engine, offset, record.after, &owners)) return false;
    // Every replacement so far lies before this one in document order, so
    // each engine's total growth is what shifted its later offsets.
    record.before = record.after;
    for (std::size_t i = 0; i < owners.size(); ++i)
        record.before.steps[i].hostOffset = static_cast<std::uint32_t>(record.before.steps[i].hostOffset - deltas_[owners[i]]);
    record.before.offset = static_cast<std::uint32_t>(offset - deltas_[engine]);
    record.bytes.assign(reinterpret_cast<const char*>(engine->Text().Bytes()) + offset,
                        static_cast<std::size_t>(length));
    record.content = SaveRangeToStream(*engine, cTextRange(offset, offset + static_cast<std::uint32_t>(length)),
                                       kWantText | kWantRuns);
    if (!record.content) return false;
    records_.push_back(std::move(record));
    return true;
}

ResultCode cReplaceLog::Undo(cFlowEngine* pageEngine, const std::string& replacement) {
    std::vector<cFlowEngine*> engines(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        engines[i] = ResolvePlace(pageEngine, records_[i].after);
        if (!engines[i] || !HoldsBytes(*engines[i], records_[i].after.offset, replacement)) return kParamErr;
    }
    for (std::size_t i = records_.size(); i-- > 0;) {
        const cRecord& record = records_[i];
        const cTextRange range(record.after.offset,
                               record.after.offset + static_cast<std::uint32_t>(replacement.size()));
        record.content->SetPosition(0);
        cRunsWriter reader(record.content);
        if (const ResultCode r = ReplaceQuietly(*engines[i], range, cInsertSpec(&reader)); r != kNoErr) return r;
    }
    return kNoErr;
}

ResultCode cReplaceLog::Redo(cFlowEngine* pageEngine, const std::string& replacement) {
    std::vector<cFlowEngine*> engines(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        engines[i] = ResolvePlace(pageEngine, records_[i].before);
        if (!engines[i] || !HoldsBytes(*engines[i], records_[i].before.offset, records_[i].bytes))
            return kParamErr;
    }
    cDataRef bytes;
    bytes.SetBuffer(replacement.data(), static_cast<std::int32_t>(replacement.size()));
    const cInsertSpec spec(bytes, nullptr, nullptr);
    // Last first: a later replacement never moves an earlier place.
    for (std::size_t i = records_.size(); i-- > 0;) {
        const cRecord& record = records_[i];
        const cTextRange range(record.before.offset,
                               record.before.offset + static_cast<std::uint32_t>(record.bytes.size()));
        if (const ResultCode r = ReplaceQuietly(*engines[i], range, spec); r != kNoErr) return r;
    }
    return kNoErr;
}

cReplaceAllAction::cReplaceAllAction(PPageView* view, const unsigned char* find, std::int32_t findLength,
                                     const unsigned char* replacement, std::int32_t replacementLength,
                                     bool matchCase, bool wholeWords)
    : cAction(kActionReplaceAll),
      view_(view),
      find_(reinterpret_cast<const char*>(find), static_cast<std::size_t>(findLength)),
      replacement_(replacement ? std::string(reinterpret_cast<const char*>(replacement),
                                             static_cast<std::size_t>(replacementLength))
                               : std::string()),
      matchCase_(matchCase ? 1 : 0),
      wholeWords_(wholeWords ? 1 : 0) {}

void cReplaceAllAction::KeepSelection(cSelectionPlace& kept) const {
    kept.known = false;
    cFlowEngine* page = view_->Engine();
    cFlowEngine* engine = view_->GetEditContext();
    if (!page || !engine) return;
    auto* host = engine == page ? nullptr : dynamic_cast<cFlowHostElement*>(engine->HostElement());
    kept.range = engine->Selection().Range();
    kept.known = PlaceOf(page, host, engine, 0, kept.place);
}

void cReplaceAllAction::RestoreSelection(const cSelectionPlace& kept) const {
    if (!kept.known) return;
    cFlowHostElement* host = nullptr;
    cFlowEngine* engine = ResolvePlace(view_->Engine(), kept.place, &host);
    if (!engine) return;
    const std::uint32_t length = engine->Text().Length();
    if (kept.range.start.offset > length || kept.range.end.offset > length) return;
    view_->ActivateEngine(host, engine);
    engine->SetSelection(kept.range, true);
}

ResultCode cReplaceAllAction::Do() {
    if (done_) return Redo();
    done_ = true;
    KeepSelection(before_);
    const bool any = view_->ReplaceAllOccurrences(
        reinterpret_cast<const unsigned char*>(find_.data()), static_cast<std::int32_t>(find_.size()),
        reinterpret_cast<const unsigned char*>(replacement_.data()), static_cast<std::int32_t>(replacement_.size()),
        matchCase_ != 0, wholeWords_ != 0, &log_);
    if (!any) {
        MessageBeep();
        undoable_ = 0;
    }
    KeepSelection(after_);
    return kNoErr;
}

ResultCode cReplaceAllAction::Undo() { return Replay(true); }

ResultCode cReplaceAllAction::Redo() { return Replay(false); }

ResultCode cReplaceAllAction::Replay(bool undo) {
    if (!view_->Engine()) return kParamErr;
    const bool former = SetRedrawEnabled(true);
    const ResultCode r = undo ? log_.Undo(view_->Engine(), replacement_) : log_.Redo(view_->Engine(), replacement_);
    static_cast<void>(SetRedrawEnabled(former));  // gives back the value set just above
    if (r == kNoErr) RestoreSelection(undo ? before_ : after_);
    return r;
}
