/*
 * Makes an attribute holder from a tag name and turns a holder's fields into lines of text that
 * can be compared or printed. MakeHolderForTag looks the upper-cased name up in a table of small
 * factory functions; DescribeHolder later finds the concrete type again by dynamic_cast and feeds
 * its fields to a Lines object, which fixes how each kind of value is written. A holder is
 * normally made, parsed by the caller, described and finally passed to ReleaseHolderLeftovers,
 * which has to come after the description because it removes a list that the description prints.
 */
#include "holder_dump.h"

#include <charconv>
#include <functional>
#include <map>

#include "elements/tag_holders.h"
#include "toolbox/ascii.h"

namespace {

// Collects the output lines in the order of the calls, so the order of the statements in
// DescribeHolder is the order of the dump. Each method knows one way in which a field says that it
// was not given.
class Lines {
  public:
    // Treats -1 as not given and prints "-". A field for which -1 is a real value has to go
    // through Flag instead.
    void Number(const char* name, std::int32_t value) {
        Add(name, value == -1 ? "-" : std::to_string(value));
    }
    // Byte fields cannot hold -1, so they mark a missing value with kNotGivenByte. Other values
    // are promoted to int and print as a number, not as a character.
    void Byte(const char* name, std::uint8_t value) {
        Add(name, value == kNotGivenByte ? "-" : std::to_string(value));
    }
    // Prints the number whatever it is, for fields that have no "not given" state or where every
    // value should be seen.
    void Flag(const char* name, int value) { Add(name, std::to_string(value)); }
    // The quotes keep a given but empty text, printed as "", apart from a missing one, printed as
    // -. The length decides where the text ends, not a terminating zero.
    void Text(const char* name, const cTagText& text) {
        Add(name, text.IsGiven() ? "\"" + std::string(text.text, text.length) + "\"" : "-");
    }
    // Writes #RRGGBB from the high byte of each 16-bit channel and drops the low byte.
    void Color(const char* name, const cRgbColor& color) {
        if (color.IsUnset()) {
            Add(name, "-");
            return;
        }
        static const char kHex[] = "0123456789ABCDEF";
        std::string text = "#";
        for (std::uint16_t channel : {color.red, color.green, color.blue}) {
            // The top four bits give the first digit and the next four the second: 0xC0A5 gives 12
            // and 0, so "C0".
            text += kHex[channel >> 12];
            text += kHex[(channel >> 8) & 15];
        }
        Add(name, text);
    }
    // Adds one line per attribute, starting with the prefix that tells the lists apart. A null
    // list adds nothing, not even a "-" line.
    void Pairs(const char* prefix, const cAttrList* list) {
        if (!list) return;
        for (std::int32_t i = 0; i < list->Count(); ++i) {
            const char* n = nullptr;
            const char* v = nullptr;
            list->Get(i, &n, &v);
            std::string line = std::string(prefix) + " " + n;
            // An attribute without a value comes back with a null v and is printed as its name
            // alone, while an empty value still gets its "=".
            if (v) line += std::string("=") + v;
            lines.push_back(line);
        }
    }
    // Public so that DescribeHolder can return it, and so that Pairs lines, which have no field
    // name, can be appended without Add.
    std::vector<std::string> lines;

  private:
    void Add(const char* name, const std::string& value) {
        lines.push_back(std::string(name) + " " + value);
    }
};

// Lists the fields that cInputAttrs shares with cImgAttrs; an INPUT holder is passed here as its
// image base.
void DescribeImg(Lines& l, const cImgAttrs& h) {
    l.Number("width", h.width);
    l.Number("height", h.height);
    l.Text("src", h.src);
    l.Byte("align", h.align);
    l.Text("alt", h.alt);
    l.Flag("isMap", h.isMap);
    l.Number("border", h.border);
    l.Number("hspace", h.hspace);
    l.Number("vspace", h.vspace);
    l.Text("useMap", h.useMap);
}

// Used for anchors as well as for cAreaAttrs, which has these three fields and adds its own.
void DescribeAnchor(Lines& l, const cAnchorAttrs& h) {
    l.Text("name", h.name);
    l.Text("href", h.href);
    l.Text("target", h.target);
}

} // namespace

// Only constructs the holder and does not call Parse; that is left to the caller, who also owns
// the result. The name is matched without regard to ASCII case, so "img" and "IMG" give the same
// holder, but it must be the bare name, since nothing is trimmed.
std::unique_ptr<cTagAttrs> MakeHolderForTag(const std::string& tag, cTagCursor* cursor) {
    std::string t;
    for (char c : tag)
        t += static_cast<char>(ToAsciiUpper(static_cast<unsigned char>(c)));
    using Make = std::unique_ptr<cTagAttrs> (*)(cTagCursor*);
    // Built once, on the first call, and kept for the later ones. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointers in Make; a capturing lambda
    // would not compile here. A new holder type needs an entry here and a branch in
    // DescribeHolder, otherwise its own fields do not show up in the dump.
    static const std::map<std::string, Make> makers = {
        {"HR",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cHrAttrs>(cursor, false);
         }},
        {"SPACER",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cSpacerAttrs>(cursor, false);
         }},
        {"TABLE",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cTableAttrs>(cursor, false);
         }},
        {"TR",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cRowAttrs>(cursor, false);
         }},
        {"CAPTION",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cCaptionAttrs>(cursor, false);
         }},
        {"TD",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // TD and TH get the same type with the same arguments, so the tag name given to this
             // function does not reach the holder.
             return std::make_unique<cCellAttrs>(cursor, false);
         }},
        {"TH",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cCellAttrs>(cursor, false);
         }},
        {"IMG",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cImgAttrs>(cursor, false);
         }},
        {"IMAGE",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // IMAGE is handled as another spelling of IMG.
             return std::make_unique<cImgAttrs>(cursor, false);
         }},
        {"INPUT",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // Also a cImgAttrs, which matters for the order of the tests in DescribeHolder.
             return std::make_unique<cInputAttrs>(cursor, false);
         }},
        {"TEXTAREA",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cTextAreaAttrs>(cursor, false);
         }},
        {"SELECT",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cSelectAttrs>(cursor, false);
         }},
        {"OPTION",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cOptionAttrs>(cursor, false);
         }},
        {"FORM",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cFormAttrs>(cursor, false);
         }},
        {"BASEFONT",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cBaseFontAttrs>(cursor, false);
         }},
        {"FONT",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // The only maker that passes one more argument; the dump shows baseSize on its own
             // line beside the parsed size.
             return std::make_unique<cFontAttrs>(cursor, 3, false);
         }},
        {"A",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cAnchorAttrs>(cursor, false);
         }},
        {"BASE",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // BASE shares the anchor holder, so its dump also has a name line beside href and
             // target.
             return std::make_unique<cAnchorAttrs>(cursor, false);
         }},
        {"BODY",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cBodyAttrs>(cursor, false);
         }},
        {"BR",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cBrAttrs>(cursor, false);
         }},
        {"P",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // P and the six headings share one holder type whose only own field in the dump is
             // align.
             return std::make_unique<cParaAlignAttrs>(cursor, false);
         }},
        {"H1",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cParaAlignAttrs>(cursor, false);
         }},
        {"H2",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cParaAlignAttrs>(cursor, false);
         }},
        {"H3",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cParaAlignAttrs>(cursor, false);
         }},
        {"H4",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cParaAlignAttrs>(cursor, false);
         }},
        {"H5",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cParaAlignAttrs>(cursor, false);
         }},
        {"H6",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cParaAlignAttrs>(cursor, false);
         }},
        {"DIV",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // A separate type from the one for paragraphs, although both are described by a
             // single align line.
             return std::make_unique<cBlockAlignAttrs>(cursor, false);
         }},
        {"UL",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // All four list tags share a holder, so start and listType are printed even for tags
             // where neither was given.
             return std::make_unique<cListAttrs>(cursor, false);
         }},
        {"OL",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cListAttrs>(cursor, false);
         }},
        {"DIR",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cListAttrs>(cursor, false);
         }},
        {"MENU",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cListAttrs>(cursor, false);
         }},
        {"META",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cMetaAttrs>(cursor, false);
         }},
        {"EMBED",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cEmbedAttrs>(cursor, false);
         }},
        {"APPLET",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cAppletAttrs>(cursor, false);
         }},
        {"PARAM",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cParamAttrs>(cursor, false);
         }},
        {"SCRIPT",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // Only src gets a line of its own.
             return std::make_unique<cSrcAttrs>(cursor, false);
         }},
        {"FRAME",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cFrameAttrs>(cursor, false);
         }},
        {"FRAMESET",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cFramesetAttrs>(cursor, false);
         }},
        {"MAP",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cMapAttrs>(cursor, false);
         }},
        {"AREA",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cAreaAttrs>(cursor, false);
         }},
        {"PRE",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             // PRE and DT use the plain base class. No branch of DescribeHolder matches it, so
             // such a holder yields nothing but its extra attributes.
             return std::make_unique<cTagAttrs>(cursor, false);
         }},
        {"DT",
         [](cTagCursor* cursor) -> std::unique_ptr<cTagAttrs> {
             return std::make_unique<cTagAttrs>(cursor, false);
         }},
    };
    // Uses find because the map is const and an unknown name must not add an entry.
    auto it = makers.find(t);
    return it == makers.end() ? nullptr : it->second(cursor);
}

// Tries the concrete types one after another and takes the first that matches. As a dynamic_cast
// to a base class also succeeds for a derived object, a derived type has to be tested before its
// base: cInputAttrs before cImgAttrs and cAreaAttrs before cAnchorAttrs. With the order reversed,
// an INPUT would be listed as a plain image and lose its type, name and value.
std::vector<std::string> DescribeHolder(const cTagAttrs& holder) {
    Lines l;
    if (auto* h = dynamic_cast<const cHrAttrs*>(&holder)) {
        l.Number("size", h->size);
        l.Number("align", h->align);
        l.Number("width", h->width);
        l.Flag("widthPercent", h->widthPercent);
        l.Flag("noShade", h->noShade);
    } else if (auto* h = dynamic_cast<const cSpacerAttrs*>(&holder)) {
        // Goes through Flag, so that the stored value is shown as a number even if it is -1.
        l.Flag("orientation", h->orientation);
        l.Number("size", h->size);
    } else if (auto* h = dynamic_cast<const cTableAttrs*>(&holder)) {
        l.Number("border", h->border);
        l.Number("cellPadding", h->cellPadding);
        l.Number("cellSpacing", h->cellSpacing);
        l.Number("align", h->align);
        l.Number("width", h->width);
        l.Number("height", h->height);
        l.Color("bgColor", h->bgColor);
        l.Flag("widthPercent", h->widthPercent);
        l.Flag("heightPercent", h->heightPercent);
    } else if (auto* h = dynamic_cast<const cRowAttrs*>(&holder)) {
        l.Number("align", h->align);
        l.Number("valign", h->valign);
        l.Color("bgColor", h->bgColor);
    } else if (auto* h = dynamic_cast<const cCaptionAttrs*>(&holder)) {
        l.Number("align", h->align);
    } else if (auto* h = dynamic_cast<const cCellAttrs*>(&holder)) {
        l.Number("rowSpan", h->rowSpan);
        l.Number("colSpan", h->colSpan);
        l.Number("align", h->align);
        l.Number("valign", h->valign);
        l.Flag("noWrap", h->noWrap);
        l.Number("width", h->width);
        l.Number("height", h->height);
        l.Color("bgColor", h->bgColor);
        l.Flag("widthPercent", h->widthPercent);
        l.Flag("headerCell", h->headerCell);
    } else if (auto* h = dynamic_cast<const cInputAttrs*>(&holder)) {
        // The image fields come first, then the ones that INPUT adds.
        DescribeImg(l, *h);
        l.Flag("fieldType", h->fieldType); // -1 is a type, not "not given"
        l.Text("name", h->name);
        l.Text("value", h->value);
        l.Number("size", h->size);
        l.Flag("checked", h->checked);
        l.Number("maxLength", h->maxLength);
    } else if (auto* h = dynamic_cast<const cImgAttrs*>(&holder)) {
        // Reached only by holders that are not cInputAttrs, because that type was caught above.
        DescribeImg(l, *h);
    } else if (auto* h = dynamic_cast<const cTextAreaAttrs*>(&holder)) {
        l.Text("name", h->name);
        l.Number("rows", h->rows);
        l.Number("cols", h->cols);
    } else if (auto* h = dynamic_cast<const cSelectAttrs*>(&holder)) {
        l.Text("name", h->name);
        l.Number("size", h->size);
        l.Flag("multiple", h->multiple);
    } else if (auto* h = dynamic_cast<const cOptionAttrs*>(&holder)) {
        l.Flag("selected", h->selected);
    } else if (auto* h = dynamic_cast<const cFormAttrs*>(&holder)) {
        l.Text("action", h->action);
        l.Number("method", h->method);
        l.Text("encType", h->encType);
    } else if (auto* h = dynamic_cast<const cBaseFontAttrs*>(&holder)) {
        // Stored as a byte with its own marker for not given, unlike the size of FONT below, which
        // uses -1.
        l.Byte("size", h->size);
    } else if (auto* h = dynamic_cast<const cFontAttrs*>(&holder)) {
        l.Number("size", h->size);
        l.Color("color", h->color);
        l.Flag("colorGiven", h->colorGiven);
        l.Flag("baseSize", h->baseSize);
    } else if (auto* h = dynamic_cast<const cAreaAttrs*>(&holder)) {
        // The anchor lines come first, as they do for INPUT with its image lines.
        DescribeAnchor(l, *h);
        l.Number("shape", h->shape);
        l.Text("coords", h->coords);
        l.Text("alt", h->alt);
    } else if (auto* h = dynamic_cast<const cAnchorAttrs*>(&holder)) {
        DescribeAnchor(l, *h);
    } else if (auto* h = dynamic_cast<const cBodyAttrs*>(&holder)) {
        // The body colors keep a separate flag beside each value. When the flag is off, the stored
        // color is ignored and kUnsetColor is passed on, so that a leftover or default value does
        // not appear as if the page had set it.
        const auto color = [&l](const char* name, const cRgbColor& c, bool given) {
            if (given) {
                l.Color(name, c);
            } else {
                l.Color(name, kUnsetColor);
            }
        };
        color("bgColor", h->colors.background, h->colors.hasBackground);
        color("text", h->colors.text, h->colors.hasText);
        color("link", h->colors.link, h->colors.hasLink);
        color("vlink", h->colors.visited, h->colors.hasVisited);
        color("alink", h->colors.active, h->colors.hasActive);
        l.Text("background", h->background);
    } else if (auto* h = dynamic_cast<const cBrAttrs*>(&holder)) {
        l.Flag("breakCode", h->breakCode);
    } else if (auto* h = dynamic_cast<const cParaAlignAttrs*>(&holder)) {
        l.Number("align", h->align);
    } else if (auto* h = dynamic_cast<const cBlockAlignAttrs*>(&holder)) {
        l.Number("align", h->align);
    } else if (auto* h = dynamic_cast<const cListAttrs*>(&holder)) {
        l.Number("start", h->start);
        l.Number("listType", h->listType);
    } else if (auto* h = dynamic_cast<const cMetaAttrs*>(&holder)) {
        l.Text("name", h->name);
        l.Text("httpEquiv", h->httpEquiv);
        l.Text("content", h->content);
        // These two, and the charset below, are answers the holder works out when asked, not
        // stored fields.
        l.Flag("isGenerator", h->IsGenerator());
        l.Flag("isAuthor", h->IsAuthor());
        std::int32_t code = -1;
        // The condition runs first, so code is already filled in when it is read. If no charset is
        // found the result is -1, which Number prints as "-".
        l.Number("charset", h->GetCharset(&code) ? code : -1);
    } else if (auto* h = dynamic_cast<const cEmbedAttrs*>(&holder)) {
        l.Number("width", h->width);
        l.Number("height", h->height);
        l.Text("src", h->src);
        l.Text("name", h->name);
        // Alignment is a byte here and in APPLET, as in IMG, while tables, rows and cells print
        // theirs with Number.
        l.Byte("align", h->align);
        l.Number("border", h->border);
        l.Number("hspace", h->hspace);
        l.Number("vspace", h->vspace);
        // The plug-in parameters are a list apart from the extra attributes and get their own
        // prefix. After ReleaseHolderLeftovers the pointer is null and no param lines appear.
        l.Pairs("param", h->params);
    } else if (auto* h = dynamic_cast<const cAppletAttrs*>(&holder)) {
        l.Number("width", h->width);
        l.Number("height", h->height);
        l.Byte("align", h->align);
        l.Number("border", h->border);
        l.Number("hspace", h->hspace);
        l.Number("vspace", h->vspace);
        l.Text("name", h->name);
        l.Text("codeBase", h->codeBase);
        l.Text("code", h->code);
    } else if (auto* h = dynamic_cast<const cParamAttrs*>(&holder)) {
        l.Text("name", h->name);
        l.Text("value", h->value);
    } else if (auto* h = dynamic_cast<const cSrcAttrs*>(&holder)) {
        l.Text("src", h->src);
    } else if (auto* h = dynamic_cast<const cFrameAttrs*>(&holder)) {
        l.Text("src", h->src);
        l.Text("name", h->name);
        l.Number("scrolling", h->scrolling);
        l.Number("marginWidth", h->marginWidth);
        l.Number("marginHeight", h->marginHeight);
        l.Flag("resize", h->resize);
    } else if (auto* h = dynamic_cast<const cFramesetAttrs*>(&holder)) {
        l.Text("cols", h->cols);
        l.Text("rows", h->rows);
    } else if (auto* h = dynamic_cast<const cMapAttrs*>(&holder)) {
        l.Text("name", h->name);
    }
    // Outside the chain, so it runs for every holder, also for one that matched no branch, and its
    // lines always come last.
    l.Pairs("extra", holder.ExtraAttrs());
    return l.lines;
}

// Does nothing for holders other than cEmbedAttrs. Call it once the parameters are no longer
// needed, in particular after DescribeHolder.
void ReleaseHolderLeftovers(cTagAttrs& holder) {
    if (auto* embed = dynamic_cast<cEmbedAttrs*>(&holder)) {
        delete embed->params;
        // Cleared so that a second call deletes only a null pointer and a later dump does not
        // follow a dangling one.
        embed->params = nullptr;
    }
}
