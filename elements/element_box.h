// cElementBox: what the line breaker and the formatter need of an element
// whose size is its content size, until the embedded-element base carries
// the layout operations itself: measuring, hit-testing and breaking a
// one-character run from GetContentSize. The rule, the spacer and the
// placeholder elements derive from it.
#pragma once
#include <cstdint>

#include "engine/embedded_element.h"

class cElementBox : public cEmbeddedElement {
  public:
    explicit cElementBox(cFlowEngine* owner = nullptr) : cEmbeddedElement(owner) {}

    // Heights come first, as everywhere in the engine.
    virtual void GetContentSize(std::int32_t* height, std::int32_t* width) = 0;
    // What the element puts on its line when the line is broken with that
    // much width left; elements that depend on the line's width override it.
    virtual void NoteAvailableWidth(float /*available*/) {}
    // True for an element that fills the rest of its line.
    virtual bool EndsLine() const { return false; }

    void MeasureWidth(float* width, const unsigned char*, std::int32_t length) override;
    void Draw(const unsigned char*, std::int32_t, float, const cDrawContext*, cShortPoint,
              std::int16_t) override {}
    void PositionAtX(const unsigned char*, std::int32_t, float x, cTextPos* position) override;
    void XOfOffset(float* x, const unsigned char*, std::int32_t length) override;
    int BreakLine(const unsigned char*, std::int32_t, std::int32_t, float* remainingWidth,
                  bool mayOverflow, std::int32_t* count) override;
};
