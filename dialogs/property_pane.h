// cPropertyPane: the base of the modeless property panes. A pane floats in
// a tool frame, shows the selection of one page view (its target), applies
// the user's edits to that page, closes or hides itself when there is
// nothing to show, and sends Undo to the target. Enter applies, Escape
// closes the frame.
#pragma once
#include <cstdint>

#include "app/common_window.h"  // kUndoCommand
#include "dialogs/win_dlg.h"

class PPageView;

namespace platform {
class ToolFrame;
}

// Set while a pane handles a left-button press: a page view deactivated
// meanwhile lost the focus to a pane and keeps its panes bound.
bool PaneClickFlag();
void SetPaneClickFlag(bool set);


class cPropertyPane : public cItemDlg {
public:
    // The frame (not owned) hosts the pane's window; the pane starts
    // without a target and with the lock at 0.
    cPropertyPane(std::uint32_t templateId, platform::ToolFrame* frame, bool keepWhenEmpty);

    // Builds the pane's window inside its frame (hidden, untargeted).
    bool CreatePane();

    virtual void SetTarget(PPageView* view);
    virtual void TargetClosing(PPageView* view);
    virtual void Refresh();
    virtual void Apply(bool checkFocus, bool refocus);

    void Hide() override;
    void Hide2() override;
    // Asks the frame to close (the frame goes, and the pane with it).
    void EndOK() override;

    PPageView* Target() const { return target_; }
    std::int32_t ApplyLock() const { return lock_; }
    bool KeepWhenEmpty() const { return keepWhenEmpty_; }
    platform::ToolFrame* Frame() const { return frame_; }

    // Undo reaching the pane: the target's answer, or disabled without one.
    bool DoUndo();
    bool UndoEnabled();

protected:
    // Fills the controls from the target's selection; false when there is
    // nothing to show.
    virtual bool Load() { return true; }
    // Builds the change from the controls and posts it to the target.
    virtual void DoApply() {}
    // Gives the keyboard focus to the target view's window.
    virtual void FocusTarget();

    void LowerLock() { --lock_; }
    void RaiseLock() { ++lock_; }

    bool OnDialogKey(platform::Dialog& dialog, Key key) override;

private:
    void CloseOrHide();

    PPageView* target_ = nullptr;
    std::int32_t lock_ = 0;
    bool keepWhenEmpty_;
    platform::ToolFrame* frame_;
};
