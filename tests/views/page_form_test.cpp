// The FORM a page opens with is kept outside its text, as the view's default
// form: what the page is saved as, copied as and shown as source must be the
// page as it was read, with no FORM added, lost or moved.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "elements/placeholder_elements.h"
#include "engine/run_table.h"
#include "engine/scrap_stream.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "tests/support/test_files.h"
#include "tests/views/page_fixture.h"
#include "toolbox/pstring.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct PageFormTest : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        frame.SetLastAction(nullptr, nullptr);
        PageFixture::TearDown();
    }
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // The view saved as a file is saved.
    std::string Saved(PPageView& page) {
        cHtmlPageData data;
        const cLinkRef* base = nullptr;
        if (page.GetPageData(data, base) != kNoErr) return "no page data";
        const std::string path = Path("saved.htm");
        Str255 spec;
        PStringAssignC(spec, path.c_str());
        if (SaveHtmlPage(spec, *page.Engine(), data, base) != kNoErr) return "save failed";
        return ReadBytes(path);
    }
    // The page read and saved straight through the reader and writer, as
    // the round trip does it: what the view must save too.
    std::string RoundTrip(const std::string& html) {
        const std::string in = Path("in.htm"), out = Path("out.htm");
        std::ofstream(in, std::ios::binary) << html;
        Str255 inSpec, outSpec;
        PStringAssignC(inSpec, in.c_str());
        PStringAssignC(outSpec, out.c_str());
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cLoadedPage page;
        if (LoadHtmlFile(inSpec, engine, page) != kNoErr) return "read failed";
        if (SaveHtmlPage(outSpec, engine, page.PageData(), page.BaseLink()) != kNoErr) return "save failed";
        return ReadBytes(out);
    }
    // The page a saved text reads back as: its text, runs, paragraphs and
    // every element's attributes as the writer writes them.
    std::string Reading(const std::string& html) {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cLoadedPage page;
        Str255 spec;
        PStringAssignC(spec, Path("in.htm").c_str());
        if (page.Load(html.data(), static_cast<std::uint32_t>(html.size()), spec, engine) != kNoErr)
            return "read failed";
        return EngineDump(engine, false);
    }
    // Saved from the view, the page is the round trip's: byte for byte when
    // its FORM stayed in the text, and read back the same page when the
    // view took it out (it is then written right after BODY).
    void ExpectSavedAsRead(const std::string& html) {
        const std::string expected = RoundTrip(html);
        LoadFile(html);
        const std::string saved = Saved(view);
        if (view.GetDefaultFormIfUsed()) EXPECT_EQ(Reading(saved), Reading(expected)) << saved;
        else EXPECT_EQ(saved, expected);
    }
    static std::int32_t Markers(cFlowEngine& engine) {
        std::int32_t count = 0;
        const cRunTable& runs = engine.Runs();
        for (std::int32_t i = 0; i < runs.Count(); ++i)
            if (runs.ObjectAt(i)->GetKind() == kFormMarkKind) ++count;
        return count;
    }
    static std::int32_t Count(const std::string& text, const std::string& what) {
        std::int32_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    void LoadFile(const std::string& html) {
        const std::string path = Path("in.htm");
        Str255 spec;
        PStringAssignC(spec, path.c_str());
        ASSERT_EQ(view.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), spec), kNoErr);
        ASSERT_EQ(view.Engine()->RecalcRange(0, -1), kNoErr);
    }

    QTemporaryDir dir;
};

// Only a FORM that opens the page's own text leaves it; wherever else a FORM
// stands, or when there is none, the page saves exactly as the round trip.
TEST_F(PageFormTest, APageSavesAsItWasReadWhereverItsFormStands) {
    const struct {
        const char* name;
        std::string html;
        bool taken;
    } cases[] = {
        {"opening form with fields",
         "<HTML><BODY><FORM ACTION=\"send.cgi\" METHOD=\"GET\"><P>Name <INPUT NAME=n>\n<INPUT TYPE=SUBMIT></FORM>"
         "<P>after</BODY></HTML>",
         true},
        {"opening form without fields", "<HTML><BODY><FORM ACTION=\"only.cgi\"><P>just text</FORM></BODY></HTML>",
         true},
        {"form after text", "<HTML><BODY><P>Intro</P><FORM ACTION=x><INPUT NAME=a></FORM><P>after</BODY></HTML>",
         false},
        {"loose fields, no form", "<HTML><BODY><P>Loose <INPUT NAME=a> field</P></BODY></HTML>", false},
        {"form in a cell",
         "<HTML><BODY><TABLE><TR><TD><FORM ACTION=x><INPUT NAME=a></FORM></TD></TR></TABLE></BODY></HTML>", false},
        {"form in PRE", "<HTML><BODY><PRE><FORM ACTION=x>line\n<INPUT NAME=a></FORM></PRE></BODY></HTML>", false},
        {"two forms",
         "<HTML><BODY><FORM ACTION=a><INPUT NAME=a></FORM><FORM ACTION=b><INPUT NAME=b></FORM></BODY></HTML>",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSavedAsRead(c.html);
        cFlowEngine reference(nullptr, 0, nullptr, kBlockNormal);
        cLoadedPage page;
        ASSERT_EQ(page.Load(c.html.data(), static_cast<std::uint32_t>(c.html.size()), nullptr, reference), kNoErr);
        EXPECT_EQ(Markers(*view.Engine()), Markers(reference) - (c.taken ? 1 : 0));
        EXPECT_EQ(view.GetDefaultFormIfUsed() != nullptr, c.taken);
    }
}

// Every page of the round trip's set saves from a page view as the round
// trip writes it.
TEST_F(PageFormTest, EveryRoundTripPageSavesFromTheViewAsTheRoundTripWritesIt) {
    const std::vector<fs::path> pages = RoundTripPages();
    ASSERT_FALSE(pages.empty());
    for (const fs::path& original : pages) {
        SCOPED_TRACE(original.filename().string());
        ExpectSavedAsRead(ReadBytes(original.string()));
    }
}

// A field inserted where no marker comes before it gets the default form;
// other inserts leave loose fields without one.
TEST_F(PageFormTest, OnlyAnInsertedFieldBringsTheDefaultForm) {
    LoadFile("<HTML><BODY><P>Loose <INPUT NAME=a> field</P></BODY></HTML>");
    Caret(0);
    ASSERT_TRUE(view.DoInsertCommand(25800));
    EXPECT_EQ(Count(Saved(view), "<FORM"), 0);

    ASSERT_TRUE(view.DoInsertCommand(25810));
    const std::string saved = Saved(view);
    EXPECT_EQ(Count(saved, "<FORM"), 1);
    EXPECT_NE(saved.find("<FORM ACTION=\"default.cgi\">"), std::string::npos) << saved;
    EXPECT_EQ(Count(saved, "</FORM>"), 1);

    // Read back, that FORM opens the page and is the page's own.
    LoadFile(saved);
    EXPECT_EQ(Markers(*view.Engine()), 0);
    EXPECT_EQ(Saved(view), saved);
}

// Another page view of the file, which gets the field replayed, writes the
// FORM as well when it is the one saved.
TEST_F(PageFormTest, AFieldInsertedInOneViewOfAFileBringsTheFormToAllOfThem) {
    const std::string html = "<HTML><BODY><P>Loose <INPUT NAME=a> field</P></BODY></HTML>";
    cTextView other;
    other.SetParentFrame(&frame);
    ASSERT_EQ(other.Init(nullptr), kNoErr);
    ASSERT_EQ(other.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), nullptr), kNoErr);
    LoadFile(html);
    Str255 path;
    PStringAssignC(path, Path("in.htm").c_str());
    cPageFile* file = new cPageFile(path, false);
    view.SetPageFile(file, false);
    other.SetPageFile(file, false);
    static_cast<void>(file->Release());  // the views hold their own references
    EXPECT_EQ(other.GetDefaultFormIfUsed(), nullptr);
    Caret(0);
    ASSERT_TRUE(view.DoInsertCommand(25810));
    EXPECT_NE(other.GetDefaultFormIfUsed(), nullptr);
    frame.SetLastAction(nullptr, nullptr);
    other.SetPageFile(nullptr, false);
    view.SetPageFile(nullptr, false);
}

// The FORM goes along when the page's start is copied, pasted, or taken
// into another view, and stays out when the copy starts further in.
TEST_F(PageFormTest, CopiesOfThePageStartCarryItsForm) {
    ASSERT_EQ(StartEngineScrap(), kNoErr);
    const std::string html =
        "<HTML><BODY><FORM ACTION=\"send.cgi\"><P>Name <INPUT NAME=n></FORM></BODY></HTML>";
    LoadFile(html);
    const std::string original = Saved(view);
    ASSERT_EQ(Count(original, "<FORM ACTION=\"send.cgi\""), 1) << original;
    ASSERT_NE(view.GetDefaultFormIfUsed(), nullptr);

    cTextView other;
    other.SetParentFrame(&frame);
    ASSERT_EQ(other.Init(nullptr), kNoErr);
    const std::string plain = "<HTML><BODY><P>x</P></BODY></HTML>";
    struct {
        std::uint32_t start;
        bool end;
        std::int32_t forms;
    } copies[] = {{0, true, 1}, {0, false, 1}, {5, true, 0}};
    for (const auto& c : copies) {
        SCOPED_TRACE(c.start);
        const std::uint32_t length = view.Engine()->Text().Length();
        Select(c.start, c.end ? length : 4);
        ASSERT_EQ(view.Copy(), kNoErr);
        ASSERT_EQ(other.ParseSourceIntoView(plain.data(), static_cast<std::uint32_t>(plain.size()), nullptr), kNoErr);
        other.Engine()->SetSelection(cTextRange(0, 0), true);
        other.PasteCommand();
        EXPECT_EQ(Count(Saved(other), "<FORM ACTION=\"send.cgi\""), c.forms);
    }
    frame.SetLastAction(nullptr, nullptr);

    ASSERT_EQ(other.CopyFromView(view), kNoErr);
    EXPECT_EQ(Saved(other), original);
    StopEngineScrap();
}

}  // namespace
