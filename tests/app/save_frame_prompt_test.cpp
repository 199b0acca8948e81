// The questions before a changed frame is saved: the frame question's
// answers, the name a frame without a file is given, and that a file of
// that name is replaced only by a save that succeeds.
#include <gtest/gtest.h>

#include <QApplication>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "app/save_frame_prompt.h"
#include "platform/windows.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/html_app_fixture.h"
#include "tests/support/modal_hook.h"
#include "toolbox/file_io.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SaveFramePrompt : public HtmlAppFixture {
protected:
    void SetUp() override {
        HtmlAppFixture::SetUp();
        Write("top.htm", kTopBytes);
        const std::string path = Write("set.htm",
                                       "<HTML><FRAMESET ROWS=\"*,*\"><FRAME SRC=\"top.htm\" NAME=\"top\">"
                                       "<FRAME SRC=\"nowhere.htm\" NAME=\"gone\"></FRAMESET></HTML>");
        platform::SetNewChildClientSize(400, 300);
        document_ = dynamic_cast<PHtmlDoc*>(app_->OpenDocumentFile(path.c_str()));
        platform::SetNewChildClientSize(0, 0);
        QApplication::processEvents();
        ASSERT_TRUE(document_ && document_->FrameSetRoot());
        cFrameIterator frames(*document_->FrameSetRoot());
        top_ = frames.Next();
        gone_ = frames.Next();
        ASSERT_TRUE(top_ && gone_);
        prompts_.boxes.clear();  // the missing frame's report
    }

    static constexpr const char* kTopBytes = "<HTML><BODY><P>top</P></BODY></HTML>";
    PHtmlDoc* document_ = nullptr;
    PPageView* top_ = nullptr;
    PPageView* gone_ = nullptr;
};

TEST_F(SaveFramePrompt, TheAnswersDecideWhatIsWritten) {
    struct Case {
        const char* frame;
        bool ask;
        int press;          // the frame question's button, 0 when none is expected
        int fileDialog;     // its answer (1 OK, 0 cancelled), -1 when none is expected
        const char* chosen; // the name typed in the file dialog
        ResultCode code;
        const char* written;  // the file that must now hold the page, or null
    } const cases[] = {
        {"top", true, kSaveFrameYesItem, -1, "", kNoErr, "top.htm"},
        {"top", true, kSaveFrameNoItem, -1, "", kNoErr, nullptr},
        {"top", true, kCancelItem, -1, "", kUserCanceledErr, nullptr},
        {"top", false, 0, -1, "", kNoErr, "top.htm"},
        // A frame without a file is named first; the extension goes on.
        {"gone", true, kSaveFrameYesItem, 1, "named", kNoErr, "named.htm"},
        {"gone", true, kSaveFrameYesItem, 0, "", kUserCanceledErr, nullptr},
        {"gone", true, kSaveFrameNoItem, -1, "", kNoErr, nullptr},
        {"gone", false, 0, 1, "plain.htm", kNoErr, "plain.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " press " + std::to_string(c.press));
        fs::remove(home_ / "named.htm");
        fs::remove(home_ / "plain.htm");
        Write("top.htm", kTopBytes);
        PPageView* view = std::string(c.frame) == "top" ? top_ : gone_;
        if (view == gone_) gone_->SetPageFile(nullptr, false);
        view->SetChangeCount(1, false);
        std::string question, miniature;
        ScopedModalHook hook([&](platform::Dialog& dialog) {
            question = dialog.ItemText(kSaveFrameQuestionItem);
            miniature = dialog.ItemText(kSaveFrameThumbnailItem);
            dialog.UserClick(c.press);
        });
        prompts_.dialogs.clear();
        prompts_.dialogAnswer = c.fileDialog > 0 ? 1 : 0;
        prompts_.chosen = c.fileDialog > 0 ? (home_ / c.chosen).string() : "";
        EXPECT_EQ(document_->SaveFrame(view, c.ask, false), c.code);
        EXPECT_EQ(hook.runs, c.press ? 1 : 0);
        if (c.press) {
            EXPECT_EQ(question, "Save Changes to Frame " + std::string(c.frame) + " ?");
            EXPECT_EQ(miniature, "thumbnail selected " + std::string(c.frame));
        }
        ASSERT_EQ(prompts_.dialogs.size(), c.fileDialog >= 0 ? 1u : 0u);
        if (c.fileDialog >= 0) {
            const platform::FileDialogRequest& request = prompts_.dialogs[0];
            EXPECT_FALSE(request.open);
            EXPECT_EQ(request.title, "Save Frame As");
            EXPECT_EQ(request.initialName, "gone.htm");
            EXPECT_EQ(request.defaultExtension, "htm");
            EXPECT_NE(request.panel, nullptr);
        }
        EXPECT_EQ(Read(home_ / "top.htm") != kTopBytes, c.written && std::string(c.written) == "top.htm");
        for (const char* name : {"named.htm", "plain.htm"})
            EXPECT_EQ(fs::exists(home_ / name), c.written && std::string(c.written) == name) << name;
        if (c.written && view == gone_) {
            ASSERT_NE(gone_->PageFile(), nullptr);  // the frame now has its file
            EXPECT_EQ(gone_->PageFile()->GetPath(), (home_ / c.written).string());
        }
        view->SetChangeCount(0, false);
    }
}

TEST_F(SaveFramePrompt, AFileOfTheChosenNameIsReplacedOnlyByASaveThatSucceeds) {
    const std::string old = "old bytes";
    Write("kept.htm", old);
    gone_->SetChangeCount(1, false);
    prompts_.dialogAnswer = 1;
    prompts_.chosen = (home_ / "kept").string();
    // The extension goes on before the question whether to replace the
    // file; No keeps it and cancels.
    prompts_.answers = {platform::BoxAnswer::No};
    EXPECT_EQ(document_->SaveFrame(gone_, false, false), kUserCanceledErr);
    ASSERT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(prompts_.boxes[0], "kept.htm already exists.\nDo you want to replace it?");
    EXPECT_EQ(Read(home_ / "kept.htm"), old);
    // Yes, and the write fails: the old file is still whole.
    prompts_.answers = {platform::BoxAnswer::Yes};
    {
        ScopedFileFault fault(FileCall::Write, ENOSPC);
        EXPECT_NE(document_->SaveFrame(gone_, false, false), kNoErr);
    }
    EXPECT_EQ(Read(home_ / "kept.htm"), old);
    EXPECT_EQ(gone_->PageFile(), nullptr);
    // Yes, and it succeeds.
    prompts_.answers = {platform::BoxAnswer::Yes};
    EXPECT_EQ(document_->SaveFrame(gone_, false, false), kNoErr);
    EXPECT_NE(Read(home_ / "kept.htm"), old);
}

TEST(ProposedFrameFileName, FolderSeparatorsBecomeUnderscores) {
    struct Case {
        const char* frame;
        const char* proposed;
    } const cases[] = {{"top", "top.htm"}, {"a/b", "a_b.htm"}, {"/x/", "_x_.htm"}};
    for (const Case& c : cases) {
        Str255 name;
        PStringAssignC(name, c.frame);
        EXPECT_EQ(ProposedFrameFileName(name, "htm"), c.proposed) << c.frame;
    }
}

}  // namespace
