/*
 * Edits a cRunTable, which maps byte offsets of a text to styles and embedded elements, and
 * compares the runs that result with expected strings. The fixture gives each test a fresh table:
 * Text inserts styled bytes, Runs prints the entries, and TearDown checks the invariants a last
 * time. The last argument of Insert settles ownership: with false the table takes over the
 * caller's reference, with true the caller keeps it, which is why styles on the stack go in with
 * true. The iterator tests start from a prepared table of three elements, and the long test
 * replays pseudo-random edits against a plain array of style bits per byte.
 */
#include "engine/run_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text_style.h"
#include "test_element.h"
#include "toolbox/memory.h"

namespace {

// A pooled style with the given bits, one reference for the caller.
cTextStyle* Style(std::uint32_t bits) {
    // The local style is only a template: the pool hands back its own object, which outlives this
    // function. The tests pass that reference on to Insert with false, so they never release it
    // themselves.
    cTextStyle s;
    s.SetStyleBits(bits);
    return GetStylePool()->InternCopy(s);
}

class RunTableTest : public ::testing::Test {
protected:
    // The length passed in is the table's own, so this proves that the table agrees with itself,
    // not that it has the length the test meant. Tests that care about the length compare Runs or
    // pass a number.
    void TearDown() override { EXPECT_TRUE(table.CheckInvariants(table.TextLength())); }

    // Inserts text of a style at an offset the way the engine does.
    void Text(std::uint32_t offset, std::uint32_t length, std::uint32_t bits) {
        // The style dies when this helper returns, so the true below matters: the caller's object
        // stays the caller's. A failed ASSERT here leaves only the helper, and the test that
        // called it goes on.
        cTextStyle s;
        s.SetStyleBits(bits);
        ASSERT_EQ(table.Insert(offset, 0, length, &s, true), kNoErr);
        ASSERT_TRUE(table.CheckInvariants(table.TextLength()));
    }
    // "end:bits" per run.
    std::string Runs() const {
        // Ends are exclusive and count from the start of the text, so a run's length is its end
        // less the end before it. The shift by 12 keeps the numbers short, 0x8000 printing as 8,
        // but styles that differ only in the low 12 bits would look alike.
        std::string out;
        for (std::int32_t i = 0; i < table.Count(); ++i) {
            const cRunObject* o = table.ObjectAt(i);
            out += std::to_string(table.EntryEnd(i)) + ":";
            out += o->IsStyle() ? std::to_string(static_cast<const cTextStyle*>(o)->Bits() >> 12) : "E";
            out += " ";
        }
        return out;
    }

    cRunTable table{nullptr, 1};
};

TEST_F(RunTableTest, InsertingWithTheSameStyleAddsNoEntry) {
    // The three inserts meet an empty table, the end of a run and its middle. None needs a new
    // entry, so one run grows to 5 + 3 + 3 = 11.
    Text(0, 5, 0);
    EXPECT_EQ(table.Count(), 1);
    Text(5, 3, 0);
    Text(2, 3, 0);
    EXPECT_EQ(Runs(), "11:0 ");
    Text(11, 2, kStyleB);  // at a boundary: one entry more, nothing split
    EXPECT_EQ(Runs(), "11:0 13:8 ");
    Text(4, 1, kStyleI);  // in the middle of a run: split
    // The split run of 11 becomes 0 to 4 and 5 to 12, and the end of the bold run behind it moves
    // from 13 to 14.
    EXPECT_EQ(Runs(), "4:0 5:16 12:0 14:8 ");
}

TEST_F(RunTableTest, SettingTheMiddleOfARunAndBack) {
    Text(0, 9, 0);
    cRunObject* bold = Style(kStyleB);
    // Removing 3 bytes and inserting 3 restyles them in place, so the text stays 9 long. Setting
    // the plain style again must join on both sides at once, taking three entries back to one.
    ASSERT_EQ(table.Insert(3, 3, 3, bold, false), kNoErr);
    EXPECT_EQ(Runs(), "3:0 6:8 9:0 ");
    cRunObject* plain = Style(0);
    ASSERT_EQ(table.Insert(3, 3, 3, plain, false), kNoErr);
    EXPECT_EQ(Runs(), "9:0 ");
}

TEST_F(RunTableTest, ReplacingASpanWithALongerOne) {
    Text(0, 10, 0);
    Text(10, 10, kStyleB);
    cRunObject* italic = Style(kStyleI);
    // The removed span 8 to 12 crosses the boundary at 10, so it shortens both runs. The total
    // becomes 20 - 4 + 7 = 23, and the bold run keeps its last 8 bytes.
    ASSERT_EQ(table.Insert(8, 4, 7, italic, false), kNoErr);
    EXPECT_EQ(Runs(), "8:0 15:16 23:8 ");
}

TEST_F(RunTableTest, DeletingSpans) {
    Text(0, 4, 0);
    Text(4, 4, kStyleB);
    Text(8, 4, 0);
    // A null object goes with a new length of 0, which makes the call a plain deletion.
    ASSERT_EQ(table.Insert(5, 2, 0, nullptr, false), kNoErr);  // inside one run: it shrinks
    EXPECT_EQ(Runs(), "4:0 6:8 10:0 ");
    // Bytes 3 to 7 are one plain byte, both remaining bold ones and one plain byte. That leaves 3
    // plain bytes on each side, which must become a single run of 6.
    ASSERT_EQ(table.Insert(3, 4, 0, nullptr, false), kNoErr);  // the bold run goes: neighbours join
    EXPECT_EQ(Runs(), "6:0 ");
    ASSERT_EQ(table.Insert(0, 100, 0, nullptr, false), kNoErr);  // clipped to the text
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.InlineElementCount(), 0);
    EXPECT_EQ(table.FloatingElementCount(), 0);
}

TEST_F(RunTableTest, ElementsHaveRunsOfTheirOwnAndAreCounted) {
    Text(0, 6, 0);
    auto* box = new cTestElement;
    ASSERT_EQ(table.Insert(3, 0, 1, box, false), kNoErr);
    auto* floater = new cTestElement(10, kAlignFloatLeft);
    // The floater goes in before the box and pushes it from offset 3 to 4, which OffsetOfObject
    // must follow. An element takes exactly one byte of the text.
    ASSERT_EQ(table.Insert(0, 0, 1, floater, false), kNoErr);
    EXPECT_EQ(Runs(), "1:E 4:0 5:E 8:0 ");
    EXPECT_EQ(table.InlineElementCount(), 1);
    EXPECT_EQ(table.FloatingElementCount(), 1);
    EXPECT_EQ(table.OffsetOfObject(box), 4);
    EXPECT_EQ(table.OffsetOfObject(floater), 0);
    EXPECT_EQ(table.StyleAt(4, false)->Bits(), 0u);  // the nearest style before the element
    EXPECT_EQ(table.StyleAt(0, false)->Bits(), 0u);  // or after it
    // The range is half open: 3 to 6 holds the box at 4, while 1 to 4 ends just before it and
    // starts just after the floater.
    EXPECT_TRUE(table.RangeHasFlags(cTextRange(3, 6), kRunIsElement));
    EXPECT_FALSE(table.RangeHasFlags(cTextRange(1, 4), kRunIsElement));
    // Deleting the box's byte must both lower the inline count and join the plain runs of 3 bytes
    // around it, giving 1 to 7.
    ASSERT_EQ(table.Insert(4, 1, 0, nullptr, false), kNoErr);
    EXPECT_EQ(Runs(), "1:E 7:0 ");
    EXPECT_EQ(table.InlineElementCount(), 0);
}

TEST_F(RunTableTest, AChangeThatMakesAnElementFloatMovesItsCount) {
    Text(0, 4, 0);
    ASSERT_EQ(table.Insert(2, 0, 1, new cTestElement, false), kNoErr);
    // This iterator finds nothing because the element starts out inline. A new one is made after
    // the change instead of reusing this one, which has already ended.
    cRunIterator floating(table, 0, cRunIterator::kFloating);
    EXPECT_TRUE(floating.Done());
    cByteChangeRecord align(kChangeAlignment, 0, kAlignFloatRight);
    // The range of 5 covers the 4 text bytes and the element. The table has to compare the element
    // before and after the change, since its class of count depends on its alignment.
    ASSERT_EQ(table.ApplyChange(0, 5, align), kNoErr);
    EXPECT_EQ(table.InlineElementCount(), 0);
    EXPECT_EQ(table.FloatingElementCount(), 1);
    cRunIterator again(table, 0, cRunIterator::kFloating);
    ASSERT_FALSE(again.Done());
    EXPECT_EQ(again.Offset(), 2u);
}

TEST_F(RunTableTest, InsertingAtAnElementsStartKeepsItWhole) {
    Text(0, 4, 0);
    ASSERT_EQ(table.Insert(2, 0, 1, new cTestElement, false), kNoErr);
    // The second element lands before the first at the same offset. Elements keep an entry each,
    // even side by side, so the two never join as equal styles would.
    ASSERT_EQ(table.Insert(2, 0, 1, new cTestElement, false), kNoErr);
    Text(2, 2, 0x8000);
    // Offset 4 lies between the bold run and the first element. The plain byte matches neither
    // neighbour and so gets an entry of its own, 4 to 5, moving the elements to 5 and 6.
    Text(4, 1, 0);
    EXPECT_EQ(Runs(), "2:0 4:8 5:0 6:E 7:E 9:0 ");
    EXPECT_EQ(table.InlineElementCount(), 2);
}

TEST_F(RunTableTest, ApplyChangeOnStylesSplitsAndRejoins) {
    Text(0, 10, 0);
    cStyleChangeRecord bold(kChangeFace, kFaceAddBits);
    bold.Style().SetStyleBits(kStyleB);
    ASSERT_EQ(table.ApplyChange(2, 3, bold), kNoErr);
    EXPECT_EQ(Runs(), "2:0 5:8 10:0 ");
    // The second change starts where the first bold run ends, so the result is one bold run from 2
    // to 10, not two.
    ASSERT_EQ(table.ApplyChange(5, 5, bold), kNoErr);
    EXPECT_EQ(Runs(), "2:0 10:8 ");
    cStyleChangeRecord unbold(kChangeFace, kFaceRemoveBits);
    unbold.Style().SetStyleBits(kStyleB);
    // Removing bold across the whole text also passes over the plain bytes 0 to 2, which do not
    // have it and stay as they are, so that all ten bytes can join.
    ASSERT_EQ(table.ApplyChange(0, 10, unbold), kNoErr);
    EXPECT_EQ(Runs(), "10:0 ");
}

TEST_F(RunTableTest, RunAtAndCountRuns) {
    Text(0, 4, 0);
    Text(4, 4, kStyleB);
    std::uint32_t remaining = 0;
    // Offset 4 is a boundary, and the second argument picks the side: false gives the run that
    // starts there with 4 bytes left, true the run that ends there with 0 left.
    EXPECT_EQ(static_cast<cTextStyle*>(table.RunAt(4, false, &remaining))->Bits(), kStyleB);
    EXPECT_EQ(remaining, 4u);
    EXPECT_EQ(static_cast<cTextStyle*>(table.RunAt(4, true, &remaining))->Bits(), 0u);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(table.CountRuns(0, 4), 1);
    // The arguments are an offset and a length, so 2 and 4 mean bytes 2 to 6, which touch both
    // runs. An empty range or one at the end of the text counts 0.
    EXPECT_EQ(table.CountRuns(2, 4), 2);
    EXPECT_EQ(table.CountRuns(2, 0), 0);
    EXPECT_EQ(table.CountRuns(8, 3), 0);
    // The start is set to 9, beyond the text, so a call that left it unwritten would fail the
    // check. The bounds found are 0 to 8, across the style change at 4.
    std::uint32_t start = 9, length = 0;
    EXPECT_EQ(table.RunBoundsAt(5, false, &start, &length), 0);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 8u);
}

TEST_F(RunTableTest, InsertFromCopiesAnotherTablesRuns) {
    Text(0, 6, 0);
    cRunTable other(nullptr, 1);
    cTextStyle bold, italic;
    bold.SetStyleBits(kStyleB);
    italic.SetStyleBits(kStyleI);
    ASSERT_EQ(other.Insert(0, 0, 2, &bold, true), kNoErr);
    ASSERT_EQ(other.Insert(2, 0, 3, &italic, true), kNoErr);
    // Two bytes are replaced by the other table's five, so the text grows from 6 to 9 and the
    // plain tail moves to 7. The source must come through intact, still 5 long.
    ASSERT_EQ(table.InsertFrom(2, 2, other), kNoErr);
    EXPECT_EQ(Runs(), "2:0 4:8 7:16 9:0 ");
    EXPECT_TRUE(other.CheckInvariants(5));
}

TEST_F(RunTableTest, ReplaceSpanRunsKeepsWhatFollowsAndJoinsTheSeams) {
    struct Piece {
        std::uint32_t length, bits;
    };
    // The table is 3 plain, 3 bold and 3 plain bytes before each case. The pieces overwrite as
    // many bytes as they hold, so the length stays 9. In the first case the plain byte at 2 joins
    // the run before it and the italic bytes replace the bold ones.
    struct Case {
        std::uint32_t offset;
        std::vector<Piece> pieces;
        const char* runs;
    };
    const Case cases[] = {
        {2, {{1, 0}, {3, kStyleI}}, "3:0 6:16 9:0 "},
        {3, {{3, 0}}, "9:0 "},
        {0, {{9, kStyleB}}, "9:8 "},
        {4, {{1, kStyleI}}, "3:0 4:8 5:16 6:8 9:0 "},
    };
    for (const Case& c : cases) {
        // Remove counts entries, not bytes, unlike the offsets given to Insert, hence Count here.
        table.Remove(0, table.Count());
        Text(0, 3, 0);
        Text(3, 3, kStyleB);
        Text(6, 3, 0);
        cRunTable other(nullptr, 1);
        for (const Piece& p : c.pieces) {
            cTextStyle s;
            s.SetStyleBits(p.bits);
            ASSERT_EQ(other.Insert(other.TextLength(), 0, p.length, &s, true), kNoErr);
        }
        ASSERT_EQ(table.ReplaceSpanRuns(c.offset, other), kNoErr);
        EXPECT_EQ(Runs(), c.runs) << c.offset;
        EXPECT_TRUE(table.CheckInvariants(9)) << c.offset;
    }
    cRunTable tooLong(nullptr, 1);
    cTextStyle plain;
    ASSERT_EQ(tooLong.Insert(0, 0, 4, &plain, true), kNoErr);
    // The text is 9 long and 6 + 4 = 10 would run past it, so the span is refused rather than
    // clipped.
    EXPECT_EQ(table.ReplaceSpanRuns(6, tooLong), kParamErr);
}

TEST_F(RunTableTest, SharedStylesAreHeldAsTheyAreAndNeverJoinEqualOnes) {
    Text(0, 6, 0);
    auto* first = new cTextStyle;
    auto* second = new cTextStyle;  // equal in value
    first->MarkShared();
    second->MarkShared();
    cRunTable other(nullptr, 1);
    ASSERT_EQ(other.Insert(0, 0, 2, first, true), kNoErr);
    ASSERT_EQ(other.Insert(2, 0, 2, second, true), kNoErr);
    ASSERT_EQ(other.Count(), 2);
    // The four bytes go over offsets 1 to 5, leaving one plain byte on each side: four entries,
    // with the two equal styles still apart.
    ASSERT_EQ(table.ReplaceSpanRuns(1, other), kNoErr);
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ(table.ObjectAt(1), first);
    EXPECT_EQ(table.ObjectAt(2), second);
    EXPECT_FALSE(first->IsPooled());
    // Interning one gives a pooled copy and leaves the shared style free to change.
    first->Retain();
    cTextStyle* pooled = GetStylePool()->Intern(first);
    EXPECT_NE(pooled, first);
    EXPECT_TRUE(pooled->IsPooled());
    pooled->Release();
    // The new colour shows through the table because its entry is this very object, not a copy.
    first->SetColor(cRgbColor::From8(1, 2, 3));
    EXPECT_EQ(static_cast<const cTextStyle*>(table.ObjectAt(1))->Color(), cRgbColor::From8(1, 2, 3));
    first->Release();
    second->Release();
}

TEST_F(RunTableTest, TakeStorageMovesTheEntries) {
    Text(0, 3, kStyleB);
    cRunTable other(nullptr, 1);
    cTextStyle italic;
    italic.SetStyleBits(kStyleI);
    ASSERT_EQ(other.Insert(0, 0, 7, &italic, true), kNoErr);
    table.TakeStorage(other);
    EXPECT_EQ(Runs(), "7:16 ");
    EXPECT_EQ(other.Count(), 0);
    ASSERT_EQ(other.Insert(0, 0, 2, &italic, true), kNoErr);  // the emptied table still works
    EXPECT_TRUE(other.CheckInvariants(2));
}

TEST_F(RunTableTest, FailuresLeaveTheTableUnchangedAndLeakNothing) {
    Text(0, 8, 0);
    // Trimming first gives up spare room for entries. Splitting the run takes the table from one
    // entry to three, which spare room could otherwise hold without an allocation.
    table.Trim();
    const std::string before = Runs();
    {
        ScopedAllocationFailure fail(0, -1);
        cTextStyle bold;
        bold.SetStyleBits(kStyleB);
        EXPECT_EQ(table.Insert(3, 0, 2, &bold, true), kMemFullErr);
        // The count is read before the element is created, so it matches again only if the failed
        // Insert has destroyed the element whose reference it took.
        const int alive = cTestElement::alive;
        EXPECT_EQ(table.Insert(3, 0, 1, new cTestElement, false), kMemFullErr);
        EXPECT_EQ(cTestElement::alive, alive);  // the element found no place and was released
    }
    EXPECT_EQ(Runs(), before);
}

TEST_F(RunTableTest, ElementsAreCopiedOnEveryNewReference) {
    cTestElement original;
    // The returned object is a separate copy with its own reference, so only the copy is released;
    // the original lives on the stack and keeps its count of 1.
    cRunObject* copy = original.AddRef();
    EXPECT_NE(copy, &original);
    EXPECT_EQ(original.RefCount(), 1u);
    copy->Release();
}

class RunIteratorTest : public RunTableTest {
protected:
    void SetUp() override {
        // The elements go in from left to right, so a later insert does not move an earlier one
        // and the offsets given are also the final ones. Ten bytes and three elements make 13.
        Text(0, 10, 0);
        EXPECT_EQ(table.Insert(2, 0, 1, new cTestElement, false), kNoErr);                   // 2
        EXPECT_EQ(table.Insert(5, 0, 1, new cTestElement(5, kAlignFloatLeft), false), kNoErr);  // 5
        EXPECT_EQ(table.Insert(8, 0, 1, new cTestElement, false), kNoErr);                   // 8
        ASSERT_TRUE(table.CheckInvariants(13));
    }
    std::vector<std::uint32_t> Walk(std::uint32_t offset, std::uint32_t mode) {
        std::vector<std::uint32_t> seen;
        for (cRunIterator it(table, offset, mode); !it.Done(); it.Next()) seen.push_back(it.Offset());
        return seen;
    }
};

TEST_F(RunIteratorTest, Modes) {
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(Walk(0, cRunIterator::kRuns), (V{0, 2, 3, 5, 6, 8, 9}));
    // A walk that starts inside a run reports the start offset itself, 4, not the run's beginning
    // at 3. After that it goes on from run start to run start.
    EXPECT_EQ(Walk(4, cRunIterator::kRuns), (V{4, 5, 6, 8, 9}));
    EXPECT_EQ(Walk(0, 7), (V{0, 2, 3, 5, 6, 8, 9}));  // runs mode wins
    EXPECT_EQ(Walk(0, cRunIterator::kInline), (V{2, 8}));
    EXPECT_EQ(Walk(0, cRunIterator::kFloating), (V{5}));
    EXPECT_EQ(Walk(3, cRunIterator::kInline | cRunIterator::kFloating), (V{5, 8}));
    EXPECT_EQ(Walk(13, cRunIterator::kInline), V{});  // forward from the end: ended
    EXPECT_EQ(Walk(13, cRunIterator::kInline | cRunIterator::kFloating | cRunIterator::kBackward), (V{8, 5, 2}));
    // Going backward, the element at the start offset is left out: from 8 only the one at 2 is
    // seen.
    EXPECT_EQ(Walk(8, cRunIterator::kInline | cRunIterator::kBackward), (V{2}));
    EXPECT_EQ(Walk(0, cRunIterator::kInline | cRunIterator::kBackward), V{});
    cRunIterator it(table, 0, cRunIterator::kInline | cRunIterator::kFloating);
    it.Next();
    it.Next();
    EXPECT_EQ(it.Offset(), 8u);
    it.Prev();
    EXPECT_EQ(it.Offset(), 5u);
}

// Typing, restyling and deleting mostly in one place of a long table (as
// typing does, so that the ends after the edit are left to shift later) and
// now and then anywhere, against the style of every byte kept plainly.
TEST_F(RunTableTest, EditsInALongTableMatchThePerByteStyles) {
    const std::uint32_t kinds[] = {0, kStyleB, kStyleI};
    std::uint32_t seed = 4242;
    // A small generator with a fixed seed, so that a failing step can be repeated. The low bits of
    // such a generator repeat quickly, so they are shifted away. Adding or reordering calls
    // changes all later edits.
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    std::vector<std::uint32_t> bytes;  // the style bits of each byte
    for (int run = 0; run < 400; ++run) {
        // Cycling through the kinds makes neighbours differ, so none of the 400 runs join while
        // the table is built.
        const std::uint32_t bits = kinds[run % 3];
        const std::uint32_t length = 1 + next(5);
        Text(static_cast<std::uint32_t>(bytes.size()), length, bits);
        bytes.insert(bytes.end(), length, bits);
    }
    auto check = [&](int step) {
        ASSERT_EQ(table.TextLength(), bytes.size()) << "step " << step;
        std::uint32_t start = 0;
        for (std::int32_t i = 0; i < table.Count(); ++i) {
            const std::uint32_t end = table.EntryEnd(i);
            const auto bits = static_cast<const cTextStyle*>(table.ObjectAt(i))->Bits();
            for (std::uint32_t b = start; b < end; ++b) ASSERT_EQ(bytes[b], bits) << "step " << step << " byte " << b;
            start = end;
        }
    };
    std::uint32_t caret = 700;
    for (int step = 0; step < 2500; ++step) {
        const auto length = static_cast<std::uint32_t>(bytes.size());
        // The caret drifts by -3 to +3. The 3 is subtracted last and only if it fits, since these
        // numbers are unsigned and would wrap below 0.
        const std::uint32_t moved = caret + next(7);
        caret = next(5) ? std::min(moved > 3 ? moved - 3 : 0, length) : next(length + 1);
        const std::uint32_t bits = kinds[next(3)];
        const std::uint32_t old = std::min(next(3) ? 0 : 1 + next(12), length - caret);
        const std::uint32_t fresh = next(4) ? 1 : next(8);
        // Deletions are skipped while the text is short, so that the table does not dwindle to a
        // few runs.
        if (length < 200 && fresh == 0) continue;
        cTextStyle style;
        style.SetStyleBits(bits);
        ASSERT_EQ(table.Insert(caret, old, fresh, &style, true), kNoErr) << "step " << step;
        bytes.erase(bytes.begin() + caret, bytes.begin() + caret + old);
        bytes.insert(bytes.begin() + caret, fresh, bits);
        caret += fresh;
        ASSERT_TRUE(table.CheckInvariants(table.TextLength())) << "step " << step;
        if (step % 7 == 0) check(step);
        if (caret < bytes.size()) {
            std::uint32_t remaining = 0;
            const auto* at = static_cast<const cTextStyle*>(table.RunAt(caret, false, &remaining));
            ASSERT_EQ(at->Bits(), bytes[caret]) << "step " << step;
            ASSERT_GT(remaining, 0u);
        }
        // An ASSERT inside the check lambda leaves only the lambda, so the loop has to ask for the
        // failure itself.
        if (::testing::Test::HasFatalFailure()) return;
    }
    check(-1);
}

}  // namespace
