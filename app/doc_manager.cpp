/*
 * Asks for file names and takes all open documents through saving and closing. Both prompt methods
 * end in RunPrompt, which builds one dialog request from string resources and template filters and
 * gives back a name or an empty string. SaveAllModified asks the close questions and can be
 * refused; CloseAllDocuments destroys the frames without asking, so it must come after.
 */
#include "app/doc_manager.h"

#include <algorithm>
#include <vector>

#include "app/common_doc.h"
#include "app/common_window.h"
#include "platform/file_chooser.h"
#include "toolbox/error_report.h"
#include "toolbox/pstring.h"

namespace {

// A frame taken before the walk may have gone since.
bool StillOpen(const PCommonWindow* frame) {
    // The lookup goes first: the pointer may be stale, so IsDestroyed is called only on a frame
    // some open document still shows.
    return FindDocumentByFrame(frame) != nullptr && !frame->IsDestroyed();
}

}  // namespace

void AppendTemplateFilter(std::string& filter, const platform::DocumentTemplate& documentTemplate) {
    // The extension only decides whether the template is offered; its text never enters the
    // filter.
    std::string extension, name;
    documentTemplate.GetDocString(extension, platform::DocumentTemplate::kFilterExt);
    documentTemplate.GetDocString(name, platform::DocumentTemplate::kFilterName);
    if (extension.empty() || name.empty()) return;
    // The filter name is a description and its patterns joined by a bar.
    for (char& c : name)
        if (c == '|') c = '\0';
    // "Pages|*.htm" arrives here as "Pages", NUL, "*.htm"; the NUL added next ends the pair, so
    // another template's pair can follow directly.
    filter += name;
    filter += '\0';
}

bool cTolDocManager::DoPromptFileName(std::string& fileName, std::uint32_t titleId, std::uint32_t flags, bool open,
                                      platform::DocumentTemplate* documentTemplate) {
    return RunPrompt(fileName, titleId, flags, open, documentTemplate, std::string());
}

bool cTolDocManager::PromptSaveName(std::string& fileName, std::uint32_t titleId, std::uint32_t flags,
                                    platform::DocumentTemplate* documentTemplate, const std::string& extension) {
    return RunPrompt(fileName, titleId, flags, false, documentTemplate, extension);
}

bool cTolDocManager::RunPrompt(std::string& fileName, std::uint32_t titleId, std::uint32_t flags, bool open,
                               platform::DocumentTemplate* documentTemplate, const std::string& extension) {
    platform::FileDialogRequest request;
    request.open = open;
    request.defaultExtension = extension;
    // The caller's flags are added to these two and cannot switch them off.
    request.flags = platform::FileDialogRequest::kHideReadOnly | platform::FileDialogRequest::kOverwritePrompt | flags;
    Str255 text;
    LoadStringP(text, static_cast<int>(titleId), 0);
    request.title = PStringText(text);
    if (documentTemplate) {
        AppendTemplateFilter(request.filter, *documentTemplate);
    } else {
        for (const platform::DocumentTemplate* each : Templates()) AppendTemplateFilter(request.filter, *each);
    }
    LoadStringP(text, static_cast<int>(kAllFilesFilter), 0);
    request.filter += PStringText(text);
    request.filter += '\0';
    request.filter += "*.*";
    request.filter += '\0';
    request.initialName = fileName;
    const int result = platform::RunFileDialog(request);
    if (result < 0) ReportError(ToResult(result));
    // Only a result of 1 is a choice. Any other empties fileName, which also held the suggested
    // name, so a caller that needs the old name after a cancel must keep a copy.
    fileName = result == 1 ? request.fileName : std::string();
    return result == 1;
}

bool cTolDocManager::SaveAllModified() {
    cDocumentIterator documents;
    // A refusal at the third document leaves the first two as their answers left them, saved or
    // not.
    while (PCommonDoc* document = documents.Next())
        if (!document->SaveModified()) return false;
    return true;
}

void cTolDocManager::CloseAllDocuments() {
    // Frames are taken first: closing one may close another (a source
    // window goes with its page's last view).
    std::vector<PCommonWindow*> frames;
    // A frame shared by two documents is listed once, and a document without a frame is passed
    // over.
    cDocumentIterator documents;
    while (PCommonDoc* document = documents.Next())
        if (PCommonWindow* frame = document->GetFrame();
            frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    // The questions were asked before: the documents close as they are.
    for (PCommonWindow* frame : frames)
        if (StillOpen(frame)) frame->Destroy();
}
