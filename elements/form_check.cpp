// Check boxes and radio buttons.
#include <new>

#include "elements/form_fields.h"
#include "elements/tag_holders.h"
#include "engine/engine_globals.h"
#include "toolbox/memory.h"

cCheckElement::cCheckElement(cFlowEngine* owner) : cEmbeddedElement(owner) { SetAlignment(0); }

cRunObject* cCheckElement::Clone() const { return CloneOf(*this); }

ResultCode cCheckElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* check = dynamic_cast<const cCheckElement*>(&other);
    if (!check) return kParamErr;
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
    return cEmbeddedElement::GetFlags() | kRunSelectableWhole | kRunFormField |
           (IsPreviewMode() ? kRunLive : kRunActivateOnly);
}

ResultCode cCheckElement::SetFromAttrs(cInputAttrs& attrs) {
    kind_ = attrs.fieldType == kFieldCheckbox ? 1 : 2;
    if (const ResultCode r = name_.Set(attrs.name.text, attrs.name.length); r != kNoErr) return r;
    if (const ResultCode r = SetValue(attrs.value.text, attrs.value.length); r != kNoErr) return r;
    SetChecked(attrs.checked != 0, false);
    TakeExtraAttrs(&attrs);
    return kNoErr;
}

void cCheckElement::GetAttrs(cInputAttrs& attrs) const {
    attrs.fieldType = IsRadio() ? kFieldRadio : kFieldCheckbox;
    if (!name_.IsEmpty()) attrs.name.Set(name_.Bytes(), name_.Length());
    if (!value_.IsEmpty()) attrs.value.Set(value_.Bytes(), value_.Length());
    attrs.checked = checked_;
}

void cCheckElement::SetChecked(bool checked, bool redraw) {
    if ((checked_ != 0) == checked) return;
    checked_ = checked ? 1 : 0;
    if (redraw) Invalidate(nullptr);
}
