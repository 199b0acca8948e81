// The document frame's last action, its Undo/Redo item and its change
// counter, alone and with a page view posting real edits; whether the page
// reads as modified around saves.
#include <gtest/gtest.h>

#include <string>

#include "app/common_doc.h"
#include "tests/support/notice_recorder.h"
#include "tests/views/page_fixture.h"

namespace {

// Counts its undos and redos and can be told to fail both. The deletion counter belongs to the
// test, so it can still be read after the frame has deleted the action.
struct FakeAction : cAction {
    explicit FakeAction(int* deleted = nullptr, ResultCode result = kNoErr)
        : cAction(MakeFourCC("fake")), deleted_(deleted), result_(result) {}
    ~FakeAction() override {
        if (deleted_) ++*deleted_;
    }
    ResultCode Do() override { return kNoErr; }
    ResultCode Undo() override {
        ++undos;
        return result_;
    }
    ResultCode Redo() override {
        ++redos;
        return result_;
    }
    int undos = 0;
    int redos = 0;
    int* deleted_;
    ResultCode result_;
};


std::string Item(PCommonWindow& frame) {
    // The check flag and the mark start with the opposite of what is expected, so the checks below
    // pass only if the call really wrote them.
    bool enabled = false, usesCheck = true;
    std::uint16_t mark = 1;
    unsigned char text[256] = {0};
    static_cast<void>(frame.GetCommandState(kUndoCommand, enabled, usesCheck, mark, text));
    EXPECT_FALSE(usesCheck);
    EXPECT_EQ(mark, 0);
    // The text is a length byte followed by that many characters. A disabled item adds a suffix,
    // so one string comparison covers both text and state.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]) + (enabled ? "" : "|disabled");
}

TEST(DocumentFrame, UndoAndRedoAlternateTheItemAndTheCounter) {
    TestFrame frame;
    EXPECT_EQ(Item(frame), "|disabled");  // no action: disabled, the menu's own text
    EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));  // and nothing happens
    EXPECT_EQ(frame.ChangeCount(), 0);

    auto* action = new FakeAction;
    frame.SetLastAction(action, nullptr);
    const std::int32_t n = frame.ChangeCount();
    EXPECT_EQ(n, 1);
    // One command serves both ways, so each step flips the item. The counter moves down with an
    // undo and up with a redo: 1, 0, 1, 0.
    const struct {
        const char* item;
        std::int32_t counter;
        int undos, redos;
    } steps[] = {
        {"Red&o\tCtrl+Z", n - 1, 1, 0},
        {"&Undo\tCtrl+Z", n, 1, 1},
        {"Red&o\tCtrl+Z", n - 1, 2, 1},
    };
    EXPECT_EQ(Item(frame), "&Undo\tCtrl+Z");
    for (const auto& step : steps) {
        EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));
        EXPECT_EQ(Item(frame), step.item);
        EXPECT_EQ(frame.ChangeCount(), step.counter);
        EXPECT_EQ(action->undos, step.undos);
        EXPECT_EQ(action->redos, step.redos);
    }
}

TEST(DocumentFrame, ANewActionAfterUndoDeletesTheUndoneOne) {
    TestFrame frame;
    int deleted = 0;
    // The frame owns the action from here on. Replacing it deletes it, even when it is in its
    // undone state, and so does setting a null one.
    frame.SetLastAction(new FakeAction(&deleted), nullptr);
    EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));
    frame.SetLastAction(new FakeAction(&deleted), nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Item(frame), "&Undo\tCtrl+Z");
    frame.SetLastAction(nullptr, nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(Item(frame), "|disabled");
}

TEST(DocumentFrame, AnActionThatCannotBeUndoneStillCountsAChange) {
    TestFrame frame;
    auto* action = new FakeAction;
    // The item offers nothing to undo, yet the page has still changed, so the counter must rise.
    action->SetUndoable(false);
    frame.SetLastAction(action, nullptr);
    EXPECT_EQ(Item(frame), "|disabled");
    EXPECT_EQ(frame.ChangeCount(), 1);
}

TEST(DocumentFrame, AFailedUndoIsReportedOnceAndDropsTheAction) {
    platform::ScopedNoticeRecorder notices;
    TestFrame frame;
    int deleted = 0;
    frame.SetLastAction(new FakeAction(&deleted, kMemFullErr), nullptr);
    EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));
    EXPECT_EQ(notices.notices.size(), 1u);
    // The frame has deleted the action by now, so the test looks at its own counter and not at the
    // object.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(frame.GetLastAction(), nullptr);
    // The failed undo still takes the counter from 1 to 0.
    EXPECT_EQ(frame.ChangeCount(), 0);  // one lower than before
}

TEST(DocumentFrame, SetChangedRaisesACounterAtOrBelowZero) {
    const struct {
        std::int32_t from;
        bool changed;
        std::int32_t to;
    } cases[] = {{0, true, 1}, {3, true, 3}, {-1, true, 1}, {3, false, 0}, {-1, false, 0}};
    // A new frame for each case keeps one case's counter and action from leaking into the next.
    for (const auto& c : cases) {
        TestFrame frame;
        // The counter reached through the frame's own operations: -1 is an
        // Undo after a save.
        if (c.from < 0) {
            frame.SetLastAction(new FakeAction, nullptr);
            // The action raised the counter to 1 and this brings it to 0 as a save would, so the
            // undo that follows lands on -1.
            frame.SetChanged(false);
            EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0));
        } else {
            for (std::int32_t i = 0; i < c.from; ++i) frame.SetLastAction(new FakeAction, nullptr);
        }
        ASSERT_EQ(frame.ChangeCount(), c.from);
        frame.SetChanged(c.changed);
        EXPECT_EQ(frame.ChangeCount(), c.to) << c.from << ' ' << c.changed;
    }
}

// With a page view posting real edits: what the document's modified test
// says around saves.
struct ModifiedTest : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        // The document must know the frame before the first Reset, which already saves.
        document.SetFrame(&frame);
        Reset();
    }
    void Reset() {
        // The old action goes before the page is replaced, so no case can undo an edit of the page
        // before it. Saving comes last, so loading does not count as a change.
        frame.SetLastAction(nullptr, nullptr);
        Load("<p>first</p><p>second</p>");
        Save();
    }
    // What a save does to the document, the frame and the view's count.
    void Save() {
        document.SetModified(false);
        view.SetChangeCount(0, false);
    }
    TestDocument document;
};

TEST_F(ModifiedTest, AroundSavesThePageReadsModifiedUnlessItsTextIsTheSavedOne) {
    const struct {
        const char* name;
        const char* steps;  // t type, b Tab, u Undo/Redo, s save
        // After a save the view counts from 0, and an undo past that point gives -1, which still
        // reads as modified. The row "tsbu" uses Tab for its second edit because typing again
        // would join the saved action, as in "tst"; undoing the separate Tab leads exactly back to
        // the saved text.
        bool modified;
    } cases[] = {
        {"Tab, Undo, Redo on a saved page", "buu", true},
        {"type, save, Undo", "tsu", true},
        {"Undo, save, Redo", "tusu", true},
        {"type, save, type more (joining the action)", "tst", true},
        {"type, save, type more, Undo, Redo", "tstuu", true},
        {"type and Undo back to the saved text", "tu", false},
        {"type, save, type, Undo back to the saved text", "tsbu", false},
        {"type, Undo, Redo", "tuu", true},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Caret(At("second"));
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 't': Type("xy"); break;
            case 'b': Key(9); break;
            // Undo and Redo share this step, so "uu" is an undo followed by a redo.
            case 'u': UndoCommand(); break;
            case 's': Save(); break;
            }
        }
        EXPECT_EQ(document.IsModified(), c.modified);
    }
}

TEST_F(ModifiedTest, RedoReachingACountOfZeroKeepsTheActionItRedoes) {
    Caret(At("second"));
    Key(9);
    UndoCommand();
    Save();  // the view counts 0 with the action undone
    UndoCommand();  // Redo: the count goes from 0 to 1
    UndoCommand();  // Undo: 0
    UndoCommand();  // Redo again: the action is still there
    // A count of 0 is also what a saved page has, so it must not be taken as a reason to drop the
    // action while it is being undone or redone.
    EXPECT_NE(frame.GetLastAction(), nullptr);
    EXPECT_EQ(Item(frame), "&Undo\tCtrl+Z");
    // From -1 to 0 by posting: the new action survives its own count.
    Save();
    UndoCommand();  // Undo: -1
    Type("z");
    // Typing took the count from -1 to 0, and both the new action and its letter have to be there.
    ASSERT_NE(Typing(), nullptr);
    EXPECT_NE(EngineString(Engine()).find("zsecond"), std::string::npos);
}

TEST_F(ModifiedTest, PostingNoActionReportsMemoryAndLeavesNoLastAction) {
    platform::ScopedNoticeRecorder notices;
    Caret(At("second"));
    Type("a");
    // The result code reports success, but the missing action alone is enough for a notice. The
    // action left by typing "a" is gone afterwards too.
    view.PostAction(nullptr, kNoErr, true);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(frame.GetLastAction(), nullptr);
}

TEST_F(ModifiedTest, APostedTypingActionIsNotPerformedByPosting) {
    Caret(At("second"));
    const std::string before = EngineString(Engine());
    auto* typing = new cTypingAction;
    const unsigned char key = 'q';
    ASSERT_EQ(typing->Init(&Engine(), &key, 1), kNoErr);
    // Posting records an action that its maker is expected to have carried out already. The text
    // therefore stays as it was, while the frame now holds this very object.
    view.PostAction(typing, kNoErr, true);
    EXPECT_EQ(EngineString(Engine()), before);
    EXPECT_EQ(frame.GetLastAction(), typing);
}

}  // namespace
