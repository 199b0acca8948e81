/*
 * Shows a link in a dialog, lets the user edit its URL and target, and hands the result to the
 * link's owner. Run stores the view and owner, OnInitDialog loads the controls from the owner's
 * link, and OnNotice turns control notices into OnItem events. Browsing and picking an anchor only
 * rewrite the URL field; nothing reaches the owner until OK, when OnItem receives the template's
 * own id and ApplyLink builds a new link. AnchorFileDlg supplies the file choice, with a panel
 * that lists the anchors of the selected file.
 */
#include "dialogs/link_dlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/common_window.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"
#include "toolbox/anchor_names.h"
#include "toolbox/error_report.h"
#include "toolbox/file_chooser.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

namespace {

constexpr int kLinkFileTitleString = 20001;
constexpr int kNoAnchorString = 20017;
// The longest path and anchor the dialog takes from the file dialog.
constexpr std::int32_t kMaxLinkPath = 256;
constexpr std::int32_t kMaxAnchorName = 255;

// The target radios in the order the dialog reads them, each with the
// target code it stands for.
struct cTargetRadio {
    std::int32_t id;
    std::int32_t code;
};
// ShowTarget, TakeTarget, OnNotice and OnItem all walk this table, so a radio added here is shown,
// read and kept exclusive with the frame picker.
constexpr cTargetRadio kTargetRadios[] = {
    {kTargetDefaultRadio, kNoTarget}, {kTargetParentRadio, kTargetParent}, {kTargetSelfRadio, 2},
    {kTargetBlankRadio, kTargetBlank}, {kTargetTopRadio, 3},
};

std::string StringText(int id) {
    Str255 text;
    LoadStringP(text, id, 0);
    return PStringText(text);
}

// The program's "A|a||" filter in the file dialog's NUL form.
std::string NulFilter(const std::string& bars) {
    // The string keeps its length with the NULs inside it, so it must be passed on as a
    // std::string, not through a plain C string copy.
    std::string out = bars;
    for (char& c : out)
        if (c == '|') c = '\0';
    return out;
}

}  // namespace

// ---------------------------------------------------------------- owners

const cLinkRef* cPageLinkOwner::GetSelectionLink() { return view_.GetSelectionLink(); }
void cPageLinkOwner::SetSelectionLink(cLinkRef* link) { view_.SetSelectionLink(link); }

// ---------------------------------------------------------------- cLinkDlg

cLinkDlg::cLinkDlg(std::uint32_t templateId) : cItemDlg(templateId) {}

// The pointers are borrowed for the run and must be set before it starts, since OnInitDialog uses
// them. The link argument counts only without an owner; otherwise OnInitDialog replaces it with
// the owner's selection link.
int cLinkDlg::Run(PPageView* view, cLinkOwner* owner, const cLinkRef* link) {
    view_ = view;
    owner_ = owner;
    link_ = link;
    return cItemDlg::Run();
}

// The result points into the caller's buffer, which has to live as long as the pointer is used;
// null means there is no base URL.
const unsigned char* cLinkDlg::BasePath(unsigned char* spec) const {
    return view_ && view_->GetBaseURL(spec) ? spec : nullptr;
}

// Each control is looked up first, because the templates sharing this class need not contain all
// of them. An anchor list that would be empty is hidden together with its label.
void cLinkDlg::OnInitDialog() {
    if (owner_) link_ = owner_->GetSelectionLink();
    Str255 base;
    const unsigned char* basePath = BasePath(base);
    if (GetItem(kLinkUrlItem)) SetItemURL(kLinkUrlItem, basePath, link_);
    ShowTarget();
    if (platform::Dialog* dialog = GetItem(kLinkAnchorItem)) {
        std::string names;
        std::int32_t count = 0;
        const bool any = view_ && view_->CollectAnchors(&names, &count) &&
                         FillAnchorCombo(names.data(), count, *dialog, kLinkAnchorItem);
        if (!any) {
            ShowItem(kLinkAnchorItem, false);
            ShowItem(kLinkAnchorLabel, false);
        }
    }
}

bool cLinkDlg::HasTargetGroup() { return GetItem(kTargetDefaultRadio) != nullptr; }

void cLinkDlg::ShowTarget() {
    if (platform::Dialog* dialog = GetItem(kFramePickerItem)) {
        picker_.Bind(*dialog, kFramePickerItem, this);
        PCommonWindow* frame = view_ ? view_->GetParentFrame() : nullptr;
        // The picker is attached only when the parent frame's view really is a frame pane;
        // otherwise it stays bound without frames to show.
        if (auto* root = frame ? dynamic_cast<PFramePane*>(frame->GetFrameSetView()) : nullptr) picker_.Attach(*root);
    }
    if (!HasTargetGroup()) return;
    // No link counts as no target, which checks the default radio.
    const std::int32_t code = link_ ? link_->GetTargetCode() : kNoTarget;
    if (code == kTargetNamed) {
        // A named target belongs to the picker, so no radio is checked for it.
        picker_.SelectFrameByName(link_->GetTargetName(), false);
        return;
    }
    for (const cTargetRadio& radio : kTargetRadios)
        SetItemCheck(static_cast<std::uint32_t>(radio.id), radio.code == code);
}

// A checked radio wins over the picker; with neither a radio nor a frame name the link gets no
// target.
ResultCode cLinkDlg::TakeTarget(cLinkRef& link) {
    for (const cTargetRadio& radio : kTargetRadios)
        if (IsItemChecked(static_cast<std::uint32_t>(radio.id))) return link.SetTarget(radio.code, nullptr, 0);
    const unsigned char* name = picker_.GetSelectedName();
    if (!name || name[0] == 0) return link.SetTarget(kNoTarget, nullptr, 0);
    return link.SetTarget(kTargetNamed, name, -1);
}

// The radios all report the same event, because OnItem only needs to know that one was clicked;
// TakeTarget finds out which.
void cLinkDlg::OnNotice(std::int32_t id, int notice) {
    if (id == kLinkBrowseItem && notice == platform::kNoticeClicked) {
        OnItem(kLinkBrowseItem, this);
    } else if (id == kLinkAnchorItem && notice == platform::kNoticeSelectionEnded) {
        Str255 name;
        GetItemPString(kLinkAnchorItem, name);
        OnItem(kLinkAnchorItem, name);
    } else if (notice == platform::kNoticeClicked &&
               std::any_of(std::begin(kTargetRadios), std::end(kTargetRadios),
                           [id](const cTargetRadio& radio) { return radio.id == id; })) {
        OnItem(kTargetRadioEvent, this);
    }
}

void cLinkDlg::OnItem(std::uint32_t id, void* data) {
    if (id == TemplateId()) {
        // The framework's OK has ended the run; the controls are still there.
        ApplyLink();
        return;
    }
    if (id == static_cast<std::uint32_t>(kLinkBrowseItem)) {
        Browse();
        return;
    }
    // TakeTarget asks the radios first, so one left checked would override the picked frame.
    if (id == static_cast<std::uint32_t>(kFramePickerItem)) {
        // A picked frame is the target: no radio stands for it.
        for (const cTargetRadio& radio : kTargetRadios) SetItemCheck(static_cast<std::uint32_t>(radio.id), false);
        return;
    }
    if (id == static_cast<std::uint32_t>(kTargetRadioEvent)) {
        // The reverse of the case above: a clicked radio takes the target away from the picker.
        picker_.Deselect(true);
        return;
    }
    if (id == static_cast<std::uint32_t>(kLinkAnchorItem) && data) {
        // A Pascal string: the length is in byte 0 and the text starts at byte 1. The temporary
        // link holds just this fragment, which replaces the whole content of the URL field.
        const auto* name = static_cast<const unsigned char*>(data);
        cLinkRef link;
        // Without the memory for it the field keeps what it had.
        if (link.SetFragment(reinterpret_cast<const char*>(name + 1), name[0]) != kNoErr) return;
        Str255 base;
        SetItemURL(kLinkUrlItem, BasePath(base), &link);
    }
}

// The caller owns the result. Null means a step failed, and the partly built link has been
// deleted; a link with an empty URL is still returned, so ApplyLink can tell failure from removal.
cLinkRef* cLinkDlg::BuildLink() {
    auto* link = new (std::nothrow) cLinkRef;
    if (!link) return nullptr;
    // The link keeps what the dialog does not show (CLASS, TITLE, onclick
    // and its target): only the URL is the field's.
    if (link_ && link->CopyFrom(link_) != kNoErr) {
        delete link;
        return nullptr;
    }
    // A template without the URL field leaves the copied URL as it was.
    if (GetItem(kLinkUrlItem)) {
        Str255 base;
        GetItemURL(kLinkUrlItem, BasePath(base), *link);
    }
    // Only a frame's dialog shows the target; elsewhere the link keeps the
    // one it had.
    if (view_ && PFramePane::PaneOf(view_) && HasTargetGroup() && TakeTarget(*link) != kNoErr) {
        delete link;
        return nullptr;
    }
    return link;
}

// On failure the owner's link stays untouched. Otherwise the new link, or null to remove the old
// one, goes to SetSelectionLink and is not used here again.
void cLinkDlg::ApplyLink() {
    if (!owner_) return;
    cLinkRef* link = BuildLink();
    if (!link) {
        ReportError(kMemFullErr);
        return;
    }
    // A link without URL is no link: an emptied field removes it, as the
    // Link to bar does.
    if (!link->URL()) {
        delete link;
        link = nullptr;
    }
    owner_->SetSelectionLink(link);
}

// Puts the chosen file and anchor into the URL field through a temporary link; a cancelled dialog
// leaves the field as it was.
void cLinkDlg::Browse() {
    AnchorFileDlg chooser(true, std::string(), std::string(),
                          platform::FileDialogRequest::kHideReadOnly | platform::FileDialogRequest::kOverwritePrompt,
                          StringText(kHtmlFileFilter));
    if (chooser.DoModal() != 1) return;
    char path[kMaxLinkPath + 1] = {0};
    char anchor[kMaxAnchorName + 1] = {0};
    const std::int32_t pathLength = chooser.GetSelectedPath(path, sizeof path);
    if (pathLength <= 0) return;
    // The buffer admits 256 bytes but a Str255 counts only to 255, so a path of exactly 256 bytes
    // is caught here.
    if (pathLength > 255) {
        // A cut path would name another file.
        ReportError(kParamErr);
        return;
    }
    // GetAnchor gives 0 for no anchor and -1 for one that does not fit; both end up as a link to
    // the file alone.
    const std::int32_t anchorLength = chooser.GetAnchor(anchor, kMaxAnchorName);
    Str255 spec;
    PStringAssignBytes(spec, path, pathLength);
    cLinkRef link;
    const ResultCode code = link.SetFromPath(spec, anchorLength > 0 ? anchor : nullptr, std::max(anchorLength, 0));
    if (code != kNoErr) {
        ReportError(code);
        return;
    }
    Str255 base;
    SetItemURL(kLinkUrlItem, BasePath(base), &link);
}

// The names lie back to back, each ended by a NUL, and count must match them because nothing else
// marks the end. False tells the caller that there is nothing to list.
bool cLinkDlg::FillAnchorCombo(const char* names, std::int32_t count, platform::Dialog& dialog, std::int32_t list) {
    if (count <= 0 || !names) return false;
    const char* at = names;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t length = std::strlen(at);
        dialog.AddComboEntry(list, std::string(at, std::min<std::size_t>(length, 255)));
        // Steps by the full length even when the entry was cut to 255. For "a" and "bc" the second
        // name starts at offset 2.
        at += length + 1;
    }
    return true;
}

// A document that is open answers for itself, even when it has no anchors; the file is read only
// when no open document matches the path.
bool cLinkDlg::FillAnchorsFromFile(const unsigned char* path, platform::Dialog& dialog, std::int32_t list) {
    if (!path || path[0] == 0) return false;
    // An open page knows its anchors as edited, not as last saved.
    if (cHtmlApp* app = GetApp())
        if (PPageView* open = app->FindDocumentByPath(path, kPageDocument | kFrameSetDocument, nullptr)) {
            std::string names;
            std::int32_t count = 0;
            return open->CollectAnchors(&names, &count) && FillAnchorCombo(names.data(), count, dialog, list);
        }
    char* names = nullptr;
    std::int32_t count = 0;
    if (ReadAnchorNames(path, &names, &count) != kNoErr || !names) return false;
    const bool any = FillAnchorCombo(names, count, dialog, list);
    // The combo entries were made from string copies, so the block can go now.
    FreeSizedBlock(names);
    return any;
}

// ---------------------------------------------------------------- cLinkUrlDlg

cLinkUrlDlg::cLinkUrlDlg() : cLinkDlg(kLinkDialog) {}

cFrameLinkDlg::cFrameLinkDlg() : cLinkDlg(kFrameLinkDialog) {}

cBaseTargetDlg::cBaseTargetDlg() : cLinkDlg(kBaseTargetDialog) {}

// The base class handles OK first; then the dialog that opened this one, if set, gets this object
// as the event's data.
void cBaseTargetDlg::OnOK() {
    cLinkDlg::OnOK();
    if (owning_) owning_->OnItem(kBaseTargetDialog, this);
}

// ---------------------------------------------------------------- AnchorFileDlg

namespace {
const DialogTemplate& PanelTemplate() {
    // Static, because the function returns a reference to it when the panel's template is not
    // found.
    static constexpr DialogTemplate kEmpty{0, "", 10, 10, 0, {}};
    const DialogTemplate* panel = FindDialogTemplate(kAnchorFilePanel);
    return panel ? *panel : kEmpty;
}
}  // namespace

AnchorFileDlg::AnchorFileDlg(bool open, const std::string& defaultExtension, const std::string& fileName,
                             unsigned flags, const std::string& filter)
    : panel_(PanelTemplate(), *this) {
    request_.open = open;
    request_.defaultExtension = defaultExtension;
    request_.initialName = fileName;
    request_.filter = NulFilter(filter);
    request_.title = StringText(kLinkFileTitleString);
    // Whatever flags the caller passes, only an existing file in an existing folder can be chosen.
    request_.flags = flags | platform::FileDialogRequest::kFileMustExist | platform::FileDialogRequest::kPathMustExist;
    // The request points back at this object, which therefore has to stay in place while the file
    // dialog runs.
    request_.panel = this;
}

AnchorFileDlg::~AnchorFileDlg() { panel_.Destroy(); }

// Both results are cleared before the run, because OnFileOk sets the anchor during it; after a
// cancel the path is empty.
int AnchorFileDlg::DoModal() {
    selected_.clear();
    anchor_.clear();
    const int result = platform::RunFileDialog(request_);
    if (result == 1) selected_ = request_.fileName;
    return result;
}

// The entry for no anchor is always put first and selected, so a new file never inherits the
// anchor picked for the last one. Paths too long for a Str255 are not looked up, and the list
// stays disabled.
void AnchorFileDlg::OnSelectionChange(const std::string& path) {
    panel_.ClearComboEntries(kLinkAnchorItem);
    panel_.AddComboEntry(kLinkAnchorItem, StringText(kNoAnchorString));
    bool any = false;
    if (!path.empty() && path.size() <= kMaxLinkPath && path.size() <= 255) {
        Str255 spec;
        PStringAssignBytes(spec, path.data(), static_cast<std::int32_t>(path.size()));
        any = cLinkDlg::FillAnchorsFromFile(spec, panel_, kLinkAnchorItem);
    }
    panel_.EnableItem(kLinkAnchorItem, any);
    panel_.SetComboSelection(kLinkAnchorItem, 0);
}

// Keeps a copy of the panel's text, so GetAnchor does not depend on the panel afterwards.
void AnchorFileDlg::OnFileOk() { anchor_ = panel_.ItemText(kLinkAnchorItem); }

std::int32_t AnchorFileDlg::GetSelectedPath(char* buffer, std::int32_t size) const {
    if (!buffer || size <= 0) return -1;
    // One byte is reserved for the closing NUL, so a size of 257 takes at most 256 bytes.
    if (static_cast<std::int32_t>(selected_.size()) >= size) return -1;
    std::memcpy(buffer, selected_.data(), selected_.size());
    buffer[selected_.size()] = 0;
    return static_cast<std::int32_t>(selected_.size());
}

// Writes no closing NUL, so the text may fill the buffer exactly; callers go by the returned
// length.
std::int32_t AnchorFileDlg::GetAnchor(char* buffer, std::int32_t size) const {
    if (anchor_.empty() || anchor_ == StringText(kNoAnchorString)) return 0;
    if (!buffer || static_cast<std::int32_t>(anchor_.size()) > size) return -1;
    std::memcpy(buffer, anchor_.data(), anchor_.size());
    return static_cast<std::int32_t>(anchor_.size());
}

// ---------------------------------------------------------------- running it

void ShowLinkDialog(PPageView* view) {
    if (!view) return;
    cPageLinkOwner owner(*view);
    // OK has applied the link already.
    if (PFramePane::PaneOf(view)) {
        cFrameLinkDlg dialog;
        static_cast<void>(dialog.Run(view, &owner, nullptr));
        return;
    }
    cLinkUrlDlg dialog;
    static_cast<void>(dialog.Run(view, &owner, nullptr));
}
