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
