/*
 * Turns the tags that stand inside running text, and the MAP element with its areas, into calls on
 * the builder, which collects characters, styles, links and objects. Parse picks a handler by tag;
 * a tag with content then goes through ContentLoop, which runs a nested parser for text-level tags
 * it meets. Attribute holders read through the tokenizer's own cursor, so a handler parses them
 * before it touches the text behind the tag. Objects are made by the builder's writer and then
 * inserted at the place reached in the page. Most errors go straight up as result codes and end
 * the reading.
 */
#include "elements/image_element.h"
#include <cstring>
#include <new>

#include "elements/image_map.h"
#include "engine/embedded_element.h"
#include "elements/tag_holders.h"
#include "html/content_parsers.h"
#include "html/tag_vocabulary.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"

// Cases that end in break are followed by content and go on to ContentLoop; those that return are
// complete in themselves. An end tag does not reach the switch: it goes to the builder's EndTag,
// whichever element is open. With flat_ set, only the start tag is applied and its content is left
// to the caller.
ResultCode cTextTagParser::Parse(bool) {
    const std::int32_t tag = Token();
    // PARAM belongs inside an APPLET: a stray one is kept as it was written.
    if (tag == kTagPARAM && !IsEnd()) return RawTag(false);
    if (IsEnd()) {
        SkipWhole();
        return Builder().EndTag(tag);
    }
    ResultCode r = kNoErr;
    switch (tag) {
    case kTagA:
        r = ParseAnchor();
        break;
    case kTagBASEFONT:
        r = BaseFont();
        break;
    case kTagFONT:
        r = Font(true);
        break;
    case kTagFORM:
        r = ParseForm();
        break;
    case kTagBR: {
        cBrAttrs br(Tok().Cursor(), false);
        if ((r = br.Parse()) != kNoErr) return r;
        return Builder().AppendChar(br.breakCode);
    }
    case kTagMAP: {
        cMapParser map(Tok(), Path(), Builder(), true, false);
        return RunChild(map, false, false);
    }
    case kTagSCRIPT:
        return ParseScript();
    case kTagIMG:
        return ParseImage();
    case kTagTEXTAREA:
        return ParseTextArea();
    case kTagINPUT:
        return ParseInput();
    case kTagSELECT:
    case kTagOPTION:
        return ParseSelect(tag);
    case kTagSPACER:
        return ParseSpacer();
    case kTagEMBED:
        return ParseEmbed();
    case kTagAPPLET:
        return ParseApplet();
    default:
        SkipWhole();
        // A tag without a style bit still has its content read; it only adds no style. Q is named
        // here so that it reaches StyleOn whatever StyleBitForTag gives for it.
        if (StyleBitForTag(tag) || tag == kTagQ) r = Builder().StyleOn(tag);
        break;
    }
    if (r != kNoErr || flat_) return r;
    return ContentLoop(tag);
}

ResultCode cTextTagParser::ContentLoop(std::int32_t tag) {
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        ResultCode r = kNoErr;
        std::uint8_t fresh = 0;
        if (t == kTokenChar) {
            r = pre_ ? AppendCharToken(&fresh) : AppendCharToken();
        } else if (t == kTokenSpace) {
            if (pre_) {
                const auto c = static_cast<unsigned char>(Tok().CurrentChar());
                if (c == '\r' || c == '\n') {
                    // NextToken has already stepped over the CR, so q is the byte behind it.
                    // Taking the LF here makes CR LF one break; otherwise the next round would add
                    // a second.
                    const char* q = Tok().Position();
                    if (c == '\r' && q < Tok().TextEnd() && *q == '\n') Tok().SetPosition(q + 1);
                    r = Builder().AppendChar(kMarkLineBreak, &fresh);
                } else {
                    r = Builder().AppendChar(c, &fresh);
                }
            } else {
                // Outside preformatted text a run of white space reaches the builder as one
                // character 0, not as blanks of its own.
                SkipSpaces();
                r = Builder().AppendChar(0);
            }
        } else if (t == tag && IsEnd()) {
            SkipWhole();
            return Builder().EndTag(tag);
        } else if (t == kTokenUnknown) {
            r = RawTag(false);
        } else if (t == kTokenEnd || !(Category() & kCatTextLevel)) {
            // A tag that is not text-level, or the end of the text, ends this element without its
            // end tag. The token is given back so that the loop above meets it too, level by
            // level. EndTag is not called on this path.
            Unread();
            return kNoErr;
        } else {
            cTextTagParser nested(Tok(), Path(), Builder(), pre_);
            r = RunChild(nested, false, false);
        }
        if (r != kNoErr) return r;
    }
}

// An A may be a named anchor, a link, both or neither; an empty NAME or HREF counts as absent.
// With neither, nothing is set here and the content is still read by ContentLoop. The line start
// is asked for before the icon goes in, since an inserted object could change the answer.
ResultCode cTextTagParser::ParseAnchor() {
    cAnchorAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    const bool href = attrs.href.IsGiven() && attrs.href.length > 0;
    const bool name = attrs.name.IsGiven() && attrs.name.length > 0;
    // A blank after the tag is a blank of the text ("the<A HREF=g> guide"),
    // unless the tag begins a line.
    const bool lineStart = Builder().AtLineStart();
    if (name) {
        // With HREF too, the named anchor goes just before the link, which
        // keeps the tag's other attributes.
        cEmbeddedElement* anchor = nullptr;
        // MakeAnchorIcon can succeed without giving an element, so the pointer is tested as well
        // as the result.
        ResultCode r = Builder().Writer().MakeAnchorIcon(attrs, &anchor, !href);
        if (r == kNoErr && anchor) r = Builder().InsertObject(anchor);
        if (r != kNoErr) return r;
    }
    if (href) {
        // ParseImage reads this link back through CurrentLink, which is how an image inside the A
        // gets it.
        if (const ResultCode r = Builder().SetCurrentLink(Path(), &attrs); r != kNoErr) return r;
        if (const ResultCode r = Builder().StyleOn(kTagA); r != kNoErr) return r;
    }
    if (!pre_ && lineStart) SkipSpaces();
    return kNoErr;
}

ResultCode cTextTagParser::ParseForm() {
    cFormAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    cEmbeddedElement* marker = nullptr;
    if (const ResultCode r = Builder().BeginForm(attrs, &marker); r != kNoErr) return r;
    // The end tag of a FORM before it is written on a line of its own.
    if (marker && !pre_) Builder().DropFoldedSpace();
    return marker ? Builder().InsertObject(marker) : kNoErr;
}

ResultCode cTextTagParser::ParseScript() {
    cSrcAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    // The attributes go to the script object or to the style of the inline text, not to both: once
    // MakeScript has been given them, StyleOn gets null.
    bool extrasTaken = false;
    if (attrs.src.IsGiven() && attrs.src.length > 0) {
        cEmbeddedElement* script = nullptr;
        ResultCode r = Builder().Writer().MakeScript(attrs, Path(), &script);
        extrasTaken = true;
        // The element is inserted even when MakeScript reports an error, so that it does not stay
        // without an owner. The earlier error is the one returned.
        if (script) {
            const ResultCode inserted = Builder().InsertObject(script);
            if (r == kNoErr) r = inserted;
        }
        if (r != kNoErr) return r;
    }
    // The start must be noted first, because FindScriptEnd moves the position behind the closing
    // tag. Without a closing tag the script runs to the end of the text.
    const char* from = Tok().Position();
    const char* lt = Tok().FindScriptEnd();
    const char* to = lt ? lt : Tok().TextEnd();
    if (to <= from) return kNoErr;
    if (const ResultCode r = Builder().StyleOn(kTagSCRIPT, extrasTaken ? nullptr : &attrs);
        r != kNoErr)
        return r;
    // The bytes go in as they stand, past NextToken: "&lt;" stays four characters and blanks are
    // not folded by this loop.
    for (const char* p = from; p < to; ++p) {
        std::uint8_t fresh = 0;
        if (const ResultCode r = Builder().AppendChar(static_cast<unsigned char>(*p), &fresh);
            r != kNoErr)
            return r;
    }
    // FindScriptEnd has consumed the end tag and Parse does not run ContentLoop for SCRIPT, so the
    // style has to be closed here.
    return Builder().EndTag(kTagSCRIPT);
}

ResultCode cTextTagParser::ParseImage() {
    cImgAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    cImageElement* image = nullptr;
    if (const ResultCode r = Builder().Writer().MakeImage(attrs, Path(), Builder().CurrentLink(), &image);
        r != kNoErr)
        return r;
    // No element without an error means that the image is left out and reading goes on.
    if (!image) return kNoErr;
    // The run table owns the element from here on; the map link-up only
    // points at it, after the whole page is read.
    if (const ResultCode r = Builder().InsertObject(image); r != kNoErr) return r;
    if (attrs.useMap.IsGiven() && attrs.useMap.length > 0) {
        if (const ResultCode r = Builder().AddMapUser(attrs.useMap.text, attrs.useMap.length, image);
            r != kNoErr)
            return r;
    }
    if (!pre_ && (attrs.align == kAlignFloatLeft || attrs.align == kAlignFloatRight)) SkipSpaces();
    return kNoErr;
}

ResultCode cTextTagParser::ParseSpacer() {
    cSpacerAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    cEmbeddedElement* spacer = nullptr;
    if (const ResultCode r = Builder().Writer().MakeSpacer(attrs, &spacer); r != kNoErr) return r;
    if (!spacer) return kNoErr;
    // A vertical spacer is written on a line of its own: the line ends
    // around it are not blanks of the text.
    const bool vertical = attrs.orientation == 0 && !pre_;
    // The blank before the spacer is dropped before the insertion and the blanks behind it are
    // skipped after it.
    if (vertical) Builder().DropFoldedSpace();
    if (const ResultCode r = Builder().InsertObject(spacer); r != kNoErr) return r;
    if (vertical) SkipSpaces();
    return kNoErr;
}

// ---------------------------------------------------------------- maps

ResultCode cMapParser::Parse(bool) {
    if (IsEnd()) {
        SkipWhole();
        return kNoErr;
    }
    cMapAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    cImageMap* map = nullptr;
    // A MAP without a name leaves `map` null: its areas are still read, then dropped. Otherwise
    // this method owns the map until AddClientMap succeeds, so each error path before that must
    // delete it.
    if (attrs.name.IsGiven() && attrs.name.length > 0) {
        if (!AllocationAllowed()) return kMemFullErr;
        map = new (std::nothrow) cImageMap;
        if (!map) return kMemFullErr;
    }
    for (;;) {
        const std::int32_t t = NextNonSpace();
        if (t == kTagAREA && !IsEnd()) {
            if (const ResultCode r = ParseArea(map); r != kNoErr) {
                delete map;
                return r;
            }
        } else if (t == kTagMAP && IsEnd()) {
            SkipWhole();
            break;
        } else if (t == kTokenEnd) {
            // A MAP that is never closed takes everything up to the end of the text, and the areas
            // found are still registered.
            Unread();
            break;
        } else if (keepComments_ && (Category() & kCatComment)) {
            if (const ResultCode r = RawTag(rawOwnBlock_); r != kNoErr) {
                delete map;
                return r;
            }
        } else {
            SkipWhole();
        }
    }
    if (!map) return kNoErr;
    if (const ResultCode r = Builder().AddClientMap(map, attrs.name.text, attrs.name.length);
        r != kNoErr) {
        delete map;
        return r;
    }
    return kNoErr;
}

namespace {
// An area keeps its ALT text with its link, before the attributes the
// program does not interpret, so that it is written back.
class cAreaLinkSource : public cAnchorLinkSource {
  public:
    // Keeps a reference to the attributes, so they must outlive the source. ParseArea declares
    // them first for this.
    explicit cAreaLinkSource(cAreaAttrs& attrs) : cAnchorLinkSource(attrs), area_(attrs) {}
    // With an ALT and one further attribute CLASS, the result is a new list holding ALT, then
    // CLASS. If the new list cannot be built, the old one is returned and only the ALT is lost.
    // One of the two lists survives, and it belongs to the caller.
    cAttrList* DetachExtraAttrs() override {
        cAttrList* extras = cAnchorLinkSource::DetachExtraAttrs();
        if (!area_.alt.IsGiven() || !AllocationAllowed()) return extras;
        auto* list = new (std::nothrow) cAttrList;
        if (!list) return extras;
        bool ok = list->Add("ALT", area_.alt.text, 3, area_.alt.length) == kNoErr;
        for (std::int32_t i = 0; ok && extras && i < extras->Count(); ++i) {
            const char* name = nullptr;
            const char* value = nullptr;
            extras->Get(i, &name, &value);
            ok = list->Add(name, value, -1, -1) == kNoErr;
        }
        if (!ok) {
            delete list;
            return extras;
        }
        delete extras;
        return list;
    }

  private:
    cAreaAttrs& area_;
};
} // namespace

ResultCode cMapParser::ParseArea(cImageMap* map) {
    cAreaAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    if (!map || !attrs.coords.IsGiven() || attrs.coords.length <= 0) return kNoErr;
    cImageMapArea area;
    // Init must come before ParseAreaCoords, which looks at the shape to complete a circle. From
    // here on, each error path frees what the area holds.
    area.Init(attrs.shape);
    if (const ResultCode r = ParseAreaCoords(area, attrs.coords.text, attrs.coords.length);
        r != kNoErr) {
        area.Free();
        return r;
    }
    if (attrs.href.IsGiven() && attrs.href.length > 0) {
        cLinkRef link;
        cAreaLinkSource source(attrs);
        // Each step runs only if the one before succeeded, so the area is given a finished link or
        // none.
        ResultCode r = link.SetFromAttrs(attrs.href.text, attrs.href.length, &source);
        if (r == kNoErr) r = Builder().Writer().MakeFileUrl(link, Path(), false);
        if (r == kNoErr) r = area.SetUrl(&link);
        if (r != kNoErr) {
            area.Free();
            return r;
        }
    } else {
        // An area without HREF (NOHREF) keeps its ALT and other attributes
        // on a link without URL, which nothing follows.
        cLinkRef link;
        cAreaLinkSource source(attrs);
        ResultCode r = link.SetFromAttrs(nullptr, 0, &source);
        // With neither further attributes nor a target to keep, the area gets no link at all.
        if (r == kNoErr && (link.GetExtraAttrs() || link.GetTargetCode() != kNoTarget))
            r = area.SetUrl(&link);
        if (r != kNoErr) {
            area.Free();
            return r;
        }
    }
    // After a successful append the area is not freed here; only a failed one leaves its contents
    // to this method.
    if (map->AppendArea(area) != kNoErr) {
        area.Free();
        return kMemFullErr;
    }
    return kNoErr;
}

// Reads the numbers in pairs, h then v. A character that is neither a separator, a sign nor a
// digit stops the reading, and the pairs before it count: "10,20,x,5" gives one point.
ResultCode ParseAreaCoords(cImageMapArea& area, const char* text, std::int32_t length) {
    if (!AllocationAllowed()) return kMemFullErr;
    auto* points = new (std::nothrow) cPointList;
    if (!points) return kMemFullErr;
    std::int32_t numbers[2] = {0, 0};
    std::int32_t have = 0;
    std::int32_t i = 0;
    bool leftOver = false;
    std::int32_t leftValue = 0;
    bool failed = false;
    while (!failed) {
        while (i < length && (static_cast<unsigned char>(text[i]) <= 32 || text[i] == '(' ||
                              text[i] == ',' || text[i] == ')'))
            ++i;
        if (i >= length) break;
        const std::int32_t begin = i;
        // A sign inside the run does not begin a new number: "12-5" is taken as one run and reads
        // as 12.
        while (i < length && (IsAsciiDigit(static_cast<unsigned char>(text[i])) || text[i] == '-' ||
                              text[i] == '+'))
            ++i;
        if (i == begin) break;
        // At most 279 characters make one number; it reads like atoi.
        const std::int32_t end = begin + (i - begin > 279 ? 279 : i - begin);
        std::int32_t j = begin;
        bool negative = false;
        if (text[j] == '-' || text[j] == '+') negative = text[j++] == '-';
        std::int64_t value = 0;
        while (j < end && IsAsciiDigit(static_cast<unsigned char>(text[j]))) {
            // The test stops the value at six digits, so it cannot overflow: "123456789" gives
            // 123456, and the other digits are passed over.
            if (value < 100000) value = value * 10 + (text[j] - '0');
            ++j;
        }
        if (negative) value = -value;
        numbers[have++] = static_cast<std::int32_t>(value);
        // True after the first number of a pair, false once the second has come, so at the end it
        // tells whether the count was odd.
        leftOver = have == 1;
        leftValue = numbers[0];
        if (have == 2) {
            cShortPoint p;
            p.h = static_cast<std::int16_t>(numbers[0]);
            p.v = static_cast<std::int16_t>(numbers[1]);
            failed = points->Append(p) != kNoErr;
            have = 0;
        }
    }
    // A circle is written as centre and radius, but kept as two points. "50,40,10" gives the point
    // (50,40) with 10 left over, and the second point becomes (60,40). For other shapes an odd
    // last number is dropped.
    if (!failed && area.shape == kAreaCircle && points->Count() == 1 && leftOver) {
        cShortPoint centre = points->Point(0);
        cShortPoint edge = centre;
        edge.h = static_cast<std::int16_t>(centre.h + leftValue);
        failed = points->Append(edge) != kNoErr;
    }
    if (failed) {
        delete points;
        return kMemFullErr;
    }
    // A wrong count for the shape leaves the area without points.
    const ResultCode r = area.SetPoints(points, false);
    return r == kMemFullErr ? r : kNoErr;
}
