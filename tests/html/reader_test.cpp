/*
 * Runs ParseHtml over short page texts and compares what it builds: the text, the block tree, the
 * styles, the elements and the kept head. Page holds one parse: it copies the text into a sized
 * block, calls the reader, breaks the lines after a success and frees outputs in its destructor.
 * Its Text and Blocks turn the engine into strings that tests compare with expected ones. Later
 * tests also write a page out and read it again, and apply and undo change records on form fields.
 * The entity table is loaded once, before the first test.
 */
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "toolbox/stream.h"
#include "html/html_writer.h"
#include "html/html_reader.h"

#include <cstring>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <vector>

#include "elements/client_map_user.h"
#include "elements/form_fields.h"
#include "elements/frame_set.h"
#include "elements/image_map.h"
#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"
#include "html/entities.h"
#include "html/map_link.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"
#include "../support/html_page.h"

namespace {

class EntityTable : public ::testing::Environment {
  public:
    void SetUp() override { LoadEntityTable(); }
    void TearDown() override { FreeEntityTable(); }
};
// Registering from a static initializer puts the environment in place before main runs the tests.
// GoogleTest owns the object and deletes it, so nothing here may; the variable exists only to make
// the call.
const auto* const kEntities = ::testing::AddGlobalTestEnvironment(new EntityTable);

// Takes the highest byte first, so 0x696D6167 gives "imag".
std::string KindText(FourCC kind) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((kind >> shift) & 0xFF);
    return s;
}

// One parse of a page text with its outputs.
struct Page {
    // With failAt at 0 or above, the read's allocations after that many
    // fail (the engine is made before); fired says whether one did.
    explicit Page(const std::string& html, const char* name = "page.htm", int failAt = -1) {
        // ParseHtml gets the address of this pointer, so the destructor frees whatever the reader
        // left in it. Without a block the parse is skipped, the result is kMemFullErr and the
        // outputs stay null.
        block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(html.size())));
        PStringAssignC(path, name);
        if (!block) {
            result = kMemFullErr;
            return;
        }
        if (!html.empty()) std::memcpy(block, html.data(), html.size());
        if (failAt >= 0) {
            // Only ParseHtml runs inside this scope. Fired has to be asked before the scope
            // closes, and the line breaking below is outside it.
            ScopedAllocationFailure failure(failAt);
            result = ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset);
            fired = failure.Fired();
        } else {
            result = ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset);
        }
        // The page view breaks all lines once the page is read.
        if (result == kNoErr) {
            EXPECT_EQ(engine.Lines().RecalcAll(), kNoErr);
        }
    }
    // The body runs before the members are destroyed, so grid and reader go while the engine still
    // exists. formStore is not freed here.
    ~Page() {
        FreeSizedBlock(block);
        if (head) FreeSizedBlock(head);
        delete grid;
        delete reader;
    }
    // The text with marks and elements shown: {br} 13, {p} 24, {kind}.
    std::string Text() const {
        std::string out;
        const cTextBuffer& text = engine.Text();
        // Offsets count bytes of text, and an element takes one byte, so "{ancr}go" covers offsets
        // 0 to 2. The tests pass these numbers to ElementAt and StyleAt.
        for (std::uint32_t i = 0; i < text.Length(); ++i) {
            const unsigned char c = text.ByteAt(i);
            const cRunObject* object = engine.Runs().RunAt(i, false, nullptr);
            // The byte alone is not enough: the run at that offset must also be an element.
            // Otherwise the byte goes on to the tests below.
            if (c == kElementByte && object && object->IsElement())
                out += "{" + KindText(object->GetKind()) + "}";
            else if (c == 13)
                out += "{br}";
            else if (c == 24)
                out += "{p}";
            else if (c >= 21 && c <= 23)
                out += "{" + std::to_string(c) + "}";
            else
                out += static_cast<char>(c);
        }
        return out;
    }
    // "kind start length" of each block, children in brackets.
    static std::string Blocks(const cBlockList& list, std::uint32_t base) {
        std::string out;
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            const cBlockEntry& e = list.Entry(i);
            if (!out.empty()) out += " ";
            out += std::to_string(e.kind) + ":" + std::to_string(base + list.EntryStart(i)) + ":" +
                   std::to_string(list.EntryLength(i));
            // Level and alignment are printed only when not 0: "0:2:2L2" is a block of kind 0 that
            // starts at 2, is 2 long and has level 2.
            if (e.level) out += "L" + std::to_string(e.level);
            if (e.alignment) out += "A" + std::to_string(e.alignment);
            // Entry starts count from the start of their own list, so base carries the parent's
            // absolute start down. In "12:4:1[14:4:1]" the inner block starts at 0 within its
            // list, and 4 + 0 is printed.
            if (e.children) out += "[" + Blocks(*e.children, base + list.EntryStart(i)) + "]";
        }
        return out;
    }
    std::string Blocks() const { return Blocks(engine.Tree().Top(), 0); }
    std::string Head() const { return head ? std::string(head, SizedBlockSize(head)) : ""; }
    const cRunObject* ElementAt(std::uint32_t offset) const {
        return engine.Runs().RunAt(offset, false, nullptr);
    }
    // Null when the run there is not a text style, so a call through the result assumes that the
    // offset holds text.
    const cTextStyle* StyleAt(std::uint32_t offset) const {
        return dynamic_cast<const cTextStyle*>(engine.Runs().RunAt(offset, false, nullptr));
    }
    std::string RawText(std::uint32_t offset) const {
        const auto* raw = dynamic_cast<const cHtmlIconElement*>(ElementAt(offset));
        if (!raw) return "(none)";
        std::int32_t length = 0;
        const char* text = raw->GetText(&length);
        return std::string(text, static_cast<std::size_t>(length));
    }
    bool Sound() const { return CheckInvariants(engine, false); }

    char* block = nullptr;
    Str255 path;
    cFlowEngine engine{nullptr, 0, nullptr, kBlockNormal};
    cHtmlReader* reader = nullptr;
    cFrameSetGrid* grid = nullptr;
    char* head = nullptr;
    cFlowEngine* formStore = nullptr;
    std::uint32_t formOffset = 0;
    ResultCode result = kNoErr;
    bool fired = false;
};

struct TextCase {
    const char* html;
    const char* text;
    const char* blocks;
};

TEST(HtmlReader, TextAndBlocks) {
    // A mark counts in the block it ends: in "one{p}two" the first block is 0:0:4, three letters
    // and the mark, and the second starts at 4. The last block has no mark to count. In PRE the
    // line break straight after the tag is dropped, and the later CRLF is one mark. Loose text
    // under CENTER shows A4, but a P under it shows A2.
    const TextCase cases[] = {
        {"", "", "0:0:0"},
        {"a  \n\t b", "a b", "0:0:3"},
        {"<P>one <P>two", "one{p}two", "0:0:4 0:4:3"},
        {"<P>one</P>two", "one{p}two", "0:0:4 0:4:3"},
        {"<P>one<UL><LI>x</UL>", "one{br}x", "0:0:4 12:4:1[14:4:1]"},
        {"<P><UL><LI>x</UL>", "x", "12:0:1[14:0:1]"},
        {"<UL><LI>a<LI>b<UL><LI>c</UL></UL>", "a{p}b{p}c", "12:0:5[14:0:2 14:2:2 12:4:1[14:4:1]]"},
        {"<LI>x", "x", "12:0:1[14:0:1]"},
        {"<DD>x", "x", "13:0:1[16:0:1]"},
        {"<UL>text</UL>", "text", "12:0:4[9:0:4]"},
        {"<DL>term<DD>data</DL>", "term{br}data", "13:0:9[15:0:5 16:5:4]"},
        {"<H2>a</H3>b", "a{br}b", "2:0:2 0:2:1"},
        {"<PRE>\r\nx  y\r\n\tz</PRE>", "x  y{br}\tz", "7:0:7"},
        {"<PRE>  a<P>b</PRE>", "  a{br}b", "7:0:5"},
        {"<BLOCKQUOTE><P>a<BLOCKQUOTE><P>b</BLOCKQUOTE>c</BLOCKQUOTE>",
         "a{br}b{br}c", "0:0:2L1 0:2:2L2 0:4:1L1"},
        {"<P>a<CENTER>b</CENTER>c", "a{br}b{br}c", "0:0:2 0:2:2A4 0:4:1"},
        {"<P><CENTER>b</CENTER>", "b", "0:0:1A4"},
        {"<CENTER><DIV ALIGN=right><P>a</DIV><P>b</CENTER>", "a{p}b", "0:0:2A1 0:2:1A2"},
        {"a<BR>b<BR CLEAR=left>c", "a{br}b{21}c", "0:0:5"},
        {"<P>x <HR> y", "x{rule}y", "0:0:3"},
        {"a<SPACER SIZE=1>b", "a{spac}b", "0:0:3"},
    };
    for (const TextCase& c : cases) {
        Page page(c.html);
        EXPECT_EQ(page.result, 0) << c.html;
        EXPECT_EQ(page.Text(), c.text) << c.html;
        EXPECT_EQ(page.Blocks(), c.blocks) << c.html;
        EXPECT_TRUE(page.Sound()) << c.html;
    }
}

// Text is taken a run at a time; a character written as a reference is
// always read token by token. Writing every letter of a text as a reference
// must therefore read back the same, in every kind of block, across the
// builder's 1023-byte buffer, with white space folded or kept.
TEST(HtmlReader, TextRunsReadAsTheirCharactersOneByOne) {
    const char* const pieces[] = {"ab", "x", "\xE9", ".", ";#", " ", "  ", "\t", "\r\n", "\n\n",
                                  "\x01", "&amp;", "& ", "< ", "<3", "&lt;", "&nbsp;"};
    const auto byReference = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            // Through unsigned char, the byte 0xE9 becomes 233 and is written "&#233;"; a signed
            // char would give a negative number.
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == 0xE9)
                out += "&#" + std::to_string(b) + ";";
            else
                out += c;
        }
        return out;
    };
    const char* const frames[][2] = {{"<P>", "</P>"},   {"<PRE>", "</PRE>"}, {"<H2>", "</H2>"},
                                     {"<UL><LI>", "</UL>"}, {"<B>", "</B>"},  {"<P><I>", "</I>"}};
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        // The seed is fixed, so each run of the test sees the same texts. The product wraps modulo
        // 2^32, and the shift and mask give a value from 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 60; ++round) {
        std::string text;
        std::string textByReference;
        // The first ten rounds have 4 to 11 pieces, the rest 200 to 1099. A piece is at least one
        // byte, so 1024 pieces or more are certain to pass the 1023-byte buffer.
        const std::uint32_t pieceCount = round < 10 ? 4 + next() % 8 : 200 + next() % 900;
        for (std::uint32_t i = 0; i < pieceCount; ++i) {
            const std::string piece = pieces[next() % (sizeof pieces / sizeof pieces[0])];
            text += piece;
            // A reference stays as it is: its letters name it.
            textByReference += piece.size() > 2 && piece[0] == '&' ? piece : byReference(piece);
        }
        for (const auto& frame : frames) {
            // The text after the end tag would show a difference in the state the frame leaves
            // behind, not just in its contents.
            const std::string plain = std::string(frame[0]) + text + frame[1] + "tail";
            const std::string referenced =
                std::string(frame[0]) + textByReference + frame[1] + "tail";
            Page a(plain);
            Page b(referenced);
            ASSERT_EQ(a.result, 0);
            ASSERT_EQ(b.result, 0);
            ASSERT_EQ(a.Text(), b.Text()) << frame[0] << " round " << round;
            ASSERT_EQ(a.Blocks(), b.Blocks()) << frame[0] << " round " << round;
        }
    }
}

TEST(HtmlReader, StylesFontsAndLinks) {
    Page bi("<B>a<I>b</B>c</I>d");
    EXPECT_EQ(bi.StyleAt(0)->Bits(), kStyleB);
    EXPECT_EQ(bi.StyleAt(1)->Bits(), kStyleB | kStyleI);
    EXPECT_EQ(bi.StyleAt(2)->Bits(), kStyleI);
    EXPECT_EQ(bi.StyleAt(3)->Bits(), 0u);

    Page amend("<B><I>x</I></B>");
    EXPECT_EQ(amend.engine.Runs().Count(), 1);
    EXPECT_EQ(amend.StyleAt(0)->Bits(), kStyleB | kStyleI);

    // Each letter is one offset, from a at 0 to f at 5. The SIZE=2 font names no colour, so "c"
    // keeps the blue of the outer font.
    Page fonts("<FONT COLOR=#0000FF>a<FONT SIZE=5 COLOR=#FF0000>b</FONT><FONT SIZE=2>c</FONT>"
               "<FONT FACE=Arial>d</FONT>e</FONT>f");
    EXPECT_EQ(fonts.StyleAt(1)->Size(), 5);
    EXPECT_EQ(fonts.StyleAt(1)->Color(), cRgbColor::From8(255, 0, 0));
    EXPECT_EQ(fonts.StyleAt(2)->Color(), cRgbColor::From8(0, 0, 255));
    // A FONT with only FACE pushes its own record; its end pops only it.
    ASSERT_NE(fonts.StyleAt(3)->ExtraAttrs(), nullptr);
    EXPECT_EQ(fonts.StyleAt(4)->Color(), cRgbColor::From8(0, 0, 255));
    EXPECT_TRUE(fonts.StyleAt(5)->Color().IsUnset());

    // The marks around the heading put a at 0, b at 2, c at 4 and d at 5. The heading does not
    // take the BASEFONT size, and c has it again.
    Page base("<BASEFONT SIZE=2>a<H1>b</H1>c</BASEFONT>d");
    EXPECT_EQ(base.StyleAt(0)->Size(), 2);
    EXPECT_EQ(base.StyleAt(2)->Size(), 0);
    EXPECT_EQ(base.StyleAt(4)->Size(), 2);
    EXPECT_EQ(base.StyleAt(5)->Size(), 0);

    // Both NAME and HREF: the named anchor stands just before the link.
    Page anchor("<A NAME=top HREF=\"#x\" ID=7>  go</A> on");
    EXPECT_EQ(anchor.Text(), "{ancr}go on");
    EXPECT_EQ(anchor.ElementAt(0)->ExtraAttrs(), nullptr);
    const cLinkRef* link = anchor.StyleAt(1)->GetLink();
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->URL(), "#x");
    EXPECT_NE(link->GetExtraAttrs(), nullptr);
    EXPECT_EQ(anchor.StyleAt(3)->GetLink(), nullptr);
}

TEST(HtmlReader, InPlaceFontAndDivPopTheirOwnRecord) {
    // A FONT that gives nothing, inside a quote, pushes a copy: its end tag
    // does not end the enclosing colour.
    Page font("<BLOCKQUOTE><FONT COLOR=#FF0000><FONT><P>a</P></FONT><P>b</P></FONT>"
              "</BLOCKQUOTE>");
    EXPECT_EQ(font.Text(), "a{p}b");
    EXPECT_EQ(font.StyleAt(2)->Color(), cRgbColor::From8(255, 0, 0));
    // A DIV without ALIGN keeps the centring, and its end tag leaves CENTER in force: a and b both
    // show A2, c shows none.
    Page div("<CENTER><DIV><P>a</P></DIV><P>b</P></CENTER><P>c");
    EXPECT_EQ(div.Blocks(), "0:0:2A2 0:2:2A2 0:4:1");
}

TEST(HtmlReader, RawItemsKeepEveryByte) {
    // The letter a is at 0, the comment at 1, the SPAN tag at 2, b at 3, the end tag at 4 and the
    // declaration at 5. A comment is kept without its delimiters, a tag or declaration without its
    // angle brackets, and the quoted ">" does not end the SPAN.
    Page page("<P>a<!-- c --><SPAN title=\"x>y\">b</SPAN><!ELEMENT x>c");
    EXPECT_EQ(page.Text(), "a{html}{html}b{html}{html}c");
    EXPECT_EQ(page.RawText(1), " c ");
    EXPECT_EQ(page.RawText(2), "SPAN title=\"x>y\"");
    EXPECT_EQ(page.RawText(4), "/SPAN");
    // A plain declaration keeps its bytes, written back as it was.
    const auto* declaration = dynamic_cast<const cHtmlIconElement*>(page.ElementAt(5));
    ASSERT_NE(declaration, nullptr);
    EXPECT_FALSE(declaration->IsComment());
    EXPECT_EQ(page.RawText(5), "!ELEMENT x");

    Page fields("<FORM ACTION=go><TEXTAREA NAME=t>a <b> c</TEXTAREA><SELECT><OPTION>o</SELECT>"
                "<IMG SRC=a.gif ALIGN=left>  z</FORM>");
    EXPECT_EQ(fields.Text(), "{fmrk}{area}{slct}{imag}z") << "a floating image drops the blanks";
    EXPECT_NE(fields.formStore, nullptr);
    EXPECT_EQ(fields.formOffset, 0u);

    // A second FORM leaves formStore null, where the single form above sets it.
    Page twoForms("<FORM>a</FORM><FORM>b</FORM>");
    EXPECT_EQ(twoForms.formStore, nullptr);

    // STYLE in the body: the whole element is one raw item, not text.
    Page style("<BODY>a<STYLE>p { x: y }</STYLE>b");
    EXPECT_EQ(style.Text(), "a{html}b");
    // The raw text runs from the start tag's name to the end tag's name, with only the outermost
    // angle brackets gone.
    EXPECT_EQ(style.RawText(1), "STYLE>p { x: y }</STYLE");
}

TEST(HtmlReader, ScriptsKeepTheirText) {
    Page page("<P>a<SCRIPT LANGUAGE=js>  if (a < b)\n  x();</SCRIPT>b"
              "<SCRIPT SRC=\"lib.js\"></SCRIPT>");
    // The script's text is 19 bytes, at 1 to 19, so b is at 20 and the element for the SCRIPT with
    // a SRC at 21. The line feed stays a raw byte 10 rather than becoming {br}, and the blanks are
    // not folded.
    EXPECT_EQ(page.Text(), "a  if (a < b)\n  x();b{jsrn}");
    EXPECT_EQ(page.StyleAt(1)->Bits(), kStyleScript);
    EXPECT_NE(page.StyleAt(1)->ExtraAttrs(), nullptr);
    EXPECT_EQ(page.StyleAt(20)->Bits(), 0u);
    const auto* script = dynamic_cast<const cScriptElement*>(page.ElementAt(21));
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->GetSource(), nullptr);
}

TEST(HtmlReader, HeadAndDocumentLevel) {
    cScopedPreferences prefs;
    prefs.lineSep = kLineSepLF;
    prefs.genAppName = 1;
    prefs.genAuthor = 0;
    Page page("\xEF\xBB\xBF<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n"
              "<!--last modified on Monday, May 06, 2024 09:30 AM -->\n<!-- mine -->\n"
              "<HTML><HEAD><TITLE>\n  A   &amp; B  </TITLE>"
              "<META NAME=\"GENERATOR\" CONTENT=\"x\"><META NAME=author CONTENT=me>"
              "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=shift_jis\">"
              "<STYLE>p {}</STYLE><SCRIPT>a<b</SCRIPT><BASE HREF=\"http://h/\" TARGET=main>"
              "</HEAD><!-- between --><BODY BACKGROUND=\"bg.gif\" ID=1>x</BODY>"
              "<!-- after --></HTML>y");
    EXPECT_EQ(page.result, 0);
    // Leading blanks go and inner ones fold to one, but one trailing blank stays.
    EXPECT_EQ(PStringText(page.reader->Title()), "A & B ");
    // The META charset wins over the byte order mark, which is still remembered. A page with the
    // mark alone gets utf-8, as bomOnly shows below.
    EXPECT_EQ(PStringText(page.reader->CharsetName()), "shift_jis");
    EXPECT_TRUE(page.reader->HadByteOrderMark());
    // The last-modified comment, the GENERATOR and charset METAs, the TITLE and the BASE are not
    // in the kept head, while the author META stays with genAuthor at 0. The comment between HEAD
    // and BODY is kept too.
    EXPECT_EQ(page.Head(), "<!-- mine -->\n<META NAME=author CONTENT=me>\n<STYLE>p {}</STYLE>\n"
                           "<SCRIPT>a<b</SCRIPT>\n<!-- between -->\n");
    ASSERT_NE(page.reader->BaseLink(), nullptr);
    EXPECT_STREQ(page.reader->BaseLink()->URL(), "http://h/");
    EXPECT_EQ(page.reader->BaseLink()->GetTargetCode(), kTargetNamed);
    EXPECT_STREQ(page.reader->Background(), "bg.gif");
    // After the body: comments become raw blocks, and the text after the
    // HTML end tag is read too.
    EXPECT_EQ(page.Text(), "x{br}{html}{br}y");

    Page onlySpace("<P>x</HTML>\n  \n");
    EXPECT_EQ(onlySpace.Text(), "x");
    Page bomOnly("\xEF\xBB\xBFx");
    EXPECT_EQ(PStringText(bomOnly.reader->CharsetName()), "utf-8");
}

TEST(HtmlReader, PlainTextAndBadInput) {
    // In this .txt page tags and references stay as typed, and a CRLF, a lone CR and a lone LF
    // each become one mark.
    Page text("a &amp; <b>\r\nc\rd\ne", "notes.txt");
    EXPECT_EQ(text.Text(), "a &amp; <b>{br}c{br}d{br}e");
    EXPECT_FALSE(text.reader->IsHtml());
    Page html("text first", "page.htm");
    EXPECT_TRUE(html.reader->IsHtml());

    // The length 12 is given because the text holds zero bytes, at the first of which a plain C
    // string would end.
    const std::string utf16("<\0H\0T\0M\0L\0>\0", 12);
    Page nul(utf16);
    EXPECT_EQ(nul.result, kFileTypeNotSupported);
    EXPECT_EQ(nul.engine.Text().Length(), 0u);
    EXPECT_EQ(nul.reader, nullptr);
}

TEST(HtmlReader, FrameSets) {
    // The outer set has two columns: a.htm takes the first and the inner FRAMESET the second, so
    // d.htm finds no cell and is dropped. The second top-level FRAMESET does not replace the grid.
    Page page("<FRAMESET COLS=\"30%,*\" BORDER=0><FRAME SRC=a.htm NAME=left NORESIZE>"
              "<FRAMESET ROWS=\"2*,100\"><FRAME SRC=b.htm><FRAME SRC=c.htm SCROLLING=no>"
              "</FRAMESET><FRAME SRC=d.htm><NOFRAMES>no frames</NOFRAMES></FRAMESET>"
              "<FRAMESET><FRAME SRC=e.htm></FRAMESET>");
    ASSERT_NE(page.grid, nullptr);
    EXPECT_EQ(page.grid->Columns().Count(), 2);
    EXPECT_EQ(page.grid->Columns().Entry(0).unit, kFrameSizePercent);
    EXPECT_EQ(page.grid->Columns().Entry(1).unit, kFrameSizeRelative);
    EXPECT_EQ(page.grid->CellCount(), 2);
    EXPECT_NE(page.grid->ExtraAttrs(), nullptr);
    EXPECT_EQ(page.grid->Cell(0)->resize, 0);
    const cFrameCell* nested = page.grid->Cell(1);
    ASSERT_EQ(nested->kind, kFrameCellNestedSet);
    EXPECT_EQ(nested->nested->Rows().Entry(0).value, 2);
    EXPECT_EQ(nested->nested->CellCount(), 2);
    EXPECT_EQ(nested->nested->Cell(1)->scrolling, 0);
    EXPECT_EQ(page.Text(), "no frames");

    // A FRAMESET without ROWS or COLS has one cell, so the second FRAME is dropped. What follows
    // the end tag is read as page text.
    Page one("<FRAMESET><FRAME SRC=a><FRAME SRC=b></FRAMESET>after");
    EXPECT_EQ(one.grid->CellCount(), 1);
    EXPECT_EQ(one.Text(), "after");
}

TEST(HtmlReader, ClientMaps) {
    Page page("<MAP NAME=m><AREA SHAPE=circle COORDS=\"10, 20, 30\" HREF=\"#a\">"
              "<AREA COORDS=\"(1,2) (3,4)\"><AREA HREF=x><AREA COORDS=\"5,6,x,7\"></MAP>"
              "<MAP><AREA COORDS=\"1,2,3,4\"></MAP>text<A HREF=to.htm><IMG SRC=none.gif "
              "USEMAP=#M ALT=pic ISMAP></A><IMG SRC=none.gif USEMAP=#other>");
    ASSERT_EQ(page.result, kNoErr);
    std::vector<const cImageElement*> images;
    for (std::int32_t i = 0; i < page.engine.Runs().Count(); ++i)
        if (const auto* image = dynamic_cast<const cImageElement*>(page.engine.Runs().ObjectAt(i)))
            images.push_back(image);
    ASSERT_EQ(images.size(), 2u);
    const cImageMap* mapped = images[0]->GetClientMap();
    ASSERT_NE(mapped, nullptr) << "USEMAP names are matched without case";
    const cImageMap& map = *mapped;
    // The four AREA tags of the named MAP give three areas, and the MAP without a NAME adds none
    // to it.
    ASSERT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Area(0).shape, kAreaCircle);
    // A circle is given by its centre and radius: centre x 10 and radius 30 give left 10 - 30 =
    // -20 and right 10 + 30 = 40.
    EXPECT_EQ(map.Area(0).bounds.left, -20);
    EXPECT_EQ(map.Area(0).bounds.right, 40);
    ASSERT_NE(map.Area(0).GetUrl(), nullptr);
    EXPECT_STREQ(map.Area(0).GetUrl()->URL(), "#a");
    EXPECT_EQ(map.Area(1).bounds.right, 3);
    EXPECT_EQ(map.Area(1).GetUrl(), nullptr);
    ASSERT_NE(images[0]->GetLink(), nullptr);
    EXPECT_STREQ(images[0]->GetLink()->URL(), "to.htm");
    // The tag has no BORDER; 2 is what this image gets inside its link.
    EXPECT_EQ(images[0]->Border(), 2);
    EXPECT_TRUE(images[0]->IsMap());
    EXPECT_STREQ(images[0]->GetPictureUrl()->URL(), "none.gif");
    EXPECT_EQ(images[1]->GetClientMap(), nullptr);
    EXPECT_EQ(images[1]->Picture(), images[0]->Picture()) << "one URL, one picture";
    EXPECT_EQ(page.Text(), "text{imag}{imag}");
}

TEST(HtmlReader, ImagesBesideThePageAreFoundThroughTheDocumentPath) {
    // QUILLET_TEST_DATA must be set, to the folder that holds images/transparent.gif.
    const std::string folder = std::string(std::getenv("QUILLET_TEST_DATA")) + "/images";
    const std::string page = folder + "/page.htm";  // need not exist: only the picture must
    // The name passed is a full path here, and relative picture names are looked up in its folder.
    // A file found there gets an absolute file URL.
    Page read("<IMG SRC=\"transparent.gif\"><IMG SRC=\"missing.gif\">", page.c_str());
    ASSERT_EQ(read.result, kNoErr);
    std::vector<const cImageElement*> images;
    for (std::int32_t i = 0; i < read.engine.Runs().Count(); ++i)
        if (const auto* image = dynamic_cast<const cImageElement*>(read.engine.Runs().ObjectAt(i)))
            images.push_back(image);
    ASSERT_EQ(images.size(), 2u);
    ASSERT_NE(images[0]->Picture(), nullptr);
    EXPECT_GT(images[0]->Picture()->GetWidth(), 0) << "decoded from beside the page";
    EXPECT_STREQ(images[0]->GetPictureUrl()->URL(), ("file://" + folder + "/transparent.gif").c_str());
    EXPECT_STREQ(images[1]->GetPictureUrl()->URL(), "missing.gif") << "a missing file keeps its text";
}

// Records the map it is handed and how often it is called, and expects to be asked for a copy. It
// keeps just the pointer, so a test can check that the very map from the list arrived.
class FakeImage : public cClientMapUser {
  public:
    ResultCode SetClientMap(const cImageMap* m, bool copy) override {
        EXPECT_TRUE(copy);
        map = m;
        ++count;
        return kNoErr;
    }
    const cImageMap* map = nullptr;
    int count = 0;
};

TEST(HtmlReader, MapLinkUpJoinsByNameIgnoringCase) {
    cClientMapList maps;
    cMapUserList users;
    auto* a = new cImageMap;
    ASSERT_EQ(maps.Add(a, "Nav", 3), kNoErr);
    FakeImage hash, plain, none;
    // The leading "#" is optional in a user's name and case does not matter, so "#nav" and "NAV"
    // both find "Nav". A user without a match is not called at all.
    EXPECT_EQ(users.Add("#nav", 4, &hash), kNoErr);
    EXPECT_EQ(users.Add("NAV", 3, &plain), kNoErr);
    EXPECT_EQ(users.Add("other", 5, &none), kNoErr);
    EXPECT_EQ(JoinImagesToClientMaps(&maps, &users), kNoErr);
    EXPECT_EQ(hash.map, a);
    EXPECT_EQ(plain.map, a);
    EXPECT_EQ(none.count, 0);
}

TEST(HtmlReader, TagSoupNestsNoDeeperThanTheCap) {
    std::string soup;
    // Each round opens five tags, closes none and adds one x, which makes 15000 open tags and 3000
    // letters.
    for (int i = 0; i < 3000; ++i)
        soup += "<B><UL><BLOCKQUOTE><DL><FONT SIZE=2>x";
    Page page(soup);
    EXPECT_EQ(page.result, 0);
    EXPECT_TRUE(page.Sound());
    // Nothing is dropped: every tag past the cap is a raw item.
    std::size_t xs = 0;
    // Text also puts element kinds in braces, and counting x works only as long as no kind shown
    // here contains that letter.
    const std::string text = page.Text();
    for (char c : text)
        xs += c == 'x';
    EXPECT_EQ(xs, 3000u);
}

// A page whose text and final mark would not fit a signed 32-bit count is
// refused before anything is allocated for it (its bytes are never touched).
TEST(HtmlReader, APageTooLargeToCountIsRefused) {
    // 0x80000000 is one more than the largest signed 32-bit value, 2147483647. ParseHtml is called
    // directly because Page would have to be given a string of that length.
    char* block = static_cast<char*>(NewSizedBlock(0x80000000u));
    ASSERT_NE(block, nullptr);
    Str255 path;
    PStringAssignC(path, "page.htm");
    cFlowEngine engine{nullptr, 0, nullptr, kBlockNormal};
    cHtmlReader* reader = nullptr;
    cFrameSetGrid* grid = nullptr;
    char* head = nullptr;
    cFlowEngine* formStore = nullptr;
    std::uint32_t formOffset = 0;
    EXPECT_EQ(ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset),
              kMemFullErr);
    EXPECT_EQ(reader, nullptr);
    EXPECT_EQ(engine.Text().Length(), 0u);
    // The refused read leaves the block as it was, so this test still owns it and frees it.
    EXPECT_EQ(SizedBlockSize(block), 0x80000000u);
    FreeSizedBlock(block);
}

TEST(HtmlReader, LargePageAndMemoryFailures) {
    std::string big;
    while (big.size() < 1024 * 1024)
        big += "<P>Some <B>bold</B> text and <A HREF=\"x.htm\">a link</A>.\n";
    Page page(big);
    EXPECT_EQ(page.result, 0);
    EXPECT_TRUE(page.Sound());

    // Every allocation of the read fails in turn: the read answers -108 and
    // leaves no text behind, or, when the failure did not fire, reads what
    // a read without it reads. The BASE and the client map are what a
    // swallowed failure used to lose.
    const std::string small =
        "<TITLE>t</TITLE><BASE HREF=\"http://h/d/\" TARGET=\"w\"><P>a <B>b</B><!-- c --><HR>"
        "<MAP NAME=\"m\"><AREA SHAPE=RECT COORDS=\"1,2,3,4\" HREF=\"u.htm\"></MAP>"
        "<IMG SRC=\"i.gif\" USEMAP=\"#m\"><UL><LI>x</UL><A NAME=\"n\">y</A><SPACER SIZE=5>"
        "<FORM ACTION=\"f.cgi\"><P>z</FORM>";
    // Joins text, blocks, base URL, target and the presence of a client map into one string. A
    // missing base or map is spelled out, so that a loss changes the string.
    auto outcome = [](const Page& p) {
        std::string out = p.Text() + "|" + p.Blocks();
        const cLinkRef* base = p.reader ? p.reader->BaseLink() : nullptr;
        out += base && base->URL() ? std::string("|") + base->URL() : "|no base";
        if (base) out += "|" + std::to_string(base->GetTargetCode());
        bool map = false;
        for (std::uint32_t i = 0; i < p.engine.Text().Length(); ++i)
            if (const auto* image = dynamic_cast<const cImageElement*>(p.ElementAt(i)))
                map = map || image->ClientMapObject();
        out += map ? "|map" : "|no map";
        return out;
    };
    const Page whole(small);
    ASSERT_EQ(whole.result, kNoErr);
    const std::string expected = outcome(whole);
    // Without these checks, a part missing from the reference read too would go unnoticed, since
    // both strings would lack it.
    ASSERT_NE(expected.find("http://h/d/"), std::string::npos) << expected;
    for (const char* part : {"|map", "{rule}", "{spac}", "{ancr}", "{fmrk}"})
        ASSERT_NE(expected.find(part), std::string::npos) << part << " in " << expected;
    int fired = 0;
    for (int skip = 0; skip < 400; ++skip) {
        // A success with nothing fired means that skip has passed the last allocation, and the
        // loop ends. A success with a fired failure must still give the full page. The remaining
        // rounds must give kMemFullErr, an empty text and a sound engine.
        Page failing(small, "page.htm", skip);
        // Some refusals cost nothing (an array makes its first room again
        // when it grows): success must then mean the whole page.
        if (failing.result == kNoErr) {
            EXPECT_EQ(outcome(failing), expected) << skip;
            if (!failing.fired) break;
            continue;
        }
        ++fired;
        EXPECT_TRUE(failing.fired) << skip;
        EXPECT_EQ(failing.result, kMemFullErr) << skip;
        EXPECT_EQ(failing.engine.Text().Length(), 0u) << skip;
        EXPECT_TRUE(failing.Sound()) << skip;
    }
    // A loop that ended at once would otherwise pass without having tested a failure.
    EXPECT_GT(fired, 20);
}

} // namespace

namespace {
// Writes the document to memory and copies the bytes out by count before the stream goes away. A
// write error is reported as a test failure, and the bytes in the stream are still returned.
std::string WritePage(cFlowEngine& engine) {
    cMemoryStream stream;
    cHtmlWriter writer(&engine, &stream, false, kWritePage);
    EXPECT_EQ(writer.WriteDocument(), kNoErr);
    return std::string(static_cast<const char*>(stream.Bytes().Storage()),
                       static_cast<std::size_t>(stream.Bytes().Count()));
}
} // namespace

TEST(HtmlReader, ALinkedImageWithItsMapReadsAndWritesBack) {
    // The MAP comes after the image that uses it, so the two cannot be joined yet when the IMG is
    // read.
    Page page("<P><A HREF=\"go.htm\"><IMG SRC=\"pic.gif\" WIDTH=20 HEIGHT=10 ALT=\"A pic\" "
              "USEMAP=\"#nav\" ALIGN=left></A>after</P>"
              "<MAP NAME=\"nav\"><AREA SHAPE=rect COORDS=\"1,2,3,4\" HREF=\"one.htm\"></MAP>");
    ASSERT_EQ(page.result, kNoErr);
    const std::string first = WritePage(page.engine);
    EXPECT_NE(first.find("<A HREF=\"go.htm\"><IMG SRC=\"pic.gif\" WIDTH=\"20\" HEIGHT=\"10\" "
                         "ALIGN=\"LEFT\" ALT=\"A pic\" BORDER=\"2\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("USEMAP=\"#nav\""), std::string::npos) << first;
    EXPECT_NE(first.find("<MAP Name=\"nav\">"), std::string::npos) << first;
    EXPECT_NE(first.find("HREF=\"one.htm\""), std::string::npos) << first;

    // The written tag has quotes and a BORDER="2" that the source lacks, so the second write is
    // compared with the first and not with the source.
    Page again(first);
    ASSERT_EQ(again.result, kNoErr);
    EXPECT_EQ(WritePage(again.engine), first) << "the written page is a fixpoint";
}

// ---------------------------------------------------------------- form fields

namespace {
// GetValueText hands back a block that the caller frees. The block may stay null, and an empty
// string then stands in. The answer "(none)" means there is no text area at that offset.
std::string AreaValue(const Page& page, std::uint32_t offset) {
    const auto* area = dynamic_cast<const cTextAreaElement*>(page.ElementAt(offset));
    if (!area) return "(none)";
    char* block = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(area->GetValueText(&block, &length), kNoErr);
    std::string out(block ? block : "", static_cast<std::size_t>(length));
    if (block) FreeSizedBlock(block);
    return out;
}

// Options are split by "|", "*" marks a selected one and "=" comes before a value: "x*=a|y=b" is
// x, selected, with value a, then y with value b.
std::string Options(const cSelectElement& select) { return SelectOptions(select); }
} // namespace

TEST(HtmlReaderForms, TextAreaContentIsReadRaw) {
    // One line break straight after the start tag is dropped and the others become a CR: "\r\n\r\n
    // x\ry\nz" gives "\r  x\ry\rz". References are decoded, but tags stay as text up to the end
    // tag, whose case does not matter.
    struct Case {
        const char* html;
        const char* value;
        const char* text;
    } const cases[] = {
        {"<TEXTAREA><a href=\"x\">link</a></textarea>", "<a href=\"x\">link</a>", "{area}"},
        {"<TEXTAREA>a &amp; &lt;b&gt;</TEXTAREA>", "a & <b>", "{area}"},
        {"<TEXTAREA>\r\n\r\n  x\ry\nz</TEXTAREA>", "\r  x\ry\rz", "{area}"},
        {"<TEXTAREA>\n</TEXTAREA>", "", "{area}"},
        // Without an end tag the rest is page content again.
        {"<TEXTAREA>text <B>bold</B> rest", "text ", "{area}bold rest"},
    };
    for (const Case& c : cases) {
        Page page(c.html);
        ASSERT_EQ(page.result, kNoErr) << c.html;
        EXPECT_EQ(page.Text(), c.text) << c.html;
        EXPECT_EQ(AreaValue(page, 0), c.value) << c.html;
        EXPECT_TRUE(page.Sound()) << c.html;
    }
}

TEST(HtmlReaderForms, SelectKeepsOptionsAndSelection) {
    // Without MULTIPLE the last SELECTED wins, so two of them give "r|g*", even with SIZE=4. Text
    // before the first OPTION becomes an option of its own, and an empty OPTION shows as one
    // blank.
    struct Case {
        const char* html;
        const char* options;
        std::int32_t size;
        bool multiple;
    } const cases[] = {
        {"<SELECT><OPTION VALUE=a SELECTED>x<OPTION VALUE=b>y</SELECT>", "x*=a|y=b", 1, false},
        // MULTIPLE stays on a pop-up, and with it every SELECTED.
        {"<SELECT MULTIPLE><OPTION SELECTED>r<OPTION SELECTED>g</SELECT>", "r*|g*", 1, true},
        {"<SELECT SIZE=4><OPTION SELECTED>r<OPTION SELECTED>g</SELECT>", "r|g*", 4, false},
        {"<SELECT>  loose <OPTION></OPTION><OPTION>b</SELECT>", "loose | |b", 1, false},
        // A stray OPTION: its attributes are an OPTION's, its text the first option.
        {"<OPTION VALUE=s SELECTED>one<OPTION>two</SELECT>", "one*=s|two", 1, false},
    };
    for (const Case& c : cases) {
        Page page(c.html);
        ASSERT_EQ(page.result, kNoErr) << c.html;
        const auto* select = dynamic_cast<const cSelectElement*>(page.ElementAt(0));
        ASSERT_NE(select, nullptr) << c.html;
        EXPECT_EQ(Options(*select), c.options) << c.html;
        EXPECT_EQ(select->Size(), c.size) << c.html;
        EXPECT_EQ(select->IsMultiple(), c.multiple) << c.html;
    }
    Page longOption("<SELECT><OPTION>" + std::string(300, 'o') + "</SELECT>");
    const auto* select = dynamic_cast<const cSelectElement*>(longOption.ElementAt(0));
    ASSERT_NE(select, nullptr);
    // The label is cut at 254 characters: 300 go in and 254 come back.
    EXPECT_EQ(Options(*select), std::string(254, 'o'));
}

TEST(HtmlReaderForms, InputsByType) {
    // 40000 is more than a signed 16-bit length can hold (32767), so a length narrowed to that
    // size would lose bytes here.
    const std::string big(40000, 'v');
    Page page("<INPUT TYPE=hidden NAME=h VALUE=\"" + big +
              "\"><INPUT SIZE=0><INPUT TYPE=radio NAME=r CHECKED><INPUT TYPE=reset VALUE=Go>"
              "<INPUT TYPE=range NAME=x><INPUT TYPE=image SRC=a.gif NAME=i>");
    ASSERT_EQ(page.result, kNoErr);
    // TYPE=range stays a raw item with its attributes, and TYPE=image becomes an image element
    // rather than a field.
    EXPECT_EQ(page.Text(), "{inpt}{inpt}{ctrl}{butt}{html}{imag}");
    const auto* hidden = dynamic_cast<const cInputElement*>(page.ElementAt(0));
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->IsHidden());
    cInputAttrs holder(nullptr, false);
    char* value = nullptr;
    ASSERT_EQ(hidden->GetAttrs(holder, &value), kNoErr);
    EXPECT_EQ(std::string(holder.value.text, static_cast<std::size_t>(holder.value.length)), big)
        << "a saved hidden field keeps all its bytes";
    // The hidden field gave no SIZE and reports -1, while the SIZE=0 of the next field is raised
    // to 1.
    EXPECT_EQ(holder.size, -1);
    // The block handed back through value is the caller's to free, and it goes only after the last
    // look at the holder.
    FreeSizedBlock(value);
    const auto* tiny = dynamic_cast<const cInputElement*>(page.ElementAt(1));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->Size(), 1);
    EXPECT_EQ(page.RawText(4), "INPUT TYPE=range NAME=x");
    const auto* image = dynamic_cast<const cImageElement*>(page.ElementAt(5));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsInputImage());

    // A pasted radio button does not take the choice from the one copied.
    const auto* radio = dynamic_cast<const cCheckElement*>(page.ElementAt(2));
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->IsChecked());
    cRunObject* copy = radio->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(static_cast<cCheckElement*>(copy)->IsChecked());
    EXPECT_EQ(static_cast<cCheckElement*>(copy)->Name().Length(), 1);
    // The clone is given up with Release, not delete.
    copy->Release();
}

TEST(HtmlReaderForms, SelectRecordsKeepWhatTheyDoNotCarry) {
    Page page("<SELECT NAME=s><OPTION VALUE=a SELECTED>x<OPTION VALUE=b>y</SELECT>");
    auto* select = dynamic_cast<cSelectElement*>(const_cast<cRunObject*>(page.ElementAt(0)));
    ASSERT_NE(select, nullptr);
    // The state now, to undo with.
    cChangeRecord* before = select->GetChangeRecord(cChangeRecord(0, 0));
    ASSERT_NE(before, nullptr);

    // A record made fresh, as the property dialog makes it: a name only.
    auto* fresh = new cSelectElement(nullptr);
    ASSERT_EQ(fresh->SetName("renamed", 7), kNoErr);
    cSelectChangeRecord rename(fresh);
    ASSERT_EQ(select->ApplyChange(rename), kNoErr);
    EXPECT_EQ(std::string(select->Name().Bytes(), 7), "renamed");
    EXPECT_EQ(Options(*select), "x*=a|y=b") << "options and selection stay";

    select->DeselectOption(0);
    ASSERT_EQ(select->SelectOption(1), kNoErr);
    EXPECT_EQ(Options(*select), "x=a|y*=b");
    // One record undoes both the rename and the change of selection, because it was taken ahead of
    // both.
    ASSERT_EQ(select->ApplyChange(*before), kNoErr);
    EXPECT_EQ(Options(*select), "x*=a|y=b");
    EXPECT_EQ(std::string(select->Name().Bytes(), 1), "s");
    delete before;
}

TEST(HtmlReaderForms, FieldRecordsAppliedAndUndone) {
    Page page("<INPUT NAME=a SIZE=10 MAXLENGTH=5><TEXTAREA NAME=t ROWS=3 COLS=20></TEXTAREA>"
              "<INPUT TYPE=checkbox NAME=c VALUE=v><INPUT TYPE=submit NAME=b>");
    auto element = [&](std::uint32_t at) {
        return dynamic_cast<cEmbeddedElement*>(const_cast<cRunObject*>(page.ElementAt(at)));
    };
    auto* input = dynamic_cast<cInputElement*>(element(0));
    auto* area = dynamic_cast<cTextAreaElement*>(element(1));
    ASSERT_TRUE(input && area);
    // Both states are taken before the first change, since areaState has to bring the text area
    // back after the input record overwrites its size. The caller deletes them.
    cChangeRecord* inputState = input->GetChangeRecord(cChangeRecord(kInputKind, 0));
    cChangeRecord* areaState = area->GetChangeRecord(cChangeRecord(kTextAreaKind, 0));
    ASSERT_TRUE(inputState && areaState);
    // An input record applied to a text area changes its input part.
    ASSERT_EQ(area->ApplyChange(*inputState), kNoErr);
    // The input's SIZE=10 and MAXLENGTH=5 go over, while the rows stay at 3. Undoing brings Size
    // back to 20, the COLS of the text area.
    EXPECT_EQ(area->Size(), 10);
    EXPECT_EQ(area->MaxLength(), 5);
    EXPECT_EQ(area->Rows(), 3);
    ASSERT_EQ(area->ApplyChange(*areaState), kNoErr);
    EXPECT_EQ(area->Size(), 20);
    EXPECT_EQ(std::string(area->Name().Bytes(), 1), "t");
    // Offsets 2 and 3 are the checkbox and the submit button. Each must give a record of its own
    // kind and accept it back.
    for (std::uint32_t at : {2u, 3u}) {
        cEmbeddedElement* field = element(at);
        ASSERT_NE(field, nullptr);
        const FourCC kind = field->GetKind();
        cChangeRecord* state = field->GetChangeRecord(cChangeRecord(kind, 0));
        ASSERT_NE(state, nullptr) << at;
        EXPECT_EQ(state->kind, kind);
        EXPECT_EQ(field->ApplyChange(*state), kNoErr);
        delete state;
    }
    delete inputState;
    delete areaState;
}
