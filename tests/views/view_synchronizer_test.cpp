// Two page views of one page file kept in step by the synchroniser: typing,
// a style change, a deletion, a drifted view brought back, a reload and a
// source window that are not replayed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/common_window.h"
#include "tests/support/test_frame.h"
#include "app/page_file.h"
#include "engine/flow_engine.h"
#include "elements/flow_host.h"
#include "elements/image_element.h"
#include "engine/run_object.h"
#include "toolbox/pstring.h"
#include "views/text_view.h"
#include "views/view_synchronizer.h"

namespace {

// Copies the engine's bytes by their stated length, so the result doesn't depend on a terminating
// NUL. The engine is dereferenced unchecked: call this only on a view whose Init succeeded.
std::string Text(const PPageView& view) {
    const cFlowEngine& engine = *view.Engine();
    return std::string(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
}

// Edits through the engine itself, not through key events. Equal start and end insert, as in 3, 3,
// "xy"; an empty text deletes the range, as in 2, 6, "". A failed ASSERT_EQ leaves only this
// helper, and the calling test carries on.
void Type(PPageView& view, std::uint32_t start, std::uint32_t end, const std::string& text) {
    cDataRef bytes;
    bytes.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    ASSERT_EQ(view.Engine()->Replace(cTextRange(start, end), cInsertSpec(bytes, nullptr, nullptr)), kNoErr);
}

struct Window {
    explicit Window(std::uint32_t flags = 0) {
        // The flags travel to the view through a global, so they're set just before construction
        // and put back to 0 straight after. Left set, they'd leak into the next view made.
        gNextViewFlags = flags;
        view = std::make_unique<cTextView>();
        gNextViewFlags = 0;
        view->SetParentFrame(&frame);
        EXPECT_EQ(view->Init(nullptr), kNoErr);
    }
    // Declared before the view so that it's destroyed after it: the view has been handed this
    // frame's address.
    TestFrame frame;
    std::unique_ptr<cTextView> view;
};

class Synchronizer : public ::testing::Test {
protected:
    // Order matters here. The synchroniser is registered first, then the first view loads the file
    // and the second copies it and so joins the same page file. Only then is the mirrored view
    // chosen, since a page with no second page view gets none.
    void SetUp() override {
        SetViewSynchronizer(&sync);
        SetEditListener(&sync);
        // The process id keeps test processes running side by side from overwriting each other's
        // page.
        path = std::filesystem::temp_directory_path() / ("quillet_sync_" + std::to_string(::getpid()) + ".htm");
        Write("<html><body><p>one two three</p></body></html>");
        PStringAssignC(spec, path.c_str());
        ASSERT_EQ(a.view->ReloadFromSource(spec), kNoErr);
        ASSERT_EQ(b.view->CopyFromView(*a.view), kNoErr);
        ASSERT_EQ(a.view->PageFile(), b.view->PageFile());
        sync.ChooseMirroredView(a.view.get());
        ASSERT_EQ(sync.MirroredView(), a.view.get());
    }
    // Runs before the fixture's members are destroyed, so both globals stop pointing at the
    // synchroniser while it still exists.
    void TearDown() override {
        SetEditListener(nullptr);
        SetViewSynchronizer(nullptr);
        std::filesystem::remove(path);
    }
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before a following reload reads it. Earlier content is replaced.
    void Write(const std::string& html) { std::ofstream(path, std::ios::binary) << html; }

    cViewSynchronizer sync;
    std::filesystem::path path;
    Str255 spec = {0};
    // Declared last and so destroyed first, while the synchroniser they were used with is still
    // there.
    Window a, b;
};

TEST_F(Synchronizer, EditsInTheMirroredViewReachTheOther) {
    // Only this view is given the count 4; finding 4 in the other shows that the count travels
    // with the edit.
    a.view->SetChangeCount(4, true);
    Type(*a.view, 3, 3, "xy");
    EXPECT_EQ(Text(*b.view), Text(*a.view));
    EXPECT_EQ(b.view->ChangeCount(), 4);

    cStyleChangeRecord bold(kChangeFace, kFaceAddBits);
    bold.Style().SetStyleBits(kStyleB);
    ASSERT_EQ(a.view->Engine()->ApplyChange(cTextRange(0, 3), bold), kNoErr);
    // Offset 1 lies inside the bold range 0 to 3, so this finds the style that the change should
    // have reached.
    const cTextStyle* style = b.view->Engine()->Runs().StyleAt(1, false);
    ASSERT_NE(style, nullptr);
    EXPECT_NE(style->Bits() & kStyleB, 0u);

    // The range crosses both the end of the bold text and the inserted letters: "onexy two three"
    // loses "exy " and becomes "ontwo three".
    Type(*a.view, 2, 6, "");
    EXPECT_EQ(Text(*b.view), Text(*a.view));
    // Edits in the other view are not mirrored back.
    Type(*b.view, 0, 0, "q");
    EXPECT_EQ(Text(*a.view).find('q'), std::string::npos);
}

TEST_F(Synchronizer, ADriftedViewIsBroughtBackInStep) {
    {
        // The guard covers only the inner block. Once it goes out of scope, the edit further down
        // is reported as usual.
        cQuietEdits quiet;
        Type(*b.view, 0, 0, "drift");
    }
    ASSERT_NE(Text(*b.view), Text(*a.view));
    a.view->SetChangeCount(2, true);
    // Replaying this edit alone couldn't make the texts equal: at offset 1 the other view has
    // "drift", so the letter would land inside that word. Equality therefore needs the whole page
    // copied over.
    Type(*a.view, 1, 1, "z");
    EXPECT_EQ(Text(*b.view), Text(*a.view));
    EXPECT_EQ(b.view->ChangeCount(), 2);
}

TEST_F(Synchronizer, AReloadIsNotReplayed) {
    const std::string before = Text(*b.view);
    a.view->SetChangeCount(3, true);
    // The two counts differ from each other and from 0, so a count copied across or cleared would
    // show.
    b.view->SetChangeCount(7, true);
    Write("<html><body><p>another page altogether</p></body></html>");
    // A null source reads again the file that the view is already bound to, which now holds the
    // other page.
    ASSERT_EQ(a.view->ReloadFromSource(nullptr), kNoErr);
    EXPECT_NE(Text(*a.view), before);
    EXPECT_EQ(Text(*b.view), before);
    EXPECT_EQ(b.view->ChangeCount(), 7);  // not even copied into
}

TEST_F(Synchronizer, SourceWindowsAreNotReplayedInto) {
    Window source(kSourceViewFlag);
    // Binding the page file makes this window a sibling of the two page views without loading any
    // text into it. Its length of 0 below thus shows that it got neither a replay nor a copy.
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


TEST_F(Synchronizer, AnElementUndoGaveItsValuesBackIsReplayed) {
    Write("<html><body><p>a<img src=\"none.gif\" alt=\"old\">b</p></body></html>");
    ASSERT_EQ(a.view->ReloadFromSource(spec), kNoErr);
    ASSERT_EQ(b.view->CopyFromView(*a.view), kNoErr);
    // Chosen again because both views have just been given new content.
    sync.ChooseMirroredView(a.view.get());
    // Looks the image up afresh on each call instead of keeping a pointer across edits. In "a",
    // image, "b" the image takes offset 1; any other kind of run there gives null.
    auto image = [](PPageView& view) {
        return dynamic_cast<cImageElement*>(view.Engine()->Runs().RunAt(1, false, nullptr));
    };
    ASSERT_NE(image(*a.view), nullptr);
    ASSERT_NE(image(*b.view), nullptr);
    // The values Undo puts back, as the undo action keeps them.
    std::unique_ptr<cRunObject> saved(image(*a.view)->Clone());
    // Borrowed from the clone, which must stay alive until the notice has been handled.
    auto* values = dynamic_cast<cImageElement*>(saved.get());
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->SetAltText("new", 3), kNoErr);
    ASSERT_EQ(image(*a.view)->Assign(*values), kNoErr);
    // A marker: a replay leaves this caret at 2, while copying the page whole would move it.
    b.view->Engine()->SetSelection(cTextRange(2, 2), false);
    // The test delivers the notice itself. The range 1 to 2 covers the single position of the
    // image, and the notice carries the values to be applied to its counterpart.
    sync.Listen(cTextRange(1, 2), cEditNotice::Element(a.view->Engine(), values));
    const unsigned char* alt = image(*b.view)->Text();
    ASSERT_NE(alt, nullptr);
    // The text is a Pascal string: byte 0 holds the length and the characters start at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(alt + 1), alt[0]), "new");
    // Replayed, not copied whole.
    EXPECT_EQ(b.view->Engine()->Selection().Range().start.offset, 2u);
}

TEST_F(Synchronizer, RefreshedViewsTakeThePageStateAndCount) {
    const unsigned char title[] = "\x07Renamed";
    a.view->SetPageTitle(title);
    a.view->SetChangeCount(5, true);
    Window source(kSourceViewFlag);
    source.view->SetPageFile(a.view->PageFile(), false);
    RefreshOtherViews(*a.view, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.view->Title() + 1), b.view->Title()[0]), "Renamed");
    EXPECT_EQ(b.view->ChangeCount(), 5);
    EXPECT_EQ(source.view->Title()[0], 0);  // source windows keep theirs
}

// The page's first element with nested text and where it stands.
cFlowHostElement* FirstHost(cFlowEngine& engine, std::uint32_t* offset) {
    const cRunTable& runs = engine.Runs();
    // Goes through the runs in table order and stops at the first match. When there is none, the
    // result is null and the offset is left untouched.
    for (std::int32_t i = 0; i < runs.Count(); ++i)
        if (auto* host = dynamic_cast<cFlowHostElement*>(runs.ObjectAt(i))) {
            *offset = runs.EntryStart(i);
            return host;
        }
    return nullptr;
}

// A null engine gives "(none)", which keeps a missing cell apart from an empty one.
std::string TextOf(const cFlowEngine* engine) {
    return engine ? std::string(reinterpret_cast<const char*>(engine->Text().Bytes()), engine->Text().Length())
                  : "(none)";
}

class SynchronizedTables : public Synchronizer {
protected:
    // The base set-up must run first, as it registers the synchroniser and fills in the path and
    // spec used here. The table pointer belongs to the first view's page and is fetched after the
    // last reload; the offset serves for both views, their content being the same.
    void SetUp() override {
        Synchronizer::SetUp();
        Write("<html><body><p>ab</p><table><tr><td>one</td><td>two</td></tr></table></body></html>");
        ASSERT_EQ(a.view->ReloadFromSource(spec), kNoErr);
        ASSERT_EQ(b.view->CopyFromView(*a.view), kNoErr);
        sync.ChooseMirroredView(a.view.get());
        table = FirstHost(*a.view->Engine(), &tableAt);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetNestedEngineCount(), 2);
    }
    cFlowHostElement* table = nullptr;
    std::uint32_t tableAt = 0;
};

TEST_F(SynchronizedTables, ElementPathsFindTheSameCellOrNothing) {
    cFlowEngine* page = b.view->Engine();
    const std::uint32_t length = page->Text().Length();
    // Each step is an offset in the current text and a cell index in the element found there. A
    // null text means that the path must lead back to the page engine itself.
    const struct {
        std::vector<cElementStep> path;
        const char* text;
    } cases[] = {
        {{}, nullptr},                        // the page itself
        {{{tableAt, 1}}, "two"},              //
        {{{tableAt, 0}}, "one"},              //
        {{{tableAt, 2}}, "(none)"},           // no such cell
        {{{0, 0}}, "(none)"},                 // text, no element
        {{{length + 3, 0}}, "(none)"},        // past the text
        {{{tableAt, 0}, {0, 0}}, "(none)"},   // a cell's text holds no element
    };
    for (const auto& c : cases) {
        cFlowEngine* found = FollowElementPath(page, c.path);
        if (!c.text) EXPECT_EQ(found, page);
        else EXPECT_EQ(TextOf(found), c.text) << c.path.size();
    }
}

TEST_F(SynchronizedTables, ACellReplaysOnlyAsTheEditingContext) {
    cFlowEngine* cell = table->GetNestedEngine(1);
    // Activating the table and then its second cell makes that cell the editing context, which the
    // replay depends on; the assertion below confirms it before anything is typed.
    ActivateElement(a.view->Engine(), table, false, true);
    table->SetActiveNestedEngine(cell, false);
    ASSERT_EQ(a.view->GetEditContext(), cell);
    // A replay leaves the other page's own selection; a whole copy does not.
    b.view->Engine()->SetSelection(cTextRange(1, 1), false);
    cDataRef bytes;
    bytes.SetBuffer("x", 1);
    ASSERT_EQ(cell->Replace(cTextRange(0, 0), cInsertSpec(bytes, nullptr, nullptr)), kNoErr);
    std::uint32_t at = 0;
    cFlowHostElement* other = FirstHost(*b.view->Engine(), &at);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TextOf(other->GetNestedEngine(1)), "xtwo");
    EXPECT_EQ(b.view->Engine()->Selection().Range().start.offset, 1u);

    // The other cell is not the editing context: the page is copied whole.
    cFlowEngine* first = table->GetNestedEngine(0);
    ASSERT_EQ(first->Replace(cTextRange(0, 0), cInsertSpec(bytes, nullptr, nullptr)), kNoErr);
    // Looked up again because the page has been copied whole, so the earlier pointer may no longer
    // be the table in this page.
    other = FirstHost(*b.view->Engine(), &at);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TextOf(other->GetNestedEngine(0)), "xone");
    // The caret set at 1 is gone, which tells this whole copy from the replay above, where it
    // stayed.
    EXPECT_EQ(b.view->Engine()->Selection().Range().start.offset, 0u);
}

}  // namespace
