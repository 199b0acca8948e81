// cPort: the drawing port every view, engine and element draws through. It
// wraps a platform device context with its own origin (the port coordinate of
// the context's top-left pixel), font settings and pen, in 16-bit port
// coordinates. One port at a time is current (gCurrentPort); cPortSaver makes
// a port current for a scope. A port draws only while locked.
//
// Also here: the colour and redraw scope guards and the framing helpers that
// draw on the current port.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/device_context.h"
#include "toolbox/color.h"
#include "toolbox/geometry.h"
#include "toolbox/region.h"

namespace platform {
class Font;
class Surface;
} // namespace platform

struct cFontMetrics {
    std::int16_t ascent = 0;
    std::int16_t descent = 0;
    std::int16_t widest = 0;
    std::int16_t average = 0;
    std::int16_t leading = 0;
};

struct cPenState {
    std::int16_t height = 1;
    std::int16_t width = 1;
    std::int32_t mode = platform::kMixCopy;
};

inline constexpr std::uint8_t kStyleBold = 1;
inline constexpr std::uint8_t kStyleItalic = 2;
inline constexpr std::uint8_t kStyleUnderline = 4;
inline constexpr std::uint8_t kStyleStrikeout = 8;

class cPort {
  public:
    // A port of a window (its surface), or of a memory context (null).
    explicit cPort(platform::Surface* window = nullptr);
    ~cPort();
    cPort(const cPort&) = delete;
    cPort& operator=(const cPort&) = delete;

    void AttachDC(platform::DeviceContext* context, std::int32_t width, std::int32_t height);
    // The first lock of a window's port takes the given context, or makes one
    // on the window.
    void Lock(platform::DeviceContext* context = nullptr);
    void Unlock();
    bool IsLocked() const { return lockCount_ > 0; }
    std::int32_t LockCount() const { return lockCount_; }
    platform::DeviceContext* GetDC() const { return dc_; }
    platform::Surface* GetWindow() const { return window_; }

    void SetForeColor(const cRgbColor& color);
    cRgbColor GetForeColor() const { return foreColor_; }
    void SetBackColor(const cRgbColor& color);
    cRgbColor GetBackColor() const { return backColor_; }
    void GetPixelColor(std::int16_t h, std::int16_t v, cRgbColor* out) const;

    cPenState GetPenState() const;
    void SetPenState(const cPenState& state);
    void ResetPen();
    void SetPenMode(std::int32_t mode);
    void SetPenSize(std::int16_t h, std::int16_t v);

    void GetPortRect(cShortRect* out) const;
    void SetOrigin(std::int16_t h, std::int16_t v);
    std::int16_t OriginH() const { return originH_; }
    std::int16_t OriginV() const { return originV_; }
    // Port coordinates; null removes the clip.
    void SetClip(RgnHandle region);
    void ClipToRect(const cShortRect& rect);
    void GetClip(RgnHandle region) const;
    void GetClipBox(cShortRect* out) const;

    void MoveTo(std::int16_t h, std::int16_t v);
    cShortPoint GetPenPosition() const;
    void LineBy(std::int16_t dh, std::int16_t dv);
    void InvertRect(const cShortRect& rect);
    void FrameRect(const cShortRect& rect);
    void EraseRect(const cShortRect& rect);
    void PaintRect(const cShortRect& rect);
    void FrameOval(const cShortRect& rect);
    void PaintOval(const cShortRect& rect);
    void FrameRegion(RgnHandle region);
    void EraseRegion(RgnHandle region);
    void PaintRegion(RgnHandle region);
    void FillRegionPattern(RgnHandle region, cPattern* pattern);
    void FrameRectPattern(const cShortRect& rect, cPattern* pattern);
    void FrameRegionPattern(RgnHandle region, cPattern* pattern);
    void ScrollRect(const cShortRect& rect, std::int16_t dh, std::int16_t dv,
                    RgnHandle updateRegion);

    void GetMouse(cShortPoint* out) const;
    void LocalToScreen(cShortPoint* point) const;
    void ScreenToLocal(cShortPoint* point) const;
    void DeviceToLogicalRect(cShortRect* rect) const;
    void LogicalToDeviceRect(cShortRect* rect) const;
    void RegionToLogical(RgnHandle region) const;
    void RegionToDevice(RgnHandle region) const;

    void SetFontIndex(std::int32_t index);
    void SetFontSize(std::int32_t size);
    void SetFontStyle(std::uint8_t style);
    std::int32_t GetFontIndex() const { return fontIndex_; }
    std::int32_t GetFontSize() const { return fontSize_; }
    std::uint8_t GetFontStyle() const { return fontStyle_; }
    void RealizeFont();
    const platform::Font* CurrentFont() const { return font_; }
    void GetFontMetrics(cFontMetrics* out);
    // Null when no font can be had.
    const float* GetCharWidths();
    std::int32_t TextWidth(const void* bytes, std::int32_t count);
    void DrawText(const void* bytes, std::int32_t count);

    void BeginRegionPath();
    bool IsRecordingPath() const { return path_ != nullptr; }
    // The outline recorded since BeginRegionPath, as a new region (the
    // caller disposes it); null when none was being recorded.
    RgnHandle EndRegionPath();

  private:
    void ApplyPen();
    void ReleaseFont();

    platform::Surface* window_;
    platform::DeviceContext* dc_ = nullptr;
    std::unique_ptr<platform::DeviceContext> ownDC_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int16_t originV_ = 0;
    std::int16_t originH_ = 0;
    std::int32_t lockCount_ = 0;
    const platform::Font* font_ = nullptr;
    std::int32_t fontIndex_ = 0;
    std::int32_t fontSize_ = 0;
    std::uint8_t fontStyle_ = 0;
    std::uint8_t flags_ = 0;
    cRgbColor foreColor_ = kBlackColor;
    cRgbColor backColor_ = kWhiteColor;
    cRgbColor penColor_ = kBlackColor;
    cPenState pen_;
    std::unique_ptr<platform::Region> path_;
};

void SwapCurrentPort(cPort* port, cPort** saved);
void RestoreCurrentPort(cPort* saved);

class cPortSaver {
  public:
    explicit cPortSaver(cPort* port);
    ~cPortSaver();
    cPortSaver(const cPortSaver&) = delete;
    cPortSaver& operator=(const cPortSaver&) = delete;

  private:
    cPort* port_;
    cPort* previous_;
};

// Saves the current port's colours and sets black on white.
class cColorSaver {
  public:
    cColorSaver();
    ~cColorSaver();
    cColorSaver(const cColorSaver&) = delete;
    cColorSaver& operator=(const cColorSaver&) = delete;

  private:
    cRgbColor fore_;
    cRgbColor back_;
};

// Keeps changes to a window from being painted for a scope.
class cRedrawGuard {
  public:
    explicit cRedrawGuard(platform::Surface* window);
    ~cRedrawGuard();
    cRedrawGuard(const cRedrawGuard&) = delete;
    cRedrawGuard& operator=(const cRedrawGuard&) = delete;

  private:
    platform::Surface* window_;
    bool wasVisible_;
};

// Framing helpers on the current port; each puts back the pen and colours it
// changes. Colours given as platform colour values.
void DrawDragOutline(const cShortRect& rect, bool gray, std::int16_t penSize, bool xorMode);
void FrameInColor(const cShortRect& rect, std::int16_t penSize, const cRgbColor* color);
void IntersectClipRegion(RgnHandle region, RgnHandle scratch);
void DrawTwoToneFrame(const cShortRect& rect, ColorRef color1, ColorRef color2);
void DrawBevelFrame(const cShortRect& rect, bool raised);
void DrawSunkenFrame(const cShortRect& rect);
void DrawRaisedFrame(const cShortRect& rect);
