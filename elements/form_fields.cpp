// The text-field base, text inputs, text areas and push buttons.
#include "elements/form_fields.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "elements/tag_holders.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "toolbox/font_set.h"
#include "toolbox/input.h"
#include "toolbox/memory.h"

// ---------------------------------------------------------------- cFieldText

ResultCode cFieldText::Set(const char* text, std::int32_t length) {
    // Handing the text its own block, or null while it is empty, changes nothing.
    if (text == bytes_) return kNoErr;
    // Null text or a length of 0 or less empties the field and counts as success.
    if (!text || length <= 0) {
        Free();
        return kNoErr;
    }
    // The copy is made before the old block is freed, so a lack of memory leaves the former text
    // in place. No terminator is stored: length_ alone marks the end.
    auto* copy = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length)));
    if (!copy) return kMemFullErr;
    std::memcpy(copy, text, static_cast<std::size_t>(length));
    Free();
    bytes_ = copy;
    length_ = length;
    return kNoErr;
}

void cFieldText::Free() {
    // Pointer and length are cleared along with the block, so a second call does no harm.
    if (bytes_) FreeSizedBlock(bytes_);
    bytes_ = nullptr;
    length_ = 0;
}

// ---------------------------------------------------------------- text fields

namespace {
std::int32_t WidestLine(const cFlowEngine& engine) {
    // The widest line is cached by the line table, which is why it is not const.
    return const_cast<cFlowEngine&>(engine).Lines().GetWidestLine();
}
} // namespace

cFlowEngine* cTextFieldElement::ValueEngine() const {
    // The engine is made on first use, even from a const method. If making it fails, Nested()
    // stays null, callers have to test for that, and the next call tries again.
    auto* self = const_cast<cTextFieldElement*>(this);
    if (!Nested()) self->SetNested(self->CreateNestedEngine());
    return Nested();
}

// There is one value per field, so the index is ignored. Unlike Nested(), this creates the engine
// when there is none.
cFlowEngine* cTextFieldElement::GetNestedEngine(std::int32_t) const { return ValueEngine(); }

cFlowEngine* cTextFieldElement::CreateNestedEngine() {
    cFlowEngine* engine = cFlowHostElement::CreateNestedEngine();
    if (!engine) return nullptr;
    // A field's value never wraps: its lines are as wide as they run.
    engine->Lines().SetWrap(true);
    // GetFlags is virtual, and its answer is read once, when the engine is made. Whatever it
    // depends on, such as hidden_ in an input, must be set before the value is first asked for.
    engine->Selection().SetFlag1((GetFlags() & kRunFieldVariantB) != 0);
    return engine;
}

ResultCode cTextFieldElement::SetValueText(const char* text, std::int32_t length) {
    // Comes before the test for empty text, so a field without a value still gets its engine.
    cFlowEngine* engine = ValueEngine();
    if (!engine) return kMemFullErr;
    if (!text || length <= 0) return kNoErr;
    cDataRef data;
    data.SetBuffer(text, length);
    // Holds back the view's updates during the insertion; they resume whether or not it succeeds.
    engine->View()->SuspendUpdates();
    // The range 0 to 0 replaces nothing, so the text goes in ahead of any already there: setting
    // "ab" and then "cd" gives "cdab". The attribute readers call this once.
    const ResultCode r = engine->Replace(cTextRange(0, 0), cInsertSpec(data, nullptr, nullptr));
    engine->View()->ResumeUpdates();
    return r;
}

ResultCode cTextFieldElement::GetValueText(char** block, std::int32_t* length) const {
    *block = nullptr;
    *length = 0;
    // Uses Nested(), so reading a value never creates an engine. An empty value gives a null block
    // with kNoErr, so null alone is no sign of failure.
    const cFlowEngine* engine = Nested();
    if (!engine || engine->Text().Length() == 0) return kNoErr;
    const auto n = static_cast<std::int32_t>(engine->Text().Length());
    // The block passes to the caller, who has to free it. It has no terminator; the length says
    // where it ends.
    auto* copy = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(n)));
    if (!copy) return kMemFullErr;
    std::memcpy(copy, engine->Text().Bytes(), static_cast<std::size_t>(n));
    *block = copy;
    *length = n;
    return kNoErr;
}

ResultCode cTextFieldElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* field = dynamic_cast<const cTextFieldElement*>(&other);
    if (!field) return kParamErr;
    if (const ResultCode r = cEmbeddedElement::CopyFrom(other); r != kNoErr) return r;
    cFlowEngine* old = Nested();
    // The old engine is detached before it is deleted, so the field never points at a dead one. If
    // the cloning below fails, the field is left with no engine.
    SetNested(nullptr);
    delete old;
    if (field->Nested()) {
        cFlowEngine* copy = CloneNestedEngine(field->Nested(), true);
        if (!copy) return kMemFullErr;
        SetNested(copy);
    }
    return name_.CopyFrom(field->name_);
}

void cTextFieldElement::GetCharCell(std::int32_t* height, std::int32_t* width) const {
    cFontMetrics m;
    if (gFontSetTable) gFontSetTable->GetMetrics(GetNestedBlockKind(), 0, 0, 0, &m);
    *height = m.ascent + m.descent + m.leading;
    *width = m.average;
    // The fallback is more than cosmetic: ResizeBy divides by these numbers, so neither may be 0
    // or less.
    if (*height <= 0) *height = 16;
    if (*width <= 0) *width = 8;
}

void cTextFieldElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    const std::int32_t frame = 2 * GetFieldFrameWidth();
    cShortRect margins;
    GetNestedViewOffset(&margins);
    std::int32_t h = 0, w = 0;
    if (const cFlowEngine* engine = Nested()) {
        const cLineHeightTable& metrics = engine->View()->Metrics();
        metrics.GetLimits(&h, &w);
        // A set limit is used as it is; with none, the height is measured from the lines.
        if (h <= 0 || h >= cLineHeightTable::kUnlimitedHeight) h = metrics.TotalHeight();
        // As wide as the widest line of the value (a line's rect spans the
        // wrap width, not its text).
        if (w <= 0 || w >= cLineTable::kNoWrapWidth) w = WidestLine(*engine) + 1;
    }
    // With no engine or no lines, the field takes the size of one character cell, so it never
    // shrinks to its frame.
    if (h <= 0) GetCharCell(&h, &w);
    // Keeps both sizes within 16-bit coordinates. With a height of 16, margins of 2 and a frame of
    // 2, the result is 16 + 4 + 4 = 24.
    const std::int32_t limit = 32000;
    *height = std::min(h + margins.top + margins.bottom + frame, limit);
    *width = std::min(w + margins.left + margins.right + frame, limit);
}

bool cTextFieldElement::SyncLineCount() {
    cFlowEngine* engine = Nested();
    if (!engine) return false;
    cLineHeightTable& metrics = engine->View()->Metrics();
    const std::int32_t widest = WidestLine(*engine);
    const std::int32_t height = metrics.TotalHeight();
    std::int32_t oldHeight = 0, oldWidth = 0;
    metrics.GetLimits(&oldHeight, &oldWidth);
    // A height of 0 stands for unlimited in the table.
    const std::int32_t wanted = height > 0 ? height : cLineHeightTable::kUnlimitedHeight;
    // Reports a change only when there is one, so typing that alters neither height nor widest
    // line costs no new layout. A widest line of 120 is stored as 121, the same extra pixel
    // GetContentSize adds.
    if (oldHeight == wanted && oldWidth == widest + 1) return false;
    static_cast<void>(metrics.SetLimits(height, widest + 1));
    return true;
}

bool cTextFieldElement::NestedChanged(cFlowEngine*) {
    // Only fields with the variant A flag follow the size of their value. The flag is tested
    // first, so for the others the limits are left alone.
    if (!(GetFlags() & kRunFieldVariantA) || !SyncLineCount()) return false;
    RecalcOwnLine();
    return true;
}

// ---------------------------------------------------------------- text inputs

bool cInputElement::NestedChanged(cFlowEngine* engine) {
    // In cInputElement::GetFlags only a hidden input has the variant A flag; a visible one keeps
    // its size while its value grows and stops here.
    if (!cTextFieldElement::NestedChanged(engine)) return false;
    ShowNestedSelection(engine);
    return true;
}

void cInputElement::ShowNestedSelection(cFlowEngine* engine) {
    // The host element brings the field itself into view first; then the value is scrolled inside
    // the field.
    cFlowHostElement::ShowNestedSelection(engine);
    cFlowEngine* value = Nested();
    if (!value || IsEmptyOrHidden()) return;
    std::int32_t dv = 0, dh = 0;
    // False means there is nothing to scroll.
    if (!value->ScrollToShow(value->View()->GetViewRect(), true, &dv, &dh)) return;
    cLongPoint delta{dv, dh};
    static_cast<void>(value->View()->ScrollBy(&delta));
}

bool cInputElement::AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) {
    if (cTextFieldElement::AdjustCursor(point, modifiers, entered)) return true;
    const cShortRect& b = GetBounds();
    // Only preview shows the edit cursor over the whole box, margins and frame included.
    if (!IsPreviewMode() || point.v < b.top || point.v >= b.bottom || point.h < b.left || point.h >= b.right)
        return false;
    SetEditCursor();
    return true;
}

void cInputElement::GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) {
    cTextFieldElement::GetMinimumRect(state, bounds, smallest);
    cShortRect margins;
    GetNestedViewOffset(&margins);
    std::int32_t height = 0, width = 0;
    GetCharCell(&height, &width);
    // The height of a one-line input is fixed, so the smallest rect keeps the present bottom and
    // only the width can shrink.
    smallest->bottom = bounds->bottom;
    // Leaves room for one character: with margins of 2 and a character width of 8, right is left +
    // 12. The sum is made in 64 bits and then clamped, so it cannot wrap.
    smallest->right = ClampTo16Bit(static_cast<std::int64_t>(smallest->left) + margins.left +
                                   margins.right + width);
}

// The third argument, the change in height, is ignored; cTextAreaElement::ResizeBy handles it for
// areas.
bool cInputElement::ResizeBy(void*, std::int32_t dh, std::int32_t) {
    if (dh == 0) return false;
    std::int32_t height = 0, width = 0;
    GetCharCell(&height, &width);
    const std::int64_t shown = static_cast<std::int64_t>(size_) * width;
    // The width snaps to whole characters, rounding down: size_ 20 at width 8 is 160, and dh 20
    // gives 180 / 8 = 22. A drag far to the left stops at 1.
    ApplySize(static_cast<std::int32_t>(
        std::clamp<std::int64_t>((shown + dh) / width, 1, 0x7FFFFFFF)));
    return true;
}


cInputElement::cInputElement(cFlowEngine* owner) : cTextFieldElement(owner) { SetAlignment(0); }

cRunObject* cInputElement::Clone() const { return CloneOf(*this); }

ResultCode cInputElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* input = dynamic_cast<const cInputElement*>(&other);
    if (!input) return kParamErr;
    // The result is kept and not acted on yet, so the plain fields below are copied even when the
    // base copy fails; the error is still returned.
    const ResultCode r = cTextFieldElement::CopyFrom(other);
    size_ = input->size_;
    password_ = input->password_;
    hidden_ = input->hidden_;
    maxLength_ = input->maxLength_;
    SetAlignment(0);
    return r;
}

std::uint32_t cInputElement::GetFlags() const {
    const std::uint32_t base = cFlowHostElement::GetFlags() | kRunFormField | kRunFieldVariantA;
    if (hidden_) return base | kRunInvisibleMarker;
    // A visible input trades variant A for B: its width comes from size_, not from its value, and
    // it can be dragged wider.
    return (base & ~kRunFieldVariantA) | kRunFieldVariantB | kRunSelectableWhole |
           kRunResizeAcross;
}

ResultCode cInputElement::SetFromAttrs(cInputAttrs& attrs) {
    // A size or length of -1 means not given, and the present setting stays.
    if (attrs.size != -1) SetSize(attrs.size);
    if (attrs.maxLength != -1) SetMaxLength(attrs.maxLength);
    password_ = attrs.fieldType == kFieldPassword ? 1 : 0;
    // Must precede SetValueText, which creates the engine and through it reads GetFlags, where
    // hidden_ decides the variant.
    hidden_ = attrs.fieldType == kFieldHidden ? 1 : 0;
    if (const ResultCode r = SetName(attrs.name.text, attrs.name.length); r != kNoErr) return r;
    if (const ResultCode r = SetValueText(attrs.value.text, attrs.value.length); r != kNoErr)
        return r;
    TakeExtraAttrs(&attrs);
    return kNoErr;
}

ResultCode cInputElement::GetAttrs(cInputAttrs& attrs, char** valueBlock) const {
    if (hidden_) {
        attrs.fieldType = kFieldHidden;
    } else {
        attrs.fieldType = password_ ? kFieldPassword : kFieldText;
        attrs.size = size_;
        // No limit is written as no attribute at all.
        if (maxLength_ > 0) attrs.maxLength = maxLength_;
    }
    if (!name_.IsEmpty()) attrs.name.Set(name_.Bytes(), name_.Length());
    std::int32_t length = 0;
    // The value's block goes to the caller, who should free it once attrs is no longer in use.
    // When the value is empty or memory runs out it is null, and attrs.value stays as it was.
    const ResultCode r = GetValueText(valueBlock, &length);
    if (*valueBlock) attrs.value.Set(*valueBlock, length);
    return r;
}

void cInputElement::GetNestedExtent(std::int32_t* height, std::int32_t* width) const {
    // A visible input with size_ 20 and a character width of 8 comes to a width of 160.
    GetCharCell(height, width);
    // A hidden field is as wide as its value.
    *width = hidden_ ? 0 : *width * size_;
}

// ---------------------------------------------------------------- text areas

void cTextAreaElement::GetNestedExtent(std::int32_t* height, std::int32_t* width) const {
    cInputElement::GetNestedExtent(height, width);
    *height = 0;
}

void cTextAreaElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    std::int32_t lineHeight = 0, charWidth = 0;
    GetCharCell(&lineHeight, &charWidth);
    cShortRect margins;
    GetNestedViewOffset(&margins);
    // With 4 rows of 16, margins of 2 and a frame of 2, the height is 64 + 4 + 16 + 4 = 88. The 16
    // is the bar strip that GetInnerRect takes off again.
    const std::int32_t frame = 2 * GetFieldFrameWidth();
    *height = std::min(rows_ * lineHeight + margins.top + margins.bottom + 16 + frame, 32000);
    *width = std::min(size_ * charWidth + margins.left + margins.right + 16 + frame, 32000);
}

cTextAreaElement::cTextAreaElement(cFlowEngine* owner)
    : cInputElement(owner), bars_(std::make_unique<cFieldScrollBars>(this, true)) {
    // The default of 35 columns holds when no column count is given, since SetFromAttrs skips -1.
    size_ = 35;
}

void cTextAreaElement::GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) {
    cInputElement::GetMinimumRect(state, bounds, smallest);
    cShortRect margins;
    GetNestedViewOffset(&margins);
    std::int32_t height = 0, width = 0;
    GetCharCell(&height, &width);
    // Replaces the fixed bottom set by the input's version, because an area can also be made
    // lower, down to one line.
    smallest->bottom = ClampTo16Bit(static_cast<std::int64_t>(smallest->top) + margins.top +
                                    margins.bottom + height);
}

bool cTextAreaElement::ResizeBy(void* state, std::int32_t dh, std::int32_t dv) {
    const bool across = cInputElement::ResizeBy(state, dh, dv);
    std::int32_t height = 0, width = 0;
    // Names the input's version on purpose: the area's own gives a height of 0, and no row could
    // be worked out from that.
    cInputElement::GetNestedExtent(&height, &width);
    if (dv == 0 || height == 0) return across;
    const std::int64_t shown = static_cast<std::int64_t>(rows_) * height;
    // Rows snap as columns do: 4 rows of 16 are 64, and dv 20 gives 84 / 16 = 5. At least one row
    // remains.
    SetRows(static_cast<std::int32_t>(std::clamp<std::int64_t>((shown + dv) / height, 1, 0x7FFFFFFF)));
    return true;
}

cRunObject* cTextAreaElement::Clone() const { return CloneOf(*this); }

ResultCode cTextAreaElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* area = dynamic_cast<const cTextAreaElement*>(&other);
    if (!area) return kParamErr;
    const ResultCode r = cInputElement::CopyFrom(other);
    // The scroll bars are not copied; they belong to one area, and the constructor makes a set for
    // each.
    rows_ = area->rows_;
    return r;
}

ResultCode cTextAreaElement::SetFromAttrs(cTextAreaAttrs& attrs) {
    if (attrs.rows != -1) SetRows(attrs.rows);
    if (attrs.cols != -1) SetSize(attrs.cols);
    if (attrs.name.IsGiven() && attrs.name.length > 0)
        if (const ResultCode r = SetName(attrs.name.text, attrs.name.length); r != kNoErr) return r;
    TakeExtraAttrs(&attrs);
    // The text carries no length of its own; it is the size of its block, and a null block counts
    // as 0.
    const auto n = attrs.text ? static_cast<std::int32_t>(SizedBlockSize(attrs.text)) : 0;
    if (n > 0) return SetValueText(attrs.text, n);
    // With no text SetValueText is not reached, so the engine is made here.
    return ValueEngine() ? kNoErr : kMemFullErr;
}

ResultCode cTextAreaElement::GetAttrs(cTextAreaAttrs& attrs) const {
    attrs.rows = rows_;
    attrs.cols = size_;
    if (!name_.IsEmpty()) attrs.name.Set(name_.Bytes(), name_.Length());
    std::int32_t length = 0;
    char* block = nullptr;
    const ResultCode r = GetValueText(&block, &length);
    // The block passes to the caller through attrs and is null for an empty area.
    attrs.text = block;
    return r;
}

// ---------------------------------------------------------------- buttons

cButtonElement::cButtonElement(cFlowEngine* owner) : cTextFieldElement(owner) { SetAlignment(0); }

cRunObject* cButtonElement::Clone() const { return CloneOf(*this); }

ResultCode cButtonElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* button = dynamic_cast<const cButtonElement*>(&other);
    if (!button) return kParamErr;
    const ResultCode r = cTextFieldElement::CopyFrom(other);
    submit_ = button->submit_;
    SetAlignment(0);
    return r;
}

std::uint32_t cButtonElement::GetFlags() const {
    // Variant A makes a button grow and shrink with its label.
    return cFlowHostElement::GetFlags() | kRunFormField | kRunFieldVariantA;
}

ResultCode cButtonElement::SetFromAttrs(cInputAttrs& attrs) {
    // Any type but submit becomes a reset button; MakeInputField sends only those two here.
    submit_ = attrs.fieldType == kFieldSubmit ? 1 : 0;
    if (const ResultCode r = SetName(attrs.name.text, attrs.name.length); r != kNoErr) return r;
    if (const ResultCode r = SetValueText(attrs.value.text, attrs.value.length); r != kNoErr)
        return r;
    TakeExtraAttrs(&attrs);
    return kNoErr;
}

ResultCode cButtonElement::GetAttrs(cInputAttrs& attrs, char** valueBlock) const {
    attrs.fieldType = submit_ ? kFieldSubmit : kFieldReset;
    if (!name_.IsEmpty()) attrs.name.Set(name_.Bytes(), name_.Length());
    std::int32_t length = 0;
    const ResultCode r = GetValueText(valueBlock, &length);
    if (*valueBlock) attrs.value.Set(*valueBlock, length);
    return r;
}

// ---------------------------------------------------------------- construction

cEmbeddedElement* MakeInputField(cInputAttrs& attrs, cFlowEngine* owner, ResultCode* result) {
    *result = kNoErr;
    // Null can come back with kNoErr: here, when an allocation fails, and for an unknown type.
    // Callers therefore have to test the pointer as well as the result.
    if (!AllocationAllowed()) return nullptr;
    cEmbeddedElement* element = nullptr;
    switch (attrs.fieldType) {
    case kFieldCheckbox:
    case kFieldRadio: {
        auto* check = new (std::nothrow) cCheckElement(owner);
        if (check) *result = check->SetFromAttrs(attrs);
        element = check;
        break;
    }
    case kFieldText:
    case kFieldHidden:
    case kFieldPassword: {
        auto* input = new (std::nothrow) cInputElement(owner);
        if (input) *result = input->SetFromAttrs(attrs);
        element = input;
        break;
    }
    case kFieldSubmit:
    case kFieldReset: {
        auto* button = new (std::nothrow) cButtonElement(owner);
        if (button) *result = button->SetFromAttrs(attrs);
        element = button;
        break;
    }
    default:
        return nullptr;
    }
    if (element && *result != kNoErr) {
        // Releases the half-built element; the error stays in result for the caller. On success
        // the caller receives the new element.
        element->Release();
        return nullptr;
    }
    return element;
}
