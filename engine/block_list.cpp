// cBlockList: the entries of one level of the paragraph tree, and the
// helpers on single entries.
#include "engine/paragraph_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/block_list_internal.h"
#include "engine/text_buffer.h"
#include "toolbox/memory.h"

using namespace paragraph_blocks;

namespace {

// Shared by all lists and kept above zero by SetTabWidth, because NextTabStop divides by it.
std::int32_t gTabWidth = 30;

} // namespace

namespace paragraph_blocks {

// Null stands both for a refused and for a failed allocation; callers turn either into their own
// out-of-memory result.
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

// Deleting the children runs their destructor, which frees the whole subtree. The pointers are
// cleared so that a second call on the same entry does nothing.
void FreeEntryParts(cBlockEntry& e) {
    delete e.children;
    delete e.attrs;
    e.children = nullptr;
    e.attrs = nullptr;
}

// Works from the bottom up: each child list is merged before its container is compared with its
// neighbours. Where two containers then join, JoinPair merges again at the seam between their
// children.
void MergeDeep(cBlockList& list) {
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (list.Entry(i).children) MergeDeep(*list.Entry(i).children);
    list.MergeAdjacent(0, list.Count());
}

} // namespace paragraph_blocks

// Overwrites the pointers without freeing them, so it is meant for a new entry, not for one that
// still owns children or attributes.
void InitBlockEntry(cBlockEntry* entry, std::int8_t kind) {
    entry->end = 0;
    entry->kind = kind;
    entry->level = 0;
    entry->listType = 0;
    entry->alignment = 0;
    entry->children = nullptr;
    entry->attrs = nullptr;
}

// A null list and index -1 mean that no block has been found; FindInnermost leaves the path
// untouched when its list is empty.
void InitBlockPath(cBlockPath* path) {
    path->depth = 0;
    path->containerKind = kNoContainer;
    path->list = nullptr;
    path->index = -1;
    path->start = 0;
}

void GetBlockIndent(const cBlockEntry& entry, std::int32_t* leftIndent, std::int32_t* levelIndent,
                    std::int32_t listDepth) {
    // A term stands one step left of its definition. At list depth 1 and level 1 a term gets a
    // left indent of 43 and a definition 86; the level's share is 43 for both.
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

// Entries own their children and attributes through plain pointers, so these are freed here while
// the entries can still be reached.
cBlockList::~cBlockList() {
    for (std::int32_t i = 0; i < Count(); ++i)
        FreeEntryParts(Entry(i));
}

// The entry is copied with its pointers: on success the list owns the children and attributes, on
// failure they still belong to the caller, who must free them.
ResultCode cBlockList::AppendEntry(const cBlockEntry& entry) {
    return Insert(-1, &entry, 1) ? kNoErr : kMemFullErr;
}

// Frees what the entries own before closing the gap. Code that has handed the children or
// attributes to another list must call cDynArray::Remove instead, or they would be deleted under
// their new owner. The ends of later entries are not adjusted.
std::int32_t cBlockList::Remove(std::int32_t index, std::int32_t n) {
    if (index < 0 || n <= 0 || index >= Count()) return Count();
    n = std::min(n, Count() - index);
    for (std::int32_t i = index; i < index + n; ++i)
        FreeEntryParts(Entry(i));
    return cDynArray::Remove(index, n);
}

// Goes down through containers to the leaf at the offset. The offset is made relative to each
// child list, while base adds up the starts passed on the way, so results are absolute: a leaf
// over 5..12 in a container starting at 20 is reported with start 25 and end 32.
bool cBlockList::FindInnermost(std::uint32_t offset, bool side, cBlockEntry* entry,
                               cBlockPath* path, bool* atStart, std::uint32_t base,
                               std::uint8_t depth, std::uint8_t containerKind) {
    if (Count() == 0) return false;
    const std::int32_t i = IndexOf(offset, side);
    const std::uint32_t s = EntryStart(i);
    cBlockEntry& e = Entry(i);
    if (e.children && e.children->Count() > 0) {
        // A container that is not a list kind passes on the kind it was given, so the path names
        // the nearest enclosing list.
        const std::uint8_t inner =
            IsListKind(e.kind) ? static_cast<std::uint8_t>(e.kind) : containerKind;
        return e.children->FindInnermost(offset - std::min(offset, s), side, entry, path, atStart,
                                         base + s, static_cast<std::uint8_t>(depth + 1), inner);
    }
    // The caller gets a shallow copy: its children and attributes still belong to the tree and
    // must not be freed.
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

// Copies the entries that overlap the range, clipped to it and with ends counted from its start.
// Copying 5..15 out of entries ending at 10 and 25 gives entries ending at 5 and 10.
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
        // Cleared before anything can fail; otherwise FreeEntryParts in the error path would
        // delete the source's own children.
        c.children = nullptr;
        c.end = to - start;
        bool ok = true;
        c.attrs = DuplicateAttrs(src.attrs, &ok);
        if (ok && src.children &&
            src.children->CopyRange(from - s, to - from, &c.children) != kNoErr)
            ok = false;
        // An item cut off from its beginning is no longer an item of its own but the rest of one.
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

// Removing the old entries first frees their children and attributes, which replacing the storage
// alone would not reach.
void cBlockList::TakeEntries(cBlockList& other) {
    Remove(0, Count());
    AdoptStorage(other);
}

// A deep copy, all or nothing: when memory runs out at any depth, the part already built is
// deleted and null is returned.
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
        // The copied pointer still names the source's children, so it is cleared before the error
        // path can free it.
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
        // A failed call has already freed whatever it put in child, so just the outer entry is
        // released here.
        if (!EmptyContinuation(last.children->Entry(last.children->Count() - 1), &child)) {
            FreeEntryParts(*out);
            return false;
        }
    } else {
        InitBlockEntry(&child, last.children->DefaultKind());
    }
    // The child keeps end 0, so the new container is as empty as its content, which is the length
    // CheckShape expects.
    if (out->children->AppendEntry(child) != kNoErr) {
        FreeEntryParts(child);
        FreeEntryParts(*out);
        return false;
    }
    return true;
}

} // namespace

// Reports no error: when memory runs out the list simply stays without the empty block. A caller
// that depends on it must look for it, as SetBlockFormat does by following the last entries down.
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
    // An end equal to the total gives the new entry length 0, so the text covered by the list does
    // not change.
    e.end = TotalLength();
    if (AppendEntry(e) != kNoErr) FreeEntryParts(e);
}

// Tells whether entry left and the one after it, which must exist, may become one. A continuation
// rejoins a leaf item before it whatever its format. Otherwise both must match in format and
// attributes, and two items or two raw tags stay apart even when equal, since each is a block of
// its own.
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

// Two leaves become one. Of two containers, the leading non-items of the right one move to the
// left, and the right one goes only if nothing is left in it. The count may therefore stay the
// same, which callers have to check.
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
    // Ends are relative to their own list, so they are rebased. With 20 characters on the left and
    // right children ending at 4, 9 and 15, of which the first two move, those become 24 and 29,
    // the remaining one becomes 6, and the left container grows by 9.
    for (std::int32_t i = 0; i < k; ++i) {
        cBlockEntry c = from->Entry(i);
        c.end += base;
        to->Insert(-1, &c, 1);
    }
    // The base version is used because the moved children now belong to the other list and must
    // not be freed.
    if (k > 0) from->cDynArray::Remove(0, k);
    from->ShiftFrom(0, -static_cast<std::int32_t>(moved));
    Entry(left).end += moved;
    if (seam > 0 && k > 0) to->MergeAdjacent(seam, seam);
    if (Entry(left).end >= Entry(left + 1).end) Remove(left + 1, 1);
}

// Tries each pair from (first - 1, first) to (last, last + 1). After a join the index stays, so
// the grown entry meets its next neighbour, and the limit drops by one to follow the entries that
// moved down. When JoinPair removes nothing the index must advance, or the loop would not end.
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

void cBlockList::JoinAtSeam(std::int32_t right) {
    if (right > 0 && right < Count() && ShouldJoin(right - 1)) JoinPair(right - 1);
}

// The distance from the offset to the end of the outermost numbered list around it, or 0 outside
// one. For a numbered list over 10..50, offset 30 gives 20. Other containers are searched inside,
// with the offset made relative to them.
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

// Blocks wholly inside the span are removed and partly covered ones shrink. With keepFirst, the
// first covered block stays, emptied, unless a block reaching across the start survives anyway.
// For ends 10, 20, 30 and a removal of 10..25, the ends become 10, 10, 15 with keepFirst and 10,
// 15 without.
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
        // The last test spares an empty block lying exactly at the end of the span: it belongs to
        // the text after the removal.
        const bool covered = s >= start && e <= end && s != end;
        if (covered) {
            if (kept) {
                // The next entry slides into slot i, so the index stays; its start is already held
                // in origStart.
                Remove(i, 1);
                continue;
            }
            kept = true;
            // The emptied container must keep an empty child at every depth, since a container
            // without children breaks the shape.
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
    // The first entry ending at or after the start is where blocks may newly meet; it is tried
    // with its neighbours on both sides.
    std::int32_t k = 0;
    while (k < Count() && EntryEnd(k) < start)
        ++k;
    MergeAdjacent(k, k + 1);
}

// The block at the offset takes the new text and all later entries shift by n; the same happens in
// its children, so that a container and its content stay equally long. At a boundary
// preferPrevious chooses the earlier block.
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

// Puts the first part in as a new entry before the old one, which keeps its end and becomes the
// second part. An entry over 10..30 split at 5 gives 10..15 and 15..30. An offset at either edge
// changes nothing and counts as success.
ResultCode cBlockList::SplitEntry(std::int32_t index, std::uint32_t offsetInside) {
    const std::uint32_t len = EntryLength(index);
    if (offsetInside == 0 || offsetInside >= len) return kNoErr;
    // Room is made before the children are touched, so the final Insert cannot fail and leave them
    // divided without an entry to hold them.
    if (Reserve(1) != kNoErr) return kMemFullErr;
    cBlockList* firstChildren = nullptr;
    if (Entry(index).children) {
        cBlockList* kids = Entry(index).children;
        const std::int32_t k = kids->SplitAt(offsetInside);
        if (k < 0) return kMemFullErr;
        firstChildren = NewList(kids->DefaultKind());
        if (!firstChildren || firstChildren->Reserve(k) != kNoErr) {
            delete firstChildren;
            // Undoes the cut made in the children, since the container itself stays whole.
            kids->MergeAdjacent(k, k);
            return kMemFullErr;
        }
        for (std::int32_t i = 0; i < k; ++i)
            firstChildren->Insert(-1, &kids->Entry(i), 1);
        // The first k children now belong to firstChildren, so they are dropped here without being
        // freed, and the others are counted from the new start.
        kids->cDynArray::Remove(0, k);
        kids->ShiftFrom(0, -static_cast<std::int32_t>(offsetInside));
    }
    cBlockEntry first = Entry(index);
    first.end = EntryStart(index) + offsetInside;
    first.children = firstChildren;
    first.attrs = nullptr;
    // The second part must not count as another item; as a continuation it can also be joined to
    // the first again.
    if (Entry(index).kind == kBlockListItem) Entry(index).kind = kBlockContinuation;
    Insert(index, &first, 1);
    return kNoErr;
}

// Returns the index of the entry that starts at the offset after the cut, Count() for an offset at
// or past the end, or -1 when memory runs out.
std::int32_t cBlockList::SplitAt(std::uint32_t offset) {
    if (offset == 0) return 0;
    if (offset >= TotalLength()) return Count();
    const std::int32_t i = BinarySearch(offset);
    const std::uint32_t s = EntryStart(i);
    if (s == offset) return i;
    if (SplitEntry(i, offset - s) != kNoErr) return -1;
    return i + 1;
}

// When the second cut fails, the first one stays in the list.
ResultCode cBlockList::SplitAtRange(std::uint32_t start, std::uint32_t end) {
    if (SplitAt(start) < 0) return kMemFullErr;
    if (SplitAt(end) < 0) return kMemFullErr;
    return kNoErr;
}

// Checks the invariants of this level and, through the children, of those below. With merged set,
// neighbours that ShouldJoin accepts also count as an error. The reason is written to why on
// failure and left alone otherwise.
bool cBlockList::CheckShape(bool merged, const char** why) const {
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    for (std::int32_t i = 0; i < Count(); ++i) {
        const cBlockEntry& e = Entry(i);
        if (i > 0 && EntryEnd(i) < EntryEnd(i - 1)) return fail("entry ends descend");
        // The quote level is a signal to cBlockBuilder and has no entry of its own, so finding it
        // as a kind means a damaged list.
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

namespace {

// The merges a removal inside the block holding offset makes at every
// level, innermost first (offsets relative to the list, after the edit).
void MergeAroundSpan(cBlockList& list, std::uint32_t offset) {
    if (list.Count() == 0) return;
    const std::int32_t i = list.IndexOf(offset, false);
    // The children go first, with the offset made relative to them, because joining containers
    // depends on what their child lists begin with.
    if (cBlockList* children = list.Entry(i).children) MergeAroundSpan(*children, offset - list.EntryStart(i));
    std::int32_t k = i;
    while (k > 0 && list.EntryEnd(k - 1) >= offset) --k;
    list.MergeAdjacent(k, k + 1);
}

}  // namespace

// The edits must come in ascending order, since entries are taken forward only. The list's ends
// already include the edits, and the result is meant to equal separate MergeAdjacent calls around
// each span.
void cBlockList::MergeAroundSpans(const cSpanEdit* edits, std::int32_t count) {
    // A span after a span makes MergeAdjacent look at the same few entries
    // the last one left, so the list is walked once as a gap buffer: the
    // entries before `w` are the merged ones, those from `r` on not yet
    // looked at, the slots between are spare. A join of two leaves frees
    // the right one and closes up only the few entries behind it; a join of
    // containers (which moves children between lists) is left to JoinPair
    // on the list closed up again.
    std::int32_t n = Count();
    std::int32_t w = 0;
    std::int32_t r = 0;
    auto take = [&] {  // the next entry joins the merged ones
        // A plain copy: the slot left behind still holds the same pointers, but they now belong to
        // the entry at w.
        if (w != r) Entry(w) = Entry(r);
        ++w;
        ++r;
    };
    auto closeUp = [&] {
        if (w == r) return;
        std::memmove(At(w), At(r), static_cast<std::size_t>(n - r) * sizeof(cBlockEntry));
        Truncate(w + (n - r));  // the spare slots hold copies only: nothing to free
        n = Count();
        r = w;
    };
    std::int64_t growth = 0;
    for (std::int32_t e = 0; e < count; ++e) {
        const cSpanEdit& edit = edits[e];
        // Turns the edit's offset into one that counts the edits before it: after a Delta() of -4,
        // offset 50 is looked up at 46.
        const auto offset = static_cast<std::uint32_t>(edit.offset + growth);
        growth += edit.Delta();
        // An edit that removed nothing brings no blocks together, but its growth has already been
        // counted for the later ones.
        if (edit.oldLength == 0) continue;
        // The entry holding the offset, at a boundary the later one.
        while (r < n && (w == 0 || Entry(w - 1).end <= offset)) take();
        if (w == 0) break;
        std::int32_t i = w - 1;
        while (i > 0 && Entry(i - 1).end > offset) --i;
        if (cBlockList* children = Entry(i).children)
            MergeAroundSpan(*children, offset - (i > 0 ? Entry(i - 1).end : 0));
        std::int32_t k = i;
        while (k > 0 && Entry(k - 1).end >= offset) --k;
        // MergeAdjacent (k, k + 1) on the entries as they stand.
        std::int32_t at = std::max(k - 1, 0);
        // The same limit as last + 1 in MergeAdjacent with last = k + 1.
        std::int32_t hi = k + 2;
        while (at < hi) {
            // The right neighbour may still lie beyond the gap, so it is fetched before the pair
            // is compared.
            if (at + 1 >= w && r < n) take();
            if (at + 1 >= w) break;
            if (!ShouldJoin(at)) {
                ++at;
                continue;
            }
            if (!Entry(at).children) {
                Entry(at).end = Entry(at + 1).end;
                FreeEntryParts(Entry(at + 1));
                // Only the merged entries behind the joined one move: with at = 3 and w = 6 that
                // is one entry. The freed slot widens the gap instead of shifting the whole tail.
                std::memmove(At(at + 1), At(at + 2), static_cast<std::size_t>(w - at - 2) * sizeof(cBlockEntry));
                --w;
                --hi;
                continue;
            }
            // JoinPair and Count() expect a list without a gap, so the tail is moved up to the
            // merged entries first.
            closeUp();
            const std::int32_t before = Count();
            JoinPair(at);
            if (Count() == before) {
                ++at;
            } else {
                // The right container is gone, so the limit and the merged count drop by one, and
                // reading resumes directly behind the merged entries.
                --hi;
                --w;
                n = Count();
                r = w;
            }
        }
    }
    while (r < n) take();
    // Cuts off the spare slots left by the joins; until then Count() still includes them.
    closeUp();
}
