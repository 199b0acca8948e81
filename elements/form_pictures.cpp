// The small pictures of the form fields, drawn in code: check boxes and
// radio buttons in each state (13 x 13), the pop-up arrow (16 x 17) and the
// selection mark (16 x 10).
#include "elements/form_fields.h"
#include "elements/icon_element.h"
#include "toolbox/port.h"

namespace {

// Draws the form field pictures straight into a port with rectangles, ovals and lines.
// DrawFormPicture picks a painter from the picture number and passes it the target rect, while
// cCheckElement::DrawContent goes the other way and builds a number from the element's state, so
// both must agree on what the low two bits mean. Points that At and Part compute are fractions of
// a design grid and scale with the rect. Each painter sets its own foreground colour first, so
// none depends on what was drawn before it.
constexpr cRgbColor kBlack{0, 0, 0};
constexpr cRgbColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr cRgbColor kPressedFace{0xC000, 0xC000, 0xC000};
constexpr cRgbColor kShadow{0x8000, 0x8000, 0x8000};

// A point of the picture in parts of `of` of the rect it is drawn into.
std::int16_t At(std::int16_t origin, std::int32_t span, std::int32_t part, std::int32_t of) {
    // The product is formed in 32 bits and the division drops the fraction: part 9 of 13 over a
    // span of 26 is 234 / 13 = 18.
    return static_cast<std::int16_t>(origin + span * part / of);
}

cShortRect Part(const cShortRect& r, int left, int top, int right, int bottom, int of) {
    const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
    // The parts come in as left, top, right, bottom, but a cShortRect is filled as top, left,
    // bottom, right.
    return {At(r.top, h, top, of), At(r.left, w, left, of), At(r.top, h, bottom, of),
            At(r.left, w, right, of)};
}

void Line(cPort* port, std::int16_t h1, std::int16_t v1, std::int16_t h2, std::int16_t v2) {
    port->MoveTo(h1, v1);
    port->LineBy(static_cast<std::int16_t>(h2 - h1), static_cast<std::int16_t>(v2 - v1));
}

// A tick from the lower left up to the right, two pixels thick.
void DrawTick(cPort* port, const cShortRect& r, int of) {
    const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
    // The pen state is put back at the end, or frames and lines drawn later would be two pixels
    // thick.
    const cPenState pen = port->GetPenState();
    port->SetPenSize(2, 2);
    port->SetForeColor(kBlack);
    Line(port, At(r.left, w, 3, of), At(r.top, h, 6, of), At(r.left, w, 5, of),
         At(r.top, h, 8, of));
    Line(port, At(r.left, w, 5, of), At(r.top, h, 8, of), At(r.left, w, 9, of),
         At(r.top, h, 3, of));
    port->SetPenState(pen);
}

void DrawCheckBox(cPort* port, const cShortRect& r, bool checked, bool pressed) {
    // The face goes down first because it fills the whole rect; the two frames are then drawn over
    // its edge.
    port->SetForeColor(pressed ? kPressedFace : kWhite);
    port->PaintRect(r);
    port->SetForeColor(kShadow);
    port->FrameRect(r);
    port->SetForeColor(kBlack);
    port->FrameRect({static_cast<std::int16_t>(r.top + 1), static_cast<std::int16_t>(r.left + 1),
                     static_cast<std::int16_t>(r.bottom - 1),
                     static_cast<std::int16_t>(r.right - 1)});
    if (checked) DrawTick(port, r, 13);
}

void DrawRadio(cPort* port, const cShortRect& r, bool checked, bool pressed) {
    port->SetForeColor(pressed ? kPressedFace : kWhite);
    port->PaintOval(r);
    port->SetForeColor(kBlack);
    port->FrameOval(r);
    // In a 13 x 13 rect the dot runs from 4 to 9, five pixels with four left free on each side. It
    // takes the black set for the ring.
    if (checked) port->PaintOval(Part(r, 4, 4, 9, 9, 13));
}

// A raised grey button with a triangle pointing down.
void DrawPopUpArrow(cPort* port, const cShortRect& r) {
    port->SetForeColor(kPressedFace);
    port->PaintRect(r);
    port->SetForeColor(kWhite);
    Line(port, r.left, r.top, static_cast<std::int16_t>(r.right - 2), r.top);
    Line(port, r.left, r.top, r.left, static_cast<std::int16_t>(r.bottom - 2));
    port->SetForeColor(kShadow);
    Line(port, static_cast<std::int16_t>(r.right - 1), r.top, static_cast<std::int16_t>(r.right - 1),
         static_cast<std::int16_t>(r.bottom - 1));
    Line(port, r.left, static_cast<std::int16_t>(r.bottom - 1),
         static_cast<std::int16_t>(r.right - 1), static_cast<std::int16_t>(r.bottom - 1));
    port->SetForeColor(kBlack);
    const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Each row starts one pixel further right and ends one further left: at 16 pixels wide the
    // rows run 4 to 11, 5 to 10, 6 to 9 and 7 to 8.
    for (int row = 0; row < 4; ++row) {
        const std::int16_t v = At(r.top, h, 7, 17);
        Line(port, static_cast<std::int16_t>(At(r.left, w, 4, 16) + row),
             static_cast<std::int16_t>(v + row), static_cast<std::int16_t>(At(r.left, w, 11, 16) - row),
             static_cast<std::int16_t>(v + row));
    }
}

} // namespace

bool DrawFormPicture(cPort* port, std::int16_t id, const cShortRect& rect) {
    if (id >= kCheckBoxBitmapFirst && id <= kCheckBoxBitmapLast) {
        // Bit 1 of the offset is the checked state and bit 0 the pressed one; a radio button both
        // checked and pressed has offset 3.
        const int state = id - kRadioBitmapFirst;
        const bool radio = id < kCheckBoxBitmapFirst + 4;
        const bool checked = (state & 2) != 0;
        const bool pressed = (state & 1) != 0;
        if (radio)
            DrawRadio(port, rect, checked, pressed);
        else
            DrawCheckBox(port, rect, checked, pressed);
        return true;
    }
    if (id == kPopUpArrowBitmap) {
        DrawPopUpArrow(port, rect);
        return true;
    }
    if (id == kSelectionMarkBitmap) {
        // In a 16 x 10 rect this box is 12 wide and 6 high: the top part, 10 * -1 / 16, is cut to
        // 0 and the bottom, 10 * 11 / 16, to 6.
        DrawTick(port, Part(rect, 2, -1, 14, 11, 16), 13);
        return true;
    }
    return false;
}

void cCheckElement::DrawContent(RgnHandle, std::uint32_t) {
    const std::int16_t first = IsRadio() ? kRadioBitmapFirst : kCheckBoxFirstState;
    cResBitmap(static_cast<std::int16_t>(first + (checked_ ? 2 : 0) + (pressed_ ? 1 : 0)))
        .Draw(GetBounds());
}
