// Block structure of cHtmlWriter: lists, blockquote levels, alignment
// containers and the tags that start and end blocks.
#include "html/html_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "elements/tag_holders.h"
#include "elements/writable_element.h"
#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "html/entities.h"
#include "toolbox/ascii.h"
#include "toolbox/error_report.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"
#include "toolbox/text_compare.h"
#include "html/html_writer_internal.h"

using namespace html_writer_detail;

const cRunObject* cHtmlWriter::RunObjectAt(std::uint32_t offset, std::uint32_t* runEnd) const {
    const cRunTable& runs = document_->Runs();
    const std::int32_t count = runs.Count();
    // The run last found or the one after it, before searching them all.
    for (std::int32_t k = runHint_; k >= 0 && k < count && k <= runHint_ + 1; ++k) {
        if (runs.EntryStart(k) <= offset && offset < runs.EntryEnd(k)) {
            runHint_ = k;
            *runEnd = runs.EntryEnd(k);
            return runs.ObjectAt(k);
        }
    }
    std::uint32_t remaining = 0;
    const cRunObject* object = runs.RunAt(offset, false, &remaining);
    *runEnd = offset + remaining;
    if (count > 0) runHint_ = runs.IndexOf(offset, false);
    return object;
}

template <typename Wanted>
bool cHtmlWriter::BlockHoldsElement(std::uint32_t start, std::uint32_t end, Wanted wanted) const {
    if (document_->Runs().InlineElementCount() + document_->Runs().FloatingElementCount() == 0)
        return false;
    std::uint32_t at = start;
    while (at < end) {
        std::uint32_t runEnd = 0;
        const cRunObject* object = RunObjectAt(at, &runEnd);
        if (!object || runEnd <= at) break;
        if (object->IsElement() && wanted(*object)) return true;
        at = runEnd;
    }
    return false;
}

bool cHtmlWriter::BlockHoldsContainerElement(std::uint32_t start, std::uint32_t end) const {
    return BlockHoldsElement(start, end, [](const cRunObject& object) {
        const FourCC kind = object.GetKind();
        return kind == kKindTable || kind == kKindApplet || kind == kKindRule ||
               (object.GetFlags() & kRunFormField) != 0;
    });
}

// A rule, a table or a form ends a P where it stands (the DTD allows none
// of them inside one): the text after it stands outside any P.
bool cHtmlWriter::BlockHoldsBlockElement(std::uint32_t start, std::uint32_t end) const {
    return BlockHoldsElement(start, end, [](const cRunObject& object) {
        const FourCC kind = object.GetKind();
        return kind == kKindTable || kind == kKindRule || kind == kKindForm;
    });
}

// A rule, a vertical spacer outside PRE and a FORM marker outside PRE stand
// on a line of their own (or after the end tag of the FORM before), and the
// reader drops the blank before them.
bool cHtmlWriter::BlankBeforeOwnLine(std::uint32_t at, bool inPre) const {
    if (at + 1 >= blockEnd_ || text_[at + 1] != kElementByte) return false;
    std::uint32_t runEnd = 0;
    const cRunObject* object = RunObjectAt(at + 1, &runEnd);
    if (!object || !object->IsElement()) return false;
    const FourCC kind = object->GetKind();
    if (kind == kKindRule) return true;
    if (inPre) return false;
    // Before the first FORM the reader keeps it (it notes where the form
    // begins first).
    if (kind == kKindForm) return formOpen_ != 0;
    if (kind != kKindSpacer) return false;
    const auto* source = dynamic_cast<const cWritableElement*>(object);
    cSpacerAttrs holder(nullptr, false);
    if (source) source->GetAttrs(&holder);
    return holder.orientation == 0;
}

// A block holding one raw item (and its mark; the last block of the text
// may have none) is written as the item alone.
bool cHtmlWriter::BareRawBlock(const cBlockEntry& entry, std::uint32_t start, std::uint32_t end,
                               std::uint32_t textLength) const {
    if (entry.children || entry.kind != kBlockRawTag) return false;
    if (!(end - start == 2 || (end - start == 1 && end == textLength))) return false;
    std::uint32_t runEnd = 0;
    const cRunObject* object = RunObjectAt(start, &runEnd);
    return object && object->IsElement() && object->GetKind() == kKindRawHtml;
}

bool cHtmlWriter::HoldsOnlyMarks(std::uint32_t start, std::uint32_t end) const {
    // A break that clears floats reads back as itself, so it is content of
    // its own (a paragraph holding only BR CLEAR=ALL).
    for (std::uint32_t at = start; at < end; ++at)
        if (!IsTextMark(text_[at]) || (text_[at] >= 21 && text_[at] <= 23)) return false;
    return true;
}

// An empty block (nothing in it but marks) reads back as a block of its own
// only when the block after it, at its level, opens with a start tag of its
// own, which ends the empty one. Anywhere else (before a list, a quote, text
// without a tag, or at the end) the reader would make it into something
// else, so it is not written: what is written is what comes back.
bool cHtmlWriter::EntryIsWritten(const cBlockList& list, std::int32_t i, std::uint32_t base,
                                 const cBlockEntry* owner) const {
    const cBlockEntry& entry = list.Entry(i);
    const std::uint32_t start = base + list.EntryStart(i);
    if (entry.children) {
        for (std::int32_t k = 0; k < entry.children->Count(); ++k)
            if (EntryIsWritten(*entry.children, k, start, &entry)) return true;
        return false;
    }
    const std::uint32_t end = std::min(base + entry.end, textLength_);
    if (!HoldsOnlyMarks(start, std::max(start, end))) return true;
    if (TagForKind(entry.kind) < 0 || i + 1 >= list.Count()) return false;
    const cBlockEntry& next = list.Entry(i + 1);
    const std::int32_t kind = next.kind;
    // A list item is ended by a deeper level's BLOCKQUOTE tag too.
    const bool item = entry.kind == kBlockListItem || entry.kind == kBlockDefinition;
    // An item whose only content is a list (<LI><UL>) reads back as the
    // empty item and the list after it.
    if (next.children && item && IsListKind(static_cast<std::int8_t>(kind)) &&
        next.level == entry.level)
        return EntryIsWritten(list, i + 1, base, owner);
    if (next.children || kind == kBlockRawTag) return false;
    if (next.level != entry.level && !(item && next.level > entry.level)) return false;
    if (next.level == entry.level && TagForKind(kind) < 0) return false;
    // A heading, PRE or ADDRESS after a term ends the definition list.
    if (entry.kind == kBlockTerm && kind >= kBlockHeading1 && kind <= kBlockAddress) return false;
    // One written before its list is followed by the list's tag.
    if (owner && !HeldBy(*owner, entry, start) &&
        HeldBy(*owner, next, base + list.EntryStart(i + 1)))
        return false;
    return EntryIsWritten(list, i + 1, base, owner);
}

// A block without a tag is read back as part of the block before it; after
// another block of its list it is written as the paragraph it is read back
// as, and at the start of a definition list as the term.
std::int32_t cHtmlWriter::WrittenKind(const cBlockList& list, std::int32_t i,
                                      std::int32_t listKind, bool afterLeaf) const {
    const cBlockEntry& entry = list.Entry(i);
    if (entry.kind != kBlockContinuation || simpleText_) return entry.kind;
    if (afterLeaf) return kBlockNormal;
    if (listKind == kBlockDefinitionList) return kBlockTerm;
    return entry.kind;
}

const cBlockEntry* cHtmlWriter::LastWrittenLeaf() const {
    const cBlockList* list = &document_->Tree().Top();
    std::uint32_t base = 0;
    const cBlockEntry* last = nullptr;
    while (list) {
        std::int32_t i = list->Count() - 1;
        while (i >= 0 && !EntryIsWritten(*list, i, base, last)) --i;
        if (i < 0) break;
        const cBlockEntry& entry = list->Entry(i);
        last = &entry;
        base += list->EntryStart(i);
        list = entry.children;
    }
    return last;
}

// The blocks at the start of a list that its tag could not hold when read
// back (a quote level, or what only an item holds) are written before it.
std::int32_t cHtmlWriter::LeadingBlocksOutside(const cBlockEntry& entry,
                                               std::uint32_t start) const {
    const cBlockList& children = *entry.children;
    std::int32_t i = 0;
    for (; i < children.Count(); ++i) {
        if (!EntryIsWritten(children, i, start, &entry)) continue;
        if (HeldBy(entry, children.Entry(i), start + children.EntryStart(i))) break;
    }
    return i;
}

bool cHtmlWriter::HeldBy(const cBlockEntry& list, const cBlockEntry& child,
                         std::uint32_t start) const {
    if (child.level != list.level) return false;
    if (child.children) return LeadingBlocksOutside(child, start) == 0;
    const std::int32_t kind = child.kind;
    if (kind == kBlockAddress) return false;
    return list.kind != kBlockDefinitionList || kind == kBlockNormal ||
           kind >= kBlockContinuation;
}

// How far from `from` the list's tag holds its blocks when read back: a
// term is followed only by what could begin the list.
std::int32_t cHtmlWriter::HeldBlocksEnd(const cBlockEntry& entry, std::uint32_t start,
                                        std::int32_t from) const {
    const cBlockList& children = *entry.children;
    bool first = true;
    bool afterLeaf = false;
    bool afterTerm = false;
    std::int32_t i = from;
    for (; i < children.Count(); ++i) {
        if (!EntryIsWritten(children, i, start, &entry)) continue;
        const cBlockEntry& child = children.Entry(i);
        if (!first && afterTerm && !HeldBy(entry, child, start + children.EntryStart(i))) break;
        afterTerm = WrittenKind(children, i, entry.kind, !first && afterLeaf) == kBlockTerm;
        afterLeaf = !child.children;
        first = false;
    }
    return i;
}

// A list is written in pieces: the blocks its tag would not hold stand
// outside it, the others between its start and end tags.
ResultCode cHtmlWriter::WriteList(const cBlockEntry& entry, std::uint32_t start,
                                  std::int32_t listKind) {
    const cBlockList& children = *entry.children;
    const int tag = TagForKind(entry.kind);
    std::int32_t at = 0;
    while (at < children.Count() && failure_ == kNoErr) {
        std::int32_t held = at;
        while (held < children.Count() &&
               (!EntryIsWritten(children, held, start, &entry) ||
                !HeldBy(entry, children.Entry(held), start + children.EntryStart(held))))
            ++held;
        if (held > at) {
            offset_ = start;
            Keep(WriteBlocks(children, &entry, listKind, at, held - at));
        }
        if (held >= children.Count() || failure_ != kNoErr) break;
        const std::int32_t heldEnd = HeldBlocksEnd(entry, start, held);
        if (StepBlockquote(entry.level) != kNoErr) return failure_;
        column_ = 0;
        if (depth_ == 0) Keep(WriteLineEnd());
        Keep(WriteTagOpen(tag, true));
        const char* type =
            (tag == kTokUl || tag == kTokOl) ? ListTypeName(entry.listType) : nullptr;
        if (type) Keep(WriteAttr("Type", type));
        Keep(WriteExtraAttrs(entry.attrs));
        Keep(WriteToken(kTokClose, true, false));
        prevKind_ = -1;
        prevAlign_ = 0;
        ++depth_;
        offset_ = start;
        Keep(WriteBlocks(children, &entry, entry.kind, held, heldEnd - held));
        // Quote levels opened inside the list close inside it.
        if (StepBlockquote(entry.level) != kNoErr) return failure_;
        --depth_;
        Keep(WriteTag(tag, false, depth_ == 0, true));
        Keep(WriteLineEnd());
        at = heldEnd;
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteBlocks(const cBlockList& list, const cBlockEntry* owner,
                                    std::int32_t listKind, std::int32_t first,
                                    std::int32_t count) {
    const std::uint32_t base = offset_;
    const std::int32_t stop = count < 0 ? list.Count() : std::min(list.Count(), first + count);
    bool started = false;   // a block of this list was written
    bool afterLeaf = false; // the last one written holds no list
    for (std::int32_t i = first; i < stop && failure_ == kNoErr; ++i) {
        const cBlockEntry& entry = list.Entry(i);
        const std::uint32_t start = base + list.EntryStart(i);
        const std::uint32_t end = std::min(base + entry.end, textLength_);
        offset_ = start;
        if (!EntryIsWritten(list, i, base, owner)) {
            offset_ = end;
            continue;
        }
        blockKind_ = WrittenKind(list, i, listKind, started && afterLeaf);
        started = true;
        afterLeaf = !entry.children;
        // A paragraph that P or PRE follows is read back ended by a
        // paragraph break (unless a CENTER tag stands between them). The
        // next block may be the first of a list written outside it.
        endAsBreak_ = false;
        if (!BareRawBlock(entry, start, end, textLength_)) rawNeedsDiv_ = false;
        const cBlockList* nextList = &list;
        const cBlockEntry* nextOwner = owner;
        std::uint32_t nextBase = base;
        std::int32_t nextListKind = listKind;
        for (std::int32_t k = i + 1; k < nextList->Count() && !entry.children; ++k) {
            if (!EntryIsWritten(*nextList, k, nextBase, nextOwner)) continue;
            const cBlockEntry& next = nextList->Entry(k);
            const std::uint32_t nextStart = nextBase + nextList->EntryStart(k);
            if (next.children) {
                if (LeadingBlocksOutside(next, nextStart) == 0) break;
                nextOwner = &next;
                nextList = next.children;
                nextBase = nextStart;
                k = -1;
                continue;
            }
            const std::int32_t nextKind = WrittenKind(*nextList, k, nextListKind, true);
            // A raw item written bare is read back as a block of its own
            // only after an end tag.
            if (BareRawBlock(next, nextStart, std::min(nextBase + next.end, textLength_), textLength_)) {
                // Those after the body follow its end tag instead.
                const bool afterBody = nextList == &document_->Tree().Top() &&
                                       trailingRawFrom_ >= 0 && k >= trailingRawFrom_;
                // A P read back ended by a paragraph break gets its end tag;
                // one ended without (by a block tag) is followed by a DIV
                // around the raw items, which ends it as that tag did.
                const bool sameLevel = next.level == entry.level && !afterBody;
                const bool endsInParagraph =
                    end > start && text_[end - 1] == kMarkParagraph;
                endAsBreak_ = sameLevel && endsInParagraph;
                rawNeedsDiv_ = sameLevel && !endsInParagraph && blockKind_ == kBlockNormal &&
                               nextList == &list;
                break;
            }
            // An empty one is written as P alone, without its centring.
            const std::uint32_t nextEnd =
                std::max(nextStart, std::min(nextBase + next.end, textLength_));
            const bool nextCentred = next.alignment == kParaAlignCenterTag && !HoldsOnlyMarks(nextStart, nextEnd);
            endAsBreak_ = next.level == entry.level &&
                          (nextKind == kBlockPreformatted ||
                           (nextKind == kBlockNormal && !nextCentred));
            break;
        }
        // A list steps to its level itself, after the blocks written
        // before it (the reader joins quotes that end and begin again).
        if (entry.children) {
            Keep(WriteList(entry, start, listKind));
            offset_ = end;
            continue;
        }
        if (StepBlockquote(entry.level) != kNoErr) return failure_;
        column_ = 0;
        if (blockKind_ == 0 && HoldsOnlyMarks(start, end)) {
            Keep(WriteTag(kTokP, true, true, true));
            // The block after it opens with its own tag, never merged into
            // a centred one before.
            prevKind_ = -1;
            offset_ = end;
            continue;
        }
        if (BareRawBlock(entry, start, end, textLength_)) {
            if (rawNeedsDiv_ && !rawDivOpen_) {
                Keep(WriteTag(kTokDiv, true, true, true));
                rawDivOpen_ = true;
            }
            std::uint32_t runEnd = 0;
            const cRunObject* object = RunObjectAt(start, &runEnd);
            currentRun_ = object;
            Keep(WriteElement(object, false));
            Keep(WriteLineEnd());
            offset_ = end;
            const bool nextRaw =
                i + 1 < stop &&
                BareRawBlock(list.Entry(i + 1), base + list.EntryStart(i + 1),
                             std::min(base + list.Entry(i + 1).end, textLength_), textLength_);
            if (rawDivOpen_ && !nextRaw) {
                Keep(WriteTag(kTokDiv, false, true, true));
                rawDivOpen_ = false;
            }
            if (!nextRaw) rawNeedsDiv_ = false;
            continue;
        }
        Keep(WriteLeafBlock(entry, start, end));
        offset_ = end;
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteAlignContainer(std::uint8_t alignment, bool opening) {
    switch (alignment) {
    case kParaAlignLeft:
    case kParaAlignRight:
        if (!opening) return WriteTag(kTokDiv, false, true, false);
        if (WriteTagOpen(kTokDiv, true) != kNoErr ||
            WriteAttr("ALIGN", alignment == kParaAlignLeft ? "LEFT" : "RIGHT") != kNoErr)
            return failure_;
        return WriteToken(kTokClose, true, false);
    case kParaAlignCenter:
    case kParaAlignCenterTag:
        return WriteTag(kTokCenter, opening, true, opening);
    case kParaAlignJustify:
        return opening ? failure_ : WriteLineEnd();
    default:
        return failure_;
    }
}

ResultCode cHtmlWriter::WriteBlockStartTag(const cBlockEntry& entry, int tag,
                                           bool alignByContainer) {
    const std::uint8_t defaultAlign = DefaultAlignFor(mode_);
    if (WriteTagOpen(tag, true) != kNoErr) return failure_;
    const bool alignable = tag == kTokP || tag == kTokPre || tag == kTokAddress ||
                           (tag >= kTokH1 && tag <= kTokH1 + 5);
    if (alignable && !alignByContainer && entry.alignment != defaultAlign &&
        entry.alignment != kParaAlignJustify && entry.alignment <= kParaAlignCenterTag) {
        if (WriteAttr("ALIGN", kAlignNames[entry.alignment]) != kNoErr) return failure_;
    }
    if (WriteExtraAttrs(entry.attrs) != kNoErr) return failure_;
    return WriteToken(kTokClose, false, false);
}

ResultCode cHtmlWriter::WriteLeafBlock(const cBlockEntry& entry, std::uint32_t start,
                                       std::uint32_t end) {
    const std::uint8_t defaultAlign = DefaultAlignFor(mode_);
    const std::int32_t kind = blockKind_;
    const int tag = TagForKind(kind);
    const bool isItem = tag == kTokLi || tag == kTokDd;
    // PRE and ADDRESS have no ALIGN of their own.
    const bool alignByContainer =
        entry.alignment != defaultAlign &&
        (tag == kTokPre || tag == kTokAddress || BlockHoldsContainerElement(start, end));
    // After a P end tag a CENTER tag stands outside any paragraph, and its
    // block would be read back as one centred by its ALIGN.
    // A block after a CENTER end tag is written without a start tag of its
    // own; after one centred by its ALIGN it needs one.
    const bool merged = prevKind_ == 0 && !prevClosed_ && tag == kTokP &&
                        (entry.alignment == kParaAlignCenterTag || (prevAlign_ == kParaAlignCenterTag && prevCentre_));
    prevClosed_ = false;
    prevCentre_ = merged && entry.alignment == kParaAlignCenterTag;
    // Between CENTER tags the reader keeps the line break that ends it.
    if (prevCentre_) endAsBreak_ = false;
    bool containerOpen = false;
    block_ = &entry;
    blockEnd_ = end;
    blockAlignByContainer_ = alignByContainer;
    if (merged) {
        if (entry.alignment == kParaAlignCenterTag) Keep(WriteTag(kTokCenter, true, true, true));
    } else if (tag < 0 || simpleText_) {
        if (!simpleText_) Keep(WriteIndent());
    } else {
        if ((isItem || alignByContainer) && entry.alignment != defaultAlign) {
            Keep(WriteAlignContainer(entry.alignment, true));
            containerOpen = true;
        }
        Keep(WriteBlockStartTag(entry, tag, alignByContainer));
        // The reader drops the line end right after the PRE tag; a line
        // that begins the text needs one more.
        if (tag == kTokPre && !HoldsOnlyMarks(start, end) && text_[start] == kMarkLineBreak)
            Keep(WriteLineEnd());
    }
    if (failure_ != kNoErr) return failure_;
    // An empty block keeps only its tags: the marks in it would be read back
    // as part of its end.
    if (!HoldsOnlyMarks(start, end) && WriteBlockRuns(start, end, tag == kTokPre) != kNoErr)
        return failure_;

    if (merged && entry.alignment == kParaAlignCenterTag) {
        Keep(WriteTag(kTokCenter, false, true, false));
    } else if (merged) {
        Keep(WriteLineEnd());
    } else if (tag < 0 || simpleText_) {
        if (!simpleText_) Keep(WriteLineEnd());
    } else if (isItem) {
        if (containerOpen)
            Keep(WriteAlignContainer(entry.alignment, false));
        else
            Keep(WriteLineEnd());
        containerOpen = false;
    } else {
        const bool lastBlock = &entry == lastLeaf_;
        const bool endsInBreak =
            (end > start && text_[end - 1] == kMarkParagraph) || endAsBreak_;
        // Only P and DT may leave their end tag out; a heading, PRE or
        // ADDRESS needs it even at the end of the text.
        const bool endOptional = tag == kTokP || tag == kTokDt;
        // A P closed by a rule, table or form inside it takes no end tag
        // where the P after it ends it as well when read back.
        const bool closedInside =
            tag == kTokP && (endAsBreak_ || !(end > start && text_[end - 1] == kMarkParagraph)) &&
            BlockHoldsBlockElement(start, end);
        if ((kind == kBlockNormal && !endsInBreak) || (lastBlock && endOptional) || closedInside) {
            Keep(WriteLineEnd());
        } else {
            Keep(WriteTag(tag, false, true, false));
            prevClosed_ = true;
        }
    }
    if (containerOpen) Keep(WriteAlignContainer(entry.alignment, false));
    prevKind_ = kind;
    prevAlign_ = entry.alignment;
    block_ = nullptr;
    return failure_;
}

bool cHtmlWriter::PieceWritesNothing(std::uint32_t at, std::uint32_t pieceEnd,
                                     std::uint32_t blockEnd) const {
    if (pieceEnd != at + 1 || pieceEnd != blockEnd) return false;
    const unsigned char c = text_[at];
    if (c == kMarkParagraph) return true;
    if (c != kMarkLineBreak) return false;
    return !FinalBreakWritten(at);
}

// The reader takes a line break at the end of a block for its end, unless
// another comes before it or the block is PRE: then it is written. The last
// item of the text is closed by a paragraph break that swallows one, and is
// then dropped: there every line break is written.
bool cHtmlWriter::FinalBreakWritten(std::uint32_t at) const {
    if (!block_) return false;
    return blockKind_ == kBlockPreformatted || (at > 0 && text_[at - 1] == kMarkLineBreak) ||
           LastItemOfText();
}

bool cHtmlWriter::LastItemOfText() const {
    return block_ == lastLeaf_ &&
           (blockKind_ == kBlockListItem || blockKind_ == kBlockDefinition);
}
