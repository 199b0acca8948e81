// The open-file chooser: asks the user for one existing file, offering the
// filters of a string-table entry. The real service is a Qt file dialog;
// tests install a scripted chooser instead, so that no test ever opens a
// modal window.
//
// Filters come in the program's form: pairs of a description and its
// patterns, every item followed by "|", the whole ended by a second "|"
// ("HTML Files (*.htm, *.html)|*.htm; *.html|AllFiles (*.*)|*.*||").
#pragma once
#include <deque>
#include <string>
#include <vector>

namespace platform {

// The same filters as Qt name filters joined by ";;". Qt reads the patterns
// from the parentheses of each description, so each description is rebuilt
// from its pattern item; "*.*" becomes "*", and every pattern gains an
// upper-case twin so that extensions match without regard to case.
std::string QtNameFilters(const std::string& programFilter);

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Shows an open dialog (no default extension, no initial name). True
    // with the chosen full path (Windows-1252), false when cancelled.
    virtual bool ChooseFileToOpen(const std::string& programFilter, std::string& path) = 0;
};

class Dialog;

// A panel of the program's own under the file controls of the file dialog:
// a dialog of a child template built inside it, told whenever the selected
// file changes and when the user accepts a file.
class FileDialogPanel {
public:
    virtual ~FileDialogPanel() = default;
    // The panel's dialog, its window not yet built; the file dialog builds
    // it inside itself and destroys it when the run ends.
    virtual Dialog& PanelDialog() = 0;
    // The full path of the file now selected (Windows-1252), empty for
    // none.
    virtual void OnSelectionChange(const std::string& path) = 0;
    // OK was pressed on a file, before the panel goes.
    virtual void OnFileOk() = 0;
};

// One run of the program's file dialog: open or save, with the caller's
// title, flags, initial name and filters. Filters come here in the dialog's
// own form: description and patterns each ended by a NUL
// ("HTML Files (*.htm)\0*.htm\0All Files (*.*)\0*.*\0"). The chosen name
// is a full path in Windows-1252, at most 259 bytes (the 260-byte buffer).
struct FileDialogRequest {
    enum Flags : unsigned {
        kOverwritePrompt = 0x0002,
        kHideReadOnly = 0x0004,  // nothing to hide here: no read-only box
        kPathMustExist = 0x0800,
        kFileMustExist = 0x1000,
    };
    bool open = true;
    std::string title;
    unsigned flags = 0;
    std::string initialName;
    std::string filter;
    // Added to a chosen name without an extension (without its "."; empty
    // for none), before the replace question, so that the name asked about
    // is the name written.
    std::string defaultExtension;
    // The program's panel, or null (not owned).
    FileDialogPanel* panel = nullptr;
    std::string fileName;       // out
    std::string currentFolder;  // out: the folder shown when the run ended
};

// The same filters with each NUL turned into "|", the program's form.
std::string BarFilter(const std::string& nulFilter);

// Runs the dialog: 1 when a file was chosen, 0 when cancelled, -50 when the
// chosen name cannot be spelt in Windows-1252 or is longer than 259 bytes
// (never turned into another file's name).
int RunFileDialog(FileDialogRequest& request);

// The service in force: the one installed, else the Qt dialog.
FileChooser& CurrentFileChooser();
// Installs a service (not owned); null goes back to the Qt dialog.
void InstallFileChooser(FileChooser* chooser);

// Answers from a queue (an empty queue cancels) and records each filter it
// was shown; installed for its lifetime, the previous service restored.
class ScopedFileChooserAnswers : public FileChooser {
public:
    ScopedFileChooserAnswers();
    ~ScopedFileChooserAnswers() override;
    ScopedFileChooserAnswers(const ScopedFileChooserAnswers&) = delete;
    ScopedFileChooserAnswers& operator=(const ScopedFileChooserAnswers&) = delete;

    bool ChooseFileToOpen(const std::string& programFilter, std::string& path) override;

    // Queues an answer: a path, or cancelled when `chosen` is false.
    void Answer(const std::string& path, bool chosen = true) { answers.push_back({chosen, path}); }

    struct Reply {
        bool chosen;
        std::string path;
    };
    std::deque<Reply> answers;
    std::vector<std::string> filtersShown;

private:
    FileChooser* previous_;
};

}  // namespace platform
