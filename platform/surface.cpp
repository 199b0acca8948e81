/*
 * Keeps pixels in a QImage and makes memory surfaces, either blank or copied from
 * device-independent bits. A painter may stay open on the image between drawing calls, so saving
 * and raw access close it first. The image's format alone tells later whether a surface is
 * drawable and how many bits per pixel it has.
 */
#include "platform/surface.h"

#include <cstring>
#include <new>

#include "platform/surface_impl.h"

namespace platform {

Surface::Surface() : impl_(std::make_unique<Impl>()) {}
Surface::~Surface() {
    // The painter has to end while the image it draws on still exists.
    impl_->EndPainter();
}

int Surface::Width() const {
    return impl_->image.width();
}
int Surface::Height() const {
    return impl_->image.height();
}
bool Surface::IsDrawable() const {
    return impl_->image.format() == QImage::Format_RGB32;
}

std::uint32_t Surface::PixelRgb(int x, int y) const {
    const QImage& img = impl_->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
    // The mask drops the alpha byte. Indexed images give the colour from their table, not the
    // index.
    return img.pixel(x, y) & 0x00FFFFFFu;
}

bool Surface::SavePng(const std::string& path) const {
    // A painter still open may hold drawing that the image does not show yet.
    const_cast<Impl&>(*impl_).EndPainter();
    return impl_->image.save(QString::fromStdString(path), "PNG");
}

std::unique_ptr<MemorySurface> MemorySurface::Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    std::unique_ptr<MemorySurface> s(new (std::nothrow) MemorySurface());
    if (!s) return nullptr;
    s->impl_->image = QImage(width, height, QImage::Format_RGB32);
    if (s->impl_->image.isNull()) return nullptr;
    // A new QImage has uninitialised pixels, so it must be filled before use.
    s->impl_->image.fill(0xFFFFFFFFu);
    return s;
}

std::unique_ptr<MemorySurface> MemorySurface::FromBits(const void* bits, int width, int height,
                                                       int bitsPerPixel,
                                                       const std::uint32_t* colorTable,
                                                       int colorCount, bool keepFormat) {
    if (!bits || width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    QImage::Format format;
    switch (bitsPerPixel) {
    case 1:
        format = QImage::Format_Mono;
        break;
    case 4:
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    default:
        return nullptr;
    }
    const int tableSize = bitsPerPixel <= 8 ? (1 << bitsPerPixel) : 0;
    // The full table is 2, 16 or 256 entries. A count of 0 or one too large becomes that size, and
    // colorTable must then hold that many entries.
    if (colorCount <= 0 || colorCount > tableSize) colorCount = tableSize;
    if (tableSize > 0 && !colorTable) return nullptr;

    QImage image(width, height, format);
    if (image.isNull()) return nullptr;
    const auto* src = static_cast<const unsigned char*>(bits);
    // Rows are rounded up to 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes.
    const std::size_t srcStride = ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = src + srcStride * y;
        unsigned char* out = image.scanLine(y);
        if (bitsPerPixel == 4) {
            // The left pixel of each pair is in the high half: byte 0xA7 becomes the indexes 10
            // and 7.
            for (int x = 0; x < width; ++x)
                out[x] = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
        } else {
            std::memcpy(out, row, std::min<std::size_t>(srcStride, image.bytesPerLine()));
        }
    }
    if (tableSize > 0) {
        QList<QRgb> table(colorCount);
        // The top byte of a QRgb is alpha; it is forced to opaque whatever the caller's entry
        // holds there.
        for (int i = 0; i < colorCount; ++i)
            table[i] = 0xFF000000u | (colorTable[i] & 0x00FFFFFFu);
        image.setColorTable(table);
        // An index beyond the table is drawn as black rather than read out of range.
        if (bitsPerPixel != 1) {
            // Only images with one byte per pixel come here. One-bit rows pack eight pixels in a
            // byte, which this test would garble.
            for (int y = 0; y < height; ++y) {
                unsigned char* row = image.scanLine(y);
                for (int x = 0; x < width; ++x)
                    if (row[x] >= colorCount) row[x] = 0;
            }
        }
    }
    // Comes after the colour table is set, because the conversion looks the indexes up in it.
    // Pixels of 24 bits are converted even with keepFormat.
    if (!keepFormat || bitsPerPixel == 24) {
        image = image.convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) return nullptr;
    }
    std::unique_ptr<MemorySurface> s(new (std::nothrow) MemorySurface());
    if (!s) return nullptr;
    s->impl_->image = std::move(image);
    return s;
}

int MemorySurface::BitsPerPixel() const {
    switch (impl_->image.format()) {
    case QImage::Format_Mono:
        return 1;
    case QImage::Format_Indexed8:
        return 8;
    default:
        return 32;
    }
}

unsigned char* MemorySurface::Bits(std::size_t* byteCount) {
    // Ends the painter so that its drawing is in the image before the bytes are handed out. The
    // surface keeps ownership of them, and the count includes row padding.
    impl_->EndPainter();
    if (byteCount) *byteCount = static_cast<std::size_t>(impl_->image.sizeInBytes());
    return impl_->image.bits();
}

int MemorySurface::ColorTable(std::uint32_t* out, int max) const {
    const QList<QRgb> table = impl_->image.colorTable();
    for (int i = 0; i < table.size() && i < max; ++i)
        out[i] = table[i] & 0x00FFFFFFu;
    // The full count is returned even if max is smaller, so a call with max 0 just asks for the
    // size.
    return static_cast<int>(table.size());
}

} // namespace platform
