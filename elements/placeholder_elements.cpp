/*
 * Implements the runs that stand in the text for scripts, forms, raw HTML, named anchors and
 * spacers, each holding the content of its tag. Copying goes through Clone, which makes an object
 * without owner and lets CopyFrom fill it, base class part first. An inline script can also change
 * form: ExpandToText puts its source into the engine as styled text and removes the element, and
 * MakeInlineScript turns such a range back into one element. Spacers add layout and resizing, and
 * their change records carry a cloned spacer whose settings ApplyChange takes over.
 */
#include "elements/placeholder_elements.h"

#include <cstring>
#include <new>

#include "elements/tag_holders.h"
#include "engine/flow_engine.h"
#include "engine/text_style.h"
#include "toolbox/attr_list.h"
#include "toolbox/font_set.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace {

// A copy without owner, or null when memory runs out.
template <class T, class... Args> cRunObject* CloneAs(const T& self, Args... args) {
    // The null argument is the owner; the others are what the type's constructor wants besides,
    // and CopyFrom supplies the real content afterwards. A copy that fails halfway is released, so
    // callers get a complete copy or null.
    if (!AllocationAllowed()) return nullptr;
    T* copy = new (std::nothrow) T(nullptr, args...);
    if (!copy) return nullptr;
    if (copy->CopyFrom(self) != kNoErr) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

} // namespace

// --- external script

cScriptElement::cScriptElement(cFlowEngine* owner, cLinkRef* link)
    : cIconElement(owner, kScriptBitmap) {
    if (link) {
        // Taken over, not copied: a copy could fail and lose the source.
        source_.Swap(*link);
        link->Clear();
    }
}

cRunObject* cScriptElement::Clone() const {
    return CloneAs(*this, nullptr);
}

ResultCode cScriptElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cIconElement::CopyFrom(other);
    if (r != kNoErr) return r;
    // A run of another type passes on only what the base class copies, and that is no error. The
    // test against this keeps an element from copying its source onto itself.
    if (const auto* e = dynamic_cast<const cScriptElement*>(&other); e && e != this)
        return source_.CopyFrom(&e->source_);
    return kNoErr;
}

// --- inline script

cRunObject* cInlineScriptElement::Clone() const {
    return CloneAs(*this, nullptr);
}

// Without copy the element takes the array over; with copy the caller keeps its own. The old text
// is deleted first, so the array passed must not be the element's own, and a failed copy leaves
// the element without text.
ResultCode cInlineScriptElement::SetText(cDynArray* text, bool copy) {
    delete text_;
    text_ = nullptr;
    if (!text) return kNoErr;
    if (!copy) {
        text_ = text;
        return kNoErr;
    }
    if (!AllocationAllowed()) return kMemFullErr;
    auto* array = new (std::nothrow) cDynArray(1, 64);
    if (!array) return kMemFullErr;
    if (text->CopyTo(*array) != kNoErr) {
        delete array;
        return kMemFullErr;
    }
    text_ = array;
    return kNoErr;
}

// The pointer leads into the element's array and holds only until the text is next set. Items are
// one byte, so the count is the length in bytes.
const char* cInlineScriptElement::GetText(std::int32_t* length) const {
    *length = text_ ? text_->Count() : 0;
    return text_ && text_->Count() > 0 ? static_cast<const char*>(text_->At(0)) : nullptr;
}

ResultCode cInlineScriptElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cEmbeddedElement::CopyFrom(other);
    if (r != kNoErr) return r;
    if (const auto* e = dynamic_cast<const cInlineScriptElement*>(&other); e && e != this)
        return SetText(e->text_, true);
    return kNoErr;
}

namespace {

// A copy of a run's uninterpreted attributes for another run; null (with
// kNoErr) when there are none.
ResultCode CopyExtras(const cRunObject& from, cAttrList** copy) {
    *copy = nullptr;
    if (!from.ExtraAttrs()) return kNoErr;
    if (!AllocationAllowed()) return kMemFullErr;
    auto* list = new (std::nothrow) cAttrList;
    if (!list) return kMemFullErr;
    if (const ResultCode r = from.ExtraAttrs()->CopyFrom(*list); r != kNoErr) {
        delete list;
        return r;
    }
    *copy = list;
    return kNoErr;
}

} // namespace

// The offset must be this element's own position, where it takes up one place in the text. The
// source is inserted before the element and the element removed afterwards, so a failed insertion
// leaves it in the document. With offset 10 and 5 bytes, the text fills 10 to 14, the element
// moves to 15, and the range 15 to 16 is removed.
ResultCode cInlineScriptElement::ExpandToText(cFlowEngine* engine, std::uint32_t offset,
                                               std::int32_t* length) {
    *length = 0;
    std::int32_t count = 0;
    const char* text = GetText(&count);
    // Without text there is nothing to edit, and removing the element would
    // lose the SCRIPT and its attributes.
    if (!engine || !text || count <= 0) return kNoErr;
    cTextStyle style;
    style.SetStyleBits(kStyleScript);
    cAttrList* extras = nullptr;
    if (const ResultCode r = CopyExtras(*this, &extras); r != kNoErr) return r;
    style.SetExtraAttrs(extras);
    cDataRef bytes;
    bytes.SetBuffer(text, count);
    if (const ResultCode r = engine->Replace(cTextRange(offset, offset), cInsertSpec(bytes, &style, nullptr));
        r != kNoErr)
        return r;
    const auto after = offset + static_cast<std::uint32_t>(count);
    // This element goes with the range: nothing of it is touched below.
    const ResultCode r = engine->Replace(cTextRange(after, after + 1), cInsertSpec());
    // The length is reported only when both steps worked; after a failure it stays 0.
    if (r == kNoErr) *length = count;
    return r;
}

ResultCode MakeInlineScript(cFlowEngine* engine, const cTextStyle* style, std::uint32_t start,
                            std::uint32_t length) {
    if (!engine || length == 0 || start + length > engine->Text().Length()) return kParamErr;
    if (!AllocationAllowed()) return kMemFullErr;
    auto* array = new (std::nothrow) cDynArray(1, 64);
    if (!array) return kMemFullErr;
    // The bytes are copied out of the engine now, because the Replace at the end removes them from
    // the text.
    if (!array->Insert(0, engine->Text().Bytes() + start, static_cast<std::int32_t>(length))) {
        delete array;
        return kMemFullErr;
    }
    // The style's uninterpreted attributes move to the element, as ExpandToText moves them the
    // other way, so they survive the change to text and back.
    cAttrList* extras = nullptr;
    if (style) {
        if (const ResultCode r = CopyExtras(*style, &extras); r != kNoErr) {
            delete array;
            return r;
        }
    }
    // From here the array belongs to the element; until then each failure has to delete it.
    auto* element = AllocationAllowed() ? new (std::nothrow) cInlineScriptElement(engine, array) : nullptr;
    if (!element) {
        delete array;
        delete extras;
        return kMemFullErr;
    }
    element->SetExtraAttrs(extras);
    // The one-object source takes the element's reference.
    cRunsWriter source(element);
    // The whole range gives way to the single element: 5 bytes from offset 10 become one place at
    // offset 10.
    return engine->Replace(cTextRange(start, start + length), cInsertSpec(&source));
}

// --- form marker

cFormElement::~cFormElement() {
    action_.Clear();
    FreeCopy(encoding_);
}

cRunObject* cFormElement::Clone() const {
    return CloneAs(*this);
}

ResultCode cFormElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cIconElement::CopyFrom(other);
    if (r != kNoErr) return r;
    const auto* e = dynamic_cast<const cFormElement*>(&other);
    if (!e || e == this) return kNoErr;
    method_ = e->method_;
    FreeCopy(encoding_);
    // Cleared before the new copy is made, so that a failure does not leave a pointer to freed
    // memory for the destructor.
    encoding_ = nullptr;
    if (e->encoding_) {
        encoding_ = NewPStringCopy(e->encoding_, -1);
        if (!encoding_) return kMemFullErr;
    }
    return action_.CopyFrom(&e->action_);
}

// What the tag does not give keeps its present value: a method of -1 and an empty action change
// nothing. The extra attributes are taken even when the action could not be set.
ResultCode cFormElement::SetFromAttrs(cFormAttrs& attrs) {
    ResultCode result = kNoErr;
    if (attrs.method != -1) method_ = static_cast<std::uint8_t>(attrs.method);
    if (attrs.action.IsGiven() && attrs.action.length > 0)
        result = SetAction(attrs.action.text, attrs.action.length);
    if (attrs.encType.IsGiven()) {
        FreeCopy(encoding_);
        encoding_ = NewPStringCopy(attrs.encType.text, attrs.encType.length);
    }
    TakeExtraAttrs(&attrs);
    return result;
}

void cFormElement::GetAttrs(cFormAttrs& attrs) const {
    attrs.method = method_ == kFormMethodNotGiven ? -1 : method_;
    // The encoding is a Pascal string: its first byte is the length and the characters start at
    // the second.
    if (encoding_) attrs.encType.Set(reinterpret_cast<const char*>(encoding_ + 1), encoding_[0]);
}

void cFormElement::GetAttrs(cTagAttrs* holder) const {
    if (auto* form = dynamic_cast<cFormAttrs*>(holder)) GetAttrs(*form);
}

ResultCode cFormElement::SetAction(const char* text, std::int32_t length) {
    // The old action is dropped before the new one is read, so a failure does not bring it back.
    action_.Clear();
    return action_.SetFromAttrs(text, length, nullptr);
}

// --- raw HTML

cHtmlIconElement::~cHtmlIconElement() {
    if (text_) FreeSizedBlock(text_);
}

cRunObject* cHtmlIconElement::Clone() const {
    // The icon differs from element to element here, so the copy is given the same bitmap.
    return CloneAs(*this, BitmapId());
}

// Takes the block over. It must come from NewSizedBlock, because it is freed with FreeSizedBlock,
// and must not be the block already held, which is freed first.
void cHtmlIconElement::SetText(char* block, std::int32_t length) {
    if (text_) FreeSizedBlock(text_);
    text_ = block;
    length_ = block ? length : 0;
}

ResultCode cHtmlIconElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cIconElement::CopyFrom(other);
    if (r != kNoErr) return r;
    const auto* e = dynamic_cast<const cHtmlIconElement*>(&other);
    if (!e || e == this) return kNoErr;
    // The old text goes before the link and the new block are tried, so after a failure the
    // element has no text rather than text that does not match its link.
    SetText(nullptr, 0);
    if (const ResultCode l = link_.CopyFrom(e->GetLink()); l != kNoErr) return l;
    if (!e->text_) return kNoErr;
    auto* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(e->length_)));
    if (!block) return kMemFullErr;
    if (e->length_) std::memcpy(block, e->text_, static_cast<std::size_t>(e->length_));
    SetText(block, e->length_);
    return kNoErr;
}

// --- named anchor

cAnchorIconElement::~cAnchorIconElement() {
    FreeCopy(name_);
}

cRunObject* cAnchorIconElement::Clone() const {
    return CloneAs(*this);
}

const char* cAnchorIconElement::GetName(std::int32_t* length) const {
    *length = name_ ? name_[0] : 0;
    return name_ ? reinterpret_cast<const char*>(name_ + 1) : nullptr;
}

// A negative length means that the text is a Pascal string carrying its own length. The old name
// is freed first, so the text must not point into it.
ResultCode cAnchorIconElement::SetName(const void* text, std::int32_t length) {
    FreeCopy(name_);
    name_ = nullptr;
    if (!text) return kNoErr;
    name_ = NewPStringCopy(text, length);
    // A null copy is a memory failure only if there was something to copy: with length -1 and a
    // first byte of 0, the name is empty and the result is kNoErr.
    const bool empty = length < 0 ? static_cast<const unsigned char*>(text)[0] == 0 : length == 0;
    return name_ || empty ? kNoErr : kMemFullErr;
}

ResultCode cAnchorIconElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cIconElement::CopyFrom(other);
    if (r != kNoErr) return r;
    if (const auto* e = dynamic_cast<const cAnchorIconElement*>(&other); e && e != this)
        return SetName(e->name_, -1);
    return kNoErr;
}

// --- spacer

cRunObject* cSpacerElement::Clone() const {
    return CloneAs(*this);
}

ResultCode cSpacerElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cEmbeddedElement::CopyFrom(other);
    if (r != kNoErr) return r;
    // The line width is not copied, since it comes from layout and BreakLine sets it again.
    if (const auto* e = dynamic_cast<const cSpacerElement*>(&other); e && e != this) {
        horizontal_ = e->horizontal_;
        size_ = e->size_;
    }
    return kNoErr;
}

std::uint32_t cSpacerElement::GetFlags() const {
    const std::uint32_t base = cEmbeddedElement::GetFlags() | kRunSelectableWhole;
    return horizontal_ ? base | kRunResizeAcross : base | kRunOwnLine | kRunResizeDown;
}

// The size runs along the spacer's direction. A horizontal one is 12 high; a vertical one is as
// wide as the space BreakLine last found, so its width is current only after line breaking.
void cSpacerElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    if (horizontal_) {
        *height = 12;
        *width = size_;
    } else {
        *height = size_;
        *width = lineWidth_;
    }
}

void cSpacerElement::SetFromAttrs(cSpacerAttrs& attrs) {
    // Only 0 makes the spacer vertical; every other value makes it horizontal.
    horizontal_ = attrs.orientation == 0 ? 0 : 1;
    if (attrs.size != -1) SetSize(attrs.size);
    TakeExtraAttrs(&attrs);
}

void cSpacerElement::GetAttrs(cSpacerAttrs& attrs) const {
    attrs.orientation = horizontal_;
    attrs.size = size_;
}

void cSpacerElement::GetAttrs(cTagAttrs* holder) const {
    if (auto* spacer = dynamic_cast<cSpacerAttrs*>(holder)) GetAttrs(*spacer);
}

int cSpacerElement::BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start,
                              float* remainingWidth, bool mayOverflow, std::int32_t* count) {
    // Saved before the base class is called, since that gets a pointer to the width and could
    // change it. The fraction is cut off: 300.7 becomes 300.
    lineWidth_ = static_cast<std::int32_t>(*remainingWidth);
    return cEmbeddedElement::BreakLine(bytes, end, start, remainingWidth, mayOverflow, count);
}

void cSpacerElement::GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) {
    cEmbeddedElement::GetMinimumRect(state, bounds, smallest);
    // The base class sets the corner, and the smallest size is then 2 by 2 whatever the spacer's
    // size: top 40 and left 10 give bottom 42 and right 12.
    smallest->bottom = static_cast<std::int16_t>(smallest->top + 2);
    smallest->right = static_cast<std::int16_t>(smallest->left + 2);
}

cChangeRecord* cSpacerElement::GetChangeRecord(const cChangeRecord& kind) {
    if (kind.kind == kChangeSpacer) return GetChangeRecord(kChangeSpacer);
    return cEmbeddedElement::GetChangeRecord(kind);
}

bool cSpacerElement::ResizeBy(void*, std::int32_t widthDelta, std::int32_t heightDelta) {
    // Only the change along the spacer's direction counts. At size 20, deltas of 5 across and 9
    // down ask for 25 when horizontal and 29 when vertical.
    SetSize(size_ + (horizontal_ ? widthDelta : heightDelta));
    return true;
}

cChangeRecord* cSpacerElement::GetChangeRecord(FourCC kind) const {
    if (kind != kChangeSpacer && kind != 0) return nullptr;
    // The record holds a clone, so later changes to this spacer do not alter it. If no record can
    // be made the clone is released here, as nobody else holds it.
    auto* copy = static_cast<cSpacerElement*>(Clone());
    if (!copy) return nullptr;
    if (!AllocationAllowed()) {
        copy->Release();
        return nullptr;
    }
    auto* record = new (std::nothrow) cSpacerChangeRecord(copy);
    if (!record) copy->Release();
    return record;
}

ResultCode cSpacerElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind == kChangeSpacer) {
        // A record of this kind without a spacer changes nothing and still counts as applied.
        if (const auto* r = dynamic_cast<const cSpacerChangeRecord*>(&record); r && r->spacer) {
            horizontal_ = r->spacer->horizontal_;
            SetSize(r->spacer->size_);
        }
        return kNoErr;
    }
    return cEmbeddedElement::ApplyChange(record);
}
