// Pages read by the reader and written back by the code that saves a page:
// what the reader keeps comes back, and a page written once is written again
// byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/flow_engine.h"
#include "html/entities.h"
#include "html/html_writer.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "tests/toolbox/scratch_folder.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"

namespace {

class RoundTripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadEntityTable();
        prefs.genAppName = 0;
        prefs.lineSep = kLineSepLF;
    }
    void TearDown() override {
        SetHtmlWriterClock(nullptr);
    }
    // Reads the page from a file of the folder and saves it beside it.
    // The words are what must survive: the text without marks, elements
    // and white space.
    std::string RoundTrip(const std::string& html, ResultCode* result = nullptr,
                          std::string* words = nullptr) {
        const std::string in = folder.Write("in.htm", html);
        const std::string out = folder.File("out.htm");
        Str255 inPath, outPath;
        PStringAssignC(inPath, in.c_str());
        PStringAssignC(outPath, out.c_str());
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cLoadedPage page;
        ResultCode r = LoadHtmlFile(inPath, engine, page);
        if (r == kNoErr) r = SaveHtmlPage(outPath, engine, page.PageData(), page.BaseLink());
        if (words) {
            words->clear();
            for (std::uint32_t i = 0; i < engine.Text().Length(); ++i) {
                const unsigned char c = engine.Text().ByteAt(i);
                if (c > ' ') words->push_back(static_cast<char>(c));
            }
        }
        if (result) *result = r;
        return r == kNoErr ? ReadAll(out) : std::string();
    }
    // W1 = the page written once; it must be written again unchanged.
    std::string Fixpoint(const std::string& html) {
        const std::string w1 = RoundTrip(html);
        EXPECT_EQ(RoundTrip(w1), w1) << html;
        return w1;
    }

    cScopedPreferences prefs;
    ScratchFolder folder;
};

TEST_F(RoundTripTest, WhatTheReaderKeepsIsWrittenBack) {
    const struct {
        const char* page;
        const char* written;
    } cases[] = {
        // An image kept raw stays inside its link, also beside linked text.
        // An image gives its alignment and border always.
        {"<P><A HREF=\"a.htm\"><IMG SRC=\"i.gif\"></A> x",
         "<P><A HREF=\"a.htm\"><IMG SRC=\"i.gif\" ALIGN=\"BOTTOM\" BORDER=\"2\"></A> x"},
        {"<P><A HREF=\"a.htm\"><B>b</B> <IMG SRC=\"i.gif\"></A>",
         "<P><A HREF=\"a.htm\"><B>b</B> <IMG SRC=\"i.gif\" ALIGN=\"BOTTOM\" BORDER=\"2\"></A>"},
        // A FORM without METHOD gets none; one with it keeps it.
        {"<FORM ACTION=\"go.cgi\"><P>f</FORM>", "<P><FORM ACTION=\"go.cgi\">\n<P>f"},
        {"<FORM METHOD=get><P>f</FORM>", "<FORM METHOD=\"GET\">"},
        // The LANGUAGE a script file is given is read back as its own.
        {"<P><SCRIPT SRC=\"s.js\"></SCRIPT>", "<SCRIPT  SRC=\"s.js\" LANGUAGE=\"JavaScript\"></SCRIPT>"},
        {"<P><SCRIPT LANGUAGE=VBScript SRC=\"s.js\"></SCRIPT>",
         "<SCRIPT  SRC=\"s.js\" LANGUAGE=\"VBScript\"></SCRIPT>"},
        // A paragraph that a DIV closes ends with a paragraph break when a
        // paragraph follows, as it reads once written; one between CENTER
        // tags keeps its line break and its tags.
        {"<DIV ALIGN=right>r</DIV>y", "<P ALIGN=\"RIGHT\">r</P>\n<P>y"},
        {"<P>a<CENTER>c</CENTER>d", "<P>a\n<CENTER>\nc</CENTER>\nd"},
        // The line ends written around a rule and before a FORM that closes
        // another are no blanks of the text.
        {"<P>a <HR> b", "<P>a\n<HR ALIGN=\"CENTER\">\nb"},
        {"<FORM><P>a</FORM> <FORM METHOD=post><P>b", "<P>a</FORM>\n<FORM METHOD=\"POST\">\n<P>b"},
        // No tags are written for the unwritten mark that ends a block, and
        // a blank before a line break that ends it is dropped.
        {"<P>a<EM>\n<P>b", "<P>a</P>\n<P><EM>b</EM>"},
        {"<P><A HREF=\"x.htm\">word <BR></A>", "<P><A HREF=\"x.htm\">word</A>\n"},
        {"<P>ab <BR><P>c", "<P>ab</P>\n<P>c"},
        {"<FONT SIZE=2></FONT> x", "<BODY>\n\n<P>x\n"},
        // A line that begins after a clearing break has no leading blank.
        {"<P>a<BR CLEAR=left>\nb<BR CLEAR=all>\nc",
         "<P>a<BR clear = \"left\">\nb<BR clear = \"all\">\nc"},
        // Placeholders, rules and spacers.
        {"<P>a<A NAME=\"n\">b</A> <SPACER TYPE=vertical SIZE=9> c",
         "<P>a<A NAME=\"n\"></A>b\n<SPACER TYPE=\"VERTICAL\" SIZE=\"9\">\nc"},
        {"<PRE>a\n<SPACER TYPE=vertical>\nb</PRE>", "<PRE>a\n<SPACER TYPE=\"VERTICAL\" SIZE=\"30\">\nb</PRE>"},
        {"<HR SIZE=4 WIDTH=50 ALIGN=left title=t>",
         "<HR ALIGN=\"LEFT\" WIDTH=\"50\" SIZE=\"4\" title=\"t\">"},
        {"<P>x<!-- c --><WIBBLE a='\"q\"'>", "<P>x<!-- c --><WIBBLE a='\"q\"'>"},
        // An image's client-side map, with the ALT and the other attributes
        // of its areas.
        {"<P><IMG SRC=\"i.gif\" USEMAP=\"#m\"><MAP NAME=m><AREA SHAPE=rect COORDS=\"1,2,3,4\" "
         "HREF=\"a.htm\" ALT=\"A\" x=y></MAP>",
         "<MAP Name=\"m\">\n<AREA Shape=\"RECT\" coords = \"1,2,3,4\"  HREF=\"a.htm\" ALT=\"A\" "
         "x=\"y\">\n</MAP>\n\n\n</BODY>"},
    };
    for (const auto& c : cases) {
        const std::string w1 = Fixpoint(c.page);
        EXPECT_NE(w1.find(c.written), std::string::npos) << c.page << "\n" << w1;
    }
}

// Empty blocks of every kind, anywhere: what one save writes, the next
// writes again, and the words are kept.
TEST_F(RoundTripTest, TagSoupIsWrittenOnceForAll) {
    auto check = [this](const std::string& page) {
        std::string wordsX, wordsW1;
        const std::string w1 = RoundTrip(page, nullptr, &wordsX);
        const std::string w2 = RoundTrip(w1, nullptr, &wordsW1);
        EXPECT_EQ(w2, w1) << "page: " << page;
        EXPECT_EQ(wordsW1, wordsX) << "page: " << page << "\n" << w1;
        return w2 == w1;
    };
    // The smallest pages that once changed on the second save.
    const char* forms[] = {
        "<B><LI>", "<LI></DL>x", "<DL><P ALIGN=center></DIV>y", "&amp; <CENTER><I>",
        "<FORM ACTION=f><CENTER>a b", "<P>a<P><CENTER>b</CENTER>", "<P>a<BR><BR><P>b",
        "&eacute;<BR><BR>", "<PRE>&eacute;<BR><BR>", "a</PRE><BR>", "<OL><B>", "&amp;<DL>",
        "<UL>&eacute;<DT>b c", "<DD><BLOCKQUOTE>&eacute;", "<UL><BR><PRE>&eacute;",
        "a</DIV><PRE> ", "<PRE><FORM ACTION=f><FORM ACTION=f>",
        "a<DL><P ALIGN=center></UL><FORM ACTION=f>", "&amp;<CENTER><B></P>&amp;",
        "<DL><LI><H3 ALIGN=right><DT>b c", "<DD><OL><BR><BLOCKQUOTE>b c",
        "<DL></B><DL><H2>&eacute;", "<OL><OL><BLOCKQUOTE>a",
        "<DL>&lt;x<DD><BLOCKQUOTE><UL>&eacute;", "<FORM ACTION=f>\n<I><FORM ACTION=f>",
        "&amp;<I><BR>", "<B><CENTER>b c<DIV ALIGN=right>&lt;x", "<LI><FORM ACTION=f><BR><BR><BR>",
        "<DD><BLOCKQUOTE>a</BLOCKQUOTE></BLOCKQUOTE>&lt;x", "b c<DD><LI><B><PRE>a",
        "&lt;x<DD><P><BLOCKQUOTE><B><CENTER>&eacute;",
        "<BLOCKQUOTE>&lt;x</BLOCKQUOTE><DL><P><BLOCKQUOTE><FORM ACTION=f>",
        "<DD><DL>&lt;x</H3>&eacute;<BLOCKQUOTE><FORM ACTION=f>",
    };
    for (const char* form : forms) check(form);
    // What an empty block and its neighbours become.
    const struct {
        const char* page;
        const char* written;
    } shapes[] = {
        // Between two paragraphs an empty one is kept; before a list it is
        // not, as it would not be read back.
        {"<P>a<P><P>b", "<P>a</P>\n<P>\n<P>b\n"},
        {"<P>a</P><P></P><UL><LI>c</UL>", "<P>a</P>\n\n<UL>"},
        // Text without a tag after a list item is written as the paragraph
        // it is read back as.
        {"<UL><LI>a</DL>b</UL>", "<UL>\n\t<LI>a\n\t<P>b\n</UL>"},
        // What a list's tag would not hold when read back stands outside it.
        {"<DL>a<UL><BLOCKQUOTE>b", "<DL>\n\t<DT>a</DT>\n</DL>\n\n\n\n<BLOCKQUOTE>\n\t<P>b\n"},
        // The reader takes the line break before a paragraph's end, or at
        // the end of the last list item, for that end: one more is written.
        {"<P>a<BR><BR><P>b", "<P>a<BR>\n<BR>\n</P>\n<P>b"},
        {"<UL><LI>a<BR><BR></UL>", "<LI>a<BR>\n\t<BR>\n"},
        // PRE keeps a first empty line; a FORM in PRE adds no line.
        {"<PRE>\n\nx</PRE>", "<PRE>\n\nx</PRE>"},
        {"<PRE>a<FORM><FORM>b</PRE>", "<PRE>a<FORM></FORM><FORM>b</PRE>"},
    };
    for (const auto& c : shapes) {
        check(c.page);
        const std::string w1 = RoundTrip(c.page);
        EXPECT_NE(w1.find(c.written), std::string::npos) << c.page << "\n" << w1;
    }

    const char* pieces[] = {
        "<P>", "</P>", "<P ALIGN=center>", "<DIV ALIGN=right>", "</DIV>", "<CENTER>",
        "</CENTER>", "<H1>", "</H1>", "<H2>", "</H2>", "<H3 ALIGN=right>", "</H3>", "<UL>",
        "</UL>", "<OL>", "</OL>", "<LI>", "</LI>", "<DL>", "</DL>", "<DT>", "<DD>",
        "<BLOCKQUOTE>", "</BLOCKQUOTE>", "<PRE>", "</PRE>", "<FORM ACTION=f>", "</FORM>", "<B>",
        "</B>", "<I>", "</I>", "<BR>", "a", "b c", " ", "\n", "&amp;", "&lt;x", "&eacute;",
    };
    constexpr std::uint32_t kPieces = sizeof pieces / sizeof pieces[0];
    std::mt19937 random(12);
    int failures = 0;
    for (int n = 0; n < 300 && failures < 5; ++n) {
        std::string page;
        for (std::uint32_t k = 1 + random() % 10; k > 0; --k) page += pieces[random() % kPieces];
        if (!check(page)) ++failures;
    }
}

TEST_F(RoundTripTest, HeadTitleBaseBodyAndCharset) {
    const std::string w1 =
        Fixpoint("\xEF\xBB\xBF<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                 "charset=UTF-8\"><TITLE>T &amp; t&eacute;</TITLE><STYLE>p{}</STYLE>"
                 "<BASE HREF=\"http://h/d/\" TARGET=main></HEAD>"
                 "<BODY BGCOLOR=\"#102030\" BACKGROUND=\"bg.gif\" onload=x>\xC3\xA9 &eacute;&#150;&mdash;</BODY></HTML>");
    EXPECT_EQ(w1.rfind("\xEF\xBB\xBF<!DOCTYPE", 0), 0u) << w1;
    EXPECT_NE(w1.find("<HEAD>\n<STYLE>p{}</STYLE>\n"), std::string::npos) << w1;
    EXPECT_NE(w1.find("CONTENT=\"text/html;CHARSET=UTF-8\""), std::string::npos) << w1;
    // References in a UTF-8 page come back as the characters' UTF-8 bytes.
    EXPECT_NE(w1.find("<TITLE>T & t\xC3\xA9</TITLE>"), std::string::npos) << w1;
    EXPECT_NE(w1.find("<BASE HREF=\"http://h/d/\" target=\"main\">"), std::string::npos) << w1;
    EXPECT_NE(w1.find("<BODY BACKGROUND=\"bg.gif\" BGCOLOR=\"#102030\" onload=\"x\">"),
              std::string::npos)
        << w1;
    EXPECT_NE(w1.find("<P>\xC3\xA9 \xC3\xA9\xE2\x80\x93\xE2\x80\x94\n"), std::string::npos) << w1;
}

TEST_F(RoundTripTest, FrameSetsKeepTheirGrid) {
    const std::string w1 = Fixpoint(
        "<HTML><FRAMESET ROWS=\"20%,*\" COLS=\"100,2*\" border=0><FRAME SRC=\"a.htm\">"
        "<FRAME SRC=\"b.htm\" NAME=b NORESIZE><FRAMESET COLS=\"*,*\"><FRAME SRC=\"c.htm\">"
        "<FRAME SRC=\"d.htm\" SCROLLING=yes></FRAMESET><FRAME SRC=\"e.htm\" MARGINHEIGHT=4>"
        "</FRAMESET><NOFRAMES><BODY>none</BODY></NOFRAMES></HTML>");
    EXPECT_NE(w1.find("<FRAMESET   ROWS = \"20%,*\" COLS = \"100,2*\"   border=\"0\">\n"
                      "\t<FRAME SRC=\"a.htm\" RESIZE>\n"
                      "\t<FRAME SRC=\"b.htm\" NAME=\"b\" NORESIZE>\n"
                      "\t<FRAMESET   COLS = \"*,*\"  >\n"
                      "\t\t<FRAME SRC=\"c.htm\" RESIZE>\n"
                      "\t\t<FRAME SRC=\"d.htm\" SCROLLING=\"YES\" RESIZE>\n"
                      "\t</FRAMESET>\n"
                      "\t<FRAME SRC=\"e.htm\" MARGINHEIGHT=\"4\" RESIZE>\n"
                      "</FRAMESET>\n\n<NOFRAMES>\n<BODY>\n\n<P>none\n"),
              std::string::npos)
        << w1;
}

TEST_F(RoundTripTest, TheTimeStampIsReplacedNotPiledUp) {
    prefs.genTime = 1;
    SetHtmlWriterClock([] { return static_cast<std::time_t>(1700000000); });
    const std::string w1 = Fixpoint("<P>stamped");
    const auto first = w1.find("<!--last modified on ");
    ASSERT_NE(first, std::string::npos) << w1;
    EXPECT_EQ(w1.find("<!--last modified on ", first + 1), std::string::npos) << w1;
}

} // namespace
