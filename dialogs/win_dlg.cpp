/*
 * Builds a dialog's window on demand from its template and turns platform notices into the virtual
 * calls a subclass answers: OK, Cancel, or OnNotice for the rest. The item helpers find their
 * control through the virtual GetItem at each call, so a subclass that spreads its controls over
 * several windows redirects them all by overriding it. Without a window or the control, reads give
 * an empty or zero value and writes do nothing.
 */
#include "dialogs/win_dlg.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "dialogs/url_field.h"
#include "engine/scrap_stream.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/pstring.h"

namespace {

// Stands in for a template id the resources lack: a window of no items.
constexpr DialogTemplate kMissingTemplate{0, "", 100, 50, 0, {}};

// The first byte is the length and the text follows it: 3, 'a', 'b', 'c' gives "abc". Null gives
// an empty string.
std::string PText(const unsigned char* text) {
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

}  // namespace

cWinDlg::cWinDlg(std::uint32_t templateId) : templateId_(templateId) {}

cWinDlg::~cWinDlg() = default;

// Leaves dialog_ non-null on every path, which the callers rely on when they dereference it. A
// live window is kept even if the template id has changed since. Without a window the old object
// is reused only when it was made from the template the id names now, compared by address.
bool cWinDlg::MakeDialog() {
    if (dialog_ && dialog_->HasWindow()) return true;
    const DialogTemplate* source = FindDialogTemplate(templateId_);
    if (!dialog_ || &dialog_->Template() != (source ? source : &kMissingTemplate))
        dialog_ = std::make_unique<platform::Dialog>(source ? *source : kMissingTemplate, *this);
    return true;
}

platform::Dialog& cWinDlg::PrepareDialog() {
    MakeDialog();
    return *dialog_;
}

bool cWinDlg::CreateModeless() {
    MakeDialog();
    return dialog_->Create();
}

void cWinDlg::DestroyWindow() {
    if (dialog_) dialog_->Destroy();
}

int cWinDlg::Run() {
    if (HasWindow()) {
        dialog_->Show(true);
        return 1;
    }
    MakeDialog();
    return dialog_->RunModal();
}

void cWinDlg::Hide() {
    if (HasWindow()) dialog_->Show(false);
}

void cWinDlg::Hide2() {
    if (HasWindow()) dialog_->Show(false);
}

// Ends the run at once, without the data exchange and the OnItem call that OnOK makes.
void cWinDlg::EndOK() {
    if (HasWindow()) dialog_->End(platform::kDialogOk);
}

platform::Dialog* cWinDlg::GetItem(std::uint32_t id) {
    return HasWindow() && dialog_->HasItem(static_cast<std::int32_t>(id)) ? dialog_.get() : nullptr;
}

void cWinDlg::OnOK() {
    const bool exchanged = DoDataExchange();
    // A refused exchange leaves the dialog open. The window is checked after the exchange because
    // an override of DoDataExchange may have taken it down.
    if (exchanged && HasWindow()) dialog_->End(platform::kDialogOk);
    OnItem(templateId_, this);
}

void cWinDlg::OnCancel() {
    if (!HasWindow()) return;
    // A modeless window is only hidden, so its controls keep their contents and Run can show it
    // again.
    if (dialog_->InModalRun()) dialog_->End(platform::kDialogCancel);
    else dialog_->Show(false);
}

void cWinDlg::OnNotice(std::int32_t, int) {}

void cWinDlg::OnDialogInit(platform::Dialog&) { OnInitDialog(); }

void cWinDlg::OnDialogNotice(platform::Dialog&, std::int32_t id, int notice) {
    // Only clicks are taken here; another notice from the OK or Cancel control still goes to
    // OnNotice.
    if (notice == platform::kNoticeClicked && id == kOkItem) OnOK();
    else if (notice == platform::kNoticeClicked && id == kCancelItem) OnCancel();
    else OnNotice(id, notice);
}

void cWinDlg::OnDialogHelp(platform::Dialog&) { platform::ShowHelp(kDialogHelpBase + HelpId()); }

cItemDlg::cItemDlg(std::uint32_t templateId) : cWinDlg(templateId) {
    // So that text copied in a page can be pasted into the dialog's edits.
    // An export that fails leaves the clipboard as it was, which is all a
    // dialog can do about it.
    if (cEngineScrap* scrap = GetEngineScrap()) static_cast<void>(scrap->ExportToClipboard());
}

// Overrides in derived classes are already out of reach here, so an event raised while the window
// goes down gets the versions of this class and its base.
cItemDlg::~cItemDlg() { DestroyWindow(); }

// The caller's buffer needs room for the length byte and 254 characters. A missing control gives
// an empty string.
void cItemDlg::GetItemPString(std::uint32_t id, unsigned char* text) {
    std::string bytes;
    if (platform::Dialog* d = GetItem(id)) bytes = d->ItemText(static_cast<std::int32_t>(id));
    PStringAssignBytes(text, bytes.data(), static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), 254)));
}

void cItemDlg::SetItemPString(std::uint32_t id, const unsigned char* text) {
    if (platform::Dialog* d = GetItem(id)) d->SetItemText(static_cast<std::int32_t>(id), PText(text));
}

void cItemDlg::SetItemTextIfChanged(std::uint32_t id, const unsigned char* text) {
    platform::Dialog* d = GetItem(id);
    if (!d) return;
    const auto item = static_cast<std::int32_t>(id);
    const std::string current = d->ItemText(item);
    const std::string wanted = PText(text);
    if (current != wanted) d->SetItemText(item, wanted);
}

// Reads "  -12px" as -12: the blanks are skipped, the sign is noted, 1 and then 12 are built up,
// and the 'p' ends the number. Text that starts with no digit gives 0.
std::int32_t cItemDlg::GetItemInt(std::uint32_t id) {
    Str255 text;
    GetItemPString(id, text);
    const unsigned char* p = text + 1;
    const unsigned char* end = p + text[0];
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Held at the 32-bit limits: a long run of digits must not wrap round
    // into a small number.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    // Clamping after each digit also keeps the 64-bit product small. For "99999999999" the tenth
    // digit would make 9999999999, which is held at 2147483647, and the eleventh is held there
    // again. With a minus sign the lowest result is therefore -2147483647.
    for (; p < end && *p >= '0' && *p <= '9'; ++p) value = std::min(kLimit, value * 10 + (*p - '0'));
    return static_cast<std::int32_t>(negative ? -value : value);
}

void cItemDlg::SetItemInt(std::uint32_t id, std::int32_t value) {
    Str255 text;
    NumberToPString(value, text);
    SetItemTextIfChanged(id, text);
}

bool cItemDlg::IsItemChecked(std::uint32_t id) {
    platform::Dialog* d = GetItem(id);
    return d && d->ItemChecked(static_cast<std::int32_t>(id));
}

void cItemDlg::SetItemCheck(std::uint32_t id, bool checked) {
    if (platform::Dialog* d = GetItem(id)) d->SetItemChecked(static_cast<std::int32_t>(id), checked);
}

// The platform counts entries from 0 and this class from 1, so the platform's -1 for no selection
// becomes 0 here, the same value a missing control gives.
std::int32_t cItemDlg::GetComboSelection(std::uint32_t id) {
    platform::Dialog* d = GetItem(id);
    return d ? d->ComboSelection(static_cast<std::int32_t>(id)) + 1 : 0;
}

void cItemDlg::SetComboSelection(std::uint32_t id, std::int32_t entry) {
    platform::Dialog* d = GetItem(id);
    if (d && d->ComboSelection(static_cast<std::int32_t>(id)) != entry - 1)
        d->SetComboSelection(static_cast<std::int32_t>(id), entry - 1);
}

std::int32_t cItemDlg::GetItemTextLength(std::uint32_t id) {
    platform::Dialog* d = GetItem(id);
    return d ? static_cast<std::int32_t>(d->ItemText(static_cast<std::int32_t>(id)).size()) : 0;
}

// "abc" read with length 5 gives the three letters and two zeros; "abcdef" with length 4 gives
// "abcd" and no terminator, so the caller must go by the length. A length of 0 or less leaves the
// buffer untouched.
void cItemDlg::GetItemText(std::uint32_t id, char* buffer, std::int32_t length) {
    if (length <= 0) return;
    std::string text;
    if (platform::Dialog* d = GetItem(id)) text = d->ItemText(static_cast<std::int32_t>(id));
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(length));
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, static_cast<std::size_t>(length) - n);
}

void cItemDlg::SetItemText(std::uint32_t id, const char* text, std::int32_t length) {
    if (platform::Dialog* d = GetItem(id))
        d->SetItemText(static_cast<std::int32_t>(id),
                       text && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string());
}

void cItemDlg::ShowItem(std::uint32_t id, bool show) {
    if (platform::Dialog* d = GetItem(id)) d->ShowItem(static_cast<std::int32_t>(id), show);
}

void cItemDlg::EnableItem(std::uint32_t id, bool enable) {
    if (platform::Dialog* d = GetItem(id)) d->EnableItem(static_cast<std::int32_t>(id), enable);
}

void cItemDlg::FocusItem(std::uint32_t id) {
    if (platform::Dialog* d = GetItem(id)) d->FocusItem(static_cast<std::int32_t>(id));
}

// Both results are set on every path: a missing control reads like one with no colour chosen,
// giving kUnsetColor and false.
void cItemDlg::GetItemColor(std::uint32_t id, cRgbColor& color, bool& specific) {
    platform::Dialog* d = GetItem(id);
    const ColorRef value = d ? d->ItemColor(static_cast<std::int32_t>(id)) : kUnsetColorRef;
    specific = value != kUnsetColorRef;
    color = specific ? cRgbColor::FromColorRef(value) : kUnsetColor;
}

void cItemDlg::SetItemColor(std::uint32_t id, const cRgbColor& color, bool specific) {
    if (platform::Dialog* d = GetItem(id))
        d->SetItemColor(static_cast<std::int32_t>(id), specific ? color.ToColorRef() : kUnsetColorRef);
}

// A missing control leaves the link as it was, whereas an empty one clears it.
void cItemDlg::GetItemURL(std::uint32_t id, const unsigned char* base, cLinkRef& link) {
    if (platform::Dialog* d = GetItem(id)) {
        cDialogTextField field(*d, static_cast<int>(id));
        ReadURLField(field, base, link);
    }
}

void cItemDlg::SetItemURL(std::uint32_t id, const unsigned char* base, const cLinkRef* link) {
    if (platform::Dialog* d = GetItem(id)) {
        cDialogTextField field(*d, static_cast<int>(id));
        WriteURLField(field, link, base);
    }
}
