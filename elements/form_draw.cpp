// Drawing of the fields that show text: the face, the value text through
// the value view, and the frame of each kind.
#include <algorithm>

#include "elements/form_fields.h"
#include "elements/icon_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/region.h"

void cTextFieldElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    cFlowHostElement::BoundsChanged(boundsChanged, visibleChanged, flag);
    cFlowEngine* engine = Nested();
    if (!engine) return;
    cShortRect inner = GetBounds();
    const auto frame = static_cast<std::int16_t>(GetFieldFrameWidth());
    InsetShortRect(&inner, frame, frame);
    const cLongPoint origin{inner.top, inner.left};
    static_cast<void>(engine->View()->SetViewRect(inner, &origin));
}

void cTextFieldElement::FrameField() const {
    if (cPort* port = gCurrentPort) port->FrameRect(GetBounds());
}

void cTextFieldElement::DrawContent(RgnHandle region, std::uint32_t) {
    cPort* port = gCurrentPort;
    if (!port) return;
    cColorSaver colors;
    port->SetBackColor(GetFieldBackColor());
    port->EraseRect(GetBounds());
    if (cFlowEngine* engine = Nested()) {
        cTempRgn part(GetBounds());
        if (region) part.Intersect(region);
        engine->View()->RedrawRegion(part, false, false, false);
    }
    FrameField();
    DrawDecoration();
}

void cInputElement::FrameField() const {
    cPort* port = gCurrentPort;
    if (!port) return;
    if (!hidden_) {
        DrawSunkenFrame(GetBounds());
        return;
    }
    // A hidden field shows as a light-blue outline among the invisibles.
    const cRgbColor fore = port->GetForeColor();
    port->SetForeColor({0x9999, 0x9999, 0xFFFF});
    port->FrameRect(GetBounds());
    port->SetForeColor(fore);
}

void cSelectElement::FrameField() const { DrawSunkenFrame(GetBounds()); }

void cSelectElement::DrawDecoration() const {
    if (size_ != 1) return;
    // The pop-up arrow at the right of the box.
    const cShortRect& b = GetBounds();
    const auto right = static_cast<std::int16_t>(b.right - GetFieldFrameWidth());
    const auto top = static_cast<std::int16_t>(b.top + GetFieldFrameWidth());
    cResBitmap(kPopUpArrowBitmap)
        .Draw({top, static_cast<std::int16_t>(right - 16), static_cast<std::int16_t>(top + 17),
               right});
}

void cButtonElement::FrameField() const { DrawRaisedFrame(GetBounds()); }

void cSelectElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    cTextFieldElement::GetContentSize(height, width);
    // The box shows SIZE lines; a pop-up one.
    std::int32_t lineHeight = 0, charWidth = 0;
    GetCharCell(&lineHeight, &charWidth);
    cShortRect margins;
    GetNestedViewOffset(&margins);
    const std::int32_t shown = size_ * lineHeight + margins.top + margins.bottom;
    *height = std::min(shown + 2 * GetFieldFrameWidth(), 32000);
}
