/*
 * Holds the state of a plug-in placeholder and moves it between tag attributes, clones, change
 * records and the screen. Values from a tag come in through SetFromAttrs and leave through
 * GetAttrs; an edit leaves as a record from GetChangeRecord and comes back through ApplyChange,
 * which copies out of the record. The element owns its name and parameter list, so the old one is
 * freed whenever a new one is stored. A name or list that cannot be copied is left empty while the
 * remaining parts are still set, and the failure code is returned.
 */
#include "elements/plugin_element.h"

#include <new>

#include "elements/icon_element.h"
#include "elements/tag_holders.h"
#include "toolbox/color.h"
#include "toolbox/file_io.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"

namespace {

// A null list gives null with kNoErr, so callers must look at the result, not the pointer, to tell
// an absent list from a failed copy.
cAttrList* CopyParams(const cAttrList* list, ResultCode* result) {
    *result = kNoErr;
    if (!list) return nullptr;
    auto* copy = AllocationAllowed() ? new (std::nothrow) cAttrList : nullptr;
    if (!copy || list->CopyFrom(*copy) != kNoErr) {
        delete copy;
        *result = kMemFullErr;
        return nullptr;
    }
    return copy;
}

unsigned char* CopyName(const unsigned char* name, ResultCode* result) {
    *result = kNoErr;
    if (!name) return nullptr;
    unsigned char* copy = NewPStringCopy(name, -1);
    if (!copy) *result = kMemFullErr;
    return copy;
}

} // namespace

cPluginChangeRecord::~cPluginChangeRecord() {
    source.Clear();
    delete params;
    FreeCopy(name);
}

cPluginElement::cPluginElement(cFlowEngine* owner, cLinkRef* link, std::int16_t bitmapId)
    : cSizedElement(owner), bitmapId_(bitmapId) {
    if (link) source_.Swap(*link);
    SetSizeValues(256, 256);
}

cPluginElement::~cPluginElement() {
    source_.Clear();
    delete params_;
    FreeCopy(name_);
}

cRunObject* cPluginElement::Clone() const {
    auto* copy = AllocationAllowed() ? new (std::nothrow) cPluginElement(nullptr, nullptr, bitmapId_) : nullptr;
    return FinishClone(*this, copy);
}

ResultCode cPluginElement::CopyFrom(const cRunObject& other) {
    if (const ResultCode r = cSizedElement::CopyFrom(other); r != kNoErr) return r;
    const auto* plugin = dynamic_cast<const cPluginElement*>(&other);
    // An element of another kind gives only what the size base copied. Copying from itself has to
    // stop here, since the name and the list are freed below before the source's are read.
    if (!plugin || plugin == this) return kNoErr;
    ResultCode result = source_.CopyFrom(&plugin->source_);
    FreeCopy(name_);
    ResultCode r = kNoErr;
    name_ = CopyName(plugin->name_, &r);
    if (r != kNoErr) result = r;
    delete params_;
    params_ = CopyParams(plugin->params_, &r);
    if (r != kNoErr) result = r;
    bitmapId_ = plugin->bitmapId_;
    border_ = plugin->border_;
    return result;
}

// The old name is freed first, so text must not point into it. With a negative length the first
// byte is the length, and a zero there clears the name just as a length of 0 does.
ResultCode cPluginElement::SetName(const void* text, std::int32_t length) {
    FreeCopy(name_);
    name_ = nullptr;
    if (!text || length == 0) return kNoErr;
    if (length < 0 && static_cast<const unsigned char*>(text)[0] == 0) return kNoErr;
    name_ = NewPStringCopy(text, length);
    return name_ ? kNoErr : kMemFullErr;
}

// The old list is deleted before the new one is read, so list must not be the one already held.
// Without copy the element becomes the owner.
ResultCode cPluginElement::SetParams(cAttrList* list, bool copy) {
    delete params_;
    params_ = nullptr;
    if (!list) return kNoErr;
    if (!copy) {
        params_ = list;
        return kNoErr;
    }
    ResultCode r = kNoErr;
    params_ = CopyParams(list, &r);
    return r;
}

ResultCode cPluginElement::SetFromAttrs(cEmbedAttrs& attrs, const cLinkRef* source) {
    SetProperties(cSizeProps(attrs.width, attrs.height, attrs.hspace, attrs.vspace,
                             attrs.align == kNotGivenByte ? -1 : attrs.align));
    // Read back after the base has stored the sizes: a stored width of 0 and height of 40 give 256
    // x 40.
    SetSizeValues(Width() < 1 ? 256 : Width(), Height() < 1 ? 256 : Height());
    border_ = attrs.border;
    ResultCode result = source_.CopyFrom(source);
    const ResultCode named =
        SetName(attrs.name.IsGiven() ? attrs.name.text : nullptr, attrs.name.length);
    if (result == kNoErr) result = named;
    static_cast<void>(SetParams(attrs.params, false)); // taking the list cannot fail
    // The element owns the list from here on; clearing the holder's pointer leaves a single owner.
    attrs.params = nullptr;
    TakeExtraAttrs(&attrs);
    return result;
}

void cPluginElement::GetAttrs(cTagAttrs* holder) const {
    auto* attrs = dynamic_cast<cEmbedAttrs*>(holder);
    if (!attrs) return;
    GetSizeAttrs(attrs);
    attrs->border = border_;
    attrs->params = params_;
    if (name_) attrs->name.Set(reinterpret_cast<const char*>(name_ + 1), name_[0]);
}

std::int64_t cPluginElement::GetDataSize() const {
    if (!source_.URL()) return 0;
    Str255 path{};
    bool notLocal = false;
    if (source_.GetLocalPath(path, nullptr, nullptr, &notLocal, true) != kNoErr || notLocal)
        return 0;
    return FileSizeByName(path);
}

// The base runs first because the clamp below works on the size it has stored. Every part is then
// applied even if an earlier one fails, and the first failure is the one returned. Name and
// parameters are copied, so the record keeps its own.
ResultCode cPluginElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind != kChangePlugin) return cSizedElement::ApplyChange(record);
    const auto* change = dynamic_cast<const cPluginChangeRecord*>(&record);
    if (!change) return kNoErr;
    static_cast<void>(cSizedElement::ApplyChange(record)); // the size base always answers 0
    SetSizeValues(Width() < 1 ? 256 : Width(), Height() < 1 ? 256 : Height());
    ResultCode result = source_.CopyFrom(&change->source);
    const ResultCode named = SetName(change->name, -1);
    const ResultCode params = SetParams(change->params, true);
    border_ = change->border;
    if (result == kNoErr) result = named;
    if (result == kNoErr) result = params;
    return result;
}

cChangeRecord* cPluginElement::GetChangeRecord(FourCC kind) const {
    if (kind != kChangePlugin) return cSizedElement::GetChangeRecord(kind);
    if (!AllocationAllowed()) return nullptr;
    auto* record = new (std::nothrow) cPluginChangeRecord;
    if (!record) return nullptr;
    record->width = Width();
    record->height = Height();
    record->hspace = HSpace();
    record->vspace = VSpace();
    record->border = border_;
    ResultCode r1 = record->source.CopyFrom(&source_), r2 = kNoErr, r3 = kNoErr;
    record->name = CopyName(name_, &r2);
    record->params = CopyParams(params_, &r3);
    // A record with a part missing would erase that part when applied, so there is either a
    // complete record or none. The destructor frees whatever was copied.
    if (r1 != kNoErr || r2 != kNoErr || r3 != kNoErr) {
        delete record;
        return nullptr;
    }
    return record;
}

void cPluginElement::DrawPlaceholder() {
    cPort* port = gCurrentPort;
    if (!port) return;
    const cShortRect& bounds = GetBounds();
    cShortRect content{static_cast<std::int16_t>(bounds.top + VSpace()),
                       static_cast<std::int16_t>(bounds.left + HSpace()),
                       static_cast<std::int16_t>(bounds.bottom - VSpace()),
                       static_cast<std::int16_t>(bounds.right - HSpace())};
    const cResBitmap bitmap(bitmapId_);
    std::int32_t width = 0, height = 0;
    bitmap.GetSize(&width, &height);
    const cShortRect inner{static_cast<std::int16_t>(content.top + 1),
                           static_cast<std::int16_t>(content.left + 1),
                           static_cast<std::int16_t>(content.bottom - 1),
                           static_cast<std::int16_t>(content.right - 1)};
    // Centres the picture inside the one-pixel frame. With content 256 wide, inner is 254 wide; a
    // picture 32 wide leaves 222 spare and starts 111 in from inner's left edge. A picture larger
    // than inner starts at its top left corner instead of at a negative offset.
    const std::int32_t spareX = inner.right - inner.left - width;
    const std::int32_t spareY = inner.bottom - inner.top - height;
    cShortRect at;
    at.left = static_cast<std::int16_t>(inner.left + (spareX > 0 ? spareX / 2 : 0));
    at.top = static_cast<std::int16_t>(inner.top + (spareY > 0 ? spareY / 2 : 0));
    at.right = static_cast<std::int16_t>(at.left + width);
    at.bottom = static_cast<std::int16_t>(at.top + height);
    bitmap.Draw(at);

    const cRgbColor fore = port->GetForeColor();
    cRgbColor frame = kBlackColor;
    InvertIfBackground(&frame);
    port->SetForeColor(frame);
    port->FrameRect(content);
    port->SetForeColor(fore);

    const cShortRect label{static_cast<std::int16_t>(content.top + 3),
                           static_cast<std::int16_t>(content.left + 3),
                           static_cast<std::int16_t>(content.bottom - 3),
                           static_cast<std::int16_t>(content.right - 3)};
    // The label is inset by 3 on each side, so content 6 or less across or down has no room for
    // it.
    if (label.bottom <= label.top || label.right <= label.left) return;
    const char* url = source_.URL();
    if (!url) return;
    // The file name is cut to what a length-prefixed text holds.
    char cut[256];
    std::int32_t n = 0;
    while (url[n] && n < 255) {
        cut[n] = url[n];
        ++n;
    }
    cut[n] = 0;
    DrawScaledLabel(cut, label, 100, false, false, kStyleBold, 9);
}

void cPluginElement::DrawContent(RgnHandle, std::uint32_t) { DrawPlaceholder(); }
