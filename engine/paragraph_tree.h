// How an engine's paragraphs are formatted. The text knows only characters
// and marks; the paragraph tree lays a tree of block lists over it: each
// block covers a span of the text (normal text, a heading, preformatted text,
// a list with a child list of its items), with its blockquote level, its
// alignment and the block tag's uninterpreted attributes.
//
// cBlockList holds one level of the tree: entries with ends relative to the
// parent block's start. cParagraphTree keeps the top list in step with every
// replace of the text. cBlockBuilder is how the HTML reader fills a fresh
// tree, one tag at a time.
#pragma once
#include <cstdint>

#include "engine/span_edit.h"
#include "toolbox/attr_list.h"
#include "toolbox/dyn_array.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"

class cBlockList;
class cTextBuffer;

// Block kinds.
enum : std::int8_t {
    kBlockNormal = 0,
    kBlockHeading1 = 1,
    kBlockHeading2 = 2,
    kBlockHeading3 = 3,
    kBlockHeading6 = 6,
    kBlockPreformatted = 7,
    kBlockAddress = 8,
    kBlockContinuation = 9, // a later paragraph of a list item, written without a tag
    kBlockRawTag = 10,
    kBlockNumberedList = 11,
    kBlockBulletList = 12,
    kBlockDefinitionList = 13,
    kBlockListItem = 14,
    kBlockTerm = 15,
    kBlockDefinition = 16,
    kBlockQuoteLevel = 50, // counts a blockquote level in the builder; no entry has it
};
inline constexpr std::uint8_t kNoContainer = 120;

// Paragraph alignments of a block.
enum : std::uint8_t {
    kParaAlignLeft = 0,
    kParaAlignRight = 1,
    kParaAlignCenter = 2,
    kParaAlignJustify = 3,
    kParaAlignCenterTag = 4, // centred by a CENTER tag around the block
};

constexpr bool IsParagraphKind(int kind) {
    return kind >= 0 && kind <= 10;
}
constexpr bool IsListKind(int kind) {
    return kind >= 11 && kind <= 13;
}
constexpr bool IsListItemKind(int kind) {
    return kind >= 14 && kind <= 16;
}

// One block. Pointers are full width; the record is 24 bytes.
struct cBlockEntry {
    std::uint32_t end; // relative to the parent block's start
    std::int8_t kind;
    std::uint8_t level; // blockquote depth
    std::uint8_t listType;
    std::uint8_t alignment;
    cBlockList* children; // owned; null for a leaf
    cAttrList* attrs;     // owned; null when none
};
static_assert(sizeof(cBlockEntry) == 24);

// Where a search found its entry.
struct cBlockPath {
    std::uint8_t depth;
    std::uint8_t containerKind; // innermost enclosing list kind, kNoContainer when none
    cBlockList* list;
    std::int32_t index;
    std::uint32_t start; // absolute
};

enum : std::uint8_t { kFormatKind = 1, kFormatAlignment = 2, kFormatLevel = 3 };

struct cBlockFormat {
    std::uint8_t code;
    std::int8_t kind;
    std::uint8_t containerKind; // the list kind that list items need
    std::uint8_t listType;
    std::uint8_t alignment;
    std::uint8_t raise; // level direction: 0 lower, else raise
};

void InitBlockEntry(cBlockEntry* entry, std::int8_t kind);
void InitBlockPath(cBlockPath* path);
void InitBlockFormat(cBlockFormat* record, std::uint8_t code);
void SetBlockFormatKind(cBlockFormat* record, std::int8_t kind);
bool BlockEntriesEqual(const cBlockEntry& a, const cBlockEntry& b);
void ApplyBlockChange(cBlockEntry* entry, const cBlockFormat& record);
// Left indent and level indent in pixels.
void GetBlockIndent(const cBlockEntry& entry, std::int32_t* leftIndent, std::int32_t* levelIndent,
                    std::int32_t listDepth);
// Distance from x to the next tab stop after the whole part of x.
float NextTabStop(float x);
void SetTabWidth(std::int32_t pixels); // 30 by default; the source view uses 20
std::int32_t GetTabWidth();

class cBlockList : public cOffsetArray {
  public:
    explicit cBlockList(std::int8_t defaultKind = kBlockNormal);
    ~cBlockList() override;

    cBlockEntry& Entry(std::int32_t i) { return *static_cast<cBlockEntry*>(At(i)); }
    const cBlockEntry& Entry(std::int32_t i) const {
        return *static_cast<const cBlockEntry*>(At(i));
    }
    std::uint32_t TotalLength() const { return Count() ? EntryEnd(Count() - 1) : 0; }
    std::int8_t DefaultKind() const { return defaultKind_; }

    // Appends an entry (taking its child list and attributes); -108 leaves
    // the caller owning them.
    ResultCode AppendEntry(const cBlockEntry& entry);
    // Frees the entries' child lists and attributes, then removes them.
    std::int32_t Remove(std::int32_t index, std::int32_t n) override;
    // Frees this list's entries and takes the other's wholesale (the other
    // is left empty); needs no memory.
    void TakeEntries(cBlockList& other);

    // The innermost entry holding the offset (relative to this list); at a
    // boundary side 1 takes the earlier entry. The entry comes back with its
    // end made absolute (base is this list's absolute start).
    bool FindInnermost(std::uint32_t offset, bool side, cBlockEntry* entry, cBlockPath* path,
                       bool* atStart, std::uint32_t base = 0, std::uint8_t depth = 0,
                       std::uint8_t containerKind = kNoContainer);
    // A new list of the entries the span touches, clipped to it. A list item
    // whose copy starts inside it becomes a continuation.
    ResultCode CopyRange(std::uint32_t start, std::uint32_t length, cBlockList** out) const;
    cBlockList* Clone() const;
    void AppendParagraph();
    void MergeAdjacent(std::int32_t first, std::int32_t last);
    // After a one-pass edit whose block ends have moved: the merges the
    // removal of each span makes (MergeAdjacent around it at every level,
    // innermost first), span by span, with this list's entries each moved
    // once however many merge.
    void MergeAroundSpans(const cSpanEdit* edits, std::int32_t count);
    // Joins the entries either side of the boundary before `right` when
    // they should be one; no other pair is looked at.
    void JoinAtSeam(std::int32_t right);
    // Bytes from the offset to the end of the numbered list holding it; 0
    // when none.
    std::uint32_t ListRangeEnd(std::uint32_t offset) const;

    // Editing steps, relative offsets. RemoveSpan takes a span out of every
    // level; keepFirst keeps the first block the span empties (one empty
    // block stays for further typing at the text end).
    void RemoveSpan(std::uint32_t start, std::uint32_t length, bool keepFirst);
    // Without merge the boundaries around the span stay where they are.
    void RemoveSpanImpl(std::uint32_t start, std::uint32_t length, bool keepFirst, bool merge);
    // Grows the entry holding the offset, at every level down to the leaf
    // (at a boundary the earlier entry when preferPrevious, else the later).
    void AddLength(std::uint32_t offset, std::uint32_t n, bool preferPrevious);
    // Makes the offset an entry boundary at this level (splitting the entry
    // that straddles it, children too); the index of the entry beginning
    // there, or -1 on -108.
    std::int32_t SplitAt(std::uint32_t offset);
    // The entry becomes two at the offset inside it; -108 leaves it whole.
    ResultCode SplitEntry(std::int32_t index, std::uint32_t offsetInside);
    // Splits at both ends of a range at every level it reaches.
    ResultCode SplitAtRange(std::uint32_t start, std::uint32_t end);

    // Test and debug builds: entries ascending, containers covering their
    // children, no entry with kind 50; with `merged`, no mergeable neighbours.
    bool CheckShape(bool merged, const char** why) const;

  private:
    bool ShouldJoin(std::int32_t left) const;
    void JoinPair(std::int32_t left);
    std::int8_t defaultKind_;
};

class cParagraphTree {
  public:
    cParagraphTree(cTextBuffer* text, std::int8_t defaultKind);
    ~cParagraphTree();
    cParagraphTree(const cParagraphTree&) = delete;
    cParagraphTree& operator=(const cParagraphTree&) = delete;

    cBlockList& Top() { return top_; }
    const cBlockList& Top() const { return top_; }

    bool FindBlock(std::uint32_t offset, bool side, cBlockEntry* entry, cBlockPath* path,
                   bool* atStart);
    ResultCode InsertText(std::uint32_t start, std::uint32_t oldLength, std::uint32_t newLength,
                          std::int32_t* extraBefore, std::int32_t* extraAfter);
    // The text must already hold the new bytes; the list's total is their
    // length. The list stays the caller's.
    ResultCode InsertBlocks(std::uint32_t start, std::uint32_t length, const cBlockList& list,
                            std::int32_t* extraBefore, std::int32_t* extraAfter);
    // The same in two steps for callers that change the text in between:
    // Prepare (before the text changes) does all that can fail; Commit
    // (after) cannot fail and takes the prepared list (null: blocks follow
    // the text as for InsertText).
    ResultCode PrepareBlocks(std::uint32_t start, const cBlockList& list, cBlockList** prepared);
    void CommitBlocks(std::uint32_t start, std::uint32_t length, cBlockList* prepared,
                      std::int32_t* extraBefore, std::int32_t* extraAfter);
    // A one-pass edit of many spans, before the text changes: true when each
    // span lies inside one block at every level, short of its end (but for
    // the last block's), never the whole block, with no empty block where
    // it stands, so that InsertText would only move block
    // ends (and merge around it) for each of them.
    bool CanShiftSpans(const cSpanEdit* edits, std::int32_t count) const;
    // Then, after the text changed: the blocks as InsertText span by span
    // leaves them. Cannot fail.
    void ShiftSpans(const cSpanEdit* edits, std::int32_t count);
    // Drops a prepared list that will not be committed.
    void AbandonBlocks(cBlockList* prepared);
    ResultCode CopyBlocks(std::uint32_t start, std::uint32_t length, cBlockList** out) const;
    ResultCode SetBlockFormat(std::uint32_t start, std::uint32_t length, const cBlockFormat& record,
                              std::int32_t* extraAfter);
    void GetParagraphRange(const cBlockFormat& record, cTextRange* range) const;
    bool HasBlockAttrs(const cTextRange& range);
    std::int32_t GetBlockSpacing(std::uint32_t start, std::uint32_t end, unsigned char mark) const;
    std::int32_t ListItemNumber(std::uint32_t offset) const;

    // Replaces the whole tree by a copy of the list (or one empty entry).
    ResultCode Reset(const cBlockList* list);

    // Test and debug builds: the top list ends at the text length,
    // containers cover their children, every leaf ends after a mark or at
    // the text end.
    bool CheckInvariants(bool merged, const char** why = nullptr) const;

  private:
    bool IsParagraphStart(std::uint32_t offset) const;
    // Makes the leaf ending at or holding offset - 1 end after a mark;
    // returns the bytes it took in.
    std::int32_t FixLeafBefore(std::uint32_t offset);
    // joinLast: the last two entries join when they should be one, even
    // when no empty entry was removed.
    void DropTrailingEmpty(bool joinLast = true);
    ResultCode ReserveEntries(std::int32_t n);

    cTextBuffer* text_;
    cBlockList top_;
};

// Fills a fresh tree while the reader walks the block tags. Its lists are
// pointers into the tree; the builder must not outlive it.
class cBlockBuilder {
  public:
    explicit cBlockBuilder(cParagraphTree& tree);
    ResultCode PushBlock(std::int8_t kind, cExtraAttrSource* holder);
    ResultCode PopBlock(std::int8_t kind, std::uint32_t length);
    void SetAlign(std::uint8_t alignment);
    void SetListType(std::uint8_t type);
    cBlockEntry* CurrentEntry();
    cBlockEntry* ParentEntry();
    std::uint8_t Level() const { return level_; }
    // False once another list would be past the depth the tree holds.
    bool CanNestList() const { return depth_ < kMaxDepth; }

  private:
    static constexpr int kMaxDepth = 64;
    cBlockList* stack_[kMaxDepth];
    int depth_ = 0;   // lists on the stack
    int ignored_ = 0; // pushes past the depth limit, popped silently
    std::uint8_t level_ = 0;
};
