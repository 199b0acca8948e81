// A window surface: a top-level window whose pixels live in a retained canvas
// (one logical pixel per pixel), so that the program can draw at any time,
// not only while the window paints, and read pixels back.
//
// Two regions of our own track the canvas: must-redraw (invalidated and not
// drawn yet; the views read it) and must-blit (canvas pixels changed outside
// a paint, such as the caret, not-xor outlines or scrolled areas). A paint
// first lets the painter redraw the must-redraw part into the canvas through
// the ordinary port path, then shows what changed.
#pragma once
#include <memory>

#include "platform/region.h"
#include "platform/surface.h"

namespace platform {

class WindowSurface;

class WindowPainter {
  public:
    virtual ~WindowPainter() = default;
    // Draws the region (device coordinates) into the window's canvas.
    virtual void Redraw(WindowSurface* window, const Region& region) = 0;
};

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

    void PixelsChanged(const Rect& rect) override;
    void PixelsScrolled(const Rect& rect, int dx, int dy) override;
    bool ScreenOffset(int* x, int* y) const override;
    bool CursorPosition(int* x, int* y) const override;
    void SetUpdatesEnabled(bool enabled) override;
    bool UpdatesEnabled() const override;

    // The widget, for test equipment (a QWidget*).
    void* Widget() const;

    struct Window;
    void Paint(const Region& exposed);

  private:
    std::unique_ptr<Window> window_;
    WindowPainter* painter_;
    Region mustRedraw_;
    Region mustBlit_;
    bool painting_ = false;
};

} // namespace platform
