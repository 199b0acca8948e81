// HTML documents in a running program: page files shared by the documents
// of one path, loads that fail after the window was made, the file dialog's
// filters and the names the command line may give.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/doc_manager.h"
#include "app/html_doc.h"
#include "app/main_frame.h"
#include "toolbox/file_io.h"
#include "app/page_file.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "platform/file_chooser.h"
#include "platform/prompts.h"
#include "platform/recent_files.h"
#include "platform/secret_store.h"
#include "platform/text_codec.h"
#include "platform/windows.h"
#include "toolbox/link_ref.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "views/action.h"
#include "views/page_view.h"

#include "tests/support/html_app_fixture.h"

namespace {

class Documents : public HtmlAppFixture {};

TEST_F(Documents, TwoPagesOfOnePathShareOnePageFile) {
    const std::string path = Write("a.htm", "<HTML><BODY><P>one</P></BODY></HTML>");
    Str255 spec;
    PHtmlDoc* first = app_->NewPage(Spec(path, spec), true);
    PHtmlDoc* second = app_->NewPage(spec, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    cPageFile* file = first->PageFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(second->PageFile(), file);
    EXPECT_EQ(file->ViewCount(), 2);
    EXPECT_EQ(file->RefCount(), 4);  // two documents and their views
    EXPECT_EQ(second->PageView()->Engine()->Text().Length(), first->PageView()->Engine()->Text().Length());
    EXPECT_EQ(app_->FindDocumentByPath(spec, kPageDocument, first->PageView()), second->PageView());
    EXPECT_EQ(second->GetTitle(), "a.htm");
    EXPECT_TRUE(prompts_.boxes.empty());
}

// A load that fails once the window is made: one message, the window gone,
// and nothing else changed.
TEST_F(Documents, ALoadFailingAfterTheWindowChangesNothingElse) {
    const std::string good = Write("good.htm", "<HTML><BODY><P>good</P></BODY></HTML>");
    const std::string bad = Write("bad.htm", std::string("<HTML>\0\0\0binary", 15));
    Str255 spec;
    PHtmlDoc* kept = app_->NewPage(Spec(good, spec), true);
    ASSERT_NE(kept, nullptr);
    app_->OnFileNew();
    const std::vector<PCommonDoc*> before = Open();
    const auto children = app_->GetMainWindow()->Children().size();
    platform::ChildWindow* active = app_->GetMainWindow()->ActiveChild();
    const std::int32_t untitled = PCommonDoc::UntitledCount();
    const std::vector<std::string> recent = platform::CurrentRecentFiles()->Paths();
    const std::int32_t refs = kept->PageFile()->RefCount();

    EXPECT_EQ(app_->NewPage(Spec(bad, spec), true), nullptr);
    EXPECT_EQ(app_->GetMainWindow()->ActiveChild(), active) << "before reap";
    app_->Reap();
    EXPECT_EQ(prompts_.boxes, std::vector<std::string>{"Quillet does not support this file type"});
    EXPECT_EQ(Open(), before);
    EXPECT_EQ(app_->GetMainWindow()->Children().size(), children);
    EXPECT_EQ(app_->GetMainWindow()->ActiveChild(), active);
    EXPECT_EQ(PCommonDoc::UntitledCount(), untitled);
    EXPECT_EQ(platform::CurrentRecentFiles()->Paths(), recent);
    EXPECT_EQ(kept->PageFile()->RefCount(), refs);
}

TEST_F(Documents, PathsDifferingInCaseAreTwoDocuments) {
    const std::string lower = Write("index.htm", "<HTML><BODY>lower</BODY></HTML>");
    const std::string upper = Write("Index.htm", "<HTML><BODY>upper</BODY></HTML>");
    Str255 spec;
    PCommonDoc* a = app_->OpenDocument(Spec(lower, spec), nullptr);
    PCommonDoc* b = app_->OpenDocument(Spec(upper, spec), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    const std::string dotted = (home_ / "sub" / ".." / "index.htm").string();
    EXPECT_EQ(app_->OpenDocument(Spec(dotted, spec), nullptr), a);
    EXPECT_EQ(Open().size(), 2u);
}

TEST_F(Documents, FileOpenOffersPagesImagesThenAllFiles) {
    prompts_.dialogAnswer = 0;
    app_->OnFileOpen();
    ASSERT_EQ(prompts_.dialogs.size(), 1u);
    const platform::FileDialogRequest& shown = prompts_.dialogs.front();
    EXPECT_TRUE(shown.open);
    EXPECT_EQ(shown.title, "Open");
    EXPECT_EQ(platform::BarFilter(shown.filter),
              "HTML Files (*.htm; *.html; *.shtml)|*.htm;*.html;*.shtml|"
              "Image Files (*.gif, *.jpg, *.jpeg, *.bmp, *.dib)|*.gif; *.jpg; *.jpeg; *.bmp; *.dib|"
              "All Files (*.*)|*.*|");
    EXPECT_TRUE(Open().empty());

    // A name the dialog cannot spell is refused, never opened as another.
    prompts_.dialogAnswer = -50;
    app_->OnFileOpen();
    EXPECT_EQ(prompts_.boxes, std::vector<std::string>{"-50"});
    EXPECT_TRUE(Open().empty());
}

TEST_F(Documents, ReloadPageWritesThePageIntoItsSourceWindow) {
    const std::string path = Write("s.htm", "<HTML><BODY><P>source me</P></BODY></HTML>");
    Str255 spec;
    PHtmlDoc* page = app_->NewPage(Spec(path, spec), true);
    ASSERT_NE(page, nullptr);
    app_->ReloadPage(page->PageView(), true);
    ASSERT_EQ(Open().size(), 2u);
    auto* source = dynamic_cast<PHtmlDoc*>(Open()[1]);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetKind(), kSourceDocument);
    EXPECT_EQ(source->PageFile(), page->PageFile());
    EXPECT_EQ(page->PageFile()->SourceView(), source->PageView());
    EXPECT_EQ(source->GetTitle(), "s.htm (Source)");
    cFlowEngine* text = source->PageView()->Engine();
    std::string written(static_cast<std::size_t>(text->Text().Length()), '\0');
    for (std::int32_t i = 0; i < text->Text().Length(); ++i) written[static_cast<std::size_t>(i)] = static_cast<char>(text->Text().ByteAt(static_cast<std::uint32_t>(i)));
    EXPECT_NE(written.find("source me"), std::string::npos) << written;
    EXPECT_EQ(written.find('\n'), std::string::npos);  // bare CR line ends

    // In step: nothing is opened or written again.
    app_->ReloadPage(page->PageView(), true);
    EXPECT_EQ(Open().size(), 2u);
    EXPECT_TRUE(prompts_.boxes.empty());
}

// A frame-set change posted on the document: a failed Do is shown and
// leaves no last action; a performed one is what Undo takes back. Either
// way the document reads as changed.
struct CountingAction : cAction {
    CountingAction(ResultCode result, int* undone) : cAction(0x74657374), result(result), undone(undone) {}
    ResultCode Do() override { return result; }
    ResultCode Undo() override { ++*undone; return kNoErr; }
    ResultCode Redo() override { return kNoErr; }
    ResultCode result;
    int* undone;
};

TEST_F(Documents, PostedFrameSetActionsAreUndoneOrReported) {
    const std::string path = Write("f.htm", "<HTML><BODY><P>frames</P></BODY></HTML>");
    Str255 spec;
    PHtmlDoc* page = app_->NewPage(Spec(path, spec), true);
    ASSERT_NE(page, nullptr);
    PCommonWindow* window = page->GetFrame();
    ASSERT_NE(window, nullptr);
    int undone = 0;

    page->PostAction(new CountingAction(ToResult(-108), &undone), true);
    EXPECT_EQ(window->GetLastAction(), nullptr);
    EXPECT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_TRUE(page->IsModified());

    page->PostAction(new CountingAction(kNoErr, &undone), true);
    ASSERT_NE(window->GetLastAction(), nullptr);
    EXPECT_TRUE(window->DoCommand(57643, 0));
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(prompts_.boxes.size(), 1u);
}

// Opening at an anchor: the page scrolls so that the anchor (found with its
// case ignored) stands at the top; a name the page lacks leaves it at its top.
TEST_F(Documents, OpeningAtAnAnchorScrollsToIt) {
    std::string page = "<HTML><BODY>";
    for (int i = 0; i < 120; ++i) page += "<P>line " + std::to_string(i) + "</P>";
    page += "<P><A NAME=\"Far\">far</A> away</P></BODY></HTML>";
    const std::string path = Write("long.htm", page);
    Str255 spec;
    Spec(path, spec);
    struct Case {
        const char* anchor;
        bool scrolled;
    };
    for (const Case& c : {Case{"nowhere", false}, Case{"far", true}}) {
        Str255 name;
        PStringAssignC(name, c.anchor);
        PCommonDoc* document = app_->OpenDocumentAt(spec, name, name[0], nullptr);
        auto* html = dynamic_cast<PHtmlDoc*>(document);
        ASSERT_NE(html, nullptr) << c.anchor;
        PPageView* view = html->PageView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Engine()->View()->Metrics().GetScroll().v > 0, c.scrolled) << c.anchor;
        EXPECT_EQ(view->FindNamedElement("FAR", 3, MakeFourCC("ancr"), nullptr, nullptr), true);
        EXPECT_EQ(view->FindNamedElement("", 0, MakeFourCC("ancr"), nullptr, nullptr), false);
    }
}

// The shell's link following: a local file opens (at its anchor), a remote
// one goes to the download, which is not there yet.
TEST_F(Documents, LinksOpenTheirLocalFileOrReportTheirCode) {
    const std::string path = Write("target.htm", "<HTML><BODY><A NAME=\"here\">x</A></BODY></HTML>");
    struct Case {
        std::string url;
        std::vector<std::string> boxes;
        std::size_t documents;
    } cases[] = {
        {"file://" + path + "#here", {}, 1},
        {"file://" + path, {}, 1},  // already open: brought forward
        {"file://" + (home_ / "gone.htm").string(), {"File not found"}, 1},
        // A remote page is downloaded: first its save name is asked (cancelled here).
        {"http://example.invalid/page.htm", {}, 1},
        {"xyz://example.invalid/page.htm", {"The URL cannot be accessed"}, 1},
    };
    for (const Case& c : cases) {
        prompts_.boxes.clear();
        cLinkRef link;
        ASSERT_EQ(link.SetURL(c.url.data(), static_cast<std::int32_t>(c.url.size())), kNoErr);
        static_cast<cAppShell&>(*app_).OpenLink(link, 0, nullptr);
        EXPECT_EQ(prompts_.boxes, c.boxes) << c.url;
        EXPECT_EQ(Open().size(), c.documents) << c.url;
    }
    ASSERT_EQ(prompts_.dialogs.size(), 1u);
    EXPECT_FALSE(prompts_.dialogs[0].open);
    EXPECT_EQ(prompts_.dialogs[0].initialName, "page.htm");
    EXPECT_EQ(prompts_.dialogs[0].title, "Download remote file and save as");
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every failing step of a save: the code is shown once, the old bytes and
// the folder stay as they were, and the document keeps its name, file and
// changed state.
TEST_F(Documents, FailedSavesChangeNothing) {
    struct Case {
        FileCall call;
        int error;
        bool saveAs;
        const char* shown;
    } const cases[] = {
        {FileCall::Write, ENOSPC, false, "-34"},
        {FileCall::Sync, EIO, false, "-36"},
        {FileCall::Rename, EIO, false, "-36"},
        {FileCall::Open, EACCES, true, "-54"},
        {FileCall::Write, ENOSPC, true, "-34"},
    };
    fs::create_directory(home_ / "site");
    const std::string old = "<HTML><BODY><P>kept</P></BODY></HTML>";
    const std::string path = Write("site/a.htm", old);
    Str255 spec;
    PHtmlDoc* page = app_->NewPage(Spec(path, spec), true);
    ASSERT_NE(page, nullptr);
    cPageFile* file = page->PageFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.saveAs ? " save as" : " save"));
        page->MarkModified(true);
        prompts_.boxes.clear();
        prompts_.chosen = (home_ / "site" / "b.htm").string();
        prompts_.dialogAnswer = 1;
        bool saved = true;
        {
            ScopedFileFault fault(c.call, c.error);
            saved = c.saveAs ? page->DoSave(nullptr, true) : page->DoFileSave();
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(prompts_.boxes, std::vector<std::string>{c.shown});
        EXPECT_EQ(Bytes(path), old);
        EXPECT_EQ(Listing(home_ / "site"), std::vector<std::string>{"a.htm"});
        EXPECT_TRUE(page->IsModified());
        EXPECT_EQ(page->GetPathName(), path);
        EXPECT_EQ(page->GetTitle(), "a.htm");
        EXPECT_EQ(page->PageFile(), file);
    }
    // Without a fault the same save goes through.
    EXPECT_TRUE(page->DoFileSave());
    EXPECT_NE(Bytes(path), old);
    EXPECT_FALSE(page->IsModified());
}

// The close question's answers, for a titled page and an untitled one whose
// name is then asked for.
TEST_F(Documents, CloseQuestionAnswers) {
    using A = platform::BoxAnswer;
    struct Case {
        bool untitled;
        A answer;
        int dialog;  // the name dialog's answer: 1 chosen, 0 cancelled
        bool closes;
        bool writes;
    } const cases[] = {
        {false, A::Cancel, 0, false, false}, {false, A::No, 0, true, false}, {false, A::Yes, 0, true, true},
        {true, A::Yes, 0, false, false},     {true, A::Yes, 1, true, true},  {true, A::No, 0, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string name = "c" + std::to_string(n++) + ".htm";
        const std::string path = (home_ / name).string();
        const std::string old = "<HTML><BODY><P>old</P></BODY></HTML>";
        Str255 spec;
        PHtmlDoc* page = c.untitled ? app_->NewPage(nullptr, true) : app_->NewPage(Spec(Write(name, old), spec), true);
        ASSERT_NE(page, nullptr);
        page->MarkModified(true);
        prompts_.answers = {c.answer};
        prompts_.chosen = path;
        prompts_.dialogAnswer = c.dialog;
        auto* frame = page->GetFrame();
        EXPECT_EQ(frame->RequestClose(), c.closes);
        const bool written = fs::exists(path) && Bytes(path) != old;
        EXPECT_EQ(written, c.writes);
        if (!c.closes) {
            EXPECT_TRUE(page->IsModified());
            page->MarkModified(false);
            EXPECT_TRUE(frame->RequestClose());
        }
        app_->Reap();
    }
}

// A changed page that another window also shows closes without a question:
// its edits live on there.
TEST_F(Documents, ASharedPageClosesWithoutAQuestion) {
    const std::string path = Write("s.htm", "<HTML><BODY><P>shared</P></BODY></HTML>");
    Str255 spec;
    PHtmlDoc* first = app_->NewPage(Spec(path, spec), true);
    PHtmlDoc* second = app_->NewPage(spec, true);
    ASSERT_NE(second, nullptr);
    first->MarkModified(true);
    EXPECT_TRUE(first->GetFrame()->RequestClose());
    EXPECT_TRUE(prompts_.boxes.empty());
    EXPECT_EQ(Open().size(), 1u);
    // So does a changed source window while its page is open.
    app_->ReloadPage(second->PageView(), false);
    ASSERT_EQ(Open().size(), 2u);
    PCommonDoc* source = Open()[1];
    ASSERT_EQ(source->GetKind(), kSourceDocument);
    source->MarkModified(true);
    EXPECT_TRUE(source->GetFrame()->RequestClose());
    EXPECT_TRUE(prompts_.boxes.empty());
}

// A page's frame is saved to its own file only when not asked about; an
// unchanged one is left alone.
TEST_F(Documents, SaveFrameWritesAChangedPageUnasked) {
    const std::string old = "<HTML><BODY><P>frame</P></BODY></HTML>";
    const std::string path = Write("f.htm", old);
    Str255 spec;
    PHtmlDoc* page = app_->NewPage(Spec(path, spec), true);
    ASSERT_NE(page, nullptr);
    PPageView* view = page->PageView();
    EXPECT_EQ(page->SaveFrame(view, false, false), kNoErr);  // unchanged
    EXPECT_EQ(Bytes(path), old);
    view->SetChangeCount(1, false);
    EXPECT_EQ(page->SaveFrame(view, true, false), kNoErr);  // asked: nothing saved here
    EXPECT_EQ(Bytes(path), old);
    EXPECT_EQ(page->SaveFrame(view, false, false), kNoErr);
    EXPECT_NE(Bytes(path), old);
    EXPECT_EQ(view->ChangeCount(), 0);
    EXPECT_TRUE(prompts_.boxes.empty());
}

// "FrameRect" is 16 bytes; the window is put there only when both corners
// lie on the screen, the right and bottom edges excluded.
TEST(FrameRect, OnlyAWholeValueOnTheScreenIsTaken) {
    platform::WindowRect rect;
    EXPECT_FALSE(FrameRectFromBytes({}, rect));
    EXPECT_FALSE(FrameRectFromBytes(std::vector<unsigned char>(12), rect));
    ASSERT_TRUE(FrameRectFromBytes(FrameRectBytes({10, 20, 810, 620}), rect));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 620);
    EXPECT_TRUE(FrameRectFromBytes(FrameRectBytes({-5, 3, 7, -9}), rect));
    EXPECT_EQ(rect.left, -5);
    EXPECT_EQ(rect.bottom, -9);
    struct Case {
        platform::WindowRect rect;
        bool fits;
    } const cases[] = {
        {{10, 20, 810, 620}, true},   {{0, 0, 1279, 1023}, true}, {{0, 0, 1280, 1024}, false},
        {{0, 0, 1280, 100}, false},   {{-1, 0, 100, 100}, false}, {{0, 0, 0, 0}, false},
        {{100, 100, 50, 200}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameRectFits(c.rect, 1280, 1024), c.fits) << c.rect.left << ',' << c.rect.right << ',' << c.rect.bottom;
}

// Maximising and restoring leaves the kept rectangle at the restored one.
TEST_F(Documents, MaximisingKeepsTheRestoredRectangle) {
    cHtmlMainFrame* frame = app_->MainFrame();
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    const platform::WindowRect before = frame->KeptFrameRect();
    EXPECT_GT(before.right, before.left);
    frame->Show(platform::kShowMaximized);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->KeptFrameRect().right, before.right);
    frame->Show(platform::kShowNormal);
    QCoreApplication::processEvents();
    const platform::WindowRect after = frame->KeptFrameRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

TEST(CommandLineNames, UnspellableOrLongNamesAreRefused) {
    struct Case {
        std::string native;
        ResultCode code;
        std::string path;
    } cases[] = {
        {"a.htm", kNoErr, "a.htm"},
        {"caf\xC3\xA9.htm", kNoErr, "caf\xE9.htm"},
        {"\xE2\x82\xAC.htm", kNoErr, "\x80.htm"},         // the euro sign has its byte
        {"\xE6\x97\xA5.htm", kParamErr, ""},              // no Windows-1252 byte
        {"bad\xFF.htm", kParamErr, ""},                   // malformed UTF-8
        {std::string(255, 'x'), kNoErr, std::string(255, 'x')},
        {std::string(256, 'x'), kParamErr, ""},
        {"", kParamErr, ""},
    };
    for (const Case& c : cases) {
        std::string path = "junk";
        EXPECT_EQ(cHtmlApp::PathFromCommandLine(c.native, path), c.code) << c.native;
        EXPECT_EQ(path, c.path) << c.native;
    }
}

}  // namespace
