// Font sets: the body, fixed-width and control fonts of a face with their
// point sizes for the seven HTML sizes, turning a paragraph kind, a text
// run's style word and an HTML size into the current port's font, size, style
// and colour. Also the document colour set with its defaults, and the scaled
// label that image and map placeholders draw.
#pragma once
#include <cstdint>

#include "toolbox/color.h"
#include "toolbox/geometry.h"
#include "toolbox/port.h"
#include "toolbox/result.h"

// Style word of a text run: the low byte holds the port style bits, each
// higher bit an HTML tag the run is inside.
inline constexpr std::uint32_t kStyleKbd = 0x1000;
inline constexpr std::uint32_t kStyleSamp = 0x2000;
inline constexpr std::uint32_t kStyleVar = 0x4000;
inline constexpr std::uint32_t kStyleB = 0x8000;
inline constexpr std::uint32_t kStyleI = 0x10000;
inline constexpr std::uint32_t kStyleU = 0x20000;
inline constexpr std::uint32_t kStyleStrike = 0x40000;
inline constexpr std::uint32_t kStyleTt = 0x80000;
inline constexpr std::uint32_t kStyleEm = 0x100000;
inline constexpr std::uint32_t kStyleStrong = 0x200000;
inline constexpr std::uint32_t kStyleCite = 0x400000;
inline constexpr std::uint32_t kStyleCode = 0x800000;
inline constexpr std::uint32_t kStyleSup = 0x1000000;
inline constexpr std::uint32_t kStyleSub = 0x2000000;
inline constexpr std::uint32_t kStyleBig = 0x4000000;
inline constexpr std::uint32_t kStyleSmall = 0x8000000;
inline constexpr std::uint32_t kStyleBlink = 0x10000000;
inline constexpr std::uint32_t kStyleLink = 0x20000000;
inline constexpr std::uint32_t kStyleScript = 0x40000000;

// Paragraph kinds the font choice looks at.
inline constexpr std::int32_t kKindPreformatted = 7;
inline constexpr std::int32_t kKindAddress = 8;
inline constexpr std::int32_t kKindControl = 51;

inline constexpr std::int32_t kDefaultFaceId = 0;

struct cDocColors {
    cRgbColor text, link, visited, active, background;
    bool hasText = false, hasLink = false, hasVisited = false, hasActive = false,
         hasBackground = false;

    void SetDefaults();
    void FillMissing();
    // The five colours (not the flags).
    bool Equals(const cDocColors& other) const;
};

void GetDefaultTextColor(cRgbColor* out);
void GetDefaultLinkColor(cRgbColor* out);
void GetDefaultVisitedColor(cRgbColor* out);
void GetDefaultActiveColor(cRgbColor* out);
void GetDefaultBackColor(cRgbColor* out);

// The colours of the page view being drawn (it installs its own); null
// outside drawing, when the defaults serve.
extern const cDocColors* gCurrentDocColors;

class cFontSet {
  public:
    // Face id 0 fills the default set; it is measured at the first call
    // that asks for its metrics (measuring loads fonts, which starting the
    // program does not need).
    explicit cFontSet(std::int32_t faceId);

    void SetBodySizes(const std::int32_t (&sizes)[7]);
    void SetFixedSizes(const std::int32_t (&sizes)[7]);
    void SetControlSizes(const std::int32_t (&sizes)[7]);

    // Sets the current port's font index, size and style, and with setColor
    // its foreground colour: the colour the style asks for, else the one
    // given; a missing or unset colour takes the current text colour.
    static void SelectFont(std::int32_t kind, const cFontSet* set, std::uint32_t styleWord,
                           std::int32_t htmlSize, const cRgbColor* color, bool setColor);

    std::int32_t faceId;
    std::int32_t bodyFont, fixedFont, controlFont;
    std::int32_t controlSizes[7];
    std::int32_t bodySizes[7];
    std::int32_t fixedSizes[7];

    // The plain body and fixed fonts' metrics (zero for a set that is not
    // the default one).
    const cFontMetrics& BodyMetrics() const;
    const cFontMetrics& FixedMetrics() const;

  private:
    void MeasureOnce() const;

    mutable bool measured_ = false;
    mutable cFontMetrics bodyMetrics_{};
    mutable cFontMetrics fixedMetrics_{};
};

class cFontSetTable {
  public:
    cFontSetTable();
    virtual ~cFontSetTable();
    cFontSetTable(const cFontSetTable&) = delete;
    cFontSetTable& operator=(const cFontSetTable&) = delete;

    // Takes the set: face id 0 becomes the default set, others are listed;
    // -108 when the list cannot grow (the set is then the caller's).
    ResultCode Add(cFontSet* set);
    // The default set for face id 0 and for any face not listed.
    const cFontSet* Find(std::int32_t faceId) const;
    void SelectFont(std::int32_t kind, std::int32_t faceId, std::uint32_t styleWord,
                    std::int32_t htmlSize, const cRgbColor* color, bool setColor) const;
    void GetMetrics(std::int32_t kind, std::int32_t faceId, std::uint32_t styleWord,
                    std::int32_t htmlSize, cFontMetrics* out) const;
    std::int32_t GetFontId(std::int32_t kind, std::int32_t faceId) const;

  private:
    class cDynArray* sets_;
    cFontSet* default_ = nullptr;
};

// The font-set table of the engine (made at engine start-up).
extern cFontSetTable* gFontSetTable;

// Draws a placeholder's file name (the last path component of the URL, or
// the URL when that is empty) in the rectangle, in the default control font
// scaled by the percentage. Nothing without a URL or with the hide flag.
void DrawScaledLabel(const char* url, const cShortRect& rect, std::int32_t percent, bool hide,
                     bool center, std::uint8_t styleBits, std::int32_t baseSize);
