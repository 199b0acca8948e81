// What the HTML writer asks of the page elements it writes, and of the
// pictures behind images and page backgrounds. An element class adds
// cWritableElement beside its run-object base and answers for its own kind;
// the writer finds it with a dynamic cast of the run object, and a run
// object without it is written as nothing.
#pragma once
#include <cstdint>

#include "toolbox/color.h"
#include "toolbox/image_codecs.h"
#include "toolbox/result.h"

class cLinkRef;
class cTagAttrs;

// A picture that the writer may have to save as a GIF file because HTML
// cannot show its own format.
class cWritablePicture {
  public:
    virtual ~cWritablePicture() = default;
    // The picture's URL link, or null when it has none.
    virtual const cLinkRef* GetUrl() const = 0;
    // True for a decoded picture without URL or whose file is neither GIF
    // nor JPEG.
    virtual bool NeedsExport() const = 0;
    // The decoded image with one more lock; null (no lock) without one.
    virtual const cPixelImage* Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool IsTransparent() const = 0;
    virtual bool IsInterlaced() const = 0;
    virtual cRgbColor GetTransparentColor() const = 0;
    // Copies the link; the picture is then known by the new URL.
    virtual ResultCode SetUrl(const cLinkRef& link) = 0;
};

class cWritableElement {
  public:
    virtual ~cWritableElement() = default;

    // Fills the empty holder of the element's tag; the kind decides its
    // class: "rule" cHrAttrs, "spac" cSpacerAttrs, "fmrk" cFormAttrs,
    // "imag" cImgAttrs (cInputAttrs for an image button). Texts the holder
    // is given point into the element and live as long as it is unchanged.
    // Kinds without a holder of their own fill nothing.
    virtual void GetAttrs(cTagAttrs* /*holder*/) const {}

    // "html" raw HTML (a comment's text without its "<!--" and "-->"),
    // "hjsr" the script's text: the bytes and their count; null when none.
    virtual const char* GetText(std::int32_t* length) const {
        *length = 0;
        return nullptr;
    }
    // "html": the text is a comment.
    virtual bool IsComment() const { return false; }
    // "ancr": the anchor's name; "imag": an image button's NAME. Bytes and
    // count, null when none.
    virtual const char* GetName(std::int32_t* length) const {
        *length = 0;
        return nullptr;
    }
    // "fmrk": the ACTION link; null when it has no URL.
    virtual const cLinkRef* GetAction() const { return nullptr; }
    // "jsrn": the SRC link; null when it has no URL.
    virtual const cLinkRef* GetSource() const { return nullptr; }

    // "imag": an INPUT TYPE=IMAGE rather than an IMG.
    virtual bool IsInputImage() const { return false; }
    // "imag": the picture's URL link, or null.
    virtual const cLinkRef* GetPictureUrl() const { return nullptr; }
    // "imag": the picture itself when it has to be exported; null when there
    // is none or its file is written as it is (its URL is GetPictureUrl's).
    virtual cWritablePicture* GetPicture() const { return nullptr; }
};
