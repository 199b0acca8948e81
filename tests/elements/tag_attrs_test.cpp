/*
 * Checks the common part of attribute parsing: cutting a tag's text into names and values,
 * collecting what a holder does not use, and reading colours, alignments, targets and numbers. The
 * test holder logs each attribute that Parse offers it and accepts those named "known"; refused
 * ones end up in the extra list. Offered runs one text through such a holder and returns the log,
 * with the text left behind the tag and the extras as optional outputs.
 */
#include "elements/tag_attrs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tag_test_support.h"
#include "toolbox/memory.h"

namespace {

// Records every attribute offered; handles those named "known".
class cRecordingAttrs : public cTagAttrs {
  public:
    using cTagAttrs::cTagAttrs;
    // The answer decides where the attribute goes: true means it was used, false sends it to the
    // extra list. The value is null when the attribute has none.
    bool OnAttribute(const char* name, std::int32_t nameLength, const char* value,
                     std::int32_t valueLength) override {
        std::string entry(name, static_cast<std::size_t>(nameLength));
        // The brackets tell an empty value from a missing one: TITLE="" is logged as TITLE=[], a
        // bare name without them.
        if (value) entry += "=[" + std::string(value, static_cast<std::size_t>(valueLength)) + "]";
        offered.push_back(entry);
        return IsAttrName(name, nameLength, "known");
    }
    std::vector<std::string> offered;
};

std::string Offered(const std::string& text, std::string* rest = nullptr,
                    std::string* extras = nullptr) {
    cExactTagText tag(text);
    cRecordingAttrs holder(&tag.cursor, false);
    EXPECT_EQ(holder.Parse(), kNoErr);
    std::string out;
    for (const auto& entry : holder.offered)
        out += (out.empty() ? "" : " ") + entry;
    if (rest) *rest = tag.Rest();
    if (extras) *extras = ExtrasText(holder);
    return out;
}

// A ">" inside quotes does not end the tag, a quote in the middle of an unquoted value is an
// ordinary character, and a value without a name, as in "=5", is dropped. An unclosed quote uses
// up everything to the end, so A="open>x gives a bare A and leaves no rest.
TEST(TagAttrs, ScannerCutsNamesAndValues) {
    struct Case {
        const char* text;
        const char* offered;
        const char* rest;
    } cases[] = {
        {" NOSHADE SIZE=3>x", "NOSHADE SIZE=[3]", "x"},
        {" NOWRAP ALIGN = \"center\" >", "NOWRAP ALIGN=[center]", ""},
        {" ALT='say \"hi\"'>", "ALT=[say \"hi\"]", ""},
        {" A=\"it's\">", "A=[it's]", ""},
        {" SRC=a.gif WIDTH=10", "SRC=[a.gif] WIDTH=[10]", ""},
        {" TITLE=\"\">", "TITLE=[]", ""},
        {" X= >", "X=[]", ""},
        {" =5 B>", "B", ""},
        {" A=x\"y>z", "A=[x\"y]", "z"},
        {" TITLE=\"a>b\" C>d", "TITLE=[a>b] C", "d"},
        {" A=\"open>x", "A", ""},
        {"\tA\n=\r'1'\fB>", "A=[1] B", ""},
        {">", "", ""},
        {"", "", ""},
        {" \"q>r", "\"q", "r"},
    };
    for (const auto& c : cases) {
        std::string rest;
        EXPECT_EQ(Offered(c.text, &rest), c.offered) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(TagAttrs, UnhandledAttributesGoToTheExtraListInOrder) {
    std::string extras;
    Offered(" one=1 KNOWN=2 two three=\"\" Known four='x y'>", nullptr, &extras);
    // An empty quoted value stays an empty value, told apart from none.
    EXPECT_EQ(extras, "one=1 two three= four=x y");
    // Names are compared over their whole length, so KNOWNS is not taken for "known".
    Offered(" known KNOWNS=1>", nullptr, &extras);
    EXPECT_EQ(extras, "KNOWNS=1");
}

TEST(TagAttrs, SkipFlagAndFilledHoldersReadNothing) {
    // Skipping still has to find the real end of the tag: the quoted ">" is passed over and only
    // "rest" remains.
    cExactTagText tag(" A='>' B>rest");
    cRecordingAttrs skipping(&tag.cursor, true);
    EXPECT_EQ(skipping.Parse(), kNoErr);
    EXPECT_TRUE(skipping.offered.empty());
    EXPECT_EQ(tag.Rest(), "rest");
    // Without a cursor there is nothing to read; Parse succeeds and no list is created.
    cRecordingAttrs filled(nullptr, false);
    EXPECT_EQ(filled.Parse(), kNoErr);
    EXPECT_EQ(filled.ExtraAttrs(), nullptr);
}

TEST(TagAttrs, ExtraListOwnershipAndCopies) {
    cExactTagText tag(" a=1 b>");
    cRecordingAttrs holder(&tag.cursor, false);
    EXPECT_EQ(holder.Parse(), kNoErr);
    ASSERT_NE(holder.ExtraAttrs(), nullptr);

    // Starts with the skip flag set and no cursor, so the check below shows that CopyFrom takes
    // over both along with the extras.
    cRecordingAttrs copy(nullptr, true);
    copy.CopyFrom(holder);
    EXPECT_EQ(ExtrasText(copy), "a=1 b");
    EXPECT_NE(copy.ExtraAttrs(), holder.ExtraAttrs());
    EXPECT_TRUE(copy.SkipFlag() == false && copy.Cursor() == &tag.cursor);

    // Detaching gives up ownership only: the holder still points at the list. After the delete
    // that pointer must be replaced by null before the holder is used again.
    cAttrList* detached = holder.DetachExtraAttrs();
    EXPECT_FALSE(holder.OwnsExtraAttrs());
    EXPECT_EQ(holder.ExtraAttrs(), detached);
    delete detached;
    holder.SetExtraAttrs(nullptr, true);

    // Declared before writer and therefore destroyed after it, so the borrowed pointer stays valid
    // for the writer's whole life.
    cAttrList lent;
    EXPECT_EQ(lent.Add("x", "y", 1, 1), kNoErr);
    cRecordingAttrs writer(nullptr, false);
    writer.SetExtraAttrs(&lent, false);
    EXPECT_EQ(ExtrasText(writer), "x=y");
    // The lent list is not deleted with the holder (it lives on the stack).
}

TEST(TagAttrs, AnExtraAttributeThatCannotBeKeptIsDropped) {
    // skip moves the failing allocation on by one each round, so the failure meets the parse at
    // different points. Parse must still answer kNoErr and reach the end of the tag.
    for (int skip = 0; skip < 6; ++skip) {
        cExactTagText tag(" a=1 b=2 c>");
        cRecordingAttrs holder(&tag.cursor, false);
        {
            // The inner block ends the failure before the checks below allocate strings of their
            // own.
            ScopedAllocationFailure fail(skip, 1);
            EXPECT_EQ(holder.Parse(), kNoErr);
        }
        EXPECT_EQ(tag.Rest(), "");
        const std::string extras = ExtrasText(holder);
        // Whatever was dropped, what was kept is whole and in order.
        EXPECT_TRUE(extras == "a=1 b=2 c" || extras == "b=2 c" || extras == "a=1 c" ||
                    extras == "a=1 b=2" || extras.empty())
            << skip << ": " << extras;
    }
    cRecordingAttrs source(nullptr, false);
    source.AddExtraAttr("a", 1, "1", 1);
    cRecordingAttrs copy(nullptr, false);
    {
        ScopedAllocationFailure fail(0, -1);
        copy.CopyFrom(source);
    }
    EXPECT_EQ(copy.ExtraAttrs(), nullptr);
}

// Each 8-bit channel is repeated in both bytes of a 16-bit one: 80 becomes 0x8080. The "#" is
// optional, and four, five or eight digits pass while three do not. A refused value leaves the
// colour unset.
TEST(TagAttrs, Colours) {
    struct Case {
        const char* value;
        bool ok;
        cRgbColor color;
    } cases[] = {
        {"#FF8000", true, {0xFFFF, 0x8080, 0}},
        {"ff8000", true, {0xFFFF, 0x8080, 0}},
        {"#12345678", true, {0x1212, 0x3434, 0x7878}},
        {"#ABCD", true, {0xABAB, 0xCDCD, 0x0D0D}},
        {"#ABCDE", true, {0xABAB, 0xCDCD, 0x0E0E}},
        {"#575757", true, {0x5757, 0x5757, 0x5757}},
        {"#000000", true, {0, 0, 0}},
        {"#ABC", false, kUnsetColor},
        {"red", false, kUnsetColor},
        {"#12345G", false, kUnsetColor},
        {"#", false, kUnsetColor},
        {"", false, kUnsetColor},
    };
    for (const auto& c : cases) {
        cRgbColor color = kUnsetColor;
        EXPECT_EQ(ParseHtmlColor(c.value, static_cast<std::int32_t>(std::strlen(c.value)), &color),
                  c.ok)
            << c.value;
        EXPECT_EQ(color, c.color) << c.value;
    }
    cRgbColor color = kUnsetColor;
    EXPECT_FALSE(ParseHtmlColor(nullptr, 0, &color));
    // A page colour of 57 57 57 is a colour, not "no colour".
    ASSERT_TRUE(ParseHtmlColor("575757", 6, &color));
    EXPECT_FALSE(color.IsUnset());
    // A character that is no hex digit gives 0, the same as '0', so this function cannot be used
    // to validate.
    EXPECT_EQ(HexDigitValue('g'), 0);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('A'), 10);
}

TEST(TagAttrs, ImageAlignTargetsAndNumbers) {
    std::uint8_t code = 99;
    EXPECT_TRUE(ParseImgAlign("ALIGN", 5, "Middle", 6, &code));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(ParseImgAlign("align", 5, "RIGHT", 5, &code));
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(ParseImgAlign("align", 5, "center", 6, &code));
    EXPECT_FALSE(ParseImgAlign("align", 5, nullptr, 0, &code));
    EXPECT_FALSE(ParseImgAlign("valign", 6, "top", 3, &code));
    // The refused calls above leave the code at 4, from "RIGHT".
    EXPECT_EQ(code, 4);

    struct Target {
        const char* value;
        std::int32_t code;
    } targets[] = {{"", 0},        {"_blank", 1}, {"_SELF", 2}, {"_top", 3},
                   {"_Parent", 4}, {"main", 5},   {"_new", 0},  {"_blanks", 0}};
    // Case does not matter. An empty name or an unknown one with an underscore gives 0, while a
    // plain name such as "main" gives 5.
    for (const auto& t : targets) {
        EXPECT_EQ(ParseTargetName(t.value, static_cast<std::int32_t>(std::strlen(t.value))), t.code)
            << t.value;
    }
    EXPECT_EQ(ParseTargetName(nullptr, 0), 0);

    // Leading blanks and a sign are accepted, reading stops at the first other character, and
    // numbers too large stop at the 32-bit limits.
    EXPECT_EQ(ReadTagNumber(" -12px", 6), -12);
    EXPECT_EQ(ReadTagNumber("abc", 3), 0);
    EXPECT_EQ(ReadTagNumber("99999999999", 11), 0x7FFFFFFF);
    EXPECT_EQ(ReadTagNumber("-99999999999", 12), -0x7FFFFFFF - 1);
    // The length given ends the number, whatever follows in memory.
    EXPECT_EQ(ReadTagNumber("1234", 2), 12);
    // ReadTagNumber gives 0 for "abc"; ScanTagNumber reports that there was no digit and leaves n
    // alone.
    std::int32_t n = 7;
    EXPECT_FALSE(ScanTagNumber("abc", 3, &n));
    EXPECT_FALSE(ScanTagNumber("+", 1, &n));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(ScanTagNumber("50%", 3, &n));
    EXPECT_EQ(n, 50);
    EXPECT_TRUE(HasPercent("50%", 3));
    EXPECT_FALSE(HasPercent("50%", 2));
}

} // namespace
