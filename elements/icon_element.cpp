#include "elements/icon_element.h"

#include "toolbox/graphics.h"
#include "toolbox/port.h"

namespace {

struct cBitmapSize {
    std::int16_t id;
    std::int8_t width;
    std::int8_t height;
};

constexpr cBitmapSize kBitmapSizes[] = {
    {kMissingImageBitmap, 32, 32}, {kFormMarkBitmap, 15, 11}, {kAnchorBitmap, 15, 11},
    {kAppletBitmap, 32, 32},       {kCommentBitmap, 15, 11},  {kStartTagBitmap, 15, 11},
    {kEndTagBitmap, 14, 11},       {kPluginBitmap, 32, 32},   {kScriptBitmap, 15, 11},
    {kMissingMovieBitmap, 32, 32},
};

constexpr cRgbColor kOutline{0x4000, 0x4000, 0x4000};
constexpr cRgbColor kBarColor{0xFFFF, 0xFFFF, 0xC000};

// The face colour of each small marker, so that the kinds tell apart.
cRgbColor FaceColor(std::int16_t id) {
    switch (id) {
    case kFormMarkBitmap:
        return {0x3000, 0x6000, 0xD000};
    case kAnchorBitmap:
        return {0xE000, 0xB000, 0x1000};
    case kCommentBitmap:
        return {0xA000, 0xA000, 0xA000};
    case kStartTagBitmap:
    case kEndTagBitmap:
        return {0x1000, 0x9000, 0x9000};
    case kScriptBitmap:
        return {0x8000, 0x3000, 0xA000};
    default:
        return {0xE000, 0xE000, 0xE000};
    }
}

std::int16_t Scale(std::int16_t origin, std::int32_t span, std::int32_t part, std::int32_t of) {
    return static_cast<std::int16_t>(origin + span * part / of);
}

} // namespace

cResBitmap::cResBitmap(std::int16_t id) : id_(id) {
    if (id >= kCheckBoxBitmapFirst && id <= kCheckBoxBitmapLast) {
        exists_ = true;
        width_ = height_ = 13;
    }
    for (const cBitmapSize& s : kBitmapSizes) {
        if (s.id == id) {
            exists_ = true;
            width_ = s.width;
            height_ = s.height;
        }
    }
}

void cResBitmap::Draw(const cShortRect& rect) const {
    cPort* port = gCurrentPort;
    if (!exists_ || !port || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const cRgbColor fore = port->GetForeColor();
    const std::int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (width_ >= 32 || (id_ >= kCheckBoxBitmapFirst && id_ <= kCheckBoxBitmapLast)) {
        // A framed box with a cross: the stand-in for something not shown.
        port->SetForeColor(kOutline);
        port->FrameRect(rect);
        port->MoveTo(rect.left, rect.top);
        port->LineBy(static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1));
        port->MoveTo(rect.left, static_cast<std::int16_t>(rect.bottom - 1));
        port->LineBy(static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(1 - h));
    } else {
        // A tag-like badge: a coloured face in a dark outline with a light
        // pale bar across it; an end tag gets a slash at its left.
        port->SetForeColor(FaceColor(id_));
        port->PaintRect(rect);
        port->SetForeColor(kOutline);
        port->FrameRect(rect);
        port->SetForeColor(kBarColor);
        const cShortRect bar{Scale(rect.top, h, 5, 11), Scale(rect.left, w, 3, 15),
                             Scale(rect.top, h, 6, 11), Scale(rect.left, w, 12, 15)};
        port->PaintRect(bar);
        if (id_ == kEndTagBitmap) {
            port->MoveTo(Scale(rect.left, w, 4, 14), Scale(rect.top, h, 8, 11));
            port->LineBy(static_cast<std::int16_t>(w * 2 / 14),
                         static_cast<std::int16_t>(-h * 6 / 11));
        }
    }
    port->SetForeColor(fore);
}

cIconElement::cIconElement(cFlowEngine* owner, std::int16_t bitmapId)
    : cEmbeddedElement(owner), bitmapId_(bitmapId) {
    const cResBitmap bitmap(bitmapId);
    bitmap.GetSize(&bitmapWidth_, &bitmapHeight_);
}

ResultCode cIconElement::CopyFrom(const cRunObject& other) {
    const ResultCode r = cEmbeddedElement::CopyFrom(other);
    if (r != kNoErr) return r;
    if (const auto* icon = dynamic_cast<const cIconElement*>(&other); icon && icon != this) {
        bitmapId_ = icon->bitmapId_;
        bitmapWidth_ = icon->bitmapWidth_;
        bitmapHeight_ = icon->bitmapHeight_;
    }
    return kNoErr;
}

void cIconElement::SetBitmapId(std::int16_t id, bool redraw) {
    if (id == bitmapId_) return;
    bitmapId_ = id;
    if (redraw) Invalidate(nullptr);
}

void cIconElement::DrawContent(RgnHandle, std::uint32_t) {
    cShortRect rect = GetBounds();
    rect.bottom = static_cast<std::int16_t>(rect.bottom - 1);
    rect.right = static_cast<std::int16_t>(rect.right - 1);
    rect.left = static_cast<std::int16_t>(rect.left + 1);
    cResBitmap(bitmapId_).Draw(rect);
}
