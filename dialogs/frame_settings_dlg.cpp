/*
 * Shows the properties of the target view's frame and turns edited fields into one settings record
 * that the view applies. Load fills the fields from the view and the pane around it. Confirmed
 * edits pass from OnNotice through OnItem to the base's Apply and on to DoApply, which compares
 * the record with the frame before handing it over. Unit choices take another path: they convert
 * the displayed number and apply nothing themselves. The two shownUnit_ entries tie these paths
 * together by recording which unit each size field currently stands for.
 */
#include "dialogs/frame_settings_dlg.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/html_doc.h"
#include "dialogs/properties_manager.h"
#include "dialogs/url_field.h"
#include "platform/tool_frame.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/error_report.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "views/frame_layout.h"
#include "views/frame_pane.h"
#include "views/frame_settings.h"
#include "views/page_view.h"

namespace {

constexpr int kWidthLabelString = 26922;   // "width:"
constexpr int kHeightLabelString = 26923;  // "height:"

// Combo entries, from 1.
constexpr std::int32_t kUnitPixels = 1;
constexpr std::int32_t kUnitPercent = 2;
constexpr std::int32_t kScrollAuto = 1;
constexpr std::int32_t kScrollYes = 2;
constexpr std::int32_t kScrollNo = 3;

// A margin the frame leaves to the reader shows as this number.
constexpr std::int32_t kUnsetMarginShown = 7;

std::int32_t UnitEntry(bool relative) { return relative ? kUnitPercent : kUnitPixels; }

// Undoes the substitution made for display: 7 becomes -1 again, so an unset margin left alone
// stays unset. Other numbers are clamped before narrowing to 16 bits, so 40000 gives 32767 rather
// than wrapping, and -5 gives -1.
std::int16_t MarginFrom(std::int32_t shown) {
    if (shown == kUnsetMarginShown) return -1;
    return static_cast<std::int16_t>(std::clamp(shown, -1, 32767));
}

// A null name equals an empty one. Lengths are compared first, so the byte comparison cannot run
// past the shorter name, and with two empty names it covers an empty range. Case matters.
bool SameName(const unsigned char* a, const unsigned char* b) {
    const std::size_t la = a ? a[0] : 0, lb = b ? b[0] : 0;
    return la == lb && std::equal(a ? a + 1 : nullptr, a ? a + 1 + la : nullptr, b ? b + 1 : nullptr);
}

// Sizes are compared as the fields show them. A stored 33.3 appears as 33, and reading 33 back
// must not count as an edit. Different units are different sizes even if they cover the same
// extent.
bool SameSize(double a, bool aRelative, double b, bool bRelative) {
    return aRelative == bRelative && NearestPixel(a) == NearestPixel(b);
}

}  // namespace

bool IsFrameOfFrameSet(const PPageView& view) {
    const PCommonDoc* document = view.Document();
    return document && document->GetKind() == kFrameSetDocument && PFramePane::PaneOf(&view) != nullptr;
}

CFrameSettingsDialog::CFrameSettingsDialog(std::uint32_t templateId, platform::ToolFrame* frame)
    : cPropertyPane(templateId, frame, false) {}

// Null when there is no target or its document is not an HTML one; callers test for both cases at
// once.
PHtmlDoc* CFrameSettingsDialog::TargetDocument() const {
    PPageView* view = Target();
    return view ? dynamic_cast<PHtmlDoc*>(view->Document()) : nullptr;
}

PFramePane* CFrameSettingsDialog::TargetPane() const { return PFramePane::PaneOf(Target()); }

void CFrameSettingsDialog::OnInitDialog() {
    // Starting choices until FillFields puts the frame's own values in their place.
    SetComboSelection(kFramePaneUnitItem, kUnitPercent);
    SetComboSelection(kFramePaneSetUnitItem, kUnitPercent);
    SetComboSelection(kFramePaneScrollbarsItem, kScrollAuto);
}

int CFrameSettingsDialog::Run() {
    if (Frame()) Frame()->Show(true);
    return cPropertyPane::Run();
}

void CFrameSettingsDialog::Hide() {
    if (Frame()) Frame()->Show(false);
    cPropertyPane::Hide();
}

void CFrameSettingsDialog::EndOK() {
    // The frame closes at once and this pane goes with it: only the slot is
    // touched afterwards.
    cPropertyPane::EndOK();
    // Set after the base call, so it overrides whatever that call left in the slot's flag.
    PaneSlot(ePaneSlot::kFrame).open = true;
}

// Edits count when the focus leaves them, combos when a choice is final and the check box on its
// click, so a half-typed number is never applied.
void CFrameSettingsDialog::OnNotice(std::int32_t id, int notice) {
    switch (id) {
    case kFramePaneSourceItem:
    case kFramePaneTitleItem:
    case kFramePaneSizeItem:
    case kFramePaneSetSizeItem:
    case kFramePaneMarginWidthItem:
    case kFramePaneMarginHeightItem:
        if (notice == platform::kNoticeFocusLost) OnItem(static_cast<std::uint32_t>(id), this);
        break;
    case kFramePaneUnitItem:
    case kFramePaneSetUnitItem:
    case kFramePaneScrollbarsItem:
        if (notice == platform::kNoticeSelectionEnded) OnItem(static_cast<std::uint32_t>(id), this);
        break;
    case kFramePaneResizableItem:
        if (notice == platform::kNoticeClicked) OnItem(static_cast<std::uint32_t>(id), this);
        break;
    default:
        break;
    }
}

void CFrameSettingsDialog::OnItem(std::uint32_t id, void*) {
    switch (id) {
    case kFramePaneTitleItem:
    case kFramePaneSizeItem:
    case kFramePaneSetSizeItem:
    case kFramePaneMarginWidthItem:
    case kFramePaneMarginHeightItem:
    case kFramePaneScrollbarsItem:
    case kFramePaneResizableItem:
        Apply(true, false);
        return;
    case kFramePaneUnitItem:
    case kFramePaneSetUnitItem:
        // A new unit changes nothing in the frame yet. The converted number is applied with the
        // next apply, for instance when the size field loses the focus.
        OnUnitChanged(id);
        return;
    default:
        // The source waits for the next apply: a half-typed path would
        // replace the frame's page.
        return;
    }
}

// False tells the base that the target is no frame; the fields are then left untouched.
bool CFrameSettingsDialog::Load() {
    PPageView* view = Target();
    if (!view || !IsFrameOfFrameSet(*view)) return false;
    FillFields();
    return true;
}

void CFrameSettingsDialog::FillFields() {
    PPageView* view = Target();
    PFramePane* pane = TargetPane();
    PHtmlDoc* document = TargetDocument();
    if (!view || !pane || !Window()) return;
    Str255 base;
    // A document without a path leaves the base empty, and the source is then not tested for a
    // relative form.
    if (!document || !document->GetPathSpec(base)) base[0] = 0;
    cDialogTextField source(*Window(), kFramePaneSourceItem);
    Str255 path;
    cLinkRef link;
    bool shown = view->GetBaseURL(path) && link.SetFromPath(path, nullptr, 0) == kNoErr;
    if (shown && base[0] != 0) {
        cLinkRef relative;
        // The relative link is just a trial: its result decides whether the source can be shown,
        // while WriteURLField gets the full link and the base.
        shown = relative.MakeRelative(link, base, true) == kNoErr;
    }
    // A link that cannot be shown empties the field: what the last frame
    // showed there would otherwise become this frame's source at the next
    // apply.
    WriteURLField(source, shown ? &link : nullptr, base);

    static const unsigned char kNoName[1] = {0};
    const unsigned char* name = view->FrameName();
    SetItemTextIfChanged(kFramePaneTitleItem, name ? name : kNoName);

    Str255 width, height;
    LoadStringP(width, kWidthLabelString, 0);
    LoadStringP(height, kHeightLabelString, 0);
    // In a set of columns the frame's own size runs across, so its label is the width and the
    // surrounding set's size is labelled as the height. In rows the two labels change places.
    const bool columns = pane->GetOrientation() == kFrameColumns;
    SetItemTextIfChanged(kFramePaneSizeLabel, columns ? width : height);
    SetItemTextIfChanged(kFramePaneSetSizeLabel, columns ? height : width);

    double size = 100;
    bool relative = true;
    view->GetFrameSize(size, relative);
    SetItemInt(kFramePaneSizeItem, NearestPixel(size));
    SetComboSelection(kFramePaneUnitItem, UnitEntry(relative));
    // Remembers the unit behind the number just written; OnUnitChanged converts from this entry.
    shownUnit_[0] = UnitEntry(relative);
    pane->GetSize(size, relative);
    SetItemInt(kFramePaneSetSizeItem, NearestPixel(size));
    SetComboSelection(kFramePaneSetUnitItem, UnitEntry(relative));
    shownUnit_[1] = UnitEntry(relative);

    std::int16_t marginWidth = -1, marginHeight = -1;
    view->GetMargins(marginWidth, marginHeight);
    SetItemInt(kFramePaneMarginWidthItem, marginWidth == -1 ? kUnsetMarginShown : marginWidth);
    SetItemInt(kFramePaneMarginHeightItem, marginHeight == -1 ? kUnsetMarginShown : marginHeight);
    const std::int32_t scrolling = view->Scrolling();
    // A scrolling value other than yes or no is shown as automatic.
    SetComboSelection(kFramePaneScrollbarsItem, scrolling == kScrollingYes  ? kScrollYes
                                                : scrolling == kScrollingNo ? kScrollNo
                                                                            : kScrollAuto);
    if (IsItemChecked(kFramePaneResizableItem) != (view->Resizable() != 0))
        SetItemCheck(kFramePaneResizableItem, view->Resizable() != 0);
    // The outermost frame set has no size of its own.
    const bool nested = pane->ParentPane() != nullptr;
    EnableItem(kFramePaneSetSizeItem, nested);
    EnableItem(kFramePaneSetUnitItem, nested);
}

// Converts from the frame's stored size, not from the rounded field. Take a frame stored as 50
// percent: choosing pixels finds 50 in the field and writes the pixel number from ExtentToSize.
// Choosing percent again before an apply has was = 1 while the stored unit is 2, so the pixel
// number is worked out again to check the field, and the stored 50 is then written back exactly.
void CFrameSettingsDialog::OnUnitChanged(std::uint32_t unitItem) {
    const bool frameSet = unitItem == static_cast<std::uint32_t>(kFramePaneSetUnitItem);
    const std::uint32_t edit = frameSet ? kFramePaneSetSizeItem : kFramePaneSizeItem;
    std::int32_t& before = shownUnit_[frameSet ? 1 : 0];
    const std::int32_t chosen = GetComboSelection(unitItem);
    // An entry of 0 means that the combo has no selection.
    if (chosen == before || chosen == 0) return;
    const std::int32_t was = before;
    // Recorded ahead of the exits below, so the entry follows the combo even when the number
    // cannot be converted or is one the user typed.
    before = chosen;
    PPageView* view = Target();
    PFramePane* pane = TargetPane();
    if (!view || !pane) return;
    // The child whose extent the number stands for, and the pane it lies in.
    PFramePane* holder = frameSet ? pane->ParentPane() : pane;
    PCommonView* child = frameSet ? static_cast<PCommonView*>(pane) : view;
    if (!holder) return;
    double size = 100;
    bool relative = true;
    if (frameSet) pane->GetSize(size, relative);
    else view->GetFrameSize(size, relative);
    // What the field showed for the frame in the unit it had before.
    double shown = size;
    if (UnitEntry(relative) != was && !holder->ExtentToSize(child, relative, was == kUnitPercent, &shown)) return;
    // A number the user typed stays.
    if (GetItemInt(edit) != NearestPixel(shown)) return;
    double converted = 0;
    // Back in the stored unit the size is used as it is, without a conversion that could shift it.
    if (UnitEntry(relative) == chosen) converted = size;
    else if (!holder->ExtentToSize(child, relative, chosen == kUnitPercent, &converted)) return;
    LowerLock();
    SetItemInt(edit, NearestPixel(converted));
    // With the focus in the size field, leaving it sends the notice that applies the new unit and
    // number together.
    FocusItem(edit);
    RaiseLock();
}

// The buffer must hold a full Str255 and is emptied first, so it is a valid string on each early
// return. An empty field succeeds with an empty path, while text that yields no link is reported
// as not local.
ResultCode CFrameSettingsDialog::ReadSourceField(unsigned char* path) {
    path[0] = 0;
    if (!Window()) return kParamErr;
    cDialogTextField field(*Window(), kFramePaneSourceItem);
    if (field.Text().empty()) return kNoErr;
    Str255 base;
    PHtmlDoc* document = TargetDocument();
    if (!document || !document->GetPathSpec(base)) base[0] = 0;
    cLinkRef link;
    ReadURLField(field, base, link);
    if (!link.URL()) return kUrlNotLocalErr;
    bool notLocal = false;
    const ResultCode code = link.GetLocalPath(path, base, nullptr, &notLocal, true);
    if (code != kNoErr) return code;
    // The lookup can succeed and still flag the link as not local; that becomes an error too,
    // because a frame's source has to be a path.
    return notLocal ? kUrlNotLocalErr : kNoErr;
}

// Errs towards a change: a missing target or a value the record cannot supply returns false, and
// the record is then applied.
bool CFrameSettingsDialog::SameAsCurrent(const cFrameSettings& record) const {
    PPageView* view = Target();
    PFramePane* pane = TargetPane();
    if (!view || !pane) return false;
    const unsigned char* name = nullptr;
    if (!record.GetName(&name) || !SameName(name, view->FrameName())) return false;
    std::int32_t scrolling = 0;
    if (!record.GetScrolling(scrolling) || scrolling != view->Scrolling()) return false;
    std::int16_t width = 0, height = 0, ownWidth = 0, ownHeight = 0;
    view->GetMargins(ownWidth, ownHeight);
    if (!record.GetMargins(width, height) || width != ownWidth || height != ownHeight) return false;
    std::uint8_t resizable = 0;
    if (!record.GetResizable(resizable) || resizable != view->Resizable()) return false;
    double size = 0, own = 0;
    bool relative = true, ownRelative = true;
    view->GetFrameSize(own, ownRelative);
    if (!record.GetFrameSize(size, relative) || !SameSize(size, relative, own, ownRelative)) return false;
    pane->GetSize(own, ownRelative);
    if (!record.GetFrameSetSize(size, relative) || !SameSize(size, relative, own, ownRelative)) return false;
    // An untitled frame's source never counts as unchanged.
    Str255 current, wanted;
    if (!view->GetBaseURL(current) || !record.GetSource(wanted)) return false;
    // An empty source is never taken as unchanged.
    return wanted[0] != 0 && PathsEqual(current, wanted);
}

// Collects all fields first and touches the frame last. Until the final call the record belongs to
// this method, so an early return drops it and leaves the frame's settings as they were.
void CFrameSettingsDialog::DoApply() {
    PPageView* view = Target();
    PHtmlDoc* document = TargetDocument();
    if (!view || !document || !TargetPane()) return;
    std::unique_ptr<cFrameSettings> record(AllocationAllowed() ? new (std::nothrow) cFrameSettings(0) : nullptr);
    if (!record) return;
    Str255 text;
    GetItemPString(kFramePaneTitleItem, text);
    // An empty title is stored as no name; SameName treats the two alike.
    record->SetName(text[0] ? text : nullptr);
    const std::int32_t scrolling = GetComboSelection(kFramePaneScrollbarsItem);
    record->SetScrolling(scrolling == kScrollYes ? kScrollingYes : scrolling == kScrollNo ? kScrollingNo : kScrollingAuto);
    record->SetMargins(MarginFrom(GetItemInt(kFramePaneMarginWidthItem)),
                       MarginFrom(GetItemInt(kFramePaneMarginHeightItem)));
    record->SetResizable(IsItemChecked(kFramePaneResizableItem) ? 1 : 0);
    // The number is paired with the unit now in the combo: 400 beside the pixel entry goes in as
    // 400, not relative.
    record->SetFrameSize(GetItemInt(kFramePaneSizeItem), GetComboSelection(kFramePaneUnitItem) == kUnitPercent);
    // For the outermost set these items are disabled but still hold what FillFields wrote, so they
    // read back as unchanged.
    record->SetFrameSetSize(GetItemInt(kFramePaneSetSizeItem),
                            GetComboSelection(kFramePaneSetUnitItem) == kUnitPercent);
    Str255 path;
    ResultCode code = ReadSourceField(path);
    // A different source will replace the page in the frame, so that page is saved first. A save
    // that does not return kNoErr stops the whole apply.
    if (code == kNoErr && !FrameHasSource(*view, path)) code = document->SaveFrame(view, true, false);
    if (code != kNoErr) {
        // The fields keep what the user typed.
        ReportError(code);
        return;
    }
    record->SetSource(path);
    // Leaving a field without editing it also gets here, and must not produce an action to undo.
    if (SameAsCurrent(*record)) return;
    // The fields now stand for the frame's own units again.
    shownUnit_[0] = GetComboSelection(kFramePaneUnitItem);
    shownUnit_[1] = GetComboSelection(kFramePaneSetUnitItem);
    // Ownership of the record passes to the view, so it must not be used after this.
    view->ApplyFrameSettings(std::move(record));
}

// ---------------------------------------------------------------- the maker

void InstallFramePaneMaker() {
    cPaneMaker maker;
    maker.make = [](platform::ToolFrame* frame) -> cPropertyPane* {
        // Null when memory is short, so whoever calls the maker has to expect no pane.
        return AllocationAllowed() ? new (std::nothrow) CFrameSettingsDialog(kFramePropertiesDialog, frame) : nullptr;
    };
    // The same test as in Load, so the pane is offered for the views it can fill.
    maker.applies = [](PPageView& view) { return IsFrameOfFrameSet(view); };
    InstallPaneMaker(ePaneSlot::kFrame, maker);
}
