/*
 * Keeps the reference count and owned attribute list of run objects, and settles what change
 * records free. Copying and taking attributes both go through SetExtraAttrs, which deletes the old
 * list. An object starts with one reference; the Release that finds one left destroys it.
 */
#include "engine/run_object.h"

#include "engine/text_style.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"

cRunObject* cRunObject::AddRef() {
    ++refCount_;
    return this;
}

ResultCode cRunObject::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    // The copy is completed before the old list is touched, so a failure leaves this object
    // unchanged. A source without attributes clears them here.
    cAttrList* copy = nullptr;
    if (other.extraAttrs_) {
        if (!AllocationAllowed()) return kMemFullErr;
        copy = new cAttrList;
        const ResultCode r = other.extraAttrs_->CopyFrom(*copy);
        if (r != kNoErr) {
            delete copy;
            return r;
        }
    }
    SetExtraAttrs(copy);
    return kNoErr;
}

void cRunObject::TakeExtraAttrs(cExtraAttrSource* holder) {
    if (holder) SetExtraAttrs(holder->DetachExtraAttrs());
}

void cRunObject::SetExtraAttrs(cAttrList* list) {
    // Without this test, setting the list already held would delete it and keep a dangling
    // pointer.
    if (list == extraAttrs_) return;
    delete extraAttrs_;
    extraAttrs_ = list;
}

cRunObject::~cRunObject() { delete extraAttrs_; }

void cRunObject::Release() {
    if (refCount_ <= 1) {
        delete this;
        return;
    }
    --refCount_;
}

cUrlChangeRecord::cUrlChangeRecord(cLinkRef* link, bool owned)
    : cChangeRecord(kChangeLink, 0), link(link), owned(owned ? 1 : 0) {}

cUrlChangeRecord::~cUrlChangeRecord() {
    // A link that is not owned stays the caller's to free.
    if (owned && link) {
        link->Clear();
        delete link;
    }
}

cStyleChangeRecord::cStyleChangeRecord(FourCC kind, std::uint32_t flags)
    : cChangeRecord(kind, flags), style(new cTextStyle) {}

// Drops only the record's own reference to the style.
cStyleChangeRecord::~cStyleChangeRecord() { style->Release(); }

bool IsStyleChangeKind(FourCC kind) {
    return kind == kChangeFace || kind == kChangeSize || kind == kChangeColor || kind == kChangeScript;
}
