// cTolDocManager: the program's document manager. It asks for file names
// with the program's own file dialog, offering each document template's
// filter (pages, then images) and then all files.
#pragma once
#include <cstdint>
#include <string>

#include "platform/document_template.h"

// String ids of the framework's dialog texts.
inline constexpr std::uint32_t kOpenFileTitle = 61440;  // "Open"
inline constexpr std::uint32_t kAllFilesFilter = 61442;  // "All Files (*.*)"
inline constexpr std::uint32_t kSaveFileTitle = 61441;  // "Save As"
inline constexpr std::uint32_t kSaveCopyTitle = 61444;  // "Save Copy As"

class cTolDocManager : public platform::DocumentManager {
public:
    // With `documentTemplate`, only its filter before all files. A chosen
    // name Windows-1252 cannot spell, or too long, is shown as -50 and
    // counts as no choice.
    bool DoPromptFileName(std::string& fileName, std::uint32_t titleId, std::uint32_t flags, bool open,
                          platform::DocumentTemplate* documentTemplate) override;
    // The same in save mode, the extension (without its ".") added to a
    // chosen name that has none before the dialog asks whether to replace
    // a file of that name.
    bool PromptSaveName(std::string& fileName, std::uint32_t titleId, std::uint32_t flags,
                        platform::DocumentTemplate* documentTemplate, const std::string& extension);

    // Each changed document's close question in the documents' order; the
    // first refusal stops and gives false.
    bool SaveAllModified();
    // Closes every document's window, without a question (those were
    // asked before).
    void CloseAllDocuments();

private:
    bool RunPrompt(std::string& fileName, std::uint32_t titleId, std::uint32_t flags, bool open,
                   platform::DocumentTemplate* documentTemplate, const std::string& extension);
};

// The template's filter pair in the dialog's form (description, NUL,
// patterns, NUL); nothing when either field is empty.
void AppendTemplateFilter(std::string& filter, const platform::DocumentTemplate& documentTemplate);
