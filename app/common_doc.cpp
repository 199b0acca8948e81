/*
 * Carries what documents share: the modified state, saving with its questions, default titles, and
 * the links to a frame and views. The save commands and the close question all end in DoSave,
 * which settles a file name and then calls Save. The modified state is held both here and in the
 * frame, so it has to be changed through SetModified. The iterator at the end walks the open
 * documents of all templates and allows for one closing between two steps.
 */
#include "app/common_doc.h"

#include <algorithm>

#include "app/common_window.h"
#include "app/doc_manager.h"
#include "platform/file_chooser.h"
#include "platform/prompts.h"
#include "platform/string_table.h"
#include "platform/recent_files.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "toolbox/input.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"

namespace {

// Strings 26940 "untitled" and 26941 "untitled " (with its blank).
constexpr int kUntitledStrings = 26939;
// The file-type table's row of ".gif".
constexpr std::int32_t kGifTypeIndex = 4;
// " (Source)", cut from a source window's title when it proposes a name.
constexpr int kSourceTitleSuffix = 26915;
// 'Revert to the last saved version of document "%1" ?'
constexpr int kRevertQuestion = 26946;
// The framework's "Save changes to %1?".
constexpr int kSaveChangesQuestion = 61704;

// Replaces the first "%1" only; a string without one comes back unchanged.
std::string WithInsert(int id, const std::string& insert) {
    std::string text;
    platform::LookupString(id, text);
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, insert);
    return text;
}

// Shared by all documents, pages and images alike, and not lowered when one closes.
std::int32_t gUntitledCount = 0;

bool InImageTemplate(const PCommonDoc* document) {
    return (document->GetKind() & kImageDocument) != 0;
}

}  // namespace

PCommonDoc::PCommonDoc() = default;

PCommonDoc::~PCommonDoc() {
    // The frame must not keep a pointer to a dead document, but another document that has become
    // the active one stays.
    if (frame_ && frame_->GetActiveDocument() == this) frame_->SetActiveDocument(nullptr);
}

bool PCommonDoc::IsModified() const {
    return (frame_ && frame_->HasUnsavedChanges()) || modified_;
}

// IsModified is true if either the frame or the document says so, hence clearing has to reach
// both.
void PCommonDoc::SetModified(bool modified) {
    if (frame_) {
        frame_->SetChanged(modified);
        if (!modified) frame_->NoteSaved();
    }
    modified_ = modified;
}

// The revert command counts as handled even when the user answers No, so it goes no further.
bool PCommonDoc::DoCommand(std::uint32_t id, std::int32_t parameter) {
    if (id != kRevertDocumentCommand) return cCommandHandler::DoCommand(id, parameter);
    if (platform::ShowBox(platform::BoxIcon::Question, platform::BoxButtons::YesNo,
                          WithInsert(kRevertQuestion, GetTitle())) == platform::BoxAnswer::Yes)
        Revert();
    return true;
}

// A null or empty path asks the user for a name. With replace false a copy is written. Returns
// false when the user cancels, the name doesn't fit or Save throws.
bool PCommonDoc::DoSave(const unsigned char* path, bool replace) {
    std::string newName = path ? PStringText(path) : std::string();
    const bool ask = newName.empty();
    if (ask) {
        newName = GetPathName();
        if (newName.empty() && replace) {
            newName = GetTitle();
            std::string suffix;
            platform::LookupString(kSourceTitleSuffix, suffix);
            // An empty suffix would be found at position 0 and the erase would then wipe the whole
            // title, so it counts as not found. "page.htm (Source)" becomes "page.htm".
            if (const std::size_t at = suffix.empty() ? std::string::npos : newName.find(suffix);
                at != std::string::npos)
                newName.erase(at);
        }
        // The extension goes on before the dialog's replace question, so
        // that the file it asks about is the one written.
        Str255 extension;
        extension[0] = 0;
        if (InImageTemplate(this)) {
            GetStandardExtension(extension, kGifTypeIndex);
        } else {
            Str255 probe;
            // A throwaway name with no extension, used only to learn which one pages are given.
            PStringAssignC(probe, "x");
            EnsureHtmlExtension(probe, false, extension);
        }
        std::string bare = PStringText(extension);
        // The dialog is given the extension without its dot: ".gif" becomes "gif".
        if (!bare.empty() && bare[0] == '.') bare.erase(0, 1);
        auto* manager = dynamic_cast<cTolDocManager*>(platform::CurrentDocumentManager());
        if (!manager ||
            !manager->PromptSaveName(newName, replace ? kSaveFileTitle : kSaveCopyTitle,
                                     platform::FileDialogRequest::kHideReadOnly |
                                         platform::FileDialogRequest::kPathMustExist,
                                     GetDocTemplate(), bare))
            return false;
    }
    // 255 is the longest text a length byte can describe.
    if (newName.empty() || newName.size() > 255) {
        ReportError(kParamErr);
        return false;
    }
    Str255 spec;
    PStringAssignC(spec, newName.c_str());
    Str255 current;
    // Save gets a null path when the file is the document's own. A name that came from the dialog
    // is passed on even if it is the current one.
    const bool inPlace = !ask && GetPathSpec(current) && PathsEqual(current, spec);
    // The wait cursor shows until the next tick ends it.
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(0);
    // Holds just for the Save call; success and both handlers below clear it.
    saveAsCopy_ = !replace;
    try {
        Save(inPlace ? nullptr : spec);
    } catch (const cThrownResult&) {
        // Shown where it arose. The file is left as it was: a failed save
        // never removes one, not even a file the user agreed to replace.
        saveAsCopy_ = false;
        return false;
    } catch (ResultCode) {
        saveAsCopy_ = false;
        return false;
    }
    saveAsCopy_ = false;
    return true;
}

bool PCommonDoc::DoFileSave() {
    Str255 path;
    if (GetPathSpec(path) && path[0] != 0) return DoSave(path, true);
    return DoSave(nullptr, true);
}

// True means the caller may go on: nothing to save, saved, or the user answered No. Cancel and a
// failed or abandoned save give false.
bool PCommonDoc::SaveModified() { return !IsModified() || AskToSave(); }

bool PCommonDoc::AskToSave() {
    switch (platform::ShowBox(platform::BoxIcon::Caution, platform::BoxButtons::YesNoCancel,
                              WithInsert(kSaveChangesQuestion, GetTitle()))) {
        case platform::BoxAnswer::Yes: return DoFileSave();
        case platform::BoxAnswer::No: return true;
        default: return false;
    }
}

void PCommonDoc::MarkModified(bool modified) { SetModified(modified); }

// The first title is the plain name and later ones take the count: for images "untitled.gif", then
// "untitled 2.gif". The first string is loaded every time, because the page branch learns its
// extension from it.
void PCommonDoc::MakeDefaultTitle() {
    Str255 name;
    LoadStringP(name, kUntitledStrings, 1);
    // The extension the first name was given, for the numbered ones: an
    // image keeps ".gif" rather than taking the pages' extension.
    Str255 extension;
    extension[0] = 0;
    if (InImageTemplate(this)) {
        GetStandardExtension(extension, kGifTypeIndex);
        AddExtensionIfNone(name, extension);
    } else {
        EnsureHtmlExtension(name, false, extension);
    }
    if (gUntitledCount == 0) {
        gUntitledCount = 1;
    } else {
        LoadStringP(name, kUntitledStrings, 2);
        ++gUntitledCount;
        Str255 number;
        NumberToPString(gUntitledCount, number);
        AppendPString(name, number);
        AddExtensionIfNone(name, extension);
    }
    if (frame_)
        frame_->SetTitleFromPath(name);
    else
        title_ = PStringText(name);
}

void PCommonDoc::SetPathNameP(const unsigned char* path) {
    pathName_ = PStringText(path);
    // An empty path clears the name without adding an entry to the recent files.
    if (auto* recent = platform::CurrentRecentFiles(); recent && !pathName_.empty())
        recent->Add(pathName_);
}

void PCommonDoc::SetTitle(const std::string& title) {
    title_ = title;
    // A document that isn't the frame's active one keeps its title to itself, so it doesn't
    // overwrite the one shown.
    if (frame_ && frame_->GetActiveDocument() == this) frame_->ShowTitle(title);
}

void PCommonDoc::SetActiveView(PCommonView* view) {
    view_ = view;
    if (frame_) frame_->SetActiveView(view);
}

void PCommonDoc::SetFrame(PCommonWindow* frame) {
    // The old frame is released first, and only if this document is still its active one.
    if (frame_ && frame_->GetActiveDocument() == this) frame_->SetActiveDocument(nullptr);
    frame_ = frame;
    if (frame_) frame_->SetActiveDocument(this);
}

// Null and repeated views are ignored, so each view is listed once.
void PCommonDoc::AddView(PCommonView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void PCommonDoc::RemoveView(PCommonView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    // The active view must not outlive its place in the list as a stale pointer.
    if (view_ == view) view_ = nullptr;
}

std::int32_t PCommonDoc::UntitledCount() { return gUntitledCount; }

void PCommonDoc::SetUntitledCountForTest(std::int32_t count) { gUntitledCount = count; }

PCommonDoc* cDocumentIterator::Next() {
    platform::DocumentManager* manager = platform::CurrentDocumentManager();
    if (!manager) return nullptr;
    const auto& templates = manager->Templates();
    while (template_ < templates.size()) {
        const auto& documents = templates[template_]->Documents();
        // The one returned last may have closed since: the next then stands
        // where it stood.
        if (last_) {
            const auto at = std::find(documents.begin(), documents.end(), last_);
            // The position is looked up afresh, as earlier documents may have closed too. If the
            // document at 2 was returned, index_ is 3; once it has closed, its successor stands at
            // 2, so index_ steps back.
            if (at != documents.end()) index_ = static_cast<std::size_t>(at - documents.begin()) + 1;
            else if (index_ > 0) --index_;
            last_ = nullptr;
        }
        while (index_ < documents.size()) {
            platform::Document* document = documents[index_++];
            // Documents of other classes are passed over.
            if (auto* common = dynamic_cast<PCommonDoc*>(document)) {
                last_ = document;
                return common;
            }
        }
        ++template_;
        index_ = 0;
    }
    return nullptr;
}

PCommonDoc* FindDocumentByFrame(const PCommonWindow* frame) {
    // Without this test a null frame would match the first document that has no frame.
    if (!frame) return nullptr;
    cDocumentIterator documents;
    while (PCommonDoc* document = documents.Next())
        if (document->GetFrame() == frame) return document;
    return nullptr;
}
