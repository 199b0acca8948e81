/*
 * Checks the tree of block entries that gives each stretch of text its kind, list nesting, level
 * and alignment. The fixture pairs a text buffer with a tree and changes the text first and the
 * blocks second, checking the invariants after each edit. Results are compared as short strings
 * made by Dump. Tables of edits and formats cover typing, deleting and list changes; other tests
 * build trees with cBlockBuilder, copy and insert blocks, or make allocations fail. The last test
 * applies random edits with a fixed seed.
 */
#include "engine/paragraph_tree.h"

#include <gtest/gtest.h>

#include <random>
#include <memory>
#include <string>
#include <vector>

#include "engine/text_buffer.h"
#include "toolbox/memory.h"

namespace {

// Text marks written readably: '|' is a paragraph break (24), '/' a line
// break (13).
std::string Marks(std::string s) {
    // Each sign is replaced by one byte, so offsets can be counted in the readable string.
    for (char& c : s) {
        if (c == '|') c = 24;
        if (c == '/') c = 13;
    }
    return s;
}

const char* KindName(int kind) {
    // The kind is used as an index, so the order of the names must follow the values of the block
    // kinds.
    static const char* names[] = {"N", "H1",  "H2", "H3", "H4", "H5", "H6", "PRE", "ADDR",
                                  "C", "RAW", "OL", "UL", "DL", "LI", "DT", "DD"};
    return kind >= 0 && kind <= 16 ? names[kind] : "?";
}

// "KIND:length" per entry, children in parentheses, level as +n, alignment as @n.
std::string Dump(const cBlockList& list) {
    std::string out;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cBlockEntry& e = list.Entry(i);
        if (i) out += ' ';
        out += KindName(e.kind);
        out += ':' + std::to_string(list.EntryLength(i));
        // Zero fields are left out, so an expected string without a '#', '+' or '@' also states
        // that the field is 0. A list type appears as in "UL:2#7(LI:2#7)".
        if (e.listType) out += '#' + std::to_string(e.listType);
        if (e.level) out += '+' + std::to_string(e.level);
        if (e.alignment) out += '@' + std::to_string(e.alignment);
        // Children divide up their parent's length: in "OL:14(LI:4 LI:4 LI:6)" the items add up to
        // 14.
        if (e.children) out += "(" + Dump(*e.children) + ")";
    }
    return out;
}

class TreeFixture {
  public:
    explicit TreeFixture(std::int8_t kind = kBlockNormal) : tree(&text, kind) {}

    // Replaces text and blocks together, as the engine does.
    void Replace(std::uint32_t start, std::uint32_t oldLength, const std::string& bytes) {
        cDataRef ref;
        ref.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        ASSERT_EQ(text.ReplaceBytes(start, oldLength, ref), kNoErr);
        // The tree is told only the position and the two lengths. The bytes must already be in the
        // buffer, because the tree works on the text it was given at construction.
        ASSERT_EQ(tree.InsertText(start, oldLength, static_cast<std::uint32_t>(bytes.size()),
                                  &before, &after),
                  kNoErr);
        Check();
    }
    void Format(std::uint32_t start, std::uint32_t length, cBlockFormat record) {
        ASSERT_EQ(tree.SetBlockFormat(start, length, record, &after), kNoErr);
        Check();
    }
    void Check() {
        const char* why = "";
        // A failed ASSERT here returns from Check only, so a caller that must stop has to ask
        // HasFatalFailure.
        ASSERT_TRUE(tree.CheckInvariants(true, &why)) << why << " in " << Dump(tree.Top());
    }
    std::string Blocks() const { return Dump(tree.Top()); }

    // Must stay above tree: members are constructed in the order of declaration, and the tree is
    // given the address of this buffer.
    cTextBuffer text;
    cParagraphTree tree;
    std::int32_t before = 0;
    std::int32_t after = 0;
};

cBlockFormat KindFormat(std::int8_t kind, std::uint8_t container = 0) {
    cBlockFormat f;
    // The code given here says which property the record changes; the helpers below differ in this
    // code and in the field they fill.
    InitBlockFormat(&f, kFormatKind);
    f.containerKind = container;
    SetBlockFormatKind(&f, kind);
    return f;
}

cBlockFormat LevelFormat(bool raise) {
    cBlockFormat f;
    InitBlockFormat(&f, kFormatLevel);
    f.raise = raise ? 1 : 0;
    return f;
}

TEST(ParagraphTreeTest, NewTreeHasOneEmptyBlockOfTheDefaultKind) {
    TreeFixture t(kBlockHeading2);
    // A tree has at least one entry, even for empty text, so the first typed characters have a
    // block to go into.
    EXPECT_EQ(t.Blocks(), "H2:0");
    t.Check();
    t.Replace(0, 0, "abc");
    EXPECT_EQ(t.Blocks(), "H2:3");
}

// Scripted sessions: start text (all Normal), a heading over the first
// paragraph, one replace, and the blocks that result.
struct EditCase {
    const char* name;
    const char* text;
    std::uint32_t headingLength; // the first paragraph made Heading 1
    std::uint32_t start, oldLength;
    const char* insert;
    const char* blocks;
    std::int32_t extraBefore;
};

// The test framework finds this function by argument type and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTable, GivesTheDocumentedBlocks) {
    const EditCase& c = GetParam();
    TreeFixture t;
    t.Replace(0, 0, Marks(c.text));
    // Only whether headingLength is zero matters here. The empty span at 0 formats the whole first
    // paragraph.
    if (c.headingLength) t.Format(0, 0, KindFormat(kBlockHeading1));
    // For "ReplacingAcrossBlocks" the text becomes "heaX|Yody": the first paragraph has 5 bytes
    // and stays a heading, the second has 4 and stays normal.
    t.Replace(c.start, c.oldLength, Marks(c.insert));
    EXPECT_EQ(t.Blocks(), c.blocks);
    EXPECT_EQ(t.before, c.extraBefore);
}

// When a paragraph mark is deleted, the joined paragraph keeps the kind of the first half:
// "head|body" without its mark is H1:8. Equal normal paragraphs share one entry, so "a||c" is N:4.
// Deleting the text behind a heading's mark leaves an empty entry, N:0, for what is typed next.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditTable,
    ::testing::Values(
        EditCase{"EnterInHeadingKeepsBothHalvesInIt", "head|body", 5, 2, 0, "|", "H1:6 N:4", 0},
        EditCase{"DeletingTheMarkJoinsTheNextParagraph", "head|body", 5, 4, 1, "", "H1:8", 4},
        EditCase{"DeletingAcrossTheBoundary", "head|body|tail", 5, 2, 5, "", "H1:5 N:4", 3},
        EditCase{"TypingAtABlockStartGoesIntoThatBlock", "head|body", 5, 5, 0, "xx", "H1:5 N:6", 0},
        EditCase{"TypingAtTheTextEnd", "head|body", 5, 9, 0, "z", "H1:5 N:5", 0},
        EditCase{"DeletingEverythingKeepsOneBlock", "head|body", 5, 0, 9, "", "H1:0", 0},
        EditCase{"DeletingTheTailKeepsTheBlockForTyping", "head|body", 5, 5, 4, "", "H1:5 N:0", 0},
        EditCase{"ReplacingAcrossBlocks", "head|body", 5, 3, 3, "X|Y", "H1:5 N:4", 2},
        EditCase{"NormalParagraphsMerge", "a|b|c", 0, 2, 1, "", "N:4", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParagraphTreeTest, ListsItemsAndNumbers) {
    TreeFixture t;
    t.Replace(0, 0, Marks("one|two|three|after"));
    // The span covers three paragraphs of 4, 4 and 6 bytes, and each becomes an item of its own.
    t.Format(0, 14, KindFormat(kBlockListItem, kBlockNumberedList));
    EXPECT_EQ(t.Blocks(), "OL:14(LI:4 LI:4 LI:6) N:5");
    EXPECT_EQ(t.tree.ListItemNumber(0), 1);
    EXPECT_EQ(t.tree.ListItemNumber(9), 3);
    // Offset 15 lies in "after", outside the list, and gives 0; item numbers start at 1.
    EXPECT_EQ(t.tree.ListItemNumber(15), 0);
    // The result is a distance, not an offset: from 4 to the end of the list at 14 is 10.
    EXPECT_EQ(t.tree.Top().ListRangeEnd(4), 10u);

    // Enter inside an item stays inside it; the items stay separate.
    t.Replace(2, 0, Marks("|"));
    // The first item now holds two paragraphs, "on|" and "e|".
    EXPECT_EQ(t.Blocks(), "OL:15(LI:5 LI:4 LI:6) N:5");

    // Back to normal paragraphs: the list goes and everything merges.
    t.Format(0, 15, KindFormat(kBlockNormal));
    EXPECT_EQ(t.Blocks(), "N:20");
}

cBlockFormat ItemFormat(std::int8_t container, std::uint8_t listType = 0) {
    cBlockFormat f = KindFormat(kBlockListItem, static_cast<std::uint8_t>(container));
    f.listType = listType;
    return f;
}

cBlockFormat AlignFormat(std::uint8_t alignment) {
    cBlockFormat f;
    InitBlockFormat(&f, kFormatAlignment);
    f.alignment = alignment;
    return f;
}

// Format commands on "a|b|c|": each step formats a span; the blocks that
// result. "b|" is the span 2..4.
struct FormatStep {
    // A length of 0 formats the paragraph that holds start.
    std::uint32_t start, length;
    cBlockFormat record;
};

struct FormatCase {
    const char* name;
    std::vector<FormatStep> steps;
    const char* blocks;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesTheDocumentedBlocks) {
    TreeFixture t;
    t.Replace(0, 0, Marks("a|b|c|"));
    // The steps run in order, each on the result of the one before, and Format checks the
    // invariants after each.
    for (const FormatStep& step : GetParam().steps)
        t.Format(step.start, step.length, step.record);
    EXPECT_EQ(t.Blocks(), GetParam().blocks);
}

const FormatStep kNumberAll{0, 6, ItemFormat(kBlockNumberedList)};

// Lists are split or nested only as far as the span reaches. A heading over 2..6, where the list
// ends at 4, gives "OL:4(LI:2 H1:2) H1:2": one part stays inside the list, the other stands at the
// top, and the two don't join across levels. Items of another list kind get a new nested list,
// while items of the same kind change in place.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTable,
    ::testing::Values(
        FormatCase{"ParagraphsOfAnyKindBecomeOneList",
                   {{0, 0, KindFormat(kBlockHeading1)}, kNumberAll},
                   "OL:6(LI:2 LI:2 LI:2)"},
        FormatCase{
            "AWholeListBecomesOneParagraph", {kNumberAll, {0, 6, KindFormat(kBlockNormal)}}, "N:6"},
        FormatCase{"PartOfAListToAParagraphStaysInTheList",
                   {kNumberAll, {2, 2, KindFormat(kBlockHeading2)}},
                   "OL:6(LI:2 H2:2 LI:2)"},
        FormatCase{"ARangeFromInsideAListPastItsEnd",
                   {{0, 4, ItemFormat(kBlockNumberedList)}, {2, 4, KindFormat(kBlockHeading1)}},
                   "OL:4(LI:2 H1:2) H1:2"},
        FormatCase{"ANestedListCoveredWholeBecomesAParagraph",
                   {kNumberAll, {2, 0, LevelFormat(true)}, {2, 2, KindFormat(kBlockNormal)}},
                   "OL:6(LI:2 N:2 LI:2)"},
        FormatCase{"NestedListsTakeTheNewListKindAndType",
                   {kNumberAll, {2, 0, LevelFormat(true)}, {0, 6, ItemFormat(kBlockBulletList, 7)}},
                   "UL:6#7(LI:2#7 UL:2#7(LI:2#7) LI:2#7)"},
        FormatCase{"ItemsOfAListOfAnotherKindNestANewList",
                   {kNumberAll, {2, 2, ItemFormat(kBlockBulletList, 8)}},
                   "OL:6(LI:2 UL:2#8(LI:2#8) LI:2)"},
        FormatCase{"ItemsOfAListOfTheSameKindChangeInPlace",
                   {kNumberAll, {2, 2, ItemFormat(kBlockNumberedList, 4)}},
                   "OL:6(LI:2 LI:2#4 LI:2)"},
        FormatCase{"ATermInsideANumberedList",
                   {kNumberAll, {4, 2, KindFormat(kBlockTerm)}},
                   "OL:6(LI:2 LI:2 DL:2(DT:2))"},
        FormatCase{"AlignmentOfPartOfAListKeepsOneList",
                   {kNumberAll, {2, 2, AlignFormat(2)}},
                   "OL:6(LI:2 LI:2@2 LI:2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParagraphTreeTest, EmptyParagraphOnlyJoinsTheItemBefore) {
    TreeFixture t;
    t.Replace(0, 0, Marks("one||two|"));
    t.Format(0, 9, KindFormat(kBlockListItem, kBlockBulletList));
    // Three paragraphs give two items, because the empty one belongs to "one|": 4 + 1 = 5.
    EXPECT_EQ(t.Blocks(), "UL:9(LI:5 LI:4)");
}

TEST(ParagraphTreeTest, TermsAndDefinitionsMakeADefinitionList) {
    TreeFixture t;
    t.Replace(0, 0, Marks("term|def|"));
    t.Format(0, 5, KindFormat(kBlockTerm));
    // The format names only the term; the definition list around it is made by the tree.
    EXPECT_EQ(t.Blocks(), "DL:5(DT:5) N:4");
    std::int32_t left = 0, level = 0;
    GetBlockIndent(t.tree.Top().Entry(0).children->Entry(0), &left, &level, 1);
    EXPECT_EQ(left, 0);
    cBlockEntry dd;
    InitBlockEntry(&dd, kBlockDefinition);
    // This entry is in no list or tree, so the indent follows from the entry itself.
    GetBlockIndent(dd, &left, &level, 1);
    EXPECT_EQ(left, 43);
}

TEST(ParagraphTreeTest, LevelsStopAtTheirLimits) {
    TreeFixture t;
    t.Replace(0, 0, Marks("quote|"));
    for (int i = 0; i < 300; ++i)
        t.Format(0, 0, LevelFormat(true));
    // The level stops at 255. If it wrapped like a byte, 300 steps would leave 44.
    EXPECT_EQ(t.Blocks(), "N:6+255");
    std::int32_t left = 0, level = 0;
    GetBlockIndent(t.tree.Top().Entry(0), &left, &level, 0);
    EXPECT_EQ(level, 43 * 255);
    for (int i = 0; i < 300; ++i)
        t.Format(0, 0, LevelFormat(false));
    // 255 steps reach level 0, and the other 45 must change nothing.
    EXPECT_EQ(t.Blocks(), "N:6");
}

TEST(ParagraphTreeTest, LevelsNestListItemsAndLiftThemOut) {
    TreeFixture t;
    t.Replace(0, 0, Marks("one|two|three|after|"));
    t.Format(0, 14, KindFormat(kBlockListItem, kBlockNumberedList));
    t.Format(4, 0, LevelFormat(true));
    // The raised item is wrapped in a list of the same kind, which takes its place between the two
    // outer items.
    EXPECT_EQ(t.Blocks(), "OL:14(LI:4 OL:4(LI:4) LI:6) N:6");
    EXPECT_EQ(t.tree.ListItemNumber(9), 2); // "three" is still the second item of the outer list
    t.Format(5, 0, LevelFormat(false));
    // Lifting the item out empties the nested list, which must vanish instead of staying behind
    // with length 0.
    EXPECT_EQ(t.Blocks(), "OL:14(LI:4 LI:4 LI:6) N:6");
    // The items of an outermost list keep their place; a paragraph beside
    // them gets its blockquote level lowered.
    t.Format(0, 20, LevelFormat(false));
    EXPECT_EQ(t.Blocks(), "OL:14(LI:4 LI:4 LI:6) N:6");
    t.Format(0, 20, LevelFormat(true));
    // One raise acts differently by kind: the list items get a further list around them, while the
    // paragraph has its level counted up.
    EXPECT_EQ(t.Blocks(), "OL:14(OL:14(LI:4 LI:4 LI:6)) N:6+1");
}

TEST(ParagraphTreeTest, LoweringAListTakesItApart) {
    TreeFixture t;
    t.Replace(0, 0, Marks("a|b|c|d|"));
    ASSERT_EQ(t.tree.Reset(nullptr), kNoErr); // the reader fills a fresh tree
    {
        cBlockBuilder b(t.tree);
        ASSERT_EQ(b.PushBlock(kBlockBulletList, nullptr), kNoErr);
        // PopBlock gets the kind and the byte length of the block it closes. Here that is 2 for
        // each paragraph, "a|" for instance.
        for (std::int8_t kind : {kBlockListItem, kBlockNormal, kBlockListItem}) {
            ASSERT_EQ(b.PushBlock(kind, nullptr), kNoErr);
            ASSERT_EQ(b.PopBlock(kind, 2), kNoErr);
        }
        ASSERT_EQ(b.PushBlock(kBlockBulletList, nullptr), kNoErr);
        ASSERT_EQ(b.PushBlock(kBlockListItem, nullptr), kNoErr);
        ASSERT_EQ(b.PopBlock(kBlockListItem, 2), kNoErr);
        ASSERT_EQ(b.PopBlock(kBlockBulletList, 2), kNoErr);
        // The outer list is closed with its full length, the three blocks and the nested list: 2 +
        // 2 + 2 + 2 = 8.
        ASSERT_EQ(b.PopBlock(kBlockBulletList, 8), kNoErr);
    }
    t.Check();
    EXPECT_EQ(t.Blocks(), "UL:8(LI:2 N:2 LI:2 UL:2(LI:2))");
    t.Format(0, 8, LevelFormat(false));
    // The normal paragraph leaves the list and so cuts it in two. The nested item rises one level
    // and joins the list of the item before it, giving UL:4.
    EXPECT_EQ(t.Blocks(), "UL:2(LI:2) N:2 UL:4(LI:2 LI:2)");
}

TEST(ParagraphTreeTest, FormattingTheEmptyLastParagraph) {
    TreeFixture t;
    t.Replace(0, 0, Marks("para|"));
    // Offset 5 is the end of the text, behind the last mark, where the paragraph is still empty.
    // It gets an entry of length 0, and the "x" typed there later must go into that entry.
    t.Format(5, 0, KindFormat(kBlockHeading3));
    EXPECT_EQ(t.Blocks(), "N:5 H3:0");
    t.Replace(5, 0, "x");
    EXPECT_EQ(t.Blocks(), "N:5 H3:1");
}

TEST(ParagraphTreeTest, CopyFromTheMiddleOfAnItemStartsWithAContinuation) {
    TreeFixture t;
    t.Replace(0, 0, Marks("one|two|"));
    t.Format(0, 8, KindFormat(kBlockListItem, kBlockNumberedList));
    cBlockList* copy = nullptr;
    // The span 1..7 is "ne|two". Its first piece lacks the start of its item, so it becomes a C
    // entry of 3 bytes; the surrounding list is copied too. The caller owns the copy and deletes
    // it.
    ASSERT_EQ(t.tree.CopyBlocks(1, 6, &copy), kNoErr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Dump(*copy), "OL:6(C:3 LI:3)");
    delete copy;
    // A span inside one paragraph carries no blocks.
    ASSERT_EQ(t.tree.CopyBlocks(1, 2, &copy), kNoErr);
    // A null copy together with kNoErr is a normal result, so callers have to test for it.
    EXPECT_EQ(copy, nullptr);
}

TEST(ParagraphTreeTest, InsertBlocksSplitsAndRestoresMarks) {
    TreeFixture t;
    t.Replace(0, 0, Marks("abcd|"));
    cBlockList list;
    cBlockEntry h;
    InitBlockEntry(&h, kBlockHeading2);
    // The end is an offset within this list, so for the first entry it equals the length, here
    // that of "XY|".
    h.end = 3;
    ASSERT_EQ(list.AppendEntry(h), kNoErr);
    // Text first, as the transfer does, then the blocks.
    cDataRef ref;
    const std::string bytes = Marks("XY|");
    ref.SetBuffer(bytes.data(), 3);
    ASSERT_EQ(t.text.ReplaceBytes(2, 0, ref), kNoErr);
    ASSERT_EQ(t.tree.InsertBlocks(2, 0, list, &t.before, &t.after), kNoErr);
    t.Check();
    // Mid-paragraph the pasted heading cannot stand alone: the first half
    // takes in the pasted paragraph, and the halves join again.
    EXPECT_EQ(t.Blocks(), "N:8");
    // At a paragraph start it keeps its place.
    ASSERT_EQ(t.text.ReplaceBytes(5, 0, ref), kNoErr);
    ASSERT_EQ(t.tree.InsertBlocks(5, 0, list, &t.before, &t.after), kNoErr);
    t.Check();
    // The text is now "abXY|XY|cd|". Offset 5 follows a mark, so the heading fits between whole
    // paragraphs of 5 and 3 bytes.
    EXPECT_EQ(t.Blocks(), "N:5 H2:3 N:3");
}

TEST(ParagraphTreeTest, InsertBlocksThatDoNotMatchTheTextAreNotTrusted) {
    TreeFixture t;
    t.Replace(0, 0, Marks("ab|"));
    cBlockList list;
    cBlockEntry h;
    InitBlockEntry(&h, kBlockHeading2);
    h.end = 40;
    ASSERT_EQ(list.AppendEntry(h), kNoErr);
    cDataRef ref;
    ref.SetBuffer("xy", 2);
    ASSERT_EQ(t.text.ReplaceBytes(0, 0, ref), kNoErr);
    // The list claims 40 bytes, but the text grew by 2. The call still succeeds, and the blocks
    // follow the text: 3 + 2 = 5, with no heading.
    ASSERT_EQ(t.tree.InsertBlocks(0, 0, list, nullptr, nullptr), kNoErr);
    t.Check();
    EXPECT_EQ(t.Blocks(), "N:5");
}

TEST(ParagraphTreeTest, SpacingAndTabs) {
    TreeFixture t;
    t.Replace(0, 0, Marks("head/body/"));
    t.Format(0, 0, KindFormat(kBlockHeading1));
    EXPECT_EQ(t.Blocks(), "H1:5 N:5");
    // A line break gets the spacing of 12 when it also ends its block, as the heading does at 5. A
    // paragraph mark needs no block end, but a paragraph of one byte, the mark alone, gets 0.
    EXPECT_EQ(t.tree.GetBlockSpacing(0, 5, kMarkLineBreak), 12);
    EXPECT_EQ(t.tree.GetBlockSpacing(0, 3, kMarkParagraph), 12);
    EXPECT_EQ(t.tree.GetBlockSpacing(0, 1, kMarkParagraph), 0);
    EXPECT_EQ(t.tree.GetBlockSpacing(0, 3, kMarkBareLineEnd), 0);
    // The result is the distance to the next stop, not its position: 31.5 + 28.5 = 60. Standing on
    // a stop gives a full 30, so a tab always moves forward.
    EXPECT_FLOAT_EQ(NextTabStop(0.0f), 30.0f);
    EXPECT_FLOAT_EQ(NextTabStop(31.5f), 28.5f);
}

TEST(ParagraphTreeTest, EqualityAndMerging) {
    cBlockEntry a, b;
    InitBlockEntry(&a, kBlockListItem);
    InitBlockEntry(&b, kBlockListItem);
    a.listType = 2;
    EXPECT_FALSE(BlockEntriesEqual(a, b));
    a.kind = b.kind = kBlockHeading1;
    EXPECT_TRUE(BlockEntriesEqual(a, b)); // list type only counts for lists and items

    cBlockList list;
    for (int kind :
         {kBlockListItem, kBlockListItem, kBlockContinuation, kBlockNormal, kBlockNormal}) {
        cBlockEntry e;
        InitBlockEntry(&e, static_cast<std::int8_t>(kind));
        // Ends are cumulative, so each entry of 2 bytes ends 2 after the current total: 2, 4, 6,
        // 8, 10.
        e.end = list.TotalLength() + 2;
        ASSERT_EQ(list.AppendEntry(e), kNoErr);
    }
    list.MergeAdjacent(0, list.Count());
    // The two items stay apart although they are equal. The continuation goes into the item before
    // it, 2 + 2 = 4, and the normal paragraphs join.
    EXPECT_EQ(Dump(list), "LI:2 LI:4 N:4");
}

class TestAttrs : public cExtraAttrSource {
  public:
    cAttrList* DetachExtraAttrs() override {
        auto* list = new cAttrList();
        // EXPECT is needed here: ASSERT returns without a value, which a function returning a
        // pointer cannot do.
        EXPECT_EQ(list->Add("ID", "x", -1, -1), kNoErr);
        return list;
    }
};

TEST(BlockBuilderTest, BuildsNestedListsFromTags) {
    cTextBuffer text;
    cDataRef ref;
    const std::string bytes = Marks("intro|a|b|");
    ref.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ASSERT_EQ(text.ReplaceBytes(0, 0, ref), kNoErr);
    cParagraphTree tree(&text, kBlockNormal);
    {
        cBlockBuilder b(tree);
        TestAttrs attrs;
        // A quote level makes no entry of its own. It shows up as +1 on the block opened inside it
        // and is closed with length 0.
        ASSERT_EQ(b.PushBlock(kBlockQuoteLevel, nullptr), kNoErr);
        ASSERT_EQ(b.PushBlock(kBlockNormal, &attrs), kNoErr);
        // Alignment and list type are set after the push, because they apply to the block that is
        // open at that moment.
        b.SetAlign(2);
        ASSERT_EQ(b.PopBlock(kBlockNormal, 6), kNoErr);
        ASSERT_EQ(b.PopBlock(kBlockQuoteLevel, 0), kNoErr);
        ASSERT_EQ(b.PushBlock(kBlockNumberedList, nullptr), kNoErr);
        b.SetListType(2);
        EXPECT_EQ(b.CurrentEntry()->kind, kBlockNumberedList);
        ASSERT_EQ(b.PushBlock(kBlockListItem, nullptr), kNoErr);
        EXPECT_EQ(b.ParentEntry()->kind, kBlockNumberedList);
        ASSERT_EQ(b.PopBlock(kBlockListItem, 2), kNoErr);
        ASSERT_EQ(b.PushBlock(kBlockListItem, nullptr), kNoErr);
        ASSERT_EQ(b.PopBlock(kBlockListItem, 2), kNoErr);
        ASSERT_EQ(b.PushBlock(kBlockListItem, nullptr), kNoErr); // stays empty: removed
        ASSERT_EQ(b.PopBlock(kBlockListItem, 0), kNoErr);
        ASSERT_EQ(b.PopBlock(kBlockNumberedList, 4), kNoErr);
    }
    const char* why = "";
    EXPECT_TRUE(tree.CheckInvariants(false, &why)) << why;
    // The list type 2 stays on the list; its items show none. The third, empty item has left no
    // trace.
    EXPECT_EQ(Dump(tree.Top()), "N:6+1@2 OL:4#2(LI:2 LI:2)");
    EXPECT_NE(tree.Top().Entry(0).attrs, nullptr);
    EXPECT_EQ(tree.Top().Entry(1).listType, 2);
}

// Reset takes a whole list or nothing: a failure leaves the old blocks.
TEST(ParagraphTreeTest, AFailedResetKeepsTheOldBlocks) {
    TreeFixture t;
    std::string text;
    for (int i = 0; i < 20; ++i) text += "p|";
    t.Replace(0, 0, Marks(text));
    // Reset is given these lists round after round, so they must stay whole and in the test's
    // hands.
    std::unique_ptr<cBlockList> plain(t.tree.Top().Clone());
    // Headings of alternate levels, so that no two blocks join.
    for (std::uint32_t i = 0; i < 20; ++i)
        t.Format(2 * i, 2, KindFormat(i % 2 ? kBlockHeading2 : kBlockHeading1));
    std::unique_ptr<cBlockList> formatted(t.tree.Top().Clone());
    ASSERT_TRUE(plain && formatted);
    const std::string wanted = t.Blocks();
    ASSERT_EQ(t.tree.Reset(plain.get()), kNoErr);
    const std::string old = t.Blocks();
    ASSERT_NE(old, wanted);
    int failed = 0;
    // Each round lets one more allocation through before the failures start, so the failure point
    // moves through the whole of Reset. The loop ends when Reset succeeds without having met a
    // failure.
    for (int skip = 0; skip < 100; ++skip) {
        ResultCode r;
        bool fired;
        {
            // The inner scope ends the failure before Check runs, so that only Reset is affected.
            ScopedAllocationFailure fail(skip, 100);
            r = t.tree.Reset(formatted.get());
            fired = fail.Fired();
        }
        t.Check();
        if (r == kNoErr) {
            EXPECT_EQ(t.Blocks(), wanted) << skip;
            if (!fired) break;
            // Reset may succeed although a failure fired. The plain blocks are then put back,
            // since later rounds compare with them.
            ASSERT_EQ(t.tree.Reset(plain.get()), kNoErr);
            continue;
        }
        ++failed;
        EXPECT_EQ(r, kMemFullErr);
        EXPECT_EQ(t.Blocks(), old) << skip;
    }
    // Without at least one failed round the test would prove nothing about keeping the old blocks.
    EXPECT_GT(failed, 0);
}

TEST(ParagraphTreeTest, FailedAllocationLeavesTheTreeSound) {
    for (int skip = 0; skip < 8; ++skip) {
        TreeFixture t;
        t.Replace(0, 0, Marks("one|two|three|"));
        t.Format(0, 0, KindFormat(kBlockHeading1));
        ResultCode r;
        {
            ScopedAllocationFailure fail(skip, 100);
            r = t.tree.SetBlockFormat(0, 13, KindFormat(kBlockListItem, kBlockNumberedList),
                                      nullptr);
        }
        // Unlike the Reset test, this one accepts either result and asks only that the invariants
        // hold, not that the blocks are unchanged.
        EXPECT_TRUE(r == kNoErr || r == kMemFullErr);
        t.Check();
        // Part of the list into a nested list of another kind.
        {
            ScopedAllocationFailure fail(skip, 100);
            r = t.tree.SetBlockFormat(4, 4, ItemFormat(kBlockBulletList, 7), nullptr);
        }
        EXPECT_TRUE(r == kNoErr || r == kMemFullErr);
        t.Check();
        cBlockList* copy = nullptr;
        {
            ScopedAllocationFailure fail(skip, 100);
            r = t.tree.CopyBlocks(1, 10, &copy);
        }
        // The span crosses paragraphs, so success must give a copy. On failure the pointer must
        // still be null, and deleting null does nothing.
        EXPECT_EQ(r == kNoErr, copy != nullptr);
        delete copy;
    }
}

// Random typing, deleting, Enter, pastes of copied blocks and formats on
// random texts; the invariants hold after every step.
TEST(ParagraphTreeTest, RandomEditsKeepTheInvariants) {
    // The seed is fixed and the generator's output is set by the language standard, so a failing
    // round and step can be repeated.
    std::mt19937 rng(12345);
    // Three of the seven bytes are marks, which keeps paragraphs short and makes edits cross block
    // borders often.
    const char alphabet[] = {'a', 'b', ' ', 24, 13, 'c', 24};
    for (int round = 0; round < 200; ++round) {
        TreeFixture t;
        for (int step = 0; step < 150; ++step) {
            const std::uint32_t len = t.text.Length();
            // The end of the text is a valid position, hence len + 1. The span is at most 7 and
            // stays inside the text: with 10 bytes and position 8 it is 0 to 2.
            const std::uint32_t at = len ? rng() % (len + 1) : 0;
            const std::uint32_t span =
                len > at ? rng() % std::min<std::uint32_t>(len - at + 1, 8) : 0;
            const int op = rng() % 6;
            // The blocks are dumped before the operation, so a failure message shows the state
            // that led to it.
            SCOPED_TRACE("op " + std::to_string(op) + " at " + std::to_string(at) + " span " +
                         std::to_string(span) + " before " + t.Blocks());
            switch (op) {
            case 0:
            case 1: {
                std::string s(1 + rng() % 4, 'x');
                for (char& c : s)
                    c = alphabet[rng() % sizeof(alphabet)];
                t.Replace(at, span, s);
                break;
            }
            case 2:
                t.Replace(at, span, "");
                break;
            case 3: {
                static const std::int8_t kinds[] = {kBlockNormal,     kBlockHeading1,
                                                    kBlockListItem,   kBlockTerm,
                                                    kBlockDefinition, kBlockPreformatted};
                const std::int8_t kind = kinds[rng() % 6];
                // The container is passed for every kind drawn, also for those that are not list
                // items.
                cBlockFormat f =
                    KindFormat(kind, rng() % 2 ? kBlockNumberedList : kBlockBulletList);
                f.listType = static_cast<std::uint8_t>(rng() % 3);
                t.Format(at, span, f);
                break;
            }
            case 4: {
                cBlockFormat f = rng() % 2 ? LevelFormat(rng() % 2) : cBlockFormat{};
                // An empty record has code 0, which marks the case where no level change was
                // drawn; it becomes an alignment format instead.
                if (f.code == 0) {
                    InitBlockFormat(&f, kFormatAlignment);
                    f.alignment = rng() % 3;
                }
                t.Format(at, span, f);
                break;
            }
            case 5: {
                cBlockList* copy = nullptr;
                // Blocks and bytes are both taken before the text changes, because at and span
                // describe the old text.
                ASSERT_EQ(t.tree.CopyBlocks(at, span, &copy), kNoErr);
                // The bytes are copied out first, since ReplaceBytes changes the very buffer they
                // come from.
                const std::string bytes(reinterpret_cast<const char*>(t.text.Bytes()) + at, span);
                const std::uint32_t to = rng() % (len + 1);
                cDataRef ref;
                ref.SetBuffer(bytes.data(), static_cast<std::int32_t>(span));
                ASSERT_EQ(t.text.ReplaceBytes(to, 0, ref), kNoErr);
                // A span inside one paragraph has no blocks to copy; it is then inserted as plain
                // text of the same length.
                if (copy)
                    ASSERT_EQ(t.tree.InsertBlocks(to, 0, *copy, nullptr, nullptr), kNoErr);
                else
                    ASSERT_EQ(t.tree.InsertText(to, 0, span, nullptr, nullptr), kNoErr);
                delete copy;
                // This case goes past the fixture's Replace and Format, so it has to do the check
                // itself.
                t.Check();
                break;
            }
            }
            // ASSERT failures inside the fixture's methods do not leave this loop. Stopping here
            // keeps the first failure from repeating through up to 30000 steps.
            if (::testing::Test::HasFatalFailure()) {
                FAIL() << "round " << round << " step " << step;
            }
        }
    }
}

} // namespace
