// PCommonWindow: the frame window of a document, on the managed child
// frame. It keeps the window's single last undoable action with the view
// that owns it and answers Undo/Redo (57643), one level, alternating; it
// counts the changes since the document was last saved, remembers its
// active view, and sets its title from a path. cChildViewIter walks the
// views of one frame.
#pragma once
#include <memory>
#include <cstdint>
#include <vector>
#include <string>

#include "app/command_handler.h"
#include "app/vector_frame.h"

class cAction;
class PCommonDoc;
class PCommonView;
class cDragRef;

inline constexpr std::uint32_t kUndoCommand = 57643;
// The item texts of 57643: this base + 16 "&Undo\tCtrl+Z", + 17 "Red&o\tCtrl+Z".
inline constexpr int kUndoTextBase = 26909;

class PCommonWindow : public CVectorFrame, public cCommandHandler {
public:
    explicit PCommonWindow(platform::MainWindow& main);
    PCommonWindow(const PCommonWindow&) = delete;
    PCommonWindow& operator=(const PCommonWindow&) = delete;
    ~PCommonWindow() override;

    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                 unsigned char* itemText) override;
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;
    // A last action exists and can be undone.
    virtual bool CanUndo() const;
    virtual void ActivateView(PCommonView*) {}
    virtual void SetActiveView(PCommonView* view);
    PCommonView* GetActiveView() const { return activeView_; }
    // The frame-set view of a page window showing a frame set (an opaque
    // view here); none otherwise.
    virtual PCommonView* GetFrameSetView() const { return nullptr; }

    // Replaces the last action (deleting the previous one) and takes it
    // over; a new action counts one change and reads as done.
    void SetLastAction(cAction* action, PCommonView* owner);
    cAction* GetLastAction() const { return lastAction_; }
    PCommonView* GetActionView() const { return actionView_; }
    // True while the last action's effect is in place (the item offers Undo).
    bool IsActionDone() const { return undoDone_ != 0; }

    // True raises a counter at or below 0 to 1 (a larger one stays), so
    // that a change after Undo across a save still counts; false clears it.
    void SetChanged(bool changed);
    std::int32_t ChangeCount() const { return changeCount_; }
    // A key joined the last typing action: the text changed though no
    // action was recorded. A counter at or below 0 becomes 1.
    void NoteActionExtended();
    // The document was saved (or read): the text now is the saved one.
    void NoteSaved();
    // Whether the text may differ from the one last saved: the counter is
    // above 0, or Undo and Redo have moved away from the saved text (the
    // counter alone reads 0 after an Undo across a save).
    bool HasUnsavedChanges() const;

    // Puts the window on top of its siblings and shows it.
    void BringToFront();

    // Makes the window in the main window; with a document the document
    // takes the frame and hands it the view, otherwise the view becomes
    // the frame's active view.
    virtual bool LoadFrame(const std::string& classGuid, std::uint32_t menuId, const std::string& title,
                           PCommonDoc* document, PCommonView* view);

    // The path's file name becomes the active document's title, or the
    // window text when the frame has no document.
    void SetTitleFromPath(const unsigned char* path);
    const std::string& WindowText() const { return windowText_; }
    // The window shows a new title (the document's or its own text).
    virtual void ShowTitle(const std::string&) {}
    // The window is drawn again.
    virtual void InvalidateWindow() {}

    // The document the frame shows (set by the document when it takes the
    // frame).
    void SetActiveDocument(PCommonDoc* document) { document_ = document; }
    PCommonDoc* GetActiveDocument() const { return document_; }

    const platform::CommandMap* GetCommandMap() const override;

    // ---- Drops on the window (drag and drop) ----
    // Once: the window's view takes the drags over it from now on.
    void CreateDropTarget();
    // Must run while the view's window still exists.
    void DestroyDropTarget();
    cDragRef* DropTarget() const { return dropTarget_.get(); }
    // A view leaves the window (a frame taken out of a frame set): drags
    // go on to reach the window through its active view.
    void ViewLeaving(PCommonView* view);
    std::uint32_t DragEnter(cDragRef* drag);
    void DragLeave(cDragRef* drag);
    std::uint32_t DropOnView(cDragRef* drag);
    // The view whose rectangle, 16 pixels wider on every side, holds the
    // drag's point; both in the window's client coordinates.
    PCommonView* ViewAtPoint(cDragRef* drag) const;
    PCommonView* DragView() const { return dragView_; }

private:
    static std::uint32_t DropTracking(std::int16_t message, void* window, void* refCon, cDragRef* drag);
    static std::uint32_t DropReceive(void* window, void* refCon, cDragRef* drag);
    std::unique_ptr<cDragRef> dropTarget_;
    PCommonView* dragView_ = nullptr;
    // ---- end of drops ----

protected:
    PCommonView* activeView_ = nullptr;
    std::int32_t changeCount_ = 0;

private:
    bool AtSavedText() const;

    PCommonDoc* document_ = nullptr;
    std::string windowText_;
    cAction* lastAction_ = nullptr;  // owned
    PCommonView* actionView_ = nullptr;
    std::uint8_t undoDone_ = 0;
    // Where the saved text lies: the side of `savedAction_` that
    // `savedDone_` names (no action: the text as it is, until one comes);
    // unreachable once the text moved away without an action to go back by.
    const cAction* savedAction_ = nullptr;
    bool savedDone_ = false;
    bool savedReachable_ = true;
};

// The views of one frame: the leaf page views of its frame set, depth
// first, or else its active view once.
class cChildViewIter {
public:
    explicit cChildViewIter(const PCommonWindow& frame);
    virtual ~cChildViewIter() { Done(); }
    cChildViewIter(const cChildViewIter&) = delete;
    cChildViewIter& operator=(const cChildViewIter&) = delete;
    PCommonView* Next();
    void Done() {
        views_.clear();
        next_ = 0;
    }

private:
    std::vector<PCommonView*> views_;
    std::size_t next_ = 0;
};
