// The page view's formatting commands on a real page: each applies as one
// action that one Undo takes back; the selection's cached attributes; the
// ids that mean nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/color_popup.h"
#include "elements/table_element.h"
#include "engine/text_buffer.h"
#include "tests/views/page_fixture.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "views/selection_attributes.h"

namespace {

using PageCommandsTest = PageFixture;

// One row drives a load, a selection, a command and a search of the written body. The name becomes
// the test's suffix, so it must be unique and made of letters, digits and underscores.
struct FormatCase {
    const char* name;
    const char* html;
    const char* from;  // the selection: from this text's start...
    const char* to;    // ...to this text's end; empty: a caret at from's start, null: offsets 1 to 2
    std::uint32_t id;
    const char* written;  // what the page then writes, in part
};

// Rows pair opposite outcomes. Bold over "one two" with "two" already bold turns bold on for the
// whole range, while over text that is wholly bold it comes off. Sizes step by one: 5 goes to 6,
// and text with no size written goes down to 2. In image_right the "a" is offset 0 and the image
// is one character, so offsets 1 to 2 select just the image.
const FormatCase kFormats[] = {
    {"bold_partly_bold", "<p>one <b>two</b> three</p>", "one", "two", 40024, "<B>one two</B>"},
    {"bold_all_bold_removes", "<p><b>one two</b> three</p>", "one", "two", 40024, "<P>one two three"},
    {"italic", "<p>one two</p>", "two", "two", 40025, "<I>two</I>"},
    {"plain_clears_all", "<p><b><i>one</i></b> two</p>", "one", "one", 40020, "<P>one two"},
    {"strike", "<p>one two</p>", "one", "one", 40027, "<STRIKE>one</STRIKE>"},
    {"size_five", "<p>one two</p>", "two", "two", 40006, "<FONT SIZE=\"5\">two</FONT>"},
    {"size_increase", "<p><font size=5>one</font></p>", "one", "one", 40009, "<FONT SIZE=\"6\">one</FONT>"},
    {"size_decrease", "<p>one</p>", "one", "one", 40010, "<FONT SIZE=\"2\">one</FONT>"},
    {"heading_two", "<p>one</p>", "one", "one", 25851, "<H2>one</H2>"},
    {"preformatted", "<p>one</p>", "one", "one", 25847, "<PRE>one"},
    {"address", "<p>one</p>", "one", "one", 25849, "<ADDRESS>one"},
    {"normal", "<h3>one</h3>", "one", "one", 25846, "<P>one"},
    {"bullet", "<p>one</p>", "one", "one", 25857, "<UL>"},
    {"numbered", "<p>one</p>", "one", "one", 25865, "<OL>"},
    {"centre", "<p>one</p>", "one", "one", 25861, "<P ALIGN=\"CENTER\">one"},
    {"right", "<p>one</p>", "one", "one", 25862, "<P ALIGN=\"RIGHT\">one"},
    {"indent", "<p>one</p>", "one", "one", 25863, "<BLOCKQUOTE>"},
    {"image_right", "<p>a<img src=\"x.gif\" width=9 height=9>b</p>", "", nullptr, 25934, "HEIGHT=\"9\" ALIGN=\"RIGHT\""},
    {"clear_left", "<p>one two</p>", "two", "", 25940, "<BR clear = \"left\">"},
    {"delete", "<p>one two</p>", "one", "one", 57632, "<P> two"},
};

class FormatTest : public PageFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, AppliesAsOneActionThatOneUndoTakesBack) {
    const FormatCase& c = GetParam();
    Load(c.html);
    // The null test must come first, because the next branch reads the first character of the same
    // pointer.
    if (!c.to) {
        Select(1, 2);
    } else if (c.to[0] == 0) {
        Caret(At(c.from));
    } else {
        // The second At gives the end of its text, so "one" to "two" in "one two three" selects 0
        // to 7.
        Select(At(c.from), At(c.to, true));
    }
    const std::string before = EngineDump(Engine(), false);
    EXPECT_TRUE(view.DoCommand(c.id, 0));
    const std::string written = WrittenBody(Engine());
    EXPECT_NE(written.find(c.written), std::string::npos) << written;
    // The label shows that the command left an action to undo. A command that records nothing
    // leaves " (disabled)" here instead.
    EXPECT_EQ(UndoItem(), "&Undo\tCtrl+Z");
    const std::string after = EngineDump(Engine(), false);
    UndoCommand();
    // A command that recorded two actions would still show the right label, but a single Undo
    // would leave the dump different from the first one.
    EXPECT_EQ(EngineDump(Engine(), false), before);
    UndoCommand();  // Redo
    // Undo and Redo share one command, so the second call must rebuild the very state the format
    // produced, not merely text that looks alike.
    EXPECT_EQ(EngineDump(Engine(), false), after);
}

INSTANTIATE_TEST_SUITE_P(Commands, FormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageCommandsTest, TextColourComesFromThePopupAndDefaultRemovesIt) {
    Load("<p>one two</p>");
    Select(At("two"), At("two", true));
    // The command carries no colour of its own, so the popup must be set before it runs. The low
    // byte of the value is red: 0xFF there is written as #FF0000.
    ASSERT_TRUE(TextColorPopup().SetColor(0x020000FF, true));
    EXPECT_TRUE(view.DoCommand(25830, 0));
    EXPECT_NE(WrittenBody(Engine()).find("<FONT COLOR=\"#FF0000\">two</FONT>"), std::string::npos)
        << WrittenBody(Engine());
    // The selection still covers "two", so the same command now acts on the coloured word. The
    // source had no colour elsewhere, which lets the last check search the whole body.
    ASSERT_TRUE(TextColorPopup().SetColor(kUnsetColorRef, false));
    EXPECT_TRUE(view.DoCommand(25830, 0));
    EXPECT_EQ(WrittenBody(Engine()).find("COLOR"), std::string::npos) << WrittenBody(Engine());
}

// A clear-margin break replaces a break before the caret, merging sides,
// and never a paragraph mark.
TEST_F(PageCommandsTest, ClearMarginBreaks) {
    // The marks combine like bits: 25940 alone gives \x15, 25941 alone gives \x16, and both sides
    // give \x17. A right break that receives 25940 therefore becomes \x17, while a left break that
    // receives it stays \x15. \x18 is the paragraph mark, which stays in place with the new break
    // after it.
    struct Case {
        const char* html;
        std::uint32_t id;
        // A hex escape swallows every hex digit that follows it. "two" starts with a letter that
        // is not one; a word starting with a to f would need the literal split.
        const char* text;  // the engine's text after, marks as \x15..\x18
    } cases[] = {
        {"<p>one<br clear=right>two</p>", 25940, "one\x17two"},
        {"<p>one<br clear=left>two</p>", 25940, "one\x15two"},
        {"<p>one<br clear=all>two</p>", 25941, "one\x17two"},
        {"<p>one<br>two</p>", 25941, "one\x16two"},
        {"<p>one</p><p>two</p>", 25942, "one\x18\x17two"},
    };
    for (const Case& c : cases) {
        Load(c.html);
        // The break to be merged is the character directly before this caret.
        Caret(At("two"));
        view.ClearMargins(c.id);
        EXPECT_EQ(EngineString(Engine()), c.text) << c.html;
    }
}

TEST_F(PageCommandsTest, IdsWithoutMeaningDoNothing) {
    Load("<p>one two</p>");
    // The selection is not empty, so an id that did format something would have text to change and
    // the dump would show it.
    Select(At("one"), At("one", true));
    const std::string before = EngineDump(Engine());
    for (std::uint32_t id : {40000u, 40041u, 40050u, 40060u, 25848u}) {
        // The view answers true although nothing happens, so the result cannot be used to tell a
        // working command from an idle one.
        EXPECT_TRUE(view.DoCommand(id, 0)) << id;
        EXPECT_EQ(EngineDump(Engine()), before) << id;
    }
    // Asked once after the loop: an action recorded by any of the five ids would still show here.
    EXPECT_EQ(UndoItem(), " (disabled)");
}

TEST_F(PageCommandsTest, SelectAllSelectsTheWholeText) {
    Load("<p>one</p><p>two</p>");
    Caret(At("two"));
    EXPECT_TRUE(view.DoCommand(57642, 0));
    const cTextRange range = Engine().Selection().Range();
    EXPECT_EQ(range.start.offset, 0u);
    // The end is the text's full length, so the paragraph mark between "one" and "two" is inside
    // the selection as well.
    EXPECT_EQ(range.end.offset, Engine().Text().Length());
}

// Outside the active frame every command from Cut onwards is off; the
// formats before it need the view active too.
TEST_F(PageCommandsTest, AnInactiveViewDisablesItsCommands) {
    Load("<p>one two</p>");
    Select(At("one"), At("one", true));
    for (std::uint32_t id : {57632u, 57634u, 57642u, 40024u, 25846u, 25830u}) {
        // Starts as true, so the check passes only if the call itself writes false.
        bool enabled = true, usesCheck = false;
        std::uint16_t mark = 0;
        unsigned char text[256] = {0};
        static_cast<void>(view.GetCommandState(id, enabled, usesCheck, mark, text));
        EXPECT_FALSE(enabled) << id;
    }
}

// The has... fields are the answers expected from the getters. bits is compared only where hasBits
// is true.
struct AttributeCase {
    const char* name;
    const char* html;
    std::uint32_t start, end;
    bool hasBits;
    std::uint32_t bits;
    bool hasSize;
    bool hasAlignment;
    const char* link;  // null: none
};

// Style bits are those the whole selection shares. Bold beside bold italic answers 0x8000 and
// drops the italic; plain beside bold shares nothing and answers false; evenly plain text answers
// true with 0. The link rows select 1 to 5: across two links there is no common one, within a
// single link there is.
const AttributeCase kAttributes[] = {
    {"plain_and_bold", "<p>one <b>two</b></p>", 0, 7, false, 0, true, true, nullptr},
    {"bold_and_bold_italic", "<p><b>one <i>two</i></b></p>", 0, 7, true, 0x8000, true, true, nullptr},
    {"image_alone", "<p>a<img src=\"x.gif\" width=9 height=9>b</p>", 1, 2, false, 0, false, true, nullptr},
    {"two_links", "<p><a href=\"a.htm\">one</a><a href=\"b.htm\">two</a></p>", 1, 5, true, 0, true, true, nullptr},
    {"within_a_link", "<p><a href=\"a.htm\">one two</a></p>", 1, 5, true, 0, true, true, "a.htm"},
    {"two_alignments", "<p align=center>one</p><p>two</p>", 1, 6, true, 0, true, false, nullptr},
};

class AttributeTest : public PageFixture, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeTest, CommonValuesOfTheSelection) {
    const AttributeCase& c = GetParam();
    Load(c.html);
    Select(c.start, c.end);
    cSelectionAttributes& a = view.SelectionAttributes();
    // A seed that matches no row, so a getter that answers true without writing its result fails
    // the comparison.
    std::uint32_t bits = 0xDEAD;
    EXPECT_EQ(a.GetStyleBits(bits), c.hasBits);
    if (c.hasBits) {
        EXPECT_EQ(bits & ~0x20000000u, c.bits);  // links carry their own bit
    }
    std::uint8_t size = 0, alignment = 0;
    EXPECT_EQ(a.GetSize(size), c.hasSize);
    EXPECT_EQ(a.GetParaAttrA(alignment), c.hasAlignment);
    const cLinkRef* link = a.GetLink();
    // Stops on a mismatch, so inside the branch below c.link is known not to be null.
    ASSERT_EQ(link != nullptr, c.link != nullptr);
    if (link) {
        std::int32_t length = 0;
        // The URL comes back as a block that the caller must free, with its length given apart.
        // The string is therefore built from the length.
        char* url = link->GetURL(&length);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(std::string(url, static_cast<std::size_t>(length)), c.link);
        FreeSizedBlock(url);
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, AttributeTest, ::testing::ValuesIn(kAttributes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageCommandsTest, ACaretShowsTheTypingStyle) {
    Load("<p>one two</p>");
    Caret(At("two"));
    // With a caret there are no characters to make bold, so the style waits for the next typing.
    // The attributes must report that waiting style, whose bold bit is the 0x8000 of the table
    // above.
    view.ApplyCharStyle(40024);
    std::uint32_t bits = 0;
    ASSERT_TRUE(view.SelectionAttributes().GetStyleBits(bits));
    EXPECT_NE(bits & 0x8000u, 0u);
}

// The cached link is a copy: one read after an edit that never passed
// through the view's update is still the link that was cached.
TEST_F(PageCommandsTest, TheCachedLinkOutlivesAnEditBehindTheViewsBack) {
    Load("<p><a href=\"a.htm\">one two</a> three</p>");
    Select(1, 5);
    const cLinkRef* link = view.SelectionAttributes().GetLink();
    ASSERT_NE(link, nullptr);
    cTextRange whole(0, Engine().Text().Length());
    // The edit goes straight to the engine and replaces the whole text, linked words included. The
    // pointer taken earlier is then read again without asking the view for a new one.
    ASSERT_EQ(Engine().Replace(whole, cInsertSpec()), kNoErr);
    std::int32_t length = 0;
    char* url = link->GetURL(&length);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(std::string(url, static_cast<std::size_t>(length)), "a.htm");
    FreeSizedBlock(url);
}

}  // namespace

namespace {

// Cells count along the rows: 0 is "one", 1 "two", 2 "three" and 3 "four". The paragraphs around
// the table show that a command stays within it.
constexpr char kTable[] =
    "<p>Before</p><table border=1><tr><td>one</td><td>two</td></tr><tr><td>three</td><td>four</td></tr></table>"
    "<p>After</p>";

// Walks the page's runs and returns the first table, or null when there is none, which the caller
// must check.
cTableElement* TableOf(cFlowEngine& page) {
    for (std::int32_t i = 0; i < page.Runs().Count(); ++i)
        if (auto* table = dynamic_cast<cTableElement*>(page.Runs().ObjectAt(i))) return table;
    return nullptr;
}

// Selected cells take formats, clearing and row changes as table changes:
// one action each, and one Undo gives the table back.
TEST_F(PageCommandsTest, SelectedCellsTakeTheCommandsAsTableChanges) {
    // Delete empties the cells but keeps them, each written as a single &#160;. With the caret in
    // cell 0, 25921 puts a row of blank cells below the caret's row, so the blank cell follows
    // "two".
    struct Case {
        std::uint32_t id;
        bool caretInCell;  // else all four cells selected
        const char* written;
    } cases[] = {
        {40024, false, "<B>four</B>"},
        {25851, false, "<H2>three</H2>"},
        {57632, false, "<TD>&#160;</TD>\n\t\t<TD>&#160;</TD>"},
        {25921, true, "<TD>two</TD>\n\t</TR>\n\t<TR>\n\t\t<TD>&#160;</TD>"},
    };
    for (const Case& c : cases) {
        Load(kTable);
        cFlowEngine& page = *view.Engine();
        cTableElement* table = TableOf(page);
        ASSERT_NE(table, nullptr);
        // SetActiveObject may answer false, so the table already being the active object is
        // accepted too.
        ASSERT_TRUE(page.SetActiveObject(table, false) || page.ActiveObject() == table);
        // Cells 0 to 3 are the whole table. The caret case activates one cell instead, so the
        // command has to find its row from that cell.
        if (c.caretInCell) table->ActivateCell(0, false);
        else table->SetCellSelection(0, 3, false);
        const std::string before = WrittenBody(page);
        EXPECT_TRUE(view.DoCommand(c.id, 0)) << c.id;
        const std::string after = WrittenBody(page);
        EXPECT_NE(after.find(c.written), std::string::npos) << c.id << "\n" << after;
        EXPECT_EQ(UndoItem(), "&Undo\tCtrl+Z") << c.id;
        UndoCommand();
        EXPECT_EQ(WrittenBody(page), before) << c.id;
    }
}

}  // namespace
