// Drawing of the fields that show text: the face, the value text through
// the value view, and the frame of each kind.
#include <algorithm>
#include <memory>
#include <utility>

#include "elements/form_fields.h"
#include "elements/icon_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "engine/line_height_table.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/region.h"

// Draws the fields that hold text and keeps the engine inside each one fitted to the space the
// field gives it. GetInnerRect takes the frame and any scroll bar strips off the bounds,
// BoundsChanged passes the result to the value's view, and DrawContent paints face, value, frame
// and decoration in that order. Subclasses vary the look by overriding those steps. A press goes
// to the host element first and reaches the value only when the field is selected; a drag that
// starts there is wrapped so the field hears of its steps.
void cTextFieldElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    cFlowHostElement::BoundsChanged(boundsChanged, visibleChanged, flag);
    cFlowEngine* engine = Nested();
    if (!engine) return;
    cShortRect inner;
    GetInnerRect(&inner);
    // Taken before AdjustViewRect gets the rect, so the origin is the corner just inside the frame
    // whatever that call does.
    const cLongPoint origin{inner.top, inner.left};
    AdjustViewRect(&inner);
    static_cast<void>(engine->View()->SetViewRect(inner, &origin));
}

void cTextFieldElement::GetInnerRect(cShortRect* rect) const {
    *rect = GetBounds();
    const auto frame = static_cast<std::int16_t>(GetFieldFrameWidth());
    InsetShortRect(rect, frame, frame);
}

void cTextAreaElement::GetInnerRect(cShortRect* rect) const {
    cTextFieldElement::GetInnerRect(rect);
    // Leaves 16 pixels for the bar. The clamp keeps a tiny area from turning inside out: left 10
    // and right 20 would give right 4, so right becomes 10 and the rect is empty.
    rect->right = static_cast<std::int16_t>(std::max<int>(rect->left, rect->right - 16));
    rect->bottom = static_cast<std::int16_t>(std::max<int>(rect->top, rect->bottom - 16));
}

void cSelectElement::GetInnerRect(cShortRect* rect) const {
    cTextFieldElement::GetInnerRect(rect);
    // A list gives up a strip on the right only. A pop-up gives it up too, and its arrow is drawn
    // there.
    rect->right = static_cast<std::int16_t>(std::max<int>(rect->left, rect->right - 16));
}

void cTextAreaElement::DrawContent(RgnHandle region, std::uint32_t flags) {
    cTextFieldElement::DrawContent(region, flags);
    // The base class erases the whole bounds, bar strips included, so the bars have to be redrawn
    // after it.
    bars_->Invalidate(region);
}

void cTextAreaElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    cTextFieldElement::BoundsChanged(boundsChanged, visibleChanged, flag);
    // The bars are synced after the base class has given the value's view its new rect.
    bars_->Sync(true, false);
}

void cTextAreaElement::ShowNestedSelection(cFlowEngine* engine) {
    cInputElement::ShowNestedSelection(engine);
    bars_->Sync(true, true);
}

bool cTextAreaElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                             cTrackContext* context, std::uint32_t* result) {
    // The bars lie inside the bounds, so they are tried before the text; otherwise a press on a
    // bar would move the caret beneath it.
    if (IsSelected() && bars_->HitTest(point, nullptr) != cFieldScrollBars::kNone) {
        if (result) *result = 0;
        static_cast<void>(bars_->Track(point, context));
        return false;
    }
    return cInputElement::Click(point, modifiers, clickCount, context, result);
}

bool cTextAreaElement::AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) {
    // In preview the input's version shows the edit cursor over the whole bounds, so the bars are
    // ruled out first.
    if (bars_->HitTest(point, nullptr) != cFieldScrollBars::kNone) return false;
    return cInputElement::AdjustCursor(point, modifiers, entered);
}

void cSelectElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    cTextFieldElement::BoundsChanged(boundsChanged, visibleChanged, flag);
    // A size_ of 1 is a pop-up, which is drawn with an arrow and no bar.
    if (!IsSelected() && size_ != 1) bars_->Sync(true, false);
}

void cSelectElement::SetSelected(bool selected, bool hilited, const cShortRect* clip) {
    cTextFieldElement::SetSelected(selected, hilited, clip);
    // Makes up for the syncs BoundsChanged skipped while the list was selected.
    if (!selected && size_ != 1) bars_->Sync(true, true);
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
        // Limits the value's drawing to the part of the field that needs it; a null region stands
        // for the whole field.
        cTempRgn part(GetBounds());
        if (region) part.Intersect(region);
        engine->View()->RedrawRegion(part, false, false, false);
    }
    // Drawn after the value, so text that runs to the edge cannot cover the frame.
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

namespace {
// The rect of option line i in port coordinates, or false past the lines.
bool OptionLineRect(const cFlowEngine& engine, std::int32_t i, cShortRect* rect) {
    // Option i is line i of the value text, so option numbers serve as line numbers throughout the
    // drawing.
    const cLineHeightTable& metrics = engine.View()->Metrics();
    if (i < 0 || i >= metrics.LineCount()) return false;
    cLongRect line{};
    std::int32_t ascent = 0;
    metrics.GetLineRect(i, true, &line, &ascent);
    metrics.DocumentRectToPort(line, rect);
    return true;
}
} // namespace

void cSelectElement::DrawDecoration() const {
    cPort* port = gCurrentPort;
    cFlowEngine* engine = Nested();
    if (!port || !engine) return;
    const cShortRect& b = GetBounds();
    const std::int32_t frame = GetFieldFrameWidth();
    const bool editing = IsSelected() && !IsPreviewMode();
    cColorSaver colors;
    port->SetForeColor({0, 0, 0});
    port->SetBackColor({0xFFFF, 0xFFFF, 0xFFFF});
    // A mark at the right of an option's line: the pop-up's arrow on a
    // closed pop-up, else the selection mark.
    auto mark = [&](std::int32_t i) {
        cShortRect line;
        // A selected option can lie past the last line of the value; it then gets no mark.
        if (!OptionLineRect(*engine, i, &line)) return;
        const bool arrow = size_ == 1 && !editing;
        const std::int16_t id = arrow ? kPopUpArrowBitmap : kSelectionMarkBitmap;
        std::int32_t w = 0, h = 0;
        cResBitmap picture(id);
        picture.GetSize(&w, &h);
        // The arrow keeps to the top of the box, while a selection mark follows its own line.
        const auto top = static_cast<std::int16_t>(arrow ? b.top + frame : line.top);
        // This is the strip GetInnerRect leaves free: with right 100 and frame 2 the picture
        // starts at 82, where the text area ends.
        const auto left = static_cast<std::int16_t>(b.right - (frame + 16));
        picture.Draw({top, left, static_cast<std::int16_t>(top + h), static_cast<std::int16_t>(left + w)});
    };
    if (size_ == 1) {
        mark(GetShownOption());
        return;
    }
    if (editing) {
        for (std::int32_t n = 0; n < selection_.Count(); ++n)
            mark(GetSelected(n));
        return;
    }
    // Printed lists get neither inverted options nor a redrawn bar.
    if (gPrinting) return;
    // The list shows its selected options inverted across the band left of
    // the bar; the first and last shown lines reach the band's edges.
    cShortRect band = b;
    InsetShortRect(&band, static_cast<std::int16_t>(frame), static_cast<std::int16_t>(frame));
    // One pixel wider than the inner rect, which gives up 16: with right 100 and frame 2 the band
    // ends at 83, the text at 82.
    band.right = static_cast<std::int16_t>(band.right - 15);
    for (std::int32_t n = 0; n < selection_.Count(); ++n) {
        const std::int32_t i = GetSelected(n);
        cShortRect line;
        // Only the first size_ options can be inverted: with size_ 4 those are options 0 to 3, and
        // option 4 is passed over.
        if (i >= size_ || !OptionLineRect(*engine, i, &line)) continue;
        line.left = band.left;
        line.right = band.right;
        if (i == 0) line.top = band.top;
        if (i == size_ - 1) line.bottom = band.bottom;
        cShortRect shown;
        // Cut to the band, so that inverting cannot reach the frame.
        if (IntersectShortRect(line, band, &shown)) port->InvertRect(shown);
    }
    // Comes last, because both the erasing and the band touch the bar's strip.
    bars_->Invalidate(nullptr);
}

void cSelectElement::DrawContent(RgnHandle region, std::uint32_t flags) {
    cFlowEngine* engine = Nested();
    const std::int32_t shown = GetShownOption();
    // Only a closed pop-up needs the shift, and not for option 0, whose line is at the top
    // already.
    const bool shift = engine && size_ == 1 && shown != 0 && (!IsSelected() || IsPreviewMode());
    if (!shift) {
        cTextFieldElement::DrawContent(region, flags);
        return;
    }
    // The chosen option at the top of the box, for this drawing only.
    cLineHeightTable& metrics = engine->View()->Metrics();
    std::int32_t height = 0, width = 0;
    metrics.GetLimits(&height, &width);
    const cLongPoint scroll = metrics.GetScroll();
    // Lifts the height limit, 0 meaning unlimited, before the chosen line is looked up and drawn.
    static_cast<void>(metrics.SetLimits(0, width));
    cLongRect line{};
    std::int32_t ascent = 0;
    metrics.GetLineRect(shown, true, &line, &ascent);
    // Leaves two pixels above the line: a line whose top is 48 gives a scroll of 46.
    metrics.SetScroll({line.top - 2, scroll.h});
    cTextFieldElement::DrawContent(region, flags);
    // GetContentSize reads these limits, so the temporary ones must not outlast the drawing.
    static_cast<void>(metrics.SetLimits(height, width));
    metrics.SetScroll({0, 0});
}

void cButtonElement::FrameField() const { DrawRaisedFrame(GetBounds()); }

void cSelectElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    // Only the width is kept from the base class; the height is worked out anew below.
    cTextFieldElement::GetContentSize(height, width);
    // The box shows SIZE lines; a pop-up one.
    std::int32_t lineHeight = 0, charWidth = 0;
    GetCharCell(&lineHeight, &charWidth);
    cShortRect margins;
    GetNestedViewOffset(&margins);
    std::int32_t lines = size_ * lineHeight;
    // Selected for editing, every option shows.
    if (IsSelected() && !IsPreviewMode())
        if (const cFlowEngine* engine = Nested())
            lines = std::max(lines, engine->View()->Metrics().TotalHeight());
    // With size_ 4, lines of 16, margins of 2 and a frame of 2, this is 64 + 4 = 68, and the frame
    // makes the height 72. The cap of 32000 keeps it within 16-bit coordinates.
    const std::int32_t shown = lines + margins.top + margins.bottom;
    *height = std::min(shown + 2 * GetFieldFrameWidth(), 32000);
}

namespace {
// A drag in a field's value text: the value engine's own tracking, the
// field told of every step.
class cFieldTextTracker : public cTracker {
  public:
    // The inner tracker is owned here; the field is only pointed to and has to outlive the
    // tracking.
    cFieldTextTracker(cTextFieldElement* field, std::unique_ptr<cTracker> inner)
        : field_(field), inner_(std::move(inner)) {}
    bool Step(cTrackContext& context, bool tick) override {
        // The value's engine moves first, so TrackStep sees the selection as this step left it.
        const bool more = inner_->Step(context, tick);
        field_->TrackStep();
        return more;
    }
    void End(cTrackContext& context) override {
        inner_->End(context);
        field_->TrackStep();
    }
    cFlowEngine* Engine() const override { return inner_->Engine(); }

  private:
    cTextFieldElement* field_;
    std::unique_ptr<cTracker> inner_;
};
} // namespace

bool cTextFieldElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                              cTrackContext* context, std::uint32_t* result) {
    // The host element goes first, since its handling may select the field; only a selected field
    // passes the press on.
    const bool taken = cFlowHostElement::Click(point, modifiers, clickCount, context, result);
    if (taken || !IsSelected()) return taken;
    cFlowEngine* engine = Nested();
    if (!engine) return taken;
    const cShortRect& view = engine->View()->GetViewRect();
    // A press on the frame, outside the value, goes to neither.
    if (point.v < view.top || point.v >= view.bottom || point.h < view.left || point.h >= view.right)
        return taken;
    // Done before the click, so the value handles the press as an active engine.
    if (!engine->IsActive()) engine->Activate(true);
    engine->Click(point, modifiers, context, result);
    // A drag begun by the value is taken out of the context, wrapped, and put back. The argument
    // is evaluated before BeginTracking runs, so the context has given up the old tracker by the
    // time it gets the new one.
    if (context && context->IsTracking())
        context->BeginTracking(std::make_unique<cFieldTextTracker>(this, context->TakeTracker()));
    return taken;
}
