// cResBitmap: one of the program's small element pictures, known by its
// resource id, with its size (32 x 32 when the id is unknown). The pictures
// are drawn in code, only their own pixels, so what lies under them shows
// through as it does round a bitmap with a transparent colour.
// cIconElement: an element shown as such a picture; an invisible marker,
// measured and drawn only while invisibles are shown.
#pragma once
#include <cstdint>

#include "elements/writable_element.h"
#include "engine/embedded_element.h"

// Resource ids of the element pictures.
enum : std::int16_t {
    // Radio buttons 16000 to 16003, check boxes 16004 to 16007: unchecked,
    // unchecked pressed, checked, checked pressed.
    kCheckBoxBitmapFirst = 16000,
    kRadioBitmapFirst = 16000,
    kCheckBoxFirstState = 16004,
    kCheckBoxBitmapLast = 16007,
    kMissingImageBitmap = 16128,
    kFormMarkBitmap = 16129,
    kAnchorBitmap = 16140,
    kPopUpArrowBitmap = 16141,
    kSelectionMarkBitmap = 16142,
    kAppletBitmap = 16145,
    kAppletFailedBitmap = 16152,
    kCommentBitmap = 16287,
    kStartTagBitmap = 16288,
    kEndTagBitmap = 16289,
    kPluginBitmap = 16295,
    kScriptBitmap = 16296,
    kMissingMovieBitmap = 16298,
};

class cPort;
// The form fields' pictures (check boxes, radio buttons, the pop-up arrow,
// the selection mark); false for any other id.
bool DrawFormPicture(cPort* port, std::int16_t id, const cShortRect& rect);

class cResBitmap {
  public:
    explicit cResBitmap(std::int16_t id);
    void GetSize(std::int32_t* width, std::int32_t* height) const {
        *width = width_;
        *height = height_;
    }
    bool Exists() const { return exists_; }
    // Draws into the rect of the current port, stretched to it; nothing
    // when the picture does not exist.
    void Draw(const cShortRect& rect) const;

  private:
    std::int16_t id_;
    bool exists_ = false;
    std::int32_t width_ = 32;
    std::int32_t height_ = 32;
};

class cIconElement : public cEmbeddedElement, public cWritableElement {
  public:
    cIconElement(cFlowEngine* owner, std::int16_t bitmapId);
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override {
        return cEmbeddedElement::GetFlags() | kRunInvisibleMarker;
    }
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override {
        *height = bitmapHeight_ + 1;
        *width = bitmapWidth_ + 2;
    }
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    // The size stays that of the first picture.
    void SetBitmapId(std::int16_t id, bool redraw = false);
    std::int16_t BitmapId() const { return bitmapId_; }

  private:
    std::int16_t bitmapId_;
    std::int32_t bitmapWidth_ = 32;
    std::int32_t bitmapHeight_ = 32;
};
