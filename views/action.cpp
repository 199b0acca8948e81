/*
 * Saves, applies, undoes and redoes edits of a styled-text engine. An Init call fixes the range
 * and, through the virtual Prepare, stores what Undo will need; Do then makes the edit through
 * Perform and notes where it ended. Typing and replacing work with content streams: Prepare fills
 * the old one, the first Undo fills the new one, and Redo puts that back. Style and paragraph
 * changes are redone by running Do again. Typed keys reach the engine through AddKey, not Do. A
 * move joins two replace actions, and their order matters because the destination offset counts on
 * the delete.
 */
#include "views/action.h"

#include <algorithm>
#include <new>

#include "elements/flow_host.h"
#include "engine/embedded_element.h"
#include "engine/flavor_stream.h"
#include "engine/run_object.h"
#include "toolbox/memory.h"
#include "toolbox/stream.h"

namespace {

constexpr std::uint32_t kMaskAll = kWantText | kWantRuns | kWantBlocks;

// The hilite a selection goes back to after an action showed it: an
// inactive view keeps its inactive hilite.
std::uint8_t RestoredHilite(std::uint8_t former) { return former == kHiliteInactive ? kHiliteInactive : kHiliteShown; }

// A null stream stands for empty content, so the range is just deleted. Undo of text inserted at a
// bare caret comes here that way, since Prepare saves nothing for an empty range.
ResultCode ReplaceFromStream(cFlowEngine& engine, const cTextRange& range, cMemoryStream* stream) {
    if (!stream) return engine.Replace(range, cInsertSpec());
    // The same stream is read again at each Undo or Redo, so it has to be rewound every time.
    stream->SetPosition(0);
    cRunsWriter reader(stream);
    return engine.Replace(range, cInsertSpec(&reader));
}

template <class T> T* NewObject() { return AllocationAllowed() ? new (std::nothrow) T : nullptr; }

} // namespace

// The caller owns the result and must give it to DiscardSavedStream; a plain delete would leave
// the run objects it references held.
cMemoryStream* SaveRangeToStream(cFlowEngine& engine, const cTextRange& range, std::uint32_t mask) {
    cMemoryStream* stream = AllocationAllowed() ? new (std::nothrow) cMemoryStream(64) : nullptr;
    if (!stream) return nullptr;
    ResultCode r;
    {
        // The writer has a block of its own so that it is destroyed before the stream can be
        // discarded below.
        cRunsWriter writer(stream);
        r = engine.CopyRange(range, writer, mask, 0);
    }
    // A copy that succeeded but used up the spare memory is dropped as well, so callers fail with
    // kMemFullErr before they touch the text.
    if (r != kNoErr || !HasFreeMemory(0)) {
        DiscardSavedStream(stream);
        return nullptr;
    }
    return stream;
}

void DiscardSavedStream(cMemoryStream* stream) {
    if (!stream) return;
    stream->SetPosition(0);
    cRunsWriter(stream).DiscardRuns();
    delete stream;
}

// cTextEditAction

cTextEditAction::~cTextEditAction() {
    delete changeRecord_;
    delete undoRecord_;
    delete blockFormat_;
    if (savedElement_) savedElement_->Release();
    DiscardSavedStream(oldContent_);
    DiscardSavedStream(newContent_);
}

// The action takes over the record and deletes it in its destructor. A change already made is
// stored as the undo side, and Prepare may then get the redo side from the selected element.
ResultCode cTextEditAction::InitRuns(cFlowEngine* engine, cChangeRecord* record, bool alreadyApplied) {
    (alreadyApplied ? undoRecord_ : changeRecord_) = record;
    return Init(engine, kActionRuns, nullptr);
}

ResultCode cTextEditAction::InitRunsAt(cFlowEngine* engine, const cTextRange& range, cChangeRecord* record) {
    changeRecord_ = record;
    ownRange_ = true;
    return Init(engine, kActionRuns, &range);
}

ResultCode cTextEditAction::InitBlocks(cFlowEngine* engine, const cBlockFormat& format) {
    // The copy has to exist before Init runs, because Init reads *blockFormat_ to find the
    // paragraphs the format covers.
    blockFormat_ = NewObject<cBlockFormat>();
    if (!blockFormat_) return kMemFullErr;
    *blockFormat_ = format;
    return Init(engine, kActionBlocks, nullptr);
}

ResultCode cTextEditAction::Init(cFlowEngine* engine, std::uint32_t code, const cTextRange* range) {
    engine_ = engine;
    code_ = code;
    extraLength_ = 0;
    range_ = range ? *range : engine->Selection().Range();
    range_.Order();
    // Set before Prepare, which may widen range_: the end must stay that of the selection, or
    // Reach would count the widened part twice through tail_.
    endAfter_ = range_.end;
    if (code_ == kActionBlocks) {
        paragraphRange_ = range_;
        engine->Tree().GetParagraphRange(*blockFormat_, &paragraphRange_);
    }
    return Prepare();
}

ResultCode cTextEditAction::Prepare() {
    const cTextRange working = code_ == kActionBlocks ? paragraphRange_ : range_;
    const std::uint32_t mask = code_ == kActionRuns ? kWantRuns : code_ == kActionBlocks ? kWantBlocks : kMaskAll;
    if (code_ == kActionRuns) {
        if (cEmbeddedElement* element = engine_->SelectedObject(&range_)) {
            // The element is asked for a record of the same kind as the one at hand. Asked before
            // the change, its answer is what Undo applies; asked after a change already made, it
            // is what Redo applies.
            const cChangeRecord* kind = changeRecord_ ? changeRecord_ : undoRecord_;
            cChangeRecord* answer = kind ? element->GetChangeRecord(*kind) : nullptr;
            if (!undoRecord_) {
                undoRecord_ = answer;
                if (!undoRecord_) {
                    // An element that answers with no record is held by reference instead, and
                    // Undo assigns the held object back to the selected one.
                    savedElement_ = element->AddRef();
                    if (!savedElement_) return kMemFullErr;
                }
            } else {
                if (!answer) return kMemFullErr;
                changeRecord_ = answer;
            }
            return kNoErr;
        }
    }
    if (code_ == kActionTyping || code_ == kActionReplace) {
        extraLength_ = engine_->Tree().HasBlockAttrs(range_) ? 1 : 0;
        // When the edit can join two paragraphs, the later one's block is
        // lost from the text; saving the rest of that paragraph keeps it.
        if (MayJoinParagraphs())
            extraLength_ = std::max<std::int32_t>(
                extraLength_, static_cast<std::int32_t>(engine_->Text().ParagraphEnd(range_.end.offset)));
        // A block cut in the middle would not take its attributes back.
        if (extraLength_ > 0) head_ = engine_->Text().ParagraphStart(range_.start.offset);
    }
    bool saved = false;
    if (working.start.offset != working.end.offset) {
        // head_ and extraLength_ are distances, not positions. For a range 10..14 with head_ 4 and
        // extraLength_ 5 the saved span is 6..19.
        cTextRange widened = working;
        widened.start.offset -= head_;
        widened.end.offset += static_cast<std::uint32_t>(extraLength_);
        oldContent_ = SaveRangeToStream(*engine_, widened, mask);
        if (!oldContent_) return kMemFullErr;
        saved = true;
        oldContent_->SetPosition(0);
        if (!cRunsWriter(oldContent_).HasContent()) undoable_ = 0;
    }
    // Style and paragraph actions need saved content to go back to, and an empty range gives none.
    // Typing and replacing use kMaskAll and stay undoable here, since undoing them may only mean
    // deleting what was inserted.
    if (mask != kMaskAll && !saved) undoable_ = 0;
    return kNoErr;
}

ResultCode cTextEditAction::Perform() {
    // With no changeRecord_, as when a change already made came with its undo record alone, there
    // is nothing to run.
    if (code_ == kActionRuns) return changeRecord_ ? engine_->ApplyChange(range_, *changeRecord_) : kNoErr;
    if (code_ == kActionBlocks) return engine_->SetBlockFormat(paragraphRange_, *blockFormat_);
    return kNoErr;
}

ResultCode cTextEditAction::Do() {
    if (!HasFreeMemory(0)) return kMemFullErr;
    const ResultCode r = Perform();
    cTextRange after = engine_->Selection().Range();
    after.Order();
    // A change of a range of its own ends where that range ends, wherever
    // the selection went.
    endAfter_ = ownRange_ ? range_.end : after.end;
    return r;
}

cTextRange cTextEditAction::Reach() const {
    if (code_ == kActionBlocks) return paragraphRange_;
    // Measured in the text as it is after the change. If 10..14 is replaced and the selection then
    // ends at 12, head_ 4 and extraLength_ 5 give 6..17, which is the saved span 6..19 less the
    // two characters lost.
    return cTextRange(range_.start.offset - head_, endAfter_.offset + tail_ + static_cast<std::uint32_t>(extraLength_));
}

bool cTextEditAction::MayJoinParagraphs() const {
    const std::uint32_t length = range_.end.offset - range_.start.offset;
    return length > 0 && engine_->Text().FindNextMark(range_.start.offset, length) >= 0;
}

cTextRange cTextEditAction::SelectionBefore() const { return range_; }

cTextRange cTextEditAction::SelectionAfter() const { return cTextRange(range_.start.offset, endAfter_.offset, 0, 1); }

void cTextEditAction::BeginShow(const cTextRange& show) {
    show_ = show;
    cTextRange now = engine_->Selection().Range();
    now.Order();
    // When the selection is already the one to show, the hilite is left alone and FinishShow has
    // nothing to put back.
    showDiffers_ = !(now == show);
    formerHilite_ = engine_->Selection().HiliteState();
    if (showDiffers_) engine_->Selection().SetHiliteState(kHiliteOff);
}

void cTextEditAction::FinishShow(ResultCode result) {
    if (result != kNoErr || !showDiffers_) return;
    engine_->SetSelection(show_, true);
    engine_->Selection().SetHiliteState(RestoredHilite(formerHilite_));
}

ResultCode cTextEditAction::Undo() {
    if (!HasFreeMemory(0)) return kMemFullErr;
    const cTextRange reach = Reach();
    // Keys may go on joining a typing action until now, so this is the first moment its new
    // content is complete. Later Undos keep the stream they find. It is saved before BeginShow so
    // that running out of memory leaves text, selection and hilite as they were.
    if ((code_ == kActionTyping || code_ == kActionReplace) && !newContent_) {
        newContent_ = SaveRangeToStream(*engine_, reach, kMaskAll);
        if (!newContent_) return kMemFullErr;
    }
    BeginShow(SelectionBefore());
    ResultCode r;
    if (undoRecord_) {
        r = engine_->ApplyChange(reach, *undoRecord_);
    } else if (savedElement_) {
        cEmbeddedElement* element = engine_->SelectedObject(&range_);
        r = element ? element->Assign(static_cast<const cEmbeddedElement&>(*savedElement_)) : kParamErr;
        // Assign changes the object without passing through ApplyChange or Replace, so the
        // recalculation and the notice to the listener are done here.
        if (r == kNoErr) r = engine_->RecalcRange(reach.start.offset, static_cast<std::int32_t>(reach.end.offset - reach.start.offset));
        if (r == kNoErr)
            if (cEditListener* listener = GetEditListener()) listener->Listen(range_, cEditNotice::Element(engine_, savedElement_));
    } else {
        r = ReplaceFromStream(*engine_, reach, oldContent_);
    }
    FinishShow(r);
    return r;
}

ResultCode cTextEditAction::Redo() {
    if (!HasFreeMemory(0)) return kMemFullErr;
    BeginShow(SelectionAfter());
    ResultCode r;
    // These actions cannot run Do again: the insert spec is dropped after its first use and typed
    // keys are not kept. Undo must have filled newContent_ before. The text has its old length
    // again, so the span ends from range_.end, not from endAfter_.
    if (code_ == kActionTyping || code_ == kActionReplace) {
        r = ReplaceFromStream(
            *engine_,
            cTextRange(range_.start.offset - head_, range_.end.offset + static_cast<std::uint32_t>(extraLength_)),
            newContent_);
    } else {
        // Do reads the selection to set endAfter_, so the selection is first put back on the range
        // the change belongs to.
        engine_->SetSelection(range_, true);
        r = Do();
    }
    FinishShow(r);
    return r;
}

// cReplaceTextAction

ResultCode cReplaceTextAction::InitReplace(cFlowEngine* engine, const cTextRange& range, const cInsertSpec* spec) {
    replacementRange_ = range;
    replacementRange_.Order();
    insertSpec_ = spec;
    return Init(engine, kActionReplace, &replacementRange_);
}

ResultCode cReplaceTextAction::Perform() {
    // A null spec means a plain delete, done by inserting nothing over the range.
    static const cInsertSpec kNothing;
    const ResultCode r = engine_->Replace(replacementRange_, insertSpec_ ? *insertSpec_ : kNothing);
    insertSpec_ = nullptr;  // only the first Do reads it; Redo puts back what it saved
    return r;
}

// cTypingAction

ResultCode cTypingAction::Init(cFlowEngine* engine, const unsigned char*, std::int32_t count) {
    // The text length serves as "nothing deleted yet": no caret lies beyond it, so AddKey can only
    // lower it. An action begun by a typed character keeps -1, and the sign tells the two kinds
    // apart from then on.
    if (count == 0) lowestStart_ = static_cast<std::int32_t>(engine->Text().Length());
    return cTextEditAction::Init(engine, kActionTyping, nullptr);
}

ResultCode cTypingAction::InitCovering(cFlowEngine* engine, const unsigned char* bytes, std::int32_t count,
                                       const cTextRange& cover) {
    // The cover must be stored before Init, which calls Prepare, where it is used.
    cover_ = cover;
    cover_.Order();
    covering_ = true;
    return Init(engine, bytes, count);
}

ResultCode cTypingAction::Prepare() {
    before_ = range_;
    if (covering_) {
        const std::uint32_t end = std::max(range_.end.offset, cover_.end.offset);
        // With the selection 10..12 and a cover of 8..20, range_ becomes 8..20 and tail_ is 8. One
        // character typed over the selection leaves the caret at 11, so Reach gives 8..19, the
        // whole cover made one shorter.
        tail_ = end - range_.end.offset;
        range_.start = {std::min(range_.start.offset, cover_.start.offset), 0};
        range_.end = {end, 0};
    }
    if (lowestStart_ >= 0) {
        // Backspace may go on into the line before: its characters are saved too.
        std::int32_t line = engine_->Lines().LineOfOffset(range_.start.offset);
        if (line > 0) --line;
        range_.start = {engine_->Lines().GetLineBounds(line), 0};
    }
    return cTextEditAction::Prepare();
}

bool cTypingAction::AddKey(const unsigned char* bytes, std::int32_t count) {
    if (closed_) return false;
    if (firstKey_) {
        firstKey_ = 0;
    } else {
        cTextRange now = engine_->Selection().Range();
        now.Order();
        if (now.start.offset != now.end.offset || now.end.offset != endAfter_.offset) return false;
        // Nothing before range_.start was saved by this action, so a Backspace there is refused
        // and needs a new action.
        if (count == 0 && now.start.offset == range_.start.offset) return false;
    }
    engine_->Key(bytes, count);
    ++keysTaken_;
    cTextRange after = engine_->Selection().Range();
    after.Order();
    endAfter_ = after.end;
    if (lowestStart_ >= 0 && static_cast<std::int32_t>(after.start.offset) < lowestStart_)
        lowestStart_ = static_cast<std::int32_t>(after.start.offset);
    return true;
}

ResultCode cTypingAction::Undo() {
    // A key joining after this would not be in the new content that Undo saves once and Redo puts
    // back.
    closed_ = 1;
    return cTextEditAction::Undo();
}

cTextRange cTypingAction::SelectionBefore() const {
    if (lowestStart_ < 0) return before_;
    // Shows the characters that came back as selected: a caret at 20 taken back to 17 by Backspace
    // gives 17..20.
    return cTextRange(static_cast<std::uint32_t>(lowestStart_), before_.end.offset, 0, 1);
}

cTextRange cTypingAction::SelectionAfter() const {
    const std::uint32_t start = lowestStart_ < 0 ? before_.start.offset : static_cast<std::uint32_t>(lowestStart_);
    return cTextRange(start, endAfter_.offset, 0, 1);
}

// cMoveTextAction

cMoveTextAction::~cMoveTextAction() {
    delete deleteHalf_;
    delete deleteSpec_;
    delete insertHalf_;
    FreeInsertParts();
}

void cMoveTextAction::FreeInsertParts() {
    // Freed from user to used: the spec points to the reader, and the reader works on the stream.
    delete insertSpec_;
    insertSpec_ = nullptr;
    delete draggedReader_;
    draggedReader_ = nullptr;
    DiscardSavedStream(dragged_);
    dragged_ = nullptr;
}

ResultCode cMoveTextAction::Init(cFlowEngine* pageEngine, cEmbeddedElement* sourceHost, cFlowEngine* sourceEngine,
                                 const cTextRange& sourceRange, cEmbeddedElement* destinationHost,
                                 cFlowEngine* destinationEngine, std::uint32_t destination, bool copy) {
    code_ = kActionMove;
    pageEngine_ = pageEngine;
    sourceHost_ = sourceHost;
    destinationHost_ = destinationHost;
    cTextRange source = sourceRange;
    source.Order();
    if (!copy) {
        deleteSpec_ = NewObject<cInsertSpec>();
        deleteHalf_ = NewObject<cReplaceTextAction>();
        if (!deleteSpec_ || !deleteHalf_) return kMemFullErr;
        // This only saves the source text; nothing is removed before Do.
        if (const ResultCode r = deleteHalf_->InitReplace(sourceEngine, source, deleteSpec_); r != kNoErr) return r;
        // The drop offset is given in the text before the delete. With a source of 5..9 and a drop
        // at 20 in the same engine, four characters go first and the insertion belongs at 16. A
        // drop before the source needs no shift.
        if (sourceEngine == destinationEngine && source.end.offset <= destination)
            destination -= source.end.offset - source.start.offset;
    }
    destination_ = destination;
    dragged_ = SaveRangeToStream(*sourceEngine, source, kMaskAll);
    if (!dragged_) return kMemFullErr;
    dragged_->SetPosition(0);
    draggedReader_ = AllocationAllowed() ? new (std::nothrow) cRunsWriter(dragged_) : nullptr;
    if (!draggedReader_) return kMemFullErr;
    insertSpec_ = AllocationAllowed() ? new (std::nothrow) cInsertSpec(draggedReader_) : nullptr;
    insertHalf_ = NewObject<cReplaceTextAction>();
    if (!insertSpec_ || !insertHalf_) return kMemFullErr;
    return insertHalf_->InitReplace(destinationEngine, cTextRange(destination, destination), insertSpec_);
}

void cMoveTextAction::Activate(cEmbeddedElement* host, cFlowEngine* engine) {
    // A null engine means no activation. Undo of a copy passes one, as there is no delete half to
    // return to.
    if (pageEngine_ && engine) ActivateElement(pageEngine_, host, true, true);
}

ResultCode cMoveTextAction::Do() {
    // The delete goes first because destination_ already counts on the source text being gone.
    if (deleteHalf_) {
        if (const ResultCode r = deleteHalf_->Do(); r != kNoErr) return r;
        delete deleteSpec_;
        deleteSpec_ = nullptr;
    }
    if (const ResultCode r = insertHalf_->Do(); r != kNoErr) {
        // The text must not vanish: the delete half is taken back before
        // the failure is reported.
        if (deleteHalf_) static_cast<void>(deleteHalf_->Undo());
        return r;
    }
    FreeInsertParts();
    Activate(destinationHost_, insertHalf_->Engine());
    return kNoErr;
}

ResultCode cMoveTextAction::Undo() {
    // The reverse order of Do: the insertion's offsets hold only while the source text is still
    // missing.
    if (const ResultCode r = insertHalf_->Undo(); r != kNoErr) return r;
    if (deleteHalf_)
        if (const ResultCode r = deleteHalf_->Undo(); r != kNoErr) return r;
    Activate(sourceHost_, deleteHalf_ ? deleteHalf_->Engine() : nullptr);
    return kNoErr;
}

ResultCode cMoveTextAction::Redo() {
    // The order of Do again, for the same offsets. Both halves now work from their own saved
    // streams, so the parts freed in Do are not needed.
    if (deleteHalf_)
        if (const ResultCode r = deleteHalf_->Redo(); r != kNoErr) return r;
    if (const ResultCode r = insertHalf_->Redo(); r != kNoErr) return r;
    Activate(destinationHost_, insertHalf_->Engine());
    return kNoErr;
}
