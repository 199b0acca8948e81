// A window of a frame-set tree inside a document frame: a pane (painted and
// clicked through its events) or the edge around a frame's window surface
// (a 2-pixel sunken edge, the surface filling the rest). Windows are placed
// in their parent's client coordinates; a window without a parent waits in
// a hidden parking window, never as a window of its own on the screen.
// Extents are held to 0..32767.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/input_state.h"
#include "platform/region.h"

namespace platform {

class ChildWindow;
class WindowSurface;

inline constexpr int kFrameEdgeWidth = 2;

class FramePainter {
  public:
    virtual ~FramePainter() = default;
    // Rectangles in the window's client coordinates, colours 0xRRGGBB.
    virtual void Fill(const Rect& rect, std::uint32_t rgb) = 0;
};

class FrameWindowEvents {
  public:
    virtual ~FrameWindowEvents() = default;
    // A press captures the mouse for the window until the release.
    virtual void PaneMouseDown(const EventRecord&) {}
    virtual void PaneMouseMoved(const EventRecord&) {}
    virtual void PaneMouseUp(const EventRecord&) {}
    virtual void PanePaint(FramePainter&) {}
    // The window's size changed by (dw, dh) from outside (the document
    // frame resized the root).
    virtual void PaneResized(int, int) {}
};

class FrameWindow {
  public:
    // Hidden, at (0, 0, 64, 64) in the parent (null: the parking window).
    static std::unique_ptr<FrameWindow> MakePane(FrameWindowEvents* events, FrameWindow* parent);
    // The surface moves out of wherever it was placed into the edge.
    static std::unique_ptr<FrameWindow> MakeFrameEdge(WindowSurface& surface, FrameWindow* parent);
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // The root pane fills the child window's client area, replacing what
    // was there (a surface placed there is kept for MakeFrameEdge).
    void FillChild(ChildWindow& child);
    void SetParent(FrameWindow* parent);
    FrameWindow* Parent() const;
    // In the parent's client coordinates.
    Rect WindowRect() const;
    // The top-left corner in the root's client coordinates.
    void Origin(int* x, int* y) const;
    void Move(int x, int y);
    void Resize(int width, int height);
    void Show(bool shown);
    bool IsShown() const;
    // Off: nothing is painted until it comes on again.
    void SetUpdatesEnabled(bool enabled);
    bool UpdatesEnabled() const;
    void Invalidate();
    void UpdateNow();
    // The mouse position in the window's client coordinates.
    void CursorPosition(int* x, int* y) const;
    // The window under a point of this window's client area, deepest first
    // (this one when no child holds it; null outside).
    FrameWindow* WindowAt(int x, int y, int* localX, int* localY);
    FrameWindowEvents* Events() const;
    // The QWidget, for the test equipment.
    void* Widget() const;

    struct Impl;

  private:
    explicit FrameWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Suppresses painting of a window while it lives (no-op for none).
class FrameRedrawGuard {
  public:
    FrameRedrawGuard(FrameWindow* window, bool redraw)
        : window_(!redraw && window && window->UpdatesEnabled() ? window : nullptr) {
        if (window_) window_->SetUpdatesEnabled(false);
    }
    ~FrameRedrawGuard() {
        if (window_) window_->SetUpdatesEnabled(true);
    }
    FrameRedrawGuard(const FrameRedrawGuard&) = delete;
    FrameRedrawGuard& operator=(const FrameRedrawGuard&) = delete;

  private:
    FrameWindow* window_;
};

} // namespace platform
