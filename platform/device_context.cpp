/*
 * Draws fills, frames, lines, ellipses, text and copies on a Surface. Callers give logical
 * coordinates; subtracting origin_ makes them device pixels, and Limit cuts the result to the
 * surface and to the clip, which is in device pixels already. Most shapes are then written
 * straight into the 32-bit image, and the surface is told which rectangle changed. Plain fills and
 * copies are repeated on the printer's painter when the surface has one. Text in a real font goes
 * through a painter kept by the surface, so contexts on one surface share its state.
 */
#include "platform/device_context.h"

#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/font.h"
#include "platform/font_impl.h"
#include "platform/qt_internal.h"
#include "platform/surface_impl.h"

namespace platform {

// A set of device pixels to draw, already limited to the surface and clip.
struct DeviceContext::Shape {
    QRegion area;
};

namespace {

// Pixels are held as 0xAARRGGBB. Colours are worked out in the low 24 bits and the alpha byte is
// set again on each write.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Valid only for images with 32 bits a pixel. The non-const scanLine first detaches an image that
// shares its data, so writing here does not alter another QImage.
inline std::uint32_t* Row(QImage& img, int y) {
    return reinterpret_cast<std::uint32_t*>(img.scanLine(y));
}

// setRects wants rectangles that do not overlap, sorted by top and then left, with equal heights
// on one row. EllipseArea delivers its runs in just that order.
QRegion SpansToRegion(const std::vector<QRect>& spans) {
    QRegion region;
    if (!spans.empty()) region.setRects(spans.data(), static_cast<int>(spans.size()));
    return region;
}

// The % of C++ keeps the sign of a: -1 % 8 is -1, which becomes 7 here. Patterns thus run on
// unbroken to the left of and above their origin.
int FloorMod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

DeviceContext::DeviceContext(Surface* surface) : surface_(surface) {
    ++surface_->impl().contexts;
}

DeviceContext::~DeviceContext() {
    Surface::Impl& s = surface_->impl();
    // The painter is shared by the contexts of the surface, so only the last one to go ends it.
    if (--s.contexts == 0) s.EndPainter();
}

void DeviceContext::SetWindowOrigin(int x, int y) {
    // The logical point that lands on device pixel (0, 0): with origin (10, 20), logical (15, 25)
    // is device (5, 5).
    origin_ = {x, y};
}

// Keeps its own copy, so the caller's region may change afterwards. Null removes the clip, whereas
// an empty region lets nothing be drawn.
void DeviceContext::SetClip(const Region* deviceRegion) {
    if (!deviceRegion) {
        clip_.reset();
        return;
    }
    if (!clip_) clip_ = std::make_unique<Region>();
    *clip_ = *deviceRegion;
}

// False means that there is no clip, and then out is left as it was.
bool DeviceContext::GetClip(Region* out) const {
    if (!clip_) return false;
    if (out) *out = *clip_;
    return true;
}

void DeviceContext::SetPen(ColorValue color, int width, int height) {
    penColor_ = color;
    penWidth_ = std::max(width, 1);
    penHeight_ = std::max(height, 1);
}

std::uint32_t DeviceContext::Resolve(ColorValue color) const {
    // A top byte of 0x01 marks a palette index in the low 16 bits. Without a palette, or with an
    // index past its end, the colour is black.
    if ((color >> 24) == 0x01) {
        const int index = static_cast<int>(color & 0xFFFF);
        if (!palette_ || index >= palette_->count || index > 255) return 0;
        const std::uint8_t* e = palette_->rgb[index];
        return (static_cast<std::uint32_t>(e[0]) << 16) | (e[1] << 8) | e[2];
    }
    // A plain colour has red in its lowest byte and the image has blue there, so the two are
    // swapped: 0x00332211 becomes 0x00112233.
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

// Logical rectangles to device pixels that may be drawn.
static QRegion Limit(const QRegion& device, const Surface& surface, const Region* clip) {
    // The fill and copy loops index rows and columns without further checks, so their area must
    // have passed through here. The clip is not shifted by the origin.
    QRegion r = device.intersected(QRect(0, 0, surface.Width(), surface.Height()));
    if (clip) r = r.intersected(Q(*clip));
    return r;
}

void DeviceContext::Apply(const Shape& shape, std::uint32_t rgb, bool mix) {
    if (shape.area.isEmpty() || !surface_->IsDrawable()) return;
    QImage& img = surface_->impl().image;
    const bool notXor = mix && mixMode_ == kMixNotXor;
    // Not-xor, ~(pixel ^ colour), equals pixel ^ ~colour, so the inverse is made once. Red FF0000
    // gives 00FFFF: a white pixel turns FF0000, and a second pass makes it FFFFFF again. White
    // leaves pixels as they are.
    const std::uint32_t flip = ~rgb & 0x00FFFFFFu;
    for (const QRect& r : shape.area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::uint32_t* row = Row(img, y);
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] = notXor ? ((row[x] ^ flip) | kOpaque) : (rgb | kOpaque);
        }
    }
    // A printer has no pixels to mix with: only plain fills are printed.
    if (QPainter* printer = surface_->impl().printer; printer && !notXor) {
        // The area is already cut to the clip, and DrawText may have left another clip on a
        // painter.
        printer->setClipping(false);
        printer->setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const QRect& r : shape.area) printer->fillRect(r, QColor::fromRgb(rgb | kOpaque));
    }
    surface_->PixelsChanged(FromQRect(shape.area.boundingRect()));
}

void DeviceContext::FillRect(const Rect& rect, ColorValue color) {
    if (rect.IsEmpty()) return;
    Region r(rect);
    FillRegion(r, color);
}

void DeviceContext::FillRegion(const Region& region, ColorValue color, bool mix) {
    Shape s{Limit(Q(region).translated(-origin_.x, -origin_.y), *surface_, clip_.get())};
    Apply(s, Resolve(color), mix);
}

void DeviceContext::InvertRect(const Rect& rect) {
    if (rect.IsEmpty()) return;
    InvertRegion(Region(rect));
}

// Flips the 24 colour bits whatever the mix mode, so inverting the same region twice restores it.
// Only the image is changed; nothing is sent to a printer.
void DeviceContext::InvertRegion(const Region& region) {
    const QRegion area =
        Limit(Q(region).translated(-origin_.x, -origin_.y), *surface_, clip_.get());
    if (area.isEmpty() || !surface_->IsDrawable()) return;
    QImage& img = surface_->impl().image;
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::uint32_t* row = Row(img, y);
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] = (row[x] ^ 0x00FFFFFFu) | kOpaque;
        }
    }
    surface_->PixelsChanged(FromQRect(area.boundingRect()));
}

void DeviceContext::FillRegionPattern(const Region& region, const std::uint8_t rows[8],
                                      ColorValue foreground, ColorValue background) {
    const QRegion area =
        Limit(Q(region).translated(-origin_.x, -origin_.y), *surface_, clip_.get());
    if (area.isEmpty() || !surface_->IsDrawable()) return;
    QImage& img = surface_->impl().image;
    const std::uint32_t fg = Resolve(foreground), bg = Resolve(background);
    const bool notXor = mixMode_ == kMixNotXor;
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::uint32_t* row = Row(img, y);
            // The pattern repeats every 8 pixels from brushOrigin_, which is in device pixels.
            // With that origin at 0, y = 9 takes row 1 and y = -1 takes row 7.
            const std::uint8_t bits = rows[FloorMod(y - brushOrigin_.y, 8)];
            for (int x = r.left(); x <= r.right(); ++x) {
                // The highest bit is the leftmost pixel, and a set bit takes the background. A row
                // of 0x80 gives one background pixel followed by seven of the foreground.
                const bool one = (bits >> (7 - FloorMod(x - brushOrigin_.x, 8))) & 1;
                const std::uint32_t c = one ? bg : fg;
                // The same not-xor as in Apply, worked out per pixel because the colour changes
                // along the row.
                row[x] = notXor ? ((row[x] ^ (~c & 0x00FFFFFFu)) | kOpaque) : (c | kOpaque);
            }
        }
    }
    surface_->PixelsChanged(FromQRect(area.boundingRect()));
}

// The four bands of a frame, as one region so that no pixel is drawn twice.
static QRegion FrameBands(const Rect& r, int w, int h) {
    QRegion bands;
    if (r.IsEmpty()) return bands;
    const QRect all = ToQRect(r);
    QRect inner(all.left() + w, all.top() + h, all.width() - 2 * w, all.height() - 2 * h);
    bands = QRegion(all);
    // Bands that meet in the middle leave no hole. A 10 by 10 frame with bands of 3 keeps a 4 by 4
    // hole; with bands of 5 the inner width is 0 and the whole rectangle is filled.
    if (inner.width() > 0 && inner.height() > 0) bands = bands.subtracted(QRegion(inner));
    return bands;
}

void DeviceContext::FrameRectPattern(const Rect& rect, int width, int height,
                                     const std::uint8_t rows[8], ColorValue foreground,
                                     ColorValue background) {
    Region bands;
    // The bands stay in logical coordinates, since FillRegionPattern subtracts the origin itself.
    Q(bands) = FrameBands(rect, std::max(width, 1), std::max(height, 1));
    FillRegionPattern(bands, rows, foreground, background);
}

void DeviceContext::FrameRect(const Rect& rect) {
    Shape s{Limit(FrameBands(rect, penWidth_, penHeight_).translated(-origin_.x, -origin_.y),
                  *surface_, clip_.get())};
    // Pen drawing passes true and so obeys the mix mode, as LineTo and FrameEllipse do;
    // FillEllipse and FrameRegion pass false and always overwrite.
    Apply(s, Resolve(penColor_), true);
}

void DeviceContext::LineTo(int x, int y) {
    const int x0 = pen_.x, y0 = pen_.y;
    // The pen moves even when nothing is drawn, so the next LineTo starts from here.
    pen_ = {x, y};
    if (x0 == x && y0 == y) return;
    // The pen is a penWidth by penHeight square whose top-left follows the line.
    QRegion area;
    const int w = penWidth_, h = penHeight_;
    if (y0 == y) {
        // Leave out the end pixel.
        const int left = x > x0 ? x0 : x + 1, right = x > x0 ? x : x0 + 1;
        area = QRegion(QRect(left, y0, right - left + w - 1, h));
    } else if (x0 == x) {
        const int top = y > y0 ? y0 : y + 1, bottom = y > y0 ? y : y0 + 1;
        area = QRegion(QRect(x0, top, w, bottom - top + h - 1));
    } else {
        std::vector<QRect> stamps;
        // Bresenham's line, with dy kept negative so that one error term serves both axes. From
        // (0, 0) to (3, 1), err starts at 2 and the stamps fall on (0, 0), (1, 0) and (2, 1). The
        // loop stops on the end point before stamping it.
        int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
        int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
        int err = dx + dy, cx = x0, cy = y0;
        while (!(cx == x && cy == y)) {
            stamps.emplace_back(cx, cy, w, h);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                cx += sx;
            }
            if (e2 <= dx) {
                err += dx;
                cy += sy;
            }
        }
        // Stamps of a wide pen overlap. Uniting them makes each pixel count once, as not-xor
        // needs, and setRects could not take them.
        for (const QRect& s : stamps)
            area = area.united(s);
    }
    Shape s{Limit(area.translated(-origin_.x, -origin_.y), *surface_, clip_.get())};
    Apply(s, Resolve(penColor_), true);
}

// The pixels of an ellipse drawn without antialiasing, as a device region.
static QRegion EllipseArea(const QRect& device, bool outline, int penWidth) {
    if (device.width() <= 0 || device.height() <= 0) return {};
    QImage mask(device.size(), QImage::Format_RGB32);
    if (mask.isNull()) return {};
    // A new QImage has undefined contents, and stray pixels would be read as part of the ellipse.
    mask.fill(0xFF000000u);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (outline) {
            QPen pen(QColor(255, 255, 255));
            pen.setWidth(penWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The pen is centred on the path, so the path is drawn in by half a pen on each side.
            // A box 20 wide with a pen of 4 gets a path from 2, 16 wide, whose outer edge just
            // fills the box.
            const int inset = penWidth / 2;
            p.drawEllipse(
                QRect(inset, inset, device.width() - penWidth, device.height() - penWidth));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255));
            p.drawEllipse(QRect(0, 0, device.width(), device.height()));
        }
    }
    std::vector<QRect> spans;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && (row[x] & 0xFF) == 0)
                ++x;
            // Each run of white becomes a rectangle one pixel high: white at mask columns 2 and 3,
            // with the box at device x 10, gives x 12, width 2.
            const int start = x;
            while (x < mask.width() && (row[x] & 0xFF) != 0)
                ++x;
            if (x > start)
                spans.emplace_back(device.left() + start, device.top() + y, x - start, 1);
        }
    }
    return SpansToRegion(spans);
}

void DeviceContext::FrameEllipse(const Rect& rect) {
    const QRect dev = ToQRect(rect).translated(-origin_.x, -origin_.y);
    Shape s{Limit(EllipseArea(dev, true, penWidth_), *surface_, clip_.get())};
    Apply(s, Resolve(penColor_), true);
}

void DeviceContext::FillEllipse(const Rect& rect, ColorValue color) {
    const QRect dev = ToQRect(rect).translated(-origin_.x, -origin_.y);
    Shape s{Limit(EllipseArea(dev, false, 1), *surface_, clip_.get())};
    Apply(s, Resolve(color), false);
}

void DeviceContext::FrameRegion(const Region& region, ColorValue color, int width, int height) {
    const QRegion& r = Q(region);
    const int w = std::max(width, 1), h = std::max(height, 1);
    // A pixel is inside the border when it lies within w (h) of the outside.
    QRegion inner = r.intersected(r.translated(w, 0)).intersected(r.translated(-w, 0));
    inner = inner.intersected(r.translated(0, h)).intersected(r.translated(0, -h));
    Shape s{Limit(r.subtracted(inner).translated(-origin_.x, -origin_.y), *surface_, clip_.get())};
    Apply(s, Resolve(color), false);
}

std::uint32_t DeviceContext::GetPixel(int x, int y) const {
    const int dx = x - origin_.x, dy = y - origin_.y;
    // Only the bounds of the surface count here; the clip is not consulted.
    if (dx < 0 || dy < 0 || dx >= surface_->Width() || dy >= surface_->Height()) return 0xFFFFFFFFu;
    return surface_->PixelRgb(dx, dy);
}

int DeviceContext::TextWidth(const unsigned char* bytes, int count) const {
    return font_ ? font_->TextWidth(bytes, count) : 0;
}

void DeviceContext::DrawText(const unsigned char* bytes, int count) {
    if (!font_ || count <= 0) return;
    const int width = font_->TextWidth(bytes, count);
    const Font::Impl& f = font_->impl();
    const int devX = pen_.x - origin_.x, devY = pen_.y - origin_.y;
    // Moved on before the check for a drawable surface, so the text position advances the same
    // with or without pixels. The pen's y is the baseline.
    pen_.x += width;
    if (!surface_->IsDrawable()) return;
    const std::uint32_t rgb = Resolve(textColor_);
    const QRect box(devX, devY - f.metrics.ascent, width, f.metrics.ascent + f.metrics.descent);
    if (f.testFont) {
        // Boxes of the advance less one, half the ascent high, on the baseline.
        std::vector<QRect> boxes;
        int x = devX;
        // With an ascent of 12 the boxes are 6 high and fill the rows devY - 6 to devY - 1; the
        // strikeout then runs at devY - 4.
        const int high = std::max(f.metrics.ascent / 2, 1);
        for (int i = 0; i < count; ++i) {
            const unsigned char b = bytes[i];
            // Bytes up to 32 and 0xA0 leave a gap, and an advance of 1 has no room for a box. All
            // of them still move x on.
            if (b > 32 && b != 0xA0 && f.advances[b] > 1)
                boxes.emplace_back(x, devY - high, f.advances[b] - 1, high);
            x += f.advances[b];
        }
        QRegion area;
        for (const QRect& r : boxes)
            area = area.united(r);
        if (f.spec.underline) area = area.united(QRect(devX, devY + 1, width, 1));
        if (f.spec.strikeout) area = area.united(QRect(devX, devY - high / 2 - 1, width, 1));
        Shape s{Limit(area, *surface_, clip_.get())};
        Apply(s, rgb, false);
        return;
    }
    QPainter* painter = surface_->impl().Painter();
    if (!painter) return;
    // Set or cleared on each call, because the shared painter may still hold the clip of an
    // earlier one.
    if (clip_) {
        painter->setClipRegion(Q(*clip_));
    } else {
        painter->setClipping(false);
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(QColor::fromRgb(rgb | kOpaque));
    QList<quint32> glyphs;
    QList<QPointF> positions;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        // Glyph 0 stands for a missing character and is not drawn, though its advance still
        // counts. Positions come from the advances table and are relative to the start of the
        // baseline.
        if (f.glyphs[b] != 0) {
            glyphs.append(f.glyphs[b]);
            positions.append(QPointF(x, 0));
        }
        x += f.advances[b];
    }
    QGlyphRun run;
    run.setRawFont(f.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(f.spec.underline);
    run.setStrikeOut(f.spec.strikeout);
    painter->drawGlyphRun(QPointF(devX, devY), run);
    // Glyphs can reach a little past their advances and the font's height, so two more pixels are
    // reported on each side.
    surface_->PixelsChanged(FromQRect(box.adjusted(-2, -2, 2, 2)));
}

// Scales by picking one source pixel for each target pixel, without blending. Copy has ruled out
// empty rectangles, so the divisions are never by zero.
static void CopyPixels(QImage& dst, const QRegion& area, const QImage& src, const QRect& srcRect,
                       const QRect& dstRect, bool transparent, std::uint32_t key) {
    const bool direct = src.format() == QImage::Format_RGB32;
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int sy =
                srcRect.top() + static_cast<int>(static_cast<long long>(y - dstRect.top()) *
                                                 srcRect.height() / dstRect.height());
            // Where the source rectangle reaches outside its image, the target pixels keep their
            // colour.
            if (sy < 0 || sy >= src.height()) continue;
            std::uint32_t* out = Row(dst, y);
            const auto* in = reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy));
            for (int x = r.left(); x <= r.right(); ++x) {
                const int sx =
                    srcRect.left() + static_cast<int>(static_cast<long long>(x - dstRect.left()) *
                                                      srcRect.width() / dstRect.width());
                if (sx < 0 || sx >= src.width()) continue;
                // An RGB32 source is read directly, while pixel() converts other formats. The
                // alpha is dropped so that the comparison with key is on colour alone.
                const std::uint32_t p = (direct ? in[sx] : src.pixel(sx, sy)) & 0x00FFFFFFu;
                if (transparent && p == key) continue;
                out[x] = p | kOpaque;
            }
        }
    }
}

static void Copy(DeviceContext& self, Surface* dstSurface, const Region* clip, Point dstOrigin,
                 const DeviceContext& source, const Rect& src, const Rect& dst, bool transparent,
                 std::uint32_t key) {
    if (src.IsEmpty() || dst.IsEmpty() || !dstSurface->IsDrawable()) return;
    (void)self;
    const QRect dstRect = ToQRect(dst).translated(-dstOrigin.x, -dstOrigin.y);
    const Point so = source.WindowOrigin();
    const QRect srcRect = ToQRect(src).translated(-so.x, -so.y);
    const QRegion area = Limit(QRegion(dstRect), *dstSurface, clip);
    if (area.isEmpty()) return;
    const QImage& srcImage = source.GetSurface()->impl().image;
    QImage& dstImage = dstSurface->impl().image;
    if (&srcImage == &dstImage) {
        // Overlapping copies within one surface read from a snapshot.
        const QImage snapshot = srcImage.copy(srcRect);
        // The snapshot begins at the source rectangle's corner, so its own coordinates start at
        // (0, 0).
        CopyPixels(dstImage, area, snapshot, QRect(0, 0, srcRect.width(), srcRect.height()),
                   dstRect, transparent, key);
    } else {
        CopyPixels(dstImage, area, srcImage, srcRect, dstRect, transparent, key);
    }
    if (QPainter* printer = dstSurface->impl().printer) {
        QImage picture = srcImage.copy(srcRect).convertToFormat(QImage::Format_ARGB32);
        if (transparent) {
            for (int y = 0; y < picture.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
                // In ARGB32 a zero pixel is fully transparent, so the painter leaves the paper as
                // it is where the key colour was.
                for (int x = 0; x < picture.width(); ++x)
                    if ((row[x] & 0x00FFFFFFu) == key) row[x] = 0;
            }
        }
        printer->setClipRegion(area);
        printer->setCompositionMode(QPainter::CompositionMode_SourceOver);
        printer->drawImage(dstRect, picture);
        printer->setClipping(false);
    }
    dstSurface->PixelsChanged(FromQRect(area.boundingRect()));
}

void DeviceContext::CopyFrom(const DeviceContext& source, const Rect& src, const Rect& dst) {
    Copy(*this, surface_, clip_.get(), origin_, source, src, dst, false, 0);
}

void DeviceContext::CopyTransparentFrom(const DeviceContext& source, const Rect& src,
                                        const Rect& dst, std::uint32_t transparentRgb) {
    Copy(*this, surface_, clip_.get(), origin_, source, src, dst, true,
         transparentRgb & 0x00FFFFFFu);
}

void DeviceContext::ScrollRect(const Rect& rect, int dx, int dy, Region* uncovered) {
    const QRect dev = ToQRect(rect)
                          .translated(-origin_.x, -origin_.y)
                          .intersected(QRect(0, 0, surface_->Width(), surface_->Height()));
    QRegion left(dev);
    if (!dev.isEmpty() && surface_->IsDrawable()) {
        // The part of the rectangle that still lies inside it after the move. For x 0 to 99 and dx
        // = 10 this is 10 to 99, read from 0 to 89, and 0 to 9 is uncovered.
        const QRect moved = dev.translated(dx, dy).intersected(dev);
        if (!moved.isEmpty()) {
            QImage& img = surface_->impl().image;
            // Old and new places usually overlap, so the rows are read from a copy and not from
            // pixels already overwritten.
            const QImage snapshot = img.copy(moved.translated(-dx, -dy));
            for (int y = 0; y < moved.height(); ++y) {
                const auto* in = reinterpret_cast<const std::uint32_t*>(snapshot.constScanLine(y));
                std::copy(in, in + moved.width(), Row(img, moved.top() + y) + moved.left());
            }
            left = left.subtracted(QRegion(moved));
        }
        surface_->PixelsScrolled(FromQRect(dev), dx, dy);
        surface_->PixelsChanged(FromQRect(dev));
    }
    // Handed back in logical coordinates. It is the whole visible rectangle when the move exceeds
    // its size or the surface cannot be drawn on.
    if (uncovered) Q(*uncovered) = left.translated(origin_.x, origin_.y);
}

} // namespace platform
