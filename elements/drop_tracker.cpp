/*
 * Follows a drag over a page and shows where it would drop. Each move in the window turns the
 * pointer into an engine and a text position, and a position that passes the checks becomes the
 * target, while a refused one clears it. Setting and clearing both go through MoveDropCaret, which
 * keeps caret_ equal to the bar now on the screen. As the bar is removed by inverting it again, it
 * must be erased through the engine that drew it, before the target changes.
 */
#include "elements/drop_tracker.h"

#include "elements/flow_host.h"
#include "engine/flow_engine.h"
#include "engine/flow_selection.h"
#include "engine/flow_view.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"

namespace {

// The right and bottom edges are outside: with left 0 and right 100, h 99 is in and h 100 is not.
bool Inside(cShortPoint point, const cShortRect& rect) {
    return point.v >= rect.top && point.v < rect.bottom && point.h >= rect.left && point.h < rect.right;
}

} // namespace

cDropTracker::cDropTracker(cDragRef* drag, cFlowEngine* topEngine, void* sourceHost, cFlowEngine* sourceEngine,
                           const cTextRange& sourceRange)
    : drag_(drag), topEngine_(topEngine), sourceHost_(sourceHost), sourceEngine_(sourceEngine),
      sourceRange_(sourceRange) {}

// Erasing the bar draws through the target engine, so that engine must still exist here.
cDropTracker::~cDropTracker() { ClearTarget(); }

bool cDropTracker::Track(std::int16_t message) {
    switch (message) {
    case kTrackEnter:
        caret_ = cTextPos{kNoDropCaret, 0};
        hiddenHilite_ = -1;
        return false;
    case kTrackInWindow:
        return TrackInWindow();
    case kTrackLeave:
        ClearTarget();
        return false;
    default:
        return false;
    }
}

bool cDropTracker::TrackInWindow() {
    cFlowView* view = topEngine_ ? topEngine_->View() : nullptr;
    if (!view || !drag_) return false;
    cDrawSection section;
    const bool drawing = view->BeginDraw(&section);
    // The drag's place is in window coordinates; the port's origin makes it
    // a port point.
    cShortPoint point = drag_->DropPoint();
    // With an origin of 200, a window h of 30 becomes 230.
    if (cPort* port = topEngine_->Port()) {
        point.h = static_cast<std::int16_t>(point.h + port->OriginH());
        point.v = static_cast<std::int16_t>(point.v + port->OriginV());
    }
    cEmbeddedElement* element = nullptr;
    cFlowEngine* engine = nullptr;
    cTextPos position;
    std::uint32_t flags = 0;
    const bool found =
        Inside(point, view->GetViewRect()) && FindDropPosition(point, &element, &engine, &position, &flags);
    // Closed before the target is set, because MoveDropCaret opens a drawing section of its own.
    if (drawing) view->EndDraw(&section);
    if (!found) {
        ClearTarget();
        return false;
    }
    SetTarget(element, engine, position, flags);
    return true;
}

bool cDropTracker::FindDropPosition(cShortPoint point, cEmbeddedElement** element, cFlowEngine** engine,
                                    cTextPos* position, std::uint32_t* flags) {
    *element = nullptr;
    *engine = nullptr;
    *flags = 0;
    cFlowEngine* under = GetEngineAtOffset(topEngine_, point, element);
    if (!under || !under->View()) return false;
    cTextRange range;
    under->PointToPosition(point, &range, false);
    *position = range.start;
    const cShortRect& viewRect = under->View()->GetViewRect();
    // The pointer may lie outside the view of the engine found. The position then counts only if
    // the top of its caret is inside that view.
    if (!Inside(point, viewRect)) {
        cShortPoint at;
        std::int32_t height = 0;
        under->PositionToPoint(position->offset, position->side, &at, &height);
        if (!Inside(at, viewRect)) return false;
    }
    // A selection is never dropped onto itself.
    if (IsOverSource() && under == sourceEngine_ && position->offset >= sourceRange_.start.offset &&
        position->offset <= sourceRange_.end.offset)
        return false;
    // The flag is set only for a real selection in the engine being edited, both ends included:
    // with 10 to 20 selected, 20 is still in it. An empty selection sets nothing.
    cFlowEngine* editing = GetEditingEngine(topEngine_);
    if (editing == under) {
        const cTextRange& selected = under->Selection().Range();
        if (selected.start.offset != selected.end.offset && position->offset >= selected.start.offset &&
            position->offset <= selected.end.offset)
            *flags |= kDropInSelection;
    } else if (editing && editing->Selection().HitsSelection(point)) {
        // The pointer is on the selection of an engine other than the one found under it.
        return false;
    }
    // Every drag has one item.
    if (!CanAccept(1, under, *flags)) return false;
    *engine = under;
    return true;
}

bool cDropTracker::CanAccept(std::uint32_t item, cFlowEngine* engine, std::uint32_t flags) {
    // The flag is refused here and not in the search, so an override of CanAccept can allow such a
    // drop.
    if (flags & kDropInSelection) return false;
    return CanAcceptEngineDrag(drag_, item, engine);
}

void cDropTracker::SetTarget(cEmbeddedElement* element, cFlowEngine* engine, const cTextPos& position,
                             std::uint32_t flags) {
    // A pointer that stays on the same target causes no redrawing.
    if (element == targetElement_ && engine == targetEngine_ && position == targetPosition_ &&
        flags == targetFlags_)
        return;
    if (engine != targetEngine_) {
        // Tested before the new engine is stored. Once set it stays set, even when the drag
        // returns to its source.
        if (!HasLeftSource() && engine != sourceEngine_) enteredElsewhere_ = true;
        // Erases the bar while targetEngine_ is still the old engine.
        ClearTarget();
        targetElement_ = element;
        targetEngine_ = engine;
    }
    targetFlags_ = flags;
    targetPosition_ = position;
    MoveDropCaret((flags & kDropInSelection) ? cTextPos{kNoDropCaret, 0} : position);
}

void cDropTracker::ClearTarget() {
    // Must come first: without targetEngine_ the bar could no longer be erased.
    MoveDropCaret(cTextPos{kNoDropCaret, 0});
    targetElement_ = nullptr;
    targetEngine_ = nullptr;
    targetFlags_ = 0;
    targetPosition_ = cTextPos{kNoDropCaret, 0};
}

void cDropTracker::MoveDropCaret(const cTextPos& position) {
    // Drawing the same place twice would remove the bar and leave caret_ claiming it is there.
    if (position == caret_) return;
    cFlowView* view = targetEngine_ ? targetEngine_->View() : nullptr;
    if (!view) {
        caret_ = position;
        return;
    }
    cDrawSection section;
    const bool drawing = view->BeginDraw(&section);
    DrawDropCaret(caret_);
    cFlowSelection& selection = targetEngine_->Selection();
    // Gives the selection back the state saved when the bar last stood on its caret; -1 means that
    // nothing is saved.
    if (hiddenHilite_ >= 0) {
        selection.SetHiliteState(static_cast<std::uint8_t>(hiddenHilite_));
        hiddenHilite_ = -1;
    }
    // The insertion caret and the drop caret never overlap.
    const cTextRange& selected = selection.Range();
    if (position.offset != kNoDropCaret && selected.start.offset == selected.end.offset &&
        selected.start.offset == position.offset) {
        hiddenHilite_ = selection.HiliteState();
        selection.SetHiliteState(kHiliteOff);
    }
    DrawDropCaret(position);
    caret_ = position;
    if (drawing) view->EndDraw(&section);
}

void cDropTracker::DrawDropCaret(const cTextPos& position) {
    if (position.offset == kNoDropCaret || !targetEngine_) return;
    cPort* port = gCurrentPort ? gCurrentPort : targetEngine_->Port();
    if (!port) return;
    cShortPoint at;
    std::int32_t height = 0;
    // A point at h 100, v 40 with a height of 12 inverts the columns 100 and 101 from 40 up to 52.
    targetEngine_->PositionToPoint(position.offset, position.side, &at, &height);
    // Inverting is its own undoing: the second drawing removes the bar.
    port->InvertRect(cShortRect{at.v, at.h, static_cast<std::int16_t>(at.v + height),
                                static_cast<std::int16_t>(at.h + 2)});
}
