// What a page holds outside its text, as the HTML writer reads it when it
// writes the whole page: the head's title and unmodelled text, the BODY
// attributes and background, the page's own FORM, the frame set of a
// frame-set page and the charset the page declared. The document fills it
// from what the reader handed out; nothing here is owned by the writer.
#pragma once
#include <cstdint>

class cAttrList;
class cBodyAttrs;
class cRunObject;
class cWritablePicture;

struct cFrameSetData;

// One cell of a frame set: a frame (kind 0) or a nested frame set (kind 1).
struct cFrameCellData {
    std::uint8_t kind = 0;
    const cFrameSetData* nested = nullptr;
    const char* src = nullptr;
    std::int32_t srcLength = 0;
    const char* name = nullptr;
    std::int32_t nameLength = 0;
    std::int32_t scrolling = -1; // -1 automatic, 0 no, 1 yes
    std::int32_t marginWidth = -1;
    std::int32_t marginHeight = -1;
    std::uint8_t resize = 1; // 0 for NORESIZE
    const cAttrList* extraAttrs = nullptr;
};

// One FRAMESET: its COLS or ROWS text exactly as written (a blank, the
// name, " = " and the quoted list), its cells in row-major order.
struct cFrameSetData {
    const unsigned char* attrText = nullptr; // length-prefixed, or null
    const cAttrList* extraAttrs = nullptr;
    const cFrameCellData* const* cells = nullptr;
    std::int32_t cellCount = 0;
};

struct cHtmlPageData {
    const cBodyAttrs* body = nullptr;
    const unsigned char* title = nullptr; // length-prefixed, or null: "untitled"
    cWritablePicture* background = nullptr;
    // A FORM the page opens before its body text ("fmrk"), or null.
    const cRunObject* form = nullptr;
    // The head text kept verbatim: a size-prefixed block, or null.
    const char* rawHead = nullptr;
    // Non-null for a frame-set page.
    const cFrameSetData* frameSet = nullptr;
    // The charset the page declared, or null for the default. A page in
    // any charset but iso-8859-1 and us-ascii keeps its bytes 128 to 255.
    const char* charsetName = nullptr;
    // The text began with a UTF-8 byte-order mark.
    bool byteOrderMark = false;
};
