// A box of a given width for tests: an embedded element with no drawing,
// until the real elements exist.
#pragma once
#include "engine/embedded_element.h"
#include "toolbox/fourcc.h"

class cTestElement : public cEmbeddedElement {
public:
    explicit cTestElement(float width = 20.0f, std::uint8_t alignment = kAlignBottom) : width_(width) {
        SetAlignmentValue(alignment);
        ++alive;
    }
    ~cTestElement() override { --alive; }

    FourCC GetKind() const override { return MakeFourCC("tbox"); }
    cRunObject* Clone() const override {
        auto* copy = new cTestElement(width_);
        copy->CopyFrom(*this);
        return copy;
    }
    std::uint32_t GetFlags() const override { return cEmbeddedElement::GetFlags() | kRunSelectableWhole; }
    void MeasureWidth(float* width, const unsigned char*, std::int32_t) override { *width = width_; }
    void Draw(const unsigned char*, std::int32_t, float, const cDrawContext*, cShortPoint, std::int16_t) override {}
    void PositionAtX(const unsigned char*, std::int32_t, float x, cTextPos* position) override {
        *position = {x > width_ / 2 ? 1u : 0u, 0};
    }
    void XOfOffset(float* x, const unsigned char*, std::int32_t length) override { *x = length ? width_ : 0.0f; }
    int BreakLine(const unsigned char*, std::int32_t, std::int32_t, float* remaining, bool, std::int32_t* count) override {
        *count = width_ <= *remaining ? 1 : 0;
        if (*count) *remaining -= width_;
        return *count ? 2 : 0;
    }

    static inline int alive = 0;

private:
    float width_;
};
