// The window registry and the managed frame on real (offscreen) windows:
// lookups by class and record, factories, the current window, placement
// records applied to a window, and the references every path takes.
#include "app/window_registry.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/placement_record.h"
#include "app/vector_frame.h"
#include "app/window_state.h"
#include "app/workspace.h"
#include "platform/application.h"
#include "platform/document_template.h"
#include "platform/windows.h"
#include "toolbox/memory.h"
#include "toolbox/stream.h"

namespace {

// The two ids differ only in the last digit of their first part, so a comparison that skipped that
// part would confuse the classes.
constexpr cClassGuid kClassA = MakeClassGuid(0x11111111, 0x2222, 0x3333, 0x4444555566667777ull);
constexpr cClassGuid kClassB = MakeClassGuid(0x11111112, 0x2222, 0x3333, 0x4444555566667777ull);

// Shows one text; counts the match tests asked of it.
class TextFrame : public CVectorFrame {
public:
    TextFrame(platform::MainWindow& main, std::string text) : CVectorFrame(main), text(std::move(text)) {}
    // Without a record the state keeps its default text, so the comparison is made against that
    // text instead of failing outright.
    bool Match(const StateRecord* record, std::uint32_t) override {
        ++matches;
        cWindowState state;
        if (record) state.Unpack(record->data(), record->size());
        return state.text == text;
    }
    // Packs the same field that Match unpacks, so a record saved from a window finds that window
    // again.
    StateRecord GetState() override {
        cWindowState state;
        state.text = text;
        return state.Pack();
    }
    void InitialUpdateViews() override { ++initialUpdates; }
    std::string text;
    int matches = 0;
    int initialUpdates = 0;
};

struct CountedDocument : platform::Document {
    ~CountedDocument() override { ++gone; }
    // The comma expression counts the call and then returns true, which lets the template go on
    // with the document.
    bool OnNewDocument() override { return ++newDocuments, true; }
    static inline int gone = 0;
    static inline int newDocuments = 0;
};

struct App : platform::Application {
    using Application::Application;
    bool InitInstance() override {
        frame = new platform::MainWindow;
        if (!frame->Create(128, "Test")) return false;
        SetMainWindow(frame);
        frame->Show(platform::kShowNormal);
        return true;
    }
    platform::MainWindow* frame = nullptr;
};

// The frames in order of creation, so back() is the newest. The pointers own nothing, and a test
// that has a frame reaped must also remove it from here, since TearDown visits each entry.
std::vector<TextFrame*> gMade;
int gFactoryCalls = 0;

// Makes a frame from the record's text and refuses by returning null when that text is empty, as
// it also is without a record. The call is counted before this is decided, so refused requests
// show in gFactoryCalls too.
IRegisteredWindow* MakeTextFrame(const StateRecord* record, std::uint32_t) {
    ++gFactoryCalls;
    cWindowState state;
    if (record) state.Unpack(record->data(), record->size());
    if (state.text.empty()) return nullptr;
    auto* frame = new TextFrame(*platform::Application::Instance()->GetMainWindow(), state.text);
    frame->Create("", 0, state.text);
    gMade.push_back(frame);
    void* out = nullptr;
    // QueryInterface adds a reference for the pointer returned here. The tests expect the count to
    // be back at one, the window's own, when CreateInstance has returned.
    frame->Registered()->QueryInterface(kIID_IRegisteredWindow, &out);
    return static_cast<IRegisteredWindow*>(out);
}

StateRecord Record(const std::string& text) {
    cWindowState state;
    state.text = text;
    return state.Pack();
}

class Registry : public ::testing::Test {
protected:
    // The application starts first, because the factory needs its main window and the registry's
    // window list reads app.frame.
    void SetUp() override {
        gMade.clear();
        gFactoryCalls = 0;
        ASSERT_TRUE(app.Start());
        InstallWindowRegistry(&registry);
        registry.RegisterFactory(kClassA, MakeTextFrame);
    }
    // The reference counts are read before anything is destroyed, so a reference leaked by a test
    // is reported with the window's text. Only after the windows have been destroyed and reaped
    // must the registry be back to one reference, since a window may hold it as its attached
    // object until then.
    void TearDown() override {
        for (TextFrame* f : gMade) {
            if (!f->IsDestroyed()) {
                EXPECT_EQ(f->References(), 1u) << f->text;  // only its own
            }
        }
        for (TextFrame* f : gMade) f->Destroy();
        app.Reap();
        EXPECT_EQ(registry.References(), 1u);
        InstallWindowRegistry(nullptr);
        app.Finish();
    }
    // Returns the newest frame made, which is the opened one only if the text was not open
    // already; otherwise the registry brings the existing window forward and makes none.
    TextFrame* Open(const std::string& text) {
        const StateRecord record = Record(text);
        EXPECT_TRUE(registry.OpenOrActivate(kClassA, &record, 0));
        QApplication::processEvents();
        return gMade.empty() ? nullptr : gMade.back();
    }
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    App app{argc, argv};
    // The lambda reads app.frame each time the registry asks for its windows. The frame does not
    // exist yet when this member is built, so its children cannot be taken here.
    cWindowRegistry registry{[this] { return app.frame->ChildrenByCreation(); }};
};

TEST_F(Registry, FindsByClassAndRecordAndAsksOnlyWindowsOfTheClass) {
    TextFrame* a = Open("a.htm");
    TextFrame* b = Open("b.htm");
    ASSERT_EQ(gMade.size(), 2u);
    // Opening the windows may already have run match tests, so the counts start again from zero.
    a->matches = b->matches = 0;

    const StateRecord recordA = Record("a.htm");
    EXPECT_EQ(registry.FindInstance(kClassB, &recordA, 0), nullptr);
    EXPECT_EQ(a->matches + b->matches, 0);  // no window of that class: no match test

    IRegisteredWindow* found = registry.FindInstance(kClassA, &recordA, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetFrame(), a);
    // The window b is asked once and refuses, then a is asked and matches.
    EXPECT_EQ(b->matches, 1);  // the newest is asked first
    EXPECT_EQ(a->References(), 2u);
    // FindInstance hands out a reference of its own, hence the 2 above. Without this release
    // TearDown would find a count other than one.
    found->Release();

    // Open again: the open window comes forward, nothing new is made.
    EXPECT_TRUE(registry.OpenOrActivate(kClassA, &recordA, 0));
    QApplication::processEvents();
    EXPECT_EQ(gMade.size(), 2u);
    EXPECT_EQ(registry.GetCurrent(), a);

    // An attached object is held once and handed out with a reference.
    const std::uint32_t before = registry.References();
    IRegisteredWindow* w = a->Registered();
    // Setting the same object twice must add one reference, not two.
    w->SetAttachedObject(&registry);
    w->SetAttachedObject(&registry);
    EXPECT_EQ(registry.References(), before + 1);
    IComObject* got = w->GetAttachedObject();
    EXPECT_EQ(got, static_cast<IComObject*>(&registry));
    got->Release();
    b->Registered()->SetAttachedObject(&registry);  // given back when b goes
    // At this point a and b hold the registry once each. Clearing a's gives one back, which leaves
    // a single reference above the starting count.
    w->SetAttachedObject(nullptr);
    EXPECT_EQ(registry.References(), before + 1);
    EXPECT_EQ(w->GetAttachedObject(), nullptr);
    EXPECT_FALSE(w->ReservedFlagA());
    EXPECT_TRUE(w->ReservedFlagB(0));
}

TEST_F(Registry, UnknownClassesAndFailingFactoriesMakeNoWindow) {
    const StateRecord empty = Record("");
    EXPECT_EQ(registry.CreateInstance(kClassB, &empty), nullptr);
    EXPECT_FALSE(registry.OpenOrActivate(kClassB, &empty, 0));
    EXPECT_EQ(registry.CreateInstance(kClassA, &empty), nullptr);  // the factory makes none
    EXPECT_EQ(registry.CreateInstance(kClassA, nullptr), nullptr);
    // Of the four calls above only the two for kClassA reach the factory. Those for kClassB fail
    // earlier, because nothing is registered for that class.
    EXPECT_EQ(gFactoryCalls, 2);
    // Page windows open documents, which do not exist yet.
    const StateRecord page = Record("/w/a.htm");
    EXPECT_EQ(registry.CreateInstance(kPageWindowClass, &page), nullptr);

    // A second registration replaces the first.
    registry.RegisterFactory(kClassA, [](const StateRecord*, std::uint32_t) -> IRegisteredWindow* { return nullptr; });
    const StateRecord a = Record("a.htm");
    EXPECT_EQ(registry.CreateInstance(kClassA, &a), nullptr);
    // The count has not moved, so the null came from the new factory and the old one was not
    // called.
    EXPECT_EQ(gFactoryCalls, 2);
    registry.ClearClasses();
    registry.RegisterFactory(kClassA, MakeTextFrame);
    IRegisteredWindow* made = registry.CreateInstance(kClassA, &a);
    ASSERT_NE(made, nullptr);
    cClassGuid guid;
    made->GetClassGuid(guid);
    EXPECT_EQ(guid, kClassA);  // the registry names the class of what it made
    // The pointer from CreateInstance carries no reference of its own, unlike the one from
    // FindInstance, so it is not released here.
    EXPECT_EQ(gMade.back()->References(), 1u);
}

TEST_F(Registry, TheCurrentWindowGoesOnlyWithItself) {
    TextFrame* a = Open("a.htm");
    TextFrame* b = Open("b.htm");
    EXPECT_EQ(registry.GetCurrent(), b);
    a->Destroy();
    app.Reap();
    // The frame a was freed by Reap, so its pointer has to leave the list before TearDown walks
    // it.
    gMade.erase(gMade.begin());
    EXPECT_EQ(registry.GetCurrent(), b);
    // Closing clears the current window at once, before any reaping. The frame object lasts until
    // TearDown reaps it, so it can stay in gMade.
    b->Close(0);
    EXPECT_EQ(registry.GetCurrent(), nullptr);
}

TEST_F(Registry, PlacementRecordsPlaceTheWindow) {
    TextFrame* a = Open("a.htm");
    // Goes the way a saved workspace does: the record is written to a stream, the stream is
    // rewound, and the window loads itself from it. Without the rewind the window would start
    // reading at the end.
    auto apply = [&](std::uint32_t show, cLongRect normal) {
        cPlacementRecord r;
        r.normal = normal;
        r.showCommand = show;
        cMemoryStream stream;
        ASSERT_EQ(WritePlacementRecord(stream, r), kNoErr);
        stream.SetPosition(0);
        a->LoadState(stream);
        QApplication::processEvents();
    };
    apply(kShowNormal, {.top = 10, .left = 20, .bottom = 210, .right = 320});
    EXPECT_EQ(a->GetShowState(), platform::kShowNormal);
    EXPECT_EQ(a->NormalRect().left, 20);
    EXPECT_EQ(a->NormalRect().bottom, 210);

    // Minimised, its normal rectangle is where it goes back to.
    apply(kShowMinimized, {.top = 30, .left = 40, .bottom = 330, .right = 440});
    EXPECT_EQ(a->GetShowState(), platform::kShowMinimized);
    // The rectangle given while minimised becomes visible only now: restoring has to use 40 to
    // 440, not the place from the first record.
    a->Show(platform::kShowNormal);
    QApplication::processEvents();
    EXPECT_EQ(a->NormalRect().left, 40);
    EXPECT_EQ(a->NormalRect().right, 440);

    // What the window writes reads back as its place; a maximised one
    // writes the 48-byte form.
    apply(kShowMaximized, {.top = 5, .left = 6, .bottom = 105, .right = 206});
    cMemoryStream saved;
    a->SaveState(saved);
    EXPECT_EQ(saved.Bytes().Count(), 48);
    saved.SetPosition(0);
    cPlacementRecord back;
    ASSERT_EQ(ReadPlacementRecord(saved, back), kNoErr);
    EXPECT_EQ(back.showCommand, kShowMaximized);
    // The saved rectangle is the one to return to, not the area the maximised window covers.
    EXPECT_EQ(back.normal, (cLongRect{.top = 5, .left = 6, .bottom = 105, .right = 206}));

    const cLongRect none{};
    // An empty rectangle and a null one both leave the window alone, so its left edge is still the
    // 6 set above.
    a->MoveToRect(&none);
    a->MoveToRect(nullptr);
    EXPECT_EQ(a->NormalRect().left, 6);
}

TEST_F(Registry, WorkspaceListStartsAtTheCurrentWindowAndLoadingRestacksIt) {
    Open("a.htm");
    Open("b.htm");
    Open("c.htm");
    const auto entries = SaveWindowStates(MakeWorkspaceList(*app.frame, &registry));
    ASSERT_EQ(entries.size(), 3u);
    cWindowState first;
    first.Unpack(entries[0].state.data(), entries[0].state.size());
    EXPECT_EQ(first.text, "c.htm");

    // Reloading finds the open windows; an unknown class is passed over.
    auto again = entries;
    // The saved order is c, b, a. Copying c to the second place and changing its class gives c,
    // unknown, b, a, and the reversal turns that into a, b, unknown, c. Loading must go on past
    // the unknown entry and count the other three.
    again.insert(again.begin() + 1, entries[0]);
    again[1].classGuid = kClassB;
    std::reverse(again.begin(), again.end());  // a, b, (unknown), c
    EXPECT_EQ(LoadWindowStates(*app.frame, registry, again), 3);
    QApplication::processEvents();
    EXPECT_EQ(gMade.size(), 3u);
    const auto order = app.frame->Children();
    ASSERT_EQ(order.size(), 3u);
    // The first entry loaded ends in front, the reverse of the order before loading, and it is
    // also the current window.
    EXPECT_EQ(static_cast<TextFrame*>(order[0])->text, "a.htm");
    EXPECT_EQ(static_cast<TextFrame*>(order[2])->text, "c.htm");
    EXPECT_EQ(registry.GetCurrent(), order[0]);

    // A placement record that cannot be written whole leaves its window out
    // rather than making the whole stream unreadable.
    std::vector<cWorkspaceEntry> saved;
    {
        ScopedAllocationFailure noMemory(0, -1);
        saved = SaveWindowStates(MakeWorkspaceList(*app.frame, &registry));
    }
    // With allocation failing, none of the three windows can write its record, so the list comes
    // back empty instead of holding damaged entries.
    EXPECT_TRUE(saved.empty());
}

TEST_F(Registry, BarLayoutComesBackAndAnUnreadableOneChangesNothing) {
    platform::MainWindow& main = *app.frame;
    ASSERT_NE(main.CreateStatusBar(59393, {0}), nullptr);
    ASSERT_NE(main.CreateControlBar(59392, "Standard"), nullptr);
    main.ShowBar(59392, false);
    const std::vector<unsigned char> saved = main.SaveBarLayout();
    // Both bars are switched to the opposite of what was saved. A restore that did nothing, or
    // handled just one bar, would then show.
    main.ShowBar(59392, true);
    main.ShowBar(59393, false);
    QApplication::processEvents();

    for (const std::vector<unsigned char>& bad : {std::vector<unsigned char>{}, std::vector<unsigned char>{1},
                                                  std::vector<unsigned char>{1, 2, 3, 4, 5},
                                                  std::vector<unsigned char>{7, 0, 0, 0, 0}}) {
        // A refused layout must be rejected before any bar is changed, so both bars are checked
        // after each attempt.
        EXPECT_FALSE(main.RestoreBarLayout(bad));
        EXPECT_TRUE(main.IsBarVisible(59392));
        EXPECT_FALSE(main.IsBarVisible(59393));
    }
    EXPECT_TRUE(main.RestoreBarLayout(saved));
    QApplication::processEvents();
    EXPECT_FALSE(main.IsBarVisible(59392));
    EXPECT_TRUE(main.IsBarVisible(59393));
}

TEST_F(Registry, TemplatesMakeADocumentAndAHiddenFrame) {
    // The fields are separated by newlines. The filter is the fourth and the file type name the
    // seventh, which is ended by the string itself and not by another newline.
    platform::DocumentTemplate empty(555, "\nHTML\nQuillet HTML Editor\nHTML Files (*.htm)|*.htm\n.htm\nHtmlEditor.Document\nHTML Document");
    registry.RegisterTemplate(kClassB, &empty);
    EXPECT_EQ(registry.CreateInstance(kClassB, nullptr), nullptr);  // no document class yet
    std::string field;
    EXPECT_TRUE(empty.GetDocString(field, platform::DocumentTemplate::kFilterName));
    EXPECT_EQ(field, "HTML Files (*.htm)|*.htm");
    EXPECT_TRUE(empty.GetDocString(field, platform::DocumentTemplate::kWindowTitle));
    EXPECT_EQ(field, "");
    EXPECT_TRUE(empty.GetDocString(field, platform::DocumentTemplate::kRegFileTypeName));
    EXPECT_EQ(field, "HTML Document");

    CountedDocument::gone = CountedDocument::newDocuments = 0;
    // The frame factory reads this flag by reference, so one template can fail first and succeed
    // later.
    bool frameFails = true;
    platform::DocumentTemplate full(
        556, "\nImage\n\n\n.gif\n\n", [] { return new CountedDocument; },
        [&](platform::Document&) -> platform::ChildWindow* {
            if (frameFails) return nullptr;
            auto* frame = new TextFrame(*app.frame, "untitled");
            frame->Create("", 0, "untitled");
            gMade.push_back(frame);
            return frame;
        });
    registry.RegisterTemplate(kClassB, &full);
    EXPECT_EQ(registry.CreateInstance(kClassB, nullptr), nullptr);
    // The document is made before its frame, so when the frame factory returns null the template
    // has to destroy it and take it off its list. OnNewDocument is not called for it: the count
    // checked after the second attempt is 1.
    EXPECT_EQ(CountedDocument::gone, 1);  // the document without a frame goes
    EXPECT_TRUE(full.Documents().empty());

    frameFails = false;
    IRegisteredWindow* made = registry.CreateInstance(kClassB, nullptr);
    ASSERT_NE(made, nullptr);
    auto* frame = static_cast<TextFrame*>(made->GetFrame());
    // A single CreateInstance is expected to run the initial update twice.
    EXPECT_EQ(frame->initialUpdates, 2);
    EXPECT_EQ(CountedDocument::newDocuments, 1);
    EXPECT_FALSE(static_cast<QWidget*>(frame->Widget())->isVisible());  // the caller shows it
    cClassGuid guid;
    made->GetClassGuid(guid);
    EXPECT_EQ(guid, kClassB);
    ASSERT_EQ(full.Documents().size(), 1u);
    // Deleting a document directly must also take it out of the template's list, or the template
    // would keep a pointer to freed memory.
    delete full.Documents()[0];
    EXPECT_TRUE(full.Documents().empty());
}

}  // namespace
