// Switching a page between its page view and its source window in a running
// program: what the source shows, what an edit there does to the page, the
// idle catch-up of the source, and the pages that must first get a file.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/html_doc.h"
#include "app/main_frame.h"
#include "app/page_file.h"
#include "engine/flow_engine.h"
#include "html/html_reader.h"
#include "platform/windows.h"
#include "tests/support/html_app_fixture.h"
#include "tests/support/test_files.h"
#include "tests/views/page_fixture.h"
#include "views/page_view.h"
#include "views/text_view.h"

namespace {

class ModeSwitch : public HtmlAppFixture {
protected:
    PHtmlDoc* OpenPage(const std::string& path) {
        Str255 spec;
        PHtmlDoc* page = app_->NewPage(Spec(path, spec), true);
        Settle();
        return page;
    }
    void Settle() {
        app_->GetMainWindow()->FireTimer(kPeriodicTimer);
        QCoreApplication::processEvents();
        app_->Reap();
        app_->IdlePass();
    }
    bool Run(std::uint32_t id) {
        const bool ran = app_->RunCommand(id);
        Settle();
        return ran;
    }
    static PPageView* SourceOf(PHtmlDoc* page) {
        return page && page->PageFile() ? page->PageFile()->SourceView() : nullptr;
    }
    static void Type(PPageView& view, const std::string& text) {
        for (unsigned char c : text) view.CharacterTyped(c, 0);
    }
    // What the reader makes of the text, read as the page at the path.
    static std::string ReadingOf(const std::string& text, const unsigned char* path) {
        cTextView reader;
        if (reader.Init(nullptr) != kNoErr) return "no engine";
        if (reader.ParseSourceIntoView(text.data(), static_cast<std::uint32_t>(text.size()), path) != kNoErr)
            return "no reading";
        return EngineDump(*reader.Engine(), false);
    }
    platform::ChildWindow* Active() { return app_->GetMainWindow()->ActiveChild(); }
};

// Every page read, shown as source, edited there and brought back is the
// reader's reading of the edited source: nothing else is lost or added.
TEST_F(ModeSwitch, SourceEditPageOnEveryRoundtripPage) {
    const std::vector<fs::path> pages = RoundTripPages();
    ASSERT_FALSE(pages.empty());
    for (const fs::path& original : pages) {
        SCOPED_TRACE(original.filename().string());
        std::ifstream in(original, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A frame set's frames are pages of their own beside it; the mode
        // switch works on the active one.
        if (bytes.find("<FRAMESET") != std::string::npos)
            for (const char* frame : {"toc.htm", "top.htm", "main.htm"})
                Write(frame, "<HTML><BODY><P>" + std::string(frame) + "</P></BODY></HTML>");
        PHtmlDoc* page = OpenPage(Write(original.filename().string(), bytes));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Run(kSourceModeCommand));
        PPageView* source = page->PageView() && page->PageView()->PageFile()
                                ? page->PageView()->PageFile()->SourceView()
                                : nullptr;
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(Active(), source->GetParentFrame());
        Type(*source, "<P>edited</P>");
        ASSERT_TRUE(Run(kPageModeCommand));
        EXPECT_EQ(Active(), page->PageView()->GetParentFrame());
        EXPECT_FALSE(page->PageView()->SourceOutOfStep(nullptr));
        Str255 path;
        page->PageView()->PageFile()->GetSpec(path);
        const cFlowEngine& text = *source->Engine();
        const std::string edited(reinterpret_cast<const char*>(text.Text().Bytes()), text.Text().Length());
        EXPECT_EQ(EngineDump(*page->PageView()->Engine(), false), ReadingOf(edited, path));
        EXPECT_NE(EngineString(*page->PageView()->Engine()).find("edited"), std::string::npos);
        dynamic_cast<cPageWindow*>(source->GetParentFrame())->Destroy();
        dynamic_cast<cPageWindow*>(page->GetFrame())->Destroy();
        Settle();
    }
    EXPECT_TRUE(prompts_.boxes.empty());
}

// A source that does not read leaves the page, its count and the source
// window as they were: the failure is shown once and the sides stay apart
// until a reading succeeds.
TEST_F(ModeSwitch, AFailedReparseLeavesThePageAsItWas) {
    PHtmlDoc* page = OpenPage(Write("p.htm", "<HTML><BODY><P>kept</P></BODY></HTML>"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Run(kSourceModeCommand));
    PPageView* source = SourceOf(page);
    ASSERT_NE(source, nullptr);
    const std::string before = EngineDump(*page->PageView()->Engine());
    const std::int32_t count = page->PageView()->ChangeCount();
    Type(*source, "<P>new</P>");
    FailNextParse(ToResult(-36));
    ASSERT_TRUE(Run(kPageModeCommand));
    EXPECT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(EngineDump(*page->PageView()->Engine()), before);
    EXPECT_EQ(page->PageView()->ChangeCount(), count);
    EXPECT_TRUE(source->SourceOutOfStep(nullptr));
    EXPECT_EQ(Active(), source->GetParentFrame());
    EXPECT_EQ(source->CommitPage(true, false), kNoErr);
    EXPECT_NE(EngineString(*page->PageView()->Engine()).find("new"), std::string::npos);
    EXPECT_EQ(page->PageView()->ChangeCount(), 0);
    EXPECT_EQ(source->ChangeCount(), 0);
    EXPECT_EQ(prompts_.boxes.size(), 1u);
}

// The FORM a page opens with is kept outside the page's text: the source
// shows it once, and the page read back from the source keeps it so.
TEST_F(ModeSwitch, TheOpeningFormGoesToTheSourceAndBack) {
    PHtmlDoc* page = OpenPage(
        Write("form.htm", "<HTML><BODY><FORM ACTION=\"send.cgi\"><P>Name <INPUT NAME=n></FORM></BODY></HTML>"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->PageView()->GetDefaultFormIfUsed(), nullptr);
    const std::string before = EngineDump(*page->PageView()->Engine(), false);
    ASSERT_TRUE(Run(kSourceModeCommand));
    PPageView* source = SourceOf(page);
    ASSERT_NE(source, nullptr);
    const std::string text = EngineString(*source->Engine());
    const std::size_t form = text.find("<FORM ACTION=\"send.cgi\"");
    ASSERT_NE(form, std::string::npos) << text;
    EXPECT_EQ(text.find("<FORM", form + 1), std::string::npos) << text;
    Type(*source, " ");
    ASSERT_TRUE(Run(kPageModeCommand));
    EXPECT_EQ(EngineDump(*page->PageView()->Engine(), false), before);
    EXPECT_NE(page->PageView()->GetDefaultFormIfUsed(), nullptr);
    EXPECT_TRUE(prompts_.boxes.empty());
}

// The source catches up with the page when the page view is left, but only
// once the program has the focus again.
TEST_F(ModeSwitch, TheSourceCatchesUpAtIdleTimeWithTheFocus) {
    for (const bool focus : {true, false}) {
        SCOPED_TRACE(focus ? "with focus" : "without focus");
        PHtmlDoc* page = OpenPage(Write(focus ? "f.htm" : "b.htm", "<HTML><BODY><P>text</P></BODY></HTML>"));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Run(kSourceModeCommand));
        PPageView* source = SourceOf(page);
        ASSERT_NE(source, nullptr);
        page->GetFrame()->Activate();
        Settle();
        page->PageView()->Engine()->SetSelection(cTextRange(0, 0), true);
        Type(*page->PageView(), "Z");
        EXPECT_TRUE(page->PageView()->SourceOutOfStep(nullptr));
        app_->SimulateActivation(focus);
        source->GetParentFrame()->Activate();
        Settle();
        Settle();
        EXPECT_EQ(EngineString(*source->Engine()).find("Ztext") != std::string::npos, focus);
        EXPECT_EQ(page->PageView()->SourceOutOfStep(nullptr), !focus);
        if (!focus) {
            app_->SimulateActivation(true);
            Settle();
            EXPECT_NE(EngineString(*source->Engine()).find("Ztext"), std::string::npos);
            EXPECT_FALSE(page->PageView()->SourceOutOfStep(nullptr));
        }
    }
    EXPECT_TRUE(prompts_.boxes.empty());
}

// A new page gets its source through a temporary page file; one whose
// picture must first be written as a GIF file asks to be saved instead.
TEST_F(ModeSwitch, ANewPageGetsATemporaryFileUnlessItsPicturesMustBeSaved) {
    const fs::path bmp = fs::path(std::getenv("QUILLET_TEST_DATA")) / "images" / "bmp24.bmp";
    Write("p.bmp", [&] {
        std::ifstream in(bmp, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }());
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a BMP picture" : "plain");
        PHtmlDoc* page = app_->NewPage(nullptr, true);
        ASSERT_NE(page, nullptr);
        Settle();
        PPageView* view = page->PageView();
        const std::string html = picture ? "<HTML><BODY><IMG SRC=\"p.bmp\"></BODY></HTML>"
                                         : "<HTML><BODY><P>new</P></BODY></HTML>";
        Str255 at;
        Spec((home_ / "new.htm").string(), at);
        ASSERT_EQ(view->ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), at), kNoErr);
        ASSERT_EQ(view->PageFile(), nullptr);
        ASSERT_TRUE(Run(kSourceModeCommand));
        if (picture) {
            EXPECT_EQ(view->PageFile(), nullptr);
            EXPECT_EQ(Open().size(), 1u);  // no source window
            continue;
        }
        ASSERT_NE(view->PageFile(), nullptr);
        EXPECT_TRUE(view->PageFile()->DeletesOnDestroy());
        const std::string temporary = view->PageFile()->GetPath();
        EXPECT_TRUE(fs::exists(temporary));
        PPageView* source = view->PageFile()->SourceView();
        ASSERT_NE(source, nullptr);
        EXPECT_NE(EngineString(*source->Engine()).find("<P>new"), std::string::npos);
        EXPECT_EQ(source->GetParentFrame()->Title(), page->GetTitle() + " (Source)");
        dynamic_cast<cPageWindow*>(source->GetParentFrame())->Destroy();
        dynamic_cast<cPageWindow*>(page->GetFrame())->Destroy();
        Settle();
        EXPECT_FALSE(fs::exists(temporary));
    }
    EXPECT_TRUE(prompts_.boxes.empty());
}

// A frame given a new source: the same file changes nothing, another file
// is read, no file leaves an empty page of no file.
TEST_F(ModeSwitch, SetFrameSourceReadsAnotherFileOrEmptiesThePage) {
    const std::string first = Write("first.htm", "<HTML><BODY><P>first</P></BODY></HTML>");
    const std::string second = Write("second.htm", "<HTML><BODY BGCOLOR=\"#FF0000\"><P>second</P></BODY></HTML>");
    PHtmlDoc* page = OpenPage(first);
    ASSERT_NE(page, nullptr);
    PPageView* view = page->PageView();
    Str255 spec;
    Type(*view, "typed ");
    const std::int32_t count = view->ChangeCount();
    EXPECT_TRUE(view->SetFrameSource(Spec(first, spec), false));
    EXPECT_EQ(view->ChangeCount(), count);
    EXPECT_NE(EngineString(*view->Engine()).find("typed"), std::string::npos);

    EXPECT_TRUE(view->SetFrameSource(Spec(second, spec), false));
    EXPECT_EQ(view->PageFile()->GetPath(), second);
    EXPECT_NE(EngineString(*view->Engine()).find("second"), std::string::npos);
    EXPECT_EQ(view->ChangeCount(), 0);

    EXPECT_TRUE(view->SetFrameSource(nullptr, false));
    EXPECT_EQ(view->PageFile(), nullptr);
    EXPECT_EQ(view->Engine()->Text().Length(), 0u);
    EXPECT_FALSE(view->Colors().hasBackground);
    EXPECT_EQ(view->ChangeCount(), 0);

    EXPECT_FALSE(view->SetFrameSource(Spec((home_ / "none.htm").string(), spec), false));
    EXPECT_EQ(prompts_.boxes.size(), 1u);
}

// A page already open elsewhere is shown as it stands there, edits and all,
// on the same page file.
TEST_F(ModeSwitch, ReloadingAPageOpenElsewhereCopiesItsView) {
    const std::string path = Write("shared.htm", "<HTML><BODY><P>on disk</P></BODY></HTML>");
    PHtmlDoc* open = OpenPage(path);
    PHtmlDoc* other = OpenPage(Write("other.htm", "<HTML><BODY><P>other</P></BODY></HTML>"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(other, nullptr);
    open->PageView()->Engine()->SetSelection(cTextRange(0, 0), true);
    Type(*open->PageView(), "unsaved ");
    Str255 spec;
    EXPECT_EQ(other->PageView()->ReloadFromSource(Spec(path, spec)), kNoErr);
    EXPECT_EQ(EngineString(*other->PageView()->Engine()), EngineString(*open->PageView()->Engine()));
    EXPECT_EQ(other->PageView()->PageFile(), open->PageView()->PageFile());
    EXPECT_EQ(other->PageView()->ChangeCount(), open->PageView()->ChangeCount());
}

}  // namespace
