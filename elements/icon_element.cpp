/*
 * Draws small icons with port calls, choosing the picture and its nominal size by bitmap id.
 * cResBitmap looks the size up when it is made, and its Draw picks a picture and scales it to the
 * given rect. cIconElement keeps only the id and the size, and makes a new cResBitmap for each
 * drawing. The drawing helpers leave their last colour set in the port, and Draw puts the old one
 * back at the end.
 */
#include "elements/icon_element.h"

#include "toolbox/graphics.h"
#include "toolbox/port.h"

namespace {

// The sides are signed bytes, so an entry can be at most 127 wide or high.
struct cBitmapSize {
    std::int16_t id;
    std::int8_t width;
    std::int8_t height;
};

// The width also steers Draw: an id without a picture of its own becomes a crossed box from 32
// wide up and a badge below that.
constexpr cBitmapSize kBitmapSizes[] = {
    {kMissingImageBitmap, 32, 32}, {kFormMarkBitmap, 15, 11}, {kAnchorBitmap, 15, 11},
    {kAppletBitmap, 32, 32},       {kCommentBitmap, 15, 11},  {kStartTagBitmap, 15, 11},
    {kEndTagBitmap, 14, 11},       {kPluginBitmap, 32, 32},   {kScriptBitmap, 15, 11},
    {kMissingMovieBitmap, 32, 32}, {kAppletFailedBitmap, 32, 32},
    {kPopUpArrowBitmap, 16, 17},   {kSelectionMarkBitmap, 16, 10},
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

// Multiplies before dividing, in 32 bits, so small spans keep their precision: 5/11 of 22 is 110 /
// 11 = 10. Equal fractions give equal edges, so neighbouring parts meet without a gap.
std::int16_t Scale(std::int16_t origin, std::int32_t span, std::int32_t part, std::int32_t of) {
    return static_cast<std::int16_t>(origin + span * part / of);
}

// A rect of the picture in 32ths of the rect it is drawn into.
cShortRect Part32(const cShortRect& r, int left, int top, int right, int bottom) {
    const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
    return {Scale(r.top, h, top, 32), Scale(r.left, w, left, 32), Scale(r.top, h, bottom, 32),
            Scale(r.left, w, right, 32)};
}

// The face goes first so that it does not cover the outline. The port's colour is the outline
// colour afterwards.
void PaintFramed(cPort* port, const cShortRect& rect, const cRgbColor& face) {
    port->SetForeColor(face);
    port->PaintRect(rect);
    port->SetForeColor(kOutline);
    port->FrameRect(rect);
}

// A plug: a body with two prongs and its cable.
void DrawPlug(cPort* port, const cShortRect& r) {
    const cRgbColor face{0xC000, 0xC000, 0xC800};
    PaintFramed(port, Part32(r, 9, 4, 13, 12), face);
    PaintFramed(port, Part32(r, 19, 4, 23, 12), face);
    // Painted after the prongs, whose ends at 12 reach under the body's top edge at 11.
    PaintFramed(port, Part32(r, 5, 11, 27, 23), face);
    PaintFramed(port, Part32(r, 13, 23, 19, 30), kOutline);
}

// A strip of film: sprocket holes above and below a light frame.
void DrawFilm(cPort* port, const cShortRect& r) {
    PaintFramed(port, Part32(r, 2, 5, 30, 27), {0x3000, 0x3000, 0x3800});
    port->SetForeColor({0xFFFF, 0xFFFF, 0xFFFF});
    // Gives four holes, at 4, 10, 16 and 22, the last ending at 25, inside the strip's right edge
    // at 30.
    for (int x = 4; x < 28; x += 6) {
        port->PaintRect(Part32(r, x, 7, x + 3, 10));
        port->PaintRect(Part32(r, x, 22, x + 3, 25));
    }
    PaintFramed(port, Part32(r, 6, 12, 26, 20), {0x9000, 0xC000, 0xF000});
}

// A steaming cup, the applet; a failed start crosses it out in red.
void DrawCup(cPort* port, const cShortRect& r, bool failed) {
    const cRgbColor brown{0x9000, 0x5800, 0x2000};
    port->SetForeColor(kOutline);
    // The handle is drawn before the cup, which then covers the part of the oval left of 23.
    port->FrameOval(Part32(r, 20, 15, 29, 24));
    PaintFramed(port, Part32(r, 6, 12, 23, 28), brown);
    port->SetForeColor({0x8000, 0x8000, 0x8000});
    for (int x = 10; x <= 18; x += 4) {
        const cShortRect steam = Part32(r, x, 3, x + 1, 10);
        port->PaintRect(steam);
    }
    if (!failed) return;
    port->SetForeColor({0xE000, 0, 0});
    const cPenState pen = port->GetPenState();
    // The pen is 2 by 2, so the lines run 2 short of the rect's size: in a 32 by 32 rect they go
    // from 0 to 30, and the pen fills up to 32. The pen state is saved and put back, as Draw
    // restores only the colour.
    port->SetPenSize(2, 2);
    const std::int16_t w = static_cast<std::int16_t>(r.right - r.left - 2);
    const std::int16_t h = static_cast<std::int16_t>(r.bottom - r.top - 2);
    port->MoveTo(r.left, r.top);
    port->LineBy(w, h);
    port->MoveTo(r.left, static_cast<std::int16_t>(r.bottom - 2));
    port->LineBy(w, static_cast<std::int16_t>(-h));
    port->SetPenState(pen);
}

} // namespace

// An id that is neither in the check box range nor in the table does not set exists_, and Draw
// then paints nothing.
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
    // The form pictures get the first chance, and a true result ends the choice. The ids with
    // their own pictures are tested before the width, because they are 32 wide too and would
    // otherwise become crossed boxes.
    if (DrawFormPicture(port, id_, rect)) {
        // The form fields' own pictures.
    } else if (id_ == kPluginBitmap) {
        DrawPlug(port, rect);
    } else if (id_ == kMissingMovieBitmap) {
        DrawFilm(port, rect);
    } else if (id_ == kAppletBitmap || id_ == kAppletFailedBitmap) {
        DrawCup(port, rect, id_ == kAppletFailedBitmap);
    } else if (width_ >= 32) {
        // A framed box with a cross: the stand-in for something not shown.
        port->SetForeColor(kOutline);
        port->FrameRect(rect);
        port->MoveTo(rect.left, rect.top);
        // One less than the size, so that the line ends on the last pixel inside the rect.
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
        // The fractions are pixels of a 15 by 11 badge: at that size the bar is 9 wide, from 3 to
        // 12, and 1 high, from 5 to 6.
        const cShortRect bar{Scale(rect.top, h, 5, 11), Scale(rect.left, w, 3, 15),
                             Scale(rect.top, h, 6, 11), Scale(rect.left, w, 12, 15)};
        port->PaintRect(bar);
        if (id_ == kEndTagBitmap) {
            // Drawn in the bar colour still set. At 14 by 11 the slash starts at 4, 8 and moves by
            // 2, -6, ending at 6, 2.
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

// The base part is copied first, and if that fails the icon's fields stay as they were. A source
// that is not an icon gives only its base part and still counts as success.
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

// Only the id changes; the stored size stays. That suits a swap between equal sizes, such as
// kAppletBitmap and kAppletFailedBitmap, both 32 by 32.
void cIconElement::SetBitmapId(std::int16_t id, bool redraw) {
    if (id == bitmapId_) return;
    bitmapId_ = id;
    if (redraw) Invalidate(nullptr);
}

// Leaves one pixel free at the left, right and bottom but none at the top, so bounds of 34 by 33
// give a 32 by 32 picture. Bounds too small for this make an empty rect, which Draw ignores.
void cIconElement::DrawContent(RgnHandle, std::uint32_t) {
    cShortRect rect = GetBounds();
    rect.bottom = static_cast<std::int16_t>(rect.bottom - 1);
    rect.right = static_cast<std::int16_t>(rect.right - 1);
    rect.left = static_cast<std::int16_t>(rect.left + 1);
    cResBitmap(bitmapId_).Draw(rect);
}
