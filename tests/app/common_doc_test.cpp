// The document base: untitled names from one counter for every kind, the
// modified state with the frame's change counter, and the document walk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/common_doc.h"
#include "app/common_window.h"
#include "tests/support/test_frame.h"
#include "platform/document_template.h"
#include "platform/recent_files.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"
#include "views/common_view.h"

namespace {

// Exercises the document base through a document whose file operations do nothing, joined to a
// test frame. A title comes from the document's kind, the preferred extension and one static
// counter; the modified state joins the document's own flag with the frame's change counter. The
// counter, the recent file list and the document manager are shared by the whole program, so the
// tests that depend on them reset the counter or install an object of their own. Frames are
// declared before their documents, which hold pointers to them.
struct TestDoc : PCommonDoc {
    explicit TestDoc(std::uint32_t kind = kPageDocument) { SetKind(kind); }
    void Revert() override {}
    void Save(const unsigned char*) override {}
    // A length byte of 0 is the empty Pascal string; with the false it says that this document has
    // no file.
    bool GetPathSpec(unsigned char* path) override {
        path[0] = 0;
        return false;
    }
};

// A document in its frame, named as File New names it.
struct Window {
    explicit Window(std::uint32_t kind) : doc(kind) {
        doc.SetFrame(&frame);
        doc.MakeDefaultTitle();
    }
    // Must stay above doc: members are destroyed in reverse order, so the document goes while its
    // frame still exists.
    TestFrame frame;
    TestDoc doc;
};

struct UntitledTitles : ::testing::Test {
    // The count is static and would otherwise run on from whatever an earlier test left.
    void SetUp() override { PCommonDoc::SetUntitledCountForTest(0); }
    cScopedPreferences preferences;
};

// The windows go into the caller's vector, so the documents stay open until the caller clears it,
// and the caller decides when they close.
std::vector<std::string> NewTitles(const std::vector<std::uint32_t>& kinds,
                                   std::vector<std::unique_ptr<Window>>& windows) {
    std::vector<std::string> titles;
    for (std::uint32_t kind : kinds) {
        windows.push_back(std::make_unique<Window>(kind));
        titles.push_back(windows.back()->doc.GetTitle());
    }
    return titles;
}

TEST_F(UntitledTitles, OneCounterForEveryKind) {
    struct Row {
        const char* ext;
        std::vector<std::uint32_t> kinds;
        std::vector<std::string> titles;
    };
    // An empty preference gives html, and a leading dot is not doubled. Kind 8 takes gif whatever
    // the preference, and kinds 4 and 2 take the page extension. The first title has no number,
    // yet it counts: in {1, 8, 1} the image is already 2.
    const Row rows[] = {
        {"htm", {1, 1, 1}, {"untitled.htm", "untitled 2.htm", "untitled 3.htm"}},
        {"", {1, 1}, {"untitled.html", "untitled 2.html"}},
        {".shtml", {1}, {"untitled.shtml"}},
        {"htm", {1, 8, 1}, {"untitled.htm", "untitled 2.gif", "untitled 3.htm"}},
        {"htm", {8, 4, 2}, {"untitled.gif", "untitled 2.htm", "untitled 3.htm"}},
    };
    for (const Row& row : rows) {
        PCommonDoc::SetUntitledCountForTest(0);
        // Set before the windows are made, because each document is named in its window's
        // constructor.
        PStringAssignC(preferences.defaultExtension, row.ext);
        std::vector<std::unique_ptr<Window>> windows;
        EXPECT_EQ(NewTitles(row.kinds, windows), row.titles) << '"' << row.ext << '"';
    }
}

TEST_F(UntitledTitles, ClosingDocumentsNeverGivesANumberBack) {
    std::vector<std::unique_ptr<Window>> windows;
    NewTitles({1, 1, 1}, windows);
    // Destroys all three documents; the next title is still number 4, since the counter only
    // follows documents named, not documents open.
    windows.clear();
    EXPECT_EQ(NewTitles({1}, windows), std::vector<std::string>{"untitled 4.htm"});
    EXPECT_EQ(PCommonDoc::UntitledCount(), 4);
}

TEST_F(UntitledTitles, WithoutAFrameTheDocumentIsNamedAllTheSame) {
    TestDoc doc;
    doc.MakeDefaultTitle();
    EXPECT_EQ(doc.GetTitle(), "untitled.htm");
    TestFrame frame;
    Str255 path;
    PStringAssignC(path, "/home/user/site/index.htm");
    // Only the last part of the path becomes the window text.
    frame.SetTitleFromPath(path);
    EXPECT_EQ(frame.WindowText(), "index.htm");
}

// IsModified is true when either the flag is set or the frame counts changes, so each half is
// tried with the other one clear.
TEST(CommonDoc, ModifiedFollowsTheFlagAndTheFrameCounter) {
    TestFrame frame;
    TestDoc doc;
    EXPECT_FALSE(doc.IsModified());
    doc.SetFrame(&frame);
    frame.SetChanged(true);
    EXPECT_TRUE(doc.IsModified());  // pending changes, flag clear
    EXPECT_FALSE(doc.ModifiedFlag());

    // Clears both halves: the counter drops to 0 although only the document was called.
    doc.MarkModified(false);
    EXPECT_EQ(frame.ChangeCount(), 0);
    EXPECT_FALSE(doc.IsModified());

    // Sets the flag and also passes the change on to the frame, whose counter goes from 0 to 1.
    doc.SetModified(true);
    EXPECT_EQ(frame.ChangeCount(), 1);
    EXPECT_TRUE(doc.ModifiedFlag());
    frame.SetChanged(false);
    EXPECT_TRUE(doc.IsModified());  // the flag alone
}

TEST(CommonDoc, SetChangedRaisesOnlyAZeroCounter) {
    TestFrame frame;
    for (int i = 0; i < 3; ++i) frame.SetChanged(true);
    EXPECT_EQ(frame.ChangeCount(), 1);
}

TEST(CommonDoc, PathNameGoesOnTheRecentFileList) {
    platform::RecentFiles recent;
    platform::RecentFiles* previous = platform::CurrentRecentFiles();
    platform::InstallRecentFiles(&recent);
    TestDoc doc;
    Str255 path;
    PStringAssignC(path, "/home/user/b.htm");
    doc.SetPathNameP(path);
    PStringAssignC(path, "/home/user/a.htm");
    doc.SetPathNameP(path);
    // The former list goes back before the expectations and before recent leaves scope, so the
    // installed pointer does not outlive the list.
    platform::InstallRecentFiles(previous);
    EXPECT_EQ(doc.GetPathName(), "/home/user/a.htm");
    // Newest first: b.htm was set before a.htm and stands behind it.
    EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/home/user/a.htm", "/home/user/b.htm"}));
}

struct View : PCommonView {
    void HandleKeyPress(const cKeyEvent&) override {}
    void Click(const cMouseEvent&) override {}
    void AdjustCursor(std::int16_t, std::int16_t, const cMouseEvent&) override {}
};

TEST(CommonDoc, ActiveViewReachesTheFrame) {
    TestFrame frame;
    TestDoc doc;
    View view;
    doc.SetFrame(&frame);
    // Needs the frame set beforehand: the view is handed on to it, and the document becomes the
    // frame's active one.
    doc.SetActiveView(&view);
    EXPECT_EQ(doc.GetActiveView(), &view);
    EXPECT_EQ(frame.GetActiveView(), &view);
    EXPECT_EQ(frame.GetActiveDocument(), &doc);
}

// Documents as the templates make them: the page template's, then the
// image template's, each in the order made.
TEST(DocumentIterator, TemplatesInOrderEachDocumentInTheOrderMade) {
    platform::DocumentManager manager;
    platform::InstallDocumentManager(&manager);
    std::uint32_t nextKind = 0;
    // The factory takes no arguments, so the kind reaches it through nextKind, captured by
    // reference and set just before each call.
    auto make = [&nextKind]() -> platform::Document* { return new TestDoc(nextKind); };
    platform::DocumentTemplate pages(555, "", make), images(556, "", make);
    // The order of these two calls decides the walk. The image document is made first below, yet
    // comes last, because its template is added second.
    manager.AddTemplate(&pages);
    manager.AddTemplate(&images);
    auto made = [&](platform::DocumentTemplate& t, std::uint32_t kind) {
        nextKind = kind;
        // The cast holds because make returns nothing but TestDoc. The caller owns the document
        // from here on.
        return std::unique_ptr<PCommonDoc>(static_cast<PCommonDoc*>(t.CreateNewDocument()));
    };
    TestFrame frames[4];
    auto image = made(images, kImageDocument);
    auto page = made(pages, kPageDocument);
    auto source = made(pages, kSourceDocument);
    auto frameSet = made(pages, kFrameSetDocument);
    PCommonDoc* docs[] = {image.get(), page.get(), source.get(), frameSet.get()};
    for (int i = 0; i < 4; ++i) docs[i]->SetFrame(&frames[i]);
    TestDoc outside;  // made by no template: no walk finds it

    auto walk = [](PCommonDoc* closeAfter = nullptr, std::unique_ptr<PCommonDoc>* owner = nullptr) {
        std::vector<PCommonDoc*> seen;
        cDocumentIterator it;
        while (PCommonDoc* doc = it.Next()) {
            seen.push_back(doc);
            // Deletes the document the iterator has just returned. Next gives no null inside the
            // loop, so the default closeAfter matches nothing and the null owner is not touched.
            // The pointer kept in seen is compared later, not followed.
            if (doc == closeAfter) owner->reset();
        }
        return seen;
    };
    EXPECT_EQ(walk(), (std::vector<PCommonDoc*>{page.get(), source.get(), frameSet.get(), image.get()}));
    EXPECT_EQ(FindDocumentByFrame(&frames[2]), source.get());
    EXPECT_EQ(FindDocumentByFrame(nullptr), nullptr);

    // A document closing while the walk stands on it: the walk goes on with
    // the one after it.
    PCommonDoc* const sourceDoc = source.get();
    EXPECT_EQ(walk(sourceDoc, &source), (std::vector<PCommonDoc*>{page.get(), sourceDoc, frameSet.get(), image.get()}));
    EXPECT_EQ(walk(), (std::vector<PCommonDoc*>{page.get(), frameSet.get(), image.get()}));
    EXPECT_EQ(FindDocumentByFrame(&frames[2]), nullptr);
    // The closing document also took itself off its frame, which lives on.
    EXPECT_EQ(frames[2].GetActiveDocument(), nullptr);
    // Must come before manager and the templates leave scope, as the installed pointer refers to
    // this local one.
    platform::InstallDocumentManager(nullptr);
}

}  // namespace
