/*
 * Keeps the width, height and spacing of an embedded element and carries them to and from change
 * records and tag properties. A width or height of -1 means none was given and the natural size
 * applies, until an interactive resize turns it into a number. The default horizontal spacing
 * depends on the alignment, 3 when floating and 0 otherwise, so a change of alignment can move it
 * too. The records made here hold the present values, and ApplyChange puts them back.
 */
#include "elements/sized_element.h"

#include <new>

#include "toolbox/memory.h"

namespace {
bool IsFloatAlignment(std::int32_t alignment) {
    return alignment == kAlignFloatLeft || alignment == kAlignFloatRight;
}
} // namespace

cRunObject* FinishClone(const cEmbeddedElement& source, cEmbeddedElement* fresh) {
    if (!fresh) return nullptr;
    if (fresh->CopyFrom(source) != kNoErr) {
        fresh->Release();
        return nullptr;
    }
    fresh->SetOwner(source.GetOwner());
    return fresh;
}

ResultCode cSizedElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    if (const ResultCode r = cEmbeddedElement::CopyFrom(other); r != kNoErr) return r;
    // An element of another kind has no sizes to give: the four fields keep their values and the
    // copy still succeeds.
    if (const auto* sized = dynamic_cast<const cSizedElement*>(&other)) {
        width_ = sized->width_;
        height_ = sized->height_;
        hspace_ = sized->hspace_;
        vspace_ = sized->vspace_;
    }
    return kNoErr;
}

void cSizedElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    *height = HeightInUse() + 2 * vspace_;
    *width = WidthInUse() + 2 * hspace_;
}

void cSizedElement::TakeSizeRecord(const cSizeChangeRecord& record) {
    width_ = record.width;
    height_ = record.height;
    hspace_ = record.hspace;
    vspace_ = record.vspace;
}

ResultCode cSizedElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind == kChangeAlignment) {
        if (const auto* byteRecord = dynamic_cast<const cByteChangeRecord*>(&record)) {
            const std::int32_t next =
                byteRecord->value == 255 ? std::int32_t{kAlignBottom} : byteRecord->value;
            // Both states are needed before the base class takes the record, while IsFloating
            // still answers for the old alignment. Spacing at its default follows the change, 0 to
            // 3 or 3 to 0; an hspace of 5 stays.
            const bool wasFloating = IsFloating();
            const bool willFloat = IsFloatAlignment(next);
            if (wasFloating && !willFloat && hspace_ == 3) hspace_ = 0;
            if (!wasFloating && willFloat && hspace_ == 0) hspace_ = 3;
        }
        return cEmbeddedElement::ApplyChange(record);
    }
    const auto* sizeRecord = dynamic_cast<const cSizeChangeRecord*>(&record);
    if (!sizeRecord) return kNoErr;
    // MakeResizeRecord leaves both spacings in its record at -1, so a resize may take only the two
    // sizes from it.
    if (record.kind == kChangeResize) {
        width_ = sizeRecord->width;
        height_ = sizeRecord->height;
    } else {
        TakeSizeRecord(*sizeRecord);
    }
    return kNoErr;
}

cChangeRecord* cSizedElement::MakeResizeRecord() const {
    if (!AllocationAllowed()) return nullptr;
    auto* record = new (std::nothrow) cSizeChangeRecord(kChangeResize);
    if (!record) return nullptr;
    record->width = width_;
    record->height = height_;
    return record;
}

cChangeRecord* cSizedElement::GetChangeRecord(FourCC kind) const {
    if (kind == kChangeResize) return MakeResizeRecord();
    if (kind == kChangeAlignment) {
        if (!AllocationAllowed()) return nullptr;
        return new (std::nothrow) cByteChangeRecord(kChangeAlignment, 0, GetAlignment());
    }
    return nullptr;
}

void cSizedElement::GetMinimumRect(cShortRect* bounds, cShortRect* minimum) const {
    *bounds = GetBounds();
    minimum->top = bounds->top;
    minimum->left = bounds->left;
    minimum->right = static_cast<std::int16_t>(minimum->left + 2 * hspace_ + 4);
    minimum->bottom = static_cast<std::int16_t>(minimum->top + 2 * vspace_ + 4);
}

bool cSizedElement::ResizeBy(std::int32_t widthDelta, std::int32_t heightDelta) {
    if (widthDelta != 0) {
        // The delta needs a real size to start from: -1 with a natural width of 75 and a delta of
        // 10 gives 85. A side with delta 0 stays on its natural size.
        if (width_ < 0) width_ = GetNaturalWidth();
        width_ += widthDelta;
    }
    if (heightDelta != 0) {
        if (height_ < 0) height_ = GetNaturalHeight();
        height_ += heightDelta;
    }
    return true;
}

void cSizedElement::SetProperties(const cSizeProps& props) {
    // The alignment goes first because the hspace default further down asks IsFloating.
    if (props.alignment != -1) SetAlignment(static_cast<std::uint8_t>(props.alignment));
    if (props.width != -1 || props.height != -1) {
        // One side given alone serves for both: width 100 without a height makes 100 by 100.
        width_ = props.width != -1 ? props.width : props.height;
        height_ = props.height != -1 ? props.height : props.width;
    }
    if (props.hspace != -1)
        hspace_ = props.hspace;
    else if (IsFloating())
        hspace_ = 3;
    if (props.vspace != -1) vspace_ = props.vspace;
}

void cSizedElement::GetProperties(cSizeProps* props) const {
    props->alignment = GetAlignment();
    if (width_ > 0) props->width = width_;
    if (height_ > 0) props->height = height_;
    // A spacing at its default is not reported, so `props` must come in with its fields at -1.
    if (hspace_ != (IsFloating() ? 3 : 0)) props->hspace = hspace_;
    if (vspace_ != 0) props->vspace = vspace_;
}
