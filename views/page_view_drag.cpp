// The page view as a drag source and a drop target: moves and copies
// within the page, copies into other page windows, drops from elsewhere.
#include <memory>
#include <new>
#include <vector>

#include "elements/flow_host.h"
#include "engine/flow_engine.h"
#include "engine/flow_selection.h"
#include "engine/embedded_element.h"
#include "engine/flow_view.h"
#include "toolbox/error_report.h"
#include "toolbox/input.h"
#include "toolbox/link_ref.h"
#include "toolbox/region.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "views/image_map_editor.h"
#include "views/page_drag.h"
#include "views/page_view.h"

namespace {

// True when engine lies inside an element of the dragged range: a move
// there would delete its own target first.
bool NestedInDraggedRange(cFlowEngine* engine, const cDragSourceRecord& source) {
    for (cFlowEngine* inner = engine; inner;) {
        auto* host = dynamic_cast<cFlowHostElement*>(inner->HostElement());
        if (!host) return false;
        cFlowEngine* owner = host->GetOwner();
        if (!owner) return false;
        if (owner == source.engine) {
            cTextRange range = source.range;
            range.Order();
            const std::int32_t at = owner->Runs().OffsetOfObject(host);
            if (at >= static_cast<std::int32_t>(range.start.offset) && at < static_cast<std::int32_t>(range.end.offset))
                return true;
        }
        inner = owner;
    }
    return false;
}

}  // namespace

bool PPageView::DragSelection(const cMouseEvent& event) {
    if (!engine_) return false;
    FocusDraw();
    const cShortPoint point{event.v, event.h};
    bool useSelection = true;
    bool elementActivated = false;
    cDragSourceRecord record;
    // Only Control may be held: it asks for a copy. A read-only page (a
    // preview) leaves its elements to their own clicks.
    if (!(event.modifiers & ~static_cast<std::uint16_t>(kControlKey)) && !IsReadOnly()) {
        cEmbeddedElement* under = nullptr;
        if (cFlowEngine* engine = GetEngineAtOffset(engine_.get(), point, &under)) {
            record.engine = engine;
            record.host = engine == engine_.get() ? nullptr : engine->HostElement();
            cTextRange range;
            auto* element = dynamic_cast<cEmbeddedElement*>(engine->PointToPosition(point, &range, false));
            range.Order();
            if (element && range.start.offset != range.end.offset) {
                // The handles resize; inside a selected element's frame its
                // content takes the press.
                if (element->IsOverHandle(point, false)) return false;
                if (element->IsSelected() && element->IsHilited()) {
                    cTempRgn ring;
                    element->GetFrameRegion(ring, false);
                    if (!ring.Get()->Contains(point.h, point.v)) return false;
                    ActivateEngine(dynamic_cast<cFlowHostElement*>(record.host), engine);
                    useSelection = false;
                    elementActivated = true;
                    record.range = range;
                    SelectionChanged(false);
                    FocusDraw();
                }
                cTextRange selected = engine->Selection().Range();
                selected.Order();
                cShortRect outer{};
                element->GetOuterRect(&outer);
                const bool inOuter =
                    point.h >= outer.left && point.h < outer.right && point.v >= outer.top && point.v < outer.bottom;
                if ((range.start.offset < selected.start.offset || range.end.offset > selected.end.offset) && inOuter) {
                    // The element alone.
                    useSelection = false;
                    record.range = range;
                }
            }
        }
    }
    if (useSelection) {
        cFlowEngine* context = GetEditContext();
        record.engine = context;
        record.host = context && context != engine_.get() ? engine_->ActiveObject() : nullptr;
        if (context) {
            cTextRange selection = context->Selection().Range();
            selection.Order();
            // A second click of a double click selects; it never drags.
            if (selection.start.offset == selection.end.offset || !context->Selection().HitsSelection(point) ||
                engine_->NextClickCount(point, event.modifiers) > 1)
                return false;
            record.range = selection;
        }
    }
    if (!record.engine) return false;
    // What leaves the view carries the page's FORM when the range starts
    // the page; a move within the view takes the range from the record.
    std::unique_ptr<cFlowEngine> withForm;
    if (const ResultCode r = CopyWithOpeningForm(record.engine, record.range, &withForm); r != kNoErr) {
        ReportError(r);
        return false;
    }
    DragSourceRecord() = record;
    cPageDragSender sender(withForm ? withForm.get() : record.engine,
                           withForm ? cTextRange(0, withForm->Text().Length()) : record.range, this);
    ViewDragState().Begin(this);
    const bool ran = sender.DoDrag(point);
    ReleaseDrawFocus(this);
    FocusDraw();
    ViewDragState().Reset();
    return ran || elementActivated;
}

std::uint32_t PPageView::DragTrack(std::int16_t message, cDragRef* drag) {
    if (readOnly_ || !engine_) return kDropNone;
    FocusDraw();
    if (message == kTrackInWindow) AutoScrollDrag(drag);
    else autoScrollStart_ = -1;
    if (message == kTrackEnter) {
        const bool ours = ViewDragState().SourceView() != nullptr;
        dropTracker_.reset(AllocationAllowed() ? new (std::nothrow) cPageDropTracker(
                                                     drag, engine_.get(), ours ? &DragSourceRecord() : nullptr,
                                                     IsSourceView(), this)
                                               : nullptr);
        if (!dropTracker_) return kDropNone;
    }
    std::uint32_t result = kDropNone;
    if (dropTracker_) {
        // A selected picture whose hotspots are being edited takes a link
        // dropped on one of them.
        cImageMapEditor* editor = GetSelectedImageMap();
        result = editor ? editor->DragOver(message, drag) : kDropNone;
        if (result == kDropNone) {
            if (dropTracker_->Track(message)) result = DropEffect(drag);
        } else {
            // The text shows no drop place meanwhile.
            dropTracker_->ClearTarget();
        }
    }
    if (message == kTrackLeave) dropTracker_.reset();
    return result;
}

std::uint32_t PPageView::DropEffect(cDragRef*) {
    const bool overOwn = ViewDragState().SourceView() == this;
    return PageDropEffect(dropTracker_ != nullptr, dropTracker_ && dropTracker_->LinkDrop(), overOwn,
                          (GetModifierKeys() & kControlKey) != 0);
}

void PPageView::AutoScrollDrag(cDragRef* drag) {
    cFlowView* view = engine_ ? engine_->View() : nullptr;
    if (!view || !drag) return;
    cShortPoint point = drag->DropPoint();
    if (cPort* port = engine_->Port()) {
        point.h = static_cast<std::int16_t>(point.h + port->OriginH());
        point.v = static_cast<std::int16_t>(point.v + port->OriginV());
    }
    cShortPoint scrollPoint{};
    const cAutoScrollZone zone = AutoScrollZone(point, view->GetViewRect(), &scrollPoint);
    if (zone == cAutoScrollZone::kInside || zone == cAutoScrollZone::kFar) {
        autoScrollStart_ = -1;
        return;
    }
    const std::uint32_t now = NowMilliseconds();
    cLongPoint delta{};
    // The wait is the 250 ms below, not the engine's own slow band: its
    // start tick is long past.
    if (!view->AutoScrollDelta(&scrollPoint, 0, &delta)) return;
    if (autoScrollStart_ < 0) autoScrollStart_ = now;
    if (now - static_cast<std::uint32_t>(autoScrollStart_) < kAutoScrollDelay) return;
    if (dropTracker_) dropTracker_->ClearTarget();
    static_cast<void>(view->ScrollBy(&delta));  // false: already at the end
    UpdateScrollBars(true);
    FocusDraw();
}

std::uint32_t PPageView::Drop(cDragRef* drag) {
    if (!dropTracker_) return kDropNone;
    if (cImageMapEditor* editor = GetSelectedImageMap()) {
        const std::uint32_t effect = editor->Drop(drag);
        if (effect != kDropNone) {
            static_cast<void>(DragTrack(kTrackLeave, drag));  // closing answers none
            return effect;
        }
    }
    cFlowEngine* engine = dropTracker_->TargetEngine();
    const cTextPos position = dropTracker_->DropCaret();
    const bool linkDrop = dropTracker_->LinkDrop();
    if (!engine || (position.offset == cDropTracker::kNoDropCaret && !linkDrop)) {
        static_cast<void>(DragTrack(kTrackLeave, drag));  // closing answers none
        return kDropNone;
    }
    auto* host = dynamic_cast<cFlowHostElement*>(engine->HostElement());
    if (engine == engine_.get()) host = nullptr;
    const std::uint32_t effect = DropEffect(drag);
    static_cast<void>(DragTrack(kTrackLeave, drag));  // likewise
    if (linkDrop) return DropLinkOnSelection(drag) == kNoErr ? effect : kDropNone;
    ClearLastAction(false);
    cAction* action = nullptr;
    ResultCode r = kNoErr;
    // A named anchor dragged within its own page goes in as a link to it.
    if (ViewDragState().SourceView() != this || DragSourceRecord().anchorLink) {
        auto* drop = AllocationAllowed() ? new (std::nothrow) cDropTextAction : nullptr;
        r = drop ? drop->Init(host, engine, position, drag, this) : kMemFullErr;
        action = drop;
    } else {
        const cDragSourceRecord& source = DragSourceRecord();
        cTextRange range = source.range;
        range.Order();
        if (engine == source.engine && position.offset >= range.start.offset && position.offset <= range.end.offset)
            return kDropNone;
        if (NestedInDraggedRange(engine, source)) return kDropNone;
        auto* move = AllocationAllowed() ? new (std::nothrow) cMoveTextAction : nullptr;
        r = move ? move->Init(engine_.get(), source.host, source.engine, source.range, host, engine, position.offset,
                              effect == kDropCopy)
                 : kMemFullErr;
        action = move;
    }
    PostAction(action, r, true);
    // A failed action was reported and dropped by the posting.
    return action && GetLastAction() == action ? effect : kDropNone;
}

ResultCode PPageView::DropLinkOnSelection(cDragRef* drag) {
    std::unique_ptr<cLinkRef> link(ReadDroppedUrl(drag, 1));
    if (!link) return kDragNotAcceptedErr;
    if (const cLinkRef* old = GetSelectionLink()) {
        const unsigned char* name = old->GetTargetName();
        if (old->GetTargetCode() != link->GetTargetCode() || name) {
            const ResultCode r = link->SetTarget(old->GetTargetCode(), name, -1);
            if (r != kNoErr) return r;
        }
    }
    const std::int32_t changes = ChangeCount();
    SetSelectionLink(link.release());
    return ChangeCount() != changes ? kNoErr : kDragNotAcceptedErr;
}
