/*
 * Keeps the attributes of a horizontal rule and turns them into a size, a position and a drawing.
 * BreakLine must run before a percent rule has a real width: it stores the line's width and the
 * share taken from it, which GetContentSize, AdjustLinePosition and ResizeBy then read. Edits
 * travel as a cRuleChangeRecord holding an ownerless clone, whose values ApplyChange copies back.
 */
#include "elements/rule_element.h"

#include <new>

#include "elements/tag_holders.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"

cRunObject* cRuleElement::Clone() const {
    if (!AllocationAllowed()) return nullptr;
    auto* copy = new (std::nothrow) cRuleElement(nullptr);
    if (!copy) return nullptr;
    if (copy->CopyFrom(*this) != kNoErr) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

// The two widths found by layout are not copied, so a fresh clone of a percent rule reports width
// 0 until it is laid out itself.
ResultCode cRuleElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cEmbeddedElement::CopyFrom(other);
    if (r != kNoErr) return r;
    if (const auto* rule = dynamic_cast<const cRuleElement*>(&other); rule && rule != this) {
        width_ = rule->width_;
        size_ = rule->size_;
        percent_ = rule->percent_;
        align_ = rule->align_;
        shade_ = rule->shade_;
    }
    return kNoErr;
}

std::uint32_t cRuleElement::GetFlags() const {
    return cEmbeddedElement::GetFlags() | kRunOwnLine | kRunSelectableWhole | kRunResizeAcross |
           kRunResizeDown;
}

// A value of -1 means the attribute was not given and leaves the current setting alone; shading is
// set in either case.
void cRuleElement::SetFromAttrs(cHrAttrs& attrs) {
    if (attrs.width != -1) SetWidth(attrs.width, attrs.widthPercent != 0);
    if (attrs.size != -1) SetSize(attrs.size);
    if (attrs.align != -1) align_ = static_cast<std::uint8_t>(attrs.align);
    shade_ = attrs.noShade ? 0 : 1;
    TakeExtraAttrs(&attrs);
}

void cRuleElement::GetAttrs(cHrAttrs& attrs) const {
    // The defaults, 100 percent and size 2, are left out of the holder. A width of 100 pixels is
    // still written, since percent_ is 0 then.
    if (!(percent_ && width_ == 100)) {
        attrs.width = width_;
        attrs.widthPercent = percent_;
    }
    if (size_ != 2) attrs.size = size_;
    attrs.align = align_;
    attrs.noShade = shade_ ? 0 : 1;
}

void cRuleElement::GetAttrs(cTagAttrs* holder) const {
    if (auto* rule = dynamic_cast<cHrAttrs*>(holder)) GetAttrs(*rule);
}

void cRuleElement::SetWidth(std::int32_t width, bool percent) {
    width_ = width <= 0 ? 0 : width;
    percent_ = percent ? 1 : 0;
}

void cRuleElement::SetSize(std::int32_t size) {
    size_ = size <= 1 ? 1 : size;
}

// The margin counts above and below: size 2 gives 2 + 2 * 4 = 10, size 10 gives 10 + 2 * 1 = 12.
void cRuleElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    *height = size_ + 2 * Margin();
    *width = percent_ ? (laidOutWidth_ < 0 ? 0 : laidOutWidth_) : width_;
}

int cRuleElement::BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start,
                            float* remainingWidth, bool mayOverflow, std::int32_t* count) {
    availableWidth_ = static_cast<std::int32_t>(*remainingWidth);
    if (!percent_)
        return cEmbeddedElement::BreakLine(bytes, end, start, remainingWidth, mayOverflow, count);
    // Multiplied in 64 bits before dividing, so the product cannot overflow: 50 percent of 500
    // gives 250.
    const std::int64_t w = static_cast<std::int64_t>(availableWidth_) * width_ / 100;
    laidOutWidth_ = static_cast<std::int32_t>(w < 0 ? 0 : w);
    *remainingWidth -= static_cast<float>(laidOutWidth_);
    *count = end - start;
    return 0; // placed, and nothing follows it on its line
}

void cRuleElement::AdjustLinePosition(std::int32_t availableWidth, const cBlockEntry& block,
                                      std::int32_t* leftIndent, std::int32_t* rightIndent) {
    cEmbeddedElement::AdjustLinePosition(availableWidth, block, leftIndent, rightIndent);
    std::int32_t h = 0, w = 0;
    GetContentSize(&h, &w);
    // Any alignment other than left or right is centred. With 500 available and a rule 200 wide,
    // right adds 300 to the indent and centre adds 150.
    if (align_ == kRuleLeft || w >= availableWidth) return;
    *leftIndent += align_ == kRuleRight ? availableWidth - w : (availableWidth - w) / 2;
}

void cRuleElement::DrawContent(RgnHandle, std::uint32_t) {
    cPort* port = gCurrentPort;
    if (!port) return;
    cShortRect rect = GetBounds();
    rect.top = static_cast<std::int16_t>(rect.top + Margin());
    rect.bottom = static_cast<std::int16_t>(rect.bottom - Margin());
    if (rect.bottom <= rect.top || rect.right <= rect.left) return;
    // A rule of size 1 is painted solid even when shaded.
    if (shade_ && size_ > 1) {
        DrawBevelFrame(rect, false);
        return;
    }
    const cColorSaver colors;
    port->PaintRect(rect);
}

void cRuleElement::GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) {
    cEmbeddedElement::GetMinimumRect(state, bounds, smallest);
    // 9 is the height of the thinnest rule: size 1 with a margin of 4 on both sides.
    smallest->bottom = static_cast<std::int16_t>(smallest->top + 9);
}

bool cRuleElement::ResizeBy(void*, std::int32_t widthDelta, std::int32_t heightDelta) {
    if (widthDelta) {
        if (percent_) {
            // Turns the dragged width back into a share of the line: 250 laid out on 500, widened
            // by 50, gives 300 * 100 / 500 = 60 percent. The floor of 1 prevents a division by
            // zero before the first layout.
            const std::int32_t available = availableWidth_ < 2 ? 1 : availableWidth_;
            const std::int64_t laid = laidOutWidth_ < 0 ? 0 : laidOutWidth_;
            SetWidth(static_cast<std::int32_t>((laid + widthDelta) * 100 / available), true);
        } else {
            SetWidth(width_ + widthDelta, false);
        }
    }
    if (heightDelta) SetSize(size_ + heightDelta);
    return true;
}

cChangeRecord* cRuleElement::GetChangeRecord(const cChangeRecord& kind) {
    if (kind.kind == kChangeRule) return GetChangeRecord(kChangeRule);
    return cEmbeddedElement::GetChangeRecord(kind);
}

cChangeRecord* cRuleElement::GetChangeRecord(FourCC kind) const {
    if (kind != kChangeRule && kind != 0) return nullptr;
    auto* copy = static_cast<cRuleElement*>(Clone());
    if (!copy) return nullptr;
    if (!AllocationAllowed()) {
        copy->Release();
        return nullptr;
    }
    // The record takes over the clone and releases it; until then each failure has to release it
    // here.
    auto* record = new (std::nothrow) cRuleChangeRecord(copy);
    if (!record) copy->Release();
    return record;
}

ResultCode cRuleElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind == kChangeRule) {
        if (const auto* r = dynamic_cast<const cRuleChangeRecord*>(&record); r && r->rule) {
            // The setters apply their lower limits again. The laid-out width stays as it was, so a
            // new percentage shows only after the next BreakLine.
            SetWidth(r->rule->width_, r->rule->percent_ != 0);
            SetSize(r->rule->size_);
            align_ = r->rule->align_;
            shade_ = r->rule->shade_;
        }
        return kNoErr;
    }
    return cEmbeddedElement::ApplyChange(record);
}
