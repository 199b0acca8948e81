/*
 * Picks a dialog template from an element's kind, runs the modal dialogs, and keeps two floating
 * panes bound to the current page view. Pane state lives in file-level slots, shared by the
 * manager and the frame callbacks, so a frame that closes itself clears the pointers the manager
 * reads next. Calls into a pane can therefore end with the pane deleted, and the code looks at the
 * slot again after them. A slot's open flag is separate from its pane pointer: it can be set with
 * no pane or a hidden one, and that is what brings a pane back later.
 */
#include "dialogs/properties_manager.h"

#include <new>

#include "dialogs/element_props_dlg.h"
#include "dialogs/link_dlg.h"
#include "dialogs/page_props_dlg.h"
#include "dialogs/property_pane.h"
#include "dialogs/table_settings_dlg.h"
#include "elements/form_fields.h"
#include "elements/icon_element.h"
#include "elements/placeholder_elements.h"
#include "engine/flow_engine.h"
#include "platform/application.h"
#include "platform/windows.h"
#include "resources/dialogs/dialog_ids.h"
#include "views/page_view.h"

namespace {

cPropertiesManager* gManager = nullptr;
cPaneSlot gSlots[2];
cPaneMaker gMakers[2];

cPaneSlot& SlotOf(ePaneSlot slot) { return gSlots[static_cast<int>(slot)]; }
const cPaneMaker& MakerOf(ePaneSlot slot) { return gMakers[static_cast<int>(slot)]; }

// Titles of the panes' frames.
constexpr const char* kTablePaneTitle = "Table Properties";
constexpr const char* kFramePaneTitle = "Frame Properties";

// Each slot in the order the page view's calls visit them.
constexpr ePaneSlot kFrameThenTable[] = {ePaneSlot::kFrame, ePaneSlot::kTable};
constexpr ePaneSlot kTableThenFrame[] = {ePaneSlot::kTable, ePaneSlot::kFrame};

// A frame without a remembered corner starts centred over the main window.
void CentreOverMainWindow(platform::ToolFrame& frame) {
    platform::Application* app = platform::Application::Instance();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!main) return;
    const platform::WindowRect outer = main->FrameRect();
    const platform::WindowRect inner = frame.Frame();
    // Half the sum of the edges less the frame's width: a main window from 100 to 900 and a frame
    // 200 wide give (1000 - 200) / 2 = 400, so the frame spans 400 to 600 around the middle, 500.
    frame.MoveTo((outer.left + outer.right - (inner.right - inner.left)) / 2,
                 (outer.top + outer.bottom - (inner.bottom - inner.top)) / 2);
}

}  // namespace

cPropertiesManager* GetPropertiesManager() { return gManager; }
void SetPropertiesManager(cPropertiesManager* manager) { gManager = manager; }

void InstallPaneMaker(ePaneSlot slot, const cPaneMaker& maker) { gMakers[static_cast<int>(slot)] = maker; }
cPaneSlot& PaneSlot(ePaneSlot slot) { return SlotOf(slot); }

// The element may be null, as it is for an insert; the kinds that look at it then take their
// fallback.
std::uint32_t GetPropertiesDialogId(FourCC kind, const cEmbeddedElement* element) {
    switch (kind) {
    case MakeFourCC("tabl"): return 341;
    case MakeFourCC("imag"): return 329;
    case MakeFourCC("rule"): return 335;
    case MakeFourCC("spac"): return 337;
    case MakeFourCC("ancr"): return 324;
    case MakeFourCC("inpt"): return 330;
    case MakeFourCC("slct"): return 336;
    case MakeFourCC("area"): return 339;
    case MakeFourCC("fmrk"): return 326;
    case MakeFourCC("jsrn"): return 332;
    case MakeFourCC("plug"):
    case MakeFourCC("movi"):
    case MakeFourCC("java"): return 333;
    // Only a submit button has a dialog; a null element also gives 0, so inserting this kind
    // through RunInsertDialog does nothing.
    case MakeFourCC("butt"): {
        const auto* button = dynamic_cast<const cButtonElement*>(element);
        return button && button->IsSubmit() ? 338 : 0;
    }
    // Template 325 needs an element known not to be a radio button; a radio button, another class
    // or null gets 334.
    case MakeFourCC("ctrl"): {
        const auto* check = dynamic_cast<const cCheckElement*>(element);
        return check && !check->IsRadio() ? 325 : 334;
    }
    case MakeFourCC("html"): {
        const auto* icon = dynamic_cast<const cIconElement*>(element);
        return icon && icon->BitmapId() == kCommentBitmap ? 315 : 328;
    }
    default: return 0;
    }
}

// ---------------------------------------------------------------- the frame

CSettingsMiniFrameWnd::CSettingsMiniFrameWnd(ePaneSlot slot, const char* caption)
    : slot_(slot), frame_(*this, caption) {}

CSettingsMiniFrameWnd::~CSettingsMiniFrameWnd() = default;

bool CSettingsMiniFrameWnd::OnFrameCloseRequest() {
    cPaneSlot& s = SlotOf(slot_);
    // A frame OpenPane gave up on was never entered in the slot, so it must not overwrite the
    // slot's corner or open flag.
    if (s.frame == this) {
        const platform::WindowRect r = frame_.Frame();
        s.cornerTop = static_cast<std::int16_t>(r.top);
        s.cornerLeft = static_cast<std::int16_t>(r.left);
        s.open = false;
    }
    return true;
}

void CSettingsMiniFrameWnd::OnFrameDestroyed() {
    cPaneSlot& s = SlotOf(slot_);
    if (s.frame == this) {
        // The slot is cleared before the pane is deleted, so nothing can reach a dying pane
        // through it.
        s.frame = nullptr;
        s.pane = nullptr;
    }
    delete pane_;
    pane_ = nullptr;
    // The frame widget is already detached; its deletion waits for the loop.
    delete this;
}

// ---------------------------------------------------------------- the controller

cPropertiesManager::~cPropertiesManager() {
    // The slots outlive the manager, so the frames are destroyed here; OnFrameDestroyed then
    // empties each slot and deletes frame and pane.
    for (ePaneSlot slot : kTableThenFrame)
        if (CSettingsMiniFrameWnd* frame = SlotOf(slot).frame) frame->Frame().Destroy();
    if (gManager == this) gManager = nullptr;
}

cElementPropsDlg* cPropertiesManager::CreateDialog(std::uint32_t templateId) {
    return CreatePropertiesDialog(templateId);
}

void cPropertiesManager::ShowLinkDialog(PPageView* view) { ::ShowLinkDialog(view); }

void cPropertiesManager::ShowPageProperties(PPageView* view) { ::ShowPageProperties(view); }

void cPropertiesManager::ShowSelectionProperties(PPageView* view) {
    if (!view) return;
    cFlowEngine* engine = nullptr;
    cEmbeddedElement* element = view->GetCurrentContainer(&engine);
    if (!element) return;
    const FourCC kind = element->GetKind();
    // Tables are edited in the floating pane, so they leave before the template lookup.
    if (kind == MakeFourCC("tabl")) {
        ShowTableProperties(view);
        view->SelectionChanged(false);
        return;
    }
    const std::uint32_t id = GetPropertiesDialogId(kind, element);
    if (id == 0) return;
    if (cElementPropsDlg* dialog = CreateDialog(id)) {
        dialog->Init(id, view, element, engine);
        dialog->Run();
    }
}

void cPropertiesManager::RunInsertDialog(PPageView* view, FourCC kind) {
    if (!view) return;
    // No element exists yet, so the kind alone decides the template.
    const std::uint32_t id = GetPropertiesDialogId(kind, nullptr);
    if (id == 0) return;
    if (id == kNewTableDialog) {
        CTableSettingsDialog dialog(kNewTableDialog, nullptr);
        dialog.RunNewTable(view);
        return;
    }
    if (cElementPropsDlg* dialog = CreateDialog(id)) {
        dialog->Init(id, view, nullptr, view->GetEditContext());
        dialog->Run();
    }
}

void cPropertiesManager::ShowFormProperties(PPageView* view) {
    if (!view) return;
    cEmbeddedElement* form = view->FindFormAtCaret();
    // The view's default form is edited only when the page writes it;
    // otherwise the dialog inserts a marker.
    if (view->IsDefaultForm(form) && form != view->GetDefaultFormIfUsed()) form = nullptr;
    if (cElementPropsDlg* dialog = CreateDialog(kFormPropertiesDialog)) {
        dialog->Init(kFormPropertiesDialog, view, form, view->GetEditContext());
        dialog->Run();
    }
}

bool cPropertiesManager::IsVisible(ePaneSlot slot) const {
    const cPaneSlot& s = SlotOf(slot);
    // A pane that exists but is hidden counts as not visible; callers rely on this to choose
    // between refreshing and reopening.
    return s.pane && s.pane->HasWindow() && s.pane->Window()->IsShown();
}

void cPropertiesManager::SetCurrentView(PPageView* view, bool noReopen) {
    // Set before the loop because OpenPane takes its view from current_.
    current_ = view;
    for (ePaneSlot slot : kFrameThenTable) {
        cPaneSlot& s = SlotOf(slot);
        // A visible pane is retargeted even to a null view, which leaves it without a target;
        // noReopen holds back only panes that are not showing.
        if (IsVisible(slot)) s.pane->SetTarget(view);
        else if (!noReopen && s.open && view) OpenPane(slot);
    }
}

void cPropertiesManager::ViewClosing(PPageView* view) {
    if (current_ == view) current_ = nullptr;
    for (ePaneSlot slot : kFrameThenTable)
        if (IsVisible(slot)) SlotOf(slot).pane->TargetClosing(view);
}

void cPropertiesManager::ShowPane(ePaneSlot slot, PPageView* view) {
    current_ = view;
    OpenPane(slot);
    // Set after OpenPane, since a pane closing on an empty first load clears the flag. It is set
    // even when nothing opened, so RefreshPanes can try again once the maker applies.
    SlotOf(slot).open = true;
}

void cPropertiesManager::OpenPane(ePaneSlot slot) {
    const cPaneMaker& maker = MakerOf(slot);
    // A maker without an applies test accepts any view.
    if (!current_ || !maker.make || (maker.applies && !maker.applies(*current_))) return;
    cPaneSlot& s = SlotOf(slot);
    if (!s.pane) {
        auto* frame = new (std::nothrow)
            CSettingsMiniFrameWnd(slot, slot == ePaneSlot::kTable ? kTablePaneTitle : kFramePaneTitle);
        if (!frame) return;
        cPropertyPane* pane = maker.make(&frame->Frame());
        if (!pane || !pane->CreatePane()) {
            // The frame does not own the pane until SetPane, so a failed pane is deleted
            // separately.
            delete pane;
            frame->Frame().Destroy();  // deletes the frame object
            return;
        }
        frame->SetPane(pane);
        // The slot is filled before SetTarget: if the first load closes the frame,
        // OnFrameDestroyed clears the slot only when it finds this frame there.
        s.frame = frame;
        s.pane = pane;
        // A top of 0 means no remembered corner, whatever the left value is.
        if (s.cornerTop != 0) frame->Frame().MoveTo(s.cornerLeft, s.cornerTop);
        else CentreOverMainWindow(frame->Frame());
        pane->SetTarget(current_);
        // The first load may have found nothing and closed the pane.
        if (!s.pane) return;
        s.frame->Frame().Show(true);
    } else {
        // Hiding dropped the pane's target, so it is bound again; this reloads it and may close
        // it.
        s.pane->SetTarget(current_);
        if (!s.pane) return;
        s.frame->Frame().Show(true);
    }
    static_cast<void>(s.pane->Run());  // a modeless pane's run only shows it
}

void cPropertiesManager::RefreshPanes() {
    for (ePaneSlot slot : kFrameThenTable) {
        cPaneSlot& s = SlotOf(slot);
        if (IsVisible(slot)) {
            // May delete the pane and frame; the slot itself is static, so s stays valid for the
            // check that follows.
            s.pane->Refresh();
            // A pane kept when empty hides, and its frame with it.
            if (s.frame && !IsVisible(slot)) s.frame->Frame().Show(false);
        } else if (s.open && current_ && !current_->IsReadOnly()) {
            // Hiding leaves the open flag set, so the pane returns when its maker applies again;
            // closing the frame clears the flag and ends that.
            OpenPane(slot);
        }
    }
}

void cPropertiesManager::CommitPanes() {
    // With these arguments a pane applies nothing while the page view has the keyboard focus, and
    // the focus is not moved to the page afterwards.
    for (ePaneSlot slot : kTableThenFrame)
        if (IsVisible(slot)) SlotOf(slot).pane->Apply(true, false);
}
