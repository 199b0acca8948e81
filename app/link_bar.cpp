/*
 * Puts a label and a URL field on a bar and keeps the field in step with the active document view.
 * At idle, IdleUpdate writes the view's selection link into the field; in the other direction, the
 * key hook commits the field through ApplyIfModified, which sends the view a command. Focus and
 * the modified flag decide which side wins, so an idle pass does not overwrite typing. cLinkEdit
 * also answers the edit commands while the field has the focus, and gLinkBar is how
 * GetLinkBarField finds it.
 */
#include "app/link_bar.h"

#include "app/application.h"
#include "app/common_window.h"
#include "app/main_frame.h"
#include "app/text_frame.h"
#include "engine/scrap_stream.h"
#include "platform/bar_controls.h"
#include "platform/clipboard.h"
#include "toolbox/clipboard.h"
#include "platform/string_table.h"
#include "toolbox/error_report.h"
#include "toolbox/link_ref.h"
#include "views/common_view.h"
#include "views/page_view.h"

namespace {

constexpr int kFieldWidth = 350;
constexpr int kFieldHeight = 22;
constexpr int kLabelWidth = 48;

// Set only at the end of a successful Create, so a bar found here has its field.
cLinkToolBar* gLinkBar = nullptr;

// Null when any step is missing: no application, no main frame, an active child that is not a
// PCommonWindow, or a frame without an active view.
PCommonView* ActiveDocumentView() {
    cHtmlApp* app = GetApp();
    cHtmlMainFrame* main = app ? app->MainFrame() : nullptr;
    auto* frame = main ? dynamic_cast<PCommonWindow*>(main->ActiveChild()) : nullptr;
    return frame ? frame->GetActiveView() : nullptr;
}

}  // namespace

// The field must not be null, as the methods below use it unchecked; Create tests it before it
// gets here.
cToolbarEdit::cToolbarEdit(std::unique_ptr<platform::BarTextField> field) : field_(std::move(field)) {}
cToolbarEdit::~cToolbarEdit() = default;

std::string cToolbarEdit::Text() const { return field_->Text(); }
void cToolbarEdit::SetText(const std::string& text) { field_->SetText(text); }
bool cToolbarEdit::HasFocus() const { return field_->HasFocus(); }
void cToolbarEdit::PutCaretAtEnd() { field_->PutCaretAtEnd(); }
bool cToolbarEdit::IsModified() const { return field_->IsModified(); }
bool cToolbarEdit::IsEnabled() const { return field_->IsEnabled(); }
void cToolbarEdit::SetEnabled(bool enabled) { field_->SetEnabled(enabled); }
void cToolbarEdit::Focus(bool selectAll) { field_->Focus(selectAll); }

// The command carries the force flag, not the text. An unedited field sends nothing when force is
// false, and sends the command with 1 when it is true.
void cToolbarEdit::ApplyIfModified(bool force) {
    if (force || field_->IsModified())
        if (PCommonView* view = ActiveDocumentView())
            static_cast<void>(view->DoCommand(kLinkBarCommitCommand, force ? 1 : 0));  // handled or not, the edit is done
    // Cleared even when no view took the command; otherwise IdleUpdate would go on treating the
    // text as being typed and never refresh it.
    field_->SetModified(false);
}

// Runs each time the field gains the focus, so kFlavorNotAvailableErr is passed over as an
// ordinary case and only other failures are reported.
void cToolbarEdit::PrepareClipboard() {
    if (cEngineScrap* scrap = GetEngineScrap())
        if (const ResultCode r = scrap->ExportToClipboard(); r != kNoErr && r != kFlavorNotAvailableErr)
            ReportError(r);
}

bool cLinkToolBar::Create(platform::ControlBar& bar) {
    std::string label;
    platform::LookupString(kLinkBarLabelString, label);
    if (!platform::PlaceBarLabel(bar, kLinkBarLabelId, label, kLabelWidth)) return false;
    platform::BarTextField::Hooks hooks;
    // The hooks read field_ when they run, since it is still null here. They hold this, which
    // stays valid because the bar cannot be copied or moved.
    hooks.onKey = [this](platform::BarTextField::Key) {
        field_->ApplyIfModified(true);
        return true;
    };
    hooks.onFocusIn = [this] { field_->PrepareClipboard(); };
    auto field = platform::BarTextField::Create(bar, kLinkBarFieldId, kFieldWidth, kFieldHeight, std::move(hooks));
    if (!field) return false;
    field_ = std::make_unique<cLinkEdit>(std::move(field));
    gLinkBar = this;
    return true;
}

cLinkToolBar::~cLinkToolBar() {
    if (gLinkBar == this) gLinkBar = nullptr;
}

void cLinkToolBar::IdleUpdate() {
    if (!field_) return;
    cHtmlApp* app = GetApp();
    cHtmlMainFrame* main = app ? app->MainFrame() : nullptr;
    platform::ChildWindow* child = main ? main->ActiveChild() : nullptr;
    // A null child gives a null frame here, and a null view a null page below, so the casts need
    // no tests of their own.
    auto* frame = dynamic_cast<PCommonWindow*>(child);
    PCommonView* view = frame ? frame->GetActiveView() : nullptr;
    auto* page = dynamic_cast<PPageView*>(view);
    bool enabled = view != nullptr;
    if (dynamic_cast<cTextFrame*>(frame) && page && page->InPreview()) enabled = false;
    field_->SetEnabled(enabled);
    // A URL being typed stays, even while another program has the keyboard.
    if (field_->HasFocus() || field_->IsModified()) return;
    if (view) {
        Str255 base = {0};
        const bool hasBase = view->GetBaseURL(base);
        WriteURLField(*field_, view->GetSelectionLink(), hasBase ? base : nullptr);
    } else if (!field_->Text().empty()) {
        // Written only when there is something to clear, so idle passes without a view leave an
        // empty field alone.
        field_->SetText({});
    }
}

cLinkEdit* GetLinkBarField() { return gLinkBar ? gLinkBar->Field() : nullptr; }

namespace {

constexpr std::uint32_t kCutCommand = 57635;
constexpr std::uint32_t kCopyCommand = 57634;
constexpr std::uint32_t kClearCommand = 57632;
constexpr std::uint32_t kPasteCommand = 57637;
constexpr std::uint32_t kFieldUndoCommand = 57643;
constexpr std::uint32_t kSelectAllCommand = 57642;

}  // namespace

// These six ids are also listed in cMainCommandFilter's map, which offers them to the field first.
// One added there alone would always be passed on, because DoEditCommand refuses it.
bool cLinkEdit::IsEditCommand(std::uint32_t id) {
    return id == kCutCommand || id == kCopyCommand || id == kClearCommand || id == kPasteCommand ||
           id == kFieldUndoCommand || id == kSelectAllCommand;
}

bool cLinkEdit::EditCommandEnabled(std::uint32_t id) {
    if (!HasFocus()) return false;
    platform::BarTextField& field = Field();
    switch (id) {
    case kCutCommand:
    case kCopyCommand:
    case kClearCommand:
        return field.HasSelection();
    case kPasteCommand:
        return platform::Clipboard::Has(kFlavorTextKind);
    case kFieldUndoCommand:
        return field.CanUndo();
    case kSelectAllCommand:
        return true;
    default:
        return false;
    }
}

// True means the field has taken the command, even if it changed nothing. Cut with no selection
// must still stop here, or the caller would pass it on to the page.
bool cLinkEdit::DoEditCommand(std::uint32_t id) {
    if (!HasFocus() || !IsEditCommand(id)) return false;
    platform::BarTextField& field = Field();
    switch (id) {
    case kCutCommand: field.Cut(); break;
    case kCopyCommand: field.Copy(); break;
    case kClearCommand: field.Clear(); break;
    case kPasteCommand: field.Paste(); break;
    case kFieldUndoCommand: field.Undo(); break;
    case kSelectAllCommand: field.SelectAll(); break;
    default: break;
    }
    return true;
}
