// The page view in its window: drawing through the engine's view, laying
// the page out to the window's width, scrolling, clicks with their drags,
// the cursor, activation and the view's idle work.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "app/common_doc.h"
#include "dialogs/properties_manager.h"
#include "platform/application.h"
#include "dialogs/property_pane.h"
#include "elements/element_walker.h"
#include "elements/flow_host.h"
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "elements/table_element.h"
#include "engine/background_tiler.h"
#include "engine/embedded_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_table.h"
#include "engine/paragraph_tree.h"
#include "engine/track_context.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"
#include "elements/tag_holders.h"
#include "toolbox/graphics.h"
#include "toolbox/input.h"
#include "toolbox/link_ref.h"
#include "toolbox/error_report.h"
#include "views/page_view.h"

#include "toolbox/attr_list.h"
#include "views/frame_pane.h"
#include "views/selection_attributes.h"
#include "views/view_synchronizer.h"

namespace {

// The click results FinishClick looks for: either one marks the page changed beyond undo, and the
// second also clears the other radio buttons.
constexpr FourCC kResultChanged = MakeFourCC("mdif");
constexpr FourCC kResultRadioSet = MakeFourCC("rbst");
constexpr std::uint32_t kFrameNameString = 26917;
// With up to 10 images RefreshImage updates each one on its own; from 11 on it repaints the whole
// view once.
constexpr std::size_t kFewImages = 10;

// This has a meaning only once gFrameNumbered is set, so the first frame gets the clock as it is,
// even when that is 0.
std::uint32_t gLastFrameNumber = 0;
bool gFrameNumbered = false;

// The wait cursor for a second unless the user is dragging.
void BeginBusy() {
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(60);
}

} // namespace

// Calls at ticks 5000, 5000, 5000 and 6000 give 5000, 5001, 5002 and 6000.
std::uint32_t NextFrameNumber(std::uint32_t tickCount) {
    // Frames named within one tick would share a name: the clock and the
    // last number given both count.
    const std::uint32_t number = gFrameNumbered ? std::max(tickCount, gLastFrameNumber + 1) : tickCount;
    // The number given is kept, not the clock; with the clock, a third call in the same tick would
    // repeat the second number.
    gLastFrameNumber = number;
    gFrameNumbered = true;
    return number;
}

// The view owns the list from here on and frees the one it had; null just drops it. Resetting to
// the pointer already held would free the list and keep its address, hence the test.
void PPageView::SetFrameExtras(cAttrList* extras) {
    if (extras != frameExtras_.get()) frameExtras_.reset(extras);
}

void PPageView::SetDocument(PCommonDoc* document) {
    document_ = document;
    // Only a view in a frame set gets a made-up name, and a name it already has stays, so a second
    // call changes nothing.
    if (frameName_[0] != 0 || !document || document->GetKind() != kFrameSetDocKind) return;
    unsigned char name[256];
    LoadStringP(name, kFrameNameString, 0);
    char digits[16];
    // A 32-bit number has at most 10 digits, so the buffer is large enough. std::to_chars writes
    // no terminating zero; the count comes from the end pointer.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, NextFrameNumber(NowMilliseconds()));
    const std::int32_t count = static_cast<std::int32_t>(end - digits);
    // The length of a name is one byte, so the digits go on only if all of them fit: a base of 5
    // bytes with 81234 becomes 10 bytes.
    if (ec == std::errc() && name[0] + count <= 255) {
        std::copy(digits, end, name + 1 + name[0]);
        name[0] = static_cast<unsigned char>(name[0] + count);
    }
    PStringAssignBytes(frameName_, name + 1, name[0]);
}

// Without a surface the result is false and the rectangle is left as it was, so callers must test
// before using it. The bottom is the height and the right the width, since the corner is at 0,0.
bool PPageView::ClientRect(cShortRect* rect) const {
    platform::WindowSurface* surface = Surface();
    if (!surface) return false;
    *rect = cShortRect{0, 0, ClampTo16Bit(surface->Height()), ClampTo16Bit(surface->Width())};
    return true;
}

bool PPageView::IsWindowVisible() const {
    platform::WindowSurface* surface = Surface();
    return surface && surface->IsVisible();
}

bool PPageView::HasKeyboardFocus() const {
    platform::WindowSurface* surface = Surface();
    return surface && surface->HasFocus();
}

cTiledPicture* PPageView::GetBackgroundPicture() const { return tiler_ ? tiler_->GetPicture() : nullptr; }

void PPageView::FocusDraw() {
    // These settings belong to the whole program, not to a view, and are set only when another
    // view had the focus. Code that changes showInvisibles_ or preview_ while this view has the
    // focus must pass the change on itself, as PlaceObject does.
    if (gDrawFocusView != this) {
        gCurrentDocColors = &colors_;
        SetInvisiblesShown(showInvisibles_ && !preview_);
        SetPreviewMode(preview_);
        SetTabWidth(TabWidth());
    }
    PCommonView::FocusDraw();
    // Edits are replayed from the view that draws.
    if (cViewSynchronizer* synchronizer = GetViewSynchronizer()) synchronizer->ChooseMirroredView(this);
}

// A null region means the whole client area.
void PPageView::Draw(RgnHandle region) {
    if (!engine_) return;
    // Declared outside the block because region refers to it until the redraw below is done.
    cTempRgn all;
    if (!region) {
        cShortRect rect;
        if (!ClientRect(&rect)) return;
        all.SetRect(rect);
        region = all;
    }
    // Straight onto the canvas, also while a resize is being drawn: what
    // the offscreen port draws does not reach a window's canvas.
    engine_->View()->RedrawRegion(region, true, false, false);
    // Inside a paint there is nothing left to update.
    if (gViewResized && Surface() && !gPaintRegion) {
        // What a resize left waiting is painted now, not a tick later.
        gViewResized = false;
        // The flag is down during the call, so a Draw reached from it does not ask for yet another
        // update; then it gets back the value it had.
        Surface()->UpdateNow();
        gViewResized = true;
    }
}

// Nothing is noted for a hidden window. For a visible one the raised flag makes the next Draw
// outside a paint bring the window up to date at once.
void PPageView::Invalidate() {
    if (!IsWindowVisible()) return;
    Surface()->InvalidateAll();
    gViewResized = true;
}

// An unchanged size still goes through Relayout, which then repaints nothing by itself.
void PPageView::Resized(bool sizeChanged) {
    if (sizeChanged && IsWindowVisible()) {
        ReleaseDrawFocus(this);
        gViewResized = true;
    }
    Relayout(sizeChanged, false);
}

// Tells whether anything changed, and separately whether the wrap width did, because only a new
// width calls for new line breaks. Without an engine or a surface both are false.
bool PPageView::ApplyGeometry(bool* widthChanged) {
    *widthChanged = false;
    cShortRect rect;
    if (!engine_ || !ClientRect(&rect)) return false;
    cFlowView* view = engine_->View();
    const cPageMargins margins = Margins();
    // The left margin is taken off twice, once for each side: a width of 600 with a margin of 8
    // wraps at 584. A width of 10 would give -6 and is raised to 1.
    const std::int32_t wrap = std::max<std::int32_t>(1, rect.right - rect.left - 2 * margins.left);
    *widthChanged = view->Metrics().SetLimits(0, wrap);
    const cShortRect offsets{margins.top, margins.left, margins.bottom, margins.right};
    const cLongPoint origin{};
    // SetViewRect comes first in the condition because it must run even when the width has
    // changed; the other way round it would be skipped.
    return view->SetViewRect(rect, &origin, &offsets) || *widthChanged;
}

// Sets the geometry, breaks lines anew where needed, then repaints and refreshes the scroll bars.
// relayoutTables forces the full layout even when the width is the same.
void PPageView::Relayout(bool redraw, bool relayoutTables) {
    if (!engine_) return;
    cShortRect rect;
    if (!ClientRect(&rect)) return;
    BeginBusy();
    // The port was locked at the old size.
    ReleaseDrawFocus(this);
    FocusDraw();
    cFlowView* view = engine_->View();
    // There must be no return between this and ResumeUpdates, or the view would stay suspended.
    view->SuspendUpdates();
    bool widthChanged = false;
    bool changed = ApplyGeometry(&widthChanged);
    // Source and console views do not break their lines anew for a new width, only when
    // relayoutTables asks for it.
    const bool plain = (GetFlags() & (kSourceViewFlag | kConsoleViewFlag)) != 0;
    if (relayoutTables || (widthChanged && !plain)) {
        RelayoutTablesInEngine(engine_.get(), true);
        // Lines that cannot be broken anew for lack of memory keep their old
        // breaks until the next layout.
        static_cast<void>(engine_->Lines().RecalcAll());
        changed = true;
    }
    if (changed) view->PinScroll();
    view->ResumeUpdates();
    // The layout is complete here; what follows concerns only the window and its scroll bars.
    if (gPrinting) return;
    if (changed && redraw && IsWindowVisible()) Invalidate();
    // With relayoutTables set, the scroll ranges and bars are not refreshed here. With changed
    // false, Update does little more than mark the selection attributes stale.
    if (!relayoutTables) Update(changed, false, 0, redraw);
}

// Marking the attributes stale happens on each call, scrolling only on request, and the scroll
// bars are touched only if the layout changed. The ranges come from the content size, so the
// layout must be finished before.
void PPageView::Update(bool relaidOut, bool scrollToSelection, std::int32_t scrollArgument, bool redraw) {
    if (selectionAttributes_) selectionAttributes_->MarkStale();  // menus and bars ask afresh
    if (!engine_) return;
    if (scrollToSelection) ScrollToSelection(scrollArgument);
    if (!relaidOut) return;
    cFlowView* view = engine_->View();
    SetScrollRanges(view->GetContentWidth(), view->GetContentHeight(), redraw);
    UpdateAutoScrollBars(redraw);
    UpdateScrollBars(redraw);
    FocusDraw();
}

// The engine being edited, which need not be the page's own engine_. A result that is not null
// implies that engine_ is set, and callers rely on that.
cFlowEngine* PPageView::GetEditContext() const { return engine_ ? GetEditingEngine(engine_.get()) : nullptr; }

void PPageView::ScrollToSelection(std::int32_t) {
    cFlowEngine* context = GetEditContext();
    if (!context) return;
    FocusDraw();
    // Both passes scroll the page's own view, also when the selection is in an inner engine.
    cFlowView* view = engine_->View();
    const cShortRect visible = view->GetViewRect();
    std::int32_t dv = 0, dh = 0;
    // The active element first, then the selection inside it.
    if (engine_->ActiveObject() && context != engine_.get() && engine_->ScrollToShow(visible, false, &dv, &dh)) {
        cLongPoint delta{dv, dh};
        view->ScrollBy(&delta);
        UpdateScrollBars(true);
    }
    // Cleared so that the distance of the first pass cannot be scrolled a second time.
    dv = dh = 0;
    if (context->ScrollToShow(visible, false, &dv, &dh)) {
        cLongPoint delta{dv, dh};
        view->ScrollBy(&delta);
        UpdateScrollBars(true);
    }
}

// Acts only in automatic mode, which lets LoadText hold both bars by switching the mode for a
// while. Content exactly as large as the window gets no bar: at a height of 400, a bar comes from
// 401 on.
void PPageView::UpdateAutoScrollBars(bool redraw) {
    if (scrolling_ != kScrollingAuto || !engine_) return;
    cShortRect rect;
    if (!ClientRect(&rect)) return;
    const cFlowView* view = engine_->View();
    ShowScrollBars(view->GetContentHeight() > rect.bottom - rect.top, view->GetContentWidth() > rect.right - rect.left,
                   redraw);
}

void PPageView::SetScrolling(std::int32_t mode, bool redraw) {
    if (mode == scrolling_) return;
    scrolling_ = mode;
    if (mode == kScrollingNo)
        ShowScrollBars(false, false, redraw);
    else if (mode == kScrollingYes)
        ShowScrollBars(true, true, redraw);
    else
        UpdateAutoScrollBars(redraw);
}

void PPageView::ShowSelection() {
    FocusDraw();
    if (engine_) engine_->Activate(true, true);
}

void PPageView::HideSelection() {
    FocusDraw();
    if (engine_) engine_->Activate(false, true);
}

void PPageView::Activate() {
    if (cPropertiesManager* manager = GetPropertiesManager()) manager->SetCurrentView(this, true);
    PCommonView::Activate();
}

void PPageView::BecomeTarget() {
    FocusDraw();
    if (engine_) engine_->Activate(true, true);
    // In a frame set the border state is 2 while the view is the target and 0 after Deactivate;
    // other views leave it alone.
    if (document_ && document_->GetKind() == kFrameSetDocKind) borderState_ = 2;
    PCommonView::BecomeTarget();
    if (cPropertiesManager* manager = GetPropertiesManager()) manager->SetCurrentView(this, false);
}

// The panes are not unbound and the page is not committed here. SpendTime does both later, and
// only if the view is still inactive by then, so a quick return to the view costs nothing.
void PPageView::Deactivate() {
    FocusDraw();
    if (engine_) engine_->Activate(false, true);
    // Focus that went to a property pane keeps the panes bound.
    unbindPanesOnDeactivate_ = !PaneClickFlag();
    if (document_ && document_->GetKind() == kFrameSetDocKind) borderState_ = 0;
    PCommonView::Deactivate();
    // The other side catches up at idle time, once the program has the focus.
    if (SourceOutOfStep(nullptr)) {
        AddPending(kPendingSourceStep);
        StartIdling();
    }
}

void PPageView::ActivateClick(const cMouseEvent& event) {
    // A click into a frame makes it the frame window's active view.
    if (PCommonWindow* frame = GetParentFrame(); frame && frame->GetFrameSetView() && frame->GetActiveView() != this)
        MakeFrameActive(this, false);
    // In editing, Ctrl or Shift keeps the active element and leaves the panes uncommitted; in
    // preview these keys make no difference here.
    const bool held = !preview_ && (event.modifiers & (kModControl | kModShift)) != 0;
    const bool wasActive = IsActiveView(false);
    if (!held) {
        if (cPropertiesManager* manager = GetPropertiesManager()) manager->CommitPanes();
        FocusDraw();
        // A view that was not active takes the element under the press as its active one, or none
        // if there is none there. In an active view this is left to the engine's own Click.
        if (!wasActive && engine_) {
            cEmbeddedElement* element = nullptr;
            static_cast<void>(GetEngineAtOffset(engine_.get(), cShortPoint{event.v, event.h}, &element));
            engine_->SetActiveObject(element);
        }
    }
    if (!wasActive && engine_) engine_->Activate(true, held);
}

void PPageView::SpendTime() {
    if (IsWindowVisible() && engine_) {
        FocusDraw();
        const bool active = IsActiveView(false);
        // Carries an unfinished source step over PCommonView::SpendTime, so that it is asked for
        // again whatever the base class does with pending_.
        bool keepSourceStep = false;
        if (pending_ != 0 && !active) {
            if ((pending_ & kPendingDeactivated) && unbindPanesOnDeactivate_) {
                if (cPropertiesManager* manager = GetPropertiesManager()) manager->ViewClosing(this);
                FocusDraw();
            }
            if (pending_ & kPendingSourceStep) {
                // Committing waits until the program has the focus; until then the step is put off
                // from one idle call to the next.
                if (AppHasFocus())
                    ReportError(CommitPage(false, false));
                else
                    keepSourceStep = true;
            }
        }
        if (!IsReadOnly() && HasKeyboardFocus() && !tracking_) engine_->Idle();
        PCommonView::SpendTime();
        if (keepSourceStep) {
            AddPending(kPendingSourceStep);
            StartIdling();
        }
        return;
    }
    PCommonView::SpendTime();
}

// Pending work asks for idle time at once. Without an engine the largest 32-bit value stands for
// no wish to be woken.
std::int32_t PPageView::GetSleepTime() const {
    if (pending_ != 0) return 0;
    return engine_ ? static_cast<std::int32_t>(engine_->GetIdleInterval()) : 0x7FFFFFFF;
}

// In preview an active form field can be typed into even on a read-only page; outside preview
// readOnly_ alone decides.
bool PPageView::IsReadOnly() const {
    if (!preview_) return readOnly_;
    cFlowEngine* context = GetEditContext();
    if (!context) return false;
    if (cEmbeddedElement* active = engine_->ActiveObject()) {
        const FourCC kind = active->GetKind();
        if (kind == MakeFourCC("inpt") || kind == MakeFourCC("area")) return false;
    }
    return readOnly_;
}

// The order matters: activation, links, the selection under a right press, a drag of the
// selection, and only then tracking by the engine. Each earlier step may use up the press.
void PPageView::Click(const cMouseEvent& event) {
    if (!engine_) return;
    FocusDraw();
    if (!(HasKeyboardFocus() && IsActiveView(false))) ActivateClick(event);
    // An exact comparison: a right press with a modifier key held is not treated as one here.
    const bool right = event.modifiers == kModRightButton;
    const cShortPoint point{event.v, event.h};
    if (!right && HandleLinkClick(event)) return;
    if (right) {
        cFlowEngine* context = GetEditContext();
        // The selection stays for the context menu.
        if (context && !context->Selection().IsEmpty() && context->Selection().HitsSelection(point)) return;
    }
    if (tracking_) EndTracking();
    // A press on the selection drags it once the pointer moves away.
    if (!right && DragSelection(event)) return;
    // Kept only to compare addresses in FinishClick; the element may be gone by then and must not
    // be used through it.
    void* activeBefore = engine_->ActiveObject();
    tracking_ = std::unique_ptr<cTrackContext>(
        new (std::nothrow) cTrackContext([this](FourCC notice) { return TrackingNotice(notice); }));
    if (!tracking_) return;
    // On the heap because tracking may go on after this method returns, when a local would be
    // gone. The AfterTracking callback reads it and frees it.
    auto* result = new std::uint32_t(0);
    engine_->Click(point, event.modifiers, tracking_.get(), result);
    cTrackContext* context = tracking_.get();
    context->AfterTracking([this, event, result, activeBefore] {
        const std::uint32_t code = *result;
        delete result;
        FinishClick(event, code, activeBefore);
    });
    // A right press selects but drags nothing.
    if (tracking_->IsTracking() && !right)
        tracking_->LeaveSections();
    else
        EndTracking();
}

// True means that tracking was under way at the call, not that it still goes on; this step may
// have ended it.
bool PPageView::StepTracking(bool tick) {
    if (!tracking_) return false;
    if (!tracking_->Step(tick)) EndTracking();
    return true;
}

// The member is emptied before Finish runs, so an EndTracking called from inside it finds nothing
// to do.
void PPageView::EndTracking() {
    if (!tracking_) return;
    std::unique_ptr<cTrackContext> context = std::move(tracking_);
    context->Finish();
}

void PPageView::FinishClick(const cMouseEvent& event, std::uint32_t result, void* activeBefore) {
    cFlowEngine* context = GetEditContext();
    // A read-only page shows no caret: an empty selection is switched off again after the click.
    if (readOnly_ && IsReadOnly() && context && context->Selection().IsEmpty()) context->Activate(false, true);
    std::uint8_t flag = 0;
    if (tracking_ && tracking_->GetResult(&flag)) {
        // Undoable element changes by the mouse come with the undo actions.
        static_cast<void>(tracking_->TakeResult());
    } else if (result == kResultChanged || result == kResultRadioSet) {
        NoteIrreversibleChange();
        if (result == kResultRadioSet) ClearOtherRadios(RadioAtPoint(cShortPoint{event.v, event.h}));
    }
    const bool sameActive = engine_->ActiveObject() == activeBefore;
    // Another active element can change the size of the content, so the scroll ranges are set
    // before the panes hear of the selection.
    if (!sameActive) Update(true, false, 1, true);
    SelectionChanged(false);
    // A double-click on an element opens its properties once the click is
    // over: the dialog's modal run must not nest inside the click's tracking.
    // A word chosen by a double-click in a cell is no element: its table's
    // pane stays for F4.
    if (sameActive && result == 0 && engine_->ClickCount() == 2 && !IsReadOnly() && SelectedElement())
        if (platform::Application* app = platform::Application::Instance()) app->PostCommand(kObjectPropertiesCommand);
}

// After a resize the ranges are renewed before AutoScroll, which would otherwise scroll within the
// old ones.
bool PPageView::TrackingNotice(std::uint32_t notice) {
    if (notice == kNoticeScrolled) {
        UpdateScrollBars(true);
        FocusDraw();
    } else if (notice == kNoticeCheckScroll || notice == kNoticeResized) {
        if (notice == kNoticeResized) Update(true, false, 1, true);
        AutoScroll();
    }
    return false;
}

// Reads where the mouse is now, not where the press began, so a drag held beyond the edge goes on
// scrolling.
void PPageView::AutoScroll() {
    FocusDraw();
    cEventRecord mouse;
    GetMouseEvent(&mouse);
    cShortPoint point{mouse.v, mouse.h};
    cLongPoint delta;
    if (engine_->View()->AutoScrollDelta(&point, 0, &delta) && engine_->View()->ScrollBy(&delta)) UpdateScrollBars(true);
}

// The first match wins: the hand on a link, the arrow on the selection, the engine's own choice,
// then the arrow. The position comes from the event, not from v and h.
void PPageView::AdjustCursor(std::int16_t v, std::int16_t h, const cMouseEvent& event) {
    if (!engine_) return;
    FocusDraw();
    const cShortPoint point{event.v, event.h};
    // A link a click would follow shows the hand.
    if (preview_ || (event.modifiers & kModControl)) {
        if (LinkAtPoint(point, nullptr, nullptr, nullptr)) {
            linkHover_ = true;
            SetAppCursor(LoadAppCursor(kLinkCursor));
            return;
        }
    }
    linkHover_ = false;
    cFlowEngine* context = GetEditContext();
    if (context && !(event.modifiers & kModShift) && !context->Selection().IsEmpty() &&
        context->Selection().HitsSelection(point)) {
        SetArrowCursor();
        return;
    }
    if ((!IsReadOnly() || preview_) && engine_->AdjustCursor(point, event.modifiers)) return;
    SetArrowCursor();
    static_cast<void>(v);
    static_cast<void>(h);
}

// Matches by the same picture object, not by equal links. The list is complete before RefreshImage
// changes any layout, so it need not walk the elements while they move; the pointers are not
// owned.
std::vector<cImageElement*> PPageView::CollectImageElements(const cPictureRef* picture) const {
    std::vector<cImageElement*> found;
    if (!engine_ || !picture) return found;
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next())
        if (auto* image = dynamic_cast<cImageElement*>(walker.Current()); image && image->Picture() == picture)
            found.push_back(image);
    return found;
}

// Three images whose size just became known are laid out and updated one by one. Forty are laid
// out with drawing off, then painted once. Forty without a known size are only repainted.
void PPageView::RefreshImage(cPictureRef* picture, bool sizeKnown) {
    const std::vector<cImageElement*> images = CollectImageElements(picture);
    if (images.empty()) return;
    BeginBusy();
    const bool few = images.size() <= kFewImages;
    FocusDraw();
    if (sizeKnown || few) {
        const bool quiet = sizeKnown && !few;
        bool redraw = true;
        if (quiet) {
            redraw = SetRedrawEnabled(false);
            engine_->View()->SuspendUpdates();
        }
        for (cImageElement* image : images) {
            // A negative width or height marks a side with no size set, which the picture now
            // supplies. An image with both sides given keeps its layout and is just redrawn.
            if (sizeKnown && (image->Width() < 0 || image->Height() < 0)) {
                image->TakePictureSize();
                image->RecalcOwnLine();
                if (few) Update(true, false, 1, true);
            } else {
                image->Invalidate(nullptr);
            }
        }
        if (quiet) {
            engine_->View()->ResumeUpdates();
            // Puts back the state found before, which may have been off already.
            static_cast<void>(SetRedrawEnabled(redraw));
        }
    }
    if (few) return;
    Invalidate();
    if (!sizeKnown) return;
    if (Surface()) Surface()->UpdateNow();
    FocusDraw();
    engine_->View()->PinScroll();
    Update(true, false, 1, true);
}

// One byte replaces one byte, so the length and the index stay right during the loop. A failed
// replacement ends it, and the returns after that place remain.
void PPageView::ConvertReturns() {
    if (!engine_) return;
    cTextBuffer& text = engine_->Text();
    static const unsigned char kMark = 0x18;
    cDataRef mark;
    mark.SetBuffer(&kMark, 1);
    for (std::uint32_t i = 0; i < text.Length(); ++i)
        if (text.ByteAt(i) == 13 && text.ReplaceBytes(i, 1, mark) != kNoErr) return;
}

void PPageView::LoadText(const unsigned char* path, std::unique_ptr<cLoadedPage> page) {
    // The view owns the page from here on, and the reader below belongs to it, so this must come
    // first. The page may be null, which leaves default colours and no background.
    page_ = std::move(page);
    // A page read anew brings its own FORM, or none.
    ResetDefaultForm();
    const cHtmlReader* reader = page_ ? page_->Reader() : nullptr;
    if (reader) SetPageTitle(reader->Title());
    // The page read holds its own BODY and BASE.
    bodyEdited_ = false;
    // From now on GetBaseLink and GetPageData take the BASE from the page read, not from an
    // earlier dialog.
    baseLinkSet_ = false;
    baseLink_.reset();
    colors_.SetDefaults();
    if (tiler_) tiler_->SetPicture(nullptr);
    if (reader && reader->BodyAttrs()) {
        colors_ = reader->BodyAttrs()->colors;
        if (const char* background = reader->Background(); background && *background && tiler_) {
            // A background that cannot be had leaves the page without one.
            cLinkRef link;
            cPictureRef* picture = nullptr;
            // The address is resolved against the page's own path. There is no AddUse as in
            // ApplyPageProperties: the reference AcquirePicture returns is passed on to the tiler.
            if (link.SetURL(background, static_cast<std::int32_t>(std::strlen(background))) == kNoErr && link.MakeFileURL(path) == kNoErr &&
                AcquirePicture(&link, &picture) == kNoErr)
                tiler_->SetPicture(picture);
        }
    }
    if (tiler_) {
        cRgbColor back;
        if (colors_.hasBackground)
            back = colors_.background;
        else
            GetDefaultBackColor(&back);
        // Source and console views stay white whatever colour the page gives.
        if (IsSourceView() || (GetFlags() & kConsoleViewFlag)) back = kWhiteColor;
        tiler_->SetBackColor(back);
    }
    FocusDraw();
    cFlowView* view = engine_->View();
    bool widthChanged = false;
    static_cast<void>(ApplyGeometry(&widthChanged));  // everything is laid out below anyway
    view->SuspendUpdates();
    if (reader && !reader->IsHtml()) ConvertReturns();
    // Both bars while the page is built, so that its width does not change
    // when the vertical bar comes.
    const bool guard = scrolling_ == kScrollingAuto && !HasScrollBar(true) && Surface();
    // While this is set UpdateAutoScrollBars returns at once. Automatic mode must be back before
    // the Update at the end, which then chooses the bars from the finished layout.
    if (guard) scrolling_ = kScrollingYes;
    RelayoutTablesInEngine(engine_.get(), true);
    const ResultCode code = engine_->Lines().RecalcAll();
    if (code == kNoErr && page_) TakeLeadingFormMark(page_->FormStore(), page_->FormOffset());
    if (guard) scrolling_ = kScrollingAuto;
    view->ResumeUpdates();
    if (code == kNoErr) Update(true, false, 0, true);
}
