// A box of a given content size for tests: an embedded element, inline or
// floating, optionally on a line of its own or an invisible marker, that
// paints its content black, until the real elements exist.
#pragma once
#include "engine/embedded_element.h"
#include "toolbox/fourcc.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"

class cTestElement : public cEmbeddedElement {
  public:
    explicit cTestElement(float width = 20.0f, std::uint8_t alignment = kAlignBottom,
                          std::int32_t height = 10, std::uint32_t extraFlags = 0)
        : width_(width), height_(height), extraFlags_(extraFlags) {
        SetAlignmentValue(alignment);
        ++alive;
    }
    ~cTestElement() override { --alive; }

    FourCC GetKind() const override { return MakeFourCC("tbox"); }
    cRunObject* Clone() const override {
        auto* copy = new cTestElement(width_, GetAlignment(), height_, extraFlags_);
        EXPECT_EQ(copy->CopyFrom(*this), kNoErr);
        return copy;
    }
    std::uint32_t GetFlags() const override {
        return cEmbeddedElement::GetFlags() | kRunSelectableWhole | extraFlags_;
    }
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override {
        *height = height_;
        *width = static_cast<std::int32_t>(width_);
    }
    void DrawContent(RgnHandle, std::uint32_t) override {
        ++drawn;
        if (gCurrentPort) gCurrentPort->PaintRect(GetBounds());
    }

    static inline int alive = 0;
    int drawn = 0;

  private:
    float width_;
    std::int32_t height_;
    std::uint32_t extraFlags_;
};
