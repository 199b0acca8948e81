#include "engine/paragraph_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/block_list_internal.h"
#include "engine/text_buffer.h"
#include "toolbox/memory.h"

using namespace paragraph_blocks;

// cParagraphTree

cParagraphTree::cParagraphTree(cTextBuffer* text, std::int8_t defaultKind)
    : text_(text), top_(defaultKind) {
    cBlockEntry e;
    InitBlockEntry(&e, defaultKind);
    // A constructor cannot answer. The list made room for this entry when it
    // was made, so it fails only when that room could not be had either.
    static_cast<void>(top_.AppendEntry(e));
}

cParagraphTree::~cParagraphTree() = default;

bool cParagraphTree::FindBlock(std::uint32_t offset, bool side, cBlockEntry* entry,
                               cBlockPath* path, bool* atStart) {
    if (path) InitBlockPath(path);
    return top_.FindInnermost(offset, side, entry, path, atStart);
}

bool cParagraphTree::IsParagraphStart(std::uint32_t offset) const {
    return offset == 0 || (offset <= text_->Length() && IsTextMark(text_->ByteAt(offset - 1)));
}

std::int32_t cParagraphTree::FixLeafBefore(std::uint32_t offset) {
    const std::uint32_t total = text_->Length();
    if (offset == 0 || offset > total) return 0;
    cBlockEntry leaf;
    if (!top_.FindInnermost(offset, true, &leaf, nullptr, nullptr)) return 0;
    const std::uint32_t end = leaf.end;
    if (end >= total || end == 0 || IsTextMark(text_->ByteAt(end - 1))) return 0;
    const std::uint32_t need = text_->ParagraphEnd(end);
    if (need == 0) return 0;
    top_.RemoveSpan(end, need, false);
    top_.AddLength(end, need, true);
    return static_cast<std::int32_t>(need);
}

namespace {

// An empty entry keeps one empty leaf down its chain.
void KeepOneEmptyLeaf(cBlockEntry& e) {
    for (cBlockEntry* at = &e; at->children && at->children->Count() > 0;
         at = &at->children->Entry(0))
        at->children->Remove(1, at->children->Count() - 1);
}

// Removes the empty entries at the end of the list and down the chain of
// its last entries, keeping the first of them (in text order) when
// *keepOne is set.
void TrimTrailingEmpties(cBlockList& list, bool* keepOne, bool isTop) {
    std::int32_t j = list.Count();
    while (j > 0 && list.EntryLength(j - 1) == 0)
        --j;
    if (j > 0 && list.Entry(j - 1).children)
        TrimTrailingEmpties(*list.Entry(j - 1).children, keepOne, false);
    if (j < list.Count() && (*keepOne || (isTop && j == 0))) {
        *keepOne = false;
        KeepOneEmptyLeaf(list.Entry(j));
        ++j;
    }
    list.Remove(j, list.Count() - j);
}

} // namespace

void cParagraphTree::DropTrailingEmpty(bool joinLast) {
    const std::uint32_t total = text_->Length();
    // After a mark one empty block may stand for the next paragraph; never
    // more than one, and none when the text does not end with a mark.
    bool keepOne = total == 0 || IsTextMark(text_->ByteAt(total - 1));
    const std::int32_t before = top_.Count();
    TrimTrailingEmpties(top_, &keepOne, true);
    if (joinLast || top_.Count() != before) top_.MergeAdjacent(top_.Count() - 1, top_.Count() - 1);
}

ResultCode cParagraphTree::ReserveEntries(std::int32_t n) {
    return top_.Reserve(n);
}

ResultCode cParagraphTree::InsertText(std::uint32_t start, std::uint32_t oldLength,
                                      std::uint32_t newLength, std::int32_t* extraBefore,
                                      std::int32_t* extraAfter) {
    std::int32_t before = 0;
    std::int32_t after = 0;
    const std::uint32_t oldTotal = top_.TotalLength();
    if (start > oldTotal) start = oldTotal;
    oldLength = std::min(oldLength, oldTotal - start);
    if (oldLength > 0) {
        after = static_cast<std::int32_t>(top_.ListRangeEnd(start + oldLength));
        bool atStart = false;
        cBlockEntry leaf;
        top_.FindInnermost(start, false, &leaf, nullptr, &atStart);
        const bool keep = start + oldLength == oldTotal && (atStart || start == 0);
        top_.RemoveSpan(start, oldLength, keep);
        if (top_.Count() == 0) { // cannot happen with keep; stays sound regardless
            cBlockEntry e;
            InitBlockEntry(&e, top_.DefaultKind());
            if (top_.AppendEntry(e) != kNoErr) return kMemFullErr;
        }
    }
    if (newLength > 0) top_.AddLength(start, newLength, false);
    if (oldLength > 0) before = FixLeafBefore(start);
    DropTrailingEmpty();
    if (extraBefore) *extraBefore = before;
    if (extraAfter) *extraAfter = after;
    return kNoErr;
}

ResultCode cParagraphTree::InsertBlocks(std::uint32_t start, std::uint32_t length,
                                        const cBlockList& list, std::int32_t* extraBefore,
                                        std::int32_t* extraAfter) {
    cBlockList* prepared = nullptr;
    const ResultCode r = PrepareBlocks(start, list, &prepared);
    if (r != kNoErr) return r;
    CommitBlocks(start, length, prepared, extraBefore, extraAfter);
    return kNoErr;
}

ResultCode cParagraphTree::PrepareBlocks(std::uint32_t start, const cBlockList& list,
                                         cBlockList** prepared) {
    *prepared = nullptr;
    if (list.Count() == 0 || !list.CheckShape(false, nullptr)) return kNoErr;
    cBlockList* copy = list.Clone();
    if (!copy) return kMemFullErr;
    // Everything that can fail happens here, before the text changes: the
    // room for the entries and the split at the start.
    if (top_.Reserve(copy->Count() + 1) != kNoErr ||
        top_.SplitAt(std::min(start, top_.TotalLength())) < 0) {
        delete copy;
        top_.MergeAdjacent(0, top_.Count());
        return kMemFullErr;
    }
    *prepared = copy;
    return kNoErr;
}

void cParagraphTree::AbandonBlocks(cBlockList* prepared) {
    delete prepared;
    top_.MergeAdjacent(0, top_.Count());
}

void cParagraphTree::CommitBlocks(std::uint32_t start, std::uint32_t length, cBlockList* copy,
                                  std::int32_t* extraBefore, std::int32_t* extraAfter) {
    const std::uint32_t oldTotal = top_.TotalLength();
    if (start > oldTotal) start = oldTotal;
    length = std::min(length, oldTotal - start);
    const std::uint32_t newLength = text_->Length() + length - oldTotal;
    // A list that does not match the text it came with is not trusted.
    if (!copy || copy->TotalLength() != newLength || top_.SplitAt(start) < 0) {
        delete copy;
        top_.MergeAdjacent(0, top_.Count());
        // As in Replace: fails only when no block would be left.
        static_cast<void>(InsertText(start, length, newLength, extraBefore, extraAfter));
        return;
    }
    std::int32_t after = static_cast<std::int32_t>(top_.ListRangeEnd(start + length));
    top_.RemoveSpanImpl(start, length, false, false);
    if (start == top_.TotalLength()) {
        // The empty block for further typing at the text end, at whatever
        // depth it stands, gives way to the inserted blocks.
        cBlockList* list = &top_;
        while (list && list->Count() > 0) {
            const std::int32_t last = list->Count() - 1;
            if (list->EntryLength(last) == 0) {
                if (list == &top_ || last > 0) list->Remove(last, 1);
                break;
            }
            list = list->Entry(last).children;
        }
    }
    std::int32_t k = 0;
    while (k < top_.Count() && top_.EntryStart(k) < start)
        ++k;
    const std::int32_t n = copy->Count();
    for (std::int32_t i = 0; i < n; ++i) {
        cBlockEntry c = copy->Entry(i);
        c.end += start;
        top_.Insert(k + i, &c, 1); // room was reserved
    }
    copy->cDynArray::Remove(0, n);
    delete copy;
    top_.ShiftFrom(k + n, static_cast<std::int32_t>(newLength));
    // Only the two seams join: the pasted entries keep the shape they had
    // where they were copied, so the page writes back as it was read.
    top_.JoinAtSeam(k + n);
    top_.JoinAtSeam(k);
    // Both seams must fall after marks; a block cut mid-paragraph takes in
    // the rest of that paragraph.
    after += FixLeafBefore(start + newLength);
    const std::int32_t before = FixLeafBefore(start);
    // The last pasted entries keep their shape unless trimming exposed a seam.
    DropTrailingEmpty(false);
    if (extraBefore) *extraBefore = before;
    if (extraAfter) *extraAfter = after;
}

ResultCode cParagraphTree::CopyBlocks(std::uint32_t start, std::uint32_t length,
                                      cBlockList** out) const {
    *out = nullptr;
    const std::uint32_t total = text_->Length();
    if (length == 0 || start >= total) return kNoErr;
    length = std::min(length, total - start);
    if (text_->FindNextMark(start, length) < 0 &&
        !(IsParagraphStart(start) && start + length == total))
        return kNoErr;
    return top_.CopyRange(start, length, out);
}

void cParagraphTree::GetParagraphRange(const cBlockFormat& record, cTextRange* range) const {
    const std::uint32_t total = text_->Length();
    std::uint32_t start = std::min(range->start.offset, total);
    std::uint32_t end = std::min(std::max(range->end.offset, start), total);
    start -= text_->ParagraphStart(start);
    if (!(end > range->start.offset && end > 0 && IsTextMark(text_->ByteAt(end - 1))) &&
        end < total)
        end += text_->ParagraphEnd(end);
    if (record.code == kFormatLevel) {
        auto* self = const_cast<cParagraphTree*>(this);
        cBlockEntry leaf;
        cBlockPath path;
        InitBlockPath(&path);
        if (self->top_.FindInnermost(start, false, &leaf, &path, nullptr) &&
            leaf.kind == kBlockListItem &&
            (path.containerKind == kBlockNumberedList || path.containerKind == kBlockBulletList))
            start = path.start;
        InitBlockPath(&path);
        if (end > start && self->top_.FindInnermost(end, true, &leaf, &path, nullptr) &&
            leaf.kind == kBlockListItem &&
            (path.containerKind == kBlockNumberedList || path.containerKind == kBlockBulletList))
            end = std::max(end, leaf.end);
    }
    range->start.offset = start;
    range->start.side = 0;
    range->end.offset = end;
}

bool cParagraphTree::HasBlockAttrs(const cTextRange& range) {
    if (range.end.offset <= range.start.offset) return false;
    cBlockEntry e;
    if (!FindBlock(range.end.offset, true, &e, nullptr, nullptr)) return false;
    return e.attrs != nullptr;
}

std::int32_t cParagraphTree::GetBlockSpacing(std::uint32_t start, std::uint32_t end,
                                             unsigned char mark) const {
    if (mark == kMarkParagraph) return end > start + 1 ? 12 : 0;
    if (mark == kMarkBareLineEnd) return 0;
    const std::uint32_t total = text_->Length();
    const bool boundary = end != total || (end > start && top_.Count() > 0 &&
                                           top_.EntryStart(top_.Count() - 1) == end);
    if (!boundary) return 0;
    const cBlockList* list = &top_;
    std::uint32_t base = 0;
    int depth = 0;
    while (list && list->Count() > 0) {
        const std::int32_t i = list->IndexOf(start > base ? start - base : 0, false);
        const std::uint32_t s = base + list->EntryStart(i);
        const std::uint32_t e = base + list->EntryEnd(i);
        const cBlockEntry& a = list->Entry(i);
        if (e != end || e - s == 1) {
            if (!a.children) return 0;
            list = a.children;
            base = s;
            ++depth;
            continue;
        }
        if (i + 1 >= list->Count()) return 0;
        const cBlockEntry& b = list->Entry(i + 1);
        if (!(list->EntryLength(i + 1) > 1 || i + 1 == list->Count() - 1)) return 0;
        const bool aPara = IsParagraphKind(a.kind) && a.kind != kBlockContinuation;
        const bool bPara = IsParagraphKind(b.kind) && b.kind != kBlockContinuation;
        if (aPara && bPara && a.kind == b.kind && (a.alignment == kParaAlignCenterTag || b.alignment == kParaAlignCenterTag))
            return 0;
        if (bPara) return 12;
        if (depth == 0 && (IsListKind(a.kind) || IsListKind(b.kind))) return 12;
        return 0;
    }
    return 0;
}

std::int32_t cParagraphTree::ListItemNumber(std::uint32_t offset) const {
    cBlockEntry leaf;
    cBlockPath path;
    InitBlockPath(&path);
    if (!const_cast<cBlockList&>(top_).FindInnermost(offset, false, &leaf, &path, nullptr))
        return 0;
    if (leaf.kind != kBlockListItem || !path.list) return 0;
    std::int32_t number = 0;
    for (std::int32_t i = 0; i <= path.index; ++i)
        if (path.list->Entry(i).kind == kBlockListItem) ++number;
    return number;
}

ResultCode cParagraphTree::Reset(const cBlockList* list) {
    cBlockList* copy = list && list->Count() > 0 ? list->Clone() : NewList(top_.DefaultKind());
    if (!copy) return kMemFullErr;
    if (copy->Count() == 0) {
        cBlockEntry e;
        InitBlockEntry(&e, top_.DefaultKind());
        if (copy->AppendEntry(e) != kNoErr) {
            delete copy;
            return kMemFullErr;
        }
    }
    // The new blocks are whole before the old ones go: a failure above
    // leaves the tree as it was.
    top_.TakeEntries(*copy);
    delete copy;
    return kNoErr;
}

namespace {

bool CheckLeaves(const cBlockList& list, std::uint32_t base, const cTextBuffer& text, int* empties,
                 const char** why) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cBlockEntry& e = list.Entry(i);
        const std::uint32_t s = base + list.EntryStart(i);
        const std::uint32_t end = base + list.EntryEnd(i);
        if (e.children) {
            if (!CheckLeaves(*e.children, s, text, empties, why)) return false;
            continue;
        }
        if (end == s &&
            (s != text.Length() || ++*empties > 1 || (s > 0 && !IsTextMark(text.ByteAt(s - 1))))) {
            if (why) *why = "empty block not standing alone after the last mark";
            return false;
        }
        if (end != text.Length() && (end == 0 || !IsTextMark(text.ByteAt(end - 1)))) {
            if (why) *why = "block does not end after a mark";
            return false;
        }
    }
    return true;
}

} // namespace

bool cParagraphTree::CheckInvariants(bool merged, const char** why) const {
    if (top_.Count() == 0) {
        if (why) *why = "empty top list";
        return false;
    }
    if (top_.TotalLength() != text_->Length()) {
        if (why) *why = "top list does not end at the text length";
        return false;
    }
    if (!top_.CheckShape(merged, why)) return false;
    int empties = 0;
    return CheckLeaves(top_, 0, *text_, &empties, why);
}

namespace {

// Where an offset of the text before a one-pass edit lands after it: an end
// moves by the growth of every span that begins before it.
class cSpanShift {
  public:
    cSpanShift(const cSpanEdit* edits, std::int32_t count) : edits_(edits), count_(count) {}
    std::uint32_t Map(std::uint32_t end) const {
        const auto before = static_cast<std::int32_t>(
            std::lower_bound(edits_, edits_ + count_, end,
                             [](const cSpanEdit& e, std::uint32_t at) { return e.offset < at; }) -
            edits_);
        // The walk asks in text order, so the growth is carried along
        // rather than summed again for every block.
        while (cursor_ < before) growth_ += edits_[cursor_++].Delta();
        while (cursor_ > before) growth_ -= edits_[--cursor_].Delta();
        return static_cast<std::uint32_t>(end + growth_);
    }

  private:
    const cSpanEdit* edits_;
    std::int32_t count_;
    mutable std::int32_t cursor_ = 0;
    mutable std::int64_t growth_ = 0;
};

void ShiftEnds(cBlockList& list, std::uint32_t base, const cSpanShift& shift) {
    const std::uint32_t newBase = shift.Map(base);
    std::uint32_t start = 0;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const std::uint32_t end = list.EntryEnd(i);
        if (cBlockList* children = list.Entry(i).children) ShiftEnds(*children, base + start, shift);
        list.SetEntry(i, shift.Map(base + end) - newBase);
        start = end;
    }
}

}  // namespace

bool cParagraphTree::CanShiftSpans(const cSpanEdit* edits, std::int32_t count) const {
    const std::uint32_t total = text_->Length();
    for (std::int32_t n = 0; n < count; ++n) {
        const cSpanEdit& edit = edits[n];
        std::uint32_t start = edit.offset;
        std::uint32_t end = edit.offset + edit.oldLength;
        if (end > total || start >= total) return false;
        for (const cBlockList* list = &top_; list && list->Count() > 0;) {
            const std::int32_t i = list->IndexOf(start, false);
            const std::uint32_t s = list->EntryStart(i);
            const std::uint32_t e = list->EntryEnd(i);
            // A span may reach the end of the last block only (the end of a
            // text without a closing mark), and never take a block whole.
            if (s > start || end > e || (end == e && (i + 1 < list->Count() || start == s))) return false;
            if (s == start && i > 0 && list->EntryLength(i - 1) == 0) return false;
            list = list->Entry(i).children;
            start -= s;
            end -= s;
        }
        // A leaf that does not end after a mark would be mended by the edit.
        cBlockEntry leaf;
        if (edit.offset > 0 &&
            const_cast<cBlockList&>(top_).FindInnermost(edit.offset, true, &leaf, nullptr, nullptr) &&
            leaf.end < total && leaf.end > 0 && !IsTextMark(text_->ByteAt(leaf.end - 1)))
            return false;
    }
    return true;
}

void cParagraphTree::ShiftSpans(const cSpanEdit* edits, std::int32_t count) {
    const cSpanShift shift(edits, count);
    ShiftEnds(top_, 0, shift);
    top_.MergeAroundSpans(edits, count);
    DropTrailingEmpty();
}
