#include "app/doc_manager.h"

#include "platform/file_chooser.h"
#include "toolbox/error_report.h"
#include "toolbox/pstring.h"

void AppendTemplateFilter(std::string& filter, const platform::DocumentTemplate& documentTemplate) {
    std::string extension, name;
    documentTemplate.GetDocString(extension, platform::DocumentTemplate::kFilterExt);
    documentTemplate.GetDocString(name, platform::DocumentTemplate::kFilterName);
    if (extension.empty() || name.empty()) return;
    // The filter name is a description and its patterns joined by a bar.
    for (char& c : name)
        if (c == '|') c = '\0';
    filter += name;
    filter += '\0';
}

bool cTolDocManager::DoPromptFileName(std::string& fileName, std::uint32_t titleId, std::uint32_t flags, bool open,
                                      platform::DocumentTemplate* documentTemplate) {
    platform::FileDialogRequest request;
    request.open = open;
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
    fileName = result == 1 ? request.fileName : std::string();
    return result == 1;
}
