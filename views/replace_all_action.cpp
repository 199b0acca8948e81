/*
 * Makes bulk text replacements across a page whose engines can nest inside host elements, and
 * replays them both ways. The first Do hands the view the search together with a log; Undo and
 * Redo then work from that log without searching again. Because edits move text, a spot is kept as
 * a chain of host offsets and nested-engine indexes, in two versions: before the replacements and
 * after them. A replay checks the whole log first, then edits engine by engine, and last puts back
 * the selection kept for that state.
 */
#include "views/replace_all_action.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "elements/flow_host.h"
#include "engine/flow_view.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "toolbox/memory.h"
#include "toolbox/app_services.h"
#include "views/page_view.h"

namespace {

// Subtracts before comparing, so that offset plus size cannot wrap around. In a text of 10 bytes,
// 5 bytes wanted at offset 8 fail because 5 > 10 - 8, and nothing is read past the end.
bool HoldsBytes(const cFlowEngine& engine, std::uint32_t offset, const std::string& bytes) {
    const std::uint32_t length = engine.Text().Length();
    if (offset > length || bytes.size() > length - offset) return false;
    return std::memcmp(engine.Text().Bytes() + offset, bytes.data(), bytes.size()) == 0;
}

// Makes one span at the place given in at; the span's own offset is ignored, since earlier
// replacements may have moved it. The style ends in span.styles count from the start of the new
// bytes, which is what the run table built here expects.
ResultCode ReplaceOneSpan(cFlowEngine& engine, const cSpanEdit& span, std::uint32_t at) {
    cDataRef bytes;
    bytes.SetBuffer(span.bytes, static_cast<std::int32_t>(span.length));
    const cTextRange range(at, at + span.oldLength);
    if (!span.styles) return engine.Replace(range, cInsertSpec(bytes, nullptr, nullptr));
    cRunTable runs(nullptr, span.styleCount);
    for (std::int32_t j = 0; j < span.styleCount; ++j) {
        // The reference held by the log stays its own; this extra one is for the table, so the
        // same log can be replayed again.
        span.styles[j].style->Retain();  // the table takes it over
        if (const ResultCode r = runs.AppendStyle(span.styles[j].end, span.styles[j].style); r != kNoErr) return r;
    }
    return engine.Replace(range, cInsertSpec(bytes, nullptr, &runs));
}

}  // namespace

// The span offsets all refer to the text as it is on entry. The fallback counts from those same
// offsets, so it relies on a failed single pass having left the text unchanged.
ResultCode ReplaceSpansInEngine(cFlowEngine& engine, const cSpanEdit* spans, std::size_t count, std::size_t* made) {
    if (made) *made = 0;
    if (count == 0) return kNoErr;
    cFlowView* view = engine.View();
    if (view) view->SuspendUpdates();
    ResultCode r = engine.ReplaceSpans(spans, static_cast<std::int32_t>(count));
    if (r == kNoErr) {
        if (made) *made = count;
    } else {
        // Spans one pass does not make (or no memory for it): one at a time,
        // each place moved by what the ones before it grew.
        r = kNoErr;
        // Signed and wide, because replacements may shrink the text. With spans at 4 and 10 that
        // each turn 3 bytes into 5, growth is 2 after the first, so the second is made at 12.
        std::int64_t growth = 0;
        for (std::size_t i = 0; i < count && r == kNoErr; ++i) {
            r = ReplaceOneSpan(engine, spans[i], static_cast<std::uint32_t>(spans[i].offset + growth));
            if (r != kNoErr) break;
            growth += spans[i].Delta();
            // Updated after each success, so that when a later span fails the caller still learns
            // how many stand.
            if (made) *made = i + 1;
        }
    }
    // Reached on success and failure alike, so the suspension above is always paired with a
    // resume.
    if (view) view->ResumeUpdates();
    return r;
}

// Climbs from the innermost engine to the page engine, putting each step at the front so that the
// list reads from the page inwards. A null host with the page engine gives no steps and true; a
// null host with another engine gives false. After false, place and owners may be partly filled
// and must not be used.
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
        // Either value is negative when the host is not in its owner's runs or does not hold the
        // inner engine; the chain is then broken.
        if (at < 0 || index < 0) return false;
        place.steps.insert(place.steps.begin(), {static_cast<std::uint32_t>(at), index});
        if (owners) owners->insert(owners->begin(), owner);
        inner = owner;
        // The climb ends at the page engine without looking at what may hold it. Elsewhere an
        // engine without a flow host also ends it, and the test after the loop then answers false.
        host = owner == pageEngine ? nullptr : dynamic_cast<cFlowHostElement*>(owner->HostElement());
    }
    return inner == pageEngine;
}

// The reverse of PlaceOf: walks the steps inwards and checks each one against the page as it is
// now. No steps give the page engine and a null host. When a step fails, the caller's host is left
// alone.
cFlowEngine* ResolvePlace(cFlowEngine* pageEngine, const cPagePlace& place, cFlowHostElement** host) {
    cFlowEngine* engine = pageEngine;
    cFlowHostElement* last = nullptr;
    for (const cPagePlace::cStep& step : place.steps) {
        if (!engine || step.hostOffset >= engine->Text().Length()) return nullptr;
        auto* found = dynamic_cast<cFlowHostElement*>(engine->Runs().RunAt(step.hostOffset, false, nullptr));
        // RunAt finds the run covering the offset; asking for the object's own offset confirms
        // that the host stands exactly there.
        if (!found || engine->Runs().OffsetOfObject(found) != static_cast<std::int32_t>(step.hostOffset))
            return nullptr;
        if (step.index < 0 || step.index >= found->GetNestedEngineCount()) return nullptr;
        engine = found->GetNestedEngine(step.index);
        last = found;
    }
    if (host) *host = last;
    return engine;
}

cReplaceLog::~cReplaceLog() { Clear(); }

void cReplaceLog::Clear() {
    // The references must go back before the spans are dropped, since a cStyleSpan is cleared here
    // as a plain pair of end and pointer.
    for (cStyleSpan& span : styles_) span.style->Release();
    styles_.clear();
    records_.clear();
}

bool cReplaceLog::Record(cFlowEngine* pageEngine, const std::vector<cOccurrence>& occurrences,
                         std::int32_t length, std::int32_t grow) {
    Clear();
    // Where each engine's occurrences stand in the list, to count those
    // before a place: they are what will have moved it.
    std::unordered_map<cFlowEngine*, std::pair<std::size_t, std::size_t>> slices;
    // try_emplace keeps the first index and the next line moves the end along. Engines A, A, B
    // give A the slice 0 to 2 and B the slice 2 to 3. This holds only while each engine's
    // occurrences stand together.
    for (std::size_t i = 0; i < occurrences.size(); ++i) {
        auto [at, fresh] = slices.try_emplace(occurrences[i].engine, i, i);
        at->second.second = i + 1;
    }
    // How far the text at an offset will have moved once the engine's earlier occurrences are
    // replaced. With occurrences at 4, 10 and 20 and a growth of 2, offset 20 has two before it
    // and moves by 4, to 24. An occurrence at the offset itself does not count.
    auto growthBefore = [&](cFlowEngine* engine, std::uint32_t offset) -> std::int64_t {
        const auto found = slices.find(engine);
        if (found == slices.end()) return 0;
        const auto first = occurrences.begin() + static_cast<std::ptrdiff_t>(found->second.first);
        const auto last = occurrences.begin() + static_cast<std::ptrdiff_t>(found->second.second);
        // A binary search, so the occurrences of one engine must be in ascending order.
        const auto before = std::lower_bound(first, last, offset, [](const cOccurrence& o, std::uint32_t at) {
            return o.offset < at;
        });
        return static_cast<std::int64_t>(before - first) * grow;
    };
    records_.reserve(occurrences.size());
    std::vector<cFlowEngine*> owners;
    for (const cOccurrence& occurrence : occurrences) {
        cRecord record;
        cFlowEngine* engine = occurrence.engine;
        if (!PlaceOf(pageEngine, occurrence.host, engine, occurrence.offset, record.before, &owners)) {
            Clear();
            return false;
        }
        record.after = record.before;
        // Replacements in an outer engine move the hosts standing after them. Step i's host sits
        // in owners[i], so that engine's growth is what shifts it; the nested index does not
        // change.
        for (std::size_t i = 0; i < owners.size(); ++i)
            record.after.steps[i].hostOffset = static_cast<std::uint32_t>(
                record.after.steps[i].hostOffset + growthBefore(owners[i], record.before.steps[i].hostOffset));
        record.after.offset = static_cast<std::uint32_t>(occurrence.offset + growthBefore(engine, occurrence.offset));
        record.bytes.assign(reinterpret_cast<const char*>(engine->Text().Bytes()) + occurrence.offset,
                            static_cast<std::size_t>(length));
        // The runs of what is replaced: its case and styles come back with it.
        record.firstStyle = styles_.size();
        const std::uint32_t end = occurrence.offset + static_cast<std::uint32_t>(length);
        for (std::uint32_t at = occurrence.offset; at < end;) {
            std::uint32_t remaining = 0;
            cRunObject* run = engine->Runs().RunAt(at, false, &remaining);
            // An element or a gap inside the occurrence cannot be kept as text with styles, so the
            // whole log is given up. A remaining of 0 would also keep the loop from moving on.
            if (!run || !run->IsStyle() || remaining == 0) {
                Clear();
                return false;
            }
            at = std::min(end, at + remaining);
            // Keeps the style alive after the replacement takes its run out of the engine.
            run->Retain();
            // Ends count from the start of the occurrence. For 5 bytes at offset 10 with a style
            // change at 12, the spans end at 2 and 5.
            styles_.push_back(cStyleSpan{at - occurrence.offset, static_cast<cTextStyle*>(run)});
        }
        record.styleCount = styles_.size() - record.firstStyle;
        records_.push_back(std::move(record));
    }
    // One look at the memory left for the whole log.
    if (!HasFreeMemory(0)) {
        Clear();
        return false;
    }
    return true;
}

// Styles were appended record by record, so those of the first dropped record mark where the cut
// falls. The kept places stay valid: given the order Record asks for, what moves a place comes
// earlier in the list than the place itself.
void cReplaceLog::Truncate(std::size_t count) {
    if (count >= records_.size()) return;
    const std::size_t keep = records_[count].firstStyle;
    for (std::size_t i = keep; i < styles_.size(); ++i) styles_[i].style->Release();
    styles_.resize(keep);
    records_.resize(count);
}

bool cReplaceLog::Resolve(cFlowEngine* pageEngine, bool after, const std::string& replacement,
                          std::vector<cFlowEngine*>& engines) const {
    engines.assign(records_.size(), nullptr);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const cRecord& record = records_[i];
        const cPagePlace& place = after ? record.after : record.before;
        engines[i] = ResolvePlace(pageEngine, place);
        // Before an undo the page must show the replacement at each place, before a redo the
        // replaced bytes. One mismatch stops the replay while the page is still untouched.
        if (!engines[i] || !HoldsBytes(*engines[i], place.offset, after ? replacement : record.bytes)) return false;
    }
    return true;
}

ResultCode cReplaceLog::Undo(cFlowEngine* pageEngine, const std::string& replacement) {
    return Replay(pageEngine, true, replacement);
}

ResultCode cReplaceLog::Redo(cFlowEngine* pageEngine, const std::string& replacement) {
    return Replay(pageEngine, false, replacement);
}

ResultCode cReplaceLog::Replay(cFlowEngine* pageEngine, bool undo, const std::string& replacement) {
    std::vector<cFlowEngine*> engines;
    // All engines are found before the first edit. Once an outer engine has changed, its hosts
    // have moved and the recorded steps would no longer lead inwards.
    if (!Resolve(pageEngine, undo, replacement, engines)) return kParamErr;
    const auto* replacementBytes = reinterpret_cast<const unsigned char*>(replacement.data());
    const auto replacementLength = static_cast<std::uint32_t>(replacement.size());
    std::vector<cSpanEdit> spans;
    for (std::size_t i = 0; i < records_.size();) {
        // Each engine's records stand together, in text order.
        spans.clear();
        std::size_t j = i;
        for (; j < records_.size() && engines[j] == engines[i]; ++j) {
            const cRecord& record = records_[j];
            const auto* bytes = reinterpret_cast<const unsigned char*>(record.bytes.data());
            const auto length = static_cast<std::uint32_t>(record.bytes.size());
            cSpanEdit span;
            if (undo) {
                // The replaced text comes back with its own runs.
                span.offset = record.after.offset;
                span.oldLength = replacementLength;
                span.bytes = bytes;
                span.length = length;
                // The span points into the log's own bytes and styles and copies neither, so the
                // log must not change until the edits are made.
                span.styles = styles_.data() + record.firstStyle;
                span.styleCount = static_cast<std::int32_t>(record.styleCount);
            } else {
                span.offset = record.before.offset;
                span.oldLength = length;
                span.bytes = replacementBytes;
                span.length = replacementLength;
            }
            spans.push_back(span);
        }
        if (const ResultCode r = ReplaceSpansInEngine(*engines[i], spans.data(), spans.size()); r != kNoErr) return r;
        i = j;
    }
    return kNoErr;
}

// Copies both texts by length, so zero bytes are kept and the caller's buffers are not needed
// later. A null replacement becomes an empty string.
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

// Stores the editing context as a place and the selection as a range within it, never as a pointer
// to the engine. Without a page or a context, known stays false and the restore does nothing.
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
    // A range reaching past the end of the text is dropped and the present selection stays.
    if (kept.range.start.offset > length || kept.range.end.offset > length) return;
    view_->ActivateEngine(host, engine);
    engine->SetSelection(kept.range, true);
}

ResultCode cReplaceAllAction::Do() {
    // A second Do must not search again: it would also find text that the log does not cover.
    if (done_) return Redo();
    done_ = true;
    // Must come before the replacement, which moves both the text and the hosts.
    KeepSelection(before_);
    const bool any = view_->ReplaceAllOccurrences(
        reinterpret_cast<const unsigned char*>(find_.data()), static_cast<std::int32_t>(find_.size()),
        reinterpret_cast<const unsigned char*>(replacement_.data()), static_cast<std::int32_t>(replacement_.size()),
        matchCase_ != 0, wholeWords_ != 0, &log_);
    if (!any) {
        MessageBeep();
        // With nothing replaced there is nothing to take back; the action still reports success.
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
    // The kept selection fits only the page that a complete replay leaves, so a failure skips it.
    if (r == kNoErr) RestoreSelection(undo ? before_ : after_);
    return r;
}
