// cBlockBuilder: the reader's way of building the paragraph tree.
#include "engine/paragraph_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/block_list_internal.h"
#include "engine/text_buffer.h"
#include "toolbox/memory.h"

using namespace paragraph_blocks;

// cBlockBuilder

cBlockBuilder::cBlockBuilder(cParagraphTree& tree) {
    // An empty last block, such as AppendParagraph leaves, is dropped so that it does not stay as
    // a blank paragraph before the first block pushed.
    cBlockList& top = tree.Top();
    if (top.Count() > 0 && top.EntryLength(top.Count() - 1) == 0) top.Remove(top.Count() - 1, 1);
    stack_[0] = &top;
    depth_ = 1;
}

// The entry goes in empty, its end at the list's present total; PopBlock gives it its length. A
// quote level makes no entry: it is a counter copied into the blocks pushed after it.
ResultCode cBlockBuilder::PushBlock(std::int8_t kind, cExtraAttrSource* holder) {
    if (kind == kBlockQuoteLevel) {
        if (level_ < 255) ++level_;
        return kNoErr;
    }
    cBlockList* list = stack_[depth_ - 1];
    // A list too deep for the stack is counted, and its items land in the innermost open list.
    // PopBlock takes the count down before it leaves a real list, since the ignored ones are the
    // innermost.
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
    // Detached after the append has succeeded, so the failure paths above have no attributes to
    // free.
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
    // For a list this is now the list that holds the container, whose last entry is the container
    // itself.
    cBlockList* list = stack_[depth_ - 1];
    if (list->Count() == 0) return kNoErr;
    const std::int32_t last = list->Count() - 1;
    cBlockEntry& e = list->Entry(last);
    // A container covers exactly its children, whatever length is passed.
    if (e.children) length = e.children->TotalLength();
    list->AddToEntry(last, static_cast<std::int32_t>(length));
    // A block that received no text disappears here, together with its children and attributes.
    if (list->EntryLength(last) < 1) list->Remove(last, 1);
    return kNoErr;
}

// While a newly opened list has no items, its container counts as current, so an alignment or list
// type set right after the push reaches the list itself.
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
