#include "engine/paragraph_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/text_buffer.h"
#include "toolbox/memory.h"

namespace {

std::int32_t gTabWidth = 30;

cBlockList* NewList(std::int8_t kind) {
    if (!AllocationAllowed()) return nullptr;
    return new (std::nothrow) cBlockList(kind);
}

// A duplicate of the attributes, or null; *ok is false when memory ran out.
cAttrList* DuplicateAttrs(const cAttrList* attrs, bool* ok) {
    *ok = true;
    if (!attrs) return nullptr;
    if (!AllocationAllowed()) {
        *ok = false;
        return nullptr;
    }
    auto* copy = new (std::nothrow) cAttrList();
    if (!copy || attrs->CopyFrom(*copy) != kNoErr) {
        delete copy;
        *ok = false;
        return nullptr;
    }
    return copy;
}

void FreeEntryParts(cBlockEntry& e) {
    delete e.children;
    delete e.attrs;
    e.children = nullptr;
    e.attrs = nullptr;
}

void MergeDeep(cBlockList& list) {
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (list.Entry(i).children) MergeDeep(*list.Entry(i).children);
    list.MergeAdjacent(0, list.Count());
}

} // namespace

void InitBlockEntry(cBlockEntry* entry, std::int8_t kind) {
    entry->end = 0;
    entry->kind = kind;
    entry->level = 0;
    entry->listType = 0;
    entry->alignment = 0;
    entry->children = nullptr;
    entry->attrs = nullptr;
}

void InitBlockPath(cBlockPath* path) {
    path->depth = 0;
    path->containerKind = kNoContainer;
    path->list = nullptr;
    path->index = -1;
    path->start = 0;
}

void InitBlockFormat(cBlockFormat* record, std::uint8_t code) {
    record->code = code;
    record->kind = 0;
    record->containerKind = 0;
    record->listType = 0;
    record->alignment = 0;
    record->raise = 0;
}

void SetBlockFormatKind(cBlockFormat* record, std::int8_t kind) {
    record->kind = kind;
    if (kind == kBlockTerm || kind == kBlockDefinition)
        record->containerKind = kBlockDefinitionList;
}

bool BlockEntriesEqual(const cBlockEntry& a, const cBlockEntry& b) {
    if (a.kind != b.kind || a.level != b.level || a.alignment != b.alignment) return false;
    if ((a.kind == kBlockNumberedList || a.kind == kBlockBulletList || a.kind == kBlockListItem) &&
        a.listType != b.listType)
        return false;
    if (!a.attrs && !b.attrs) return true;
    if (!a.attrs || !b.attrs) return false;
    return a.attrs->Equals(b.attrs);
}

void ApplyBlockChange(cBlockEntry* entry, const cBlockFormat& record) {
    switch (record.code) {
    case kFormatKind:
        if (entry->kind != record.kind) {
            delete entry->attrs;
            entry->attrs = nullptr;
        }
        entry->kind = record.kind;
        break;
    case kFormatAlignment:
        entry->alignment = record.alignment;
        break;
    case kFormatLevel:
        if (record.raise) {
            if (entry->level < 255) ++entry->level;
        } else if (entry->level > 0) {
            --entry->level;
        }
        break;
    default:
        break;
    }
}

void GetBlockIndent(const cBlockEntry& entry, std::int32_t* leftIndent, std::int32_t* levelIndent,
                    std::int32_t listDepth) {
    std::int32_t depth = listDepth - (entry.kind == kBlockTerm ? 1 : 0);
    if (depth < 0) depth = 0;
    *levelIndent = 43 * entry.level;
    *leftIndent = 43 * depth + *levelIndent;
}

void SetTabWidth(std::int32_t pixels) {
    gTabWidth = pixels > 0 ? pixels : 30;
}

std::int32_t GetTabWidth() {
    return gTabWidth;
}

float NextTabStop(float x) {
    const auto whole = static_cast<std::int64_t>(x < 0 ? 0 : x);
    const std::int64_t next = (whole / gTabWidth + 1) * gTabWidth;
    return static_cast<float>(next) - x;
}

// cBlockList

cBlockList::cBlockList(std::int8_t defaultKind)
    : cOffsetArray(sizeof(cBlockEntry), 4), defaultKind_(defaultKind) {}

cBlockList::~cBlockList() {
    for (std::int32_t i = 0; i < Count(); ++i)
        FreeEntryParts(Entry(i));
}

ResultCode cBlockList::AppendEntry(const cBlockEntry& entry) {
    return Insert(-1, &entry, 1) ? kNoErr : kMemFullErr;
}

std::int32_t cBlockList::Remove(std::int32_t index, std::int32_t n) {
    if (index < 0 || n <= 0 || index >= Count()) return Count();
    n = std::min(n, Count() - index);
    for (std::int32_t i = index; i < index + n; ++i)
        FreeEntryParts(Entry(i));
    return cDynArray::Remove(index, n);
}

bool cBlockList::FindInnermost(std::uint32_t offset, bool side, cBlockEntry* entry,
                               cBlockPath* path, bool* atStart, std::uint32_t base,
                               std::uint8_t depth, std::uint8_t containerKind) {
    if (Count() == 0) return false;
    const std::int32_t i = IndexOf(offset, side);
    const std::uint32_t s = EntryStart(i);
    cBlockEntry& e = Entry(i);
    if (e.children && e.children->Count() > 0) {
        const std::uint8_t inner =
            IsListKind(e.kind) ? static_cast<std::uint8_t>(e.kind) : containerKind;
        return e.children->FindInnermost(offset - std::min(offset, s), side, entry, path, atStart,
                                         base + s, static_cast<std::uint8_t>(depth + 1), inner);
    }
    if (entry) {
        *entry = e;
        entry->end = base + e.end;
    }
    if (path) {
        path->depth = depth;
        path->containerKind = containerKind;
        path->list = this;
        path->index = i;
        path->start = base + s;
    }
    if (atStart) *atStart = offset == s;
    return true;
}

ResultCode cBlockList::CopyRange(std::uint32_t start, std::uint32_t length,
                                 cBlockList** out) const {
    *out = nullptr;
    cBlockList* copy = NewList(defaultKind_);
    if (!copy) return kMemFullErr;
    const std::uint32_t end = start + length;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const std::uint32_t s = EntryStart(i);
        const std::uint32_t e = EntryEnd(i);
        if (e <= start || s >= end) continue;
        const cBlockEntry& src = Entry(i);
        const std::uint32_t from = std::max(s, start);
        const std::uint32_t to = std::min(e, end);
        cBlockEntry c = src;
        c.children = nullptr;
        c.end = to - start;
        bool ok = true;
        c.attrs = DuplicateAttrs(src.attrs, &ok);
        if (ok && src.children &&
            src.children->CopyRange(from - s, to - from, &c.children) != kNoErr)
            ok = false;
        if (src.kind == kBlockListItem && from > s) c.kind = kBlockContinuation;
        if (!ok || copy->AppendEntry(c) != kNoErr) {
            FreeEntryParts(c);
            delete copy;
            return kMemFullErr;
        }
    }
    *out = copy;
    return kNoErr;
}

void cBlockList::TakeEntries(cBlockList& other) {
    Remove(0, Count());
    AdoptStorage(other);
}

cBlockList* cBlockList::Clone() const {
    cBlockList* copy = NewList(defaultKind_);
    if (!copy || copy->Reserve(Count()) != kNoErr) {
        delete copy;
        return nullptr;
    }
    for (std::int32_t i = 0; i < Count(); ++i) {
        const cBlockEntry& src = Entry(i);
        cBlockEntry c = src;
        bool ok = true;
        c.attrs = DuplicateAttrs(src.attrs, &ok);
        c.children = nullptr;
        if (ok && src.children && !(c.children = src.children->Clone())) ok = false;
        if (!ok || copy->AppendEntry(c) != kNoErr) {
            FreeEntryParts(c);
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

namespace {

// An empty entry that continues `last`: same format, no attributes, and the
// same down its chain of last children.
bool EmptyContinuation(const cBlockEntry& last, cBlockEntry* out) {
    InitBlockEntry(out, last.kind);
    out->level = last.level;
    out->listType = last.listType;
    out->alignment = last.alignment;
    if (!last.children) return true;
    out->children = NewList(last.children->DefaultKind());
    if (!out->children) return false;
    cBlockEntry child;
    if (last.children->Count() > 0) {
        if (!EmptyContinuation(last.children->Entry(last.children->Count() - 1), &child)) {
            FreeEntryParts(*out);
            return false;
        }
    } else {
        InitBlockEntry(&child, last.children->DefaultKind());
    }
    if (out->children->AppendEntry(child) != kNoErr) {
        FreeEntryParts(child);
        FreeEntryParts(*out);
        return false;
    }
    return true;
}

} // namespace

void cBlockList::AppendParagraph() {
    // An empty last block anywhere down the chain of last entries already
    // stands for the new paragraph.
    for (const cBlockList* list = this; list && list->Count() > 0;
         list = list->Entry(list->Count() - 1).children)
        if (list->EntryLength(list->Count() - 1) == 0) return;
    cBlockEntry e;
    if (Count() > 0) {
        if (!EmptyContinuation(Entry(Count() - 1), &e)) return;
    } else {
        InitBlockEntry(&e, defaultKind_);
    }
    e.end = TotalLength();
    if (AppendEntry(e) != kNoErr) FreeEntryParts(e);
}

bool cBlockList::ShouldJoin(std::int32_t left) const {
    const cBlockEntry& l = Entry(left);
    const cBlockEntry& r = Entry(left + 1);
    if ((l.children != nullptr) != (r.children != nullptr)) return false;
    if (r.kind == kBlockContinuation && l.kind == kBlockListItem && !l.children) return true;
    if (l.kind == kBlockListItem || l.kind == kBlockRawTag) return false;
    if (!BlockEntriesEqual(l, r)) return false;
    if (!l.children) return true;
    // Containers: only the right one's leading non-items move over.
    return r.children->Count() == 0 || !IsListItemKind(r.children->Entry(0).kind);
}

void cBlockList::JoinPair(std::int32_t left) {
    cBlockEntry& l = Entry(left);
    cBlockEntry& r = Entry(left + 1);
    if (!l.children) {
        l.end = r.end;
        Remove(left + 1, 1);
        return;
    }
    cBlockList* from = r.children;
    cBlockList* to = l.children;
    std::int32_t k = 0;
    while (k < from->Count() && !IsListItemKind(from->Entry(k).kind))
        ++k;
    if (k > 0 && to->Reserve(k) != kNoErr) return; // stays unmerged, still sound
    const std::uint32_t moved = k > 0 ? from->EntryEnd(k - 1) : 0;
    const std::uint32_t base = to->TotalLength();
    const std::int32_t seam = to->Count();
    for (std::int32_t i = 0; i < k; ++i) {
        cBlockEntry c = from->Entry(i);
        c.end += base;
        to->Insert(-1, &c, 1);
    }
    if (k > 0) from->cDynArray::Remove(0, k);
    from->ShiftFrom(0, -static_cast<std::int32_t>(moved));
    Entry(left).end += moved;
    if (seam > 0 && k > 0) to->MergeAdjacent(seam, seam);
    if (Entry(left).end >= Entry(left + 1).end) Remove(left + 1, 1);
}

void cBlockList::MergeAdjacent(std::int32_t first, std::int32_t last) {
    std::int32_t i = std::max(first - 1, 0);
    std::int32_t hi = last + 1;
    while (i + 1 < Count() && i < hi) {
        if (!ShouldJoin(i)) {
            ++i;
            continue;
        }
        const std::int32_t before = Count();
        JoinPair(i);
        if (Count() == before)
            ++i;
        else
            --hi;
    }
}

std::uint32_t cBlockList::ListRangeEnd(std::uint32_t offset) const {
    if (Count() == 0) return 0;
    const std::int32_t i = IndexOf(offset, false);
    const std::uint32_t s = EntryStart(i);
    const std::uint32_t e = EntryEnd(i);
    const cBlockEntry& entry = Entry(i);
    if (entry.kind == kBlockNumberedList) return e > offset ? e - offset : 0;
    if (entry.children && offset >= s) return entry.children->ListRangeEnd(offset - s);
    return 0;
}

void cBlockList::RemoveSpan(std::uint32_t start, std::uint32_t length, bool keepFirst) {
    RemoveSpanImpl(start, length, keepFirst, true);
}

void cBlockList::RemoveSpanImpl(std::uint32_t start, std::uint32_t length, bool keepFirst,
                                bool merge) {
    if (length == 0 || Count() == 0) return;
    const std::uint32_t end = start + length;
    bool kept = !keepFirst;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const std::uint32_t s = EntryStart(i);
        const std::uint32_t e = EntryEnd(i);
        if (s < start && start < e) kept = true; // that block survives; no empty one needed
    }
    // One pass, no allocation: `origStart` follows the entries' old bounds
    // while the ends already written are the new ones.
    std::uint32_t origStart = 0;
    std::uint32_t running = 0;
    std::int32_t i = 0;
    while (i < Count()) {
        const std::uint32_t s = origStart;
        const std::uint32_t e = EndAt(i);
        origStart = e;
        std::uint32_t len = e - s;
        const bool covered = s >= start && e <= end && s != end;
        if (covered) {
            if (kept) {
                Remove(i, 1);
                continue;
            }
            kept = true;
            if (Entry(i).children) Entry(i).children->RemoveSpanImpl(0, len, true, merge);
            len = 0;
        } else {
            const std::uint32_t from = std::max(s, start);
            const std::uint32_t to = std::min(e, end);
            if (from < to) {
                len -= to - from;
                if (Entry(i).children)
                    Entry(i).children->RemoveSpanImpl(from - s, to - from, false, merge);
            }
        }
        running += len;
        SetEntry(i, running);
        ++i;
    }
    if (!merge) return;
    std::int32_t k = 0;
    while (k < Count() && EntryEnd(k) < start)
        ++k;
    MergeAdjacent(k, k + 1);
}

void cBlockList::AddLength(std::uint32_t offset, std::uint32_t n, bool preferPrevious) {
    if (Count() == 0 || n == 0) return;
    std::int32_t i = IndexOf(offset, preferPrevious);
    // Of several blocks beginning at the offset, the first (empty ones are
    // passed over by the search).
    if (!preferPrevious)
        while (i > 0 && EntryStart(i - 1) == offset && EntryLength(i - 1) == 0)
            --i;
    const std::uint32_t s = EntryStart(i);
    AddToEntry(i, static_cast<std::int32_t>(n));
    ShiftFrom(i + 1, static_cast<std::int32_t>(n));
    cBlockEntry& e = Entry(i);
    if (e.children) e.children->AddLength(offset > s ? offset - s : 0, n, preferPrevious);
}

ResultCode cBlockList::SplitEntry(std::int32_t index, std::uint32_t offsetInside) {
    const std::uint32_t len = EntryLength(index);
    if (offsetInside == 0 || offsetInside >= len) return kNoErr;
    if (Reserve(1) != kNoErr) return kMemFullErr;
    cBlockList* firstChildren = nullptr;
    if (Entry(index).children) {
        cBlockList* kids = Entry(index).children;
        const std::int32_t k = kids->SplitAt(offsetInside);
        if (k < 0) return kMemFullErr;
        firstChildren = NewList(kids->DefaultKind());
        if (!firstChildren || firstChildren->Reserve(k) != kNoErr) {
            delete firstChildren;
            kids->MergeAdjacent(k, k);
            return kMemFullErr;
        }
        for (std::int32_t i = 0; i < k; ++i)
            firstChildren->Insert(-1, &kids->Entry(i), 1);
        kids->cDynArray::Remove(0, k);
        kids->ShiftFrom(0, -static_cast<std::int32_t>(offsetInside));
    }
    cBlockEntry first = Entry(index);
    first.end = EntryStart(index) + offsetInside;
    first.children = firstChildren;
    first.attrs = nullptr;
    if (Entry(index).kind == kBlockListItem) Entry(index).kind = kBlockContinuation;
    Insert(index, &first, 1);
    return kNoErr;
}

std::int32_t cBlockList::SplitAt(std::uint32_t offset) {
    if (offset == 0) return 0;
    if (offset >= TotalLength()) return Count();
    const std::int32_t i = BinarySearch(offset);
    const std::uint32_t s = EntryStart(i);
    if (s == offset) return i;
    if (SplitEntry(i, offset - s) != kNoErr) return -1;
    return i + 1;
}

ResultCode cBlockList::SplitAtRange(std::uint32_t start, std::uint32_t end) {
    if (SplitAt(start) < 0) return kMemFullErr;
    if (SplitAt(end) < 0) return kMemFullErr;
    return kNoErr;
}

bool cBlockList::CheckShape(bool merged, const char** why) const {
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    for (std::int32_t i = 0; i < Count(); ++i) {
        const cBlockEntry& e = Entry(i);
        if (i > 0 && EntryEnd(i) < EntryEnd(i - 1)) return fail("entry ends descend");
        if (e.kind == kBlockQuoteLevel || e.kind < 0 || e.kind > kBlockDefinition)
            return fail("bad kind");
        if (IsListKind(e.kind) != (e.children != nullptr))
            return fail("list kind without children or leaf with");
        if (e.children) {
            if (e.children->Count() == 0) return fail("container with an empty child list");
            if (e.children->TotalLength() != EntryLength(i))
                return fail("children do not cover their container");
            if (!e.children->CheckShape(merged, why)) return false;
        }
        if (merged && i + 1 < Count() && ShouldJoin(i)) return fail("mergeable neighbours");
    }
    return true;
}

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

void cParagraphTree::DropTrailingEmpty() {
    const std::uint32_t total = text_->Length();
    // After a mark one empty block may stand for the next paragraph; never
    // more than one, and none when the text does not end with a mark.
    bool keepOne = total == 0 || IsTextMark(text_->ByteAt(total - 1));
    TrimTrailingEmpties(top_, &keepOne, true);
    top_.MergeAdjacent(top_.Count() - 1, top_.Count() - 1);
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
    top_.MergeAdjacent(k, k + n - 1);
    // Both seams must fall after marks; a block cut mid-paragraph takes in
    // the rest of that paragraph.
    after += FixLeafBefore(start + newLength);
    const std::int32_t before = FixLeafBefore(start);
    DropTrailingEmpty();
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

namespace {

// Level changes. Outside lists a level is a blockquote depth; inside lists
// raising nests the covered items one list deeper and lowering lifts nested
// lists one level out, so that the items of an outermost list keep their
// place.

// Entries first..last of the list go into a new container of the kind.
ResultCode WrapEntries(cBlockList& list, std::int32_t first, std::int32_t last, std::int8_t kind,
                       std::uint8_t listType, std::uint8_t level) {
    cBlockList* inner = NewList(kBlockListItem);
    if (!inner || inner->Reserve(last - first + 1) != kNoErr) {
        delete inner;
        return kMemFullErr;
    }
    const std::uint32_t base = list.EntryStart(first);
    for (std::int32_t i = first; i <= last; ++i) {
        cBlockEntry c = list.Entry(i);
        c.end -= base;
        inner->Insert(-1, &c, 1);
    }
    cBlockEntry wrapper;
    InitBlockEntry(&wrapper, kind);
    wrapper.listType = listType;
    wrapper.level = level;
    wrapper.end = list.EntryEnd(last);
    wrapper.children = inner;
    list.cDynArray::Remove(first, last - first + 1);
    list.Insert(first, &wrapper, 1); // room: one entry was just freed
    return kNoErr;
}

// Replaces the container at index by its children; the number of entries
// now in its place.
std::int32_t LiftChildren(cBlockList& list, std::int32_t index) {
    cBlockEntry& e = list.Entry(index);
    cBlockList* kids = e.children;
    const std::int32_t n = kids->Count();
    if (list.Reserve(n) != kNoErr) return -1;
    const std::uint32_t base = list.EntryStart(index);
    delete list.Entry(index).attrs;
    list.cDynArray::Remove(index, 1);
    for (std::int32_t k = 0; k < n; ++k) {
        cBlockEntry c = kids->Entry(k);
        c.end += base;
        list.Insert(index + k, &c, 1);
    }
    kids->cDynArray::Remove(0, n);
    delete kids;
    return n;
}

// An outermost list the range covers whole comes apart: its items stay in a
// list of its kind, nested lists inside it move one level out and its
// paragraphs leave the list. Returns the entries now in its place.
std::int32_t TakeApart(cBlockList& top, std::int32_t index) {
    cBlockList* kids = top.Entry(index).children;
    for (std::int32_t k = 0; k < kids->Count();) {
        if (kids->Entry(k).children) {
            if (LiftChildren(*kids, k) < 0) return -1;
            continue; // what was lifted may hold lists of its own
        }
        ++k;
    }
    auto stays = [](const cBlockEntry& c) {
        return IsListItemKind(c.kind) || c.kind == kBlockContinuation;
    };
    // The pieces: each run of items a list, each paragraph an entry of its own.
    std::int32_t pieces = 0;
    std::int32_t lists = 0;
    for (std::int32_t k = 0; k < kids->Count(); ++k) {
        const bool item = stays(kids->Entry(k));
        if (!item || k == 0 || !stays(kids->Entry(k - 1))) {
            ++pieces;
            if (item) ++lists;
        }
    }
    if (lists == 1 && pieces == 1) return 1; // only items: the list stays as it is
    // Everything is allocated before the first change.
    cDynArray made(sizeof(cBlockList*), lists);
    if (made.Reserve(lists) != kNoErr || top.Reserve(pieces) != kNoErr) return -1;
    for (std::int32_t n = 0; n < lists; ++n) {
        cBlockList* list = NewList(kBlockListItem);
        if (!list || list->Reserve(kids->Count()) != kNoErr || !made.Insert(-1, &list, 1)) {
            delete list;
            for (std::int32_t m = 0; m < made.Count(); ++m)
                delete *static_cast<cBlockList**>(made.At(m));
            return -1;
        }
    }
    const cBlockEntry owner = top.Entry(index);
    const std::uint32_t start = top.EntryStart(index);
    std::int32_t at = index + 1;
    std::int32_t used = 0;
    cBlockList* current = nullptr;
    std::uint32_t listStart = 0;
    auto closeList = [&](std::uint32_t end) {
        if (!current) return;
        cBlockEntry list = owner;
        list.attrs = nullptr;
        list.children = current;
        list.end = end;
        top.Insert(at++, &list, 1);
        current = nullptr;
    };
    for (std::int32_t k = 0; k < kids->Count(); ++k) {
        cBlockEntry c = kids->Entry(k);
        const std::uint32_t childStart = start + kids->EntryStart(k);
        if (stays(c)) {
            if (!current) {
                current = *static_cast<cBlockList**>(made.At(used++));
                listStart = childStart;
            }
            c.end = start + c.end - listStart;
            current->Insert(-1, &c, 1);
        } else {
            closeList(childStart);
            c.end += start;
            c.level = owner.level;
            top.Insert(at++, &c, 1);
        }
    }
    closeList(start + kids->TotalLength());
    kids->cDynArray::Remove(0, kids->Count());
    top.Remove(index, 1); // frees the emptied child list and the attributes
    return pieces;
}

ResultCode ChangeLevel(cBlockList& list, int depth, std::uint32_t from, std::uint32_t to,
                       bool raise, std::int8_t parentKind, std::uint8_t parentType) {
    if (depth > 0 && (list.SplitAt(from) < 0 || list.SplitAt(to) < 0)) return kMemFullErr;
    std::int32_t i = 0;
    while (i < list.Count()) {
        const std::uint32_t s = list.EntryStart(i);
        const std::uint32_t e = list.EntryEnd(i);
        if (e <= from || s >= to) {
            ++i;
            continue;
        }
        cBlockEntry& entry = list.Entry(i);
        const bool covered = s >= from && e <= to;
        if (depth > 0 && raise) {
            // Every overlapping entry is covered after the splits: nest them.
            std::int32_t j = i;
            while (j + 1 < list.Count() && list.EntryStart(j + 1) < to)
                ++j;
            return WrapEntries(list, i, j, parentKind, parentType, entry.level);
        }
        if (!entry.children) {
            if (depth == 0) {
                cBlockFormat record;
                InitBlockFormat(&record, kFormatLevel);
                record.raise = raise ? 1 : 0;
                ApplyBlockChange(&entry, record);
            }
            ++i;
            continue;
        }
        if (covered && raise) { // depth 0
            if (WrapEntries(list, i, i, entry.kind, entry.listType, entry.level) != kNoErr)
                return kMemFullErr;
            ++i;
            continue;
        }
        if (covered && !raise) {
            const std::int32_t n = depth == 0 ? TakeApart(list, i) : LiftChildren(list, i);
            if (n < 0) return kMemFullErr;
            i += n;
            continue;
        }
        const ResultCode r = ChangeLevel(*entry.children, depth + 1, from > s ? from - s : 0,
                                         std::min(to, e) - s, raise, entry.kind, entry.listType);
        if (r != kNoErr) return r;
        ++i;
    }
    return kNoErr;
}

// Kind and alignment changes. A leaf is split at the range's ends and
// changed; a container is changed as a whole only where the rule says so,
// and otherwise passes the change down to its children.

struct cFormatPass {
    const cTextBuffer* text;
    const cBlockFormat* record;
    std::uint32_t from, to; // absolute, whole paragraphs
};

std::int8_t ContainerKindFor(const cBlockFormat& record) {
    return static_cast<std::int8_t>(IsListKind(record.containerKind) ? int{record.containerKind}
                                                                     : int{kBlockBulletList});
}

// Appends the items of the record's kind that a leaf over [s, e) (absolute)
// turns into, ends relative to `origin`: one per paragraph for list items (a
// paragraph that is only a mark joins the item before), one for the whole
// span for terms and definitions.
ResultCode AppendItems(const cFormatPass& p, const cBlockEntry& leaf, std::uint32_t s,
                       std::uint32_t e, std::uint32_t origin, std::uint8_t level,
                       cBlockList* items) {
    const cBlockFormat& record = *p.record;
    auto add = [&](std::uint32_t end) {
        cBlockEntry item;
        InitBlockEntry(&item, record.kind);
        if (record.kind == kBlockListItem) item.listType = record.listType;
        item.level = level;
        item.alignment = leaf.alignment;
        item.end = end - origin;
        return items->AppendEntry(item);
    };
    if (record.kind != kBlockListItem || e == s) return add(e);
    for (std::uint32_t pos = s; pos < e;) {
        std::uint32_t next = pos + p.text->ParagraphEnd(pos);
        if (next > e || next == pos) next = e;
        if (next - pos == 1 && IsTextMark(p.text->ByteAt(pos)) && items->Count() > 0)
            items->SetEntry(items->Count() - 1, next - origin);
        else if (add(next) != kNoErr)
            return kMemFullErr;
        pos = next;
    }
    return kNoErr;
}

// Leaves first..last of the list become one container of the record's
// container kind and list type holding their items.
ResultCode WrapLeaves(cBlockList& list, std::int32_t first, std::int32_t last, std::uint32_t base,
                      const cFormatPass& p) {
    cBlockList* items = NewList(p.record->kind);
    if (!items) return kMemFullErr;
    const std::uint32_t origin = base + list.EntryStart(first);
    for (std::int32_t k = first; k <= last; ++k) {
        if (AppendItems(p, list.Entry(k), base + list.EntryStart(k), base + list.EntryEnd(k),
                        origin, 0, items) != kNoErr) {
            delete items;
            return kMemFullErr;
        }
    }
    cBlockEntry container;
    InitBlockEntry(&container, ContainerKindFor(*p.record));
    container.listType = p.record->listType;
    container.level = list.Entry(first).level;
    container.end = list.EntryEnd(last);
    container.children = items;
    list.Remove(first, last - first + 1);
    list.Insert(first, &container, 1); // room: at least one entry was just freed
    return kNoErr;
}

// A leaf inside a list of the right kind becomes items of that list in its
// place; the number of entries now there, or -1 on -108.
std::int32_t LeafToItems(cBlockList& list, std::int32_t index, std::uint32_t base,
                         const cFormatPass& p) {
    cBlockEntry& leaf = list.Entry(index);
    const std::uint32_t s = list.EntryStart(index);
    cBlockList* items = NewList(p.record->kind);
    if (!items || AppendItems(p, leaf, base + s, base + list.EntryEnd(index), base, leaf.level,
                              items) != kNoErr) {
        delete items;
        return -1;
    }
    const std::int32_t n = items->Count();
    if (n == 1 && leaf.kind == p.record->kind) { // an item stays itself, attributes and all
        if (leaf.kind == kBlockListItem) leaf.listType = p.record->listType;
        delete items;
        return 1;
    }
    if (list.Reserve(n - 1) != kNoErr) {
        delete items;
        return -1;
    }
    list.Remove(index, 1);
    for (std::int32_t k = 0; k < n; ++k)
        list.Insert(index + k, &items->Entry(k), 1);
    items->cDynArray::Remove(0, n);
    delete items;
    return n;
}

// The entries of a list (absolute start `base`, held by a container of kind
// `owner`) that the range touches.
ResultCode FormatEntries(cBlockList& list, std::uint32_t base, int owner, const cFormatPass& p) {
    const cBlockFormat& record = *p.record;
    const bool toItems = record.code == kFormatKind && IsListItemKind(record.kind);
    const bool toParagraph = record.code == kFormatKind && !toItems;
    for (std::uint32_t at : {p.from, p.to}) {
        if (at <= base || at - base >= list.TotalLength()) continue;
        const std::uint32_t rel = at - base;
        const std::int32_t k = list.BinarySearch(rel);
        if (!list.Entry(k).children && list.SplitEntry(k, rel - list.EntryStart(k)) != kNoErr)
            return kMemFullErr;
    }
    std::int32_t i = 0;
    while (i < list.Count()) {
        const std::uint32_t s = base + list.EntryStart(i);
        const std::uint32_t e = base + list.EntryEnd(i);
        if (s >= p.to) break;
        if (e <= p.from) {
            ++i;
            continue;
        }
        cBlockEntry& entry = list.Entry(i);
        if (!entry.children) { // covered whole after the splits
            if (!toItems) {
                ApplyBlockChange(&entry, record);
                ++i;
            } else if (owner == ContainerKindFor(record)) {
                const std::int32_t n = LeafToItems(list, i, base, p);
                if (n < 0) return kMemFullErr;
                i += n;
            } else {
                // Neighbouring leaves at one level share a container.
                std::int32_t j = i;
                while (j + 1 < list.Count() && !list.Entry(j + 1).children &&
                       base + list.EntryStart(j + 1) < p.to &&
                       list.Entry(j + 1).level == entry.level)
                    ++j;
                if (WrapLeaves(list, i, j, base, p) != kNoErr) return kMemFullErr;
                ++i;
            }
            continue;
        }
        const bool covered = s >= p.from && e <= p.to;
        if (toParagraph && covered) {
            delete entry.children;
            entry.children = nullptr;
            entry.listType = 0;
            ApplyBlockChange(&entry, record);
            ++i;
            continue;
        }
        if (toItems && covered) {
            const std::int8_t kind = ContainerKindFor(record);
            if (entry.kind != kind) {
                delete entry.attrs;
                entry.attrs = nullptr;
            }
            entry.kind = kind;
            entry.listType = record.listType;
        }
        const ResultCode r = FormatEntries(*entry.children, s, entry.kind, p);
        if (r != kNoErr) return r;
        ++i;
    }
    return kNoErr;
}

} // namespace

ResultCode cParagraphTree::SetBlockFormat(std::uint32_t start, std::uint32_t length,
                                          const cBlockFormat& record, std::int32_t* extraAfter) {
    if (extraAfter) *extraAfter = 0;
    const std::uint32_t total = text_->Length();
    start = std::min(start, total);
    length = std::min(length, total - start);
    cTextRange range;
    range.start = {start, 0};
    range.end = {start + length, 1};
    GetParagraphRange(record, &range);
    std::uint32_t from = range.start.offset;
    std::uint32_t to = range.end.offset;
    if (record.code == kFormatKind || record.code == kFormatLevel) {
        if (extraAfter) *extraAfter = static_cast<std::int32_t>(top_.ListRangeEnd(to));
    }
    if (top_.Reserve(3) != kNoErr) return kMemFullErr;
    if (from == total && (total == 0 || IsTextMark(text_->ByteAt(total - 1)))) {
        top_.AppendParagraph();
        // The empty block that stands for the new paragraph: at the top, or
        // the last of a list that ends the text.
        cBlockList* list = &top_;
        while (list->EntryLength(list->Count() - 1) != 0) {
            list = list->Entry(list->Count() - 1).children;
            if (!list || list->Count() == 0) return kMemFullErr;
        }
        if (list != &top_) {
            cBlockEntry* leaf = &list->Entry(list->Count() - 1);
            while (leaf->children && leaf->children->Count() > 0)
                leaf = &leaf->children->Entry(leaf->children->Count() - 1);
            if (!leaf->children && !IsListKind(record.kind)) ApplyBlockChange(leaf, record);
            MergeDeep(top_);
            return kNoErr;
        }
    }
    if (record.code == kFormatLevel && from < to) {
        // Top-level paragraphs split at the range; lists are changed inside.
        for (std::uint32_t at : {from, to}) {
            const std::int32_t k = top_.IndexOf(at, false);
            if (k >= 0 && !top_.Entry(k).children && top_.SplitAt(at) < 0) {
                top_.MergeAdjacent(0, top_.Count());
                return kMemFullErr;
            }
        }
        const ResultCode r = ChangeLevel(top_, 0, from, to, record.raise != 0, 0, 0);
        MergeDeep(top_);
        return r;
    }
    const cFormatPass pass{text_, &record, from, to};
    if (from == to) {
        // The empty last paragraph.
        const std::int32_t last = top_.Count() - 1;
        if (top_.EntryLength(last) != 0) return kNoErr;
        cBlockEntry* e = &top_.Entry(last);
        if (record.code == kFormatKind && e->children) {
            // An empty copy of the list before it: a new kind takes the
            // paragraph out of the list.
            delete e->children;
            e->children = nullptr;
            e->listType = 0;
        }
        if (record.code == kFormatKind && IsListItemKind(record.kind)) {
            const ResultCode r = WrapLeaves(top_, last, last, 0, pass);
            MergeDeep(top_);
            return r;
        }
        if (record.code == kFormatAlignment)
            while (e->children && e->children->Count() > 0)
                e = &e->children->Entry(e->children->Count() - 1);
        ApplyBlockChange(e, record);
        MergeDeep(top_);
        return kNoErr;
    }
    const ResultCode r = FormatEntries(top_, 0, kNoContainer, pass);
    MergeDeep(top_);
    return r;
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

// cBlockBuilder

cBlockBuilder::cBlockBuilder(cParagraphTree& tree) {
    cBlockList& top = tree.Top();
    if (top.Count() > 0 && top.EntryLength(top.Count() - 1) == 0) top.Remove(top.Count() - 1, 1);
    stack_[0] = &top;
    depth_ = 1;
}

ResultCode cBlockBuilder::PushBlock(std::int8_t kind, cExtraAttrSource* holder) {
    if (kind == kBlockQuoteLevel) {
        if (level_ < 255) ++level_;
        return kNoErr;
    }
    cBlockList* list = stack_[depth_ - 1];
    if (IsListKind(kind) && depth_ >= kMaxDepth) {
        ++ignored_;
        return kNoErr;
    }
    cBlockEntry e;
    InitBlockEntry(&e, kind);
    e.end = list->TotalLength();
    e.level = level_;
    if (IsListKind(kind)) {
        e.children = NewList(kBlockListItem);
        if (!e.children) return kMemFullErr;
    }
    if (list->AppendEntry(e) != kNoErr) {
        delete e.children;
        return kMemFullErr;
    }
    if (holder) list->Entry(list->Count() - 1).attrs = holder->DetachExtraAttrs();
    if (e.children) stack_[depth_++] = e.children;
    return kNoErr;
}

ResultCode cBlockBuilder::PopBlock(std::int8_t kind, std::uint32_t length) {
    if (kind == kBlockQuoteLevel) {
        if (level_ > 0) --level_;
        return kNoErr;
    }
    if (IsListKind(kind)) {
        if (ignored_ > 0) {
            --ignored_;
            return kNoErr;
        }
        if (depth_ > 1) --depth_;
    }
    cBlockList* list = stack_[depth_ - 1];
    if (list->Count() == 0) return kNoErr;
    const std::int32_t last = list->Count() - 1;
    cBlockEntry& e = list->Entry(last);
    // A container covers exactly its children, whatever length is passed.
    if (e.children) length = e.children->TotalLength();
    list->AddToEntry(last, static_cast<std::int32_t>(length));
    if (list->EntryLength(last) < 1) list->Remove(last, 1);
    return kNoErr;
}

cBlockEntry* cBlockBuilder::CurrentEntry() {
    cBlockList* list = stack_[depth_ - 1];
    if (list->Count() > 0) return &list->Entry(list->Count() - 1);
    if (depth_ < 2) return nullptr;
    cBlockList* parent = stack_[depth_ - 2];
    return parent->Count() > 0 ? &parent->Entry(parent->Count() - 1) : nullptr;
}

cBlockEntry* cBlockBuilder::ParentEntry() {
    if (depth_ < 2) return nullptr;
    cBlockList* parent = stack_[depth_ - 2];
    return parent->Count() > 0 ? &parent->Entry(parent->Count() - 1) : nullptr;
}

void cBlockBuilder::SetAlign(std::uint8_t alignment) {
    if (cBlockEntry* e = CurrentEntry()) e->alignment = alignment;
}

void cBlockBuilder::SetListType(std::uint8_t type) {
    if (cBlockEntry* e = CurrentEntry(); e && IsListKind(e->kind)) e->listType = type;
}
