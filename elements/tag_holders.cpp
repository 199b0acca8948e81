/*
 * Sorts the attributes of each kind of HTML tag into the typed fields of its holder. Most holders
 * list their attributes in a constant table of rules, and their OnAttribute, made by a macro,
 * gives that table to TakeAttr, which finds the rule by name and lets Apply store the value. True
 * means the attribute is used up; false lets cTagAttrs::ParseAttributes keep it in the extra list.
 * INPUT, BASEFONT, FONT, BODY, lists, EMBED and AREA have an OnAttribute written by hand, some of
 * them using a table as well.
 */
#include "elements/tag_holders.h"

#include <cstring>
#include <iterator>
#include <new>

#include "elements/charset_names.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/text_compare.h"

namespace {

// One attribute as offered, with the matching helpers every holder uses.
struct Attr {
    // The order of these four matters, as the holders fill the struct by position.
    const char* name;
    std::int32_t nameLength;
    const char* value;
    std::int32_t valueLength;

    bool Is(const char* known) const { return IsAttrName(name, nameLength, known); }
    bool ValueIs(const char* word) const { return value && IsAttrName(value, valueLength, word); }
    bool HasValue() const { return value != nullptr; }
    // The "::" reaches the free function; the plain name would find this member, which takes no
    // arguments.
    bool HasPercent() const { return ::HasPercent(value, valueLength); }

    // A number read like atoi; a name without a value changes nothing.
    void Read(std::int32_t& field) const {
        // A value without digits still counts: SIZE="" and SIZE="abc" both store 0.
        if (value) field = ReadTagNumber(value, valueLength);
    }
    // A number that changes the field only when the value has digits.
    void Scan(std::int32_t& field) const {
        // Here "abc" leaves the field as it was, because ScanTagNumber stores nothing without
        // digits. The result can therefore be ignored.
        if (value) ScanTagNumber(value, valueLength, &field);
    }
    void Text(cTagText& field) const {
        if (value) field.Set(value, valueLength);
    }
};

// Sizes that carry a "%" where the holder has no percent flag are not
// pixels: they stay as written, in the extra attributes.
bool ReadPixels(const Attr& a, std::int32_t& field) {
    // Tested before the field is written: WIDTH="50%" leaves the field alone and gives false,
    // while WIDTH="50" stores 50.
    if (a.HasPercent()) return false;
    a.Read(field);
    return true;
}

bool ScanPixels(const Attr& a, std::int32_t& field) {
    if (a.HasPercent()) return false;
    a.Scan(field);
    return true;
}

void ScanWithPercent(const Attr& a, std::int32_t& field, std::uint8_t& percent) {
    // "50%" stores 50, since the number ends at the first byte that is no digit, and then sets the
    // percent byte. "50" stores 50 and leaves that byte alone.
    a.Scan(field);
    if (a.HasPercent()) percent = 1;
}

bool Color(const Attr& a, cRgbColor& field) {
    // A bare name has a null value, which ParseHtmlColor refuses, so it is not taken as a colour.
    return ParseHtmlColor(a.value, a.valueLength, &field);
}

// How a rule takes its attribute's value.
enum class Take : std::uint8_t {
    kNumber,         // read like atoi
    kNonEmptyNumber, // the same, only for a value of at least one byte
    kScan,           // only when the value has digits (after the preset)
    kPixels,         // kNumber; a value with "%" is not taken
    kScanPixels,     // kScan; a value with "%" is not taken
    kScanPercent,    // kScan, and the byte set when the value has "%"
    kText,
    kFlag,           // the field becomes the preset
    kKeyword,        // the code of the first matching word (after the preset)
    kImgAlign,       // the image-family alignment
    kColor,          // taken only when the value is a colour
};

struct Word {
    const char* word;
    int code;
};

// One attribute of a tag: its name, how its value is taken, and the field
// of the holder H it goes to (a number, a byte, a text or a colour).
template <class H>
struct Rule {
    const char* name;
    Take take;
    // Apply uses the pointer its take needs without testing it, except that flags and keywords go
    // to the number when it is set and otherwise to the byte. A rule must therefore set the right
    // one, which the functions below see to.
    std::int32_t H::*number = nullptr;
    std::uint8_t H::*byte = nullptr;
    cTagText H::*text = nullptr;
    cRgbColor H::*color = nullptr;
    const Word* words = nullptr;
    std::size_t wordCount = 0;
    // A keyword value that cannot be shown: not taken, it stays as written.
    const char* keep = nullptr;
    // Looked at for kScan and kKeyword; a kFlag rule uses the preset without it.
    bool hasPreset = false;
    int preset = 0;
    // Like keep, this is honoured for keyword rules alone.
    bool needsValue = false; // no value, or an empty one, is not taken
};

// The take can be changed by the caller, but it must be one that stores into a 32-bit number, as
// no other pointer is set.
template <class H>
constexpr Rule<H> Number(const char* name, std::int32_t H::*field, Take take = Take::kNumber) {
    Rule<H> r{name, take};
    r.number = field;
    return r;
}
template <class H>
constexpr Rule<H> Scan(const char* name, std::int32_t H::*field) {
    return Number(name, field, Take::kScan);
}
// Given without digits the field is the preset.
template <class H>
constexpr Rule<H> Scan(const char* name, std::int32_t H::*field, int preset) {
    Rule<H> r = Number(name, field, Take::kScan);
    r.hasPreset = true;
    r.preset = preset;
    return r;
}
template <class H>
constexpr Rule<H> Pixels(const char* name, std::int32_t H::*field) {
    return Number(name, field, Take::kPixels);
}
template <class H>
constexpr Rule<H> ScanPixels(const char* name, std::int32_t H::*field) {
    return Number(name, field, Take::kScanPixels);
}
// Two fields belong to one attribute here: the number and the byte that marks it as a percentage.
template <class H>
constexpr Rule<H> Percent(const char* name, std::int32_t H::*field, std::uint8_t H::*percent) {
    Rule<H> r = Number(name, field, Take::kScanPercent);
    r.byte = percent;
    return r;
}
template <class H>
constexpr Rule<H> Text(const char* name, cTagText H::*field) {
    Rule<H> r{name, Take::kText};
    r.text = field;
    return r;
}
// The two Flag overloads are told apart by the type of the field, so a table entry reads the same
// for a byte and for a 32-bit field.
template <class H>
constexpr Rule<H> Flag(const char* name, std::uint8_t H::*field, int value = 1) {
    Rule<H> r{name, Take::kFlag};
    r.byte = field;
    r.preset = value;
    return r;
}
template <class H>
constexpr Rule<H> Flag(const char* name, std::int32_t H::*field, int value = 1) {
    Rule<H> r{name, Take::kFlag};
    r.number = field;
    r.preset = value;
    return r;
}
// The rule keeps just a pointer to the words, so the array must outlive it, as the constant tables
// below do. N is deduced, so the count follows the array when words are added.
template <class H, std::size_t N>
constexpr Rule<H> Keyword(const char* name, std::int32_t H::*field, const Word (&words)[N],
                          const char* keep = nullptr) {
    Rule<H> r{name, Take::kKeyword};
    r.number = field;
    r.words = words;
    r.wordCount = N;
    r.keep = keep;
    return r;
}
template <class H, std::size_t N>
constexpr Rule<H> Keyword(const char* name, std::uint8_t H::*field, const Word (&words)[N],
                          const char* keep = nullptr) {
    Rule<H> r{name, Take::kKeyword};
    r.byte = field;
    r.words = words;
    r.wordCount = N;
    r.keep = keep;
    return r;
}
// Works on a copy of the rule and returns it, so it can wrap another call inside a constexpr
// table. NeedingValue does the same.
template <class H>
constexpr Rule<H> WithPreset(Rule<H> r, int preset) {
    r.hasPreset = true;
    r.preset = preset;
    return r;
}
template <class H>
constexpr Rule<H> NeedingValue(Rule<H> r) {
    r.needsValue = true;
    return r;
}
// No word table is needed, because ParseImgAlign brings its own words and codes.
template <class H>
constexpr Rule<H> ImgAlign(const char* name, std::uint8_t H::*field) {
    Rule<H> r{name, Take::kImgAlign};
    r.byte = field;
    return r;
}
template <class H>
constexpr Rule<H> Color(const char* name, cRgbColor H::*field) {
    Rule<H> r{name, Take::kColor};
    r.color = field;
    return r;
}

// The code of the first matching word; other values change nothing.
template <class T>
void TakeKeyword(const Attr& a, T& field, const Word* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (a.ValueIs(words[i].word)) {
            // The field is a byte or a 32-bit number, so a code meant for a byte field must lie
            // within 0 to 255.
            field = static_cast<T>(words[i].code);
            return;
        }
    }
}

// The result says whether the attribute is used up, not whether the field changed: a cell's
// ALIGN="justify" matches no word and leaves the field alone, yet gives true and does not reach
// the extra list.
template <class H>
bool Apply(H& h, const Attr& a, const Rule<H>& r) {
    switch (r.take) {
    case Take::kNumber:
        a.Read(h.*r.number);
        return true;
    case Take::kNonEmptyNumber:
        // MARGINWIDTH="" leaves the field as it was, where kNumber would store 0. A value such as
        // "x" does store 0.
        if (a.valueLength > 0) a.Read(h.*r.number);
        return true;
    case Take::kScan:
        // The preset goes in first, so that a scan without digits leaves it standing. For a table,
        // BORDER and BORDER="yes" give 1, while BORDER="0" gives 0.
        if (r.hasPreset) h.*r.number = r.preset;
        a.Scan(h.*r.number);
        return true;
    case Take::kPixels:
        return ReadPixels(a, h.*r.number);
    case Take::kScanPixels:
        return ScanPixels(a, h.*r.number);
    case Take::kScanPercent:
        ScanWithPercent(a, h.*r.number, h.*r.byte);
        return true;
    case Take::kText:
        a.Text(h.*r.text);
        return true;
    case Take::kFlag:
        // The value is not looked at: NOWRAP and NOWRAP="no" both set the flag.
        if (r.number)
            h.*r.number = r.preset;
        else
            h.*r.byte = static_cast<std::uint8_t>(r.preset);
        return true;
    case Take::kKeyword:
        // Both refusals come before the preset and the word search, so an attribute that goes to
        // the extra list leaves the field untouched.
        if (r.needsValue && (!a.value || a.valueLength == 0)) return false;
        if (r.keep && a.ValueIs(r.keep)) return false;
        if (r.number) {
            // CLEAR="left" first stores the preset 23 and then 21; CLEAR="all" matches no word and
            // keeps 23.
            if (r.hasPreset) h.*r.number = r.preset;
            TakeKeyword(a, h.*r.number, r.words, r.wordCount);
        } else {
            if (r.hasPreset) h.*r.byte = static_cast<std::uint8_t>(r.preset);
            TakeKeyword(a, h.*r.byte, r.words, r.wordCount);
        }
        return true;
    case Take::kImgAlign:
        // Unlike a keyword rule, this gives false for an unknown word, so ALIGN="absmiddle" is
        // kept as written.
        return ParseImgAlign(a.name, a.nameLength, a.value, a.valueLength, &(h.*r.byte));
    case Take::kColor:
        return ::Color(a, h.*r.color);
    }
    return false;
}

// The one loop of every holder: the first rule of the attribute's name takes
// it. False (the attribute goes to the extra attributes) when no rule names
// it or the rule does not take its value.
template <class H, std::size_t N>
bool TakeAttr(H& h, const Attr& a, const Rule<H> (&rules)[N]) {
    // The search ends at the first name that fits, even when its rule refuses the value. A second
    // rule of the same name in one table would not be reached.
    for (const Rule<H>& r : rules)
        if (a.Is(r.name)) return Apply(h, a, r);
    return false;
}

// Appends a copy of the pair to the list, making the list on first use.
void AppendPair(cAttrList*& list, const Attr& a) {
    // The list is passed by reference, so a list made here is stored in the holder's own pointer.
    // It stays there, empty, when a copy below fails.
    if (!list) {
        if (!AllocationAllowed()) return;
        list = new (std::nothrow) cAttrList();
        if (!list) return;
    }
    char* name = NewCStringCopy(a.name, a.nameLength);
    if (!name) return;
    char* value = nullptr;
    if (a.value && a.valueLength > 0) {
        value = NewCStringCopy(a.value, a.valueLength);
        if (!value) {
            FreeCopy(name);
            return;
        }
    }
    // The copies pass to the list when Add succeeds and are freed here when it fails.
    if (list->Add(name, value, a.nameLength, a.valueLength, false) != kNoErr) {
        FreeCopy(name);
        FreeCopy(value);
    }
}


// Same codes as for cells: left 0, right 1, center 2. Words are compared over their full length,
// so the order within a table does not change the result.
constexpr Word kParaAligns[] = {{"right", 1}, {"center", 2}, {"left", 0}};
constexpr Word kCellAligns[] = {{"left", 0}, {"right", 1}, {"center", 2}};
constexpr Word kCellVAligns[] = {{"top", 0}, {"middle", 1}, {"bottom", 2}};
// The codes differ from those of paragraphs and cells: center is 0 here and 2 there, so the tables
// cannot stand in for each other.
constexpr Word kHrAligns[] = {{"right", 2}, {"center", 0}, {"left", 1}};
constexpr Word kOrientations[] = {{"horizontal", 1}, {"vertical", 0}};
// There is no code for "center"; the table rule names it as the value to keep as written.
constexpr Word kTableAligns[] = {{"right", 4}, {"left", 3}};
constexpr Word kCaptionAligns[] = {{"top", 0}, {"bottom", 1}};
constexpr Word kFieldTypes[] = {{"text", 0},      {"checkbox", 16}, {"radio", 32},
                                {"submit", 96},   {"reset", 112},   {"image", 160},
                                {"hidden", 128},  {"password", 144}};
// A method that is neither word leaves the field at its earlier value.
constexpr Word kMethods[] = {{"get", 1}, {"post", 0}};
// Any other CLEAR value gets 23, the preset in the BR rule.
constexpr Word kClears[] = {{"right", 22}, {"left", 21}};
// These codes follow on from 2 to 6, which cListAttrs::OnAttribute gives to the single-character
// types.
constexpr Word kBulletTypes[] = {{"disc", 7}, {"circle", 8}, {"square", 9}};
constexpr Word kScrolling[] = {{"no", 0}, {"yes", 1}};
// Long and short spellings share a code: "poly" and "polygon" are 2, "rect" and "rectangle" 0.
constexpr Word kShapes[] = {
    {"circle", 1}, {"polygon", 2}, {"poly", 2}, {"rectangle", 0}, {"rect", 0}};

// Baseline is valid HTML the tables cannot show, a block spacer cannot be
// shown, nor a centred table: such values stay as written.
constexpr Rule<cHrAttrs> kHrRules[] = {
    Number("size", &cHrAttrs::size),
    Keyword("align", &cHrAttrs::align, kHrAligns),
    Percent("width", &cHrAttrs::width, &cHrAttrs::widthPercent),
    Flag("noshade", &cHrAttrs::noShade),
};
// TYPE="block" is refused and kept as text; other unknown words are taken without effect.
constexpr Rule<cSpacerAttrs> kSpacerRules[] = {
    Number("size", &cSpacerAttrs::size),
    Keyword("type", &cSpacerAttrs::orientation, kOrientations, "block"),
};
// BORDER alone has a preset, since the bare name asks for a border. A bare CELLPADDING changes
// nothing.
constexpr Rule<cTableAttrs> kTableRules[] = {
    Scan("border", &cTableAttrs::border, 1),
    Scan("cellpadding", &cTableAttrs::cellPadding),
    Scan("cellspacing", &cTableAttrs::cellSpacing),
    Keyword("align", &cTableAttrs::align, kTableAligns, "center"),
    Percent("height", &cTableAttrs::height, &cTableAttrs::heightPercent),
    Percent("width", &cTableAttrs::width, &cTableAttrs::widthPercent),
    Color("bgcolor", &cTableAttrs::bgColor),
};
constexpr Rule<cRowAttrs> kRowRules[] = {
    Keyword("align", &cRowAttrs::align, kCellAligns),
    Keyword("valign", &cRowAttrs::valign, kCellVAligns, "baseline"),
    Color("bgcolor", &cRowAttrs::bgColor),
};
constexpr Rule<cCaptionAttrs> kCaptionRules[] = {
    Keyword("align", &cCaptionAttrs::align, kCaptionAligns),
};
// WIDTH has a percent byte and takes "50%" as 50 with the byte set. HEIGHT has none, so
// HEIGHT="50%" is refused and kept as text.
constexpr Rule<cCellAttrs> kCellRules[] = {
    Scan("rowspan", &cCellAttrs::rowSpan),
    Scan("colspan", &cCellAttrs::colSpan),
    Keyword("align", &cCellAttrs::align, kCellAligns),
    Keyword("valign", &cCellAttrs::valign, kCellVAligns, "baseline"),
    Flag("nowrap", &cCellAttrs::noWrap),
    Percent("width", &cCellAttrs::width, &cCellAttrs::widthPercent),
    ScanPixels("height", &cCellAttrs::height),
    Color("bgcolor", &cCellAttrs::bgColor),
};
// INPUT uses these rules too, through cImgAttrs::OnAttribute, so a name added here is also taken
// from INPUT tags.
constexpr Rule<cImgAttrs> kImgRules[] = {
    Pixels("width", &cImgAttrs::width),
    Pixels("height", &cImgAttrs::height),
    Text("src", &cImgAttrs::src),
    ImgAlign("align", &cImgAttrs::align),
    Text("alt", &cImgAttrs::alt),
    Flag("ismap", &cImgAttrs::isMap),
    Number("border", &cImgAttrs::border),
    Number("hspace", &cImgAttrs::hspace),
    Number("vspace", &cImgAttrs::vspace),
    Text("usemap", &cImgAttrs::useMap),
};
// These are tried before the image rules; TYPE is handled ahead of both in
// cInputAttrs::OnAttribute.
constexpr Rule<cInputAttrs> kInputRules[] = {
    Text("name", &cInputAttrs::name),
    Text("value", &cInputAttrs::value),
    Number("size", &cInputAttrs::size),
    Flag("checked", &cInputAttrs::checked),
    Number("maxlength", &cInputAttrs::maxLength),
};
constexpr Rule<cTextAreaAttrs> kTextAreaRules[] = {
    Text("name", &cTextAreaAttrs::name),
    Number("rows", &cTextAreaAttrs::rows),
    Number("cols", &cTextAreaAttrs::cols),
};
constexpr Rule<cSelectAttrs> kSelectRules[] = {
    Text("name", &cSelectAttrs::name),
    Number("size", &cSelectAttrs::size),
    Flag("multiple", &cSelectAttrs::multiple),
};
constexpr Rule<cOptionAttrs> kOptionRules[] = {
    Flag("selected", &cOptionAttrs::selected),
};
constexpr Rule<cFormAttrs> kFormRules[] = {
    Text("action", &cFormAttrs::action),
    Keyword("method", &cFormAttrs::method, kMethods),
    Text("enctype", &cFormAttrs::encType),
};
constexpr Rule<cAnchorAttrs> kAnchorRules[] = {
    Text("name", &cAnchorAttrs::name),
    Text("href", &cAnchorAttrs::href),
    Text("target", &cAnchorAttrs::target),
};
// A bare CLEAR also gives 23, as the preset is stored whether or not there is a value.
constexpr Rule<cBrAttrs> kBrRules[] = {
    WithPreset(Keyword("clear", &cBrAttrs::breakCode, kClears), 23),
};
constexpr Rule<cParaAlignAttrs> kParaAlignRules[] = {
    Keyword("align", &cParaAlignAttrs::align, kParaAligns),
};
constexpr Rule<cBlockAlignAttrs> kBlockAlignRules[] = {
    Keyword("align", &cBlockAlignAttrs::align, kParaAligns),
};
// GetCharset reads the charset and content texts, and IsGenerator and IsAuthor compare the name
// text.
constexpr Rule<cMetaAttrs> kMetaRules[] = {
    Text("name", &cMetaAttrs::name),
    Text("http-equiv", &cMetaAttrs::httpEquiv),
    Text("content", &cMetaAttrs::content),
    Text("charset", &cMetaAttrs::charset),
};
// What these rules refuse or do not name goes to the params list, not to the extra list.
constexpr Rule<cEmbedAttrs> kEmbedRules[] = {
    Pixels("width", &cEmbedAttrs::width),
    Pixels("height", &cEmbedAttrs::height),
    Text("src", &cEmbedAttrs::src),
    ImgAlign("align", &cEmbedAttrs::align),
    Number("border", &cEmbedAttrs::border),
    Number("hspace", &cEmbedAttrs::hspace),
    Number("vspace", &cEmbedAttrs::vspace),
    Text("name", &cEmbedAttrs::name),
};
constexpr Rule<cAppletAttrs> kAppletRules[] = {
    Pixels("width", &cAppletAttrs::width),
    Pixels("height", &cAppletAttrs::height),
    Number("border", &cAppletAttrs::border),
    Number("hspace", &cAppletAttrs::hspace),
    Number("vspace", &cAppletAttrs::vspace),
    Text("codebase", &cAppletAttrs::codeBase),
    Text("code", &cAppletAttrs::code),
    ImgAlign("align", &cAppletAttrs::align),
    Text("name", &cAppletAttrs::name),
};
constexpr Rule<cParamAttrs> kParamRules[] = {
    Text("name", &cParamAttrs::name),
    Text("value", &cParamAttrs::value),
};
constexpr Rule<cSrcAttrs> kSrcRules[] = {
    Text("src", &cSrcAttrs::src),
};
// NORESIZE and RESIZE write the same field, 0 and 1, so the later one in the tag wins.
constexpr Rule<cFrameAttrs> kFrameRules[] = {
    Text("src", &cFrameAttrs::src),
    Text("name", &cFrameAttrs::name),
    Flag("noresize", &cFrameAttrs::resize, 0),
    Flag("resize", &cFrameAttrs::resize, 1),
    Keyword("scrolling", &cFrameAttrs::scrolling, kScrolling),
    Number("marginwidth", &cFrameAttrs::marginWidth, Take::kNonEmptyNumber),
    Number("marginheight", &cFrameAttrs::marginHeight, Take::kNonEmptyNumber),
};
constexpr Rule<cFramesetAttrs> kFramesetRules[] = {
    Text("cols", &cFramesetAttrs::cols),
    Text("rows", &cFramesetAttrs::rows),
};
constexpr Rule<cMapAttrs> kMapRules[] = {
    Text("name", &cMapAttrs::name),
};
// A SHAPE with no value or an empty one is left to the extra list. COORD is taken as another
// spelling of COORDS and fills the same field.
constexpr Rule<cAreaAttrs> kAreaRules[] = {
    NeedingValue(Keyword("shape", &cAreaAttrs::shape, kShapes)),
    Text("coords", &cAreaAttrs::coords),
    Text("coord", &cAreaAttrs::coords),
    Text("alt", &cAreaAttrs::alt),
};

} // namespace

// The macros below rely on these exact parameter names.
#define ATTR_ARGS                                                                                  \
    const char *name, std::int32_t nameLength, const char *value, std::int32_t valueLength
// For holders whose attributes each fit one rule. The table's type must match the holder, as
// TakeAttr deduces both from the same H.
#define HOLDER_BY_RULES(Holder, rules)                                                             \
    bool Holder::OnAttribute(ATTR_ARGS) {                                                          \
        return TakeAttr(*this, Attr{name, nameLength, value, valueLength}, rules);                 \
    }

HOLDER_BY_RULES(cHrAttrs, kHrRules)
HOLDER_BY_RULES(cSpacerAttrs, kSpacerRules)
HOLDER_BY_RULES(cTableAttrs, kTableRules)
HOLDER_BY_RULES(cRowAttrs, kRowRules)
HOLDER_BY_RULES(cCaptionAttrs, kCaptionRules)
HOLDER_BY_RULES(cCellAttrs, kCellRules)
HOLDER_BY_RULES(cImgAttrs, kImgRules)
HOLDER_BY_RULES(cTextAreaAttrs, kTextAreaRules)
HOLDER_BY_RULES(cSelectAttrs, kSelectRules)
HOLDER_BY_RULES(cOptionAttrs, kOptionRules)
HOLDER_BY_RULES(cFormAttrs, kFormRules)
HOLDER_BY_RULES(cAnchorAttrs, kAnchorRules)
HOLDER_BY_RULES(cBrAttrs, kBrRules)
HOLDER_BY_RULES(cParaAlignAttrs, kParaAlignRules)
HOLDER_BY_RULES(cBlockAlignAttrs, kBlockAlignRules)
HOLDER_BY_RULES(cMetaAttrs, kMetaRules)
HOLDER_BY_RULES(cAppletAttrs, kAppletRules)
HOLDER_BY_RULES(cParamAttrs, kParamRules)
HOLDER_BY_RULES(cSrcAttrs, kSrcRules)
HOLDER_BY_RULES(cFrameAttrs, kFrameRules)
HOLDER_BY_RULES(cFramesetAttrs, kFramesetRules)
HOLDER_BY_RULES(cMapAttrs, kMapRules)

// The holders whose values do not fit one rule each.

cRowAttrs& cRowAttrs::operator=(const cRowAttrs& other) {
    if (&other == this) return *this;
    // cTagAttrs deletes its copy assignment, so the base part goes through CopyFrom, which gives
    // this row its own copy of the extra list. A field added to the row must be added to the lines
    // below as well.
    CopyFrom(other);
    align = other.align;
    valign = other.valign;
    bgColor = other.bgColor;
    return *this;
}

bool cInputAttrs::OnAttribute(ATTR_ARGS) {
    const Attr a{name, nameLength, value, valueLength};
    if (a.Is("type")) {
        // A type of no known name is none of them.
        if (a.HasValue()) {
            // Set before the search so that an unknown word ends as -1: TYPE="radio" gives 32,
            // TYPE="email" gives -1. A bare TYPE leaves the field alone.
            fieldType = -1;
            TakeKeyword(a, fieldType, kFieldTypes, std::size(kFieldTypes));
        }
        return true;
    }
    // The image rules get what the input rules do not take, so SRC, ALIGN and BORDER work on
    // INPUT; what both refuse goes to the extra list.
    return TakeAttr(*this, a, kInputRules) ||
           cImgAttrs::OnAttribute(name, nameLength, value, valueLength);
}

bool cBaseFontAttrs::OnAttribute(ATTR_ARGS) {
    const Attr a{name, nameLength, value, valueLength};
    // A bare or empty SIZE is refused here and kept as text, whereas FONT takes it without effect.
    if (!a.Is("size") || !value || valueLength < 1) return false;
    std::int32_t n = ReadTagNumber(value, valueLength);
    // The number is held within 1 to 7: "9" gives 7, and "-2" or "abc" gives 1.
    if (n < 1) n = 1;
    if (n > 7) n = 7;
    size = static_cast<std::uint8_t>(n);
    return true;
}

bool cFontAttrs::OnAttribute(ATTR_ARGS) {
    const Attr a{name, nameLength, value, valueLength};
    if (a.Is("size")) {
        // Taken without a change, so the size keeps its earlier value and nothing goes to the
        // extra list.
        if (!value || valueLength < 1) return true;
        // A sign makes the size relative to baseSize, which must therefore be set before the
        // attributes are read. With baseSize 3, "+2" gives 5, "-1" gives 2 and a lone "+" gives 3.
        if (value[0] == '+' || value[0] == '-') {
            std::int32_t n = 0;
            if (valueLength > 1) {
                n = ReadTagNumber(value + 1, valueLength - 1);
                if (value[0] == '-') n = -n;
            }
            // The sum wraps in a byte, as the size is kept in one.
            auto relative = static_cast<std::int8_t>(static_cast<std::uint8_t>(baseSize + n));
            // The limits apply after the wrap: with baseSize 3, "+200" makes 203, which is -53 as
            // a signed byte and so ends as 1, not 7.
            if (relative < 1) relative = 1;
            if (relative > 7) relative = 7;
            size = relative;
        } else {
            const std::int32_t n = ReadTagNumber(value, valueLength);
            // An absolute size is not held to 7: "12" stays 12. Text without digits reads as 0 and
            // becomes 1.
            size = n == 0 ? 1 : static_cast<std::int8_t>(static_cast<std::uint8_t>(n));
        }
        return true;
    }
    if (a.Is("color")) {
        // The flag follows the last COLOR seen. A name such as "red" is no hex number, so the flag
        // becomes 0 and the attribute is kept as text.
        colorGiven = Color(a, color) ? 1 : 0;
        return colorGiven != 0;
    }
    return false;
}

bool cBodyAttrs::OnAttribute(ATTR_ARGS) {
    const Attr a{name, nameLength, value, valueLength};
    if (a.Is("background")) {
        a.Text(background);
        return true;
    }
    // One assignment both records whether the colour is given and supplies the result, so a value
    // that is no colour clears the flag and goes to the extra list.
    const auto color = [&a](cRgbColor& field, bool& given) { return given = Color(a, field); };
    if (a.Is("bgcolor")) return color(colors.background, colors.hasBackground);
    if (a.Is("text")) return color(colors.text, colors.hasText);
    if (a.Is("link")) return color(colors.link, colors.hasLink);
    if (a.Is("vlink")) return color(colors.visited, colors.hasVisited);
    if (a.Is("alink")) return color(colors.active, colors.hasActive);
    return false;
}

bool cListAttrs::OnAttribute(ATTR_ARGS) {
    const Attr a{name, nameLength, value, valueLength};
    if (a.Is("type")) {
        if (value && valueLength == 1) {
            // Single-character types are told apart by case.
            static constexpr char kLetters[] = "1aAiI";
            for (int i = 0; kLetters[i]; ++i)
                if (value[0] == kLetters[i]) listType = 2 + i;
        } else {
            TakeKeyword(a, listType, kBulletTypes, std::size(kBulletTypes));
        }
        return true;
    }
    if (a.Is("start")) {
        // The list block has no number of its own: START travels with its
        // extra attributes, so that a saved list keeps its numbers.
        a.Read(start);
        AddExtraAttr(name, nameLength, value, valueLength);
        // True although it was also added as an extra: false would make ParseAttributes add it a
        // second time.
        return true;
    }
    return false;
}

bool cMetaAttrs::IsGenerator() const {
    // Without a NAME the text is null and the length 0, which compares as false without being
    // read.
    return IsAttrName(name.text, name.length, "generator");
}

bool cMetaAttrs::IsAuthor() const {
    return IsAttrName(name.text, name.length, "author");
}

bool cMetaAttrs::GetCharset(std::int32_t* code) const {
    if (charset.text && charset.length > 0) {
        const std::int32_t found = CharsetCodeFromName(charset.text, charset.length);
        // A CHARSET attribute that is given but unknown settles the matter; the content is not
        // searched as a fallback.
        if (found == -1) return false;
        if (code) *code = found;
        return true;
    }
    if (!content.text || content.length <= 0) return false;
    static const char kWord[] = "charset";
    const std::int32_t wordLength = sizeof kWord - 1;
    // The bound keeps the seven compared bytes inside the content. In "text/html; charset=utf-8"
    // the word is found at 11.
    for (std::int32_t i = 0; i + wordLength <= content.length; ++i) {
        if (StrNCaseCmp(content.text + i, kWord, wordLength) != 0) continue;
        // The rest is passed on from right behind the word, "=" included: "=utf-8" with length 6
        // in that example.
        const std::int32_t found =
            CharsetCodeFromName(content.text + i + wordLength, content.length - i - wordLength);
        // The first "charset" decides, known or not; a later one is not looked at.
        if (found == -1) return false;
        if (code) *code = found;
        return true;
    }
    return false;
}

bool cEmbedAttrs::OnAttribute(ATTR_ARGS) {
    const Attr a{name, nameLength, value, valueLength};
    // The plug-in gets everything else, so an EMBED has no extra attributes.
    if (!TakeAttr(*this, a, kEmbedRules)) AppendPair(params, a);
    return true;
}

bool cAreaAttrs::OnAttribute(ATTR_ARGS) {
    // The link attributes NAME, HREF and TARGET are taken by the anchor's rules first; the area's
    // own rules see the rest.
    if (cAnchorAttrs::OnAttribute(name, nameLength, value, valueLength)) return true;
    return TakeAttr(*this, Attr{name, nameLength, value, valueLength}, kAreaRules);
}

#undef HOLDER_BY_RULES
#undef ATTR_ARGS
