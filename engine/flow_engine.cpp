/*
 * Holds an editable text's bytes, style runs, paragraph tree, lines, floats and selection, and
 * keeps them in step. Replace takes an edit through a fixed order: suspend the selection, open the
 * view's update, reserve what can fail, change runs, text and blocks, re-break lines, close the
 * update, notify the listener. Style and block changes follow a shorter form of that path. Drawing
 * runs between paired BeginDraw and EndDraw calls that save and restore the port. The listener,
 * drawing engine, hover object and clock are shared by all engines in the process.
 */
#include "engine/flow_engine.h"

#include <algorithm>
#include <chrono>

#include "engine/embedded_element.h"
#include "engine/flow_view.h"
#include "engine/track_context.h"
#include "engine/word_bounds.h"
#include "toolbox/error_report.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"
#include "toolbox/stream.h"

namespace {

// These are plain pointers and nothing here owns what they point to. An engine's destructor clears
// the drawing engine and the hover object if they are its own; a listener has to be taken out with
// SetEditListener before it goes away.
cEditListener* gEditListener = nullptr;
cFlowEngine* gDrawEngine = nullptr;
cRunObject* gHoverObject = nullptr;

// The steady clock does not jump when the system time is set. The result keeps 32 bits and wraps
// after about 49.7 days, so measure spans by unsigned subtraction rather than by comparing two
// times.
std::uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

cMillisecondClock gClock = SteadyMilliseconds;

} // namespace

cFlowEngine* GetDrawEngine() {
    return gDrawEngine;
}
cEditListener* GetEditListener() {
    return gEditListener;
}
void SetEditListener(cEditListener* listener) {
    gEditListener = listener;
}
cRunObject* GetHoverObject() {
    return gHoverObject;
}
void SetHoverObject(cRunObject* object) {
    gHoverObject = object;
}
// Null puts the steady clock back, so gClock is never null and NowMilliseconds can call it without
// a test.
void SetMillisecondClock(cMillisecondClock clock) {
    gClock = clock ? clock : SteadyMilliseconds;
}
std::uint32_t NowMilliseconds() {
    return gClock();
}

// cFlowEngine

cFlowEngine::cFlowEngine(cPort* port, std::uint8_t flags, cFlowView* view,
                         std::int8_t defaultBlockKind)
    : port_(port), view_(view ? view : new cFlowView), text_((flags & kEngineSmallSteps) ? 16 : 64),
      runs_(this, 8), selection_(this), lines_(flags), tree_(&text_, defaultBlockKind),
      flags_(flags) {
    // A null view was replaced by a new one in the initializers, so view_ can be used without a
    // test from here on.
    view_->SetEngine(this);
    // The lines write their metrics into the view's table.
    lines_.SetMetricsTable(&view_->Metrics());
    // The floats keep these addresses, so the members must stay where they are; a copied or moved
    // engine would have floats that still point into the old one.
    floats_.Attach(&runs_, &lines_, &view_->Metrics(), &tree_);
    lines_.AttachEngine(this);
}

// The view goes first, while the text, runs and lines still exist, since members are destroyed
// after this body has run. The shared pointers are cleared so that GetDrawEngine and
// GetHoverObject cannot hand out something that died with the engine.
cFlowEngine::~cFlowEngine() {
    // A drag that runs in this engine ends before the engine goes.
    CancelTrackingOf(this);
    view_.reset();
    if (gDrawEngine == this) gDrawEngine = nullptr;
    if (activeObject_) activeObject_ = nullptr;
    // The walk only compares addresses, so a hover object that belongs to another engine is left
    // as it is.
    if (gHoverObject) {
        // The hover object may be one of ours; forget it rather than dangle.
        for (cRunIterator it(runs_, 0, cRunIterator::kInline | cRunIterator::kFloating); !it.Done();
             it.Next())
            if (it.Object() == gHoverObject) gHoverObject = nullptr;
    }
}

// The order decides where drawing lands: an offscreen port that is being drawn to wins, then the
// current port while printing, then the engine's own port, then the screen. BeginDraw allows for a
// null result.
cPort* cFlowEngine::GetDrawPort() const {
    if (cOffscreenPort* offscreen = GetOffscreenPort(); offscreen && offscreen->IsDrawing())
        return offscreen->GetPort();
    if (gPrinting && gCurrentPort) return gCurrentPort;
    return port_ ? port_ : GetScreenPort();
}

// True means this call set the section up. A call made directly inside the same engine's section
// is inner and is just counted. If A draws B and B draws A again, A's count is 2 but gDrawEngine
// is B, so A sets up afresh. Each call, inner ones too, needs an EndDraw with the same record, and
// sections must close in reverse order because a record holds the engine and port to go back to.
bool cFlowEngine::BeginDraw(cDrawSection* record, bool full) {
    ++drawCount_;
    if (drawCount_ > 1 && gDrawEngine == this) {
        record->inner = true;
        return false;
    }
    record->inner = false;
    record->full = full;
    record->previousEngine = gDrawEngine;
    record->nested = gDrawEngine != nullptr;
    gDrawEngine = this;
    cPort* port = GetDrawPort();
    record->port = port;
    record->clip = nullptr;
    // Without a port the section still counts as open; EndDraw turns back at the same point, so
    // nothing is locked or restored.
    if (!port) return true;
    port->Lock();
    SwapCurrentPort(port, &record->previousPort);
    record->fontIndex = port->GetFontIndex();
    record->fontSize = port->GetFontSize();
    record->fontStyle = port->GetFontStyle();
    if (full) {
        // While printing no clip is saved, and the null in record->clip tells EndDraw to leave the
        // clip alone. Otherwise the temporary region is held until EndDraw releases it.
        if (!gPrinting) {
            record->clip = AcquireTempRegion();
            port->GetClip(record->clip);
        }
        record->fore = port->GetForeColor();
        record->back = port->GetBackColor();
    }
    return true;
}

// Works from the port in the record and not from GetDrawPort, whose answer may have changed since
// the section opened. Font, clip and colours go back while the port is still locked, before the
// previous port becomes current again.
bool cFlowEngine::EndDraw(cDrawSection* record, bool) {
    if (drawCount_ > 0) --drawCount_;
    if (record->inner) return false;
    gDrawEngine = record->previousEngine;
    cPort* port = record->port;
    if (!port) return true;
    port->SetFontIndex(record->fontIndex);
    port->SetFontSize(record->fontSize);
    port->SetFontStyle(record->fontStyle);
    if (record->full) {
        if (record->clip) {
            port->SetClip(record->clip);
            ReleaseTempRegion(record->clip);
            record->clip = nullptr;
        }
        port->SetForeColor(record->fore);
        port->SetBackColor(record->back);
    }
    RestoreCurrentPort(record->previousPort);
    port->Unlock();
    return true;
}

void cFlowEngine::Compact() {
    runs_.Trim();
    lines_.Trim();
    text_.Trim();
}

// Each call must be matched by one AbortEdit or FinishEdit, or the selection stays suspended. The
// highlight state is read before it is switched off, because the closing call needs the old value.
void cFlowEngine::BeginEdit(cSavedMetrics* update, std::uint8_t* hilite) {
    *hilite = selection_.HiliteState();
    selection_.SetHiliteState(kHiliteOff);
    selection_.Suspend();
    view_->BeginEditUpdate(update);
}

// Closes an edit that failed. The view's update ends with its last argument true and no line span,
// and the highlight returns to exactly the state BeginEdit found.
void cFlowEngine::AbortEdit(cSavedMetrics* update, std::uint8_t hilite) {
    view_->EndEditUpdate(update, 0, 0, true);
    selection_.Resume();
    selection_.SetHiliteState(hilite);
}

// The new caret is stored while the selection is still suspended and before the view closes its
// update. It starts on side 1, with the character before it, and FixPositionSide corrects that at
// the text's start or after a mark. Without moveCaret the caret argument is ignored and the
// selection stays.
void cFlowEngine::FinishEdit(cSavedMetrics* update, std::uint32_t caret, bool moveCaret,
                             std::uint8_t hilite, std::int32_t firstLine, std::int32_t lastLine) {
    if (moveCaret) {
        cTextPos position{std::min(caret, text_.Length()), 1};
        FixPositionSide(&position);
        cTextRange range;
        range.SetPositions(position, position);
        selection_.StoreRange(range);
    }
    view_->EndEditUpdate(update, firstLine, lastLine, false);
    selection_.Resume();
    // Unlike in AbortEdit, a highlight that was off before the edit comes out shown; just the
    // inactive state is carried over.
    selection_.SetHiliteState(hilite == kHiliteInactive ? kHiliteInactive : kHiliteShown);
}

void cFlowEngine::Notify(const cTextRange& range, const cEditNotice& notice) {
    if (gEditListener) gEditListener->Listen(range, notice);
}

// Does the part of a run change that can run out of memory. If spec.runs covers exactly the new
// text, room is reserved and plan->style is left alone, which Replace takes as the sign to copy
// those runs. Otherwise plan->style carries one reference that the caller must hand on or release.
// Runs whose length does not match the text are ignored, and a single style covers the insertion.
ResultCode cFlowEngine::PrepareRuns(std::uint32_t start, const cInsertSpec& spec, cEditPlan* plan) {
    if (spec.runs && !spec.source && spec.text.length > 0 &&
        spec.runs->TextLength() == static_cast<std::uint32_t>(spec.text.length))
        return runs_.Reserve(spec.runs->Count() + 3);
    // The style asked for comes first, then the one at the insertion point, then the typing style.
    const cTextStyle* style = spec.style;
    if (!style) style = runs_.StyleAt(start, false);
    if (!style) style = &typingStyle_;
    // A shared style (the source view's) stays itself, so that typing
    // lengthens its run.
    if (style->IsShared()) {
        plan->style = const_cast<cTextStyle*>(style);
        plan->style->Retain();
    } else {
        plan->style = GetStylePool()->InternCopy(*style);
    }
    if (!plan->style) return kMemFullErr;
    // The reference taken above is given back on failure, so the caller receives an error and
    // nothing to release.
    if (runs_.Reserve(3) != kNoErr) {
        plan->style->Release();
        plan->style = nullptr;
        return kMemFullErr;
    }
    return kNoErr;
}

// An empty range inserts and an empty text deletes. With a stream source, request.mask tells which
// of text, runs and blocks the stream has already brought, and just the missing parts are done
// here. A failure to lay out lines comes after the change: the caret still moves and the listener
// is still told, and the error is returned as well.
ResultCode cFlowEngine::Replace(const cTextRange& range, const cInsertSpec& spec) {
    const std::uint32_t total = text_.Length();
    std::uint32_t start = std::min(range.start.offset, range.end.offset);
    std::uint32_t end = std::max(range.start.offset, range.end.offset);
    // Offsets past the text are pulled back to its end, so in a text of 10 bytes a range of 8 to
    // 15 replaces 2.
    start = std::min(start, total);
    end = std::min(end, total);
    const std::uint32_t oldLength = end - start;
    // Blocks can only join where a mark goes.
    const bool marksRemoved = oldLength > 0 && text_.FindNextMark(start, oldLength) >= 0;

    std::uint8_t hilite = kHiliteOff;
    cSavedMetrics update;
    // The marks are looked for above, and the floats asked about below, before anything changes,
    // because both answers depend on the old text and its lines.
    BeginEdit(&update, &hilite);
    // Lines beside floats in the range reach past it.
    const std::int32_t floatExtra = floats_.GetAffectedLines(start, end, nullptr);
    cFlavorRequest request;
    InitFlavorRequest(&request, kWantText | kWantRuns | kWantBlocks, 0);

    // Whatever can fail is done before the first change: the run for the new
    // text, the room the text and the run table grow by, and the bytes of a
    // stream reference read into memory.
    cEditPlan plan;
    ResultCode r = PrepareRuns(start, spec, &plan);
    if (r != kNoErr) {
        AbortEdit(&update, hilite);
        return r;
    }
    // Holds the style's reference through the early returns, and when the stream brings its own
    // runs, until the run table takes it over.
    cRunObjectRef styleRef(plan.style);

    if (spec.source) {
        // A failure there has closed the update already.
        r = InsertStream(start, oldLength, *spec.source, &request, &update, hilite);
        if (r != kNoErr) return r;
        // Formats came without text. InsertStream has finished the edit already, so just the
        // notice is left; closing the update here would resume the selection a second time.
        if (request.mask != 0 && !(request.mask & kWantText)) {
            Notify(range, cEditNotice::Insert(this, static_cast<std::int32_t>(oldLength), &spec));
            return kNoErr;
        }
    } else {
        // Without a stream nothing has been done yet, so the three flags below all come out false.
        request.mask = 0;
    }
    const bool textDone = (request.mask & kWantText) != 0;
    const bool runsDone = (request.mask & kWantRuns) != 0;
    const bool blocksDone = (request.mask & kWantBlocks) != 0;

    // After the read, bytes points into this array, so it must live until ReplaceBytes has run.
    cDynArray staged(1, 0);
    cDataRef bytes = spec.text;
    if (!textDone && bytes.stream && bytes.length > 0) {
        if (staged.SetCapacity(bytes.length) != kNoErr || staged.SetCount(bytes.length) != kNoErr) {
            AbortEdit(&update, hilite);
            return kMemFullErr;
        }
        r = bytes.stream->Read(staged.Storage(), bytes.length);
        if (r != kNoErr) {
            AbortEdit(&update, hilite);
            return r;
        }
        bytes.SetBuffer(staged.Storage(), bytes.length);
    }
    const std::uint32_t newLength = textDone
                                        ? static_cast<std::uint32_t>(request.textLength)
                                        : static_cast<std::uint32_t>(std::max(bytes.length, 0));
    // Just growth needs room: 25 bytes in place of 10 reserve 15.
    if (!textDone && newLength > oldLength &&
        text_.Reserve(static_cast<std::int32_t>(newLength - oldLength)) != kNoErr) {
        AbortEdit(&update, hilite);
        return kMemFullErr;
    }

    if (!runsDone) {
        // A null style means PrepareRuns accepted spec.runs. Otherwise one run covers the new
        // bytes, and release() passes its reference to the run table.
        if (!plan.style) {
            r = runs_.InsertFrom(start, oldLength, *spec.runs);
        } else {
            r = runs_.Insert(start, oldLength, newLength, styleRef.release(), false);
        }
        if (r != kNoErr) {
            AbortEdit(&update, hilite);
            return r;
        }
    }
    if (!textDone) {
        r = text_.ReplaceBytes(start, oldLength, bytes);
        if (r != kNoErr) {
            AbortEdit(&update, hilite);
            return r;
        }
    }
    std::int32_t before = request.extraBefore;
    std::int32_t after = request.extraAfter;
    // Fails only when the tree would be left without a block, which a
    // removal that keeps the last one never does.
    if (!blocksDone) static_cast<void>(tree_.InsertText(start, oldLength, newLength, &before, &after));
    // These bytes lie past the edit and keep their length, so they are added to the old and the
    // new length alike: 4 bytes replaced by 10, with 20 extra, re-lay 24 old bytes as 30 new ones.
    before += floatExtra;

    std::int32_t first = 0, last = 0;
    r = lines_.RecalcAfterEdit(start, oldLength + before, newLength + before, &first, &last);
    if (r == kNoErr && (marksRemoved || blocksDone))
        r = RecalcJoinedBlockEnd(start + newLength, &last);
    if (after > 0) last = std::max(last, lines_.LineOfOffset(end + newLength + after));
    FinishEdit(&update, start + newLength, true, hilite, first, last);
    // A quiet insert leaves selectionChanged_ as it was, so by itself it does not cause the typing
    // style to be read from the text again.
    if (!spec.quiet) {
        selectionChanged_ = 1;
        if (spec.source) Compact();
    }
    Notify(range, cEditNotice::Insert(this, static_cast<std::int32_t>(newLength), &spec));
    return r;
}

// The offset is in the new text, just behind the inserted bytes. The block's end is one past its
// last byte, so blockEnd - 1 finds its last line. If that line is already among those laid out
// there is nothing to do; otherwise lastLine moves down to it, and the lines between count as
// changed too.
ResultCode cFlowEngine::RecalcJoinedBlockEnd(std::uint32_t offset, std::int32_t* lastLine) {
    // Two lists that join take in the blocks before the second one's first
    // item, so the outer block holding the seam may now end far beyond the
    // edit: its last line gets the spacing of an outer block's end.
    const cBlockList& top = tree_.Top();
    if (top.Count() == 0) return kNoErr;
    const std::uint32_t blockEnd = top.EntryEnd(top.IndexOf(offset, false));
    if (blockEnd == 0 || lines_.LineOfOffset(blockEnd - 1) <= *lastLine) return kNoErr;
    std::int32_t first = 0, last = 0;
    const ResultCode r = lines_.RecalcRange(blockEnd - 1, blockEnd, &first, &last);
    *lastLine = std::max(*lastLine, last);
    return r;
}

// Replace depends on how this leaves the update. After an error AbortEdit has closed it, and after
// formats without text FinishEdit has. If text came, or nothing at all, it is still open and
// Replace carries on.
ResultCode cFlowEngine::InsertStream(std::uint32_t start, std::uint32_t length,
                                     cFlavorStream& source, cFlavorRequest* request,
                                     cSavedMetrics* update, std::uint8_t hilite) {
    // A plain-text engine asks for bytes alone, so styles and blocks in the source are never
    // requested.
    if (IsPlainText()) {
        request->mask &= kWantText;
        request->kind = kFlavorText;
    }
    ResultCode r = kNoErr;
    if (source.SourceEngine() == this) {
        // Never read from a buffer that the insert is changing: go through a
        // private scrap in memory.
        cMemoryStream memory(64);
        cRunsWriter scrap(&memory);
        // The first transfer gets a copy of the request to work on, so the second still starts
        // from what was asked for.
        cFlavorRequest copy = *request;
        r = scrap.TransferFlavors(source, &copy);
        if (r == kNoErr) {
            cRangeFlavorSource target(this, start, length);
            r = target.TransferFlavors(scrap, request);
            scrap.DiscardRuns();
        }
    } else {
        cRangeFlavorSource target(this, start, length);
        r = target.TransferFlavors(source, request);
    }
    if (r != kNoErr) {
        AbortEdit(update, hilite);
        return r;
    }
    if (request->mask != 0 && !(request->mask & kWantText)) {
        // Formats without text: the range's lines, and those of the blocks
        // and numbered items the change reached.
        const std::uint32_t end = start + length;
        std::int32_t first = 0, last = 0;
        // The change is made; lines that cannot be re-broken for lack of
        // memory keep their breaks until the next layout.
        static_cast<void>(lines_.RecalcRange(
            start, end + static_cast<std::uint32_t>(request->extraBefore), &first, &last));
        if (request->extraAfter > 0)
            last = std::max(
                last, lines_.LineOfOffset(end + static_cast<std::uint32_t>(request->extraAfter)));
        // The text kept its length, so the selection stays where it is and the caret argument of 0
        // goes unused.
        FinishEdit(update, 0, false, hilite, first, last);
        Compact();
        selectionChanged_ = 1;
    }
    return kNoErr;
}

// Here the engine's range is the source, where InsertStream makes it the target. In a plain-text
// engine a kind other than kFlavorText becomes 0, and just the text is offered.
ResultCode cFlowEngine::CopyRange(const cTextRange& range, cFlavorStream& target,
                                  std::uint32_t mask, FourCC kind) {
    const std::uint32_t start = std::min(range.start.offset, range.end.offset);
    const std::uint32_t end = std::max(range.start.offset, range.end.offset);
    if (IsPlainText()) {
        mask &= kWantText;
        kind = kind == kFlavorText ? kFlavorText : 0;
    }
    cRangeFlavorSource source(this, start, end - start);
    cFlavorRequest request;
    InitFlavorRequest(&request, mask, kind);
    return target.TransferFlavors(source, &request);
}

// A length of 0 means a deleting key, and bytes[0] is still read to recognise backspace, 8. With
// the caret at 5, backspace makes the range 4 to 5; at offset 0 CanMove gives 0 and nothing
// happens. Other such keys act just on a selection that is not empty. A key with bytes replaces
// the selection in the typing style.
void cFlowEngine::Key(const unsigned char* bytes, std::int32_t length) {
    cTextRange range = selection_.Range();
    range.Order();
    bool keepStyle = false;
    if (length == 0) {
        if (bytes && bytes[0] == 8 && range.start.offset == range.end.offset)
            range.start.offset -= static_cast<std::uint32_t>(CanMove(range.start.offset, false));
        if (range.start.offset == range.end.offset) return;
        // The style is read before Replace removes the character, so that typing after a deletion
        // goes on in the deleted character's style.
        cRunObject* run = runs_.RunAt(range.start.offset, false, nullptr);
        if (run && run->IsStyle()) {
            // Without memory for the run's link the typing style goes on
            // without it: what is typed loses the link, never a character.
            static_cast<void>(typingStyle_.CopyFrom(*run));
            keepStyle = true;
        }
    } else {
        // Called for its effect alone: it brings typingStyle_, which the spec below points to, up
        // to date with the selection.
        GetCurrentStyle(true);
    }
    cDataRef text;
    text.SetBuffer(bytes, length);
    const cInsertSpec spec(text, &typingStyle_, nullptr);
    // A key that cannot be applied changes nothing; the user is told why
    // rather than seeing the key vanish.
    if (const ResultCode r = Replace(range, spec); r != kNoErr) {
        ReportError(r);
        return;
    }
    // After Replace, which marks the selection changed: the deleted
    // character's style stays the typing style.
    if (keepStyle) selectionChanged_ = 0;
    selection_.StampTyping(NowMilliseconds());
}

ResultCode cFlowEngine::ApplyChange(const cTextRange& range, const cChangeRecord& record) {
    const std::uint32_t start = std::min(range.start.offset, range.end.offset);
    const std::uint32_t end =
        std::min(std::max(range.start.offset, range.end.offset), text_.Length());
    // An empty range changes the typing style and nothing else: no line is laid out and no notice
    // sent. A range wholly past the text ends up here too; in 10 bytes, 12 to 15 becomes start 12
    // and end 10.
    if (start >= end) {
        const ResultCode r = GetCurrentStyle(true).ApplyChange(record);
        selection_.SetHiliteState(kHiliteOff);
        selection_.SetColumn(-1);
        return r;
    }
    // The text under the selection is about to change its style, so the typing style has to be
    // read from it again.
    selectionChanged_ = 1;
    cSavedMetrics saved;
    view_->BeginEditUpdate(&saved);
    // Asked before the runs change: an element turned inline would no longer be found as a float,
    // and the lines it had narrowed would be missed.
    const std::int32_t extra = floats_.GetAffectedLines(start, end, &record);
    ResultCode r = runs_.ApplyChange(start, end - start, record);
    std::int32_t first = 0, last = 0;
    if (r == kNoErr)
        r = lines_.RecalcRange(start, end + static_cast<std::uint32_t>(extra), &first, &last);
    view_->EndEditUpdate(&saved, first, last, r != kNoErr);
    if (r == kNoErr) Notify(range, cEditNotice::Change(this, &record));
    return r;
}

// Two ranges are at work: the tree gets the range as it was asked for, while from and to bound the
// wider stretch whose lines are laid out again.
ResultCode cFlowEngine::SetBlockFormat(const cTextRange& range, const cBlockFormat& record) {
    const std::uint32_t start = std::min(range.start.offset, range.end.offset);
    const std::uint32_t end = std::max(range.start.offset, range.end.offset);
    std::int32_t extra = 0;
    // The tree formats whole paragraphs; their lines are laid out again.
    cTextRange paragraphs(std::min(start, text_.Length()), std::min(end, text_.Length()), 0, 1);
    tree_.GetParagraphRange(record, &paragraphs);
    // The spacing below a paragraph depends on the blocks after it and on
    // whether they end their list, so two paragraphs before the range and
    // one after it are laid out again too.
    std::uint32_t from = paragraphs.start.offset;
    // ParagraphStart gives a distance back, not an offset, and from - 1 is the last byte of the
    // paragraph before. With from at 30 and that paragraph starting at 18, the distance is 11 and
    // from becomes 30 - 1 - 11 = 18.
    for (int k = 0; k < 2 && from > 0; ++k)
        from = from - 1 - text_.ParagraphStart(from - 1);
    std::uint32_t to = paragraphs.end.offset;
    if (to < text_.Length()) to += text_.ParagraphEnd(to);
    cSavedMetrics saved;
    view_->BeginEditUpdate(&saved);
    ResultCode r = tree_.SetBlockFormat(start, end - start, record, &extra);
    std::int32_t first = 0, last = 0;
    if (r == kNoErr) {
        // Lists that now join end further on: the line ending the outer
        // block, where its spacing changes, is laid out too.
        const cBlockList& top = tree_.Top();
        to = std::min(to + static_cast<std::uint32_t>(std::max(extra, 0)), text_.Length());
        if (top.Count() > 0 && to > 0) {
            // Since to is one past the end, to - 1 finds the block holding the last byte and not
            // the one after it.
            const std::int32_t i = top.IndexOf(to - 1, false);
            if (i >= 0 && i < top.Count()) to = std::max(to, top.EntryEnd(i));
            if (to < text_.Length()) to += text_.ParagraphEnd(to);
        }
        r = lines_.RecalcRange(from, to, &first, &last);
        if (extra > 0)
            last = std::max(last, lines_.LineOfOffset(end + static_cast<std::uint32_t>(extra)));
    }
    view_->EndEditUpdate(&saved, first, last, r != kNoErr);
    if (r == kNoErr) Notify(range, cEditNotice::Format(this, &record));
    return r;
}

// A negative length means up to the end of the text. The text itself does not change, so the
// listener gets no notice.
ResultCode cFlowEngine::RecalcRange(std::uint32_t start, std::int32_t length) {
    std::int32_t first = 0, last = 0;
    if (length < 0)
        length = static_cast<std::int32_t>(text_.Length() - std::min(start, text_.Length()));
    start = std::min(start, text_.Length());
    cSavedMetrics saved;
    view_->BeginEditUpdate(&saved);
    const ResultCode r =
        lines_.RecalcRange(start, start + static_cast<std::uint32_t>(length), &first, &last);
    view_->EndEditUpdate(&saved, first, last, r != kNoErr);
    return r;
}

void cFlowEngine::SetSelection(const cTextRange& range, bool) {
    cTextRange clipped = range;
    clipped.start.offset = std::min(clipped.start.offset, text_.Length());
    clipped.end.offset = std::min(clipped.end.offset, text_.Length());
    clipped.Order();
    // Setting the selection it already has leaves the flag alone, so a typing style chosen at the
    // caret is not lost.
    if (!(clipped == selection_.Range())) selectionChanged_ = 1;
    selection_.SetRange(clipped, true);
}

// Reads the style at the selection's start once after selectionChanged_ is set, then keeps
// answering from typingStyle_. Changes made through the returned reference therefore last until
// the flag is set again; ApplyChange uses this for an empty range. Where the text gives no style,
// the typing style is reset.
cTextStyle& cFlowEngine::GetCurrentStyle(bool) {
    if (selectionChanged_) {
        selectionChanged_ = 0;
        cTextRange range = selection_.Range();
        range.Order();
        const std::uint32_t at = range.start.offset;
        if (const cTextStyle* style = runs_.StyleAt(at, at > 0))
            static_cast<void>(typingStyle_.CopyFrom(*style));  // as in Key
        else
            typingStyle_.Reset();
    }
    return typingStyle_;
}

void cFlowEngine::FindWord(std::uint32_t offset, std::uint8_t side, cTextRange* range,
                           bool withSeparators) const {
    const std::uint32_t total = text_.Length();
    offset = std::min(offset, total);
    // The search sees at most 16383 bytes on either side, so its cost does not grow with the text,
    // and a longer word is cut at the window's edge. Offset 20000 gives a window starting at 3617,
    // in which it stands at 16383.
    const std::uint32_t from = offset > 16383 ? offset - 16383 : 0;
    const std::uint32_t to = std::min<std::uint32_t>(total, offset + 16383);
    const unsigned char* bytes = text_.Bytes() + from;
    const auto count = static_cast<std::int32_t>(to - from);
    if (count == 0) {
        range->Set(offset, offset, 0, 1);
        return;
    }
    const std::int32_t at = static_cast<std::int32_t>(offset - from);
    // Side 0 looks at the byte after the position, other sides at the one before. The clamps keep
    // the index inside the window: in a text of 5 bytes, offset 5 on side 0 looks at byte 4.
    const std::int32_t look = side == 0 ? std::min(at, count - 1) : std::max(at - 1, 0);
    std::int32_t s = 0, e = 0;
    FindWordInBytes(bytes, count, look, &s, &e);
    // If what was found starts with a separator, the range also takes in its neighbour: the
    // following stretch for side 0, the preceding one otherwise. At the window's edge there is no
    // neighbour and the range stays as it is.
    if (withSeparators && IsWordSeparator(bytes, s)) {
        std::int32_t s2 = 0, e2 = 0;
        if (side == 0 && e < count) {
            FindWordInBytes(bytes, count, e, &s2, &e2);
            e = e2;
        } else if (side != 0 && s > 0) {
            FindWordInBytes(bytes, count, s - 1, &s2, &e2);
            s = s2;
        }
    }
    range->Set(from + static_cast<std::uint32_t>(s), from + static_cast<std::uint32_t>(e), 0, 1);
}

// Returns the number of bytes to move, 0 or 1, so Key can subtract it straight from an offset. A
// step back from beyond the text's end is refused.
int cFlowEngine::CanMove(std::uint32_t offset, bool forward) const {
    if (forward) return offset < text_.Length() ? 1 : 0;
    return offset > 0 && offset <= text_.Length() ? 1 : 0;
}

void cFlowEngine::FixPositionSide(cTextPos* position) const {
    const std::uint32_t total = text_.Length();
    if (position->offset > total) position->offset = total;
    // The mark test comes before the end test, so the last position of a text that ends with a
    // mark gets side 0. Positions inside a paragraph keep the side they came with.
    if (position->offset == 0 || IsTextMark(text_.ByteAt(position->offset - 1)))
        position->side = 0;
    else if (position->offset == total)
        position->side = 1;
}

// Stores the pointer without owning it; the result tells whether the active object changed.
bool cFlowEngine::SetActiveObject(cEmbeddedElement* element, bool) {
    if (element == activeObject_) return false;
    activeObject_ = element;
    return true;
}

// Activating selects the element's single character. An element that is not in this engine's runs
// is ignored, and deactivating changes nothing.
void cFlowEngine::ActivateObject(cEmbeddedElement* element, bool activate, bool, bool flag) {
    if (!element) return;
    const std::int32_t at = runs_.OffsetOfObject(element);
    if (at < 0) return;
    if (activate)
        SetSelection(
            cTextRange(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at) + 1, 0, 1),
            flag);
}

// Just a range of exactly one byte can name an element; a null range stands for the current
// selection.
cEmbeddedElement* cFlowEngine::SelectedObject(const cTextRange* range) const {
    cTextRange r = range ? *range : selection_.Range();
    r.Order();
    if (r.end.offset != r.start.offset + 1) return nullptr;
    cRunObject* object = runs_.RunAt(r.start.offset, false, nullptr);
    return object && object->IsElement() ? static_cast<cEmbeddedElement*>(object) : nullptr;
}

// Run and text lengths are compared first, because the later checks build on that total. The first
// failure ends the check; why may be null, and is handed on so that the tree and the lines can
// give their own reason.
bool CheckInvariants(const cFlowEngine& engine, bool merged, const char** why) {
    const std::uint32_t total = engine.Text().Length();
    if (engine.Runs().TextLength() != total) {
        if (why) *why = "runs do not cover the text";
        return false;
    }
    if (!engine.Runs().CheckInvariants(total)) {
        if (why) *why = "run table invariants";
        return false;
    }
    if (!engine.Tree().CheckInvariants(merged, why)) return false;
    const cTextRange& s = engine.Selection().Range();
    if (s.start.offset > total || s.end.offset > total) {
        if (why) *why = "selection outside the text";
        return false;
    }
    // Lines are checked just when layout is not suspended and no reader is filling the text, since
    // at those times they may lag behind it.
    if (engine.Lines().Suspension() == 0 && !IsReaderFilling() &&
        !engine.Lines().CheckInvariants(why))
        return false;
    return true;
}
