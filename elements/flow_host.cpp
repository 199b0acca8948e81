/*
 * Makes, copies and finds the engines nested in a page element and passes the element's state on
 * to them. CreateNestedEngine builds a view and engine pair, and CloneNestedEngine fills such a
 * pair through CopyNestedEngine. Line changes in a nested engine go to the host first, and to the
 * usual view handling only if the host declines. Idle time, hiliting and activation go to
 * GetNestedEngine(-1), so a host with several engines steers them by overriding that method. The
 * free functions at the end lead from an outer engine to the nested one being edited or pointed
 * at.
 */
#include "elements/flow_host.h"

#include <new>

#include "engine/engine_globals.h"
#include "engine/flavor_stream.h"
#include "engine/flow_engine.h"
#include "toolbox/input.h"
#include "toolbox/memory.h"

void cHostedFlowView::LinesChanged(const cSavedMetrics& saved, std::int32_t firstLine,
                                   std::int32_t lastLine, bool floatsUnchanged) {
    // A host that answers true has dealt with the change entirely: neither the base handling nor
    // ShowNestedSelection runs. Otherwise the selection is shown last, after the base has handled
    // the new lines.
    if (host_ && host_->NestedChanged(Engine())) return;
    cFlowView::LinesChanged(saved, firstLine, lastLine, floatsUnchanged);
    if (host_) host_->ShowNestedSelection(Engine());
}

cFlowHostElement::~cFlowHostElement() {
    // Only the engine held in nested_ is deleted here; a subclass that keeps others must delete
    // them itself.
    delete nested_;
    nested_ = nullptr;
}

// Touches nested_ only, and does nothing while the element has no owner, so a detached host keeps
// the settings it had.
void cFlowHostElement::SyncNestedSettings() {
    cFlowEngine* owner = GetOwner();
    if (!nested_ || !owner) return;
    nested_->SetPort(owner->GetDrawPort());
    cFlowView* view = nested_->View();
    cFlowView* ownerView = owner->View();
    view->SetBackgroundSource(ownerView->GetBackgroundSource());
    cRgbColor own;
    // A colour the nested view already has wins; the owner's is taken only where there is none.
    if (!view->GetBackColor(&own)) {
        cRgbColor back;
        if (ownerView->GetBackColor(&back)) view->SetBackColor(&back);
    }
}

// The answer can be null inside the bounds too, when no nested engine has been set.
cFlowEngine* cFlowHostElement::GetEngineAtPoint(cShortPoint point) const {
    const cShortRect& b = GetBounds();
    if (point.v >= b.top && point.v < b.bottom && point.h >= b.left && point.h < b.right)
        return nested_;
    return nullptr;
}

void cFlowHostElement::GetNestedViewRect(cFlowEngine* engine, cShortRect* rect) const {
    *rect = engine ? engine->View()->GetViewRect() : cShortRect{};
}

// The new engine belongs to the caller and is not stored in nested_. The extent and margins come
// from virtual methods, so a subclass shapes the engine without overriding this one. Null means
// memory ran out.
cFlowEngine* cFlowHostElement::CreateNestedEngine() {
    if (!AllocationAllowed()) return nullptr;
    auto* view = new (std::nothrow) cHostedFlowView(this);
    if (!view) return nullptr;
    cFlowEngine* owner = GetOwner();
    // An element without an owner starts on the screen port; SyncNestedSettings gives nested_ the
    // owner's port once SetOwner supplies one.
    cPort* port = owner ? owner->GetDrawPort() : GetScreenPort();
    auto* engine =
        new (std::nothrow) cFlowEngine(port, GetNestedEngineFlags(), view, GetNestedBlockKind());
    if (!engine) {
        // No engine has taken the view over, so it must be freed here.
        delete view;
        return nullptr;
    }
    engine->SetHostElement(this);
    if (owner) {
        view->SetBackgroundSource(owner->View()->GetBackgroundSource());
        cRgbColor back;
        if (owner->View()->GetBackColor(&back)) view->SetBackColor(&back);
    }
    engine->Selection().SetFlag1(false);
    engine->Selection().ActivateObject(false);
    std::int32_t height = 0, width = 0;
    GetNestedExtent(&height, &width);
    view->Metrics().SetLimits(height, width);
    cShortRect margins;
    GetNestedViewOffset(&margins);
    view->Metrics().SetViewOffset(margins);
    return engine;
}

cFlowEngine* cFlowHostElement::CloneNestedEngine(cFlowEngine* source, bool relayout) {
    cFlowEngine* engine = CreateNestedEngine();
    if (!engine) return nullptr;
    // A partly filled engine is never handed out: a failed copy deletes it and the caller sees
    // null, as when creation fails.
    if (CopyNestedEngine(source, engine, relayout) != kNoErr) {
        delete engine;
        return nullptr;
    }
    return engine;
}

// Test for -1 before passing the result on: GetNestedEngine takes a negative index as the active
// engine.
std::int32_t cFlowHostElement::IndexOfNestedEngine(const cFlowEngine* engine) const {
    const std::int32_t count = GetNestedEngineCount();
    for (std::int32_t i = 0; i < count; ++i)
        if (GetNestedEngine(i) == engine) return i;
    return -1;
}

ResultCode cFlowHostElement::CopyNestedEngine(cFlowEngine* source, cFlowEngine* destination,
                                              bool relayout) {
    // The copy is no edit of the page: other views must not replay it.
    cEditListener* listener = GetEditListener();
    SetEditListener(nullptr);
    cFlowView* from = source->View();
    cFlowView* to = destination->View();
    to->SetBackgroundSource(from->GetBackgroundSource());
    cRgbColor back;
    // A source without a colour passes null on, so that a colour CreateNestedEngine took from the
    // owner does not stay in the copy.
    if (from->GetBackColor(&back))
        to->SetBackColor(&back);
    else
        to->SetBackColor(nullptr);
    // Limits, scroll and margins are set before the text goes in, so the text meets the final
    // geometry.
    std::int32_t height = 0, width = 0;
    from->Metrics().GetLimits(&height, &width);
    to->Metrics().SetLimits(height, width);
    to->Metrics().SetScroll(from->Metrics().GetScroll());
    to->Metrics().SetViewOffset(from->Metrics().GetViewOffset());
    destination->Lines().SetWrap(source->Lines().IsNoWrap());
    ResultCode r = kNoErr;
    {
        // The block ends the flavor source's life before the listener is put back. Nothing between
        // the two SetEditListener calls may return early, or the listener would stay off.
        cRangeFlavorSource flavors(source, 0, source->Text().Length());
        to->SuspendUpdates();
        if (!relayout) destination->Lines().Suspend();
        // Covers whatever text the destination already holds, so the copy replaces it instead of
        // adding to it.
        cTextRange whole(0, destination->Text().Length());
        whole.start.side = 0;
        whole.end.side = 1;
        r = destination->Replace(whole, cInsertSpec(&flavors));
        // The source's offsets fit only once its whole text has arrived, so a failed Replace
        // leaves the selection alone.
        if (r == kNoErr) destination->SetSelection(source->Selection().Range(), true);
        to->ResumeUpdates();
        if (!relayout) destination->Lines().Resume();
    }
    SetEditListener(listener);
    return r;
}

cEmbeddedElement* cFlowHostElement::FindEngineIn(const cRunObject* target, cFlowEngine* engine) {
    if (!engine) return nullptr;
    // All direct objects are compared before any nested host is entered. For a target in a cell of
    // a table held here, this pass finds nothing, and the second asks the table, which returns
    // itself and not this host.
    for (cRunIterator it(engine->Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating);
         !it.Done(); it.Next()) {
        if (it.Object() == target) return this;
    }
    for (cRunIterator it(engine->Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating);
         !it.Done(); it.Next()) {
        if (auto* element = dynamic_cast<cEmbeddedElement*>(it.Object()))
            if (cEmbeddedElement* found = element->FindEngineOf(target)) return found;
    }
    return nullptr;
}

bool cFlowHostElement::AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) {
    // The base goes first, so a cursor it sets wins. In preview mode the edit cursor is never set
    // here.
    if (cEmbeddedElement::AdjustCursor(point, modifiers, entered)) return true;
    const cShortRect& b = GetBounds();
    if (!IsPreviewMode() && point.v >= b.top && point.v < b.bottom && point.h >= b.left &&
        point.h < b.right) {
        SetEditCursor();
        return true;
    }
    return false;
}

void cFlowHostElement::Idle() {
    if (cFlowEngine* engine = GetNestedEngine(-1)) engine->Idle();
}

std::uint32_t cFlowHostElement::GetIdleInterval() const {
    cFlowEngine* engine = GetNestedEngine(-1);
    // Without an engine the largest signed 32-bit value is returned, a wait that in effect asks
    // for no idle time.
    return engine ? engine->GetIdleInterval() : 0x7FFFFFFF;
}

void cFlowHostElement::SetOwner(cFlowEngine* owner) {
    // The base call must come first, because SyncNestedSettings reads the new owner through
    // GetOwner.
    cEmbeddedElement::SetOwner(owner);
    SyncNestedSettings();
}

void cFlowHostElement::SetHilited(bool hilited, bool flag) {
    cEmbeddedElement::SetHilited(hilited, flag);
    if (cFlowEngine* engine = GetNestedEngine(-1)) engine->Activate(hilited, flag);
}

void cFlowHostElement::GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) {
    cEmbeddedElement::GetChangedRegion(relayout, region, clip);
    cFlowEngine* engine = GetNestedEngine(-1);
    if (!engine) return;
    // Brings the active engine in step with the element. Selected and hilited activates it fully;
    // selected alone keeps its object active but its selection inactive; not selected turns all of
    // it off.
    if (IsSelected() && IsHilited()) {
        engine->Activate(true);
        engine->Selection().ActivateObject(true);
    } else if (IsSelected()) {
        engine->Selection().ActivateObject(true);
        engine->Selection().SetActive(false, true);
    } else {
        engine->Selection().SetHiliteState(kHiliteInactive);
        engine->Selection().ActivateObject(false);
        engine->Activate(false);
    }
}

cFlowEngine* GetEditingEngine(cFlowEngine* engine) {
    if (!engine) return nullptr;
    cEmbeddedElement* active = engine->ActiveObject();
    if (!active) return engine;
    if (!active->IsFlowHost()) return nullptr;
    cFlowEngine* nested = static_cast<cFlowHostElement*>(active)->GetNestedEngine(-1);
    // A table in a cell: editing goes on in the inner table's active cell.
    while (nested) {
        cEmbeddedElement* inner = nested->ActiveObject();
        // An active element that is no host ends the descent with the engine containing it,
        // whereas at the top level it gives null. The owner test stops at an element that does not
        // belong to this engine, and the test for deeper == nested keeps the loop from running
        // forever.
        if (!inner || !inner->IsFlowHost() || inner->GetOwner() != nested) break;
        cFlowEngine* deeper = static_cast<cFlowHostElement*>(inner)->GetNestedEngine(-1);
        if (!deeper || deeper == nested) break;
        nested = deeper;
    }
    return nested;
}

// The outer engine gets the element before the nested engine is activated. The redraw flag goes
// only to the nested engine, the activate flag only to the outer one.
void ActivateElement(cFlowEngine* engine, cEmbeddedElement* element, bool redraw, bool activate) {
    engine->SetActiveObject(element, activate);
    if (element && element->IsFlowHost())
        static_cast<cFlowHostElement*>(element)->SetActiveNestedEngine(
            static_cast<cFlowHostElement*>(element)->GetNestedEngine(-1), redraw);
}

// Null does not mean that nothing was hit: with an element set, it is no host or its host has no
// engine at the point. Only one level is entered; a host inside the returned engine is not looked
// at.
cFlowEngine* GetEngineAtOffset(cFlowEngine* engine, cShortPoint point,
                               cEmbeddedElement** element) {
    *element = nullptr;
    cEmbeddedElement* found = engine->ObjectAtPoint(point, false);
    if (!found) return engine;
    *element = found;
    if (!found->IsFlowHost()) return nullptr;
    return static_cast<cFlowHostElement*>(found)->GetEngineAtPoint(point);
}
