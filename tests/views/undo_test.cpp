// Every kind of text-edit action done, undone and redone on a real page
// engine, compared by engine dumps; and the frame's Undo/Redo states.
#include <gtest/gtest.h>

#include <string>

#include "engine/run_object.h"
#include "tests/support/notice_recorder.h"
#include "tests/views/page_fixture.h"
#include "toolbox/memory.h"

namespace {

using UndoTest = PageFixture;

// Runs Undo and Redo twice through the frame's command and checks that the
// page alternates between the state before and after the edit.
void ExpectUndoRedoRoundTrip(PageFixture& f, const std::string& before, const std::string& after) {
    // Expects the edit to be done already, so the first command of a round undoes and the second
    // redoes. The second round shows that the action still holds what it needs after a full cycle.
    // The dumps leave out the selection, because undo and redo may select text that was not
    // selected when the states were recorded.
    for (int round = 0; round < 2; ++round) {
        f.UndoCommand();
        EXPECT_EQ(EngineDump(f.Engine(), false), before) << "undo, round " << round;
        f.UndoCommand();
        EXPECT_EQ(EngineDump(f.Engine(), false), after) << "redo, round " << round;
    }
}

TEST_F(UndoTest, TypingIsOneEditThatComesBackSelected) {
    Load("<p>Hello world</p>");
    Caret(At("world"));
    // Taken with the selection, unlike the dump after typing: undo must also put the caret back,
    // while redo selects the typed text instead of leaving the caret behind it.
    const std::string before = EngineDump(Engine());
    Type("abc");
    EXPECT_EQ(EngineString(Engine()).substr(At("Hello "), 9), "Hello abc");
    ASSERT_NE(Typing(), nullptr);
    EXPECT_EQ(Typing()->KeysTaken(), 3);
    const std::string after = EngineDump(Engine(), false);

    UndoCommand();
    EXPECT_EQ(EngineDump(Engine()), before);  // the caret where typing began
    EXPECT_EQ(UndoItem(), "Red&o\tCtrl+Z");
    UndoCommand();
    EXPECT_EQ(EngineDump(Engine(), false), after);
    const cTextRange s = Engine().Selection().Range();
    EXPECT_EQ(s.start.offset, At("abc"));
    EXPECT_EQ(s.end.offset, At("abc", true));
    EXPECT_EQ(UndoItem(), "&Undo\tCtrl+Z");
    UndoCommand();
    EXPECT_EQ(EngineDump(Engine()), before);

    // No key joins an action that was undone.
    Type("x");
    ASSERT_NE(Typing(), nullptr);
    // The count starts again at 1; had the key joined the undone action, it would read 4.
    EXPECT_EQ(Typing()->KeysTaken(), 1);
}

TEST_F(UndoTest, FourBackspacesComeBackTogetherAndSelected) {
    Load("<p>one</p><p>two three</p>");
    const std::uint32_t end = At("three", true);
    Caret(end);
    const std::string before = EngineDump(Engine(), false);
    // Four of the five letters of "three" go, leaving "two t", so the check for the whole word
    // only shows that something was deleted. The round trip and the selection from end - 4 to end
    // pin the exact amount.
    for (int i = 0; i < 4; ++i) Key(8);
    EXPECT_EQ(EngineString(Engine()).find("three"), std::string::npos);
    EXPECT_EQ(Typing()->KeysTaken(), 4);
    UndoCommand();
    EXPECT_EQ(EngineDump(Engine(), false), before);
    const cTextRange s = Engine().Selection().Range();
    EXPECT_EQ(s.start.offset, end - 4);
    EXPECT_EQ(s.end.offset, end);
}

TEST_F(UndoTest, BackspaceAcrossAParagraphBreakComesBackWithTheBlocks) {
    Load("<h1>Title</h1><p>body</p>");
    Caret(At("body"));
    const std::string before = EngineDump(Engine(), false);
    Key(8);  // joins the heading and the paragraph
    // Takes the last letter of the heading. One undo must bring back both this letter and the
    // paragraph break, so the two keys have to share an action.
    Key(8);
    const std::string after = EngineDump(Engine(), false);
    EXPECT_NE(after, before);
    ExpectUndoRedoRoundTrip(*this, before, after);
}

TEST_F(UndoTest, ANewTypingActionWhenTheCaretMovedOrAtTheRangeStart) {
    Load("<p>abcdef</p>");
    Caret(At("d"));
    Type("x");
    cAction* first = frame.GetLastAction();
    Caret(At("b"));
    Type("y");
    EXPECT_NE(frame.GetLastAction(), first);  // moved elsewhere

    // Typing began after "ay": a Backspace may not go before it within the
    // same action, so the third starts a new one.
    cAction* second = frame.GetLastAction();
    // Removes the y just typed and brings the caret back to where this action began. The next
    // Backspace would take the a, which was there before the action, so it needs an action of its
    // own.
    Key(8);
    EXPECT_EQ(frame.GetLastAction(), second);
    Key(8);
    EXPECT_NE(frame.GetLastAction(), second);
}

TEST_F(UndoTest, TypingOverASelectionGivesTheSelectionBack) {
    Load("<p>keep <b>bold</b> text</p>");
    Select(At("bold"), At("bold", true));
    const std::string before = EngineDump(Engine());
    Type("X");
    EXPECT_NE(EngineString(Engine()).find("keep X text"), std::string::npos);
    const std::string after = EngineDump(Engine(), false);
    UndoCommand();
    // Compared with the selection, so undo has to restore the word, its bold run and the selected
    // range together.
    EXPECT_EQ(EngineDump(Engine()), before);
    UndoCommand();
    EXPECT_EQ(EngineDump(Engine(), false), after);
}

TEST_F(UndoTest, EscapeDeletesASelectionAndDoesNothingWithout) {
    Load("<p>one two</p>");
    Caret(At("two"));
    const std::string before = EngineDump(Engine());
    Key(27);
    EXPECT_EQ(EngineDump(Engine()), before);
    // Without a selection Escape must not even leave an empty action behind, or there would be
    // something to undo that changed nothing.
    EXPECT_EQ(frame.GetLastAction(), nullptr);
    Select(At("two"), At("two", true));
    Key(27);
    EXPECT_EQ(EngineString(Engine()).find("two"), std::string::npos);
    UndoCommand();
    EXPECT_NE(EngineString(Engine()).find("one two"), std::string::npos);
}

TEST_F(UndoTest, EveryActionKindDoneUndoneAndRedone) {
    // The edits capture nothing, which lets them be plain function pointers; that is why each
    // takes the fixture as its argument. The markup is chosen so that block structure is at stake,
    // not just text: splitting, joining, indenting and list items.
    const struct {
        const char* name;
        const char* html;
        void (*edit)(PageFixture&);
    } cases[] = {
        {"bold on a selection", "<p>plain words here</p>",
         [](PageFixture& f) {
             f.Select(f.At("words"), f.At("words", true));
             auto* record = new cStyleChangeRecord(kChangeFace, kFaceAddBits);
             record->Style().SetStyleBits(0x8000);
             f.view.ApplyTextStyle(record, nullptr, true);
         }},
        {"indent by Tab", "<p>first</p><p>second</p>", [](PageFixture& f) {
             f.Caret(f.At("second"));
             f.Key(9);
         }},
        {"outdent by Shift+Tab", "<blockquote><p>quoted</p></blockquote>", [](PageFixture& f) {
             f.Caret(f.At("quoted"));
             f.Key(9, kModShift);
         }},
        {"forward Delete", "<p>abc</p>", [](PageFixture& f) {
             f.Caret(f.At("b"));
             f.Key(127);
         }},
        {"Delete of a selection across blocks", "<h2>head</h2><p>tail</p>", [](PageFixture& f) {
             // Starts inside the heading and ends inside the paragraph, so "he" and "il" survive
             // from two different blocks and undo has to separate them again.
             f.Select(f.At("ad"), f.At("ta", true));
             f.Key(127);
         }},
        {"Return splits a paragraph", "<p>leftright</p>", [](PageFixture& f) {
             f.Caret(f.At("right"));
             f.Key(13);
         }},
        {"Return in a list item", "<ul><li>one</li><li>two</li></ul>", [](PageFixture& f) {
             f.Caret(f.At("one", true));
             f.Key(13);
         }},
        {"Return inside a list item's text", "<ol><li>onetwo</li></ol><p>after</p>", [](PageFixture& f) {
             f.Caret(f.At("two"));
             f.Key(13);
         }},
        {"Return after a term", "<dl><dt>term</dt><dd>meaning</dd></dl>", [](PageFixture& f) {
             f.Caret(f.At("term", true));
             f.Key(13);
         }},
        {"replace a range", "<p>abc</p>", [](PageFixture& f) {
             cDataRef text;
             text.SetBuffer("XYZ", 3);
             // Replaces the range directly, with no selection made and no key sent, so this action
             // doesn't come from typing.
             f.view.ReplaceRange(cTextRange(f.At("b"), f.At("b", true)), cInsertSpec(text, nullptr, nullptr));
         }},
        {"a non-breaking space", "<p>ab</p>", [](PageFixture& f) {
             f.Caret(f.At("b"));
             f.Key(' ', kModControl);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.html);
        // Recorded after loading but before the edit places its caret or selection, which is one
        // more reason to leave the selection out of the dump.
        const std::string before = EngineDump(Engine(), false);
        c.edit(*this);
        const std::string after = EngineDump(Engine(), false);
        // An edit that did nothing would pass the round trip, since both states would be equal;
        // this check rules that out.
        EXPECT_NE(after, before);
        ASSERT_NE(frame.GetLastAction(), nullptr);
        EXPECT_TRUE(frame.CanUndo());
        ExpectUndoRedoRoundTrip(*this, before, after);
    }
}

TEST_F(UndoTest, AStyleChangeOfACaretOnlyChangesTheTypingStyleAndCannotBeUndone) {
    Load("<p>abc</p>");
    Caret(At("b"));
    auto* record = new cStyleChangeRecord(kChangeFace, kFaceAddBits);
    record->Style().SetStyleBits(0x8000);
    view.ApplyTextStyle(record, nullptr, true);
    // The change is recorded as an action even though it can't be undone, so a caller must ask
    // CanUndo and not merely test for an action. The menu item is disabled, yet the change count
    // still goes up.
    ASSERT_NE(frame.GetLastAction(), nullptr);
    EXPECT_FALSE(frame.CanUndo());
    EXPECT_EQ(UndoItem(), " (disabled)");
    EXPECT_EQ(frame.ChangeCount(), 1);  // still a change
}

TEST_F(UndoTest, ReplacingInsideAParagraphWithBlockAttributesKeepsThemOnUndo) {
    // The replaced word lies inside a paragraph that has its own alignment and class. The full
    // dumps would show if undo brought back the text but lost either of them, or disturbed the
    // next paragraph.
    Load("<p align=\"center\" class=\"x\">middle text</p><p>next</p>");
    const std::string before = EngineDump(Engine(), false);
    cDataRef text;
    text.SetBuffer("Q", 1);
    view.ReplaceRange(cTextRange(At("text"), At("text", true)), cInsertSpec(text, nullptr, nullptr));
    const auto* action = dynamic_cast<cTextEditAction*>(frame.GetLastAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->ExtraLength(), 1);
    const std::string after = EngineDump(Engine(), false);
    ExpectUndoRedoRoundTrip(*this, before, after);
}

// A drag within one engine, forward and as a copy, on bare engines.
TEST(MoveTextAction, MovesForwardCopiesAndTakesBack) {
    platform::ScopedTestFonts fonts;
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cDataRef text;
        text.SetBuffer("abcdefgh", 8);
        ASSERT_EQ(engine.Replace(cTextRange(0, 0), cInsertSpec(text, nullptr, nullptr)), kNoErr);
        const std::string before = EngineDump(engine, false);
        // The action works on engines without views here. Init only sets up the move; Do performs
        // it once, and after that Undo and Redo alternate.
        cMoveTextAction action;
        // "bc" to after "f".
        ASSERT_EQ(action.Init(nullptr, nullptr, &engine, cTextRange(1, 3), nullptr, &engine, 6, copy), kNoErr);
        // A move takes the two bytes at 1 to 3 out from before the target, so offset 6 becomes 6 -
        // 2 = 4. A copy removes nothing and keeps 6.
        EXPECT_EQ(action.Destination(), copy ? 6u : 4u);
        ASSERT_EQ(action.Do(), kNoErr);
        EXPECT_EQ(EngineString(engine), copy ? "abcdefbcgh" : "adefbcgh");
        const std::string after = EngineDump(engine, false);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(action.Undo(), kNoErr);
            EXPECT_EQ(EngineDump(engine, false), before);
            ASSERT_EQ(action.Redo(), kNoErr);
            EXPECT_EQ(EngineDump(engine, false), after);
        }
    }
}

TEST(MoveTextAction, AFailureAtAnyPointOfDoLosesNoText) {
    platform::ScopedTestFonts fonts;
    platform::ScopedNoticeRecorder notices;
    int failures = 0;
    // Each round lets one more allocation succeed before the failure, working through Do one point
    // at a time on a new engine. The 60 is just an upper limit, as the loop normally leaves
    // earlier.
    for (int skip = 0; skip < 60; ++skip) {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cDataRef text;
        text.SetBuffer("abcdefgh", 8);
        ASSERT_EQ(engine.Replace(cTextRange(0, 0), cInsertSpec(text, nullptr, nullptr)), kNoErr);
        cMoveTextAction action;
        ASSERT_EQ(action.Init(nullptr, nullptr, &engine, cTextRange(1, 3), nullptr, &engine, 6, false), kNoErr);
        ResultCode r;
        {
            // Kept in its own block so that the failure is lifted before the checks below, which
            // allocate strings themselves.
            ScopedAllocationFailure failure(skip);
            r = action.Do();
            // Do finished without reaching the failing allocation, so there are no further points
            // to try.
            if (!failure.Fired()) break;
        }
        // A failed allocation need not make Do fail. If it reports an error the text must be
        // untouched, and if it reports success the move must be complete; text moved halfway is
        // wrong in both cases.
        if (r != kNoErr) {
            ++failures;
            EXPECT_EQ(EngineString(engine), "abcdefgh") << skip;
        } else {
            EXPECT_EQ(EngineString(engine), "adefbcgh") << skip;
        }
    }
    // Without this the test could pass although no injected failure ever made Do return an error.
    EXPECT_GT(failures, 0);
}

}  // namespace
