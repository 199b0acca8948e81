// Two page views of one page file kept in step by the synchroniser: typing,
// a style change, a deletion, a drifted view brought back, a reload and a
// source window that are not replayed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/common_window.h"
#include "tests/support/test_frame.h"
#include "app/page_file.h"
#include "engine/flow_engine.h"
#include "engine/run_object.h"
#include "toolbox/pstring.h"
#include "views/text_view.h"
#include "views/view_synchronizer.h"

namespace {

std::string Text(const PPageView& view) {
    const cFlowEngine& engine = *view.Engine();
    return std::string(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
}

void Type(PPageView& view, std::uint32_t start, std::uint32_t end, const std::string& text) {
    cDataRef bytes;
    bytes.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    ASSERT_EQ(view.Engine()->Replace(cTextRange(start, end), cInsertSpec(bytes, nullptr, nullptr)), kNoErr);
}

struct Window {
    explicit Window(std::uint32_t flags = 0) {
        gNextViewFlags = flags;
        view = std::make_unique<cTextView>();
        gNextViewFlags = 0;
        view->SetParentFrame(&frame);
        EXPECT_EQ(view->Init(nullptr), kNoErr);
    }
    TestFrame frame;
    std::unique_ptr<cTextView> view;
};

class Synchronizer : public ::testing::Test {
protected:
    void SetUp() override {
        SetViewSynchronizer(&sync);
        SetEditListener(&sync);
        path = std::filesystem::temp_directory_path() / ("quillet_sync_" + std::to_string(::getpid()) + ".htm");
        Write("<html><body><p>one two three</p></body></html>");
        PStringAssignC(spec, path.c_str());
        ASSERT_EQ(a.view->ReloadFromSource(spec), kNoErr);
        ASSERT_EQ(b.view->CopyFromView(*a.view), kNoErr);
        ASSERT_EQ(a.view->PageFile(), b.view->PageFile());
        sync.ChooseMirroredView(a.view.get());
        ASSERT_EQ(sync.MirroredView(), a.view.get());
    }
    void TearDown() override {
        SetEditListener(nullptr);
        SetViewSynchronizer(nullptr);
        std::filesystem::remove(path);
    }
    void Write(const std::string& html) { std::ofstream(path, std::ios::binary) << html; }

    cViewSynchronizer sync;
    std::filesystem::path path;
    Str255 spec = {0};
    Window a, b;
};

TEST_F(Synchronizer, EditsInTheMirroredViewReachTheOther) {
    a.view->SetChangeCount(4, true);
    Type(*a.view, 3, 3, "xy");
    EXPECT_EQ(Text(*b.view), Text(*a.view));
    EXPECT_EQ(b.view->ChangeCount(), 4);

    cStyleChangeRecord bold(kChangeFace, kFaceAddBits);
    bold.Style().SetStyleBits(kStyleB);
    ASSERT_EQ(a.view->Engine()->ApplyChange(cTextRange(0, 3), bold), kNoErr);
    const cTextStyle* style = b.view->Engine()->Runs().StyleAt(1, false);
    ASSERT_NE(style, nullptr);
    EXPECT_NE(style->Bits() & kStyleB, 0u);

    Type(*a.view, 2, 6, "");
    EXPECT_EQ(Text(*b.view), Text(*a.view));
    // Edits in the other view are not mirrored back.
    Type(*b.view, 0, 0, "q");
    EXPECT_EQ(Text(*a.view).find('q'), std::string::npos);
}

TEST_F(Synchronizer, ADriftedViewIsBroughtBackInStep) {
    {
        cQuietEdits quiet;
        Type(*b.view, 0, 0, "drift");
    }
    ASSERT_NE(Text(*b.view), Text(*a.view));
    a.view->SetChangeCount(2, true);
    Type(*a.view, 1, 1, "z");
    EXPECT_EQ(Text(*b.view), Text(*a.view));
    EXPECT_EQ(b.view->ChangeCount(), 2);
}

TEST_F(Synchronizer, AReloadIsNotReplayed) {
    const std::string before = Text(*b.view);
    a.view->SetChangeCount(3, true);
    b.view->SetChangeCount(7, true);
    Write("<html><body><p>another page altogether</p></body></html>");
    ASSERT_EQ(a.view->ReloadFromSource(nullptr), kNoErr);
    EXPECT_NE(Text(*a.view), before);
    EXPECT_EQ(Text(*b.view), before);
    EXPECT_EQ(b.view->ChangeCount(), 7);  // not even copied into
}

TEST_F(Synchronizer, SourceWindowsAreNotReplayedInto) {
    Window source(kSourceViewFlag);
    source.view->SetPageFile(a.view->PageFile(), false);
    Type(*a.view, 0, 0, "new ");
    EXPECT_EQ(Text(*b.view), Text(*a.view));
    EXPECT_EQ(source.view->Engine()->Text().Length(), 0u);
    // With the other page view gone, the page and its source window alone
    // mirror nothing.
    b.view.reset();
    sync.ChooseMirroredView(a.view.get());
    EXPECT_EQ(sync.MirroredView(), nullptr);
    sync.ChooseMirroredView(source.view.get());
    EXPECT_EQ(sync.MirroredView(), nullptr);
}

}  // namespace
