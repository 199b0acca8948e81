// PHtmlDoc's saving, reverting, close question and commands.
#include <algorithm>
#include <new>
#include <vector>

#include "app/application.h"
#include "app/html_doc.h"
#include "app/main_frame.h"
#include "app/page_file.h"
#include "elements/frame_set.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "platform/browser.h"
#include "platform/prompts.h"
#include "platform/string_table.h"
#include "toolbox/error_report.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

namespace {

// Menu texts that change with the state: string kStateTexts + n.
constexpr int kStateTexts = 26859;
constexpr int kSaveText = 33, kSaveAsText = 34, kRevertText = 35;
constexpr int kFrameSetTextOffset = 3;  // the frame set's three follow the page's
// 'Revert to the last saved version of "%1" and all its frames?'
constexpr int kRevertFrameSetQuestion = 26947;
// 'Revert to the last saved version of document "%1" ?'
constexpr int kRevertFrameQuestion = 26946;
constexpr std::uint32_t kPrintSetupCommand = 57606;
constexpr std::uint32_t kPrintCommand = 57607;

[[noreturn]] void ThrowShown(ResultCode code) {
    ReportError(code);
    throw cThrownResult{code, true};
}

PHtmlDoc* DocumentOfView(const PPageView* view) {
    return view ? dynamic_cast<PHtmlDoc*>(FindDocumentByFrame(view->GetParentFrame())) : nullptr;
}

// Every view of the file, taken before any of them moves (moving one
// reorders the file's list).
std::vector<PPageView*> ViewsOf(const cPageFile* file) {
    std::vector<PPageView*> views;
    if (file)
        for (std::int32_t i = 0; PPageView* view = file->ViewAt(i); ++i) views.push_back(view);
    return views;
}

// The extensions a browser shows as a page; any other file (an
// executable-looking name above all) is never handed over.
bool HasHtmlExtension(const unsigned char* path) {
    unsigned char extension[32];
    if (!GetExtension(extension, path, -1)) return false;
    std::string text = PStringText(extension);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text == "htm" || text == "html" || text == "shtml";
}

}  // namespace

ResultCode PHtmlDoc::WritePage(PPageView* view, const unsigned char* path) {
    cFlowEngine* engine = view ? view->Engine() : nullptr;
    if (!engine || !path || path[0] == 0) return kParamErr;
    cHtmlPageData data;
    const cLinkRef* base = nullptr;
    if (const ResultCode r = view->GetPageData(data, base); r != kNoErr) return r;
    // The page goes to a temporary file beside the target, which replaces
    // the target only once it is whole on the disk.
    return SaveHtmlPage(path, *engine, data, base);
}

ResultCode PHtmlDoc::WriteFrameSetPage(PFramePane* root, const unsigned char* path) {
    PPageView* view = NoFramesView();
    cFlowEngine* engine = view ? view->Engine() : nullptr;
    if (!engine || !path || path[0] == 0 || (!root && !WritesKeptGrid())) return kParamErr;
    // The SRCs are made relative to the page's own file, which must exist
    // for that: a new page gets an empty file, removed again on failure.
    cFileInfo info;
    bool created = false;
    if (FileExists(path, &info) != kNoErr) {
        if (const ResultCode r = FileCreate(path, MakeFourCC("????"), MakeFourCC("TEXT"), 0); r != kNoErr) return r;
        created = true;
    }
    cFrameSetText text;
    cHtmlPageData data;
    const cLinkRef* base = nullptr;
    ResultCode code = MakeFrameSetText(root, path, text);
    if (code == kNoErr) code = view->GetPageData(data, base);
    if (code == kNoErr) {
        data.frameSet = text.Grid();
        code = SaveHtmlPage(path, *engine, data, base);
    }
    if (code != kNoErr && created) static_cast<void>(FileDelete(path));  // the save's own failure is reported
    return code;
}

void PHtmlDoc::AdoptNewPageFile(PPageView* view, cPageFile* file) {
    if (!view || !file) return;
    // Every view of the page moves to the new file; the old file stays as
    // it was on the disk.
    std::vector<PPageView*> views = ViewsOf(view->PageFile());
    if (std::find(views.begin(), views.end(), view) == views.end()) views.insert(views.begin(), view);
    for (PPageView* each : views) each->SetPageFile(file, true);
    for (PPageView* each : ViewsOf(file)) {
        if (PHtmlDoc* document = DocumentOfView(each); document && document->GetKind() != kFrameSetDocument) {
            document->SetPageFile(file);
            Str255 path;
            file->GetSpec(path);
            document->SetPathNameP(path);
            if (PCommonWindow* frame = document->GetFrame()) frame->SetTitleFromPath(path);
            document->SetModified(false);
        }
        each->SetChangeCount(0, false);
    }
    if (file->SourceView())
        if (PPageView* page = file->FirstOtherView(file->SourceView()))
            if (cHtmlApp* app = GetApp()) app->ReloadPage(page, false);
}

void PHtmlDoc::Save(const unsigned char* path) {
    const bool copy = SavingCopy();
    const bool toNewFile = path && path[0] != 0;
    PPageView* view = PageView();
    Str255 target;
    target[0] = 0;
    if (toNewFile) {
        PStringAssignBytes(target, path + 1, path[0]);
    } else if (pageFile_) {
        pageFile_->GetSpec(target);
    } else if (view && view->PageFile() && !view->PageFile()->DeletesOnDestroy()) {
        view->PageFile()->GetSpec(target);
    }
    if (target[0] == 0) ThrowShown(kParamErr);

    ResultCode code = kNoErr;
    PPageView* written = view;
    if (GetKind() == kFrameSetDocument) {
        // The frames first: a frame that gets its first file here marks the
        // page as needing writing, so its SRC reaches the FRAMESET.
        if (gSaveFramesWithFrameSet) code = SaveFrameIfChanged(false);
        if (code == kNoErr && (toNewFile || FrameSetPageNeedsWriting()))
            code = WriteFrameSetPage(FrameSetRoot(), target);
        // What was written is the NOFRAMES page: only its counts start again.
        written = NoFramesView();
    } else {
        if (view) code = view->CommitPage(false, false);
        // A source window writes its page view, brought up to date first.
        if (code == kNoErr && view && view->IsSourceView())
            written = view->PageFile() ? view->PageFile()->FirstOtherView(view) : nullptr;
        if (code == kNoErr && !written) code = kParamErr;
        if (code == kNoErr) code = WritePage(written, target);
    }
    if (code != kNoErr) ThrowShown(code);
    if (copy) return;

    if (toNewFile) {
        auto* file = new (std::nothrow) cPageFile(target, false);
        if (!file) ThrowShown(kMemFullErr);
        if (GetKind() == kFrameSetDocument) {
            SetPageFile(file);
            SetPathNameP(target);
            if (PCommonWindow* frame = GetFrame()) frame->SetTitleFromPath(target);
        } else {
            AdoptNewPageFile(written, file);
        }
        static_cast<void>(file->Release());  // its views and documents hold theirs
    } else if (written) {
        // Undo stays: only the counts start again from the saved text.
        for (PPageView* each : ViewsOf(written->PageFile())) {
            each->SetChangeCount(0, false);
            if (PHtmlDoc* document = DocumentOfView(each); document && document != this) document->SetModified(false);
        }
        if (view && view->IsSourceView())
            if (cHtmlApp* app = GetApp()) app->ReloadPage(written, false);
    }
    if (noFrames_) {
        noFrames_->SetChanged(false);
        noFrames_->NoteSaved();
    }
    SetModified(false);
}

bool PHtmlDoc::SaveModified(int mode) {
    const bool modified = IsModified();
    struct Asking {
        bool raised;
        explicit Asking(bool on) : raised(on) { if (raised) ++gSaveQuestions; }
        ~Asking() { if (raised) --gSaveQuestions; }
    } asking(modified);
    if (GetKind() == kFrameSetDocument) {
        Str255 path;
        const bool untitled = !GetPathSpec(path) || path[0] == 0;
        if (!modified && !untitled) return true;
        if (modified) {
            // Each changed frame first, asked about in turn in mode 1; the
            // user's Cancel keeps the window without a word.
            const ResultCode code = SaveFrameIfChanged(mode == 1);
            if (code != kNoErr) {
                if (code != kUserCanceledErr) ReportError(code);
                return false;
            }
        }
        // Edits in the frames alone leave the frame-set page as it is on
        // the disk.
        const bool pageNeedsWriting =
            ModifiedFlag() || (noFrames_ && (noFrames_->HasUnsavedChanges() ||
                                            (NoFramesView() && NoFramesView()->ChangeCount() > 0)));
        if (!pageNeedsWriting && !untitled) return true;
        // The frames were handled above: the page alone is saved here.
        struct FramesLeftAlone {
            FramesLeftAlone() { gSaveFramesWithFrameSet = false; }
            ~FramesLeftAlone() { gSaveFramesWithFrameSet = true; }
        } leaveFrames;
        return AskToSave();
    }
    if (!modified) return true;
    PPageView* view = PageView();
    cPageFile* file = view ? view->PageFile() : nullptr;
    // The edits live on in the page's other window (for a source window,
    // its page's): nothing is lost.
    if (!gAppClosing && view && file && file->FirstOtherView(view)) {
        ReportError(view->CommitPage(false, false));
        return true;
    }
    return PCommonDoc::SaveModified();
}

bool cTextDoc::SaveModified() {
    try {
        return PHtmlDoc::SaveModified(1);
    } catch (const cThrownResult&) {
        return false;  // shown where it arose
    }
}

ResultCode PHtmlDoc::SaveFrame(PPageView* view, bool ask, bool keepTemporary) {
    if (!view || view->ChangeCount() == 0) return kNoErr;
    cPageFile* file = view->PageFile();
    // Another window shows the page and keeps its edits.
    if (!gAppClosing && ask && file && file->FirstOtherView(view)) return view->CommitPage(false, false);
    Str255 path;
    path[0] = 0;
    bool hadFile = file != nullptr;
    bool temporaryStays = false;
    if (GetKind() == kFrameSetDocument) {
        if (file && file->DeletesOnDestroy()) {
            if (keepTemporary) {
                temporaryStays = true;
                file->GetSpec(path);
            } else {
                hadFile = false;
            }
        }
        if (!temporaryStays) {
            auto* doc = dynamic_cast<cTextDoc*>(this);
            const int answer = doc ? doc->PromptSaveFrame(view, ask, path) : 1;
            if (answer == 2) return kUserCanceledErr;
            if (answer == 3) return kNoErr;
        }
    } else {
        if (!file || ask) return kNoErr;
        file->GetSpec(path);
    }
    if (path[0] == 0) return kUserCanceledErr;
    const ResultCode code = WritePage(view, path);
    if (code != kNoErr) return code;
    if (!hadFile) {
        auto* fresh = new (std::nothrow) cPageFile(path, false);
        if (!fresh) return kMemFullErr;
        AdoptNewPageFile(view, fresh);
        static_cast<void>(fresh->Release());
        // The FRAMESET names the frame's file from now on: the page has to
        // be written again to say so.
        if (GetKind() == kFrameSetDocument) {
            DropKeptGrid();
            MarkModified(true);
        }
    } else if (view == PageView()) {
        view->SelectionChanged(false);
    }
    return view->CommitPage(!temporaryStays, false);
}

ResultCode PHtmlDoc::SaveFrameIfChanged(bool ask) {
    PFramePane* root = FrameSetRoot();
    if (!root) return kNoErr;
    cFrameIterator frames(*root);
    while (PPageView* view = frames.Next())
        if (view->ChangeCount() != 0)
            if (const ResultCode code = SaveFrame(view, ask, false); code != kNoErr) return code;
    return kNoErr;
}

void PHtmlDoc::PreviewInBrowser() {
    Str255 path;
    const bool titled = GetPathSpec(path) && path[0] != 0;
    if (!titled || IsModified()) {
        if (!DoFileSave()) return;
        if (!GetPathSpec(path) || path[0] == 0) return;
    }
    if (!HasHtmlExtension(path)) {
        platform::Beep();
        return;
    }
    platform::OpenFileInBrowser(PStringText(path));
}

std::int32_t PHtmlDoc::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                       unsigned char* itemText) {
    const int frameSet = GetKind() == kFrameSetDocument ? kFrameSetTextOffset : 0;
    Str255 path;
    const bool titled = GetPathSpec(path) && path[0] != 0;
    usesCheck = false;
    mark = 0;
    itemText[0] = 0;
    switch (id) {
        case kFileSaveAsCommand:
            enabled = GetKind() != kSourceDocument;
            LoadStringP(itemText, kStateTexts, kSaveAsText + frameSet);
            return 0;
        case kFileSaveCommand:
            enabled = IsModified() || !titled;
            LoadStringP(itemText, kStateTexts, kSaveText + frameSet);
            return 0;
        case kRevertCommand:
            enabled = IsModified() && titled;
            LoadStringP(itemText, kStateTexts, kRevertText + frameSet);
            return 0;
        case kPreviewInBrowserCommand:
            enabled = true;
            return 0;
        case kSaveFrameCommand:
        case kRevertFrameCommand: {
            const PPageView* view = GetKind() == kFrameSetDocument ? PageView() : nullptr;
            enabled = view && view->ChangeCount() != 0;
            if (id == kRevertFrameCommand)
                enabled = enabled && view->PageFile() && !view->PageFile()->DeletesOnDestroy();
            return 0;
        }
        case kNoFramesPageCommand:
            enabled = GetKind() == kFrameSetDocument;
            return 0;
        default:
            return PCommonDoc::GetCommandState(id, enabled, usesCheck, mark, itemText);
    }
}

bool PHtmlDoc::DoCommand(std::uint32_t id, std::int32_t parameter) {
    switch (id) {
        case kFileSaveCommand:
            static_cast<void>(DoFileSave());  // a failure was shown; the page stays changed
            return true;
        case kFileSaveAsCommand:
            static_cast<void>(DoSave(nullptr, true));  // as above
            return true;
        case kRevertCommand:
            if (GetKind() != kFrameSetDocument) return PCommonDoc::DoCommand(id, parameter);
            {
                std::string text;
                platform::LookupString(kRevertFrameSetQuestion, text);
                if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, GetTitle());
                if (platform::ShowBox(platform::BoxIcon::Question, platform::BoxButtons::YesNo, text) ==
                    platform::BoxAnswer::Yes)
                    Revert();
            }
            return true;
        case kPreviewInBrowserCommand:
            PreviewInBrowser();
            return true;
        case kSaveFrameCommand:
            if (GetKind() == kFrameSetDocument) ReportError(SaveFrame(PageView(), false, false));  // a cancel shows nothing
            return true;
        case kRevertFrameCommand:
            if (PPageView* view = GetKind() == kFrameSetDocument ? PageView() : nullptr;
                view && view->PageFile() && !view->PageFile()->DeletesOnDestroy()) {
                char name[256];
                if (ExtractFileName(view->PageFile()->GetPath().c_str(), name, sizeof name) != 0) name[0] = 0;
                std::string text;
                platform::LookupString(kRevertFrameQuestion, text);
                if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
                if (platform::ShowBox(platform::BoxIcon::Question, platform::BoxButtons::YesNo, text) ==
                    platform::BoxAnswer::Yes)
                    view->RevertToSaved();
            }
            return true;
        case kNoFramesPageCommand:
            if (noFrames_) {
                noFrames_->Show(platform::kShowNormal);
                noFrames_->BringToFront();
            }
            return true;
        default:
            return PCommonDoc::DoCommand(id, parameter);
    }
}

void PHtmlDoc::Revert() {
    if (GetKind() == kFrameSetDocument) {
        // The whole frame set is read again from its file.
        Str255 path;
        if (!GetPathSpec(path) || path[0] == 0) return;
        SetModified(false);
        PCommonWindow* frame = GetFrame();
        cHtmlApp* app = GetApp();
        if (frame) frame->Destroy();
        if (app) static_cast<void>(app->OpenFile(path));  // a failure is shown by the open
        return;
    }
    PPageView* view = PageView();
    if (!view) return;
    view->RevertToSaved();
    // A file that could not be read again (shown) leaves the page changed.
    if (view->ChangeCount() == 0) SetModified(false);
}
