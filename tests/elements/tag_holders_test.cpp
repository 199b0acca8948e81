/*
 * Feeds attribute texts to the holders of many tags and checks which fields, extra attributes and
 * parameters come out. For the tables of cases Check does the work: it has the holder parse the
 * text, turns the result into lines and compares them with the expected string cut into lines.
 * Field lines need only be present, whereas extra and parameter lines must match completely. In
 * these lines "-" marks a value that is not set. The other tests look at where texts point, at
 * assigning one row to another, and at random or cut-off input.
 */
#include "elements/tag_holders.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "holder_dump.h"
#include "tag_test_support.h"

namespace {

// The cut is made at a semicolon followed by a blank, so an expected value that contains this pair
// would fall into two pieces. That rules out listing a text such as "text/html; charset=us-ascii"
// as a field line. An empty string gives no parts.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("; ", start);
        // The last part has no separator behind it. start then becomes size + 2, which ends the
        // loop.
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return parts;
}

// rfind with position 0 can match only at the very start, which makes it a prefix test. A field
// line with "extra " somewhere in its value is not taken for a list line.
bool IsListLine(const std::string& line) {
    return line.rfind("extra ", 0) == 0 || line.rfind("param ", 0) == 0;
}

struct Case {
    const char* tag;
    // What follows the tag name, normally from the first blank up to and including the closing
    // ">".
    const char* text;
    // Field lines that must be present, and exactly the extra and parameter
    // lines there must be, separated by "; ".
    const char* expected;
};

// Leaving out list lines is a check in itself. HR with "align=middle" expects just "align -",
// which also demands that the unusable value was not kept as an extra.
void Check(const Case& c) {
    // The holder works on this object's cursor and keeps pointers into its text, so text is
    // declared first and outlives the holder.
    cExactTagText text(c.text);
    std::unique_ptr<cTagAttrs> holder = MakeHolderForTag(c.tag, &text.cursor);
    // A failure here leaves Check only, and the loop in the calling test goes on with the next
    // case.
    ASSERT_NE(holder, nullptr) << c.tag;
    EXPECT_EQ(holder->Parse(), kNoErr);
    const std::vector<std::string> lines = DescribeHolder(*holder);
    std::vector<std::string> wantLists;
    for (const std::string& want : Split(c.expected)) {
        if (IsListLine(want)) {
            wantLists.push_back(want);
        } else {
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end())
                << c.tag << " [" << c.text << "] lacks " << want;
        }
    }
    // Collected in the order the holder lists them. Comparing the two vectors also compares length
    // and order, so an additional, missing or swapped extra fails.
    std::vector<std::string> gotLists;
    for (const std::string& line : lines) {
        if (IsListLine(line)) gotLists.push_back(line);
    }
    EXPECT_EQ(gotLists, wantLists) << c.tag << " [" << c.text << "]";
    // Reached even after failed comparisons, because those use EXPECT, which does not return.
    ReleaseHolderLeftovers(*holder);
}

// The text is just the closing ">", so the lines show the state a holder starts in. Not everything
// starts unset: BR has 13, FONT a base size of 3, SPACER orientation 1 and FRAME resize 1.
TEST(TagHolders, DefaultsWhenNothingIsGiven) {
    const Case cases[] = {
        {"HR", ">", "size -; align -; width -; widthPercent 0; noShade 0"},
        {"SPACER", ">", "orientation 1; size -"},
        {"TABLE", ">",
         "border -; cellPadding -; cellSpacing -; align -; width -; height -; bgColor -"},
        {"TR", ">", "align -; valign -; bgColor -"},
        {"TD", ">", "rowSpan -; colSpan -; noWrap 0; headerCell 0; bgColor -"},
        {"IMG", ">", "width -; src -; align -; isMap 0; border -; useMap -"},
        {"INPUT", ">", "fieldType 0; name -; value -; checked 0; maxLength -; width -"},
        {"FONT", ">", "size -; color -; colorGiven 0; baseSize 3"},
        {"BASEFONT", ">", "size -"},
        {"BODY", ">", "bgColor -; text -; link -; vlink -; alink -; background -"},
        {"BR", ">", "breakCode 13"},
        {"OL", ">", "start -; listType -"},
        {"FRAME", ">", "scrolling -; marginWidth -; resize 1"},
        {"AREA", ">", "shape 0; coords -; href -"},
        {"META", ">", "isGenerator 0; charset -"},
        {"EMBED", ">", "width -; align -"},
        {"APPLET", ">", "align -; code -"},
    };
    for (const auto& c : cases)
        Check(c);
}

// What happens to an unusable value depends on the tag. TABLE drops "align=justify" without a
// trace but keeps "align=center" as an extra. Percentages differ too: HR, TABLE and TD store "50%"
// as a width of 50 with widthPercent 1, IMG and APPLET leave the width unset and keep the text as
// an extra, and EMBED passes it on as a parameter. Changing one holder to behave like another
// breaks these cases.
TEST(TagHolders, RecognisedValuesByTag) {
    // The codes belong to the tag and not to the word: "right" is 2 for HR, 4 for TABLE and 1 for
    // H1. Bad numbers are not uniform either: "abc" gives TABLE a border of 1 and IMG a width of
    // 0, while HR leaves its width unset.
    const Case cases[] = {
        // HR
        {"HR", " NOSHADE SIZE=3>", "noShade 1; size 3"},
        {"HR", " align=RIGHT width=\"50%\">", "align 2; width 50; widthPercent 1"},
        {"HR", " align=center width=abc>", "align 0; width -"},
        {"HR", " align=middle>", "align -"},
        // SPACER
        {"SPACER", " type=vertical size=20>", "orientation 0; size 20"},
        {"SPACER", " type=diagonal>", "orientation 1"},
        {"SPACER", " type=block>", "orientation 1; extra type=block"},
        // TABLE
        {"TABLE", " BORDER>", "border 1"},
        {"TABLE", " border=abc>", "border 1"},
        {"TABLE", " border=0 cellpadding=4 cellspacing=\"2\">",
         "border 0; cellPadding 4; cellSpacing 2"},
        {"TABLE", " align=right width=80% height=100>",
         "align 4; width 80; widthPercent 1; height 100; heightPercent 0"},
        {"TABLE", " align=left>", "align 3"},
        {"TABLE", " align=center>", "align -; extra align=center"},
        {"TABLE", " align=justify>", "align -"},
        {"TABLE", " WIDTH=abc>", "width -"},
        {"TABLE", " BGCOLOR=red>", "bgColor -; extra BGCOLOR=red"},
        {"TABLE", " bgcolor=#575757>", "bgColor #575757"},
        // TR
        {"TR", " align=center valign=bottom bgcolor=#00FF00>",
         "align 2; valign 2; bgColor #00FF00"},
        {"TR", " valign=baseline>", "valign -; extra valign=baseline"},
        {"TR", " align=justify>", "align -"},
        // CAPTION
        {"CAPTION", " align=bottom>", "align 1"},
        {"CAPTION", " align=left>", "align -"},
        // TD, TH
        {"TD", " NOWRAP ALIGN = \"center\" VALIGN=top>", "noWrap 1; align 2; valign 0"},
        {"TD", " rowspan=2 colspan=3 width=\"25%\" height=40>",
         "rowSpan 2; colSpan 3; width 25; widthPercent 1; height 40"},
        {"TH", " height=50%>", "height -; extra height=50%"},
        {"TD", " valign=BASELINE>", "valign -; extra valign=BASELINE"},
        {"TD", " colspan=x>", "colSpan -"},
        // IMG
        {"IMG",
         " SRC=\"a b.gif\" ALT='x' WIDTH=10 HEIGHT=20 BORDER=0 HSPACE=1 VSPACE=2 ISMAP "
         "USEMAP=#m>",
         "src \"a b.gif\"; alt \"x\"; width 10; height 20; border 0; hspace 1; vspace 2; isMap 1; "
         "useMap \"#m\""},
        {"IMG", " align=middle>", "align 1"},
        {"IMG", " align=center>", "align -; extra align=center"},
        {"IMG", " WIDTH=abc>", "width 0"},
        {"IMG", " width=50% height=\"10%\">",
         "width -; height -; extra width=50%; extra height=10%"},
        {"IMG", " alt>", "alt -"},
        {"IMG", " alt=\"\">", "alt \"\""},
        // INPUT
        {"INPUT", " TYPE=checkbox NAME=n VALUE=\"v w\" CHECKED>",
         "fieldType 16; name \"n\"; value \"v w\"; checked 1"},
        {"INPUT", " type=file>", "fieldType -1"},
        {"INPUT", " type>", "fieldType 0"},
        {"INPUT", " type=PASSWORD size=20 maxlength=8>", "fieldType 144; size 20; maxLength 8"},
        {"INPUT", " type=image src=b.gif align=top border=0>",
         "fieldType 160; src \"b.gif\"; align 2; border 0"},
        {"INPUT", " type=hidden onclick=x>", "fieldType 128; extra onclick=x"},
        {"INPUT", " type=radio>", "fieldType 32"},
        {"INPUT", " type=submit>", "fieldType 96"},
        {"INPUT", " type=reset>", "fieldType 112"},
        // TEXTAREA, SELECT, OPTION, FORM
        {"TEXTAREA", " name=t rows=4 cols=40 wrap>", "name \"t\"; rows 4; cols 40; extra wrap"},
        {"SELECT", " name=s size=3 multiple>", "name \"s\"; size 3; multiple 1"},
        {"OPTION", " selected value=1>", "selected 1; extra value=1"},
        {"FORM", " action=\"/cgi\" method=GET enctype=text/plain>",
         "action \"/cgi\"; method 1; encType \"text/plain\""},
        {"FORM", " method=post>", "method 0"},
        {"FORM", " method=put>", "method -"},
        // BASEFONT
        {"BASEFONT", " SIZE=12>", "size 7"},
        {"BASEFONT", " SIZE=0>", "size 1"},
        {"BASEFONT", " SIZE=4>", "size 4"},
        {"BASEFONT", " SIZE>", "size -; extra SIZE"},
        {"BASEFONT", " SIZE=\"\">", "size -; extra SIZE="},
        // FONT, base size 3
        {"FONT", " SIZE=+2>", "size 5"},
        {"FONT", " SIZE=+9>", "size 7"},
        {"FONT", " SIZE=-9>", "size 1"},
        {"FONT", " SIZE=-1>", "size 2"},
        {"FONT", " SIZE=0>", "size 1"},
        {"FONT", " SIZE=9>", "size 9"},
        {"FONT", " SIZE=+>", "size 3"},
        {"FONT", " SIZE>", "size -"},
        {"FONT", " COLOR=#FF0000>", "color #FF0000; colorGiven 1"},
        {"FONT", " COLOR=red FACE=Arial>",
         "color -; colorGiven 0; extra COLOR=red; extra FACE=Arial"},
        // A, BASE, AREA
        {"A", " HREF=\"x.htm#a\" NAME=top TARGET=_blank>",
         "href \"x.htm#a\"; name \"top\"; target \"_blank\""},
        {"BASE", " href=http://h/ target=main>", "href \"http://h/\"; target \"main\""},
        {"AREA", " SHAPE=poly COORDS=\"1,2,3,4,5,6\" HREF=a.htm ALT=\"x\">",
         "shape 2; coords \"1,2,3,4,5,6\"; href \"a.htm\"; alt \"x\""},
        {"AREA", " shape=circle coord=\"1,2,3\">", "shape 1; coords \"1,2,3\""},
        {"AREA", " shape=rect>", "shape 0"},
        {"AREA", " shape=star>", "shape 0"},
        {"AREA", " shape>", "shape 0; extra shape"},
        {"AREA", " nohref>", "extra nohref"},
        // BODY
        {"BODY",
         " BGCOLOR=#FFFFFF TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000 "
         "BACKGROUND=\"bg.gif\">",
         "bgColor #FFFFFF; text #000000; link #0000FF; vlink #800080; alink #FF0000; "
         "background \"bg.gif\""},
        {"BODY", " bgcolor=white onload=f()>", "bgColor -; extra bgcolor=white; extra onload=f()"},
        // BR
        {"BR", " CLEAR=all>", "breakCode 23"},
        {"BR", " CLEAR>", "breakCode 23"},
        {"BR", " clear=LEFT>", "breakCode 21"},
        {"BR", " clear=right>", "breakCode 22"},
        {"BR", " id=x>", "breakCode 13; extra id=x"},
        // P, H1, DIV
        {"P", " ALIGN=center>", "align 2"},
        {"H1", " align=right>", "align 1"},
        {"DIV", " align=left class=c>", "align 0; extra class=c"},
        {"P", " align=justify>", "align -"},
        {"P", " align>", "align -"},
        // Lists
        {"OL", " TYPE=a>", "listType 3"},
        {"OL", " TYPE=A>", "listType 4"},
        {"OL", " type=i>", "listType 5"},
        {"OL", " type=I>", "listType 6"},
        {"OL", " type=1>", "listType 2"},
        {"UL", " TYPE=DISC>", "listType 7"},
        {"UL", " type=Circle>", "listType 8"},
        {"UL", " type=square>", "listType 9"},
        {"OL", " TYPE=foo>", "listType -"},
        // START is kept for writing back as well: the list has no field.
        {"OL", " START=10>", "start 10; extra START=10"},
        {"OL", " START=123456>", "start 123456; extra START=123456"},
        // META
        {"META", " NAME=Generator CONTENT=\"x\">", "isGenerator 1; name \"Generator\""},
        {"META", " NAME=Generators>", "isGenerator 0"},
        {"META", " name=AUTHOR>", "isAuthor 1"},
        {"META", " HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">",
         "httpEquiv \"Content-Type\"; charset 2"},
        {"META", " content=\"text/html; Charset=us-ascii\">", "charset 0"},
        {"META", " content=\"text/html; charset=\">", "charset -"},
        {"META", " content=\"text/html; charset=utf-8\">", "charset -"},
        {"META", " content=\"\">", "charset -"},
        // EMBED: everything unknown goes to the plug-in
        {"EMBED", " SRC=a.mid WIDTH=10 HEIGHT=20 AUTOSTART=true LOOP>",
         "src \"a.mid\"; width 10; height 20; param AUTOSTART=true; param LOOP"},
        {"EMBED", " align=left name=p border=1 hspace=2 vspace=3>",
         "align 3; name \"p\"; border 1; hspace 2; vspace 3"},
        {"EMBED", " align=center width=50%>",
         "align -; width -; param align=center; param width=50%"},
        // APPLET, PARAM, SCRIPT
        {"APPLET", " CODE=A.class CODEBASE=\"cls/\" WIDTH=100 HEIGHT=50 NAME=ap ALIGN=right>",
         "code \"A.class\"; codeBase \"cls/\"; width 100; height 50; name \"ap\"; align 4"},
        {"APPLET", " width=100% archive=a.jar>", "width -; extra width=100%; extra archive=a.jar"},
        {"APPLET", " align=center>", "align -; extra align=center"},
        {"PARAM", " NAME=speed VALUE=\"5\">", "name \"speed\"; value \"5\""},
        {"SCRIPT", " SRC=a.js LANGUAGE=JavaScript>", "src \"a.js\"; extra LANGUAGE=JavaScript"},
        // FRAME, FRAMESET, MAP
        {"FRAME", " SRC=a.htm NAME=left SCROLLING=no MARGINWIDTH=5 MARGINHEIGHT=6 NORESIZE>",
         "src \"a.htm\"; name \"left\"; scrolling 0; marginWidth 5; marginHeight 6; resize 0"},
        {"FRAME", " scrolling=auto>", "scrolling -"},
        {"FRAME", " scrolling=YES>", "scrolling 1"},
        {"FRAME", " noresize resize>", "resize 1"},
        {"FRAME", " marginwidth=\"\">", "marginWidth -"},
        {"FRAMESET", " COLS=\"20%,*\" ROWS=100,*>", "cols \"20%,*\"; rows \"100,*\""},
        {"MAP", " NAME=m>", "name \"m\""},
        // Plain holders keep everything
        {"PRE", " width=80>", "extra width=80"},
    };
    // FONT sizes with the base of 3: "+2" gives 5, "+9" gives 12 and is cut to 7, "-9" gives -6
    // and is raised to 1. An absolute 9 stays 9, whereas BASEFONT cuts 12 to 7. BR without CLEAR
    // keeps 13, but CLEAR without a value counts as "all", 23. In FRAME the later of "noresize"
    // and "resize" decides.
    for (const auto& c : cases)
        Check(c);
}

// All three spellings of WIDTH set the same field and the last one wins, hence 3. "widths" and
// "widt" become extras, as a name must be neither longer nor shorter than the one it is compared
// with.
TEST(TagHolders, NamesMatchIgnoringCaseOverTheirWholeLength) {
    const Case cases[] = {
        {"IMG", " WIDTH=1 Width=2 width=3>", "width 3"},
        {"IMG", " widths=4 widt=5>", "width -; extra widths=4; extra widt=5"},
        {"TD", " NoWrap>", "noWrap 1"},
    };
    for (const auto& c : cases)
        Check(c);
}

// The holder does not copy the value: alt is a pointer and a length into the parsed text, so it
// can be used only as long as that text exists.
TEST(TagHolders, TextsPointIntoTheParsedTextAndAreNeverCut) {
    const std::string alt(1000, 'a');
    cExactTagText text(" ALT=\"" + alt + "\" NAME=n>");
    cImgAttrs img(&text.cursor, false);
    EXPECT_EQ(img.Parse(), kNoErr);
    EXPECT_EQ(img.alt.length, 1000);
    // Offset 6 is the first character of the value, behind a blank, the three letters of ALT, the
    // equals sign and the opening quote.
    EXPECT_EQ(img.alt.text, text.data() + 6);
    // The length must be passed along, because the value is followed by its closing quote and not
    // by a zero byte.
    EXPECT_EQ(std::string(img.alt.text, img.alt.length), alt);
}

TEST(TagHolders, RowAssignmentCopiesTheFieldsAndTheExtras) {
    cExactTagText text(" align=right valign=top bgcolor=#102030 id=r>");
    cRowAttrs row(&text.cursor, false);
    EXPECT_EQ(row.Parse(), kNoErr);
    // Has no cursor and never parses, so whatever it holds afterwards came from the assignment.
    cRowAttrs copy(nullptr, false);
    copy = row;
    EXPECT_EQ(copy.align, 1);
    EXPECT_EQ(copy.valign, 0);
    EXPECT_EQ(copy.bgColor, cRgbColor::From8(0x10, 0x20, 0x30));
    EXPECT_EQ(ExtrasText(copy), "id=r");
    // The list of extras is duplicated and not shared, so neither row depends on the other for it.
    EXPECT_NE(copy.ExtraAttrs(), row.ExtraAttrs());
}

// A later value that cannot be used does not reset the field. FONT needs care here: the earlier
// green stays in color, but colorGiven goes back to 0, so the two can disagree after a bad COLOR.
TEST(TagHolders, UnusableValuesKeepEarlierOnes) {
    const Case cases[] = {
        {"TABLE", " width=50 width=abc>", "width 50"},
        {"TD", " align=left align=justify>", "align 0"},
        {"FONT", " color=#00FF00 color=bad>", "color #00FF00; colorGiven 0; extra color=bad"},
    };
    for (const auto& c : cases)
        Check(c);
}

// Every holder over random and cut-off attribute texts in exact-size
// blocks: nothing reads past the text, nothing leaks, the scan always ends.
TEST(TagHolders, RandomAndTruncatedAttributeTextsStayInBounds) {
    static const char* const kTags[] = {
        "HR",       "SPACER", "TABLE",    "TR",   "CAPTION",  "TD",    "IMG",    "INPUT",
        "TEXTAREA", "SELECT", "OPTION",   "FORM", "BASEFONT", "FONT",  "A",      "BODY",
        "BR",       "P",      "DIV",      "OL",   "META",     "EMBED", "APPLET", "PARAM",
        "SCRIPT",   "FRAME",  "FRAMESET", "MAP",  "AREA",     "PRE"};
    // The blank, the equals sign, both quotes and ">" appear twice each, so they are drawn twice
    // as often as any one digit. These are the characters that steer the scanner.
    static const char kAlphabet[] = "  ==\"\"''>>%#+-0123456789abcdefABCDEFwidthalignsizecolor";
    static const char kSample[] =
        " WIDTH=\"50%\" HEIGHT=20 ALIGN=center SRC='a.gif' COLOR=#FF00FF SIZE=+2 TYPE=image "
        "CLEAR NAME=\"x y\" CONTENT=\"text/html; charset=iso-8859-1\" SHAPE=poly COORDS=1,2 "
        "BORDER VALIGN=baseline X=>";
    // The seed is fixed and the C++ standard defines this generator's sequence, so each run tries
    // the same texts and a failure can be repeated.
    std::mt19937 random(4242);
    std::vector<std::string> texts;
    // sizeof counts the closing zero byte, so n runs from 0 to the full length: the texts go from
    // the empty string to the whole sample, with cuts inside names, quotes and numbers.
    for (std::size_t n = 0; n < sizeof kSample; ++n)
        texts.emplace_back(kSample, n);
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 47. The blanks only reserve room and are overwritten by the loop
        // below.
        std::string s(random() % 48, ' ');
        // One is taken off the size of the alphabet so that its terminating zero is never drawn.
        for (char& c : s)
            c = kAlphabet[random() % (sizeof kAlphabet - 1)];
        texts.push_back(s);
    }
    for (const char* tag : kTags) {
        for (const auto& s : texts) {
            // A new copy for each pair of tag and text, because parsing moves the cursor to the
            // end of the tag.
            cExactTagText text(s);
            std::unique_ptr<cTagAttrs> holder = MakeHolderForTag(tag, &text.cursor);
            ASSERT_NE(holder, nullptr);
            // Broken text is not an error: whatever the input, Parse has to answer kNoErr.
            EXPECT_EQ(holder->Parse(), kNoErr);
            // The cursor may stop one past the last character, as it does when no ">" is found,
            // but neither beyond that nor before the start.
            ASSERT_GE(text.cursor.position, text.data());
            ASSERT_LE(text.cursor.position, text.data() + text.size());
            // The lines themselves are not needed. Making them reads the texts the holder points
            // to, so a wrong pointer or length is put to use here, while the exact-size block
            // still exists.
            DescribeHolder(*holder);
            ReleaseHolderLeftovers(*holder);
        }
    }
}

} // namespace
