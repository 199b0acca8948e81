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
struct cDocColors;

class cFrameSetGrid;
class cClientMapList;

struct cHtmlPageData {
    const cBodyAttrs* body = nullptr;
    const unsigned char* title = nullptr; // length-prefixed, or null: "untitled"
    cWritablePicture* background = nullptr;
    // The page's colours as edited, written in place of the body's own;
    // with them the BACKGROUND is the picture above (none without one),
    // never the body's text as read.
    const cDocColors* colors = nullptr;
    // A FORM the page opens before its body text ("fmrk"), or null.
    const cRunObject* form = nullptr;
    // The head text kept verbatim: a size-prefixed block, or null.
    const char* rawHead = nullptr;
    // Non-null for a frame-set page: the grid to write, with its attribute
    // text made (cFrameSetGrid::MakeAttrText when no frame-set pane built it).
    const cFrameSetGrid* frameSet = nullptr;
    // Client-side maps the page holds that no written image hands over
    // (while images are kept as raw tags): written after the body with the
    // maps of the images, each name once.
    const cClientMapList* maps = nullptr;
    // The charset the page declared, or null for the default. A page in
    // any charset but iso-8859-1 and us-ascii keeps its bytes 128 to 255.
    const char* charsetName = nullptr;
    // The text began with a UTF-8 byte-order mark.
    bool byteOrderMark = false;
};
