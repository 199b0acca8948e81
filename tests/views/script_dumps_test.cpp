// What `dump undo` shows after the scripts of the typing and undo cases,
// driven the way quillet-script drives a page window: keys posted to the
// view's window before any runs, Undo as command 57643.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "app/common_doc.h"
#include "platform/window_surface.h"
#include "tests/tools/undo_dump.h"
#include "tests/views/page_fixture.h"

namespace {



// Loads a one-paragraph page, posts keys to its window and compares the complete undo dump after
// each step, so a change in any dumped line fails. Text and keys are posted first and handled by
// the Run that follows, which is why several can wait in the queue together. The same Undo command
// serves both directions: sent again after an undo it redoes, and the dumped item text shows which
// comes next.
struct ScriptDumps : WindowPageFixture {
    void SetUp() override {
        WindowPageFixture::SetUp();
        Load("<p>Hello world</p>", 0);
    }
    void Type(const std::string& text) {
        PostText(text);
        Run();
    }
    void Key(int key, const char* text = "") {
        Post(key, QString::fromLatin1(text));
        Run();
    }
    void Undo() { EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0)); }
    std::vector<std::string> Dump() { return DumpUndo(frame, "&Undo\tCtrl+Z"); }
};

using Lines = std::vector<std::string>;

TEST_F(ScriptDumps, TypedUndoRedoUndo) {
    Type("abc");
    // Traced over the four dumps, the counter reads 1, 0, 2, 1: an undo takes one off, but the
    // redo here adds two. The text therefore ends as it was loaded while modified stays 1.
    EXPECT_EQ(Dump(), (Lines{"action \"key \" done undoable 1", "typing range 0 0 lowest -1 end 3 closed 0 keys 1",
                             "item \"&Undo\\tCtrl+Z\" enabled", "counter 1", "changes 2", "modified 1"}));
    Undo();  // back to the saved text
    EXPECT_EQ(Dump(), (Lines{"action \"key \" undone undoable 1", "typing range 0 0 lowest -1 end 3 closed 1 keys 1",
                             "item \"Red&o\\tCtrl+Z\" enabled", "counter 0", "changes 1", "modified 0"}));
    Undo();
    EXPECT_EQ(Dump(), (Lines{"action \"key \" done undoable 1", "typing range 0 0 lowest -1 end 3 closed 1 keys 1",
                             "item \"&Undo\\tCtrl+Z\" enabled", "counter 2", "changes 2", "modified 1"}));
    Undo();  // the counter keeps its rules: it reads one change left
    EXPECT_EQ(Dump(), (Lines{"action \"key \" undone undoable 1", "typing range 0 0 lowest -1 end 3 closed 1 keys 1",
                             "item \"Red&o\\tCtrl+Z\" enabled", "counter 1", "changes 1", "modified 1"}));
    EXPECT_EQ(EngineString(*view.Engine()), "Hello world");
}

TEST_F(ScriptDumps, FourBackspacesAndOneUndo) {
    Key(Qt::Key_End);
    // All four keys are queued before one Run, yet each is counted. The caret starts at 11, so
    // lowest becomes 11 - 4 = 7, and changes is the four keys plus one.
    for (int i = 0; i < 4; ++i) Post(Qt::Key_Backspace, "\b");
    Run();
    EXPECT_EQ(EngineString(*view.Engine()), "Hello w");
    EXPECT_EQ(Dump(), (Lines{"action \"key \" done undoable 1", "typing range 0 11 lowest 7 end 7 closed 0 keys 4",
                             "item \"&Undo\\tCtrl+Z\" enabled", "counter 1", "changes 5", "modified 1"}));
    Undo();
    EXPECT_EQ(EngineString(*view.Engine()), "Hello world");
    EXPECT_EQ(Dump(), (Lines{"action \"key \" undone undoable 1", "typing range 0 11 lowest 7 end 7 closed 1 keys 4",
                             "item \"Red&o\\tCtrl+Z\" enabled", "counter 0", "changes 4", "modified 0"}));
}

TEST_F(ScriptDumps, ABurstOfTwentyIsOneActionOfTwoKeys) {
    // Twenty letters arrive as two keys that join one action, so counter stays 1 while changes is
    // 2 + 1 = 3.
    Type("abcdefghijklmnopqrst");
    EXPECT_EQ(Dump(), (Lines{"action \"key \" done undoable 1", "typing range 0 0 lowest -1 end 20 closed 0 keys 2",
                             "item \"&Undo\\tCtrl+Z\" enabled", "counter 1", "changes 3", "modified 1"}));
}

TEST_F(ScriptDumps, TabUndoRedoOnASavedPageReadsModified) {
    Key(Qt::Key_Tab, "\t");
    // The counter goes from 1 to 0 here and to 2 with the redo below.
    Undo();
    Undo();
    EXPECT_EQ(Dump(), (Lines{"action \"blks\" done undoable 1", "item \"&Undo\\tCtrl+Z\" enabled", "counter 2",
                             "changes 1", "modified 1"}));
}

}  // namespace
