// cEmbeddedElement: the base of every page element that stands in an
// engine's text as one character. The line breaker measures it like a glyph
// (its size is its content plus a frame it always reserves); it has a
// rectangle in the port where it was last placed, an alignment (inline at
// the bottom, middle or top of its line, or floating at the left or right
// margin) and, when floating, the document rectangle the float layout gave
// it. Taking a reference to an element copies it, so no element is shared.
// It shows its own selection (a frame with up to three resize handles, or
// the hover decoration when it alone is the selection) and resizes from a
// handle by dragging.
#pragma once
#include <cstdint>

#include "engine/run_object.h"
#include "toolbox/color.h"
#include "toolbox/region.h"

class cFlowEngine;
class cTrackContext;
struct cBlockEntry;

enum : std::uint8_t {
    kAlignBottom = 0,
    kAlignMiddle = 1,
    kAlignTop = 2,
    kAlignFloatLeft = 3,
    kAlignFloatRight = 4,
};

// While clear (the default), elements with the invisible-marker flag are
// hidden: no size, no frame, not drawn.
void SetInvisiblesShown(bool shown);
bool InvisiblesShown();

class cEmbeddedElement : public cRunObject {
  public:
    explicit cEmbeddedElement(cFlowEngine* owner = nullptr) : owner_(owner) {}

    // A new run gets its own copy, so no element is ever shared.
    cRunObject* AddRef() override { return Clone(); }
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override { return kRunIsElement; }
    // Two elements never merge into one run.
    bool Equals(const cRunObject&) const override { return false; }
    void MeasureWidth(float* width, const unsigned char* bytes, std::int32_t length) override;
    // Ignores the text; draws the element when it is visible in the update
    // region the context carries.
    void Draw(const unsigned char* bytes, std::int32_t length, float runWidth,
              const cDrawContext* context, cShortPoint lineOrigin,
              std::int16_t baselineOffset) override;
    // Caret before or after the element, or the element itself selected.
    void PositionAtX(const unsigned char* bytes, std::int32_t length, float x,
                     cTextPos* position) override;
    void XOfOffset(float* x, const unsigned char* bytes, std::int32_t length) override;
    // With margins at both edges (none while selected) a click near an edge
    // puts the caret there; elsewhere the range is the element itself.
    void PositionRangeAtX(std::int32_t length, float x, cTextRange* range) const;
    int BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start,
                  float* remainingWidth, bool mayOverflow, std::int32_t* count) override;
    // "galn" sets the alignment (255 gives 0) and clears the placement.
    ResultCode ApplyChange(const cChangeRecord& record) override;

    // Widens a line's height and ascent for the element.
    virtual void GetAscentDescent(std::int32_t* lineHeight, std::int32_t* ascent);
    // Lets a block element move itself on its line.
    virtual void AdjustLinePosition(std::int32_t /*availableWidth*/, const cBlockEntry& /*block*/,
                                    std::int32_t* /*leftIndent*/, std::int32_t* /*rightIndent*/) {}
    virtual void SetOwner(cFlowEngine* owner) { owner_ = owner; }
    // Insets on every side: the frame width, reserved whether or not the
    // element is selected; 0 when hidden.
    virtual void GetFrameInsets(cShortRect* insets) const;
    virtual void DrawContent(RgnHandle /*region*/, std::uint32_t /*flags*/) {}
    // Height and width of the content, frame excluded.
    virtual void GetContentSize(std::int32_t* height, std::int32_t* width) const {
        *height = 0;
        *width = 0;
    }
    virtual void BoundsChanged(bool /*boundsChanged*/, bool /*visibleChanged*/,
                               bool /*flag*/ = false) {}
    virtual std::int32_t GetFrameWidth() const { return 4; }

    // Content plus insets; 0 x 0 when hidden.
    void GetSize(std::int32_t* height, std::int32_t* width) const;
    const cShortRect& GetBounds() const { return bounds_; }
    const cShortRect& GetPreviousBounds() const { return visible_; }
    void GetOuterRect(cShortRect* rect) const;
    // Places the element at x on a line whose top is y; with an ascent, on
    // the line's baseline as its alignment says. True when it moved.
    bool PlaceAt(float x, std::int32_t lineTop, std::int32_t lineHeight, std::int32_t ascent,
                 const cShortRect* clip);
    bool ResetBounds();
    bool IsEmptyOrHidden() const;
    bool IsHidden() const;
    void DrawIfVisible(RgnHandle region, std::uint32_t flags);
    bool IsSelected() const { return selected_ != 0; }
    std::uint8_t GetHoverState() const { return hover_; }

    cFlowEngine* GetOwner() const { return owner_; }
    std::uint8_t GetAlignment() const { return alignment_; }
    void SetAlignment(std::uint8_t alignment) {
        alignment_ = alignment;
        placement_ = {};
    }
    bool IsFloating() const {
        return alignment_ == kAlignFloatLeft || alignment_ == kAlignFloatRight;
    }
    bool IsFloating(cLongRect* placement, bool* isLeft) const;
    const cLongRect& GetPlacement() const { return placement_; }
    void SetPlacement(const cLongRect& placement) { placement_ = placement; }
    void ClearPlacement() { placement_ = {}; }
    bool IsPlaced() const { return !(placement_.left == 0 && placement_.right == 0); }

    // Interaction: selection, hilite and hover, the frame's handles,
    // cursors, idle steps and the interactive resize (element_interaction.cpp).
    // Leaves the timed-object list for good.
    ~cEmbeddedElement() override;
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) override;
    virtual ResultCode Assign(const cEmbeddedElement& other);
    // A new record of a kind the element knows ("galn" here), or null.
    virtual cChangeRecord* GetChangeRecord(const cChangeRecord& kind);
    virtual void UpdateActivity() {}
    virtual void Idle() {}
    virtual std::uint32_t GetIdleInterval() const { return 0x7FFFFFFF; }
    // A press from a handle resizes (tracked in the context); true when
    // handled.
    virtual bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                       cTrackContext* context, std::uint32_t* result);
    virtual bool IsOverHandle(cShortPoint point, bool /*flag*/) { return HitTestHandles(point) >= 0; }
    virtual bool TrackPress(cShortPoint /*point*/) { return false; }
    virtual bool KeyDown(unsigned char /*character*/, cShortPoint /*point*/,
                         std::uint16_t /*modifiers*/) {
        return false;
    }
    // The host element whose nested text holds the object, or null.
    virtual cEmbeddedElement* FindEngineOf(const cRunObject* /*object*/) { return nullptr; }
    virtual void SetSelected(bool selected, bool hilited, const cShortRect* clip);
    virtual cEmbeddedElement* HitTest(cShortPoint point, bool useOuterRect);
    virtual std::int32_t HitTestHandles(cShortPoint point);
    virtual void SetHilited(bool hilited, bool flag = false);
    virtual void SetHoverState(std::uint8_t state, bool redraw);
    virtual void DrawHover();
    virtual bool IsFlowHost() const { return false; }
    virtual void DrawSelectionFrame();
    virtual void GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip);
    virtual void* BeginResize(cShortPoint /*point*/, std::int32_t /*handle*/) { return nullptr; }
    virtual void EndResize(void* /*state*/) {}
    virtual void GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest);
    virtual bool ResizeBy(void* /*state*/, std::int32_t /*dh*/, std::int32_t /*dv*/) {
        return false;
    }
    virtual cChangeRecord* MakeResizeRecord(void* /*state*/) { return nullptr; }
    bool IsHilited() const { return hilited_ != 0; }
    void GetFrameRegion(RgnHandle region, bool clipToVisible) const;
    void GetHandleRects(cShortRect handles[3]) const;
    void DrawHandles(const cRgbColor& fill, const cRgbColor& frame);
    void RecalcOwnLine();
    // Redraws the region (or the outer rect) through the owner's view.
    void Invalidate(RgnHandle region);

  protected:
    void SetAlignmentValue(std::uint8_t alignment) { alignment_ = alignment; }
    void SetSelectedValue(bool selected) { selected_ = selected ? 1 : 0; }
    void SetHoverValue(std::uint8_t state) { hover_ = state; }

  private:
    cFlowEngine* owner_;
    cShortRect bounds_{};
    cShortRect visible_{};
    std::uint8_t selected_ = 0;
    std::uint8_t hilited_ = 0;
    std::uint8_t hover_ = 0;
    std::uint8_t alignment_ = kAlignBottom;
    cLongRect placement_;
};
