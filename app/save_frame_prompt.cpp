// cTextDoc::PromptSaveFrame and its two dialogs.
#include "app/save_frame_prompt.h"

#include <new>

#include "app/common_window.h"
#include "app/html_doc.h"
#include "platform/dialog.h"
#include "platform/string_table.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/error_report.h"
#include "toolbox/file_chooser.h"
#include "toolbox/file_types.h"
#include "toolbox/pstring.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

namespace {

constexpr int kSaveFrameQuestion = 27103;  // "Save Changes to Frame %1 ?"
constexpr int kSaveFrameTitle = 27104;     // "Save Frame As"

// A missing view or name gives empty text. The first byte is the length, and the text follows it.
std::string FrameNameText(const PPageView* view) {
    const unsigned char* name = view ? view->FrameName() : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

// Null when there is no view, no parent frame, or when the frame's view is not a PFramePane, which
// the cast finds out.
PFramePane* RootOf(const PPageView* view) {
    PCommonWindow* frame = view ? view->GetParentFrame() : nullptr;
    return frame ? dynamic_cast<PFramePane*>(frame->GetFrameSetView()) : nullptr;
}

// The shared miniature of the view's frame set over the item, that frame
// ringed; none outside a frame set.
void MakeSharedThumbnail(PPageView* view, CMyStatic& item) {
    delete SharedFrameThumbnail();
    // Cleared at once, so that no frame set or a failed allocation leaves a null and not a pointer
    // to the deleted miniature.
    SharedFrameThumbnail() = nullptr;
    if (PFramePane* root = RootOf(view)) {
        SharedFrameThumbnail() = new (std::nothrow) cFrameSetThumbnail(*root, item.ClientArea(), nullptr, &item);
        if (SharedFrameThumbnail()) SharedFrameThumbnail()->SelectFrameByName(view->FrameName(), false);
    }
    // Redrawn even without a miniature, so the item shows the current state.
    item.RedrawThumbnail();
}

// The miniature was given the address of a dialog's item, so this is called while that dialog
// object still exists.
void DeleteSharedThumbnail() {
    delete SharedFrameThumbnail();
    SharedFrameThumbnail() = nullptr;
}

// The preferred HTML extension, without its ".".
std::string PreferredExtension() {
    Str255 probe, extension;
    PStringAssignC(probe, "x");
    // Starts empty, so that an extension left unfilled reads as none.
    extension[0] = 0;
    EnsureHtmlExtension(probe, false, extension);
    std::string bare = PStringText(extension);
    // ".html" becomes "html"; ProposedFrameFileName puts the dot back.
    if (!bare.empty() && bare[0] == '.') bare.erase(0, 1);
    return bare;
}

const DialogTemplate& PanelTemplate() {
    // Static, because a reference to it is returned. It lets the panel be built even when the
    // template is not found.
    static constexpr DialogTemplate kEmpty{0, "", 10, 10, 0, {}};
    const DialogTemplate* panel = FindDialogTemplate(kSaveFramePanel);
    return panel ? *panel : kEmpty;
}

}  // namespace

std::string ProposedFrameFileName(const unsigned char* frameName, const std::string& extension) {
    std::string name = frameName ? std::string(reinterpret_cast<const char*>(frameName + 1), frameName[0]) : "";
    for (char& c : name)
        if (c == '/') c = '_';
    // "a/b" with "html" gives "a_b.html". An empty extension adds no dot, and a null name gives
    // just ".html".
    if (!extension.empty()) name += "." + extension;
    return name;
}

// ---------------------------------------------------------------- cSaveFrameDlg

cSaveFrameDlg::cSaveFrameDlg(PPageView* view) : cItemDlg(kSaveFrameDialog), view_(view) {}

cSaveFrameDlg::~cSaveFrameDlg() = default;

int cSaveFrameDlg::Ask() {
    switch (Run()) {
        case kSaveFrameYesItem: return 1;
        case kSaveFrameNoItem: return 3;
        // Every result other than the two buttons counts as cancel, so nothing is saved or
        // discarded by accident.
        default: return 2;
    }
}

void cSaveFrameDlg::OnInitDialog() {
    platform::Dialog* dialog = Window();
    if (!dialog) return;
    // Bound first, because the miniature is sized from the item's client area.
    static_.Bind(*dialog, kSaveFrameThumbnailItem, this);
    MakeSharedThumbnail(view_, static_);
    std::string text;
    platform::LookupString(kSaveFrameQuestion, text);
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, FrameNameText(view_));
    dialog->SetItemText(kSaveFrameQuestionItem, text);
}

void cSaveFrameDlg::OnNotice(std::int32_t id, int notice) {
    if (notice != platform::kNoticeClicked || (id != kSaveFrameYesItem && id != kSaveFrameNoItem)) return;
    // The item's id becomes the result of Run, which Ask turns into its answer.
    if (platform::Dialog* dialog = Window()) dialog->End(id);
}

// ---------------------------------------------------------------- cSaveFramedialog

cSaveFramedialog::cSaveFramedialog(PPageView* view, int titleId) : view_(view), panel_(PanelTemplate(), *this) {
    request_.open = false;
    request_.flags = platform::FileDialogRequest::kHideReadOnly | platform::FileDialogRequest::kOverwritePrompt;
    std::string filter;
    platform::LookupString(kAnyFileFilter, filter);
    // The resource text separates its parts with bars, while the request takes null characters.
    // The std::string keeps its length, so the parts after the first null survive the assignment.
    for (char& c : filter)
        if (c == '|') c = '\0';
    request_.filter = filter;
    platform::LookupString(titleId, request_.title);
    // The extension goes on before the dialog asks whether to replace a
    // file, so that the file it asks about is the one written.
    request_.defaultExtension = PreferredExtension();
    // Uses the extension set just above, so the order of the two matters.
    request_.initialName = ProposedFrameFileName(view ? view->FrameName() : nullptr, request_.defaultExtension);
    request_.panel = this;
}

// Members are destroyed in reverse order, static_ before panel_. Taking the panel down here means
// the item bound to it still exists at that time.
cSaveFramedialog::~cSaveFramedialog() { panel_.Destroy(); }

int cSaveFramedialog::DoModal() { return platform::RunFileDialog(request_); }

void cSaveFramedialog::OnDialogInit(platform::Dialog& dialog) {
    static_.Bind(dialog, kSaveFramePanelThumbnailItem, nullptr);
    MakeSharedThumbnail(view_, static_);
}

// ---------------------------------------------------------------- cTextDoc

int cTextDoc::PromptSaveFrame(PPageView* view, bool ask, unsigned char* path) {
    // An empty path is what the caller gets on every return that has no file name.
    path[0] = 0;
    if (!view) return 2;
    const bool hadPath = view->GetBaseURL(path);
    if (!hadPath) path[0] = 0;
    // Stands as the answer when the caller wants no question, which leads straight to the path.
    int answer = 1;
    if (ask) {
        cSaveFrameDlg question(view);
        answer = question.Ask();
        DeleteSharedThumbnail();
    }
    // A frame that has a file needs no name, so a yes returns with its path already filled in. No
    // and cancel also end here.
    if (answer != 1 || hadPath) return answer;
    cSaveFramedialog chooser(view, kSaveFrameTitle);
    const int chosen = chooser.DoModal();
    DeleteSharedThumbnail();
    // Nothing is removed here: the page's save replaces a file of that name
    // only once the new text is whole on the disk.
    if (chosen == 1 && chooser.ChosenPath().size() <= 255) {
        // The buffer must hold 256 bytes: the count and up to 255 of path.
        PStringAssignBytes(path, chooser.ChosenPath().data(), static_cast<std::int32_t>(chooser.ChosenPath().size()));
        return 1;
    }
    // Reached with a negative result and also with a chosen path over 255 bytes; a plain cancel is
    // 0 and stays silent. Both end as a cancel with an empty path.
    if (chosen != 0) ReportError(kParamErr);  // a name that cannot be had
    return 2;
}
