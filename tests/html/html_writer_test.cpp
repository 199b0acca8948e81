/*
 * Compares the bytes cHtmlWriter produces with literal expected strings, and checks the result
 * codes it gives when memory or the file fails. Page tests fill a cPageBuilder with text, formats
 * and fake elements, then write its engine into a memory stream through WritePage or Body. Tests
 * of single primitives use the fixture's Out, whose writer has no engine at all. Preferences reach
 * the writer without being passed to it, so a test must set them before it writes. The entity
 * table has to be loaded before text is escaped, which the fixture sees to.
 */
#include "html/html_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "elements/frame_set.h"
#include "html/entities.h"
#include "tests/html/page_builder.h"
#include "toolbox/file_io.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"

using namespace page_test;

namespace {

class WriterTest : public ::testing::Test {
  protected:
    // The expected strings below assume these two settings: without genAppName no GENERATOR line
    // appears in the head, and each line end is a single "\n". A test that needs something else
    // overrides the field after this has run.
    void SetUp() override {
        LoadEntityTable();
        prefs.genAppName = 0;
        prefs.lineSep = kLineSepLF;
    }
    // The table stays loaded: the reader tests of this program need it too.

    // Output of the primitives of a writer without document.
    template <typename F> std::string Out(F&& f, bool crOnly = false) {
        // Declared outside the inner block so that it outlives the writer that holds its address.
        cMemoryStream stream;
        {
            cHtmlWriter writer(nullptr, &stream, crOnly, kWritePage);
            f(writer);
            // Flushing by hand lets a failure be reported here. The writer is then destroyed
            // before the bytes are read, so nothing can be added to them afterwards.
            EXPECT_EQ(writer.Flush(), kNoErr);
        }
        // The stream's storage is plain bytes with a count, so the length is passed instead of
        // relying on a closing zero.
        return std::string(static_cast<const char*>(stream.Bytes().Storage()),
                           static_cast<std::size_t>(stream.Bytes().Count()));
    }

    // GoogleTest builds a new fixture object for each test, so this member is created and
    // destroyed once per test.
    cScopedPreferences prefs;
};

// Without page data the title falls back to "untitled" and the charset to iso-8859-1. The last
// paragraph gets no end tag, only a line end, and nothing follows </HTML>.
TEST_F(WriterTest, APlainPageHasTheFullPrologueAndClosingLines) {
    cPageBuilder page;
    ASSERT_EQ(page.Text("Hello"), kNoErr);
    std::string out;
    ASSERT_EQ(WritePage(&page.engine, &out), kNoErr);
    EXPECT_EQ(out, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n"
                   "<HTML>\n\n<HEAD>\n"
                   "\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=iso-8859-1\">\n"
                   "\t<TITLE>untitled</TITLE>\n"
                   "</HEAD>\n\n<BODY>\n\n"
                   "<P>Hello\n"
                   "\n\n</BODY>\n\n</HTML>");
}

TEST_F(WriterTest, LineSeparatorFollowsThePreference) {
    // Values 1 to 3 select CR, CRLF and LF. The neighbours 0 and 4 are out of range and must fall
    // back to CR.
    const struct {
        std::uint8_t value;
        const char* sep;
    } cases[] = {{1, "\r"}, {2, "\r\n"}, {3, "\n"}, {0, "\r"}, {4, "\r"}};
    for (const auto& c : cases) {
        prefs.lineSep = c.value;
        EXPECT_EQ(Out([](cHtmlWriter& w) { EXPECT_EQ(w.WriteLineEnd(), kNoErr); }), c.sep) << int(c.value);
        // With crOnly set the preference no longer counts: even value 2, otherwise "\r\n", gives a
        // lone "\r".
        EXPECT_EQ(Out([](cHtmlWriter& w) { EXPECT_EQ(w.WriteLineEnd(), kNoErr); }, true), "\r") << int(c.value);
    }
}

TEST_F(WriterTest, PrologueWithGeneratorAuthorTitleBaseAndRawHead) {
    prefs.genAppName = 1;
    prefs.genAuthor = 1;
    PStringAssignC(prefs.author, "Ann");
    cPageBuilder page;
    EXPECT_EQ(page.Text("x"), kNoErr);
    Str255 title;
    PStringAssignC(title, "A & B <c>");
    char* head = nullptr;
    // The text has 13 bytes and the last argument appends the preferred line end, so the block
    // holds 14. The writer adds another line end after the raw head, hence the empty line expected
    // before the first META.
    ASSERT_EQ(AppendTextToHandle("<!-- kept -->", 13, &head, true), kNoErr);
    cHtmlPageData data;
    data.title = title;
    data.rawHead = head;
    cLinkRef base;
    // The base has a target but no URL, so the BASE tag must carry the target attribute alone.
    EXPECT_EQ(base.SetTarget(kTargetTop, nullptr, 0), kNoErr);
    cMemoryStream stream;
    {
        cHtmlWriter writer(&page.engine, &stream, false, kWritePage);
        writer.SetPageData(data);
        ASSERT_EQ(writer.SetBaseUrl(&base, true), kNoErr);
        ASSERT_EQ(writer.WriteDocument(), kNoErr);
    }
    // Released only once the writer is gone, because the page data was given this very block as
    // its raw head.
    FreeSizedBlock(head);
    const std::string out(static_cast<const char*>(stream.Bytes().Storage()),
                          static_cast<std::size_t>(stream.Bytes().Count()));
    EXPECT_NE(out.find("<HEAD>\n<!-- kept -->\n\n\t<META NAME=\"GENERATOR\" "
                       "Content=\"Quillet 1.0 for Windows\">\n\t<META NAME=\"Author\" "
                       "Content=\"Ann\">\n\t<META HTTP-EQUIV"),
              std::string::npos)
        << out;
    // In the title the ampersand stays plain, since a space follows it, while the angle brackets
    // are escaped.
    EXPECT_NE(out.find("\t<TITLE>A & B &lt;c&gt;</TITLE>\n\t<BASE target=\"_top\">\n</HEAD>"),
              std::string::npos)
        << out;
}

TEST_F(WriterTest, GenTimeIsWrittenInEnglishWhateverTheLocale) {
    std::tm when{};
    // The tm fields count years from 1900, months from 0 and weekdays from Sunday as 0, so these
    // values mean Monday, 1 January 2024.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 1;
    when.tm_wday = 1;
    when.tm_hour = 0;
    when.tm_min = 5;
    // The twelve-hour clock has two edges to get right: hour 0 is written as 12 AM, and hour 13 as
    // 01 PM with its leading zero.
    EXPECT_EQ(FormatGenDate(when), "Monday, January 01, 2024");
    EXPECT_EQ(FormatGenTime(when), "12:05 AM");
    when.tm_hour = 13;
    EXPECT_EQ(FormatGenTime(when), "01:05 PM");

    prefs.genTime = 1;
    // Three days after the epoch is 4 January 1970 at midnight UTC. Local time may move that to 3
    // January but never out of 1970, so the checks below look at the year and not at the day.
    SetHtmlWriterClock([] { return std::time_t(86400 * 3); });
    cPageBuilder page;
    EXPECT_EQ(page.Text("x"), kNoErr);
    std::string out;
    ASSERT_EQ(WritePage(&page.engine, &out), kNoErr);
    // Takes the fixed clock out again, so that tests running later in this process do not get
    // 1970.
    SetHtmlWriterClock(nullptr);
    // Drops the DOCTYPE line, because the time comment must open the second line. The rfind with
    // position 0 is a "starts with" test.
    const std::string second = out.substr(out.find('\n') + 1);
    EXPECT_EQ(second.rfind("<!--last modified on ", 0), 0u) << out;
    EXPECT_NE(second.find(", 1970 "), std::string::npos) << out;
    // Matching from the "M" accepts both AM and PM, as the hour depends on the time zone of the
    // machine.
    EXPECT_NE(second.find("M -->\n<HTML>"), std::string::npos) << out;
}

TEST_F(WriterTest, EscapingOfTextBytes) {
    // The pages here name no charset, so single bytes are read as Latin-1: A0 is the no-break
    // space and E9 is é. Byte 96 has no entity in the expected output and passes through as it is.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xA0", "&nbsp;"},          {"\xE9", "&eacute;"},        {"\xAD", "&#173;"},
        {"\x96", "\x96"},            {"<a>", "&lt;a&gt;"},        {"\"q\"", "&quot;q&quot;"},
        // An ampersand stays plain before what cannot begin a name, and
        // before a whole reference our reader kept as text; the line end
        // after a block ends any name.
        {"&alpha; x", "&alpha; x"},  {"&amp; x", "&amp;amp; x"},  {"&lt x", "&amp;lt x"},
        {"&#x41; x", "&#x41; x"},    {"&#10; x", "&#10; x"},      {"&#65; x", "&amp;#65; x"},
        {"AT&T x", "AT&amp;T x"},    {"a & b", "a & b"},          {"a&", "a&"},
        {"Q&A, x", "Q&amp;A, x"},    {"&copyright x", "&amp;copyright x"},
    };
    // Inputs must not contain "|" or "/", because Text turns these into paragraph and line-break
    // marks before the engine sees them.
    for (const auto& c : cases) {
        cPageBuilder page;
        EXPECT_EQ(page.Text(c.in), kNoErr);
        EXPECT_EQ(Body(page.engine), "<P>" + c.out + "\n") << c.in;
    }
}

TEST_F(WriterTest, AttributeValuesAreQuotedSoThatTheyReadBack) {
    // A value with only double quotes is put in single quotes. Where both kinds occur, the value
    // with a space and the one that begins with a quote get double quotes and &quot; inside, while
    // a'b"c has neither trait and is written bare.
    const struct {
        const char* value;
        const char* out;
    } cases[] = {
        {"plain", " N=\"plain\""},
        {"say \"hi\"", " N='say \"hi\"'"},
        {"it's \"x\"", " N=\"it's &quot;x&quot;\""},
        {"a'b\"c", " N=a'b\"c"},
        {"\"a'b", " N=\"&quot;a'b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Out([&](cHtmlWriter& w) { EXPECT_EQ(w.WriteAttr("N", c.value), kNoErr); }), c.out) << c.value;
    // A null value means an attribute without value, so just the name is written, with no equals
    // sign.
    EXPECT_EQ(Out([](cHtmlWriter& w) { EXPECT_EQ(w.WriteAttr("ISMAP", nullptr), kNoErr); }), " ISMAP");
    // The last argument appends the percent sign inside the quotes; a negative number keeps its
    // minus sign.
    EXPECT_EQ(Out([](cHtmlWriter& w) { EXPECT_EQ(w.WriteNumAttr("WIDTH", -5, true), kNoErr); }), " WIDTH=\"-5%\"");
}

// The 110 letters fill the line, so the line end takes the place of the space before A. The column
// count then starts again, and B follows on the same line after an ordinary space.
TEST_F(WriterTest, AnAttributePastColumn110StartsAnIndentedLine) {
    const std::string out = Out([](cHtmlWriter& w) {
        EXPECT_EQ(w.WriteString(std::string(110, 'x').c_str(), false, false), kNoErr);
        EXPECT_EQ(w.WriteAttr("A", "1"), kNoErr);
        EXPECT_EQ(w.WriteAttr("B", "2"), kNoErr);
    });
    EXPECT_EQ(out, std::string(110, 'x') + "\nA=\"1\" B=\"2\"");
}

TEST_F(WriterTest, ColoursAndUrlAttributes) {
    Str255 hex;
    // Components have 16 bits and the text has 8 per colour: FFFF becomes FF and 8080 becomes 80.
    FormatColorHex(cRgbColor{0xFFFF, 0x8080, 0}, hex);
    EXPECT_EQ(PStringText(hex), "#FF8000");

    cLinkRef framed;
    EXPECT_EQ(framed.SetURL("a.htm", 5), kNoErr);
    EXPECT_EQ(framed.SetTarget(kTargetNamed, "main", 4), kNoErr);
    EXPECT_EQ(Out([&](cHtmlWriter& w) { EXPECT_EQ(w.WriteUrlAttr("HREF", &framed, true), kNoErr); }),
              " HREF=\"a.htm\" target=\"main\"");
    // A link with a target but no URL shows what the last argument decides: with false the target
    // is still written, with true the whole attribute is left out, target included.
    cLinkRef blank;
    EXPECT_EQ(blank.SetTarget(kTargetBlank, nullptr, 0), kNoErr);
    EXPECT_EQ(Out([&](cHtmlWriter& w) { EXPECT_EQ(w.WriteUrlAttr("HREF", &blank, false), kNoErr); }),
              " target=\"_blank\"");
    EXPECT_EQ(Out([&](cHtmlWriter& w) { EXPECT_EQ(w.WriteUrlAttr("HREF", &blank, true), kNoErr); }), "");
}

TEST_F(WriterTest, ParagraphsAndTheirEnds) {
    cPageBuilder page;
    // Every paragraph but the last gets </P> and an empty line; the last one ends with a line end
    // only.
    EXPECT_EQ(page.Text("one|two|three"), kNoErr);
    EXPECT_EQ(Body(page.engine), "<P>one</P>\n\n<P>two</P>\n\n<P>three\n");

    cPageBuilder lines;
    EXPECT_EQ(lines.Text("one/two/three"), kNoErr);
    EXPECT_EQ(Body(lines.engine), "<P>one<BR>\ntwo<BR>\nthree\n");

    cPageBuilder pre;
    EXPECT_EQ(pre.Text("a/b|c"), kNoErr);
    // The range spans both blocks, and each becomes a PRE of its own instead of sharing one.
    EXPECT_EQ(pre.Kind(0, pre.End(), kBlockPreformatted), kNoErr);
    // In PRE a line break is a line end; the last block keeps its end tag.
    EXPECT_EQ(Body(pre.engine), "<PRE>a\nb</PRE>\n\n<PRE>c</PRE>\n");
}

TEST_F(WriterTest, ListsHeadingsAndAlignment) {
    cPageBuilder page;
    EXPECT_EQ(page.Text("Title|a|b|end"), kNoErr);
    // Offsets count the marks: "Title" is 0 to 4, its mark 5, "a" 6, "b" 8 and "end" 10 to 12.
    // Range 0 to 1 touches only the "T", yet the whole block becomes a heading, because block
    // formats apply to whole blocks.
    EXPECT_EQ(page.Kind(0, 1, kBlockHeading2), kNoErr);
    EXPECT_EQ(page.Kind(6, 9, kBlockListItem), kNoErr);
    EXPECT_EQ(page.Align(10, 13, 1), kNoErr);
    EXPECT_EQ(Body(page.engine),
              "<H2>Title</H2>\n\n<UL>\n\t<LI>a\n\t<LI>b\n</UL>\n\n<P ALIGN=\"RIGHT\">end\n");
}

TEST_F(WriterTest, BlockquoteLevelsArePrecededAndFollowedByAnEmptyLine) {
    cPageBuilder page;
    EXPECT_EQ(page.Text("a|b|c"), kNoErr);
    // Raising "b" by one level wraps it in a BLOCKQUOTE and indents it by a tab. The expected text
    // has one more line end than usual between </P> and the opening tag.
    EXPECT_EQ(page.Level(2, 3, true), kNoErr);
    EXPECT_EQ(Body(page.engine), "<P>a</P>\n\n\n<BLOCKQUOTE>\n\t<P>b</P>\n\n</BLOCKQUOTE>\n\n"
                                 "<P>c\n");
}

TEST_F(WriterTest, StyleTransitions) {
    cPageBuilder page;
    EXPECT_EQ(page.Text("a", kStyleB), kNoErr);
    EXPECT_EQ(page.Text("b", kStyleB | kStyleI), kNoErr);
    EXPECT_EQ(page.Text("c", kStyleB | kStyleI, nullptr, cRgbColor::From8(255, 0, 0)), kNoErr);
    EXPECT_EQ(page.Text("d"), kNoErr);
    EXPECT_EQ(Body(page.engine), "<P><B>a<I>b</I></B><FONT COLOR=\"#FF0000\"><I><B>c</B></I>"
                                 "</FONT>d\n");

    cPageBuilder linked;
    EXPECT_EQ(linked.Text("x "), kNoErr);
    // The link must enclose the style: A opens before B and closes after it.
    EXPECT_EQ(linked.Text("bold", kStyleB, "p.htm"), kNoErr);
    EXPECT_EQ(linked.Text(" y"), kNoErr);
    EXPECT_EQ(Body(linked.engine), "<P>x <A HREF=\"p.htm\"><B>bold</B></A> y\n");
}

TEST_F(WriterTest, AnElementInsideALinkedStyledRunClosesTheStylesBeforeTheLink) {
    cPageBuilder page;
    EXPECT_EQ(page.Text("ab", kStyleB, "p.htm"), kNoErr);
    // An "html" element whose comment flag is off writes its text between angle brackets, so the
    // text is given without them. The page takes the element, which is why it is never deleted
    // here.
    auto* raw = new cFakeElement("html");
    raw->text = "SPAN";
    EXPECT_EQ(page.Element(raw), kNoErr);
    // Same style and link as before the element, but both were closed in front of it, so both must
    // be opened afresh.
    EXPECT_EQ(page.Text("cd", kStyleB, "p.htm"), kNoErr);
    EXPECT_EQ(Body(page.engine), "<P><A HREF=\"p.htm\"><B>ab</B></A><SPAN><A HREF=\"p.htm\">"
                                 "<B>cd</B></A>\n");
}

TEST_F(WriterTest, ScriptTextIsWrittenRaw) {
    cPageBuilder page;
    // In ordinary text "<" would become &lt;, which would break the script, since browsers do not
    // resolve entities inside SCRIPT.
    EXPECT_EQ(page.Text("if (a < b && c) {}", kStyleScript), kNoErr);
    EXPECT_EQ(Body(page.engine), "<P><SCRIPT>if (a < b && c) {}</SCRIPT>\n");
}

TEST_F(WriterTest, ElementWriters) {
    // Writes a page that holds this one element. The page takes the element and destroys it with
    // the engine, so a caller must not use its pointer after the call.
    const auto one = [](cFakeElement* e) {
        cPageBuilder page;
        EXPECT_EQ(page.Element(e), kNoErr);
        return Body(page.engine);
    };
    auto* rule = new cFakeElement("rule");
    rule->fill = [](cTagAttrs* h) {
        // The cast is unchecked, so it has to name the holder type that the writer passes for this
        // kind: cHrAttrs for "rule", cSpacerAttrs for "spac". Another type would be undefined
        // behaviour.
        auto* hr = static_cast<cHrAttrs*>(h);
        // The rule's holder uses 2 for RIGHT, whereas the block alignment in the list test uses 1.
        hr->align = 2;
        hr->width = 50;
        hr->widthPercent = 1;
        hr->noShade = 1;
    };
    rule->AddExtra("CLASS", "x");
    EXPECT_EQ(one(rule), "<P>\n<HR ALIGN=\"RIGHT\" WIDTH=\"50%\" NOSHADE CLASS=\"x\">\n\n");

    auto* spacer = new cFakeElement("spac");
    spacer->fill = [](cTagAttrs* h) {
        static_cast<cSpacerAttrs*>(h)->orientation = 0;
        static_cast<cSpacerAttrs*>(h)->size = 20;
    };
    EXPECT_EQ(one(spacer), "<P>\n<SPACER TYPE=\"VERTICAL\" SIZE=\"20\">\n\n");

    auto* anchor = new cFakeElement("ancr");
    // Without SetName the element answers null for its name, and the writer puts "?" in its place.
    EXPECT_EQ(one(anchor), "<P><A NAME=\"?\"></A>\n");
    auto* named = new cFakeElement("ancr");
    named->SetName("top");
    EXPECT_EQ(one(named), "<P><A NAME=\"top\"></A>\n");

    auto* comment = new cFakeElement("html");
    comment->text = " note ";
    comment->comment = true;
    EXPECT_EQ(one(comment), "<P><!-- note -->\n");

    auto* script = new cFakeElement("jsrn");
    // A script with a URL and no LANGUAGE of its own gets JavaScript as the default.
    script->SetUrl("s.js");
    EXPECT_EQ(one(script), "<P><SCRIPT  SRC=\"s.js\" LANGUAGE=\"JavaScript\"></SCRIPT>\n");

    auto* inlineScript = new cFakeElement("hjsr");
    inlineScript->text = "x<1&&y";
    // The extra attribute replaces the default language, so LANGUAGE must appear just once. The
    // script text is not escaped.
    inlineScript->AddExtra("LANGUAGE", "VBScript");
    EXPECT_EQ(one(inlineScript), "<P><SCRIPT LANGUAGE=\"VBScript\">x<1&&y</SCRIPT>\n");

    // A kind the writer does not know contributes no output, and the paragraph around it is still
    // written.
    auto* unknown = new cFakeElement("zzzz");
    EXPECT_EQ(one(unknown), "<P>\n");
}

TEST_F(WriterTest, FormsWriteOnlyTheMethodTheyWereGiven) {
    // Zero is a real method, POST, so a form without a method has to be marked with -1.
    const struct {
        std::int32_t method;
        const char* encType;
        const char* out;
    } cases[] = {
        {-1, nullptr, "<FORM ACTION=\"go.cgi\">"},
        {0, nullptr, "<FORM ACTION=\"go.cgi\" METHOD=\"POST\">"},
        {1, nullptr, "<FORM ACTION=\"go.cgi\" METHOD=\"GET\">"},
        {0, "text/plain", "<FORM ACTION=\"go.cgi\" METHOD=\"POST\" ENCTYPE=\"text/plain\">"},
    };
    for (const auto& c : cases) {
        cPageBuilder page;
        auto* form = new cFakeElement("fmrk");
        form->SetUrl("go.cgi");
        // The case is captured by value because the function is stored in the element and runs
        // later, when the page is written.
        form->fill = [c](cTagAttrs* h) {
            auto* f = static_cast<cFormAttrs*>(h);
            f->method = c.method;
            if (c.encType) f->encType.Set(c.encType, static_cast<std::int32_t>(strlen(c.encType)));
        };
        EXPECT_EQ(page.Element(form), kNoErr);
        EXPECT_EQ(page.Text("x"), kNoErr);
        std::string out;
        ASSERT_EQ(WritePage(&page.engine, &out), kNoErr);
        // The element only opens the form; the closing tag comes from the writer when the body
        // ends.
        EXPECT_NE(out.find(std::string("<P>") + c.out + "x\n</FORM>\n\n\n</BODY>"),
                  std::string::npos)
            << out;
    }
}

TEST_F(WriterTest, AnExtraAttributeAlreadyWrittenByTheTagIsSkipped) {
    cPageBuilder page;
    auto* rule = new cFakeElement("rule");
    rule->fill = [](cTagAttrs* h) { static_cast<cHrAttrs*>(h)->size = 4; };
    // Names are compared without regard to case, so "size" is dropped because the tag already
    // wrote SIZE. Two extras with the same name do not suppress each other, and both ids appear.
    rule->AddExtra("size", "9");
    rule->AddExtra("id", "r");
    rule->AddExtra("id", "s");
    EXPECT_EQ(page.Element(rule), kNoErr);
    EXPECT_EQ(Body(page.engine), "<P>\n<HR SIZE=\"4\" id=\"r\" id=\"s\">\n\n");
}

TEST_F(WriterTest, LinkedImagesShareOneAnchorAndMapsFollowTheBody) {
    cImageMap map;
    cImageMapArea rect;
    rect.Init(kAreaRect);
    cPointList rectPoints;
    // Points are given with the vertical coordinate first: {20, 10} and {40, 30} come out as
    // "10,20,30,40".
    EXPECT_EQ(rectPoints.Append({20, 10}), kNoErr);
    EXPECT_EQ(rectPoints.Append({40, 30}), kNoErr);
    ASSERT_EQ(rect.SetPoints(&rectPoints, true), kNoErr);
    {
        // The link dies at the end of this block, long before the map is written, yet its URL and
        // extra attribute must still appear in the AREA tag.
        cLinkRef link;
        EXPECT_EQ(link.SetURL("r.htm", 5), kNoErr);
        auto* extras = new cAttrList;
        EXPECT_EQ(extras->Add("alt", "Home", -1, -1), kNoErr);
        link.SetExtraAttrs(extras);
        EXPECT_EQ(rect.SetUrl(&link), kNoErr);
    }
    ASSERT_EQ(map.AppendArea(rect), kNoErr);
    cImageMapArea circle;
    circle.Init(kAreaCircle);
    cPointList circlePoints;
    // The first point is the centre and the second lies on the edge. The offsets 4 and 3 give a
    // radius of 5, the square root of 16 plus 9.
    EXPECT_EQ(circlePoints.Append({50, 50}), kNoErr);
    EXPECT_EQ(circlePoints.Append({54, 53}), kNoErr);
    ASSERT_EQ(circle.SetPoints(&circlePoints, true), kNoErr);
    ASSERT_EQ(map.AppendArea(circle), kNoErr);

    cImageMap other;
    // The reference has 70 letters after the "#", but the MAP name is expected to keep only 62 of
    // them.
    const std::string longName = "#" + std::string(70, 'm');
    const auto image = [&](const char* src, const std::string& useMap, const cImageMap* m) {
        auto* e = new cFakeElement("imag", kRunHasLink);
        e->SetUrl(src);
        e->SetLinkUrl("go.htm");
        // The name is captured by value, the map by pointer. Both maps are declared before the
        // page, so they outlive the element that refers to them.
        e->fill = [useMap, m](cTagAttrs* h) {
            auto* img = static_cast<cImgAttrs*>(h);
            img->width = 100;
            img->imageMap = const_cast<cImageMap*>(m);
            img->useMap.Set(useMap.c_str(), static_cast<std::int32_t>(useMap.size()));
            static std::string keep[3];
            (void)keep;
        };
        return e;
    };
    // Two names that differ only in case, both for the same map: MAP must be written once, under
    // the first name.
    static const std::string kMapA = "#nav", kMapB = "#NAV";
    cPageBuilder page;
    EXPECT_EQ(page.Element(image("a.gif", kMapA, &map)), kNoErr);
    EXPECT_EQ(page.Element(image("b.gif", kMapB, &map)), kNoErr);
    EXPECT_EQ(page.Element(image("c.gif", longName, &other)), kNoErr);
    std::string out;
    ASSERT_EQ(WritePage(&page.engine, &out), kNoErr);
    // With its two images and the third "<IMG" the line is exactly 110 columns long (20 + 43 + 43
    // + 4), so the next attribute starts a new line.
    EXPECT_NE(out.find("<P><A HREF=\"go.htm\"><IMG SRC=\"a.gif\" WIDTH=\"100\" USEMAP=\"#nav\">"
                       "<IMG SRC=\"b.gif\" WIDTH=\"100\" USEMAP=\"#NAV\"><IMG\nSRC=\"c.gif\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("</A>\n\n<MAP Name=\"nav\">\n<AREA Shape=\"RECT\" coords = \"10,20,30,40\""
                       "  HREF=\"r.htm\" alt=\"Home\">\n<AREA Shape=\"CIRCLE\" coords = \"50,50,5\" >\n</MAP>\n"
                       "\n<MAP Name=\"" +
                           std::string(62, 'm') + "\">\n</MAP>\n\n\n</BODY>"),
              std::string::npos)
        << out;
}

TEST_F(WriterTest, FrameSetPage) {
    // Stores the bytes without a closing zero; the length field alone tells where they end.
    const auto copy = [](const char* text, char** out, std::int32_t* length) {
        *length = static_cast<std::int32_t>(std::strlen(text));
        *out = static_cast<char*>(std::malloc(static_cast<std::size_t>(*length)));
        std::memcpy(*out, text, static_cast<std::size_t>(*length));
    };
    cFrameSetGrid grid(nullptr);
    // A star with the factor 1 is written back as a plain star, so "1*" becomes "*" in the COLS
    // text.
    ASSERT_EQ(grid.Columns().Parse("50%,1*", 6), kNoErr);
    auto* left = new cFrameCell;
    copy("l.htm", &left->src, &left->srcLength);
    copy("left", &left->name, &left->nameLength);
    auto* right = new cFrameCell;
    copy("r.htm", &right->src, &right->srcLength);
    // Zero gives an explicit "NO" and NORESIZE. The left cell keeps its defaults, which write no
    // SCROLLING attribute and a plain RESIZE.
    right->scrolling = 0;
    right->marginWidth = 3;
    right->resize = 0;
    // Cells are counted from 1, and the second number is the column.
    ASSERT_EQ(grid.PutCell(1, 1, left), kNoErr);
    ASSERT_EQ(grid.PutCell(1, 2, right), kNoErr);
    grid.MakeAttrText();
    cHtmlPageData data;
    data.frameSet = &grid;
    cPageBuilder page;
    EXPECT_EQ(page.Text("none"), kNoErr);
    std::string out;
    ASSERT_EQ(WritePage(&page.engine, &out, data), kNoErr);
    EXPECT_NE(out.find("</HEAD>\n\n<FRAMESET   COLS = \"50%,*\"  >\n"
                       "\t<FRAME SRC=\"l.htm\" NAME=\"left\" RESIZE>\n"
                       "\t<FRAME SRC=\"r.htm\" SCROLLING=\"NO\" MARGINWIDTH=\"3\" NORESIZE>\n"
                       "</FRAMESET>\n\n<NOFRAMES>\n<BODY>\n\n<P>none\n\n\n</BODY>\n\n"
                       "</NOFRAMES>\n\n</HTML>"),
              std::string::npos)
        << out;
}

TEST_F(WriterTest, APageInAnotherCharsetKeepsItsBytesAndItsCharsetName) {
    cPageBuilder page;
    // These are the UTF-8 bytes of "été". They pass unchanged under utf-8, but under US-ASCII each
    // high byte is taken alone: C3 becomes &Atilde; and A9 becomes &copy;.
    EXPECT_EQ(page.Text("\xC3\xA9t\xC3\xA9"), kNoErr);
    cHtmlPageData data;
    data.charsetName = "utf-8";
    data.byteOrderMark = true;
    std::string out;
    ASSERT_EQ(WritePage(&page.engine, &out, data), kNoErr);
    EXPECT_EQ(out.rfind("\xEF\xBB\xBF<!DOCTYPE", 0), 0u);
    EXPECT_NE(out.find("CONTENT=\"text/html;CHARSET=utf-8\""), std::string::npos);
    EXPECT_NE(out.find("<P>\xC3\xA9t\xC3\xA9\n"), std::string::npos);

    data.charsetName = "US-ASCII";
    data.byteOrderMark = false;
    ASSERT_EQ(WritePage(&page.engine, &out, data), kNoErr);
    EXPECT_NE(out.find("<P>&Atilde;&copy;t"), std::string::npos) << out;
}

TEST_F(WriterTest, AMemoryStreamThatCannotGrowGivesMemFull) {
    cPageBuilder page;
    EXPECT_EQ(page.Text(std::string(40000, 'a')), kNoErr);
    cMemoryStream stream;
    cHtmlWriter writer(&page.engine, &stream, false, kWritePage);
    // Starts only after the page and the writer exist, so that the failing allocations are those
    // made while writing.
    ScopedAllocationFailure fail(0, -1);
    EXPECT_EQ(writer.WriteDocument(), kMemFullErr);
    EXPECT_EQ(writer.WriteLineEnd(), kMemFullErr);
}

// A file that cannot be emptied first would keep the old page's tail after
// the new one: the write fails instead of answering success.
TEST_F(WriterTest, AFileThatCannotBeEmptiedFailsTheWrite) {
    cPageBuilder page;
    EXPECT_EQ(page.Text("short"), kNoErr);
    // The run without a fault is the control: it shows that the old content really goes away when
    // truncation works.
    for (const bool fault : {false, true}) {
        char name[] = "/tmp/quillet-writer-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // Much longer than the new page, so any part that is not cut off would show at the end of
        // the file.
        const std::string old(5000, 'o');
        ASSERT_EQ(write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
        ResultCode r;
        {
            // Has to live as long as the writer, since the truncation happens on the writer's
            // behalf inside this block.
            ScopedFileFault truncate(FileCall::Truncate, fault ? EIO : 0, 0, fault ? 1 : 0);
            cHtmlWriter writer(&page.engine, fd, kWritePage);
            r = writer.WriteDocument();
        }
        std::ifstream in(name, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        close(fd);
        unlink(name);
        if (fault) {
            EXPECT_EQ(r, kIOErr);
        } else {
            EXPECT_EQ(r, kNoErr);
            // Looks for 21 letters "o" in a row, which only the old content can supply.
            EXPECT_EQ(written.find('o' + std::string(20, 'o')), std::string::npos);
        }
    }
}

TEST_F(WriterTest, TheMemoryStreamGrowsGeometrically) {
    cMemoryStream stream;
    int growths = 0;
    std::int32_t capacity = stream.Bytes().Capacity();
    for (int i = 0; i < 1 << 20; ++i) {
        const unsigned char b = 'x';
        ASSERT_EQ(stream.Write(&b, 1), kNoErr);
        if (stream.Bytes().Capacity() != capacity) {
            ++growths;
            capacity = stream.Bytes().Capacity();
        }
    }
    // About a million single bytes are written. Doubling from one byte needs some 20 growths and a
    // factor of 1.5 about 35, while fixed steps of 4096 bytes would need 256.
    EXPECT_LT(growths, 40);
}

TEST_F(WriterTest, AppendTextToHandleAddsThePreferredLineEnd) {
    prefs.lineSep = kLineSepCRLF;
    char* block = nullptr;
    // A null block is accepted as empty and gets allocated. "ab" with CRLF makes 4 bytes, and "c"
    // without a line end makes 5.
    ASSERT_EQ(AppendTextToHandle("ab", 2, &block, true), kNoErr);
    ASSERT_EQ(AppendTextToHandle("c", 1, &block, false), kNoErr);
    ASSERT_EQ(SizedBlockSize(block), 5u);
    EXPECT_EQ(std::string(block, 5), "ab\r\nc");
    {
        ScopedAllocationFailure fail(0, -1);
        EXPECT_EQ(AppendTextToHandle("d", 1, &block, true), kMemFullErr);
    }
    // A failed append must leave the block as it was, so the caller still holds a valid pointer to
    // free.
    EXPECT_EQ(SizedBlockSize(block), 5u);
    FreeSizedBlock(block);
}

} // namespace
