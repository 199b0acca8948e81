/*
 * Builds Font objects: Create copies the spec and fills one Impl, either with the test font's
 * computed figures or with metrics and glyphs measured through Qt, and the accessors afterwards
 * only read it. Advances are worked out once per byte value, so measuring a text is adding up
 * table entries. The process-wide test switch is consulted in Create alone.
 */
#include "platform/font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/font_impl.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

bool gAllTestFonts = false;

bool SameFace(const std::string& a, const char* b) {
    std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The faces the program names, pinned to the faces installed with it, so that
// text widths do not follow the desktop's font configuration.
QString FamilyFor(const std::string& face) {
    if (face.empty() || SameFace(face, "MS Sans Serif") || SameFace(face, "Arial"))
        return QStringLiteral("Liberation Sans");
    if (SameFace(face, "Times New Roman")) return QStringLiteral("Liberation Serif");
    if (SameFace(face, "Courier New")) return QStringLiteral("Liberation Mono");
    return QString::fromStdString(Utf8FromCp1252(face));
}

// Derives the figures from the pixel size by integer division. Size 10 in bold gives advance 10 /
// 2 + 1 = 6, descent 10 / 4 = 2 and ascent 10 - 2 = 8; size 1 without bold gives 1 for all three
// through the lower bounds.
void FillTestFont(Font::Impl& d) {
    const int p = std::max(d.spec.pixelSize, 1);
    const int advance = std::max(p / 2, 1) + (d.spec.bold ? 1 : 0);
    d.metrics.descent = std::max(p / 4, 1);
    d.metrics.ascent = std::max(p - d.metrics.descent, 1);
    d.metrics.maxWidth = advance;
    d.metrics.averageWidth = advance;
    d.metrics.externalLeading = 1;
    d.advances.fill(advance);
    d.family = kTestFontFace;
    d.testFont = true;
}

bool FillRealFont(Font::Impl& d) {
    QFont font(FamilyFor(d.spec.face));
    font.setPixelSize(std::max(d.spec.pixelSize, 1));
    font.setBold(d.spec.bold);
    font.setItalic(d.spec.italic);
    font.setUnderline(d.spec.underline);
    font.setStrikeOut(d.spec.strikeout);
    // Kerning and shaping are off because TextWidth adds one fixed advance per byte, whatever its
    // neighbours are.
    font.setKerning(false);
    font.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(QFont::PreferNoShaping | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return false;

    QFontMetrics fm(font);
    d.metrics.ascent = fm.ascent();
    d.metrics.descent = fm.descent();
    d.metrics.externalLeading = std::max(fm.leading(), 0);
    d.metrics.averageWidth = fm.averageCharWidth();

    int widest = 0;
    for (int b = 0; b < 256; ++b) {
        const char32_t u = UnicodeFromCp1252(static_cast<unsigned char>(b));
        const QString text = QString::fromUcs4(&u, 1);
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        // A byte that does not map to exactly one glyph keeps the zeros it was initialised with:
        // no glyph and no width.
        if (glyphs.size() != 1) continue;
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        d.glyphs[b] = glyphs[0];
        // Rounded per byte, not per text: an advance of 7.4 counts as 7, so ten such bytes measure
        // 70, not 74.
        d.advances[b] = advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances[0].x()));
        widest = std::max(widest, d.advances[b]);
    }
    // Control characters have no glyph of their own; they take no room.
    for (int b = 0; b < 32; ++b) {
        d.glyphs[b] = 0;
        d.advances[b] = 0;
    }
    d.metrics.maxWidth = std::max(widest, fm.maxWidth());
    d.font = font;
    d.raw = raw;
    d.family = raw.familyName().toStdString();
    return true;
}

} // namespace

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because Impl must be complete where the unique_ptr deletes it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontSpec& spec) {
    auto d = std::make_unique<Impl>();
    d->spec = spec;
    if (gAllTestFonts || SameFace(spec.face, kTestFontFace)) {
        FillTestFont(*d);
    } else if (!FillRealFont(*d)) {
        return nullptr;
    }
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<Font>(new Font(std::move(d)));
}

const FontSpec& Font::Spec() const {
    return impl_->spec;
}
const FontMetrics& Font::Metrics() const {
    return impl_->metrics;
}
int Font::Advance(unsigned char byte) const {
    return impl_->advances[byte];
}
int Font::TextWidth(const unsigned char* bytes, int count) const {
    int width = 0;
    for (int i = 0; i < count; ++i)
        width += impl_->advances[bytes[i]];
    return width;
}
std::string Font::ResolvedFamily() const {
    return impl_->family;
}
int Font::PixelSize() const {
    // The size the font was really built with; Spec still shows a zero or negative request
    // unchanged.
    return std::max(impl_->spec.pixelSize, 1);
}
bool Font::IsTestFont() const {
    return impl_->testFont;
}

void SetEveryFaceTestFont(bool on) {
    // Affects fonts created from now on; existing ones keep what they were built with.
    gAllTestFonts = on;
}
bool EveryFaceIsTestFont() {
    return gAllTestFonts;
}

} // namespace platform
