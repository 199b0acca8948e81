// The tag names the tokenizer recognises, with the tag id and the category
// bits the reader's content parsers dispatch on. Names that share an id are
// synonyms for the reader.
#pragma once
#include <cstdint>

// Token results that are not tags.
inline constexpr std::int32_t kTokenUnknown = 0; // a comment or an unrecognised tag
inline constexpr std::int32_t kTokenEnd = -1;    // the end of the text (and </HTML>)
inline constexpr std::int32_t kTokenChar = -2;
inline constexpr std::int32_t kTokenSpace = -3;

enum : std::int32_t {
    kTagA = 1,
    kTagB = 2,
    kTagDL = 3,
    kTagDT = 4,
    kTagDD = 5,
    kTagH1 = 6,
    kTagH2 = 7,
    kTagH3 = 8,
    kTagH4 = 9,
    kTagH5 = 10,
    kTagH6 = 11,
    kTagI = 12,
    kTagIMG = 13,
    kTagLI = 14,
    kTagOL = 15,
    kTagP = 16,
    kTagTITLE = 17,
    kTagU = 18,
    kTagUL = 19,
    kTagHEAD = 20,
    kTagBODY = 21,
    kTagHR = 22,
    kTagADDRESS = 23,
    kTagBR = 24,
    kTagS = 25,
    kTagPRE = 26,
    kTagCITE = 27,
    kTagCODE = 28,
    kTagTT = 29,
    kTagEM = 30,
    kTagSTRONG = 31,
    kTagKBD = 32,
    kTagSAMP = 33,
    kTagDFN = 34,
    kTagQ = 35,
    kTagBLOCKQUOTE = 36,
    kTagISINDEX = 37,
    kTagFONT = 38,
    kTagINPUT = 39,
    kTagSELECT = 40,
    kTagOPTION = 41,
    kTagTEXTAREA = 42,
    kTagTABLE = 43,
    kTagTR = 44,
    kTagTH = 45,
    kTagTD = 46,
    kTagCAPTION = 47,
    kTagVAR = 54,
    kTagBASE = 55,
    kTagSUP = 56,
    kTagSUB = 57,
    kTagBASEFONT = 59,
    kTagCENTER = 63,
    kTagDIV = 64,
    kTagEMBED = 65,
    kTagAPPLET = 66,
    kTagPARAM = 67,
    kTagSCRIPT = 68,
    kTagFRAMESET = 69,
    kTagFORM = 70,
    kTagFRAME = 71,
    kTagNOFRAMES = 72,
    kTagHTML = 73,
    kTagMAP = 74,
    kTagAREA = 75,
    kTagMETA = 76,
    kTagSPACER = 77,
};

enum : std::int32_t {
    kCatTextLevel = 1,
    kCatBlock = 2,
    kCatList = 4,
    kCatDefinition = 8,
    kCatHeading = 16,
    kCatHead = 32,
    kCatBody = 64,
    kCatTableCell = 128,
    kCatAlignBlock = 256,
    kCatComment = 512,
    kCatFrames = 1024,
};

// Looks a tag name up, ignoring case and over its exact length. An
// unrecognised name, an empty one or one that does not begin with a letter
// gives 0 with category 0; the HTML end tag gives kTokenEnd.
std::int32_t LookupTag(const char* name, std::int32_t length, bool endTag, std::int32_t* category);

// The vocabulary in table order, for tests and tools: false past the end.
bool TagVocabularyEntry(std::int32_t index, const char** name, std::int32_t* id,
                        std::int32_t* category);

// The text of a raw item (from after its "<") that holds literal text to the
// end of the page, its own ">" included: a PLAINTEXT start tag and what
// follows it.
bool RawTextRunsToEnd(const char* text, std::int32_t length);
