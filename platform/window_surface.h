// A window surface: a top-level window whose pixels live in a retained canvas
// (one logical pixel per pixel), so that the program can draw at any time,
// not only while the window paints, and read pixels back.
//
// Two regions of our own track the canvas: must-redraw (invalidated and not
// drawn yet; the views read it) and must-blit (canvas pixels changed outside
// a paint, such as the caret, not-xor outlines or scrolled areas). A paint
// first lets the painter redraw the must-redraw part into the canvas through
// the ordinary port path, then shows what changed.
//
// The window is also the host of input: it turns Qt's mouse, key, wheel,
// focus and resize events into event records (port coordinates, modifiers 2
// shift, 4 alt, 8 control, 16 right button; arrow keys 28 to 31), keeps the
// input state up to date, and runs two timers: a 16 ms tracking tick while a
// mouse button is held (auto-scrolling then goes at the same speed however
// fast the mouse sends events) and an idle tick for the caret.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/drag.h"
#include "platform/input_state.h"
#include "platform/region.h"
#include "platform/surface.h"

class QEvent;

namespace platform {

class ChildWindow;
class WindowSurface;

// What a scroll bar reports: the actions of its arrows, its track and its
// thumb (a thumb position is 32 bits wide).
enum ScrollCode : int {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
};

struct ScrollBarState {
    bool shown = false;
    bool enabled = false;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t page = 0;
    std::int32_t position = 0;
};

// The width of a vertical bar and the height of a horizontal one.
inline constexpr int kSurfaceBarThickness = 16;

// What a window does with drags over it. Each call but the leave answers
// the effect to report (kDropEffect..., none: the window would not take the
// drop there). The data stays valid from the enter to the leave or drop.
class DropEvents {
  public:
    virtual ~DropEvents() = default;
    virtual std::uint32_t DragEntered(WindowSurface*, const DropData& data, int h, int v) = 0;
    virtual std::uint32_t DragMoved(WindowSurface*, int h, int v) = 0;
    virtual void DragLeft(WindowSurface*) = 0;
    virtual std::uint32_t Dropped(WindowSurface*, int h, int v) = 0;
    // The window is being destroyed: nothing may reach it afterwards.
    virtual void WindowGone(WindowSurface*) {}
};

class WindowPainter {
  public:
    virtual ~WindowPainter() = default;
    // Draws the region (device coordinates) into the window's canvas.
    virtual void Redraw(WindowSurface* window, const Region& region) = 0;
};

// What a window reports; every call is on the user-interface thread.
class WindowEvents {
  public:
    virtual ~WindowEvents() = default;
    // A double click arrives as a plain press: the program counts clicks.
    virtual void MouseDown(WindowSurface*, const EventRecord&) {}
    virtual void MouseMoved(WindowSurface*, const EventRecord&) {}
    // Also sent when the window loses the mouse while a button is held.
    virtual void MouseUp(WindowSurface*, const EventRecord&) {}
    // One call per typed character (Windows-1252) or key code, in the
    // order typed; the handler may take the plain characters that wait
    // behind it (WindowSurface::TakeTypedCharacter).
    virtual void KeyDown(WindowSurface*, const EventRecord&) {}
    // Pixels to scroll; positive shows what lies below or to the right.
    virtual void Wheel(WindowSurface*, int, int) {}
    virtual void FocusChanged(WindowSurface*, bool) {}
    virtual void Resized(WindowSurface*, int, int) {}
    virtual void TrackTick(WindowSurface*) {}
    virtual void IdleTick(WindowSurface*) {}
    // Before every press, so that a click can activate the window's view.
    virtual void MouseActivate(WindowSurface*, const EventRecord&) {}
    // A bar's action; the bar moves only when the receiver sets it.
    virtual void ScrollAction(WindowSurface*, bool /*vertical*/, int /*code*/, std::int32_t /*position*/) {}
    // Shift, Control or Alt went down or up (the cursor may change shape).
    virtual void ModifiersChanged(WindowSurface*, std::uint16_t) {}
};

inline constexpr int kTrackTickMilliseconds = 16;

class WindowSurface : public Surface {
  public:
    // A window of a fixed client size; the painter is not owned.
    WindowSurface(int width, int height, WindowPainter* painter);
    ~WindowSurface() override;

    void Show();
    void Invalidate(const Region& region);
    void InvalidateAll();
    const Region& MustRedraw() const { return mustRedraw_; }
    const Region& MustBlit() const { return mustBlit_; }

    const Region* PendingRedraw() const override { return &mustRedraw_; }
    void PixelsChanged(const Rect& rect) override;
    void PixelsScrolled(const Rect& rect, int dx, int dy) override;
    bool ScreenOffset(int* x, int* y) const override;
    bool CursorPosition(int* x, int* y) const override;
    void SetUpdatesEnabled(bool enabled) override;
    bool UpdatesEnabled() const override;

    // The widget, for test equipment (a QWidget*).
    void* Widget() const;

    // Input goes to events (not owned; null: nowhere).
    void SetEvents(WindowEvents* events) { events_ = events; }
    WindowEvents* Events() const { return events_; }
    // Lets the user resize the window; the canvas follows the client size.
    void SetResizable(bool resizable);
    // Resizes the canvas and the window (keeping the pixels that still fit).
    void Resize(int width, int height);
    // The idle tick's period; 0 stops it.
    void SetIdleInterval(int milliseconds);
    bool IsTrackTicking() const;
    // Sends MouseUp when a button is held, and stops the tracking tick.
    void ReleaseMouse();

    // Drags over the window go to these (not owned; null: it takes none).
    void SetDropEvents(DropEvents* events);
    // One of Qt's drag events for the window; true when it was one.
    bool DragEvent(QEvent* event);
    // The same for a widget of the child window around the canvas (a
    // QWidget*): its points are taken in the canvas's coordinates.
    bool DragEventFrom(QEvent* event, void* fromWidget);
    // While a drag rests over the window, its last move is sent again every
    // 50 ms (Qt sends moves only on movement), so that what waits on the
    // pointer resting can happen. This sends it now; false without a drag
    // over the window.
    bool RepeatDragOver();
    static constexpr int kDragRepeatMilliseconds = 50;

    // ---- Keyboard queue ----
    // Keys do not reach KeyDown from inside their Qt event: each joins the
    // window's queue and posts one flush behind it, so that the keys
    // already waiting in Qt's queue join too before the first is handled,
    // and fast typing arrives as a batch.
    //
    // The next waiting key when it is a plain character (no Control or
    // Alt, above 31, not Delete), taken from the queue; false, leaving the
    // queue as it is, when none waits or a key of another kind comes first.
    bool TakeTypedCharacter(unsigned char* character);
    // Hands every waiting key to KeyDown now, in order.
    void FlushKeys();
    std::size_t WaitingKeys() const { return keys_.size(); }
    // Queues a key as if it had been pressed (input-method text, tests).
    void QueueKey(const EventRecord& record);

    struct Window;
    void Paint(const Region& exposed);
    void ResizeCanvas(int width, int height);

    // A surface in a child window: it fills the child's client area, with a
    // vertical bar at its right and a horizontal one at its bottom; the
    // canvas is what the shown bars leave. The surface must go before the
    // child window.
    void PlaceInChild(ChildWindow& child);
    bool IsPlaced() const { return bars_ != nullptr; }
    // The same in any widget (a QWidget*) that lays the frame widget out:
    // the edge of a frame in a frame set. A surface already placed moves.
    void PlaceInWidget(void* parent);
    // The client area the canvas and the bars share; false when the surface
    // is not placed in a child window.
    bool ClientArea(int* width, int* height) const;
    void ShowScrollBar(bool vertical, bool shown);
    void EnableScrollBar(bool vertical, bool enabled);
    void SetScrollRange(bool vertical, std::int32_t maximum, std::int32_t page);
    void SetScrollPosition(bool vertical, std::int32_t position);
    ScrollBarState ScrollBar(bool vertical) const;
    // The bar acts as if the user had clicked it (test equipment and the
    // benchmarks drive the bars this way); false for a hidden or disabled
    // bar, which takes no clicks.
    bool TriggerScroll(bool vertical, int code, std::int32_t position = 0);
    // The frame widget (a QWidget*) holding canvas and bars, or null.
    void* FrameWidget() const;
    bool HasFocus() const;
    void TakeFocus();
    // Whether a press gave the window its focus since the last call.
    bool TakeFocusByClick();
    bool IsVisible() const;
    // Paints what waits to be painted now (UpdateWindow).
    void UpdateNow();

  private:
    struct Bars;
    struct BarsDeleter {
        void operator()(Bars* bars) const;
    };
    std::unique_ptr<Window> window_;
    std::unique_ptr<Bars, BarsDeleter> bars_;
    WindowPainter* painter_;
    WindowEvents* events_ = nullptr;
    Region mustRedraw_;
    Region mustBlit_;
    bool painting_ = false;
    DropEvents* dropEvents_ = nullptr;
    std::unique_ptr<DropData> drop_;
    // Drags over the whole child window (title bar, borders and bars too)
    // come to the canvas's drop events, and the resting repeat.
    struct DropCover;
    struct DropCoverDeleter {
        void operator()(DropCover* cover) const;
    };
    std::unique_ptr<DropCover, DropCoverDeleter> cover_;
    void CoverChild();
    void FinishLeave();
    std::deque<EventRecord> keys_;
    bool flushingKeys_ = false;
};

} // namespace platform
