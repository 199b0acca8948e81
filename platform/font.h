// Fonts of the drawing layer: a face at a pixel size with bold, italic,
// underline and strikeout, its metrics and the integer advance of every
// Windows-1252 byte. Text is drawn glyph by glyph at the positions those
// advances give, so that measured and drawn text always agree.
//
// Sizes are fixed at 96 dots per inch. "Times New Roman", "Courier New" and
// "Arial" are served by their metric-compatible Liberation faces; the control
// face "MS Sans Serif" and the system font (an empty face name) by Liberation
// Sans, never by whatever the desktop has.
//
// The built-in test font has fixed, simple metrics and draws each visible
// byte as a solid box, so that layout tests do not depend on font files.
#pragma once
#include <memory>
#include <string>

namespace platform {

inline constexpr int kScreenDpi = 96;
// Pixel size of the system font.
inline constexpr int kSystemFontPixels = 16;
// A face name that selects the built-in test font.
inline constexpr const char* kTestFontFace = "Quillet Test Font";

// Points to pixels at the fixed resolution, rounded.
constexpr int PointsToPixels(int points) {
    return (points * kScreenDpi + 36) / 72;
}

struct FontSpec {
    std::string face; // Windows-1252; empty for the system font
    int pixelSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int maxWidth = 0;
    int averageWidth = 0;
    int externalLeading = 0;
};

class Font {
  public:
    // Null when the font cannot be made.
    static std::unique_ptr<Font> Create(const FontSpec& spec);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontSpec& Spec() const;
    const FontMetrics& Metrics() const;
    int Advance(unsigned char byte) const;
    int TextWidth(const unsigned char* bytes, int count) const;
    // The family that really serves the font, and its pixel size.
    std::string ResolvedFamily() const;
    int PixelSize() const;
    bool IsTestFont() const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

  private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Test font metrics at a pixel size p: advance p / 2 (+1 bold), descent
// p / 4, ascent p minus the descent, external leading 1 (each at least 1).
// While every face is the test font, fonts of any face resolve to it (tests
// set it through tests/support/test_fonts.h).
void SetEveryFaceTestFont(bool on);
bool EveryFaceIsTestFont();

} // namespace platform
