// What the files of cHtmlWriter share (html_writer.cpp, html_writer_output.cpp,
// html_writer_blocks.cpp, html_writer_runs.cpp): the tag texts and the
// small helpers. Not for use outside them.
#pragma once
#include <cstdint>

#include "engine/paragraph_tree.h"
#include "html/html_writer.h"
#include "toolbox/attr_list.h"
#include "toolbox/link_ref.h"

namespace html_writer_detail {

// Translates the numeric codes of the document model into HTML words and holds the comparisons the
// writers share. The tables are plain arrays indexed by code, so their order is part of their
// meaning: an entry moved here without its constant writes the wrong tag. TagForKind yields an
// index into kTokens, while styles go through their bit number. Lookups that can miss answer -1 or
// null, and the caller has to test for that before using the result.
inline constexpr const char* kTokens[kTokenCount] = {
    "A",        "<",       ">",        "/",          "TITLE",  "HEAD",    "BODY",     "\r",
    "HTML",     "FONT",    "P",        "PRE",        "ADDRESS", "H1",     "H2",       "H3",
    "H4",       "H5",      "H6",       "FORM",       "INPUT",  "SELECT",  "OPTION",   "TEXTAREA",
    "HR",       "BR",      "IMG",      "SPACER",     "BLOCKQUOTE", "DL",  "DD",       "DT",
    "UL",       "OL",      "LI",       "DIR",        "MENU",   "TABLE",   "TR",       "TD",
    "TH",       "CAPTION", "DIV",      "CENTER",     "EMBED",  "APPLET",  "PARAM",    "FRAMESET",
    "FRAME",    "NOFRAMES", "MAP",     "AREA",       "META",   "BASE"};

// Indexed by style bit minus 12.
inline constexpr int kStyleTagCount = 19;
// Bit 12 is KBD, bit 15 is B and bit 30 is SCRIPT.
inline constexpr const char* kStyleTags[kStyleTagCount] = {
    "KBD", "SAMP", "VAR",  "B",   "I",   "U",     "STRIKE", "TT", "EM",    "STRONG",
    "CITE", "CODE", "SUP", "SUB", "BIG", "SMALL", "BLINK",  "A",  "SCRIPT"};
// This index and the next are positions in kStyleTags and must move with their entries.
inline constexpr int kScriptStyleIndex = 18;
inline constexpr int kBoldStyleIndex = 3;
// Covers exactly kStyleTagCount bits, 12 + 19 - 1 = 30, so a new style tag needs the count and the
// mask changed together.
inline constexpr std::uint32_t kStyleTagMask = 0x7FFFF000u; // bits 12 to 30

// Values 2 and 4 both write CENTER, so the name does not lead back to one value.
inline constexpr const char* kAlignNames[5] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY", "CENTER"};
// Not interchangeable with kAlignNames: 0 is BOTTOM here and LEFT there. The embed writers keep
// their own copy of this table, which must stay in the same order.
inline constexpr const char* kImageAlignNames[5] = {"BOTTOM", "MIDDLE", "TOP", "LEFT", "RIGHT"};

// Types 2 to 9 have names: 2 gives "1", 7 gives "DISC". Others return null, meaning there is no
// TYPE to name.
inline const char* ListTypeName(std::uint8_t type) {
    static constexpr const char* kNames[8] = {"1", "a", "A", "i", "I", "DISC", "CIRCLE", "SQUARE"};
    return type >= 2 && type <= 9 ? kNames[type - 2] : nullptr;
}

// The letters do not always follow the constant's name: kKindForm is "fmrk" and kKindApplet is
// "java".
inline constexpr FourCC kKindRule = MakeFourCC("rule");
inline constexpr FourCC kKindTable = MakeFourCC("tabl");
inline constexpr FourCC kKindImage = MakeFourCC("imag");
inline constexpr FourCC kKindSpacer = MakeFourCC("spac");
inline constexpr FourCC kKindForm = MakeFourCC("fmrk");
inline constexpr FourCC kKindAnchor = MakeFourCC("ancr");
inline constexpr FourCC kKindRawHtml = MakeFourCC("html");
inline constexpr FourCC kKindApplet = MakeFourCC("java");
inline constexpr FourCC kKindScriptRef = MakeFourCC("jsrn");
inline constexpr FourCC kKindInlineScript = MakeFourCC("hjsr");

// Captions and header cells are centred unless told otherwise.
inline std::uint8_t DefaultAlignFor(std::int32_t mode) {
    return mode == kWriteCaption || mode == kWriteHeaderCell ? kParaAlignCenter : kParaAlignLeft;
}

// The tag token of a block kind, or -1: the one table of which tag writes
// which kind.
inline int TagForKind(std::int32_t kind) {
    // Needs the six heading kinds and the six heading tokens to be consecutive and in the same
    // order: kBlockHeading3 gives kTokH1 + 2, the H3 entry.
    if (kind >= kBlockHeading1 && kind <= kBlockHeading6) return kTokH1 + kind - kBlockHeading1;
    switch (kind) {
    case kBlockNormal:
    // Raw tags share P with normal paragraphs, so the token alone does not tell the kind.
    case kBlockRawTag:
        return kTokP;
    case kBlockPreformatted:
        return kTokPre;
    case kBlockAddress:
        return kTokAddress;
    case kBlockNumberedList:
        return kTokOl;
    case kBlockBulletList:
        return kTokUl;
    case kBlockDefinitionList:
        return kTokDl;
    case kBlockListItem:
        return kTokLi;
    case kBlockTerm:
        return kTokDt;
    case kBlockDefinition:
        return kTokDd;
    default:
        return -1;
    }
}

// Two null links are equal, and a null link differs from one that exists; Equals is reached only
// with both present.
inline bool LinksEqual(const cLinkRef* a, const cLinkRef* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->Equals(*b);
}

// A null list differs even from an empty one, because the null test comes before the contents are
// compared.
inline bool AttrListsEqual(const cAttrList* a, const cAttrList* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->Equals(b);
}

} // namespace html_writer_detail
