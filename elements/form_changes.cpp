// The change records of the form fields: made from a field's state, applied
// to a field (by Undo, and by the property dialogs).
#include <new>

#include "elements/form_fields.h"
#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "toolbox/memory.h"

namespace {

// A record of the kind carrying a bare field of the class T that `fill`
// sets up; null when memory runs out.
template <class T, class Fill> cChangeRecord* MakeFieldRecord(FourCC kind, Fill fill) {
    // Asked again before the second allocation below, since filling the field may itself have used
    // memory.
    if (!AllocationAllowed()) return nullptr;
    // The field has no owner: it serves only to carry values and is never part of a page.
    auto* field = new (std::nothrow) T(nullptr);
    if (!field) return nullptr;
    // Until a record exists the field belongs to this function, so each failure path releases it;
    // afterwards the record holds it.
    if (fill(*field) != kNoErr || !AllocationAllowed()) {
        field->Release();
        return nullptr;
    }
    auto* record = new (std::nothrow) cFieldChangeRecord(kind, field);
    if (!record) field->Release();
    return record;
}

// Null when the record is of another class or carries a field that is no T. The ApplyChange
// methods take that as nothing to do and return kNoErr.
template <class T> const T* CarriedField(const cChangeRecord& record) {
    const auto* r = dynamic_cast<const cFieldChangeRecord*>(&record);
    return r ? dynamic_cast<const T*>(r->field) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- inputs

void cInputElement::ApplySize(std::int32_t size) {
    // The size is set before GetNestedExtent is asked, so the limits follow the new size. Without
    // a nested engine storing it is enough, as CreateNestedEngine asks for the extent when it
    // makes one.
    SetSize(size);
    cFlowEngine* engine = Nested();
    if (!engine) return;
    std::int32_t height = 0, width = 0;
    GetNestedExtent(&height, &width);
    engine->View()->Metrics().SetLimits(height, width);
}

cChangeRecord* cInputElement::GetChangeRecord(const cChangeRecord& kind) {
    // Kind 0 asks for the field's own kind of record, so callers need not know which field they
    // hold.
    if (kind.kind != kInputKind && kind.kind != 0) return cEmbeddedElement::GetChangeRecord(kind);
    return MakeFieldRecord<cInputElement>(kInputKind, [this](cInputElement& field) {
        field.size_ = size_;
        field.password_ = password_;
        field.hidden_ = hidden_;
        field.maxLength_ = maxLength_;
        // Copying the name is the one step here that can fail, and its result decides whether a
        // record is made.
        return field.name_.CopyFrom(name_);
    });
}

ResultCode cInputElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind != kInputKind) return cEmbeddedElement::ApplyChange(record);
    const auto* field = CarriedField<cInputElement>(record);
    if (!field) return kNoErr;
    // The name goes first because it can fail: on an error the size, flags and maximum length are
    // still the old ones.
    if (const ResultCode r = name_.CopyFrom(field->name_); r != kNoErr) return r;
    maxLength_ = field->maxLength_;
    password_ = field->password_;
    hidden_ = field->hidden_;
    ApplySize(field->size_);
    return kNoErr;
}

cChangeRecord* cTextAreaElement::GetChangeRecord(const cChangeRecord& kind) {
    // Kind 0 gives a text area record here. Asked for kInputKind, the base class makes a plain
    // input record instead, which ApplyChange below likewise hands to the base.
    if (kind.kind != kTextAreaKind && kind.kind != 0) return cInputElement::GetChangeRecord(kind);
    return MakeFieldRecord<cTextAreaElement>(kTextAreaKind, [this](cTextAreaElement& field) {
        field.size_ = size_;
        field.rows_ = rows_;
        return field.name_.CopyFrom(name_);
    });
}

ResultCode cTextAreaElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind != kTextAreaKind) return cInputElement::ApplyChange(record);
    const auto* field = CarriedField<cTextAreaElement>(record);
    if (!field) return kNoErr;
    if (const ResultCode r = name_.CopyFrom(field->name_); r != kNoErr) return r;
    // The rows are set before ApplySize, so the extent it reads and passes to the nested view is
    // taken with both new values in place.
    SetRows(field->rows_);
    ApplySize(field->size_);
    return kNoErr;
}

// ---------------------------------------------------------------- buttons and checks

cChangeRecord* cButtonElement::GetChangeRecord(const cChangeRecord& kind) {
    // Kind 0 is not taken here, unlike for inputs and selects; it goes to the base class.
    if (kind.kind != kButtonKind) return cEmbeddedElement::GetChangeRecord(kind);
    return MakeFieldRecord<cButtonElement>(
        kButtonKind, [this](cButtonElement& field) { return field.name_.CopyFrom(name_); });
}

ResultCode cButtonElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind != kButtonKind) return cEmbeddedElement::ApplyChange(record);
    // A button's record carries its name alone, so applying one changes nothing else.
    const auto* field = CarriedField<cButtonElement>(record);
    return field ? name_.CopyFrom(field->name_) : kNoErr;
}

cChangeRecord* cCheckElement::GetChangeRecord(const cChangeRecord& kind) {
    if (kind.kind != kCheckKind) return cEmbeddedElement::GetChangeRecord(kind);
    // Name and value are all that is carried; other state of the element is not recorded and not
    // touched by ApplyChange.
    return MakeFieldRecord<cCheckElement>(kCheckKind, [this](cCheckElement& field) {
        if (const ResultCode r = field.name_.CopyFrom(name_); r != kNoErr) return r;
        return field.value_.CopyFrom(value_);
    });
}

ResultCode cCheckElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind != kCheckKind) return cEmbeddedElement::ApplyChange(record);
    const auto* field = CarriedField<cCheckElement>(record);
    if (!field) return kNoErr;
    if (const ResultCode r = name_.CopyFrom(field->name_); r != kNoErr) return r;
    return value_.CopyFrom(field->value_);
}

// ---------------------------------------------------------------- select lists

ResultCode cSelectChangeRecord::TakeStateOf(const cSelectElement& select) {
    // May stop with only one list made. The caller must then drop the whole record, as
    // cSelectElement::GetChangeRecord does.
    if (!AllocationAllowed()) return kMemFullErr;
    selection = new (std::nothrow) cDynArray(sizeof(std::int32_t), 4);
    options = new (std::nothrow) cOptionList;
    if (!selection || !options) return kMemFullErr;
    // The contents are copied, so later edits of the select do not alter what the record will
    // restore.
    if (select.selection_.CopyTo(*selection) != kNoErr) return kMemFullErr;
    return select.options_.CopyTo(*options);
}

cChangeRecord* cSelectElement::GetChangeRecord(const cChangeRecord& kind) {
    if (kind.kind != kChangeSelect && kind.kind != 0) return cEmbeddedElement::GetChangeRecord(kind);
    if (!AllocationAllowed()) return nullptr;
    // Built by hand and not through MakeFieldRecord, because the record is of another class and
    // takes the selection and options besides the field.
    auto* field = new (std::nothrow) cSelectElement(nullptr);
    if (!field) return nullptr;
    field->size_ = size_;
    field->multiple_ = multiple_;
    if (field->name_.CopyFrom(name_) != kNoErr || !AllocationAllowed()) {
        field->Release();
        return nullptr;
    }
    auto* record = new (std::nothrow) cSelectChangeRecord(field);
    if (!record) {
        field->Release();
        return nullptr;
    }
    if (record->TakeStateOf(*this) != kNoErr) {
        // The record already holds the field, so only the record is deleted; releasing the field
        // as well would free it twice.
        delete record;
        return nullptr;
    }
    return record;
}

ResultCode cSelectElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind != kChangeSelect) return cEmbeddedElement::ApplyChange(record);
    const auto* r = dynamic_cast<const cSelectChangeRecord*>(&record);
    if (!r || !r->Select()) return kNoErr;
    // A record without one of the lists leaves that part of the select alone: with options null,
    // only the selection is replaced. Name, size and multiple choice are taken from the carried
    // field in any case.
    if (r->selection && r->selection->CopyTo(selection_) != kNoErr) return kMemFullErr;
    if (r->options && r->options->CopyTo(options_) != kNoErr) return kMemFullErr;
    if (const ResultCode c = name_.CopyFrom(r->Select()->name_); c != kNoErr) return c;
    SetSize(r->Select()->size_, r->Select()->multiple_ != 0);
    // The margins are asked for again after SetSize, so the nested view gets those that go with
    // the new settings. Without a nested engine there is nothing to update.
    if (cFlowEngine* engine = Nested()) {
        cShortRect margins;
        GetNestedViewOffset(&margins);
        engine->View()->Metrics().SetViewOffset(margins);
    }
    return kNoErr;
}
