// Check boxes and radio buttons.
#include <memory>
#include <new>

#include "elements/form_fields.h"
#include "elements/tag_holders.h"
#include "engine/engine_globals.h"
#include "engine/track_context.h"
#include "toolbox/input.h"
#include "toolbox/memory.h"

// Turns form attributes into a check box or radio button and back, and turns a mouse press on it
// into a change of state. Click offers the press to the base class first, then either applies the
// change at once or gives the context a tracker that follows the mouse; a release over the box
// ends in ReleasedOnBox, whose code tells the caller what happened. The pressed look is kept apart
// from the checked state, so a press let go outside changes nothing. Clearing the other radio
// buttons of a group is left to the page view.
cCheckElement::cCheckElement(cFlowEngine* owner) : cEmbeddedElement(owner) { SetAlignment(0); }

cRunObject* cCheckElement::Clone() const { return CloneOf(*this); }

ResultCode cCheckElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* check = dynamic_cast<const cCheckElement*>(&other);
    if (!check) return kParamErr;
    // The class test above comes first, so an element of another class is refused with nothing
    // changed. A failure from here on can leave the copy half done.
    if (const ResultCode r = cEmbeddedElement::CopyFrom(other); r != kNoErr) return r;
    kind_ = check->kind_;
    // A pasted radio button must not take the choice from the one copied.
    checked_ = check->IsRadio() ? 0 : check->checked_;
    if (const ResultCode r = name_.CopyFrom(check->name_); r != kNoErr) return r;
    if (const ResultCode r = value_.CopyFrom(check->value_); r != kNoErr) return r;
    SetAlignment(0);
    return kNoErr;
}

std::uint32_t cCheckElement::GetFlags() const {
    // The answer depends on the preview mode at the time of the call, so flags kept across a mode
    // switch would be stale.
    return cEmbeddedElement::GetFlags() | kRunSelectableWhole | kRunFormField |
           (IsPreviewMode() ? kRunLive : kRunActivateOnly);
}

ResultCode cCheckElement::SetFromAttrs(cInputAttrs& attrs) {
    // Any type but a check box becomes a radio button; MakeInputField calls this for those two
    // types only.
    kind_ = attrs.fieldType == kFieldCheckbox ? 1 : 2;
    if (const ResultCode r = name_.Set(attrs.name.text, attrs.name.length); r != kNoErr) return r;
    if (const ResultCode r = SetValue(attrs.value.text, attrs.value.length); r != kNoErr) return r;
    SetChecked(attrs.checked != 0, false);
    TakeExtraAttrs(&attrs);
    return kNoErr;
}

void cCheckElement::GetAttrs(cInputAttrs& attrs) const {
    attrs.fieldType = IsRadio() ? kFieldRadio : kFieldCheckbox;
    // An empty name or value leaves the caller's entry as it was.
    if (!name_.IsEmpty()) attrs.name.Set(name_.Bytes(), name_.Length());
    if (!value_.IsEmpty()) attrs.value.Set(value_.Bytes(), value_.Length());
    attrs.checked = checked_;
}

void cCheckElement::SetChecked(bool checked, bool redraw) {
    if ((checked_ != 0) == checked) return;
    checked_ = checked ? 1 : 0;
    if (redraw) Invalidate(nullptr);
}

// ---------------------------------------------------------------- presses

namespace {

bool Inside(const cShortRect& r, cShortPoint p) {
    // Top and left belong to the box, bottom and right do not: with left 10 and right 20, h = 10
    // is inside and h = 20 is outside.
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

cShortPoint MousePoint() {
    cEventRecord mouse;
    GetMouseEvent(&mouse);
    return {mouse.v, mouse.h};
}

// A press on a check box or radio button: the pressed picture while the
// mouse is over it, the change at a release over it.
class cCheckPressTracker : public cTracker {
  public:
    cCheckPressTracker(cCheckElement* check, cShortPoint point, std::uint32_t* result)
        : check_(check), point_(point), result_(result) {
        // Holds the element while the tracker lives, so Step and End can use it even if others let
        // go of it; the destructor gives the hold back.
        check_->Retain();
        check_->SetPressed(true);
    }
    ~cCheckPressTracker() override { check_->Release(); }
    bool Step(cTrackContext&, bool) override {
        // The last position sampled here is the one End judges the release by.
        point_ = MousePoint();
        check_->SetPressed(Inside(check_->GetBounds(), point_));
        return IsMouseButtonDown();
    }
    void End(cTrackContext&) override {
        check_->SetPressed(false);
        const std::uint32_t r = Inside(check_->GetBounds(), point_) ? check_->ReleasedOnBox() : 0;
        // This writes into the variable passed to Click, so that variable must stay valid until
        // tracking ends.
        if (result_) *result_ = r;
    }
    cFlowEngine* Engine() const override { return check_->GetOwner(); }

  private:
    cCheckElement* check_;
    cShortPoint point_;
    std::uint32_t* result_;
};

// A button pressed in preview: followed to its release, nothing more.
class cButtonPressTracker : public cTracker {
  public:
    explicit cButtonPressTracker(cFlowEngine* engine) : engine_(engine) {}
    bool Step(cTrackContext&, bool) override { return IsMouseButtonDown(); }
    void End(cTrackContext&) override {}
    cFlowEngine* Engine() const override { return engine_; }

  private:
    cFlowEngine* engine_;
};

} // namespace

bool cCheckElement::IsOverHandle(cShortPoint point, bool flag) {
    if (cEmbeddedElement::IsOverHandle(point, flag)) return true;
    return IsHilited() && Inside(GetBounds(), point);
}

void cCheckElement::SetPressed(bool pressed) {
    // Step calls this over and over; the test limits redrawing to the moments the mouse crosses
    // the edge of the box.
    if ((pressed_ != 0) == pressed) return;
    pressed_ = pressed ? 1 : 0;
    Invalidate(nullptr);
}

std::uint32_t cCheckElement::ReleasedOnBox() {
    if (IsRadio()) {
        // A checked radio button stays checked; the page view still clears
        // the others of its NAME.
        if (checked_) Invalidate(nullptr);
        SetChecked(true, true);
        return kClickRadioSet;
    }
    SetChecked(!checked_, true);
    return kClickFieldChanged;
}

bool cCheckElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                          cTrackContext* context, std::uint32_t* result) {
    if (result) *result = 0;
    const bool taken = cEmbeddedElement::Click(point, modifiers, clickCount, context, result);
    // The second press of a double click stops here, so a double click changes the box once.
    if (taken || clickCount > 1 || (modifiers & (kControlKey | kAltKey))) return taken;
    if (!Inside(GetBounds(), point)) return false;
    if (!context || !IsMouseButtonDown()) {
        // Nothing to follow: the press is its own release.
        const std::uint32_t r = ReleasedOnBox();
        if (result) *result = r;
        return true;
    }
    context->BeginTracking(std::make_unique<cCheckPressTracker>(this, point, result));
    return true;
}

bool cButtonElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                           cTrackContext* context, std::uint32_t* result) {
    // While editing, the button acts as a text field, so its label can be selected and changed.
    if (!IsPreviewMode()) return cTextFieldElement::Click(point, modifiers, clickCount, context, result);
    if (result) *result = 0;
    if (context && IsMouseButtonDown())
        context->BeginTracking(std::make_unique<cButtonPressTracker>(GetOwner()));
    return true;
}
