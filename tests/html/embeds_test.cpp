// EMBED and APPLET read into elements and written back: what is not built
// stays as written, a movie that does not open is kept, PARAMs the list
// cannot hold stay in the applet's text, and CODEBASE and CODE come back as
// the same class.
#include <gtest/gtest.h>

#include <string>

#include "elements/applet_element.h"
#include "elements/movie_element.h"
#include "elements/placeholder_elements.h"
#include "engine/flow_engine.h"
#include "html/entities.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "tests/toolbox/scratch_folder.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"

namespace {

// Fixture holding one engine and one page. gtest builds a new fixture for each test, so nothing
// read by one test is seen by the next. Read must come before Written, because Written saves the
// engine and page that Read filled.
class EmbedPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Loaded before any page is read, since the text of the pages holds entities such as
        // &amp;.
        LoadEntityTable();
        prefs.genAppName = 0;
        // Line feeds as separators, so the \n in the expected strings matches the saved bytes on
        // any platform.
        prefs.lineSep = kLineSepLF;
    }
    // Reads the page from the folder (elements stay in `engine`).
    ResultCode Read(const std::string& html) {
        const std::string in = folder.Write("in.htm", html);
        Str255 path;
        PStringAssignC(path, in.c_str());
        return LoadHtmlFile(path, engine, page);
    }
    // The body as written back beside the page.
    std::string Written() {
        const std::string out = folder.File("out.htm");
        Str255 path;
        PStringAssignC(path, out.c_str());
        // EXPECT and not ASSERT: gtest's fatal checks return without a value and would not compile
        // in a function that returns a string.
        EXPECT_EQ(SaveHtmlPage(path, engine, page.PageData(), page.BaseLink()), kNoErr);
        const std::string all = ReadAll(out);
        // 8 is the length of the marker, six characters of <BODY> and two line feeds, so the cut
        // starts at the first character of the body.
        const std::size_t from = all.find("<BODY>\n\n") + 8;
        const std::size_t to = all.find("\n\n\n</BODY>");
        // Where the end marker is missing or nothing lies between the two, the whole file is
        // returned, and a failed comparison then prints it all.
        return from < to && to != std::string::npos ? all.substr(from, to - from) : all;
    }
    // Walks the runs in document order and returns the first object of type T, or null.
    // dynamic_cast passes null through, so a run without an object is skipped like one of another
    // type.
    template <class T> T* First() {
        for (std::int32_t i = 0; i < engine.Runs().Count(); ++i)
            if (auto* e = dynamic_cast<T*>(engine.Runs().ObjectAt(i))) return e;
        return nullptr;
    }

    // Members are destroyed in reverse order: the page goes before the engine it was read into,
    // and prefs outlives them both.
    cScopedPreferences prefs;
    ScratchFolder folder;
    cFlowEngine engine{nullptr, 0, nullptr, kBlockNormal};
    cLoadedPage page;
};

// An EMBED without SRC, one with an empty SRC and a PARAM outside an APPLET each become a
// cHtmlIconElement whose text is the tag as typed, less its angle brackets.
TEST_F(EmbedPageTest, TagsNothingIsBuiltOnStayAsWritten) {
    const struct {
        const char* html;
        const char* raw;
    } cases[] = {
        {"<P>a <EMBED TYPE=\"audio/x-midi\" HIDDEN> b", "EMBED TYPE=\"audio/x-midi\" HIDDEN"},
        {"<P>a <EMBED SRC=\"\"> b", "EMBED SRC=\"\""},
        {"<P>a <PARAM NAME=\"x\" VALUE=\"1\"> b", "PARAM NAME=\"x\" VALUE=\"1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        // A new engine for each case, or the search below would find the raw tag left by the case
        // before.
        cFlowEngine fresh(nullptr, 0, nullptr, kBlockNormal);
        const std::string in = folder.Write("case.htm", c.html);
        Str255 path;
        PStringAssignC(path, in.c_str());
        cLoadedPage loaded;
        ASSERT_EQ(LoadHtmlFile(path, fresh, loaded), kNoErr);
        const cHtmlIconElement* raw = nullptr;
        for (std::int32_t i = 0; i < fresh.Runs().Count() && !raw; ++i)
            raw = dynamic_cast<const cHtmlIconElement*>(fresh.Runs().ObjectAt(i));
        ASSERT_NE(raw, nullptr);
        std::int32_t length = 0;
        const char* text = raw->GetText(&length);
        // The string is built from the returned length, so the check does not depend on a
        // terminating zero.
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.raw);
    }
}

// clip.mov is never put in the scratch folder, so there is nothing to open. The element must still
// be a cMovieElement, with 0 for its movie, and must keep its link and its extra attribute.
TEST_F(EmbedPageTest, AMovieThatCannotBeOpenedIsKeptAsAMovie) {
    ASSERT_EQ(Read("<P><EMBED SRC=\"clip.mov\" LOOP=true>"), kNoErr);
    const auto* movie = First<cMovieElement>();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Movie(), 0);
    // The tag gives no size, so 256 by 256 is the element's own default, and it is written out as
    // if it had been given.
    EXPECT_EQ(movie->Width(), 256);
    EXPECT_EQ(movie->Height(), 256);
    // LOOP=true, which the page leaves unquoted, comes back quoted and after the attributes the
    // element writes itself.
    EXPECT_EQ(Written(), "<P><EMBED SRC=\"clip.mov\" WIDTH=\"256\" HEIGHT=\"256\" ALIGN=\"BOTTOM\" LOOP=\"true\">");
}

// Of six PARAMs the list takes two, a=1 and d. The others stay in the text because they have no
// NAME, an empty NAME, an extra attribute (ID) or an empty VALUE.
TEST_F(EmbedPageTest, ParamsTheListCannotHoldStayInTheAppletText) {
    ASSERT_EQ(Read("<APPLET CODE=\"A.class\">\n"
                   "<PARAM NAME=\"a\" VALUE=\"1\">\n"
                   "<PARAM VALUE=\"2\">\n"
                   "<PARAM NAME=\"\" VALUE=\"3\">\n"
                   "<PARAM NAME=\"b\" VALUE=\"4\" ID=\"p\">\n"
                   "<PARAM NAME=\"c\" VALUE=\"\">\n"
                   "<PARAM NAME=\"d\">\n"
                   "Alt &amp; text\n\n  <B>bold</B> end\n</APPLET>"),
              kNoErr);
    const auto* applet = First<cAppletElement>();
    ASSERT_NE(applet, nullptr);
    ASSERT_NE(applet->Params(), nullptr);
    ASSERT_EQ(applet->Params()->Count(), 2);
    const char* name = nullptr;
    const char* value = nullptr;
    // Index 1 is the second entry held, d, and not the second PARAM of the source. A null value
    // stands for a missing VALUE, which is how it differs from VALUE="".
    applet->Params()->Get(1, &name, &value);
    EXPECT_STREQ(name, "d");
    EXPECT_EQ(value, nullptr);
    std::int32_t length = 0;
    // The kept PARAMs come first, in source order, then the alternate text. The entity stays
    // undecoded, the blank line and indent before <B> shrink to one line feed, and the line feed
    // before </APPLET> is dropped.
    const char* inner = applet->GetText(&length);
    EXPECT_EQ(std::string(inner, static_cast<std::size_t>(length)),
              "<PARAM VALUE=\"2\">\n<PARAM NAME=\"\" VALUE=\"3\">\n"
              "<PARAM NAME=\"b\" VALUE=\"4\" ID=\"p\">\n<PARAM NAME=\"c\" VALUE=\"\">\n"
              "Alt &amp; text\n<B>bold</B> end");
    // Writing puts the list's PARAMs ahead of the kept text, so d moves up from last place to
    // second. Anything in both places would be written twice.
    const std::string w1 = Written();
    EXPECT_EQ(w1, "<P><APPLET CODE=\"A.class\" WIDTH=\"256\" HEIGHT=\"256\" ALIGN=\"BOTTOM\">\n"
                  "<PARAM NAME=\"a\" VALUE=\"1\">\n<PARAM NAME=\"d\">\n"
                  "<PARAM VALUE=\"2\">\n<PARAM NAME=\"\" VALUE=\"3\">\n"
                  "<PARAM NAME=\"b\" VALUE=\"4\" ID=\"p\">\n<PARAM NAME=\"c\" VALUE=\"\">\n"
                  "Alt &amp; text\n<B>bold</B> end\n</APPLET>\n");
}

TEST_F(EmbedPageTest, CodeBaseAndCodeNameTheSameClassWhenWrittenBack) {
    const struct {
        const char* attrs;
        const char* written;
    } cases[] = {
        {"CODEBASE=\"classes\" CODE=\"pkg/Main.class\"", "CODEBASE=\"classes\" CODE=\"pkg/Main.class\""},
        {"CODEBASE=\"classes/\" CODE=\"pkg/Main.class\"", "CODEBASE=\"classes/\" CODE=\"pkg/Main.class\""},
        {"CODE=\"pkg/Main.class\"", "CODE=\"pkg/Main.class\""},
        {"CODEBASE=\"a/b\" CODE=\"Main.class\"", "CODEBASE=\"a/b\" CODE=\"Main.class\""},
        {"CODEBASE=\"http://example.com/lib\" CODE=\"x/Y.class\"",
         "CODEBASE=\"http://example.com/lib\" CODE=\"x/Y.class\""},
        {"CODEBASE=\"classes\"", "CODEBASE=\"classes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        // Gives the first two cases a class file that exists beside the page. The others name
        // files that are not there, and must come back unchanged just the same.
        folder.Write("classes/pkg/Main.class", "");
        cFlowEngine fresh(nullptr, 0, nullptr, kBlockNormal);
        const std::string in = folder.Write("c.htm", std::string("<APPLET ") + c.attrs + "></APPLET>");
        Str255 path, out;
        PStringAssignC(path, in.c_str());
        cLoadedPage loaded;
        ASSERT_EQ(LoadHtmlFile(path, fresh, loaded), kNoErr);
        // Saved under another name in the same folder, so relative links are written from the
        // place they were read from.
        PStringAssignC(out, folder.File("c.out.htm").c_str());
        ASSERT_EQ(SaveHtmlPage(out, fresh, loaded.PageData(), loaded.BaseLink()), kNoErr);
        // Searching from "<APPLET " through a closing space pins both ends: a CODEBASE added to
        // the case that has none, or a CODE added to the last one, would break the match.
        EXPECT_NE(ReadAll(folder.File("c.out.htm")).find(std::string("<APPLET ") + c.written + " "),
                  std::string::npos)
            << ReadAll(folder.File("c.out.htm"));
    }
}

TEST_F(EmbedPageTest, AnAppletGivenAnotherClassIsSplitAtItsLastSlash) {
    ASSERT_EQ(Read("<APPLET CODEBASE=\"classes\" CODE=\"pkg/Main.class\"></APPLET>"), kNoErr);
    auto* applet = First<cAppletElement>();
    ASSERT_NE(applet, nullptr);
    cLinkRef other;
    // -1 + 18 is 17, the length of lib/x/Other.class.
    ASSERT_EQ(other.SetURL("lib/x/Other.class", -1 + 18), kNoErr);
    ASSERT_EQ(applet->SetSource(&other), kNoErr);
    // The last slash divides lib/x from Other.class, and the old CODEBASE is gone. A pair read
    // from a page is not divided this way: pkg/Main.class keeps its folder in CODE.
    EXPECT_NE(Written().find("CODEBASE=\"lib/x\" CODE=\"Other.class\""), std::string::npos);
}

} // namespace
