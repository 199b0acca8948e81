// The select list: its options are the lines of its value text; their
// attributes and the selection are kept beside it, one entry per line.
#include <cstring>
#include <new>

#include "elements/form_fields.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"
#include "toolbox/attr_list.h"
#include "toolbox/memory.h"

namespace {
constexpr unsigned char kOptionBreak = 13;
constexpr std::int32_t kMaxOptionText = 254;

bool IsMark(unsigned char c) { return c == 13 || (c >= 21 && c <= 25); }
} // namespace

// ---------------------------------------------------------------- option lists

cOptionList::~cOptionList() { Clear(); }

cAttrList* cOptionList::At(std::int32_t i) const {
    if (i < 0 || i >= Count()) return nullptr;
    cAttrList* list = nullptr;
    Read(i, 1, &list);
    return list;
}

ResultCode cOptionList::Append(cAttrList* list) {
    return Insert(-1, &list, 1) ? kNoErr : kMemFullErr;
}

void cOptionList::Clear() {
    for (std::int32_t i = 0; i < Count(); ++i)
        delete At(i);
    Truncate(0);
}

ResultCode cOptionList::CopyTo(cDynArray& destination) const {
    auto* target = dynamic_cast<cOptionList*>(&destination);
    if (!target) return kParamErr;
    if (target == this) return kNoErr;
    target->Clear();
    for (std::int32_t i = 0; i < Count(); ++i) {
        cAttrList* source = At(i);
        cAttrList* copy = nullptr;
        if (source) {
            if (!AllocationAllowed()) return kMemFullErr;
            copy = new (std::nothrow) cAttrList;
            if (!copy) return kMemFullErr;
            if (source->CopyTo(*copy) != kNoErr) {
                delete copy;
                return kMemFullErr;
            }
        }
        if (target->Append(copy) != kNoErr) {
            delete copy;
            return kMemFullErr;
        }
    }
    return kNoErr;
}

// ---------------------------------------------------------------- select lists

cSelectElement::cSelectElement(cFlowEngine* owner) : cTextFieldElement(owner) { SetAlignment(0); }

cRunObject* cSelectElement::Clone() const { return CloneOf(*this); }

ResultCode cSelectElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const auto* select = dynamic_cast<const cSelectElement*>(&other);
    if (!select) return kParamErr;
    ResultCode r = cTextFieldElement::CopyFrom(other);
    size_ = select->size_;
    multiple_ = select->multiple_;
    added_ = select->added_;
    if (const ResultCode c = select->selection_.CopyTo(selection_); r == kNoErr) r = c;
    if (const ResultCode c = select->options_.CopyTo(options_); r == kNoErr) r = c;
    SetAlignment(0);
    return r;
}

std::uint32_t cSelectElement::GetFlags() const {
    return cFlowHostElement::GetFlags() | kRunFormField | kRunFieldVariantA;
}

void cSelectElement::SetSize(std::int32_t size, bool multiple) {
    size_ = size <= 1 ? 1 : size;
    multiple_ = multiple ? 1 : 0;
    if (!multiple_ && selection_.Count() > 1) selection_.Truncate(1);
}

ResultCode cSelectElement::SetFromAttrs(cSelectAttrs& attrs) {
    SetSize(attrs.size != -1 ? attrs.size : 1, attrs.multiple != 0);
    if (attrs.name.IsGiven() && attrs.name.length > 0)
        if (const ResultCode r = SetName(attrs.name.text, attrs.name.length); r != kNoErr) return r;
    TakeExtraAttrs(&attrs);
    return ValueEngine() ? kNoErr : kMemFullErr;
}

void cSelectElement::GetAttrs(cSelectAttrs& attrs) const {
    if (size_ != 1) attrs.size = size_;
    attrs.multiple = multiple_;
    if (!name_.IsEmpty()) attrs.name.Set(name_.Bytes(), name_.Length());
}

ResultCode cSelectElement::AddOption(const char* text, std::int32_t length,
                                     cOptionAttrs& attrs) {
    if (!ValueEngine()) return kMemFullErr;
    if (length > kMaxOptionText) length = kMaxOptionText;
    if (length < 0) length = 0;
    cAttrList* extras = attrs.DetachExtraAttrs();
    if (options_.Append(extras) != kNoErr) {
        delete extras;
        return kMemFullErr;
    }
    char line[kMaxOptionText + 1];
    std::int32_t n = 0;
    if (added_) line[n++] = static_cast<char>(kOptionBreak);
    if (length) std::memcpy(line + n, text, static_cast<std::size_t>(length));
    n += length;
    cFlowEngine* engine = Nested();
    const auto at = engine->Text().Length();
    ResultCode r = kNoErr;
    if (n > 0) {
        cDataRef data;
        data.SetBuffer(line, n);
        engine->View()->SuspendUpdates();
        r = engine->Replace(cTextRange(at, at), cInsertSpec(data, nullptr, nullptr));
        engine->View()->ResumeUpdates();
    }
    if (r != kNoErr) return r;
    added_ = true;
    if (attrs.selected) return SelectOption(GetOptionCount() - 1);
    return kNoErr;
}

std::int32_t cSelectElement::GetOptionCount() const {
    const cFlowEngine* engine = Nested();
    if (!engine) return 0;
    const cTextBuffer& text = engine->Text();
    if (!added_ && text.Length() == 0) return 0;
    std::int32_t count = 1;
    for (std::uint32_t i = 0; i < text.Length(); ++i)
        if (text.ByteAt(i) == kOptionBreak) ++count;
    return count;
}

void cSelectElement::GetOption(std::int32_t index, const unsigned char** text,
                               std::int32_t* length, bool* selected,
                               const cAttrList** attrs) const {
    *text = nullptr;
    *length = 0;
    if (selected) *selected = IsSelected(index);
    if (attrs) *attrs = options_.At(index);
    const cFlowEngine* engine = Nested();
    if (!engine) return;
    const cTextBuffer& buffer = engine->Text();
    const unsigned char* bytes = buffer.Bytes();
    const std::uint32_t end = buffer.Length();
    std::uint32_t start = 0;
    for (std::int32_t line = 0; line < index && start <= end; ++start)
        if (start == end || bytes[start] == kOptionBreak) ++line;
    if (start > end) return;
    std::uint32_t stop = start;
    while (stop < end && bytes[stop] != kOptionBreak)
        ++stop;
    while (stop > start && IsMark(bytes[stop - 1]))
        --stop;
    *text = bytes + start;
    *length = static_cast<std::int32_t>(stop - start);
    if (*length > 255) *length = 255;
}

std::int32_t cSelectElement::GetSelected(std::int32_t n) const {
    if (n < 0 || n >= selection_.Count()) return -1;
    std::int32_t i = 0;
    selection_.Read(n, 1, &i);
    return i;
}

std::int32_t cSelectElement::GetShownOption() const {
    const std::int32_t first = GetSelected(0);
    return first < 0 ? 0 : first;
}

bool cSelectElement::IsSelected(std::int32_t i) const {
    for (std::int32_t n = 0; n < selection_.Count(); ++n)
        if (GetSelected(n) == i) return true;
    return false;
}

ResultCode cSelectElement::SelectOption(std::int32_t i) {
    if (!multiple_) {
        selection_.Truncate(0);
    } else if (IsSelected(i)) {
        return kNoErr;
    }
    return selection_.Insert(-1, &i, 1) ? kNoErr : kMemFullErr;
}

void cSelectElement::DeselectOption(std::int32_t i) {
    for (std::int32_t n = 0; n < selection_.Count(); ++n) {
        if (GetSelected(n) == i) {
            selection_.Remove(n, 1);
            return;
        }
    }
}
