// The placeholder elements: parts of a page that have no visible form of
// their own in a browser stand in the text as small elements so that they
// can be seen, selected, moved and written back.
//   cScriptElement "jsrn"       SCRIPT with SRC (an icon with the source URL)
//   cInlineScriptElement "hjsr" SCRIPT without SRC (the script text; no size)
//   cFormElement "fmrk"         the start of a FORM (METHOD, ACTION, ENCTYPE)
//   cHtmlIconElement "html"     a comment or a tag the program does not model,
//                               kept as raw HTML and written back exactly
//   cAnchorIconElement "ancr"   a named anchor (A NAME)
//   cSpacerElement "spac"       SPACER: empty space, across or down
// The four icon elements are invisible markers, shown while invisibles are.
#pragma once
#include <cstdint>

#include "elements/icon_element.h"
#include "elements/writable_element.h"
#include "toolbox/dyn_array.h"
#include "toolbox/link_ref.h"

class cFormAttrs;
class cSpacerAttrs;
class cTextStyle;

inline constexpr FourCC kScriptKind = MakeFourCC("jsrn");
inline constexpr FourCC kInlineScriptKind = MakeFourCC("hjsr");
inline constexpr FourCC kFormMarkKind = MakeFourCC("fmrk");
inline constexpr FourCC kHtmlIconKind = MakeFourCC("html");
inline constexpr FourCC kAnchorIconKind = MakeFourCC("ancr");
inline constexpr FourCC kSpacerKind = MakeFourCC("spac");
inline constexpr FourCC kChangeSpacer = MakeFourCC("spac");

class cScriptElement : public cIconElement {
  public:
    // A given link is taken over: its strings now belong to the element.
    explicit cScriptElement(cFlowEngine* owner, cLinkRef* link = nullptr);
    ~cScriptElement() override { source_.Clear(); }
    FourCC GetKind() const override { return kScriptKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    ResultCode SetSource(const cLinkRef* link) { return source_.CopyFrom(link); }
    const cLinkRef* GetSource() const override { return source_.URL() ? &source_ : nullptr; }

  private:
    cLinkRef source_;
};

class cInlineScriptElement : public cEmbeddedElement, public cWritableElement {
  public:
    // Takes the array (1-byte elements) or none.
    explicit cInlineScriptElement(cFlowEngine* owner, cDynArray* text = nullptr)
        : cEmbeddedElement(owner), text_(text) {}
    ~cInlineScriptElement() override { delete text_; }
    FourCC GetKind() const override { return kInlineScriptKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override {
        return cEmbeddedElement::GetFlags() | kRunInvisibleMarker;
    }
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override {
        *height = 0;
        *width = 0;
    }
    ResultCode SetText(cDynArray* text, bool copy);
    const cDynArray* Text() const { return text_; }
    const char* GetText(std::int32_t* length) const override;
    // Puts the script text, in the script-text style carrying the element's
    // attributes, where the element stands at offset, and removes the
    // element (which is then deleted: nothing of it may be used after).
    // *length is the inserted text's length.
    ResultCode ExpandToText(cFlowEngine* engine, std::uint32_t offset, std::int32_t* length);

  private:
    cDynArray* text_;
};

// Replaces a run of script text, [start, start + length) in the style given,
// by an inline script element holding those bytes and the style's attributes.
ResultCode MakeInlineScript(cFlowEngine* engine, const cTextStyle* style, std::uint32_t start,
                            std::uint32_t length);

inline constexpr std::uint8_t kFormMethodNotGiven = 255;

class cFormElement : public cIconElement {
  public:
    explicit cFormElement(cFlowEngine* owner) : cIconElement(owner, kFormMarkBitmap) {}
    ~cFormElement() override;
    FourCC GetKind() const override { return kFormMarkKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override {
        return cIconElement::GetFlags() | kRunOwnLine | kRunSelectableWhole;
    }
    ResultCode SetFromAttrs(cFormAttrs& attrs);
    void GetAttrs(cFormAttrs& attrs) const;
    void GetAttrs(cTagAttrs* holder) const override;
    ResultCode SetAction(const char* text, std::int32_t length);
    const cLinkRef* GetAction() const override { return action_.URL() ? &action_ : nullptr; }
    // kFormMethodNotGiven, or the METHOD code of cFormAttrs (post 0, get 1).
    std::uint8_t Method() const { return method_; }
    void SetMethod(std::uint8_t method) { method_ = method; }
    // Length-prefixed, or null.
    const unsigned char* Encoding() const { return encoding_; }

  private:
    // A FORM without METHOD is written back without one.
    std::uint8_t method_ = kFormMethodNotGiven;
    cLinkRef action_;
    unsigned char* encoding_ = nullptr;
};

class cHtmlIconElement : public cIconElement {
  public:
    cHtmlIconElement(cFlowEngine* owner, std::int16_t bitmapId) : cIconElement(owner, bitmapId) {}
    ~cHtmlIconElement() override;
    FourCC GetKind() const override { return kHtmlIconKind; }
    cRunObject* Clone() const override;
    // -108 leaves the copy without text.
    ResultCode CopyFrom(const cRunObject& other) override;
    // Takes a size-prefixed block (or null) and frees the old one.
    void SetText(char* block, std::int32_t length);
    const char* GetText(std::int32_t* length) const override {
        if (length) *length = length_;
        return text_;
    }
    void SetIsEndTag(bool endTag, bool redraw = false) {
        SetBitmapId(endTag ? kEndTagBitmap : kStartTagBitmap, redraw);
    }
    bool IsComment() const override { return BitmapId() == kCommentBitmap; }
    bool IsEndTag() const { return BitmapId() == kEndTagBitmap; }
    // A tag kept raw inside a link (an IMG until images are elements)
    // carries the link, so that it is written back inside it.
    std::uint32_t GetFlags() const override {
        return cIconElement::GetFlags() | (link_.IsEmpty() ? 0u : kRunHasLink);
    }
    const cLinkRef* GetLink() const override { return link_.IsEmpty() ? nullptr : &link_; }
    ResultCode SetLink(const cLinkRef* link) override { return link_.CopyFrom(link); }

  private:
    char* text_ = nullptr;
    std::int32_t length_ = 0;
    cLinkRef link_;
};

class cAnchorIconElement : public cIconElement {
  public:
    explicit cAnchorIconElement(cFlowEngine* owner) : cIconElement(owner, kAnchorBitmap) {}
    ~cAnchorIconElement() override;
    FourCC GetKind() const override { return kAnchorIconKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    // A negative length takes the name as length-prefixed.
    ResultCode SetName(const void* text, std::int32_t length);
    const unsigned char* Name() const { return name_; }
    const char* GetName(std::int32_t* length) const override;

  private:
    unsigned char* name_ = nullptr;
};

class cSpacerElement : public cEmbeddedElement, public cWritableElement {
  public:
    explicit cSpacerElement(cFlowEngine* owner = nullptr) : cEmbeddedElement(owner) {
        SetAlignmentValue(kAlignTop);
    }
    FourCC GetKind() const override { return kSpacerKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override;
    ResultCode ApplyChange(const cChangeRecord& record) override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;
    // Remembers the width its line had (the width of a vertical spacer).
    int BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start,
                  float* remainingWidth, bool mayOverflow, std::int32_t* count) override;
    void GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) override;
    bool ResizeBy(void* state, std::int32_t widthDelta, std::int32_t heightDelta) override;
    cChangeRecord* MakeResizeRecord(void*) override { return GetChangeRecord(kChangeSpacer); }
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;

    void SetFromAttrs(cSpacerAttrs& attrs);
    void GetAttrs(cSpacerAttrs& attrs) const;
    void GetAttrs(cTagAttrs* holder) const override;
    void SetSize(std::int32_t n) { size_ = n < 3 ? 2 : n; }
    std::int32_t Size() const { return size_; }
    bool IsHorizontal() const { return horizontal_ != 0; }
    void SetHorizontal(bool horizontal) { horizontal_ = horizontal ? 1 : 0; }
    std::int32_t LineWidth() const { return lineWidth_; }
    // "spac" (or no kind) gives the spacer's record; other kinds, none.
    cChangeRecord* GetChangeRecord(FourCC kind) const;

  private:
    std::uint8_t horizontal_ = 1;
    std::int32_t size_ = 30;
    std::int32_t lineWidth_ = 0;
};

// "spac": carries a spacer (made without owner) with the new values.
class cSpacerChangeRecord : public cByteChangeRecord {
  public:
    explicit cSpacerChangeRecord(cSpacerElement* spacer)
        : cByteChangeRecord(kChangeSpacer, 0), spacer(spacer) {}
    ~cSpacerChangeRecord() override {
        if (spacer) spacer->Release();
    }
    cSpacerChangeRecord(const cSpacerChangeRecord&) = delete;
    cSpacerChangeRecord& operator=(const cSpacerChangeRecord&) = delete;
    cSpacerElement* spacer;
};
