// A device context: drawing state over a surface, in logical coordinates
// (device = logical - window origin). Clips are held in device coordinates.
// Rectangles are half-open; lines leave out their end pixel; text is drawn on
// its baseline at the pen position and moves the pen to its end.
//
// Not-xor pens, inversion and pattern fills are exact pixel operations, so
// drawing the same thing twice in not-xor or invert restores every pixel.
// Colours are platform colour values: 0x02000000 plus RGB (red in the low
// byte), or 0x01000000 plus an index into the selected palette.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/region.h"

namespace platform {

class Font;
class Surface;

using ColorValue = std::uint32_t;

inline constexpr int kMixCopy = 13;
inline constexpr int kMixNotXor = 10;

// 256 entries of red, green, blue; entries beyond the count are black.
struct Palette {
    std::uint8_t rgb[256][3] = {};
    int count = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

class DeviceContext {
  public:
    explicit DeviceContext(Surface* surface);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Surface* GetSurface() const { return surface_; }

    void SetWindowOrigin(int x, int y);
    Point WindowOrigin() const { return origin_; }

    // Device coordinates; null removes the clip.
    void SetClip(const Region* deviceRegion);
    // False (and out untouched) when there is no clip.
    bool GetClip(Region* out) const;

    void SetTextColor(ColorValue color) { textColor_ = color; }
    ColorValue TextColor() const { return textColor_; }
    void SetBackColor(ColorValue color) { backColor_ = color; }
    ColorValue BackColor() const { return backColor_; }
    void SetPen(ColorValue color, int width, int height);
    void SetMixMode(int mode) { mixMode_ = mode; }
    int MixMode() const { return mixMode_; }
    // Device coordinates: pattern pixel (0, 0) lands on the origin.
    void SetBrushOrigin(int x, int y) { brushOrigin_ = {x, y}; }
    Point BrushOrigin() const { return brushOrigin_; }
    void SelectPalette(const Palette* palette) { palette_ = palette; }
    const Palette* SelectedPalette() const { return palette_; }
    void SelectFont(const Font* font) { font_ = font; }
    const Font* SelectedFont() const { return font_; }
    // 0x00RRGGBB of a colour value through the selected palette.
    std::uint32_t Resolve(ColorValue color) const;

    // Solid fills (always copy).
    void FillRect(const Rect& rect, ColorValue color);
    // With mix, the pen's mix mode applies (not-xor fills undo themselves).
    void FillRegion(const Region& region, ColorValue color, bool mix = false);
    void InvertRect(const Rect& rect);
    void InvertRegion(const Region& region);
    // One-bit 8 by 8 pattern (row bytes, the leftmost pixel in the high bit):
    // 0 bits in the foreground colour, 1 bits in the background colour, mixed
    // by the mix mode.
    void FillRegionPattern(const Region& region, const std::uint8_t rows[8], ColorValue foreground,
                           ColorValue background);
    void FrameRectPattern(const Rect& rect, int width, int height, const std::uint8_t rows[8],
                          ColorValue foreground, ColorValue background);
    // Pen drawing, mixed by the mix mode.
    void FrameRect(const Rect& rect); // four non-overlapping bands of the pen size
    void MoveTo(int x, int y) { pen_ = {x, y}; }
    Point PenPosition() const { return pen_; }
    void LineTo(int x, int y);
    void FrameEllipse(const Rect& rect);
    void FillEllipse(const Rect& rect, ColorValue color);
    // The border of the region, width by height pixels, inside it.
    void FrameRegion(const Region& region, ColorValue color, int width, int height);

    // 0x00RRGGBB, or 0xFFFFFFFF outside the surface.
    std::uint32_t GetPixel(int x, int y) const;

    int TextWidth(const unsigned char* bytes, int count) const;
    void DrawText(const unsigned char* bytes, int count);

    // Copies src (logical in source) onto dst (logical here); different sizes
    // stretch by the nearest pixel. Transparent: source pixels of that colour
    // leave this surface unchanged.
    void CopyFrom(const DeviceContext& source, const Rect& src, const Rect& dst);
    void CopyTransparentFrom(const DeviceContext& source, const Rect& src, const Rect& dst,
                             std::uint32_t transparentRgb);

    // Moves the pixels of rect by (dx, dy), overlap-safe; uncovered (logical)
    // receives the part of rect left to repaint.
    void ScrollRect(const Rect& rect, int dx, int dy, Region* uncovered);

  private:
    struct Shape;
    void Apply(const Shape& shape, std::uint32_t rgb, bool mix);

    Surface* surface_;
    Point origin_{};
    std::unique_ptr<Region> clip_;
    ColorValue textColor_ = 0x02000000;
    ColorValue backColor_ = 0x02FFFFFF;
    ColorValue penColor_ = 0x02000000;
    int penWidth_ = 1;
    int penHeight_ = 1;
    int mixMode_ = kMixCopy;
    Point brushOrigin_{};
    Point pen_{};
    const Palette* palette_ = nullptr;
    const Font* font_ = nullptr;
};

} // namespace platform
