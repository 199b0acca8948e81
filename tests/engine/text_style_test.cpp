/*
 * Tests text styles as values: pooling, equality and hashing, the changes applied through records,
 * and the width arithmetic behind hit testing and line breaking. Change tests build a record that
 * carries a style, a step or a link, pass it to ApplyChange and read the style back. Pool tests
 * depend on reference counts, so an interned style has to be released as often as it was interned.
 * The WidthsTest cases pass in a table of equal widths and therefore need no port or font.
 */
#include "engine/text_style.h"

#include <string>

#include <gtest/gtest.h>

#include "toolbox/memory.h"

namespace {

// Returns a heap object because the pool takes over what it is given: callers pass it to Intern
// and afterwards release only the pointer that Intern returns.
cTextStyle* NewStyle(std::uint32_t bits = 0, std::int8_t size = 0) {
    auto* s = new cTextStyle;
    s->SetStyleBits(bits);
    s->SetSize(size);
    return s;
}

TEST(TextStyle, TwoRoutesToAnEqualStyleGiveOnePooledObject) {
    cTextStyle* a = NewStyle();
    a->AddStyleBits(kStyleB);
    a->SetColor(cRgbColor::From8(255, 0, 0));
    cTextStyle* b = NewStyle(kStyleB | kStyleI);
    b->ClearStyleBits(kStyleI);
    cRgbColor red;
    red.Set(255, 0, 0);
    b->SetColor(red);
    EXPECT_EQ(a->Hash(), b->Hash());
    EXPECT_TRUE(a->Equals(*b));
    cTextStyle* pa = GetStylePool()->Intern(a);
    cTextStyle* pb = GetStylePool()->Intern(b);
    EXPECT_EQ(pa, pb);
    // One reference for each Intern call; the two Release calls below balance them, although both
    // go through the same object.
    EXPECT_EQ(pa->RefCount(), 2u);
    EXPECT_TRUE(pa->IsPooled());
    pa->Release();
    pb->Release();
}

TEST(TextStyle, CloneIsNotPooledAndLeavesThePoolWhenReleased) {
    cTextStyle* s = GetStylePool()->Intern(NewStyle(kStyleCode));
    // The clone has a reference count of its own, so it is released separately from the pooled
    // original.
    auto* clone = static_cast<cTextStyle*>(s->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsPooled());
    EXPECT_TRUE(clone->Equals(*s));
    clone->Release();
    s->Release();
    // Find compares by value, so a style on the stack can act as the key. Null shows that the last
    // Release removed the entry and that the pool keeps no reference of its own.
    cTextStyle probe;
    probe.SetStyleBits(kStyleCode);
    EXPECT_EQ(GetStylePool()->Find(probe), nullptr);
}

TEST(TextStyle, LinksThatDifferInCaseAreDifferentStyles) {
    cLinkRef lower, upper;
    EXPECT_EQ(lower.SetURL("page.htm", 8), kNoErr);
    EXPECT_EQ(upper.SetURL("Page.htm", 8), kNoErr);
    // Declared after the links, so the styles are destroyed before them.
    cTextStyle a, b;
    EXPECT_EQ(a.SetLink(&lower), kNoErr);
    EXPECT_EQ(b.SetLink(&upper), kNoErr);
    EXPECT_FALSE(a.Equals(b));
    ASSERT_NE(a.GetLink(), nullptr);
    cTextStyle none;
    EXPECT_EQ(none.GetLink(), nullptr);
}

// One size change: the size before, how to read the value, and the size expected after it.
struct SizeCase {
    std::int8_t current;
    bool relative;
    std::int8_t value;  // the step, or the carried size
    std::int8_t want;
};

TEST(TextStyle, SizeChanges) {
    // A size of 0 is the default and counts as 3 in relative steps, so 0 + 1 gives 4. Results are
    // held to 1 through 7: 6 + 5 ends at 7 and 2 - 5 at 1. An absolute change stores the carried
    // size, and a carried 0 goes back to the default.
    const SizeCase cases[] = {
        {0, true, 1, 4}, {0, true, 0, 0}, {6, true, 5, 7}, {2, true, -5, 1},
        {4, true, -1, 0},  // 3 is stored as the default
        {5, false, 2, 2}, {5, false, 0, 0},
    };
    for (const auto& c : cases) {
        cTextStyle s;
        s.SetSize(c.current);
        // The flag decides which field counts: sizeStep for a relative change, the carried style's
        // size otherwise.
        cStyleChangeRecord record(kChangeSize, c.relative ? kSizeRelative : 0);
        if (c.relative)
            record.sizeStep = c.value;
        else
            record.Style().SetSize(c.value);
        EXPECT_EQ(s.ApplyChange(record), kNoErr);
        // The casts make the message print numbers, since a stream would write an int8_t as a
        // character.
        EXPECT_EQ(s.Size(), c.want) << int(c.current) << (c.relative ? " +" : " =") << int(c.value);
    }
}

// Flags of 0 replace the whole set of bits, while the add and remove flags merge into it.
// Superscript and subscript exclude each other: the newly added one wins, and superscript wins
// when both arrive together. Script drops the other bits, so B plus script leaves script alone.
TEST(TextStyle, FaceChanges) {
    struct Case {
        std::uint32_t current, carried, flags, want;
    } cases[] = {
        {kStyleB, kStyleI, kFaceAddBits, kStyleB | kStyleI},
        {kStyleB | kStyleI, kStyleI, kFaceRemoveBits, kStyleB},
        {kStyleB | kStyleI, kStyleCode, 0, kStyleCode},
        {kStyleSub, kStyleSup, kFaceAddBits, kStyleSup},
        {kStyleSup, kStyleSub, kFaceAddBits, kStyleSub},
        {0, kStyleSup | kStyleSub, kFaceAddBits, kStyleSup},
        {kStyleB, kStyleScript, kFaceAddBits, kStyleScript},
    };
    for (const auto& c : cases) {
        cTextStyle s;
        s.SetStyleBits(c.current);
        cStyleChangeRecord record(kChangeFace, c.flags);
        record.Style().SetStyleBits(c.carried);
        EXPECT_EQ(s.ApplyChange(record), kNoErr);
        EXPECT_EQ(s.Bits(), c.want) << std::hex << c.current << " " << c.carried << " " << c.flags;
    }
}

// The rule has to hold from both sides: turning script on clears colour and size that were already
// set, and later changes are ignored but still return kNoErr, so a caller changing a mixed range
// sees no failure.
TEST(TextStyle, ScriptTextIgnoresLinkColourAndSize) {
    cTextStyle s;
    s.SetColor(cRgbColor::From8(1, 2, 3));
    s.SetSize(5);
    s.AddStyleBits(kStyleScript);
    EXPECT_EQ(s.Bits(), kStyleScript);
    EXPECT_TRUE(s.Color().IsUnset());
    EXPECT_EQ(s.Size(), 0);
    // Once script is set, adding another bit has no effect either.
    s.AddStyleBits(kStyleB);
    EXPECT_EQ(s.Bits(), kStyleScript);

    cStyleChangeRecord colour(kChangeColor, 0);
    colour.Style().SetColor(cRgbColor::From8(9, 9, 9));
    EXPECT_EQ(s.ApplyChange(colour), kNoErr);
    EXPECT_TRUE(s.Color().IsUnset());
    cStyleChangeRecord size(kChangeSize, kSizeRelative);
    size.sizeStep = 2;
    EXPECT_EQ(s.ApplyChange(size), kNoErr);
    EXPECT_EQ(s.Size(), 0);
    cLinkRef link;
    EXPECT_EQ(link.SetURL("x.htm", 5), kNoErr);
    // The link lives on the stack, so the record is told with false not to take it over.
    cUrlChangeRecord url(&link, false);
    EXPECT_EQ(s.ApplyChange(url), kNoErr);
    EXPECT_EQ(s.GetLink(), nullptr);
}

TEST(TextStyle, ColourFaceAndLinkChanges) {
    cTextStyle s;
    cStyleChangeRecord colour(kChangeColor, 0);
    colour.Style().SetColor(cRgbColor::From8(0x57, 0x57, 0x57));
    EXPECT_EQ(s.ApplyChange(colour), kNoErr);
    EXPECT_FALSE(s.Color().IsUnset());  // #575757 is a real colour
    cStyleChangeRecord face(kChangeScript, 0);
    face.Style().SetFace(2);
    EXPECT_EQ(s.ApplyChange(face), kNoErr);
    EXPECT_EQ(s.Face(), 2);
    // Allocated with new and never deleted here: passing true hands it to the record.
    auto* link = new cLinkRef;
    EXPECT_EQ(link->SetURL("a.htm", 5), kNoErr);
    {
        cUrlChangeRecord url(link, true);
        EXPECT_EQ(s.ApplyChange(url), kNoErr);
    }
    // The record is gone by now, so the style's link must not depend on the record staying alive.
    ASSERT_NE(s.GetLink(), nullptr);
    // A null link removes the one the style has.
    cUrlChangeRecord none(nullptr, false);
    EXPECT_EQ(s.ApplyChange(none), kNoErr);
    EXPECT_EQ(s.GetLink(), nullptr);
    // A change code the style does not know is accepted and ignored rather than reported as an
    // error.
    cChangeRecord other(MakeFourCC("zzzz"), 0);
    EXPECT_EQ(s.ApplyChange(other), kNoErr);
}

// Style a passes through size 5 and another colour before reaching its final values; b sets those
// values once, in a different order. Equal hashes mean that no replaced value stays mixed in and
// that order does not matter, which pooling relies on to find equal styles.
TEST(TextStyle, HashFollowsEverySetter) {
    cTextStyle a;
    a.SetStyleBits(kStyleB);
    a.SetSize(5);
    a.SetColor(cRgbColor::From8(10, 20, 30));
    a.SetFace(-2);
    a.SetSize(2);
    a.SetColor(cRgbColor::From8(40, 20, 30));
    cTextStyle b;
    b.SetFace(-2);
    b.SetColor(cRgbColor::From8(40, 20, 30));
    b.SetSize(2);
    b.SetStyleBits(kStyleB);
    EXPECT_EQ(a.Hash(), b.Hash());
    // Reset has to bring the hash back along with the fields.
    a.Reset();
    cTextStyle fresh;
    EXPECT_EQ(a.Hash(), fresh.Hash());
}

TEST(TextStyle, ExtraAttributesTakePartInEquality) {
    cTextStyle a, b;
    auto* list = new cAttrList;
    EXPECT_EQ(list->Add("class", "x", -1, -1), kNoErr);
    // The style takes over the list, so the test does not delete it.
    a.SetExtraAttrs(list);
    EXPECT_FALSE(a.Equals(b));
    ASSERT_EQ(b.CopyFrom(a), kNoErr);
    EXPECT_TRUE(a.Equals(b));
    cTextStyle plain;
    ASSERT_EQ(b.CopyFrom(plain), kNoErr);  // copying from no attributes removes them
    EXPECT_EQ(b.ExtraAttrs(), nullptr);
    // Copying a style onto itself must succeed; b is both source and target here.
    EXPECT_EQ(b.CopyFrom(b), kNoErr);
}

TEST(TextStyle, CloneFailsCleanlyWithoutMemory) {
    cTextStyle s;
    // Allocation fails only while this object lives. The style is built before it, so Clone is
    // what meets the failure, and it answers with null.
    ScopedAllocationFailure fail(0, -1);
    EXPECT_EQ(s.Clone(), nullptr);
}

// Makes each character 10 wide, so expected positions and remaining widths can be worked out by
// counting characters.
class WidthsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (float& w : widths) w = 10.0f;
    }
    float widths[256];
    cTextStyle style;
};

TEST_F(WidthsTest, PositionAtX) {
    const auto* text = reinterpret_cast<const unsigned char*>("abcd");
    // Offsets change just past a character's middle: 5 still gives 0, while 5.5 gives 1. Side 1
    // means the point fell in the second half of the character before the offset, side 0 in the
    // first half of the one after it, so 15 gives offset 1, side 0 and 16 gives offset 2, side 1.
    // Points outside the text are held to its ends.
    struct Case {
        float x;
        std::uint32_t offset;
        std::uint8_t side;
    } cases[] = {{-3, 0, 0}, {0, 0, 0}, {4, 0, 0}, {5, 0, 0}, {5.5f, 1, 1},
                 {15, 1, 0}, {16, 2, 1}, {39, 4, 1}, {100, 4, 1}};
    for (auto c : cases) {
        cTextPos p;
        cTextStyle::PositionInWidths(widths, text, 4, c.x, &p);
        EXPECT_EQ(p.offset, c.offset) << c.x;
        EXPECT_EQ(p.side, c.side) << c.x;
    }
    // Starts from a wrong offset to show that empty text still writes one.
    cTextPos p{9, 1};
    cTextStyle::PositionInWidths(widths, text, 0, 12, &p);
    EXPECT_EQ(p.offset, 0u);
}

TEST_F(WidthsTest, BreakLine) {
    const std::string text = "aaa bbbbbbbbbbbbbbbbbbbb cc";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = static_cast<std::int32_t>(text.size());
    // Result 2 means all the text fitted, 0 that the line ends at a break, 1 that a word was
    // allowed to overflow. Width 60 holds six characters, but the break goes back behind "aaa ",
    // using 40 and leaving 20. With overflow allowed, width 20 still takes those four characters
    // and ends at 20 - 40 = -20. The count is relative to start, so from 10 a break at offset 4
    // gives -6.
    struct Case {
        std::int32_t start;
        float width;
        bool overflow;
        int result;
        std::int32_t count;
        float left;
    } cases[] = {
        {0, 1000, false, 2, end, 1000 - 270},  // everything fits
        {0, 60, false, 0, 4, 20},               // breaks before the long word, after "aaa "
        {4, 60, false, 0, 0, 60},               // the long word does not start the text: nothing fits
        {0, 20, true, 1, 4, -20},               // a first word overflows and takes its blank in
        {0, 20, false, 0, 0, 20},
        {10, 15, false, 0, -6, 5},              // the break lies before this run
    };
    for (const auto& c : cases) {
        float remaining = c.width;
        // No case expects -99, so a count that was never written fails the comparison.
        std::int32_t count = -99;
        EXPECT_EQ(style.BreakInWidths(widths, bytes, end, c.start, &remaining, c.overflow, &count), c.result)
            << c.start << " " << c.width;
        EXPECT_EQ(count, c.count) << c.start << " " << c.width;
        EXPECT_FLOAT_EQ(remaining, c.left) << c.start << " " << c.width;
    }
}

TEST_F(WidthsTest, OnlyTheDefaultFaceBreaksAtWords) {
    style.SetFace(1);
    // Position 5 is one character into "bbbb", with a blank before that word to go back to, so an
    // unchanged 5 shows that this face was not searched for word breaks.
    std::int32_t position = 5;
    EXPECT_FALSE(style.FindBreak(reinterpret_cast<const unsigned char*>("aaa bbbb"), 8, &position, true));
    EXPECT_EQ(position, 5);
}

}  // namespace
