/*
 * Checks how text is broken into lines and measured. Each test lays out a text through the
 * fixture's engine, dumps the line table as a string and compares it with the expected lines. The
 * two parameterised suites also rebuild the table with RecalcAll, one to show that the result
 * stays the same and the other after placing an element in the text. The remaining tests apply
 * block formats first, since the block kind decides font, indent and whether lines wrap.
 */
#include "engine/line_table.h"

#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace {

struct BreakCase {
    const char* name;
    // In these texts '|' is a paragraph break, '/' a line break and '~' a bare line end. Each
    // counts as one byte of the line it ends.
    const char* text;
    // The width in pixels. The row with -5 is laid out as if 12 were available: "a" fits, its
    // blank may hang over, and "b" moves to the next line.
    std::int32_t wrap;
    // Ends are offsets from the start of the text, and height includes spacing. "aaaa bbbb cccc"
    // at 60 first gives 5:40, four letters and the blank at 8 px, because "bbbb" would bring it to
    // 72. "ab|" gives height 29, which is 17 + 12 of spacing.
    const char* lines; // end:width:left:right:flags:height:spacing:ascent
};

// Plain characters are 8 px, a plain line 17 px with ascent 12, the tab
// width 30; 0x02 ends with a break mark, 0x01 is an unwrapped line.
const BreakCase kBreakCases[] = {
    {"empty text", "", 600, "0:0:0:0:0:17:0:12"},
    {"one line", "abc", 600, "3:24:0:0:0:17:0:12"},
    {"wraps after the blank", "aaaa bbbb cccc", 60,
     "5:40:0:0:0:17:0:12 10:40:0:0:0:17:0:12 14:32:0:0:0:17:0:12"},
    {"blanks stay on the line beyond the wrap width", "aaaaa      bb", 60,
     "11:88:0:0:0:17:0:12 13:16:0:0:0:17:0:12"},
    {"a word wider than the line overflows", "aaaaaaaaaa b", 40,
     "11:88:0:0:0:17:0:12 12:8:0:0:0:17:0:12"},
    {"paragraph spacing and the final empty line", "ab|", 600,
     "3:16:0:0:2:29:12:12 3:0:0:0:0:17:0:12"},
    {"a one-byte paragraph has no spacing", "|ab", 600,
     "1:0:0:0:2:17:0:12 3:16:0:0:0:17:0:12"},
    {"a line break inside a block has no spacing", "ab/cd", 600,
     "3:16:0:0:2:17:0:12 5:16:0:0:0:17:0:12"},
    {"a line that fits exactly takes its mark", "aaaa bbbb|", 72,
     "10:72:0:0:2:29:12:12 10:0:0:0:0:17:0:12"},
    {"a mark after a wrap joins the line", "aaaa bbbb |", 76,
     "11:80:0:0:2:29:12:12 11:0:0:0:0:17:0:12"},
    {"blanks and a mark after them join the line", "aaaa    |b", 40,
     "9:64:0:0:2:29:12:12 10:8:0:0:0:17:0:12"},
    {"a bare line end ends the line", "ab~cd", 600,
     "3:16:0:0:2:17:0:12 5:16:0:0:0:17:0:12"},
    {"tab to the next stop", "a\tb", 600, "3:38:0:0:0:17:0:12"},
    {"tab past a stop goes to the following one", "aaaa\tb", 600, "6:68:0:0:0:17:0:12"},
    {"tab is measured from the rounded position", "\t\tb", 600, "3:68:0:0:0:17:0:12"},
    {"a tab at the line start is always taken", "\tab", 20,
     "1:30:0:0:0:17:0:12 3:16:0:0:0:17:0:12"},
    {"a tab that does not fit ends the line", "aaa\tb", 28,
     "3:24:0:0:0:17:0:12 4:30:0:0:0:17:0:12 5:8:0:0:0:17:0:12"},
    {"an available width of 0 becomes 12", "a b", -5, "2:16:0:0:0:17:0:12 3:8:0:0:0:17:0:12"},
};

// LayoutTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LineBreaking : public LayoutTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreaking, Lines) {
    const BreakCase& c = GetParam();
    auto engine = Make(c.text, c.wrap);
    EXPECT_EQ(Dump(*engine), c.lines);
    ExpectSound(*engine);
    // The lines must not depend on how the table was reached: rebuilding it has to give the same
    // dump.
    EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
    EXPECT_EQ(Dump(*engine), c.lines) << "a full recalculation differs";
}

INSTANTIATE_TEST_SUITE_P(Table, LineBreaking, ::testing::ValuesIn(kBreakCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique within the suite. Rows that differ only in punctuation
                             // would therefore clash.
                             for (char& ch : n)
                                 if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
                                     ch = '_';
                             return n;
                         });

} // namespace

namespace {

void Format(cFlowEngine& engine, std::uint32_t at, std::int8_t kind, std::uint8_t container = 0) {
    cBlockFormat f;
    InitBlockFormat(&f, kFormatKind);
    SetBlockFormatKind(&f, kind);
    if (container) f.containerKind = container;
    // The range is empty, yet the format applies to the whole paragraph holding that position.
    ASSERT_EQ(engine.SetBlockFormat(cTextRange(at, at), f), kNoErr);
}

TEST_F(LayoutTest, BlocksChooseWidthIndentAndFont) {
    auto pre = Make("aaaa bbbb cccc", 40);
    Format(*pre, 0, kBlockPreformatted);
    EXPECT_EQ(Dump(*pre), "14:84:0:0:1:14:0:10");  // fixed font, 6 px, never wrapped

    auto heading = Make("ab", 600);
    Format(*heading, 0, kBlockHeading1);
    const std::string h1 = Dump(*heading);
    EXPECT_NE(h1, "2:16:0:0:0:17:0:12");  // a heading has its own, larger font
    std::int32_t ascent = 0;
    const std::int32_t height = cLineTable::LineHeightForFont(kBlockHeading1, &ascent);
    EXPECT_GT(height, 17);
    auto emptyHeading = Make("", 600);
    Format(*emptyHeading, 0, kBlockHeading1);
    // With no characters to measure, the line must still take its height and ascent from the
    // heading's font, not the plain 17 and 12.
    EXPECT_EQ(Dump(*emptyHeading), "0:0:0:0:0:" + std::to_string(height) + ":0:" +
                                       std::to_string(ascent));

    auto item = Make("ab", 600);
    Format(*item, 0, kBlockListItem, kBlockBulletList);
    EXPECT_EQ(Dump(*item), "2:16:43:0:0:17:0:12");

    auto quote = Make("ab", 600);
    cBlockFormat level;
    InitBlockFormat(&level, kFormatLevel);
    level.raise = 1;
    ASSERT_EQ(quote->SetBlockFormat(cTextRange(0, 0), level), kNoErr);
    // A quote level indents both sides by 43, while the list item above is indented only on the
    // left.
    EXPECT_EQ(Dump(*quote), "2:16:43:43:0:17:0:12");
    ExpectSound(*quote);
}

TEST_F(LayoutTest, ManyControlBytesOnOneLineAreMeasuredToTheLineEnd) {
    // 40 tabs then a character, then 35 other control bytes before the
    // text of a line: more marks than one scan holds, on one line each.
    auto engine = Make(std::string(40, '\t') + "x|" + std::string(35, '\1') + "yz", 32767);
    Format(*engine, 0, kBlockPreformatted);
    // 40 tabs of 30 px and one 6 px character make 1206; flags 3 is unwrapped plus break mark, and
    // 26 is 14 + 12. On the second line the 35 control bytes add to the end offset but not to the
    // width, which is 2 x 8.
    EXPECT_EQ(Dump(*engine), "42:1206:0:0:3:26:12:10 79:16:0:0:0:17:0:12");
    EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
    EXPECT_EQ(Dump(*engine), "42:1206:0:0:3:26:12:10 79:16:0:0:0:17:0:12");
}

struct ElementCase {
    const char* name;
    const char* text;
    std::int32_t wrap;
    std::uint8_t alignment;
    std::int32_t height; // content; the frame adds 4 on every side
    std::uint32_t flags;
    // The element is 20 wide plus 4 on each side, so "a?b" measures 8 + 28 + 8 = 44. At a wrap
    // width of 36 the "a" and the element fit exactly, and "b" moves down.
    const char* lines;
};

const ElementCase kElementCases[] = {
    {"inline at the bottom", "a?b", 600, kAlignBottom, 30, 0, "3:44:0:0:0:43:0:32"},
    {"inline in the middle", "a?b", 600, kAlignMiddle, 30, 0, "3:44:0:0:0:38:0:22"},
    {"inline at the top", "a?b", 600, kAlignTop, 30, 0, "3:44:0:0:0:38:0:16"},
    {"a small element leaves the line", "a?b", 600, kAlignBottom, 10, 0, "3:44:0:0:0:18:0:12"},
    {"exactly as wide as the rest fits and ends the line", "a?b", 36, kAlignBottom, 10, 0,
     "2:36:0:0:0:18:0:12 3:8:0:0:0:17:0:12"},
    {"wider than the line stands alone at its start", "?ab", 20, kAlignBottom, 10, 0,
     "1:28:0:0:0:18:0:12 3:16:0:0:0:17:0:12"},
    {"a block element has a line of its own", "ab?cd", 600, kAlignBottom, 10, kRunOwnLine,
     "2:16:0:0:4:17:0:12 3:28:0:0:12:18:0:12 5:16:0:0:0:17:0:12"},
    {"the line before a block element line", "ab|?", 600, kAlignBottom, 10, kRunOwnLine,
     "3:16:0:0:6:29:12:12 4:28:0:0:12:18:0:12"},
    {"a hidden marker takes no room", "a?b", 600, kAlignBottom, 10, kRunInvisibleMarker,
     "3:16:0:0:0:17:0:12"},
    {"a float takes no width on its line", "a?b", 600, kAlignFloatLeft, 10, 0,
     "3:16:0:0:0:17:0:12"},
};

class ElementLines : public LayoutTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementLines, Lines) {
    const ElementCase& c = GetParam();
    auto engine = Make(c.text, c.wrap);
    const std::string text = c.text;
    SetElement(*engine, static_cast<std::uint32_t>(text.find('?')),
               new cTestElement(20, c.alignment, c.height, c.flags));
    // Make laid out the text before the element was set, so the lines are computed again with it
    // in place.
    EXPECT_EQ(engine->Lines().RecalcAll(), kNoErr);
    EXPECT_EQ(Dump(*engine), c.lines);
    ExpectSound(*engine);
}

INSTANTIATE_TEST_SUITE_P(Table, ElementLines, ::testing::ValuesIn(kElementCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
                                     ch = '_';
                             return n;
                         });

} // namespace
