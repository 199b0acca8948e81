#include "engine/embedded_element.h"

#include "engine/timed_object_list.h"

ResultCode cEmbeddedElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const ResultCode r = cRunObject::CopyFrom(other);
    if (r != kNoErr) return r;
    if (const auto* element = dynamic_cast<const cEmbeddedElement*>(&other)) alignment_ = element->alignment_;
    placement_ = {};
    return kNoErr;
}

ResultCode cEmbeddedElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind == kChangeAlignment) {
        if (const auto* byteRecord = dynamic_cast<const cByteChangeRecord*>(&record)) {
            alignment_ = byteRecord->value == 255 ? std::uint8_t{kAlignBottom} : byteRecord->value;
            placement_ = {};
        }
    }
    return kNoErr;
}

cEmbeddedElement::~cEmbeddedElement() {
    if (cTimedObjectList* list = GetTimedObjectList()) list->Unregister(this, true);
}
