/*
 * Turns a tag name into its id and category bits by means of a fixed table. Lookups go through an
 * index by first letter, built on the first call that needs it, and compare only names of equal
 * length; two-character names beginning with H are worked out without the table. The same table
 * can be read entry by entry, and a separate test recognises PLAINTEXT, which the table does not
 * contain.
 */
#include "html/tag_vocabulary.h"

#include <array>
#include <cstring>

#include "toolbox/ascii.h"
#include "toolbox/text_compare.h"

namespace {

// The category holds the kCat bits written as plain numbers: 128 is kCatTableCell, 256
// kCatAlignBlock.
struct TagEntry {
    const char* name;
    std::int32_t id;
    std::int32_t category;
};

// Each name must begin with an ASCII letter, and no letter may have more than 16 names, the room
// LetterIndex gives it; H and S have the most with 9 each.
constexpr TagEntry kTags[] = {
    {"A", kTagA, 1},
    {"B", kTagB, 1},
    {"DL", kTagDL, 4},
    {"DT", kTagDT, 8},
    {"DD", kTagDD, 8},
    {"H1", kTagH1, 16},
    {"H2", kTagH2, 16},
    {"H3", kTagH3, 16},
    {"H4", kTagH4, 16},
    {"H5", kTagH5, 16},
    {"H6", kTagH6, 16},
    {"I", kTagI, 1},
    {"IMG", kTagIMG, 1},
    {"IMAGE", kTagIMG, 1},
    {"LI", kTagLI, 4},
    {"OL", kTagOL, 4},
    {"P", kTagP, 2},
    {"TITLE", kTagTITLE, 32},
    {"U", kTagU, 1},
    {"UL", kTagUL, 4},
    {"DIR", kTagUL, 4},
    {"MENU", kTagUL, 4},
    {"HEAD", kTagHEAD, 32},
    {"BODY", kTagBODY, 64},
    {"HR", kTagHR, 2},
    {"ADDRESS", kTagADDRESS, 2},
    {"BR", kTagBR, 1},
    {"S", kTagS, 1},
    {"STRIKE", kTagS, 1},
    {"PRE", kTagPRE, 2},
    {"CITE", kTagCITE, 1},
    {"CODE", kTagCODE, 1},
    {"TT", kTagTT, 1},
    {"EM", kTagEM, 1},
    {"STRONG", kTagSTRONG, 1},
    {"KBD", kTagKBD, 1},
    {"SAMP", kTagSAMP, 1},
    {"DFN", kTagDFN, 1},
    {"Q", kTagQ, 1},
    {"BLOCKQUOTE", kTagBLOCKQUOTE, 2},
    {"QUOTE", kTagBLOCKQUOTE, 2},
    {"ISINDEX", kTagISINDEX, 32},
    {"FONT", kTagFONT, 1},
    {"INPUT", kTagINPUT, 1},
    {"SELECT", kTagSELECT, 1},
    {"OPTION", kTagOPTION, 1},
    {"TEXTAREA", kTagTEXTAREA, 1},
    {"TABLE", kTagTABLE, 2},
    {"TR", kTagTR, 128},
    {"TH", kTagTH, 128},
    {"TD", kTagTD, 128},
    {"CAPTION", kTagCAPTION, 1},
    {"VAR", kTagVAR, 1},
    {"BASE", kTagBASE, 32},
    {"SUP", kTagSUP, 1},
    {"SUB", kTagSUB, 1},
    {"BASEFONT", kTagBASEFONT, 1},
    {"CENTER", kTagCENTER, 256},
    {"DIV", kTagDIV, 256},
    {"EMBED", kTagEMBED, 1},
    {"APPLET", kTagAPPLET, 1},
    {"PARAM", kTagPARAM, 1},
    {"SCRIPT", kTagSCRIPT, 1},
    {"FRAMESET", kTagFRAMESET, 1024},
    {"FORM", kTagFORM, 1},
    {"FRAME", kTagFRAME, 1024},
    {"NOFRAMES", kTagNOFRAMES, 1024},
    {"HTML", kTagHTML, 32},
    {"MAP", kTagMAP, 1},
    {"AREA", kTagAREA, 1},
    {"META", kTagMETA, 32},
    {"SPACER", kTagSPACER, 1},
};
constexpr std::int32_t kTagCount = static_cast<std::int32_t>(sizeof kTags / sizeof kTags[0]);
// A change in the number of entries must be made here too. Positions are stored as int8, so the
// table cannot grow past 128 entries.
static_assert(kTagCount == 72);

// For each first letter, the table entries that begin with it, in table
// order; a lookup compares only those of the same length.
struct LetterIndex {
    std::array<std::array<std::int8_t, 16>, 26> entries{};
    std::array<std::int8_t, 26> counts{};
    std::array<std::int8_t, kTagCount> lengths{};
};

const LetterIndex& Index() {
    static const LetterIndex index = [] {
        LetterIndex built;
        for (std::int32_t i = 0; i < kTagCount; ++i) {
            // Gives 0 for A to 25 for Z, the row of this letter in the index.
            const int letter = ToAsciiLower(static_cast<unsigned char>(kTags[i].name[0])) - 'a';
            built.entries[letter][built.counts[letter]++] = static_cast<std::int8_t>(i);
            built.lengths[i] = static_cast<std::int8_t>(std::strlen(kTags[i].name));
        }
        return built;
    }();
    return index;
}

} // namespace

std::int32_t LookupTag(const char* name, std::int32_t length, bool endTag, std::int32_t* category) {
    std::int32_t id = 0;
    std::int32_t bits = 0;
    if (name && length > 0 && IsAsciiAlpha(static_cast<unsigned char>(name[0]))) {
        const unsigned char first = ToAsciiLower(static_cast<unsigned char>(name[0]));
        // H3 gives kTagH1 + 2, which is kTagH3. H7 or HX leaves id and bits at 0 and is not looked
        // up in the table.
        if (first == 'h' && length == 2) {
            // H and one more character: a heading level or HR.
            const unsigned char second = ToAsciiLower(static_cast<unsigned char>(name[1]));
            if (second >= '1' && second <= '6') {
                id = kTagH1 + (second - '1');
                bits = kCatHeading;
            } else if (second == 'r') {
                id = kTagHR;
                bits = kCatBlock;
            }
        } else {
            const LetterIndex& index = Index();
            const int letter = first - 'a';
            for (int k = 0; k < index.counts[letter]; ++k) {
                const std::int8_t at = index.entries[letter][k];
                const TagEntry& entry = kTags[at];
                // The length test keeps a name from matching a longer one it begins, as S does
                // STRIKE.
                if (index.lengths[at] == length &&
                    StrNCaseCmp(name, entry.name, static_cast<std::size_t>(length)) == 0) {
                    id = entry.id;
                    bits = entry.category;
                    break;
                }
            }
        }
        // Only the id changes; the category stays kCatHead, so callers must look at the id before
        // the bits.
        if (id == kTagHTML && endTag) id = kTokenEnd;
    }
    if (category) *category = bits;
    return id;
}

bool TagVocabularyEntry(std::int32_t index, const char** name, std::int32_t* id,
                        std::int32_t* category) {
    // Any of the three outputs may be null when the caller does not need it.
    if (index < 0 || index >= kTagCount) return false;
    if (name) *name = kTags[index].name;
    if (id) *id = kTags[index].id;
    if (category) *category = kTags[index].category;
    return true;
}

bool RawTextRunsToEnd(const char* text, std::int32_t length) {
    static const char kName[] = "PLAINTEXT";
    const std::int32_t n = sizeof kName - 1;
    // The length must exceed 9 so that a byte after the name can be tested: "PLAINTEXT>" is
    // accepted, while "PLAINTEXT" alone and "PLAINTEXTS" are not.
    return text && length > n && EqualsIgnoringCase(text, n, kName, n) &&
           !IsAsciiAlnum(static_cast<unsigned char>(text[n]));
}
