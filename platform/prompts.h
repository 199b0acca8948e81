// Message boxes, the one hook that answers every box and chooser in tests,
// and the beep. Boxes carry the caption "Quillet"; texts are Windows-1252.
// With a hook installed nothing modal is ever shown: the hook answers, and
// the message-box notices (user_notice.h) and the open-file chooser
// (file_chooser.h) go through the same hook.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct FileDialogRequest;

enum class BoxIcon { Stop, Caution, Note, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };

class PromptHook {
public:
    virtual ~PromptHook() = default;
    virtual BoxAnswer AnswerBox(BoxIcon icon, BoxButtons buttons, const std::string& text) = 0;
    // True with a path (Windows-1252) to choose it, false to cancel.
    virtual bool ChooseFile(const std::string& programFilter, std::string& path) = 0;
    virtual void Beep() = 0;
    // A run of the file dialog (file_chooser.h): 1 chosen, 0 cancelled,
    // -50 for a name that cannot be had. Hooks that answer no file dialog
    // cancel it.
    virtual int AnswerFileDialog(FileDialogRequest& request);
    // A run of the folder chooser (folder_tree.h): 1 with the folder (the
    // file system's bytes), 0 cancelled. Hooks that answer none cancel it.
    virtual int ChooseFolder(const std::string& start, std::string& folder);
    // The FTP window's dialogs (ftp_window.h): 1 when accepted, 0 when
    // cancelled; hooks that answer none cancel them.
    virtual int AnswerDownloadDialog(const std::string& title, std::string& folder, int& mode);
    virtual int AnswerUploadDialog(std::vector<std::string>& paths);
    virtual int AnswerLineInput(const std::string& title, const std::string& prompt, std::string& text);
    // A file URL handed to the browser (browser.h). Hooks that record
    // nothing drop it: no test ever starts a browser.
    virtual void OpenUrl(const std::string& /*url*/) {}
};

// Installs a hook (not owned); null goes back to the real boxes.
void InstallPromptHook(PromptHook* hook);
PromptHook* CurrentPromptHook();

// Shows the box and waits for the answer. Without a widget application the
// text goes to standard error and the box answers as if closed (Cancel when
// it has one, else No, else OK).
BoxAnswer ShowBox(BoxIcon icon, BoxButtons buttons, const std::string& text);
// The answer a box gives when it is closed without a choice.
BoxAnswer DismissAnswer(BoxButtons buttons);

void Beep();

}  // namespace platform
