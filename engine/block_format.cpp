// Block formats: the format records and cParagraphTree::SetBlockFormat,
// which changes the kind, alignment or level of whole paragraphs.
#include "engine/paragraph_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/block_list_internal.h"
#include "engine/text_buffer.h"
#include "toolbox/memory.h"

using namespace paragraph_blocks;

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
