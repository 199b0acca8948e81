/*
 * Drives the busy cursor, the mouse and modifier snapshot and the main-window focus calls, with
 * simulated platform input instead of a real window system. The cursor is shared platform state: a
 * test sets a starting cursor, calls Begin and End, and reads the current cursor back. The window
 * test first calls with no shell, then creates a recording shell that answers the same free
 * functions.
 */
#include <gtest/gtest.h>

#include "toolbox/input.h"

#include "tests/support/recording_app_shell.h"

namespace {

struct CursorFixture : ::testing::Test {
    // The cursor outlives a test, and the arrow fallback test depends on starting with none set.
    ~CursorFixture() override { platform::SetCursor(platform::kCursorNone); }
    platform::ScopedInputState input;
};


} // namespace

TEST_F(CursorFixture, BusyCursorShowsTheWaitCursorAndPutsBackTheOldOne) {
    SetEditCursor();
    cBusyCursor busy;
    busy.Begin(1);
    EXPECT_EQ(platform::CurrentCursor(), platform::kCursorWait);
    busy.Begin(1); // already shown: the edit cursor stays remembered
    busy.End();
    EXPECT_EQ(platform::CurrentCursor(), kEditCursor);
    EXPECT_FALSE(busy.IsShowing());
}

TEST_F(CursorFixture, BusyCursorWithoutAnEarlierCursorRemembersTheArrow) {
    cBusyCursor busy;
    busy.Begin(1);
    busy.End();
    EXPECT_EQ(platform::CurrentCursor(), platform::kCursorArrow);
}

TEST_F(CursorFixture, DelaySixtyWhileTheButtonIsDownShowsNothing) {
    SetArrowCursor();
    platform::SetMouseButtons(true, false);
    cBusyCursor busy;
    // A long delay shows nothing while the button is held, and the object stays idle, so the next
    // Begin can still take effect.
    busy.Begin(60);
    EXPECT_EQ(platform::CurrentCursor(), platform::kCursorArrow);
    EXPECT_FALSE(busy.IsShowing());
    busy.Begin(1); // the start-up's delay shows it even while the button is held
    EXPECT_EQ(platform::CurrentCursor(), platform::kCursorWait);
    busy.End();
}

TEST_F(CursorFixture, EndLeavesACursorSetMeanwhileInPlace) {
    SetArrowCursor();
    cBusyCursor busy;
    busy.Begin(1);
    SetEditCursor();
    // End restores the remembered cursor only while the wait cursor is still current; here the
    // edit cursor has replaced it.
    busy.End();
    EXPECT_EQ(platform::CurrentCursor(), kEditCursor);
    busy.Begin(1); // forgotten: a new Begin works again
    EXPECT_TRUE(busy.IsShowing());
    busy.End();
    EXPECT_EQ(platform::CurrentCursor(), kEditCursor);
}

TEST_F(CursorFixture, MouseEventAndModifiersComeFromTheInputState) {
    platform::SetMousePosition(12, 34);
    // 0x100 is a bit outside the two modifier keys; both readers must mask it off.
    platform::SetModifierKeys(kShiftKey | kControlKey | 0x100);
    cEventRecord record;
    // A stale value, to prove that GetMouseEvent overwrites the field with 0.
    record.message = 99;
    GetMouseEvent(&record);
    EXPECT_EQ(record.message, 0u);
    EXPECT_EQ(record.h, 12);
    EXPECT_EQ(record.v, 34);
    EXPECT_EQ(record.modifiers, kShiftKey | kControlKey);
    EXPECT_EQ(GetModifierKeys(), kShiftKey | kControlKey);
    EXPECT_FALSE(IsMouseButtonDown());
}

TEST(AppWindows, WithoutAShellThereIsNoFrameAndNoFocus) {
    EXPECT_EQ(GetActiveChildFrame(), nullptr);
    EXPECT_FALSE(AppHasFocus());
    EXPECT_FALSE(ActivateMainWindow());
    cRecordingAppShell shell;
    int frame = 0;
    shell.activeFrame = &frame;
    EXPECT_EQ(GetActiveChildFrame(), &frame);
    // The result tells whether the focus was there before the call, not whether activation worked.
    // Both calls activate, hence the count of 2.
    EXPECT_FALSE(ActivateMainWindow()); // it did not have the focus; now it has
    EXPECT_TRUE(AppHasFocus());
    EXPECT_TRUE(ActivateMainWindow());
    EXPECT_EQ(shell.activations, 2);
}
