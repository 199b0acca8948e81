// PCommonView: the base of every view of a document window. It turns the
// window's mouse and key input into the editor's event records, counts the
// clicks of a multiple click, keeps the work a view defers to idle time and
// counts the changes made in the view, telling its frame whether any are
// unsaved. What depends on the view's content is left to the subclasses.
#pragma once
#include <cstdint>

#include "app/command_handler.h"
#include "app/vector_frame.h"
#include "platform/window_surface.h"
#include "toolbox/region.h"
#include "toolbox/result.h"
#include "views/periodical.h"

class cAction;
class cDragRef;
class cLinkRef;
class PCommonView;
class PCommonWindow;
class cPort;

// The one view whose port is current and locked; null when none.
inline PCommonView* gDrawFocusView = nullptr;
// The update region of the paint being served (port coordinates), else null.
inline RgnHandle gPaintRegion = nullptr;
// Raised while the document asks whether to save the frames of a frame
// set: activation then binds panes at idle time instead of at once.
inline std::int32_t gSavePromptCounter = 0;

// View flags (GetFlags): 0 a WYSIWYG page, 2 source text, 4 the Java console.
inline constexpr std::uint32_t kSourceViewFlag = 0x02;
inline constexpr std::uint32_t kConsoleViewFlag = 0x04;

// Set by the application just before it makes a source window or the
// console, and back to 0 right after; every view copies it when made.
inline std::uint32_t gNextViewFlags = 0;

// Work waiting for idle time.
enum : std::uint32_t {
    kPendingDeactivated = 0x01,
    kPendingActivated = 0x02,
    kPendingBindPanes = 0x04,
    kPendingSourceStep = 0x08,
    kPendingSelection = 0x10,
    kPendingCloseDocument = 0x20,
};

// Modifiers of the event records.
enum : std::uint16_t {
    kModShift = 0x02,
    kModAlt = 0x04,
    kModControl = 0x08,
    kModRightButton = 0x10,  // alone: a right press does not keep the keys
};

// A point in document coordinates (window point plus port origin).
struct cMouseEvent {
    std::int16_t v = 0;
    std::int16_t h = 0;
    std::uint32_t word = 0;
    std::int16_t screenV = 0;
    std::int16_t screenH = 0;
    std::uint16_t modifiers = 0;
};

struct cKeyEvent {
    std::uint32_t character = 0;
    std::uint32_t unused = 0;
    std::uint16_t modifiers = 0;
};

// The last left press of any view: one memory for the whole program, so
// that a press in another view starts a new click count.
struct cClickMemory {
    std::uint32_t time = 0;
    std::int16_t v = 0;
    std::int16_t h = 0;
    std::int32_t count = 0;
};
inline cClickMemory gClickMemory;

// The click count of a left press at (v, h) at `now`: one more than the
// last when it came within the double-click time and 2 pixels, else 1.
std::int32_t CountClick(cClickMemory& memory, std::uint32_t now, std::int16_t v, std::int16_t h,
                        std::uint32_t doubleClickTime);

// A typed character as a key event: printable characters carry no
// modifiers (the keys only made the character); the blank and control
// characters keep them; a line feed is a carriage return.
cKeyEvent TranslateCharacter(std::uint32_t character, std::uint16_t keyboardModifiers);

// Virtual keys that scroll (ScrollForKey).
enum : int { kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24 };

class PCommonView : public cCommandHandler,
                    public cPeriodical,
                    public cFrameClient,
                    public platform::WindowEvents,
                    public platform::WindowPainter {
public:
    PCommonView();
    PCommonView(const PCommonView&) = delete;
    PCommonView& operator=(const PCommonView&) = delete;
    ~PCommonView() override;

    virtual std::uint32_t GetFlags() const { return viewFlags_; }
    bool IsSourceView() const { return (GetFlags() & kSourceViewFlag) != 0; }

    // The frame window of the view (not owned; null before it has one).
    void SetParentFrame(PCommonWindow* frame) { frame_ = frame; }
    virtual PCommonWindow* GetParentFrame() const { return frame_; }

    void SpendTime() override;
    virtual std::int32_t GetSleepTime() const { return pending_ != 0 ? 0 : 0x7FFFFFFF; }

    virtual void SetChangeCount(std::int32_t count, bool clearUndoAtZero);
    std::int32_t ChangeCount() const { return changeCount_; }
    void NoteChange() { SetChangeCount(changeCount_ + 1, true); }
    // A change that cannot be undone: the last action would undo it wrongly.
    void NoteIrreversibleChange() {
        SetChangeCount(changeCount_ + 1, true);
        ClearLastAction(false);
    }

    virtual void SelectionChanged(bool deferred);
    virtual void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnlyFlag() const { return readOnly_; }
    std::uint32_t Pending() const { return pending_; }

    virtual void Activate();
    virtual void Deactivate();
    // Whether the window with the keyboard focus is this view; a view
    // without a window never has it.
    virtual bool HasKeyboardFocus() const { return false; }

    // Input from the window, already in window coordinates.
    void MouseDown(std::int16_t v, std::int16_t h, std::int16_t screenV, std::int16_t screenH,
                   std::uint16_t modifiers, std::uint32_t now, std::uint32_t doubleClickTime);
    void RightMouseDown(std::int16_t v, std::int16_t h, std::int16_t screenV, std::int16_t screenH);
    void CharacterTyped(std::uint32_t character, std::uint16_t keyboardModifiers) {
        HandleKeyPress(TranslateCharacter(character, keyboardModifiers));
    }
    // The port origin added to window points (document coordinates).
    virtual void PortOrigin(std::int16_t& v, std::int16_t& h) const { v = h = 0; }

    virtual void HandleKeyPress(const cKeyEvent& event) = 0;
    virtual void Click(const cMouseEvent& event) = 0;
    virtual void AdjustCursor(std::int16_t v, std::int16_t h, const cMouseEvent& event) = 0;

    // The window the view draws in (null before it has one) and its port.
    virtual platform::WindowSurface* Surface() const { return nullptr; }
    virtual cPort* ViewPort() const { return nullptr; }
    // Makes this view's port the current one, locked; the previous focus
    // view's port is unlocked.
    virtual void FocusDraw();
    // Gives up the drawing focus when view is the focus view (or null).
    static void ReleaseDrawFocus(PCommonView* view);
    // Draws a region (port coordinates; null: everything).
    virtual void Draw(RgnHandle) {}
    virtual void Invalidate();
    virtual void ActivateClick(const cMouseEvent&) {}
    virtual void BecomeTarget() {}

    // ---- The selection's link and the Link to bar ----
    // The selection's one link, or null.
    virtual const cLinkRef* GetSelectionLink() { return nullptr; }
    // Sets (null: removes) the selection's link; the link passes to the
    // view, which frees it when it takes none.
    virtual void SetSelectionLink(cLinkRef* link);
    // What relative links are read against and written relative to; false
    // without a base.
    virtual bool GetBaseURL(unsigned char* spec) const {
        spec[0] = 0;
        return false;
    }
    // The Link to bar's URL becomes the selection's link (an emptied field
    // removes it) when the field was edited or force is set; with force
    // the keyboard goes back to the view.
    void ApplyLinkBar(bool force);

    // ---- Drags over the view: kTrackEnter, kTrackLeave, kTrackInWindow ----
    // The drop effect to show; none by default.
    virtual std::uint32_t DragTrack(std::int16_t, cDragRef*) { return 0; }
    virtual std::uint32_t Drop(cDragRef*) { return 0; }
    // Page Up, Page Down, End and Home.
    virtual void ScrollForKey(int key);
    // By focus: whether the window with the keyboard focus is this view;
    // otherwise whether it is the active view of the main window's active
    // frame.
    bool IsActiveView(bool byFocus) const;
    // The frame's activation (OnActivateView).
    void OnActivateView(bool active) override;

    // The window's messages.
    void Redraw(platform::WindowSurface*, const platform::Region& region) override;
    void MouseDown(platform::WindowSurface*, const platform::EventRecord& event) override;
    void MouseActivate(platform::WindowSurface*, const platform::EventRecord& event) override;
    void MouseMoved(platform::WindowSurface*, const platform::EventRecord& event) override;
    void MouseUp(platform::WindowSurface*, const platform::EventRecord& event) override;
    void TrackTick(platform::WindowSurface*) override;
    void ModifiersChanged(platform::WindowSurface*, std::uint16_t modifiers) override;
    void Wheel(platform::WindowSurface*, int dh, int dv) override;
    void FocusChanged(platform::WindowSurface*, bool focused) override;
    void Resized(platform::WindowSurface*, int width, int height) override;
    void ScrollAction(platform::WindowSurface*, bool vertical, int code, std::int32_t position) override;

    // ---- Undo: the view's side of the frame's one last action ----
    // Makes the action the frame's last action, owned by this view, counts
    // the change and, with perform, does it (a typing action is never done
    // here: its first key is applied by the caller). A null action or a
    // non-zero code is reported and leaves no last action.
    virtual void PostAction(cAction* action, ResultCode code, bool perform);
    // The frame's Undo (done) or Redo of this view's action.
    void UndoRedo(bool done);
    // Drops the frame's last action when this view owns it, or with force.
    virtual void ClearLastAction(bool force);
    // The frame's last action when this view owns it.
    virtual cAction* GetLastAction() const;
    // A failure is reported and the last action dropped.
    virtual void ActionDone(ResultCode code, bool undoing);

    // ---- Keys from the window ----
    // A key as the window surface gives it: characters and control codes,
    // the arrows (28-31), Delete (127) and the page keys (platform codes).
    void WindowKey(std::uint32_t code, std::uint16_t keyboardModifiers);
    // The window's keys, in the order typed.
    void KeyDown(platform::WindowSurface*, const platform::EventRecord& event) override {
        WindowKey(event.message, event.modifiers);
    }

private:
    void DispatchKey(std::uint32_t code, std::uint16_t keyboardModifiers);

public:

protected:
    // What the messages become in the subclasses.
    virtual void OnSize() { gViewResized = true; }
    virtual void OnKillFocus() {}
    virtual void OnScroll(bool, int, std::int32_t) {}
    virtual void OnWheel(int, int) {}
    // A drag that a click began, stepped by moves and ticks, ended by the
    // release; false when no drag is running.
    virtual bool StepTracking(bool) { return false; }
    virtual void EndTracking() {}

    cMouseEvent MouseEvent(std::int16_t v, std::int16_t h, std::int16_t screenV, std::int16_t screenH,
                           std::uint16_t modifiers) const;
    // Closes the view's document: the deferred close of pending bit 0x20.
    virtual void CloseDocument() {}
    void AddPending(std::uint32_t bits) { pending_ |= bits; }

    std::uint32_t pending_ = 1;
    std::int32_t changeCount_ = 0;
    bool linkHover_ = false;
    bool readOnly_ = false;
    std::uint32_t viewFlags_ = 0;

private:
    PCommonWindow* frame_ = nullptr;
};

// The page view in the main window's active child frame, or null.
PCommonView* ActiveFrameView();
