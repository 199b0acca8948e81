// cPluginElement "plug": content for a browser plug-in, read from EMBED and
// written back as EMBED. The editor runs no plug-in: it shows a placeholder
// of the element's size (a frame, the plug-in picture in the middle, the
// source's file name at the bottom). It keeps SRC as its source link, NAME,
// BORDER, and every other EMBED attribute as a plug-in parameter, in order.
// It is the base of the movie and applet elements, which use its source,
// name, parameters and placeholder.
//
// cPluginChangeRecord "plug" carries the size, spacing, source, name,
// parameters and border of a plug-in.
#pragma once
#include <cstdint>

#include "elements/sized_element.h"
#include "elements/writable_element.h"
#include "toolbox/link_ref.h"

class cEmbedAttrs;

inline constexpr FourCC kPluginKind = MakeFourCC("plug");
inline constexpr FourCC kChangePlugin = MakeFourCC("plug");

class cPluginChangeRecord : public cSizeChangeRecord {
  public:
    cPluginChangeRecord() : cSizeChangeRecord(kChangePlugin) {}
    ~cPluginChangeRecord() override;
    cPluginChangeRecord(const cPluginChangeRecord&) = delete;
    cPluginChangeRecord& operator=(const cPluginChangeRecord&) = delete;
    cLinkRef source;
    cAttrList* params = nullptr;    // owned
    unsigned char* name = nullptr;  // owned, length-prefixed
    std::int32_t border = -1;
};

class cPluginElement : public cSizedElement, public cWritableElement {
  public:
    // A given link is taken over (it is left empty); 256 x 256.
    explicit cPluginElement(cFlowEngine* owner = nullptr, cLinkRef* link = nullptr,
                            std::int16_t bitmapId = 16295);
    ~cPluginElement() override;

    FourCC GetKind() const override { return kPluginKind; }
    cRunObject* Clone() const override;
    // The copy's failure code (-108) leaves the missing part empty.
    ResultCode CopyFrom(const cRunObject& other) override;
    ResultCode ApplyChange(const cChangeRecord& record) override;
    cChangeRecord* GetChangeRecord(FourCC kind) const override;
    std::int32_t GetNaturalWidth() const override { return 256; }
    std::int32_t GetNaturalHeight() const override { return 256; }
    // The size of the local file the source names; 0 without one.
    std::int64_t GetDataSize() const override;
    void DrawContent(RgnHandle region, std::uint32_t flags) override;

    // Size, spacing and alignment; a width or height below 1 becomes 256;
    // the source a copy of the link, NAME and BORDER copied; the holder's
    // parameter list is taken over.
    ResultCode SetFromAttrs(cEmbedAttrs& attrs, const cLinkRef* source);
    // cWritableElement: fills a cEmbedAttrs; the parameter list is lent.
    void GetAttrs(cTagAttrs* holder) const override;
    // The source when it has a URL, else null.
    const cLinkRef* GetSource() const override { return source_.URL() ? &source_ : nullptr; }

    ResultCode SetSource(const cLinkRef* link) { return source_.CopyFrom(link); }
    // A length of -1 takes a length-prefixed name; empty clears it.
    ResultCode SetName(const void* text, std::int32_t length);
    const unsigned char* Name() const { return name_; }
    // Deletes the old list; stores a copy with `copy`, else the list itself.
    ResultCode SetParams(cAttrList* list, bool copy);
    const cAttrList* Params() const { return params_; }
    cAttrList* MutableParams() { return params_; }
    std::int16_t BitmapId() const { return bitmapId_; }
    void SetBitmapId(std::int16_t id) { bitmapId_ = id; }
    std::int32_t Border() const { return border_; }

  protected:
    // Draws the placeholder with the element's bitmap into the bounds.
    void DrawPlaceholder();
    // Clears the source link (a movie whose movie went away).
    void ClearSource() { source_.Clear(); }

  private:
    cLinkRef source_;
    unsigned char* name_ = nullptr;
    std::int16_t bitmapId_;
    cAttrList* params_ = nullptr;
    // BORDER as read (-1 not given); kept for writing, not drawn.
    std::int32_t border_ = -1;
};
