// cEmbeddedElement: the base of every page element that stands in an
// engine's text as one character. So far only what the run table needs of
// it: the owner, the alignment (inline, or floating left or right), the
// placement of a floating element, and copying on every new reference.
#pragma once
#include <cstdint>

#include "engine/run_object.h"

class cFlowEngine;

enum : std::uint8_t {
    kAlignBottom = 0,
    kAlignMiddle = 1,
    kAlignTop = 2,
    kAlignFloatLeft = 3,
    kAlignFloatRight = 4,
};

class cEmbeddedElement : public cRunObject {
public:
    explicit cEmbeddedElement(cFlowEngine* owner = nullptr) : owner_(owner) {}

    // A new run gets its own copy, so no element is ever shared.
    cRunObject* AddRef() override { return Clone(); }
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override { return kRunIsElement; }
    // Two elements never merge into one run.
    bool Equals(const cRunObject&) const override { return false; }
    // "galn" sets the alignment (255 gives 0) and clears the placement.
    ResultCode ApplyChange(const cChangeRecord& record) override;

    cFlowEngine* GetOwner() const { return owner_; }
    void SetOwner(cFlowEngine* owner) { owner_ = owner; }
    std::uint8_t GetAlignment() const { return alignment_; }
    bool IsFloating() const { return alignment_ == kAlignFloatLeft || alignment_ == kAlignFloatRight; }
    const cLongRect& GetPlacement() const { return placement_; }
    void SetPlacement(const cLongRect& placement) { placement_ = placement; }
    bool IsPlaced() const { return !(placement_.left == 0 && placement_.right == 0); }

    // Interaction: idle steps, the timed-object list.
    // Leaves the timed-object list for good.
    ~cEmbeddedElement() override;
    virtual void Idle() {}
    virtual std::uint32_t GetIdleInterval() const { return 0x7FFFFFFF; }

protected:
    void SetAlignmentValue(std::uint8_t alignment) { alignment_ = alignment; }

private:
    cFlowEngine* owner_;
    std::uint8_t alignment_ = kAlignBottom;
    cLongRect placement_;
};
