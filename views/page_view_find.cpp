// Find and replace over a page view's text: the page engine and every
// nested engine (cells, captions, form fields) in document order.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "dialogs/find_replace_dlg.h"
#include "elements/element_walker.h"
#include "elements/flow_host.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "toolbox/app_services.h"
#include "toolbox/memory.h"
#include "views/find_settings.h"
#include "views/page_view.h"
#include "views/replace_all_action.h"
#include "views/text_search.h"

namespace {

// The character-set index of a page's text: pages are read as
// Windows-1252, whose letters the first case table folds.
constexpr std::int32_t kPageCharSetIndex = 0;

// Two of these end in ReplaceSelection and act in opposite order there: 26843 replaces an
// occurrence that is already selected and then searches on, while 26844 searches first and
// replaces what it finds.
enum : std::uint32_t {
    kFindReplaceCommand = 57636,
    kFindNextCommand = 26840,
    kFindPreviousCommand = 26841,
    kDialogFindCommand = 26842,
    kReplaceFindNextCommand = 26843,
    kDialogReplaceCommand = 26844,
    kDialogReplaceAllCommand = 26845,
};

// The text is a length byte followed by that many characters. Missing settings, missing text and a
// zero length all give null, so callers test one pointer; a result that is not null also proves
// that GetFindSettings() is not null, which they rely on when they dereference it.
const unsigned char* FindText() {
    const cFindSettings* settings = GetFindSettings();
    const unsigned char* text = settings ? settings->FindText() : nullptr;
    return text && text[0] ? text : nullptr;
}

// True when the host or any host around it is hidden.
bool InsideHidden(cFlowHostElement* host) {
    while (host) {
        if (host->IsHidden()) return true;
        cFlowEngine* owner = host->GetOwner();
        // A visible table can sit in a cell of a hidden one, so the climb goes on past each
        // visible host until an engine has no flow host around it.
        host = owner ? dynamic_cast<cFlowHostElement*>(owner->HostElement()) : nullptr;
    }
    return false;
}

// A null host stands for the page's own text, the convention that FindInRuns and ActivateEngine
// share.
cFlowHostElement* OwnHost(cFlowEngine* engine, cFlowEngine* page) {
    return engine == page ? nullptr : dynamic_cast<cFlowHostElement*>(engine->HostElement());
}

}  // namespace

void PPageView::ActivateEngine(cFlowHostElement* host, cFlowEngine* engine) {
    if (!engine_) return;
    if (!host) {
        static_cast<void>(engine_->SetActiveObject(nullptr, true));  // false only when nothing was active
        return;
    }
    // From the innermost host outwards, then activated from the page down,
    // so that a table in a cell is reached through its cell.
    std::vector<std::pair<cFlowHostElement*, cFlowEngine*>> chain;
    for (cFlowHostElement* h = host; h;) {
        // Each pair holds a host and the engine directly inside it. For text in table B, itself in
        // a cell of table A, the chain is (B, B's cell), (A, A's cell), and the second loop
        // replays it with A first.
        chain.emplace_back(h, engine);
        cFlowEngine* owner = h->GetOwner();
        if (!owner || owner == engine_.get()) break;
        engine = owner;
        h = dynamic_cast<cFlowHostElement*>(owner->HostElement());
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        cFlowEngine* owner = it->first->GetOwner();
        if (!owner) return;
        static_cast<void>(owner->SetActiveObject(it->first, true));     // already active is as good
        static_cast<void>(it->first->SetActiveNestedEngine(it->second, false));  // likewise
    }
}

// The engine and host are read as the starting place and written only on a match, when they name
// where it lies. The result is an offset in that engine's text, or -1 when the walk ends without a
// match.
std::int32_t PPageView::FindInRuns(cFlowEngine*& engine, cFlowHostElement*& host, std::uint32_t start,
                                   bool backward) {
    const unsigned char* find = FindText();
    if (!find || !engine_) return -1;
    const cFindSettings& settings = *GetFindSettings();
    cElementPath path(engine_.get(), engine, host, start, backward);
    while (true) {
        cFlowHostElement* at = nullptr;
        std::uint32_t offset = 0;
        std::int32_t length = 0;
        cFlowEngine* range = path.Next(&at, &offset, &length);
        if (!range) return -1;
        if (length > 0 && !InsideHidden(at)) {
            // Each range is searched by itself, so a match cannot run across the border between
            // two ranges.
            const std::int32_t match =
                SearchText(range->Text().Bytes() + offset, length, find + 1, find[0], backward,
                           settings.matchCase != 0, settings.wholeWords != 0, kPageCharSetIndex);
            if (match >= 0) {
                engine = range;
                host = at;
                // SearchText counts from the start of the range: a match at 7 in a range that
                // begins at 40 is returned as 47.
                return static_cast<std::int32_t>(offset) + match;
            }
        }
        // Reached after a miss and after a skipped range alike, so that the next turn goes on to
        // further text.
        path.Update();
    }
}

bool PPageView::FindNext(bool backward) {
    const unsigned char* find = FindText();
    if (!find || !engine_) {
        MessageBeep();
        return false;
    }
    cFlowEngine* engine = engine_.get();
    cFlowHostElement* host = nullptr;
    if (cFlowEngine* context = GetEditContext()) {
        engine = context;
        host = OwnHost(context, engine_.get());
    }
    cTextRange selection = engine->Selection().Range();
    selection.Order();
    // The search starts at the edge of the selection that lies in its direction, so the occurrence
    // just found is not found again: with 10 to 14 selected, forward starts at 14 and backward at
    // 10.
    const std::uint32_t start = backward ? selection.start.offset : selection.end.offset;
    std::int32_t found = FindInRuns(engine, host, start, backward);
    if (found < 0 && GetFindSettings()->wrapAround) {
        const std::uint32_t top = backward ? engine_->Text().Length() : 0;
        // A first pass that already began at this end of the page has covered it all, so a second
        // is skipped. Otherwise the second pass runs over the whole page, not just the part left
        // out, and can come back to the occurrence now selected when it is the only one.
        if (engine != engine_.get() || host || start != top) {
            engine = engine_.get();
            host = nullptr;
            found = FindInRuns(engine, host, top, backward);
        }
    }
    if (found < 0) {
        MessageBeep();
        return false;
    }
    FocusDraw();
    // The engine with the match has to become the active one, since ReplaceSelection asks
    // GetEditContext for it right after a successful search.
    ActivateEngine(host, engine);
    const auto at = static_cast<std::uint32_t>(found);
    engine->SetSelection(cTextRange(at, at + find[0]), true);
    SelectionChanged(false);
    FocusDraw();
    ScrollToSelection(1);
    return true;
}

void PPageView::ReplaceSelection(std::uint32_t command) {
    const unsigned char* find = FindText();
    if (IsReadOnly() || !find) {
        MessageBeep();
        return;
    }
    if (command == kReplaceFindNextCommand) {
        cFlowEngine* context = GetEditContext();
        bool occurrence = false;
        if (context) {
            cTextRange selection = context->Selection().Range();
            selection.Order();
            const std::uint32_t length = selection.end.offset - selection.start.offset;
            // The length is compared first, so SearchText is given exactly the selected bytes, and
            // only a match at 0 means that the selection is the find text.
            occurrence = length == find[0] &&
                         SearchText(context->Text().Bytes() + selection.start.offset, find[0], find + 1, find[0],
                                    false, GetFindSettings()->matchCase != 0, false, kPageCharSetIndex) == 0;
        }
        // With anything else selected, this command only moves to the next occurrence; nothing is
        // replaced until it is given again.
        if (!occurrence) {
            static_cast<void>(FindNext(false));  // a miss has beeped
            return;
        }
    } else if (!FindNext(false)) {
        return;
    }
    cFlowEngine* context = GetEditContext();
    if (!context) return;
    const unsigned char* replacement = GetFindSettings()->ReplaceText();
    cDataRef bytes;
    // A missing or empty replacement gives a buffer of length 0, so the occurrence is deleted.
    bytes.SetBuffer(replacement ? replacement + 1 : nullptr, replacement ? replacement[0] : 0);
    const cInsertSpec spec(bytes, nullptr, nullptr);
    // Read again here because the dialog's command has just moved the selection to the match.
    cTextRange selection = context->Selection().Range();
    selection.Order();
    ReplaceRange(selection, spec);
    if (command == kReplaceFindNextCommand) static_cast<void>(FindNext(false));  // a miss has beeped
}

void PPageView::ReplaceAll() {
    const unsigned char* find = FindText();
    if (IsReadOnly() || !find) {
        MessageBeep();
        return;
    }
    const unsigned char* replacement = GetFindSettings()->ReplaceText();
    ClearLastAction(false);
    auto* action = AllocationAllowed()
                       ? new (std::nothrow) cReplaceAllAction(this, find + 1, find[0],
                                                              replacement ? replacement + 1 : nullptr,
                                                              replacement ? replacement[0] : 0,
                                                              GetFindSettings()->matchCase != 0,
                                                              GetFindSettings()->wholeWords != 0)
                       : nullptr;
    // A refused or failed allocation is still posted, as a null action with the memory error, so
    // the failure is passed on and not dropped here.
    PostAction(action, action ? kNoErr : kMemFullErr, true);
}

// Works in three steps: collect every occurrence, record them in the log if there is one, then
// edit engine by engine. True means that at least one replacement was made, even if a later one
// failed.
bool PPageView::ReplaceAllOccurrences(const unsigned char* find, std::int32_t findLength,
                                      const unsigned char* replacement, std::int32_t replacementLength,
                                      bool matchCase, bool wholeWords, cReplaceLog* log) {
    // An empty find text would never move the inner search loop forward.
    if (!engine_ || findLength <= 0) return false;
    FocusDraw();
    // Every occurrence is found before anything changes. A search that
    // resumes just after the previous occurrence finds what it would find
    // after that occurrence's replacement: it never looks back past where
    // it starts.
    std::vector<cOccurrence> found;
    std::unordered_map<cFlowEngine*, std::size_t> order;  // engines as first met
    cElementPath path(engine_.get(), engine_.get(), nullptr, 0, false);
    while (true) {
        cFlowHostElement* host = nullptr;
        std::uint32_t offset = 0;
        std::int32_t length = 0;
        cFlowEngine* engine = path.Next(&host, &offset, &length);
        if (!engine) break;
        if (length > 0 && !InsideHidden(host)) {
            std::uint32_t from = offset;
            const std::uint32_t end = offset + static_cast<std::uint32_t>(length);
            while (from < end) {
                const std::int32_t match =
                    SearchText(engine->Text().Bytes() + from, static_cast<std::int32_t>(end - from), find,
                               findLength, false, matchCase, wholeWords, kPageCharSetIndex);
                if (match < 0) break;
                const std::uint32_t at = from + static_cast<std::uint32_t>(match);
                // Only the first meeting sets an engine's number; later occurrences in the same
                // engine leave it alone.
                order.try_emplace(engine, order.size());
                found.push_back(cOccurrence{engine, host, at});
                // Occurrences never overlap: searching "aaaa" for "aa" gives offsets 0 and 2, not
                // 1.
                from = at + static_cast<std::uint32_t>(findLength);
            }
        }
        path.Update();
    }
    if (found.empty()) return false;
    // Each engine's occurrences together, in text order, so that each
    // engine changes in one pass.
    std::stable_sort(found.begin(), found.end(), [&order](const cOccurrence& a, const cOccurrence& b) {
        // Page text at 5, a cell at 2 and page text at 30 become page 5, page 30, cell 2. The sort
        // must be stable, as the comparison says nothing about offsets within one engine.
        return order[a.engine] < order[b.engine];
    });
    // Without a record the replacements could not be taken back.
    if (log && !log->Record(engine_.get(), found, findLength, replacementLength - findLength)) return false;

    // The edit loop below leaves by break and not by return, so the former value is given back
    // after a failure too.
    const bool former = SetRedrawEnabled(true);
    std::size_t total = 0;
    std::vector<cSpanEdit> spans;
    for (std::size_t i = 0; i < found.size();) {
        cFlowEngine* engine = found[i].engine;
        spans.clear();
        std::size_t j = i;
        for (; j < found.size() && found[j].engine == engine; ++j) {
            cSpanEdit span;
            // Offsets are those of the unchanged text; they are not shifted for earlier
            // replacements, which is why an engine's spans go over in one call.
            span.offset = found[j].offset;
            span.oldLength = static_cast<std::uint32_t>(findLength);
            span.bytes = replacement;
            span.length = static_cast<std::uint32_t>(replacementLength);
            spans.push_back(span);
        }
        std::size_t made = 0;
        const ResultCode r = ReplaceSpansInEngine(*engine, spans.data(), spans.size(), &made);
        // Counted before the result is tested, because an engine that fails partway may have made
        // some of its replacements.
        total += made;
        if (r != kNoErr) break;  // the page keeps what was replaced so far
        i = j;
    }
    // The record was made for all occurrences found, so it is cut to those really replaced: with
    // 10 recorded, 6 made in the first engine and 1 before the second fails, 7 are kept.
    if (log) log->Truncate(total);
    static_cast<void>(SetRedrawEnabled(former));  // gives back the value set above
    if (total == 0) return false;
    Invalidate();
    FocusDraw();
    if (engine_->View()) static_cast<void>(engine_->View()->PinScroll());  // false: nothing to pin
    Update(true, true, 1, true);
    return true;
}

// ---- The commands ----

bool PPageView::FindCommandState(std::uint32_t id, bool& enabled) const {
    switch (id) {
    case kFindReplaceCommand:
    case kFindNextCommand:
    case kFindPreviousCommand:
    case kDialogFindCommand:
    case kDialogReplaceCommand:
    case kDialogReplaceAllCommand:
        // These stay enabled on a read-only page or without a find text; FindNext,
        // ReplaceSelection and ReplaceAll check for themselves and beep.
        enabled = engine_ != nullptr;
        return true;
    case kReplaceFindNextCommand:
        enabled = engine_ && !IsReadOnly() && FindText();
        return true;
    default:
        // False means that the id belongs to other commands, and leaves the caller's value
        // untouched.
        return false;
    }
}

// The result tells whether the id was one of these commands, not whether anything was found or
// replaced.
bool PPageView::DoFindCommand(std::uint32_t id) {
    switch (id) {
    case kFindReplaceCommand:
        RunFindReplaceDialog(*this);
        return true;
    case kFindNextCommand:
    case kDialogFindCommand:
        static_cast<void>(FindNext(false));  // a miss has beeped
        return true;
    case kFindPreviousCommand:
        static_cast<void>(FindNext(true));  // likewise
        return true;
    case kReplaceFindNextCommand:
    case kDialogReplaceCommand:
        // The id goes along because ReplaceSelection chooses its order of search and replace by
        // it.
        ReplaceSelection(id);
        return true;
    case kDialogReplaceAllCommand:
        ReplaceAll();
        return true;
    default:
        return false;
    }
}
