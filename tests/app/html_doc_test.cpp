// HTML documents in a running program: page files shared by the documents
// of one path, loads that fail after the window was made, the file dialog's
// filters and the names the command line may give.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/doc_manager.h"
#include "app/html_doc.h"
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

namespace {

namespace fs = std::filesystem;

struct Prompts : platform::PromptHook {
    std::vector<std::string> boxes;
    std::vector<platform::FileDialogRequest> dialogs;
    int dialogAnswer = 0;
    std::string chosen;
    platform::BoxAnswer AnswerBox(platform::BoxIcon, platform::BoxButtons buttons, const std::string& text) override {
        boxes.push_back(text);
        return platform::DismissAnswer(buttons);
    }
    bool ChooseFile(const std::string&, std::string&) override { return false; }
    void Beep() override {}
    int AnswerFileDialog(platform::FileDialogRequest& request) override {
        dialogs.push_back(request);
        request.fileName = chosen;
        return dialogAnswer;
    }
};

class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillet-docs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        cHtmlApp::SetProfilePath((home_ / "quillet.ini").string());
        cHtmlApp::SetSecretStoreMaker(
            []() -> std::unique_ptr<platform::SecretStore> { return std::make_unique<platform::MemorySecretStore>(); });
        cHtmlApp::SetNewPageAtStart(false);
        platform::InstallPromptHook(&prompts_);
        app_ = std::make_unique<cHtmlApp>(argc_, argv_);
        ASSERT_TRUE(app_->Start());
    }
    void TearDown() override {
        if (app_) app_->Finish();
        app_.reset();
        platform::InstallPromptHook(nullptr);
        cHtmlApp::SetNewPageAtStart(true);
        cHtmlApp::SetProfilePath("");
        cHtmlApp::SetSecretStoreMaker(nullptr);
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = home_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static Str255& Spec(const std::string& path, Str255& spec) {
        PStringAssignC(spec, path.c_str());
        return spec;
    }
    std::vector<PCommonDoc*> Open() {
        std::vector<PCommonDoc*> all;
        cDocumentIterator it;
        while (PCommonDoc* doc = it.Next()) all.push_back(doc);
        return all;
    }

    fs::path home_;
    Prompts prompts_;
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<cHtmlApp> app_;
};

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
        {"http://example.invalid/page.htm", {"The URL cannot be accessed"}, 1},
    };
    for (const Case& c : cases) {
        prompts_.boxes.clear();
        cLinkRef link;
        ASSERT_EQ(link.SetURL(c.url.data(), static_cast<std::int32_t>(c.url.size())), kNoErr);
        static_cast<cAppShell&>(*app_).OpenLink(link, 0, nullptr);
        EXPECT_EQ(prompts_.boxes, c.boxes) << c.url;
        EXPECT_EQ(Open().size(), c.documents) << c.url;
    }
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
