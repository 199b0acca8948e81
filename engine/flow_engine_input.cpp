// cFlowEngine: clicks, arrow keys, activation and idle time.
#include <cstdlib>
#include <memory>

#include "engine/embedded_element.h"
#include "engine/line_formatter.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "platform/input_state.h"
#include "engine/track_context.h"
#include "toolbox/input.h"
#include "toolbox/port.h"

// Turns mouse, keyboard and idle events into changes of selection, active element and cursor.
// Input goes to the active element while there is one, otherwise to the text selection. Click
// first counts the press, then finds an element through ObjectAtPoint, which rests on
// PointToPosition, and may change the active element before passing the press on. The click count,
// point and time carry over from one press to the next, and a count of 0 makes the next press a
// first click. OffsetToPoint goes the other way, from text offset to document point, and
// ScrollToShow builds on it.
std::uint8_t cFlowEngine::NextClickCount(cShortPoint point, std::uint16_t modifiers) const {
    // The time difference is unsigned, so it stays right when the millisecond clock wraps around
    // to 0.
    const bool again = !(modifiers & kRightButton) && clickCount_ > 0 &&
                       NowMilliseconds() - clickTime_ <= platform::DoubleClickTime() &&
                       std::abs(point.h - clickPoint_.h) <= 2 &&
                       std::abs(point.v - clickPoint_.v) <= 2;
    // At 255 the count restarts at 1. Adding one more would wrap to 0, the value that stands for
    // no earlier click.
    return again && clickCount_ < 255 ? static_cast<std::uint8_t>(clickCount_ + 1) : 1;
}

std::uint8_t cFlowEngine::CountClick(cShortPoint point, std::uint16_t modifiers) {
    // The count has to be taken before the point and time are overwritten, or the press would be
    // compared with itself.
    clickCount_ = NextClickCount(point, modifiers);
    clickPoint_ = point;
    clickTime_ = NowMilliseconds();
    return clickCount_;
}

void cFlowEngine::ArrowKey(std::uint32_t key, std::uint16_t modifiers) {
    const cTextRange before = selection_.Range();
    selection_.ArrowKey(key, modifiers);
    // The mark is only ever set here, so a key that leaves the range as it was does not clear an
    // earlier change.
    if (!(selection_.Range() == before)) selectionChanged_ = 1;
}

void cFlowEngine::Activate(bool active, bool flag) {
    if (activeObject_)
        activeObject_->SetHilited(active, flag);
    else
        selection_.SetActive(active, true);
    // Losing activation compacts the engine whether the highlight belonged to an element or to the
    // selection.
    if (!active) Compact();
}

bool cFlowEngine::IsActive() const {
    if (activeObject_) return activeObject_->IsHilited();
    return selection_.HiliteState() != kHiliteInactive;
}

void cFlowEngine::Idle() {
    // The active element idles inside a draw section on this engine's view, and the caret does not
    // blink meanwhile.
    if (activeObject_) {
        cDrawSection section;
        view_->BeginDraw(&section);
        activeObject_->Idle();
        view_->EndDraw(&section);
        return;
    }
    selection_.BlinkCaret();
}

std::uint32_t cFlowEngine::GetIdleInterval() const {
    return activeObject_ ? activeObject_->GetIdleInterval() : selection_.GetBlinkInterval();
}

bool cFlowEngine::IsLeftOfText(cShortPoint point) const {
    const cLineHeightTable& metrics = view_->Metrics();
    // The first term is widened so that the whole sum is done in 64 bits and a large scroll value
    // cannot overflow it.
    const std::int64_t left = static_cast<std::int64_t>(metrics.GetOrigin().h) +
                              metrics.GetViewOffset().left - metrics.GetScroll().h;
    return point.h < left;
}

std::int32_t cFlowEngine::LineOfPosition(std::uint32_t offset, std::uint8_t side) const {
    std::int32_t line = lines_.LineOfOffset(offset);
    if (side && line > 0 && offset > 0 && lines_.GetLineBounds(line) == offset) --line;
    return line;
}

void cFlowEngine::OffsetToPoint(std::uint32_t offset, std::uint8_t side, cLongPoint* point,
                                std::int32_t* lineHeight) {
    const std::int32_t line = LineOfPosition(offset, side);
    cLongRect rect;
    std::int32_t ascent = 0;
    view_->Metrics().GetLineRect(line, false, &rect, &ascent);
    cPortSaver saver(GetDrawPort());
    point->v = rect.top;
    point->h = rect.left + view_->Formatter().OffsetToX(line, offset, side != 0);
    if (lineHeight) *lineHeight = rect.bottom - rect.top;
}

void cFlowEngine::PositionToPoint(std::uint32_t offset, std::uint8_t side, cShortPoint* point,
                                  std::int32_t* lineHeight) {
    cLongPoint document;
    OffsetToPoint(offset, side, &document, lineHeight);
    *point = UnpackPoint(view_->Metrics().DocumentPointToPort(document));
}

bool cFlowEngine::ScrollToShow(const cShortRect& visible, bool end, std::int32_t* dv,
                               std::int32_t* dh) {
    const cTextPos& at = end ? selection_.Range().end : selection_.Range().start;
    cLongPoint caret;
    std::int32_t height = 0;
    OffsetToPoint(at.offset, at.side, &caret, &height);
    cLongRect shown;
    view_->Metrics().PortRectToDocument(visible, &shown);
    const std::int32_t bottom = caret.v + height;
    *dv = 0;
    *dh = 0;
    // Only the line's bottom is tested. The distance brings it to the middle of the shown area:
    // with 0 to 400 shown and a bottom at 500, dv is -100 - 200 = -300, and 500 - 300 = 200.
    // Nothing is scrolled here; the caller gets the distances.
    if (bottom < shown.top || bottom > shown.bottom)
        *dv = (shown.bottom - bottom) - (shown.bottom - shown.top) / 2;
    if (caret.h < shown.left || caret.h > shown.right)
        *dh = (shown.right - caret.h) - (shown.right - shown.left) / 2;
    return *dv != 0 || *dh != 0;
}

cRunObject* cFlowEngine::PointToPosition(cShortPoint point, cTextRange* range, bool objectsOnly) {
    // Floats are tried before the lines, so a float wins over text at the same point.
    if (cEmbeddedElement* floating = floats_.FindFloatAt(point, range)) return floating;
    const cLineHeightTable& metrics = view_->Metrics();
    const cLongPoint document = metrics.PortPointToDocument(point);
    const std::int32_t top = metrics.GetViewOffset().top;
    cTextPos position;
    // With no lines at all the point counts as below the text, which keeps LineAtPoint from being
    // asked about an empty layout.
    if (metrics.LineCount() == 0 || document.v >= top + metrics.TotalHeight()) {
        position = {text_.Length(), 1};
        FixPositionSide(&position);
    } else if (document.v < top) {
        position = {0, 0};
    } else {
        const std::int32_t line = metrics.LineAtPoint(PackPoint(point));
        cLongRect rect;
        std::int32_t ascent = 0;
        metrics.GetLineRect(line, true, &rect, &ascent);
        cShortRect port;
        metrics.DocumentRectToPort(rect, &port);
        // The point relative to the line's port rectangle; v comes before h in this initialiser.
        const cShortPoint local{static_cast<std::int16_t>(point.v - port.top),
                                static_cast<std::int16_t>(point.h - port.left)};
        cPortSaver saver(GetDrawPort());
        cRunObject* object = view_->Formatter().XToOffset(line, local, range, true);
        // The range has already been passed to XToOffset, so the caller can use the position even
        // when null comes back for text.
        if (objectsOnly && object && (object->GetFlags() & kRunIsStyle)) return nullptr;
        return object;
    }
    // Above or below the lines the range is empty, which ObjectAtPoint takes as no element hit.
    range->SetPositions(position, position);
    if (objectsOnly) return nullptr;
    return runs_.RunAt(position.offset, position.side != 0, nullptr);
}

cEmbeddedElement* cFlowEngine::ObjectAtPoint(cShortPoint point, bool forCursor) {
    cTextRange range;
    cRunObject* object = PointToPosition(point, &range, true);
    if (!object || (object->GetFlags() & kRunIsStyle) || range.start.offset == range.end.offset)
        return nullptr;
    auto* element = dynamic_cast<cEmbeddedElement*>(object);
    if (!element) return nullptr;
    // A live element answers for itself, so the result may be null or an element other than the
    // one found here.
    if (element->GetFlags() & kRunLive) return element->HitTest(point, forCursor);
    // An element may take presses away from its handles (an image whose
    // hotspots are edited).
    if (!forCursor && !element->IsOverHandle(point, false)) return nullptr;
    return element;
}

void cFlowEngine::Click(cShortPoint point, std::uint16_t modifiers, cTrackContext* context,
                        std::uint32_t* result) {
    const std::uint8_t count = CountClick(point, modifiers);
    *result = 0;
    cEmbeddedElement* object = ObjectAtPoint(point, false);
    bool activated = false;
    // A press on a handle, or with Shift down, leaves the active element as it is. Any other press
    // makes the element under it active, or none when it hits plain text.
    if (!(object && object->HitTestHandles(point) >= 0) && !(modifiers & kShiftKey)) {
        if (object && (modifiers & kAltKey)) {
            // The innermost host whose nested text holds it; none when it
            // stands in this engine's own text.
            cEmbeddedElement* host = nullptr;
            for (cRunIterator it(runs_, 0, cRunIterator::kInline | cRunIterator::kFloating);
                 !it.Done() && !host; it.Next())
                if (auto* e = dynamic_cast<cEmbeddedElement*>(it.Object()); e && e->IsFlowHost())
                    host = e->FindEngineOf(object);
            object = host;
        }
        activated = SetActiveObject(object);
        // Read back from the engine, so the press goes to the element that is really active after
        // the call.
        object = activeObject_;
    }
    // With a context this runs once tracking is over, after Click has returned, so the caller must
    // keep result valid until then. A nonzero result puts the count back to 1.
    auto after = [this, result] {
        if (*result != 0) clickCount_ = 1;
    };
    if (!object) {
        // The old range is copied into the closure because the comparison may run after this call
        // has ended.
        const cTextRange before = selection_.Range();
        selection_.Click(point, modifiers, count, context, result);
        auto changed = [this, before] {
            if (!(selection_.Range() == before)) selectionChanged_ = 1;
        };
        if (context) {
            context->AfterTracking(changed);
            context->AfterTracking(after);
        } else {
            changed();
            after();
        }
        return;
    }
    // The press that activates such an element is used up by that and is not passed on as a click.
    if (activated && (object->GetFlags() & kRunActivateOnly)) return;
    // The element may belong to a nested engine, so drawing is opened on its owner's view.
    cFlowEngine* owner = object->GetOwner() ? object->GetOwner() : this;
    cFlowView* view = owner->View();
    // Shared ownership keeps the section alive in the closure until a drag that outlasts this call
    // has ended.
    auto section = std::make_shared<cDrawSection>();
    view->BeginDraw(section.get());
    if (context) context->Push(view, section.get());
    object->Click(point, modifiers, count, context, result);
    // Undoes the setup in reverse: the context lets go of the section before the view ends it.
    auto close = [context, view, section] {
        if (context) context->Pop(section.get());
        view->EndDraw(section.get());
    };
    if (context) {
        context->AfterTracking(close);
        context->AfterTracking(after);
    } else {
        close();
        after();
    }
}

bool cFlowEngine::AdjustCursor(cShortPoint point, std::uint16_t modifiers) {
    // Read before any SetHoverObject call, so that the element can be told whether the mouse has
    // just come onto it.
    cRunObject* previous = GetHoverObject();
    // With Alt down this search is skipped, and the lookup below takes the run at the point
    // without asking a live element's HitTest.
    if (!(modifiers & kAltKey))
        if (cEmbeddedElement* object = ObjectAtPoint(point, true)) {
            SetHoverObject(object);
            return object->AdjustCursor(point, modifiers, object != previous);
        }
    const cShortRect& r = view_->GetViewRect();
    if (point.h >= r.left && point.h < r.right && point.v >= r.top && point.v < r.bottom) {
        cTextRange range;
        cRunObject* object = PointToPosition(point, &range, false);
        if (object && !(object->GetFlags() & kRunIsStyle) &&
            range.start.offset != range.end.offset) {
            SetHoverObject(object);
            return object->AdjustCursor(point, modifiers, object != previous);
        }
        // In preview mode plain text sets no cursor: the hover object is cleared below and the
        // caller gets false.
        if (!IsPreviewMode()) {
            SetHoverObject(nullptr);
            if (IsLeftOfText(point))
                SetAppCursor(LoadAppCursor(kLeftMarginCursor));
            else
                SetEditCursor();
            return true;
        }
    }
    SetHoverObject(nullptr);
    return false;
}
