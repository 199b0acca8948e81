/*
 * Turns a paragraph kind, a face id and a word of HTML style bits into a concrete font, size,
 * style and colour on the current port. The table finds the set for a face, falling back to the
 * default set, and the set's selection routine applies the choice to gCurrentPort; metrics are
 * answered from cached values for plain text and otherwise by selecting the font and asking the
 * port. Document colours come through a global pointer that may be null, in which case built-in
 * colours apply. The label routine also draws through the current port but puts its font settings
 * back afterwards.
 */
#include "toolbox/font_set.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/surface.h"
#include "toolbox/dyn_array.h"
#include "toolbox/graphics.h"
#include "toolbox/pstring.h"
#include "toolbox/url.h"

// While null, text is drawn in black and links in the default link colour.
const cDocColors* gCurrentDocColors = nullptr;
cFontSetTable* gFontSetTable = nullptr;

namespace {

constexpr cRgbColor kDefaultLink{0, 0, 0xFFFF};
constexpr cRgbColor kDefaultVisited{0x5500, 0x1A00, 0x8B00};
constexpr cRgbColor kDefaultActive{0xFFFF, 0, 0};
constexpr cRgbColor kScriptColor{0x6666, 0, 0x6666};

// Indexed by HTML size minus 1, so the normal size 3 is 12 points in the body font and 10 in the
// fixed one.
constexpr std::int32_t kDefaultBodySizes[7] = {9, 10, 12, 14, 18, 24, 36};
constexpr std::int32_t kDefaultFixedSizes[7] = {9, 9, 10, 12, 15, 20, 30};
constexpr std::int32_t kDefaultControlSizes[7] = {9, 9, 9, 9, 9, 9, 9};

cRgbColor CurrentTextColor() {
    return gCurrentDocColors ? gCurrentDocColors->text : kBlackColor;
}
cRgbColor CurrentLinkColor() {
    return gCurrentDocColors ? gCurrentDocColors->link : kDefaultLink;
}

bool IsHeading(std::int32_t kind) {
    return kind >= 1 && kind <= 6;
}

// Uses its own port on a 1 by 1 memory surface, so no current port is needed. The surface is
// declared first and thus destroyed last, after the context and port that use it. If it cannot be
// made the metrics stay zeroed.
void Measure(std::int32_t fontIndex, std::int32_t size, cFontMetrics* out) {
    *out = cFontMetrics{};
    auto surface = platform::MemorySurface::Create(1, 1);
    if (!surface) return;
    platform::DeviceContext dc(surface.get());
    cPort port;
    port.AttachDC(&dc, 1, 1);
    port.Lock();
    port.SetFontIndex(fontIndex);
    port.SetFontSize(size);
    port.SetFontStyle(0);
    port.GetFontMetrics(out);
    port.Unlock();
}

} // namespace

void GetDefaultTextColor(cRgbColor* out) {
    *out = kBlackColor;
}
void GetDefaultLinkColor(cRgbColor* out) {
    *out = kDefaultLink;
}
void GetDefaultVisitedColor(cRgbColor* out) {
    *out = kDefaultVisited;
}
void GetDefaultActiveColor(cRgbColor* out) {
    *out = kDefaultActive;
}
void GetDefaultBackColor(cRgbColor* out) {
    *out = kLightGrayColor;
}

void cDocColors::SetDefaults() {
    // The flags stay false after the colours are filled in, so they still tell a document's own
    // colours from defaults.
    hasText = hasLink = hasVisited = hasActive = hasBackground = false;
    FillMissing();
}

void cDocColors::FillMissing() {
    if (!hasText) GetDefaultTextColor(&text);
    if (!hasLink) GetDefaultLinkColor(&link);
    if (!hasVisited) GetDefaultVisitedColor(&visited);
    if (!hasActive) GetDefaultActiveColor(&active);
    if (!hasBackground) GetDefaultBackColor(&background);
}

// The flags are left out: an explicit black text equals the default black.
bool cDocColors::Equals(const cDocColors& o) const {
    return text == o.text && link == o.link && visited == o.visited && active == o.active &&
           background == o.background;
}

cFontSet::cFontSet(std::int32_t id)
    : faceId(id), bodyFont(kTimesFontIndex), fixedFont(kCourierFontIndex), controlFont(0) {
    std::copy(std::begin(kDefaultControlSizes), std::end(kDefaultControlSizes), controlSizes);
    SetBodySizes(kDefaultBodySizes);
    SetFixedSizes(kDefaultFixedSizes);
    // Only the default face looks up a control font by name; other sets keep index 0 until a
    // caller changes it.
    if (faceId != kDefaultFaceId) return;
    Str255 name;
    PStringAssignC(name, "MS Sans Serif");
    if (FindOrAddFontName(name, &controlFont) != kNoErr) controlFont = 0;
}

void cFontSet::MeasureOnce() const {
    if (measured_) return;
    // Set before measuring, so a failed measurement is not tried again. Measuring waits for the
    // first request, which keeps constructing a set cheap.
    measured_ = true;
    if (faceId != kDefaultFaceId) return;
    // 10 and 12 points are what size 3 gives in the default fixed and body tables.
    Measure(fixedFont, 10, &fixedMetrics_);
    Measure(bodyFont, 12, &bodyMetrics_);
}

const cFontMetrics& cFontSet::BodyMetrics() const {
    MeasureOnce();
    return bodyMetrics_;
}

const cFontMetrics& cFontSet::FixedMetrics() const {
    MeasureOnce();
    return fixedMetrics_;
}

// Taking a reference to an array of seven makes the compiler reject a list of any other length.
void cFontSet::SetBodySizes(const std::int32_t (&sizes)[7]) {
    std::copy(sizes, sizes + 7, bodySizes);
}
void cFontSet::SetFixedSizes(const std::int32_t (&sizes)[7]) {
    std::copy(sizes, sizes + 7, fixedSizes);
}
void cFontSet::SetControlSizes(const std::int32_t (&sizes)[7]) {
    std::copy(sizes, sizes + 7, controlSizes);
}

void cFontSet::SelectFont(std::int32_t kind, const cFontSet* set, std::uint32_t styleWord,
                          std::int32_t htmlSize, const cRgbColor* color, bool setColor) {
    cPort* port = gCurrentPort;
    if (!port || !set) return;
    std::int32_t font = set->bodyFont;
    // The low byte of the style word already holds port style bits; the HTML style flags tested
    // below are added to them.
    std::uint8_t style = static_cast<std::uint8_t>(styleWord & 0xFF);
    bool ownColor = false;
    cRgbColor chosen{};
    std::int32_t defaultSize = 3;

    // Script text overrides everything: kind, requested size, other styles and the caller's colour
    // have no effect.
    if (styleWord & kStyleScript) {
        font = set->fixedFont;
        htmlSize = 3;
        style = 0;
        chosen = kScriptColor;
        ownColor = true;
    } else {
        if (kind == kKindPreformatted) font = set->fixedFont;
        if (kind == kKindAddress) style |= kStyleItalic;
        if (IsHeading(kind)) {
            style |= kStyleBold;
            // Heading 1 gets size 6, which is 24 points in the default body table, and heading 6
            // gets size 1, which is 9. It is used only when the caller gives no size.
            defaultSize = 7 - kind;
        }
        if (kind == kKindControl) font = set->controlFont;
        if (styleWord & (kStyleB | kStyleStrong)) style |= kStyleBold;
        if (styleWord & (kStyleVar | kStyleI | kStyleEm | kStyleCite)) style |= kStyleItalic;
        if (styleWord & kStyleLink) {
            style |= kStyleUnderline;
            chosen = CurrentLinkColor();
            ownColor = true;
        }
        if (styleWord & kStyleU) style |= kStyleUnderline;
        // Tested last, so these styles choose the fixed font even inside a control.
        if (styleWord & (kStyleKbd | kStyleSamp | kStyleTt | kStyleCode)) font = set->fixedFont;
    }
    if (htmlSize == 0) htmlSize = defaultSize;
    // Sizes outside 1 to 7 are pulled to the nearest end: 9 uses slot 6, a negative size slot 0.
    const int slot = std::clamp<std::int32_t>(htmlSize, 1, 7) - 1;
    // The size table follows the font index, not the kind, so code styles get fixed sizes. If
    // roles share an index, fixed wins over control and control over body.
    const std::int32_t points = font == set->fixedFont     ? set->fixedSizes[slot]
                                : font == set->controlFont ? set->controlSizes[slot]
                                                           : set->bodySizes[slot];
    port->SetFontIndex(font);
    port->SetFontSize(points);
    port->SetFontStyle(style);
    if (!setColor) return;
    if (!ownColor) {
        // Reached only for text that is neither script nor link, as those have set their own
        // colour.
        chosen = color && !color->IsUnset() ? *color : CurrentTextColor();
    }
    port->SetForeColor(chosen);
}

// The allocation may yield null; the table then still serves the default set, and adding any other
// fails.
cFontSetTable::cFontSetTable() : sets_(new (std::nothrow) cDynArray(sizeof(cFontSet*), 4)) {}

cFontSetTable::~cFontSetTable() {
    delete default_;
    if (sets_) {
        for (std::int32_t i = 0; i < sets_->Count(); ++i) {
            cFontSet* set = nullptr;
            sets_->Read(i, 1, &set);
            delete set;
        }
    }
    delete sets_;
}

// On success the table owns the set and deletes it in its destructor; on failure it remains the
// caller's. A new default deletes the one before, so pointers to that one from Find must no longer
// be used.
ResultCode cFontSetTable::Add(cFontSet* set) {
    if (!set) return kParamErr;
    if (set->faceId == kDefaultFaceId) {
        if (default_ != set) delete default_;
        default_ = set;
        return kNoErr;
    }
    if (!sets_ || !sets_->Insert(-1, &set, 1)) return kMemFullErr;
    return kNoErr;
}

const cFontSet* cFontSetTable::Find(std::int32_t faceId) const {
    if (faceId != kDefaultFaceId && sets_) {
        for (std::int32_t i = 0; i < sets_->Count(); ++i) {
            cFontSet* set = nullptr;
            sets_->Read(i, 1, &set);
            if (set->faceId == faceId) return set;
        }
    }
    // An unknown face gets the default set, which is null until one has been added.
    return default_;
}

void cFontSetTable::SelectFont(std::int32_t kind, std::int32_t faceId, std::uint32_t styleWord,
                               std::int32_t htmlSize, const cRgbColor* color, bool setColor) const {
    cFontSet::SelectFont(kind, Find(faceId), styleWord, htmlSize, color, setColor);
}

void cFontSetTable::GetMetrics(std::int32_t kind, std::int32_t faceId, std::uint32_t styleWord,
                               std::int32_t htmlSize, cFontMetrics* out) const {
    const cFontSet* set = Find(faceId);
    *out = cFontMetrics{};
    if (!set) return;
    // Only requests that would change neither font style nor size take the cached metrics; they
    // also work without a current port.
    if (styleWord == 0 && htmlSize == 0 && !IsHeading(kind) && kind != kKindAddress &&
        kind != kKindControl) {
        *out = kind == kKindPreformatted ? set->FixedMetrics() : set->BodyMetrics();
        return;
    }
    if (!gCurrentPort) return;
    // This leaves the port's font, size and style changed; only the colour is untouched.
    cFontSet::SelectFont(kind, set, styleWord, htmlSize, nullptr, false);
    gCurrentPort->GetFontMetrics(out);
}

std::int32_t cFontSetTable::GetFontId(std::int32_t kind, std::int32_t faceId) const {
    const cFontSet* set = Find(faceId);
    if (!set) return 0;
    if (kind == kKindPreformatted) return set->fixedFont;
    if (kind == kKindControl) return set->controlFont;
    return set->bodyFont;
}

void DrawScaledLabel(const char* url, const cShortRect& rect, std::int32_t percent, bool hide,
                     bool center, std::uint8_t styleBits, std::int32_t baseSize) {
    cPort* port = gCurrentPort;
    if (!url || hide || !port) return;
    Str255 text;
    LastUrlComponent(url, text);
    if (text[0] == 0) PStringAssignC(text, url);

    const std::int32_t savedIndex = port->GetFontIndex();
    const std::int32_t savedSize = port->GetFontSize();
    const std::uint8_t savedStyle = port->GetFontStyle();

    std::int32_t controlFont = 0;
    if (const cFontSet* set = gFontSetTable ? gFontSetTable->Find(kDefaultFaceId) : nullptr) {
        controlFont = set->controlFont;
    } else {
        Str255 name;
        PStringAssignC(name, "MS Sans Serif");
        if (FindOrAddFontName(name, &controlFont) != kNoErr) controlFont = 0;
    }
    const std::int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    port->SetFontIndex(controlFont);
    port->SetFontStyle(styleBits);
    // Integer arithmetic rounds down: 9 at 150 percent gives 13. The lower bound keeps tiny
    // percentages from reaching 0.
    port->SetFontSize(std::max<std::int32_t>(baseSize * percent / 100, 1));
    std::int32_t textWidth = port->TextWidth(text + 1, text[0]);
    // An enlarged label that is too wide falls back to the base size and is drawn even if it is
    // still too wide.
    if (percent > 100 && textWidth > width) {
        port->SetFontSize(baseSize);
        textWidth = port->TextWidth(text + 1, text[0]);
    }
    cFontMetrics m;
    port->GetFontMetrics(&m);
    // A label too tall for the rectangle is left out, but the font settings are still restored
    // below.
    if (m.ascent + m.descent <= height) {
        if (center) {
            // The baseline is the top margin plus the ascent: height 20, ascent 10 and descent 2
            // put it 4 + 10 = 14 below the top. A text wider than the rectangle gets a negative
            // margin and sticks out on both sides.
            port->MoveTo(static_cast<std::int16_t>(rect.left + (width - textWidth) / 2),
                         static_cast<std::int16_t>(rect.top + (height - m.ascent - m.descent) / 2 +
                                                   m.ascent));
        } else {
            port->MoveTo(rect.left, static_cast<std::int16_t>(rect.bottom - m.descent));
        }
        port->DrawText(text + 1, text[0]);
    }
    port->SetFontIndex(savedIndex);
    port->SetFontSize(savedSize);
    port->SetFontStyle(savedStyle);
}
