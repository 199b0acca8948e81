// The page view's keyboard: what a key means in a page, in a source window
// and over a selected element, how fast typing becomes one undoable edit,
// and the routines that wrap an engine change into an action and post it.
#include <new>

#include "app/common_window.h"
#include "elements/flow_host.h"
#include "elements/table_changes.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "platform/input_state.h"
#include "platform/prompts.h"
#include "platform/window_surface.h"
#include "toolbox/error_report.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"
#include "views/action.h"
#include "views/page_view.h"

namespace {

// Turns each key event into a caret move, a key for an embedded element, or an edit of the engine
// in the edit context. Control keys are first reduced to one byte, or to 0 when nothing is left to
// type, while ordinary characters are gathered into a batch. The bytes then extend the last typing
// action if it belongs to the same engine, or a new action is posted first and given the bytes
// afterwards. The text posting routines clear the last action, build a new one and pass it on with
// its result code. Once an action is done the view is refreshed, except after a fresh typing
// action, whose key handler does that itself.
constexpr unsigned char kCommitKey = 3;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineBreak = 13;
constexpr unsigned char kParagraphBreak = 24;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kDelete = 127;
// The most bytes one key press can put in: a Return with up to 15 copied tabs, or a batch of 16
// typed characters.
constexpr std::int32_t kKeyBuffer = 16;

constexpr std::uint32_t kIncreaseIndent = 25863;
constexpr std::uint32_t kDecreaseIndent = 25864;

// These codes lie below 32, so arrows count as control keys and go through ControlKey.
bool IsArrow(unsigned char c) { return c >= 28 && c <= 31; }

template <class T, class... Args> T* NewAction(Args... args) {
    // Null means either that allocation is refused at present or that it failed. Callers turn both
    // into kMemFullErr.
    return AllocationAllowed() ? new (std::nothrow) T(args...) : nullptr;
}

// Selected cells: a style change or a paragraph format (passing to the
// record) goes to every one of them.
void PostCellChange(PPageView& view, cChangeRecord* style, cBlockFormat* format, bool perform) {
    // With neither a style nor a format there is nothing to carry, so this takes the memory
    // failure path too. ApplyBlockFormat relies on that when its copy of the format could not be
    // made.
    auto* cells = (style || format) ? NewAction<cTableChangeRecord>(kChangeCellText, 0u) : nullptr;
    if (!cells) {
        // Both pointers were handed over by the caller and no record has taken them, so they must
        // be freed here.
        delete style;
        delete format;
        view.PostAction(nullptr, kMemFullErr, perform);
        return;
    }
    cells->styleChange = style;
    cells->formatChange = format;
    view.PostTableChange(cells);
}

std::int8_t BlockKindAt(cFlowEngine& engine, const cTextPos& at) {
    cBlockEntry entry{};
    cBlockPath path{};
    bool atStart = false;
    // A position that no block covers counts as a normal paragraph, so callers need no failure
    // case.
    if (!engine.Tree().FindBlock(at.offset, at.side != 0, &entry, &path, &atStart)) return kBlockNormal;
    return entry.kind;
}

cTextRange OrderedSelection(const cFlowEngine& engine) {
    // This is a copy: putting the ends in order does not disturb the engine's own selection.
    cTextRange range = engine.Selection().Range();
    range.Order();
    return range;
}

// Whether a line break typed at the selection goes on to reformat its
// paragraph (a list item continued, a definition after a term).
bool ContinuesList(cFlowEngine& engine) {
    const std::int8_t kind = BlockKindAt(engine, OrderedSelection(engine).start);
    return kind == kBlockListItem || kind == kBlockTerm;
}

// The whole top-level blocks (a whole list) around the selection.
cTextRange TopBlocksAround(const cFlowEngine& engine) {
    const cTextRange selection = OrderedSelection(engine);
    const cBlockList& top = engine.Tree().Top();
    if (top.Count() == 0) return selection;
    const std::int32_t first = top.IndexOf(selection.start.offset, false);
    const std::int32_t last = top.IndexOf(selection.end.offset, true);
    if (first < 0 || last < 0) return selection;
    // A caret in the third item of a list that spans offsets 40 to 120 gives 40 to 120, not just
    // the item.
    return cTextRange(top.EntryStart(first), top.EntryEnd(last));
}

} // namespace

void PPageView::HandleKeyPress(const cKeyEvent& event) {
    const unsigned char c = static_cast<unsigned char>(event.character & 0xFF);
    const std::uint16_t modifiers = event.modifiers;
    // Alt with any other key is not typing and is dropped here. Alt with Tab gets through, but
    // TabKey answers it with 0.
    if ((modifiers & kModAlt) && !IsArrow(c) && c != kTab) return;
    if (!engine_) return;
    // The engine draws each change as it makes it: into this view's port.
    FocusDraw();
    cFlowEngine* engine = GetEditContext();
    if (!engine) {
        // ControlKey is not reached without an edit context, so the commit key needs its own
        // handling here.
        if (c == kCommitKey) {
            static_cast<void>(CommitPage(false, false));  // a failure was shown where it arose
            return;
        }
        // An element without text of its own has the keys.
        if (cEmbeddedElement* active = engine_->ActiveObject()) {
            static_cast<void>(active->KeyDown(c, cShortPoint{}, modifiers));
            SelectionChanged(false);
        }
        return;
    }
    // A sole selected element gets the first chance at the key. If it declines, the key goes on as
    // an edit of the text around it.
    if (cEmbeddedElement* sole = engine->SelectedObject(nullptr))
        if ((sole->GetFlags() & kRunTakesKeys) && sole->KeyDown(c, cShortPoint{}, modifiers)) return;

    unsigned char bytes[kKeyBuffer];
    std::int32_t count = 1;
    const bool control = c < 32;
    if (control) {
        const unsigned char b = ControlKey(event);
        // This comes before the read-only check, so arrows still move the caret in a page that
        // cannot be edited.
        if (b == 0) return;
        bytes[0] = b;
        if (b == kBackspace || b == kEscape) {
            // A count of 0 means the key inserts no text. The key itself stays in bytes[0], where
            // the typing action can still read it.
            count = 0;
        } else if (b == kLineBreak && IsSourceView()) {
            // A new line keeps the indentation of the one it breaks.
            count += CopyLeadingTabs(bytes + 1, kKeyBuffer - 1);
        }
    } else if (c != kDelete) {
        bytes[0] = c == ' ' && (modifiers & kModControl) ? kNonBreakingSpace : c;
        count = GatherTypedChars(bytes, kKeyBuffer);
    }
    if (IsReadOnly()) {
        platform::Beep();
        return;
    }
    ++changeCount_;  // the field alone: the frame hears of it through the action
    if (c == kDelete) {
        ForwardDelete();  // its replace action brings the selection into view
        return;
    }
    // A Return that reformats the list is an edit of the whole list, so
    // that Undo gives its blocks back exactly: it starts an action of its own.
    const bool continuesList =
        control && bytes[0] == kLineBreak && !(modifiers & kModControl) && ContinuesList(*engine);
    auto* typing = dynamic_cast<cTypingAction*>(GetLastAction());
    bool taken = false;
    // Typing in another engine, such as another cell's, starts a new action because the old one
    // belongs to its own text.
    if (typing && typing->Engine() == engine && !continuesList) {
        taken = typing->AddKey(bytes, count);
        // The key changed the text without a new action: after a save the
        // page must still read as changed.
        if (taken)
            if (PCommonWindow* frame = GetParentFrame()) frame->NoteActionExtended();
    }
    if (!taken) {
        platform::SetCursor(platform::kCursorHidden);
        if (continuesList) {
            // The old action goes before the new one is set up over the whole list, which must be
            // recorded before the break changes it.
            ClearLastAction(false);
            auto* action = NewAction<cTypingAction>();
            const ResultCode r = action ? action->InitCovering(engine, bytes, count, TopBlocksAround(*engine)) : kMemFullErr;
            PostAction(action, r, true);
        } else {
            PostTypingAction(engine, bytes, count);
        }
        // The last action is asked for again because the post may have failed. With a frame but no
        // typing action in place, the key is dropped rather than typed without undo.
        if (auto* posted = dynamic_cast<cTypingAction*>(GetLastAction())) {
            static_cast<void>(posted->AddKey(bytes, count));  // the first key is always taken
        } else if (!GetParentFrame()) {
            engine->Key(bytes, count);  // no frame, no undo: the key is only typed
        }
        SelectionChanged(false);
    } else if (selectAllStale_) {
        // A key that merely extends the action skips this notice, unless the flag says the
        // selection state is out of date.
        SelectionChanged(false);
        selectAllStale_ = false;
    }
    if (control) {
        // The byte is tested, not the key: a Return that ControlKey turned into a paragraph break
        // does not continue the list. The break must already be in the text, since the paragraph
        // to reformat is found from the caret.
        if (bytes[0] == kLineBreak && !(modifiers & kModControl)) ContinueListItem();
        if (count == 0) SelectionChanged(false);
    }
    Update(true, true, 1, true);
}

// Returns the byte to be typed, or 0 when the key was carried out here or has no effect. On 0 the
// caller stops without counting a change or starting an action.
unsigned char PPageView::ControlKey(const cKeyEvent& event) {
    const unsigned char c = static_cast<unsigned char>(event.character & 0xFF);
    const std::uint16_t modifiers = event.modifiers;
    cFlowEngine* engine = GetEditContext();
    if (!engine) return 0;
    const cTextRange selection = OrderedSelection(*engine);
    const bool empty = selection.start.offset == selection.end.offset;
    switch (c) {
    case kBackspace:
        if (!empty) return c;
        // With no selection and nothing before the caret, Backspace must not start an empty edit.
        return engine->CanMove(selection.start.offset, false) ? c : 0;
    case kEscape:
        return empty ? 0 : c;
    case kLineBreak: {
        if (IsSourceView() || engine->IsPlainText()) return kLineBreak;
        const bool shift = (modifiers & kModShift) != 0;
        const bool swap = PreferencesOrDefaults().GetReturnSwap() != 0;
        const std::int8_t kind = BlockKindAt(*engine, selection.start);
        // In ordinary paragraphs the preference swaps what Return and Shift-Return do: with it
        // off, Return gives a paragraph break and Shift-Return a line break. List items ignore it:
        // Return always gives the line break that continues the list, Shift-Return a paragraph
        // break. A term gives a line break in all four cases.
        if (swap == shift) {
            if (kind == kBlockListItem) return shift ? kParagraphBreak : kLineBreak;
            return kind == kBlockTerm ? kLineBreak : kParagraphBreak;
        }
        return kind == kBlockListItem && shift ? kParagraphBreak : kLineBreak;
    }
    case 28:
    case 29:
    case 30:
    case 31: {
        // Alt arrows go to the page's own engine rather than the edit context, so they act on the
        // page even while a nested text is being edited.
        if (modifiers & kModAlt) {
            if (c == 30 || c == 31) static_cast<void>(engine_->SetActiveObject(nullptr, true));
            engine_->ArrowKey(c, modifiers);
        } else {
            // An active table may use the arrow itself, and the caret moves in the text only if it
            // declines.
            cEmbeddedElement* active = engine_->ActiveObject();
            const bool tableTook = active && active->GetKind() == MakeFourCC("tabl") &&
                                   active->KeyDown(c, cShortPoint{}, modifiers);
            if (!tableTook) engine->ArrowKey(c, modifiers);
        }
        SelectionChanged(false);
        Update(false, true, 1, true);
        return 0;
    }
    case kCommitKey:
        static_cast<void>(CommitPage(false, false));  // a failure was shown where it arose
        return 0;
    case kTab:
        return TabKey(event);
    default:
        return 0;
    }
}

unsigned char PPageView::TabKey(const cKeyEvent& event) {
    const std::uint16_t modifiers = event.modifiers;
    if (modifiers & kModAlt) return 0;  // to the link bar, where there is one
    cFlowEngine* engine = GetEditContext();
    if (!engine) return 0;
    // A literal tab is typed only in source, plain text and preformatted blocks. Elsewhere Tab
    // changes the indent and no byte is returned.
    if (!IsSourceView() && !engine->IsPlainText() &&
        BlockKindAt(*engine, OrderedSelection(*engine).start) != kBlockPreformatted) {
        ApplyParagraphStyle(modifiers & kModShift ? kDecreaseIndent : kIncreaseIndent);
        return 0;
    }
    return kTab;
}

bool PPageView::CanFocusLinkBar() {
    if (IsReadOnly()) return false;
    cFlowEngine* engine = GetEditContext();
    if (!engine || engine->IsPlainText()) return false;
    cEmbeddedElement* sole = engine->SelectedObject(nullptr);
    // Text or a mixed selection may take a link, but a sole selected element must be of a sort
    // that can carry one.
    return !sole || (sole->GetFlags() & kRunHasLink) != 0;
}

std::int32_t PPageView::GatherTypedChars(unsigned char* buffer, std::int32_t maximum) {
    // The caller has already stored the first character, so it is counted here and new ones go in
    // after it. Without a window the answer is still 1.
    std::int32_t count = 1;
    if (maximum <= 1 || !port_) return count;
    auto* window = dynamic_cast<platform::WindowSurface*>(port_->GetWindow());
    if (!window) return count;
    while (count < maximum && window->TakeTypedCharacter(buffer + count))
        ++count;
    return count;
}

void PPageView::ForwardDelete() {
    cFlowEngine* engine = GetEditContext();
    if (!engine) return;
    const cTextRange selection = OrderedSelection(*engine);
    if (selection.start.offset != selection.end.offset) {
        DeleteCommand();
        return;
    }
    const std::uint32_t at = selection.start.offset;
    if (at >= engine->Text().Length()) return;
    const int step = engine->CanMove(at, true);
    if (step <= 0) return;
    // The step serves as the byte length to remove: at offset 7 with a step of 1, the range 7 to 8
    // is replaced by nothing.
    ReplaceRange(cTextRange(at, at + static_cast<std::uint32_t>(step)), cInsertSpec());
}

// Changes the engine directly without posting an action. Undo still covers it because the typing
// action for this Return was set up over the whole top-level blocks.
void PPageView::ContinueListItem() {
    cFlowEngine* engine = GetEditContext();
    if (!engine) return;
    const cTextRange selection = OrderedSelection(*engine);
    const std::int8_t kind = BlockKindAt(*engine, selection.start);
    if (kind != kBlockListItem && kind != kBlockTerm) return;
    cBlockFormat format;
    InitBlockFormat(&format, kFormatKind);
    // An item is followed by another item, but a term by its definition.
    SetBlockFormatKind(&format, kind == kBlockListItem ? kBlockListItem : kBlockDefinition);
    cTextRange paragraphs = selection;
    engine->Tree().GetParagraphRange(format, &paragraphs);
    if (const ResultCode r = engine->SetBlockFormat(paragraphs, format); r != kNoErr) ReportError(r);
    SelectionChanged(false);
}

std::int32_t PPageView::CopyLeadingTabs(unsigned char* buffer, std::int32_t maximum) {
    cFlowEngine* engine = GetEditContext();
    if (!engine) return 0;
    const cTextRange selection = OrderedSelection(*engine);
    const std::uint32_t caret = selection.start.offset;
    const std::int32_t line = engine->LineOfPosition(caret, selection.start.side);
    std::uint32_t at = engine->Lines().GetLineBounds(line);
    std::int32_t count = 0;
    // Stopping at the caret keeps the new line from gaining tabs that are still ahead of it. If
    // the line starts at 100 with three tabs, a caret at 102 copies two and a caret at 110 copies
    // all three.
    while (count < maximum && at < caret && engine->Text().ByteAt(at) == kTab) {
        buffer[count++] = kTab;
        ++at;
    }
    return count;
}

void PPageView::ActionDone(ResultCode code, bool undoing) {
    PCommonView::ActionDone(code, undoing);
    if (code != kNoErr) return;
    // A typing action just posted has no key yet: the key's own handling
    // follows.
    const cAction* last = GetLastAction();
    if (!undoing && last && last->Code() == kActionTyping) return;
    const std::uint32_t kind = last ? last->Code() : 0;
    // Typing is listed although a fresh typing action returned above: it gets this far when it is
    // being undone.
    const bool scroll = kind == kActionTyping || kind == MakeFourCC("rplc") || kind == MakeFourCC("move");
    Update(true, scroll, 1, true);
    SelectionChanged(false);
}

// Posting routines.

void PPageView::ApplyTextStyle(cChangeRecord* record, cFlowEngine* engine, bool perform) {
    ClearLastAction(false);
    // A null engine means the current edit context. If there is none either, the change goes to
    // the selected cells.
    if (!engine) engine = GetEditContext();
    if (!engine) {
        PostCellChange(*this, record, nullptr, perform);
        return;
    }
    auto* action = NewAction<cTextEditAction>();
    if (!action) {
        // The record belongs to this routine from the call on, so it is freed when no action can
        // take it.
        delete record;
        PostAction(nullptr, kMemFullErr, perform);
        return;
    }
    const ResultCode r = action->InitRuns(engine, record, !perform);
    PostAction(action, r, perform);
}

void PPageView::ApplyBlockFormat(const cBlockFormat& format) {
    ClearLastAction(false);
    cFlowEngine* engine = GetEditContext();
    if (!engine) {
        // The cell change keeps its format beyond this call, so it needs a heap copy and not the
        // caller's reference.
        cBlockFormat* copy = NewAction<cBlockFormat>();
        if (copy) *copy = format;
        PostCellChange(*this, nullptr, copy, true);
        return;
    }
    auto* action = NewAction<cTextEditAction>();
    const ResultCode r = action ? action->InitBlocks(engine, format) : kMemFullErr;
    PostAction(action, r, true);
}

void PPageView::ReplaceRange(const cTextRange& range, const cInsertSpec& spec) {
    ClearLastAction(false);
    cFlowEngine* engine = GetEditContext();
    if (!engine) return;
    auto* action = NewAction<cReplaceTextAction>();
    // A missing action becomes kMemFullErr and is still posted, so that failures take the same
    // route as successes.
    const ResultCode r = action ? action->InitReplace(engine, range, &spec) : kMemFullErr;
    PostAction(action, r, true);
}

void PPageView::PostTypingAction(cFlowEngine* engine, const unsigned char* bytes, std::int32_t count) {
    ClearLastAction(false);
    auto* action = NewAction<cTypingAction>();
    // The bytes only set the action up. The caller must still pass them to AddKey for the key to
    // be typed.
    const ResultCode r = action ? action->Init(engine, bytes, count) : kMemFullErr;
    PostAction(action, r, true);
}

void PPageView::DeleteCommand() {
    cFlowEngine* engine = GetEditContext();
    if (!engine) {
        // Without an edit context, a current table has its selected cells cleared as a table
        // change. With no table there is nothing to delete.
        if (!GetCurrentTable()) return;
        auto* clear = NewAction<cTableChangeRecord>(kChangeClearCells, 0u);
        if (!clear) {
            PostAction(nullptr, kMemFullErr, true);
            return;
        }
        PostTableChange(clear);
        return;
    }
    ReplaceRange(engine->Selection().Range(), cInsertSpec());
}
