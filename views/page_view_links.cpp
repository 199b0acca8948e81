// Links in a page: the link under the pointer, following or selecting it on
// a click, the pressed link while the button is down, the selection's link,
// the page's anchors, and preview with the invisible markers it hides.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "elements/element_walker.h"
#include "elements/flow_host.h"
#include "elements/image_element.h"
#include "elements/placeholder_elements.h"
#include "elements/writable_element.h"
#include "views/image_map_editor.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_selection.h"
#include "engine/flow_view.h"
#include "engine/track_context.h"
#include "toolbox/error_report.h"
#include "toolbox/input.h"
#include "toolbox/link_ref.h"
#include "toolbox/paths.h"
#include "toolbox/region.h"
#include "toolbox/memory.h"
#include "views/common_link.h"
#include "dialogs/properties_manager.h"
#include "views/page_view.h"
#include "views/image_map_editor.h"
#include "views/selection_attributes.h"

namespace {

// A run's link; an image answers for the part of it under the point (its
// map's area).
const cLinkRef* RunLink(cRunObject* object, const cShortPoint* point) {
    if (!object) return nullptr;
    if (point)
        if (auto* image = dynamic_cast<cImageElement*>(object)) return image->GetLinkAt(point);
    return object->GetLink();
}

// How far below a line's hilite its underline may reach.
constexpr std::int16_t kUnderlineReach = 2;

cShortPoint MousePoint() {
    cEventRecord mouse;
    GetMouseEvent(&mouse);
    return {mouse.v, mouse.h};
}

// Follows a press on a link to its release: the link shows pressed while
// the pointer is over it. What happens at the release is the caller's
// completion, told through the shared outcome.
struct cLinkPressOutcome {
    bool released = false;  // the button came up: not a drag cancelled
    bool over = false;      // over the link at the release
};

class cLinkPressTracker : public cTracker {
  public:
    cLinkPressTracker(PPageView* view, cFlowEngine* engine, RgnHandle region,
                      std::shared_ptr<cLinkPressOutcome> outcome, PPageView* target)
        : view_(view), engine_(engine), region_(region), outcome_(std::move(outcome)), target_(target) {}
    ~cLinkPressTracker() override { DisposeRegion(region_); }
    bool Step(cTrackContext&, bool) override {
        const cShortPoint point = MousePoint();
        Show(RegionContainsPoint(PackPoint(point), region_));
        const bool down = IsMouseButtonDown();
        if (!down) outcome_->released = true;
        return down;
    }
    void End(cTrackContext&) override {
        // A drag cancelled because the engine or the view is going draws
        // nothing and follows nothing.
        if (!outcome_->released) return;
        outcome_->over = shown_;
        Show(false);
    }
    cFlowEngine* Engine() const override { return engine_; }
    void Show(bool pressed) {
        if (pressed == shown_) return;
        shown_ = pressed;
        view_->DrawLinkPressed(region_, pressed);
        if (target_) target_->DrawDragHilite(pressed);
    }

  private:
    PPageView* view_;
    cFlowEngine* engine_;
    RgnHandle region_;
    std::shared_ptr<cLinkPressOutcome> outcome_;
    PPageView* target_;  // the frame marked while the link shows pressed
    bool shown_ = false;
};

// Whether two ranges share at least one byte, or a caret lies inside the
// other.
bool Overlap(const cTextRange& a, const cTextRange& b) {
    return a.start.offset < b.end.offset && b.start.offset < a.end.offset;
}

} // namespace

const cLinkRef* PPageView::LinkRunAt(std::uint32_t offset, std::uint8_t side, const cShortPoint* point,
                                     cFlowEngine* engine, cTextRange* range) const {
    if (!engine) return nullptr;
    const cRunTable& runs = engine->Runs();
    const std::int32_t count = runs.Count();
    if (count == 0) return nullptr;
    const std::int32_t index = runs.IndexOf(offset, side != 0);
    if (index < 0) return nullptr;
    const cLinkRef* link = RunLink(runs.ObjectAt(index), point);
    if (!link) return nullptr;
    std::int32_t first = index, last = index;
    // A link made of runs of different styles is one link as long as the
    // links are equal; an image map's area is a link of its own.
    if (link == runs.ObjectAt(index)->GetLink()) {
        while (first > 0) {
            const cLinkRef* before = runs.ObjectAt(first - 1)->GetLink();
            if (!before || !before->Equals(*link)) break;
            --first;
        }
        while (last + 1 < count) {
            const cLinkRef* after = runs.ObjectAt(last + 1)->GetLink();
            if (!after || !after->Equals(*link)) break;
            ++last;
        }
    }
    if (range) range->Set(runs.EntryStart(first), runs.EntryEnd(last));
    return link;
}

const cLinkRef* PPageView::LinkAtPoint(cShortPoint point, cEmbeddedElement** host, cFlowEngine** engine,
                                       cTextRange* range) {
    if (host) *host = nullptr;
    if (engine) *engine = nullptr;
    if (!engine_) return nullptr;
    cEmbeddedElement* element = nullptr;
    cFlowEngine* at = GetEngineAtOffset(engine_.get(), point, &element);
    if (host) *host = element;
    if (engine) *engine = at;
    if (!at) return nullptr;
    cTextRange position;
    cRunObject* object = at->PointToPosition(point, &position, false);
    if (!object) return nullptr;
    // The position is the caret nearest the point: the run hit lies on one
    // side of it.
    const cRunTable& runs = at->Runs();
    std::uint8_t side = position.start.side;
    for (const std::uint8_t s : {std::uint8_t{0}, std::uint8_t{1}}) {
        const std::int32_t index = runs.IndexOf(position.start.offset, s != 0);
        if (index >= 0 && runs.ObjectAt(index) == object) {
            side = s;
            break;
        }
    }
    return LinkRunAt(position.start.offset, side, &point, at, range);
}

bool PPageView::GetBaseURL(unsigned char* spec) const {
    if (!pageFile_ || pageFile_->DeletesOnDestroy()) return false;
    if (spec) pageFile_->GetSpec(spec);
    return true;
}

void PPageView::SelectRange(const cTextRange& range) {
    FocusDraw();
    cFlowEngine* context = GetEditContext();
    if (!context) return;
    context->SetSelection(range, true);
    SelectionChanged(false);
    FocusDraw();
}

bool PPageView::HandleLinkClick(const cMouseEvent& event) {
    if (!engine_ || event.modifiers == kModRightButton) return false;
    const bool control = (event.modifiers & kModControl) != 0;
    const bool selecting = !preview_ && gClickMemory.count == 3;
    if (!preview_ && !selecting && !control) return false;
    const cShortPoint point{event.v, event.h};
    cEmbeddedElement* host = nullptr;
    cFlowEngine* engine = nullptr;
    cTextRange range;
    const cLinkRef* found = LinkAtPoint(point, &host, &engine, &range);
    if (!found) return false;
    if (selecting) {
        ActivateElement(engine_.get(), host, false, true);
        // A link in a cell is selected in that cell.
        if (auto* nestedHost = dynamic_cast<cFlowHostElement*>(host); nestedHost && engine && engine != engine_.get())
            static_cast<void>(nestedHost->SetActiveNestedEngine(engine, false));
        if (engine) SelectRange(range);
        // With Control the whole link is edited in the Link dialog.
        if (control && engine)
            if (cPropertiesManager* manager = GetPropertiesManager()) manager->ShowLinkDialog(this);
        return true;
    }
    // The link may go once the page changes under it.
    auto link = std::make_unique<cLinkRef>();
    if (link->CopyFrom(found) != kNoErr) {
        ReportError(kMemFullErr);
        return true;
    }
    Str255 base = {0};
    const bool hasBase = GetBaseURL(base);
    Str255 path = {0};
    char* fragment = nullptr;
    bool notLocal = false;
    const ResultCode local = link->GetLocalPath(path, hasBase ? base : nullptr, &fragment, &notLocal, true);
    const bool samePage = local == kNoErr && fragment &&
                          (notLocal ? link->URL() && link->URL()[0] == '#' : hasBase && PathsEqual(path, base));
    std::string anchor = fragment ? std::string(fragment) : std::string();
    if (fragment) FreeSizedBlock(fragment);
    // A relative link names a file beside the page, whatever the working
    // folder is.
    if (hasBase && !samePage && local != kUrlNotLocalErr && link->MakeFileURL(base) != kNoErr) {
        ReportError(kMemFullErr);
        return true;
    }
    PPageView* target = nullptr;
    TrackLinkPress(std::move(link), samePage, host, engine, range, std::move(anchor), &target);
    return true;
}

void PPageView::TrackLinkPress(std::unique_ptr<cLinkRef> link, bool samePage, cEmbeddedElement* host,
                               cFlowEngine* engine, const cTextRange& range, std::string anchor,
                               PPageView** target) {
    // The target frame is marked while the link shows pressed, and in
    // preview the link opens there.
    PPageView* frame = samePage ? nullptr : TargetFrame(*link);
    if (target) *target = frame;
    FocusDraw();
    auto follow = [this, samePage, frame, anchor = std::move(anchor)](const cLinkRef& link) {
        if (samePage) {
            static_cast<void>(GoToAnchor(anchor.data(), static_cast<std::int32_t>(anchor.size()), true));
            return;
        }
        if (PApplication* app = GetApp()) app->OpenLink(link, preview_ ? frame : nullptr, nullptr);
    };
    const bool ownPress = host && (!engine || (range.end.offset - range.start.offset == 1 &&
                                               engine->Runs().RunAt(range.start.offset, false, nullptr) == host &&
                                               (host->GetFlags() & kRunMapEditing)));
    if (ownPress) {
        if (host->TrackPress(MousePoint())) follow(*link);
        return;
    }
    if (!engine) return;
    RgnHandle region = engine->Selection().GetRangeRegion(&range);
    if (!region) return;
    if (tracking_) EndTracking();
    tracking_ = std::unique_ptr<cTrackContext>(
        new (std::nothrow) cTrackContext([this](FourCC notice) { return TrackingNotice(notice); }));
    if (!tracking_) {
        DisposeRegion(region);
        return;
    }
    cFlowSelection& selection = engine->Selection();
    const bool hideHilite = selection.HiliteState() == kHiliteShown && !selection.IsEmpty() &&
                            Overlap(selection.Range(), range);
    if (hideHilite) HideSelection();
    auto outcome = std::make_shared<cLinkPressOutcome>();
    auto tracker = std::make_unique<cLinkPressTracker>(this, engine, region, outcome, preview_ ? nullptr : frame);
    tracker->Show(true);
    tracking_->BeginTracking(std::move(tracker));
    // What follows the release may open windows or scroll: it runs once the
    // press is over, with the link kept by the completion.
    cLinkRef* kept = link.release();
    tracking_->AfterTracking([this, outcome, kept, hideHilite, follow = std::move(follow)] {
        std::unique_ptr<cLinkRef> owned(kept);
        if (!outcome->released) return;
        if (hideHilite) ShowSelection();
        if (outcome->over) follow(*owned);
    });
}

PPageView* PPageView::TargetFrame(const cLinkRef& link) const {
    auto* document = dynamic_cast<PHtmlDoc*>(Document());
    if (!document || document->GetKind() != kFrameSetDocument) return nullptr;
    std::int32_t code = link.GetTargetCode();
    const unsigned char* name = link.GetTargetName();
    if (code == kNoTarget)
        if (const cLinkRef* base = GetBaseLink()) {
            code = base->GetTargetCode();
            name = base->GetTargetName();
        }
    if (code == kNoTarget || code == kTargetSelf) return const_cast<PPageView*>(this);
    return code == kTargetNamed ? document->FindFrameByName(name) : nullptr;
}

void PPageView::DrawDragHilite(bool show) {
    if (!engine_) return;
    FocusDraw();
    cFlowView* view = engine_->View();
    cShortRect clip;
    view->GetClipRect(&clip);
    const cShortRect bands[4] = {
        {clip.top, clip.left, static_cast<std::int16_t>(clip.top + 2), clip.right},
        {static_cast<std::int16_t>(clip.bottom - 2), clip.left, clip.bottom, clip.right},
        {clip.top, clip.left, clip.bottom, static_cast<std::int16_t>(clip.left + 2)},
        {clip.top, static_cast<std::int16_t>(clip.right - 2), clip.bottom, clip.right},
    };
    if (!show) {
        // The ring is drawn again from the page.
        cTempRgn ring;
        for (const cShortRect& band : bands) {
            cTempRgn part(band);
            CombineRegions(ring, part, ring, platform::RegionOp::Union);
        }
        Draw(ring);
        return;
    }
    cDrawSection section;
    if (view->BeginDraw(&section, false, nullptr) && section.port) {
        section.port->SetForeColor(colors_.active);
        for (const cShortRect& band : bands)
            if (band.bottom > band.top && band.right > band.left) section.port->PaintRect(band);
    }
    view->EndDraw(&section);
}

void PPageView::DrawLinkPressed(RgnHandle region, bool pressed) {
    FocusDraw();
    // The page's link colour is what link text draws in: while pressed it
    // is the ALINK colour.
    const cRgbColor link = colors_.link;
    if (pressed) colors_.link = colors_.active;
    // The underline lies just below the hilite's rows.
    cTempRgn below;
    CopyRegion(region, below);
    OffsetRegion(below, 0, kUnderlineReach);
    cTempRgn drawn;
    CombineRegions(region, below, drawn, platform::RegionOp::Union);
    Draw(drawn);
    colors_.link = link;
    linkPressed_ = pressed;
}

const cLinkRef* PPageView::GetSelectionLink() {
    if (const cImageMapEditor* editor = GetSelectedImageMap(); editor && editor->SelectedArea() >= 0)
        return editor->GetAreaLink(-1);
    cFlowEngine* context = GetEditContext();
    if (!context) return nullptr;
    const cTextRange& r = context->Selection().Range();
    if (preview_ && r.start.offset == r.end.offset) return nullptr;
    // The selection's cached attributes hold the link: no walk per question.
    return SelectionAttributes().GetLink();
}

void PPageView::SetSelectionLink(cLinkRef* given) {
    std::unique_ptr<cLinkRef> link(given);
    if (cImageMapEditor* editor = GetSelectedImageMap(); editor && !IsReadOnly()) {
        FocusDraw();
        if (editor->SetSelectedLink(link.get())) return;
    }
    cFlowEngine* context = GetEditContext();
    if (!context || context->IsPlainText() || IsReadOnly()) return;
    FocusDraw();
    cTextRange selected = context->Selection().Range();
    if (selected.start.offset == selected.end.offset) {
        cTextRange around;
        const std::uint32_t caret = selected.start.offset;
        const cLinkRef* here = LinkRunAt(caret, 0, nullptr, context, &around);
        if (!here || around.start.offset >= caret || around.end.offset <= caret) {
            // At a link's edge the caret is not in it: it may sit after a link
            // that the next run continues.
            here = LinkRunAt(caret, 1, nullptr, context, &around);
            if (here && !(around.start.offset < caret && around.end.offset > caret)) here = nullptr;
        }
        if (here) {
            SelectRange(around);
            selected = around;
        } else {
            if (!link || !link->URL()) return;
            // The URL's text, carrying the link, in the typing style.
            cTextStyle style;
            if (style.CopyFrom(context->GetCurrentStyle(true)) != kNoErr || style.SetLink(link.get()) != kNoErr) {
                ReportError(kMemFullErr);
                return;
            }
            const std::int32_t length = link->URLLength();
            cDataRef text;
            text.SetBuffer(link->URL(), length);
            ReplaceRange(selected, cInsertSpec(text, &style, nullptr));
            if (!GetLastAction()) return;
            SelectRange(cTextRange(caret, caret + static_cast<std::uint32_t>(length)));
            return;
        }
    }
    Str255 base = {0};
    if (link && GetBaseURL(base) && link->IsFragmentOf(base)) {
        auto relative = std::make_unique<cLinkRef>();
        if (relative->MakeRelative(*link, base, true) == kNoErr) link = std::move(relative);
    }
    auto* record = new (std::nothrow) cUrlChangeRecord(link.get(), true);
    if (!record) {
        ReportError(kMemFullErr);
        return;
    }
    static_cast<void>(link.release());
    ApplyTextStyle(record, context, true);
}

bool PPageView::CollectAnchors(std::string* names, std::int32_t* count) const {
    if (count) *count = 0;
    if (!engine_) return false;
    bool any = false;
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next()) {
        cRunObject* object = walker.Current();
        if (object->GetKind() != MakeFourCC("ancr")) continue;
        auto* element = dynamic_cast<cWritableElement*>(object);
        std::int32_t length = 0;
        const char* name = element ? element->GetName(&length) : nullptr;
        if (!name || length <= 0) continue;
        any = true;
        if (count) ++*count;
        if (!names) break;
        try {
            names->append(name, static_cast<std::size_t>(length));
            names->push_back('\0');
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return any;
}

namespace {

// A script to turn from element into text or back, found by the walk and
// converted after it: each conversion changes the runs the walk stands on.
struct cScriptSpot {
    cFlowEngine* engine;
    cRunObject* object;
    std::uint32_t offset;
    std::uint32_t length;
};

// Where a position of an engine lands when [at, at + oldLength) becomes
// newLength bytes: inside the replaced stretch, at its start.
std::uint32_t MapOffset(std::uint32_t position, std::uint32_t at, std::uint32_t oldLength,
                        std::uint32_t newLength) {
    if (position >= at + oldLength) return position - oldLength + newLength;
    return position > at ? at : position;
}

} // namespace

void PPageView::SetShowInvisibles(bool show) {
    if (showInvisibles_ == show) return;
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(60);
    ReleaseDrawFocus(this);
    showInvisibles_ = show;
    FocusDraw();
    if (!engine_) return;
    // Markers take their width or give it up: each is measured again; inline
    // scripts become editable text when shown and markers again when hidden.
    bool changed = false;
    std::vector<cScriptSpot> spots;
    {
        const std::uint32_t mode = cRunIterator::kInline | cRunIterator::kFloating | (show ? 0u : cRunIterator::kRuns);
        cElementWalker walker(engine_.get(), nullptr, mode);
        for (; walker.Current(); walker.Next()) {
            cRunObject* object = walker.Current();
            cFlowEngine* engine = walker.CurrentEngine(nullptr);
            if (!engine) continue;
            if (object->IsStyle()) {
                if (static_cast<const cTextStyle*>(object)->IsScriptText())
                    spots.push_back({engine, object, walker.CurrentOffset(), walker.CurrentLength()});
                continue;
            }
            if (!(object->GetFlags() & kRunInvisibleMarker)) continue;
            if (show && object->GetKind() == kInlineScriptKind) {
                spots.push_back({engine, object, walker.CurrentOffset(), 1});
                continue;
            }
            if (const ResultCode r = engine->RecalcRange(walker.CurrentOffset(), 1); r != kNoErr) {
                ReportError(r);
                spots.clear();
                break;
            }
            changed = true;
        }
    }
    // The selection stays on the text it was on.
    cFlowEngine* context = GetEditContext();
    cTextRange selection = context ? context->Selection().Range() : cTextRange();
    bool moved = false;
    // From the last: the offsets of the ones before stay good.
    for (auto spot = spots.rbegin(); spot != spots.rend(); ++spot) {
        cFlowView* view = spot->engine->View();
        if (view) view->SuspendUpdates();
        std::int32_t length = 0;
        ResultCode r = kNoErr;
        if (show) {
            r = static_cast<cInlineScriptElement*>(spot->object)->ExpandToText(spot->engine, spot->offset, &length);
        } else {
            r = MakeInlineScript(spot->engine, static_cast<const cTextStyle*>(spot->object), spot->offset,
                                 spot->length);
            length = 1;
        }
        if (view) view->ResumeUpdates();
        if (r != kNoErr) {
            ReportError(r);
            break;
        }
        if (length == 0) continue;
        moved = true;
        if (spot->engine == context) {
            const auto newLength = static_cast<std::uint32_t>(length);
            selection.start.offset = MapOffset(selection.start.offset, spot->offset, spot->length, newLength);
            selection.end.offset = MapOffset(selection.end.offset, spot->offset, spot->length, newLength);
        }
    }
    if (!changed && !moved) return;
    if (moved) {
        if (context) context->SetSelection(selection);
        // Offsets moved under the last action: its Undo would land elsewhere.
        ClearLastAction(false);
    }
    Invalidate();
    FocusDraw();
    Update(true, false, 1, true);
}

void PPageView::TogglePreview() {
    if (!engine_) return;
    FocusDraw();
    static_cast<void>(engine_->SetActiveObject(nullptr));
    if (cFlowEngine* context = GetEditContext()) {
        const cTextRange r = context->Selection().Range();
        if (r.start.offset != r.end.offset) context->SetSelection(cTextRange(r.start.offset, r.start.offset), true);
    }
    HideSelection();
    preview_ = !preview_;
    readOnly_ = preview_;
    ReleaseDrawFocus(this);
    if (showInvisibles_ && preview_) {
        SetShowInvisibles(false);
        showInvisibles_ = true;
    } else if (!preview_ && showInvisibles_) {
        // The user's choice outlived preview: the markers come back.
        showInvisibles_ = false;
        SetShowInvisibles(true);
    }
    ClearLastAction(false);
    SelectionChanged(false);
    FocusDraw();
    cElementWalker walker(engine_.get(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next())
        if (auto* element = dynamic_cast<cEmbeddedElement*>(walker.Current())) element->UpdateActivity();
    if (!preview_) ShowSelection();
    Invalidate();
}
