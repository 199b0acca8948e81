#include "elements/tag_holders.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "elements/charset_names.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/text_compare.h"

namespace {

// One attribute as offered, with the matching helpers every holder uses.
struct Attr {
    const char* name;
    std::int32_t nameLength;
    const char* value;
    std::int32_t valueLength;

    bool Is(const char* known) const { return IsAttrName(name, nameLength, known); }
    bool ValueIs(const char* word) const { return value && IsAttrName(value, valueLength, word); }
    bool HasValue() const { return value != nullptr; }
    bool HasPercent() const { return ::HasPercent(value, valueLength); }

    // A number read like atoi; a name without a value changes nothing.
    void Read(std::int32_t& field) const {
        if (value) field = ReadTagNumber(value, valueLength);
    }
    // A number that changes the field only when the value has digits.
    void Scan(std::int32_t& field) const {
        if (value) ScanTagNumber(value, valueLength, &field);
    }
    void Text(cTagText& field) const {
        if (value) field.Set(value, valueLength);
    }
    // Picks the code of the first matching keyword; other values change
    // nothing.
    template <typename T>
    void Keyword(T& field, std::initializer_list<std::pair<const char*, int>> words) const {
        for (const auto& [word, code] : words) {
            if (ValueIs(word)) {
                field = static_cast<T>(code);
                return;
            }
        }
    }
};

// Sizes that carry a "%" where the holder has no percent flag are not
// pixels: they stay as written, in the extra attributes.
bool ReadPixels(const Attr& a, std::int32_t& field) {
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
    a.Scan(field);
    if (a.HasPercent()) percent = 1;
}

bool Color(const Attr& a, cRgbColor& field) {
    return ParseHtmlColor(a.value, a.valueLength, &field);
}

bool ParaAlign(const Attr& a, std::int32_t& align) {
    if (!a.Is("align")) return false;
    a.Keyword(align, {{"right", 1}, {"center", 2}, {"left", 0}});
    return true;
}

bool CellAlign(const Attr& a, std::int32_t& align, std::int32_t& valign) {
    if (a.Is("align")) {
        a.Keyword(align, {{"left", 0}, {"right", 1}, {"center", 2}});
        return true;
    }
    if (a.Is("valign")) {
        // Baseline is valid HTML the tables cannot show: it stays as written.
        if (a.ValueIs("baseline")) return false;
        a.Keyword(valign, {{"top", 0}, {"middle", 1}, {"bottom", 2}});
        return true;
    }
    return false;
}

// Appends a copy of the pair to the list, making the list on first use.
void AppendPair(cAttrList*& list, const Attr& a) {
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
    if (list->Add(name, value, a.nameLength, a.valueLength, false) != kNoErr) {
        FreeCopy(name);
        FreeCopy(value);
    }
}

} // namespace

#define ATTR_ARGS                                                                                  \
    const char *name, std::int32_t nameLength, const char *value, std::int32_t valueLength
#define MAKE_ATTR                                                                                  \
    const Attr a {                                                                                 \
        name, nameLength, value, valueLength                                                       \
    }

bool cHrAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("size")) {
        a.Read(size);
    } else if (a.Is("align")) {
        a.Keyword(align, {{"right", 2}, {"center", 0}, {"left", 1}});
    } else if (a.Is("width")) {
        ScanWithPercent(a, width, widthPercent);
    } else if (a.Is("noshade")) {
        noShade = 1;
    } else {
        return false;
    }
    return true;
}

bool cSpacerAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("size")) {
        a.Read(size);
    } else if (a.Is("type")) {
        // A block spacer cannot be shown: it stays as written.
        if (a.ValueIs("block")) return false;
        a.Keyword(orientation, {{"horizontal", 1}, {"vertical", 0}});
    } else {
        return false;
    }
    return true;
}

bool cTableAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("border")) {
        border = 1;
        a.Scan(border);
    } else if (a.Is("cellpadding")) {
        a.Scan(cellPadding);
    } else if (a.Is("cellspacing")) {
        a.Scan(cellSpacing);
    } else if (a.Is("align")) {
        // A centred table cannot be shown: the value stays as written.
        if (a.ValueIs("center")) return false;
        a.Keyword(align, {{"right", 4}, {"left", 3}});
    } else if (a.Is("height")) {
        ScanWithPercent(a, height, heightPercent);
    } else if (a.Is("width")) {
        ScanWithPercent(a, width, widthPercent);
    } else if (a.Is("bgcolor")) {
        return Color(a, bgColor);
    } else {
        return false;
    }
    return true;
}

bool cRowAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("align") || a.Is("valign")) return CellAlign(a, align, valign);
    if (a.Is("bgcolor")) return Color(a, bgColor);
    return false;
}

cRowAttrs& cRowAttrs::operator=(const cRowAttrs& other) {
    if (&other == this) return *this;
    CopyFrom(other);
    align = other.align;
    valign = other.valign;
    bgColor = other.bgColor;
    return *this;
}

bool cCaptionAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (!a.Is("align")) return false;
    a.Keyword(align, {{"top", 0}, {"bottom", 1}});
    return true;
}

bool cCellAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("rowspan")) {
        a.Scan(rowSpan);
    } else if (a.Is("colspan")) {
        a.Scan(colSpan);
    } else if (a.Is("align") || a.Is("valign")) {
        return CellAlign(a, align, valign);
    } else if (a.Is("nowrap")) {
        noWrap = 1;
    } else if (a.Is("width")) {
        ScanWithPercent(a, width, widthPercent);
    } else if (a.Is("height")) {
        return ScanPixels(a, height);
    } else if (a.Is("bgcolor")) {
        return Color(a, bgColor);
    } else {
        return false;
    }
    return true;
}

bool cImgAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("width")) return ReadPixels(a, width);
    if (a.Is("height")) return ReadPixels(a, height);
    if (a.Is("src")) {
        a.Text(src);
    } else if (a.Is("align")) {
        return ParseImgAlign(name, nameLength, value, valueLength, &align);
    } else if (a.Is("alt")) {
        a.Text(alt);
    } else if (a.Is("ismap")) {
        isMap = 1;
    } else if (a.Is("border")) {
        a.Read(border);
    } else if (a.Is("hspace")) {
        a.Read(hspace);
    } else if (a.Is("vspace")) {
        a.Read(vspace);
    } else if (a.Is("usemap")) {
        a.Text(useMap);
    } else {
        return false;
    }
    return true;
}

bool cInputAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("type")) {
        if (a.HasValue()) {
            fieldType = -1;
            a.Keyword(fieldType, {{"text", 0},
                                  {"checkbox", 16},
                                  {"radio", 32},
                                  {"submit", 96},
                                  {"reset", 112},
                                  {"image", 160},
                                  {"hidden", 128},
                                  {"password", 144}});
        }
    } else if (a.Is("name")) {
        a.Text(this->name);
    } else if (a.Is("value")) {
        a.Text(this->value);
    } else if (a.Is("size")) {
        a.Read(size);
    } else if (a.Is("checked")) {
        checked = 1;
    } else if (a.Is("maxlength")) {
        a.Read(maxLength);
    } else {
        return cImgAttrs::OnAttribute(name, nameLength, value, valueLength);
    }
    return true;
}

bool cTextAreaAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("name")) {
        a.Text(this->name);
    } else if (a.Is("rows")) {
        a.Read(rows);
    } else if (a.Is("cols")) {
        a.Read(cols);
    } else {
        return false;
    }
    return true;
}

bool cSelectAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("name")) {
        a.Text(this->name);
    } else if (a.Is("size")) {
        a.Read(size);
    } else if (a.Is("multiple")) {
        multiple = 1;
    } else {
        return false;
    }
    return true;
}

bool cOptionAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (!a.Is("selected")) return false;
    selected = 1;
    return true;
}

bool cFormAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("action")) {
        a.Text(action);
    } else if (a.Is("method")) {
        a.Keyword(method, {{"get", 1}, {"post", 0}});
    } else if (a.Is("enctype")) {
        a.Text(encType);
    } else {
        return false;
    }
    return true;
}

bool cBaseFontAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (!a.Is("size") || !value || valueLength < 1) return false;
    std::int32_t n = ReadTagNumber(value, valueLength);
    if (n < 1) n = 1;
    if (n > 7) n = 7;
    size = static_cast<std::uint8_t>(n);
    return true;
}

bool cFontAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("size")) {
        if (!value || valueLength < 1) return true;
        if (value[0] == '+' || value[0] == '-') {
            std::int32_t n = 0;
            if (valueLength > 1) {
                n = ReadTagNumber(value + 1, valueLength - 1);
                if (value[0] == '-') n = -n;
            }
            // The sum wraps in a byte, as the size is kept in one.
            auto relative = static_cast<std::int8_t>(static_cast<std::uint8_t>(baseSize + n));
            if (relative < 1) relative = 1;
            if (relative > 7) relative = 7;
            size = relative;
        } else {
            const std::int32_t n = ReadTagNumber(value, valueLength);
            size = n == 0 ? 1 : static_cast<std::int8_t>(static_cast<std::uint8_t>(n));
        }
        return true;
    }
    if (a.Is("color")) {
        colorGiven = Color(a, color) ? 1 : 0;
        return colorGiven != 0;
    }
    return false;
}

bool cAnchorAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("name")) {
        a.Text(this->name);
    } else if (a.Is("href")) {
        a.Text(href);
    } else if (a.Is("target")) {
        a.Text(target);
    } else {
        return false;
    }
    return true;
}

bool cBodyAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("background")) {
        a.Text(background);
        return true;
    }
    const auto color = [&a](cRgbColor& field, bool& given) { return given = Color(a, field); };
    if (a.Is("bgcolor")) return color(colors.background, colors.hasBackground);
    if (a.Is("text")) return color(colors.text, colors.hasText);
    if (a.Is("link")) return color(colors.link, colors.hasLink);
    if (a.Is("vlink")) return color(colors.visited, colors.hasVisited);
    if (a.Is("alink")) return color(colors.active, colors.hasActive);
    return false;
}

bool cBrAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (!a.Is("clear")) return false;
    breakCode = 23;
    a.Keyword(breakCode, {{"right", 22}, {"left", 21}});
    return true;
}

bool cParaAlignAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    return ParaAlign(a, align);
}

bool cBlockAlignAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    return ParaAlign(a, align);
}

bool cListAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("type")) {
        if (value && valueLength == 1) {
            // Single-character types are told apart by case.
            switch (value[0]) {
            case '1':
                listType = 2;
                break;
            case 'a':
                listType = 3;
                break;
            case 'A':
                listType = 4;
                break;
            case 'i':
                listType = 5;
                break;
            case 'I':
                listType = 6;
                break;
            default:
                break;
            }
        } else {
            a.Keyword(listType, {{"disc", 7}, {"circle", 8}, {"square", 9}});
        }
        return true;
    }
    if (a.Is("start")) {
        a.Read(start);
        return true;
    }
    return false;
}

bool cMetaAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("name")) {
        a.Text(this->name);
    } else if (a.Is("http-equiv")) {
        a.Text(httpEquiv);
    } else if (a.Is("content")) {
        a.Text(content);
    } else {
        return false;
    }
    return true;
}

bool cMetaAttrs::IsGenerator() const {
    return IsAttrName(name.text, name.length, "generator");
}

bool cMetaAttrs::IsAuthor() const {
    return IsAttrName(name.text, name.length, "author");
}

bool cMetaAttrs::GetCharset(std::int32_t* code) const {
    if (!content.text || content.length <= 0) return false;
    static const char kWord[] = "charset";
    const std::int32_t wordLength = sizeof kWord - 1;
    for (std::int32_t i = 0; i + wordLength <= content.length; ++i) {
        if (StrNCaseCmp(content.text + i, kWord, wordLength) != 0) continue;
        const std::int32_t found =
            CharsetCodeFromName(content.text + i + wordLength, content.length - i - wordLength);
        if (found == -1) return false;
        if (code) *code = found;
        return true;
    }
    return false;
}

bool cEmbedAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    bool handled = true;
    if (a.Is("width")) {
        handled = ReadPixels(a, width);
    } else if (a.Is("height")) {
        handled = ReadPixels(a, height);
    } else if (a.Is("src")) {
        a.Text(src);
    } else if (a.Is("align")) {
        handled = ParseImgAlign(name, nameLength, value, valueLength, &align);
    } else if (a.Is("border")) {
        a.Read(border);
    } else if (a.Is("hspace")) {
        a.Read(hspace);
    } else if (a.Is("vspace")) {
        a.Read(vspace);
    } else if (a.Is("name")) {
        a.Text(this->name);
    } else {
        handled = false;
    }
    // The plug-in gets everything else, so an EMBED has no extra attributes.
    if (!handled) AppendPair(params, a);
    return true;
}

bool cAppletAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("width")) return ReadPixels(a, width);
    if (a.Is("height")) return ReadPixels(a, height);
    if (a.Is("border")) {
        a.Read(border);
    } else if (a.Is("hspace")) {
        a.Read(hspace);
    } else if (a.Is("vspace")) {
        a.Read(vspace);
    } else if (a.Is("codebase")) {
        a.Text(codeBase);
    } else if (a.Is("code")) {
        a.Text(code);
    } else if (a.Is("align")) {
        return ParseImgAlign(name, nameLength, value, valueLength, &align);
    } else if (a.Is("name")) {
        a.Text(this->name);
    } else {
        return false;
    }
    return true;
}

bool cParamAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("name")) {
        a.Text(this->name);
    } else if (a.Is("value")) {
        a.Text(this->value);
    } else {
        return false;
    }
    return true;
}

bool cSrcAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (!a.Is("src")) return false;
    a.Text(src);
    return true;
}

bool cFrameAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("src")) {
        a.Text(src);
    } else if (a.Is("name")) {
        a.Text(this->name);
    } else if (a.Is("noresize")) {
        resize = 0;
    } else if (a.Is("resize")) {
        resize = 1;
    } else if (a.Is("scrolling")) {
        a.Keyword(scrolling, {{"no", 0}, {"yes", 1}});
    } else if (a.Is("marginwidth")) {
        if (valueLength > 0) a.Read(marginWidth);
    } else if (a.Is("marginheight")) {
        if (valueLength > 0) a.Read(marginHeight);
    } else {
        return false;
    }
    return true;
}

bool cFramesetAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (a.Is("cols")) {
        a.Text(cols);
    } else if (a.Is("rows")) {
        a.Text(rows);
    } else {
        return false;
    }
    return true;
}

bool cMapAttrs::OnAttribute(ATTR_ARGS) {
    MAKE_ATTR;
    if (!a.Is("name")) return false;
    a.Text(this->name);
    return true;
}

bool cAreaAttrs::OnAttribute(ATTR_ARGS) {
    if (cAnchorAttrs::OnAttribute(name, nameLength, value, valueLength)) return true;
    MAKE_ATTR;
    if (a.Is("shape")) {
        if (!value || valueLength == 0) return false;
        a.Keyword(shape,
                  {{"circle", 1}, {"polygon", 2}, {"poly", 2}, {"rectangle", 0}, {"rect", 0}});
    } else if (a.Is("coords") || a.Is("coord")) {
        a.Text(coords);
    } else if (a.Is("alt")) {
        a.Text(alt);
    } else {
        return false;
    }
    return true;
}

#undef MAKE_ATTR
#undef ATTR_ARGS
