/*
 * Asks the user for file names, translating between the program's Windows-1252 strings and Qt's
 * Unicode ones. There are two separate entries. CurrentFileChooser gives a replaceable service for
 * a plain open dialog, while RunFileDialog handles a full request, taking its answer from the
 * prompt hook if there is one and from a Qt dialog otherwise. Both turn filters into Qt's form
 * through QtNameFilters.
 */
#include "platform/file_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QString>

#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/prompts.h"
#include "platform/qt_internal.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// "A|*.a||" gives "A" and "*.a": the third search starts on the last bar, finds an empty item and
// stops. An empty item further forward ends the list in the same way. A last item without a bar is
// still taken.
std::vector<std::string> SplitItems(const std::string& filter) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) {
            items.push_back(filter.substr(start));
            break;
        }
        // The second "|" of the end leaves an empty item: the list is over.
        if (bar == start) break;
        items.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    return items;
}

std::string Trim(const std::string& text) {
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return text.substr(a, b - a);
}

// Changes ASCII letters only and ignores the locale, so accented Windows-1252 bytes stay as they
// are.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class QtFileChooser : public FileChooser {
public:
    bool ChooseFileToOpen(const std::string& programFilter, std::string& path) override {
        path.clear();
        if (PromptHook* hook = CurrentPromptHook()) return hook->ChooseFile(programFilter, path);
        // QFileDialog is a widget and needs a QApplication. Without one the call answers as if
        // cancelled.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
        const std::string filters = Utf8FromCp1252(QtNameFilters(programFilter));
        const QString chosen = QFileDialog::getOpenFileName(
            nullptr, QString(), QString(), QString::fromUtf8(filters.c_str()));
        if (chosen.isEmpty()) return false;
        path = Cp1252FromUtf8(chosen.toUtf8().toStdString());
        return true;
    }
};

FileChooser* gInstalled = nullptr;

// The longest full name the 260-byte buffer holds with its NUL.
constexpr std::size_t kMaxDialogName = 259;

// Returns 1, 0 or -50 as RunFileDialog does, but leaves the length limit to that caller.
int RunQtFileDialog(FileDialogRequest& request) {
    QFileDialog dialog(DialogOwnerWindow(),
                       QString::fromUtf8(Utf8FromCp1252(request.title).c_str()));
    // The program's own panel goes into the dialog later, which the
    // system's dialogs cannot take.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (request.open)
        dialog.setFileMode((request.flags & (FileDialogRequest::kFileMustExist | FileDialogRequest::kPathMustExist))
                                   ? QFileDialog::ExistingFile
                                   : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question has to be switched off when the
    // caller did not request it.
    if (!(request.flags & FileDialogRequest::kOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromUtf8(Utf8FromCp1252(request.defaultExtension).c_str()));
    // BarFilter comes first because SplitItems separates at bars, not NULs. An empty result is not
    // set at all: splitting it would give Qt one blank filter.
    const std::string filters = Utf8FromCp1252(QtNameFilters(BarFilter(request.filter)));
    if (!filters.empty()) dialog.setNameFilters(QString::fromUtf8(filters.c_str()).split(QStringLiteral(";;")));
    if (!request.initialName.empty()) dialog.selectFile(QString::fromUtf8(Utf8FromCp1252(request.initialName).c_str()));
    Dialog* panel = request.panel ? &request.panel->PanelDialog() : nullptr;
    if (panel) {
        auto* holder = new QWidget(&dialog);
        // The host is set before Create, so that the panel is built inside the holder and not as a
        // window of its own.
        SetDialogHost(*panel, holder);
        if (panel->Create()) {
            QWidget* built = DialogWidget(*panel);
            holder->setFixedSize(built->size());
            built->show();
            // Adds the panel as a new last row across all columns of the dialog's grid. The cast
            // guards against a dialog whose layout is not a grid.
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                grid->addWidget(holder, grid->rowCount(), 0, 1, grid->columnCount());
            FileDialogPanel* listener = request.panel;
            QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [listener](const QString& path) {
                listener->OnSelectionChange(Cp1252FromUtf8(path.toUtf8().toStdString()));
            });
        }
    }
    // Acceptance without a selected file counts as a cancel, which also makes the front() below
    // valid.
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (panel) {
        // OnFileOk comes before Destroy so that the panel can still read its controls. Destroy in
        // turn comes before the dialog, which holds the panel's window, goes out of scope.
        if (accepted) request.panel->OnFileOk();
        panel->Destroy();
    }
    // The folder is reported on a cancel too, so this stands ahead of the early return.
    Cp1252FromUtf8Exact(dialog.directory().absolutePath().toUtf8().toStdString(), request.currentFolder);
    if (!accepted) return 0;
    if (!Cp1252FromUtf8Exact(dialog.selectedFiles().front().toUtf8().toStdString(), request.fileName)) return -50;
    return 1;
}

}  // namespace

// "A\0*.a\0" becomes "A|*.a|". There is no closing second bar, but SplitItems also stops at the
// end of the string. The argument must be built with its full length, as a plain C string would
// end at the first NUL.
std::string BarFilter(const std::string& nulFilter) {
    std::string out = nulFilter;
    for (char& c : out)
        if (c == '\0') c = '|';
    return out;
}

namespace {

// The file-name part has no "." of its own.
bool HasNoExtension(const std::string& path) {
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
    // 3, so the name has no extension. A name ending in a dot counts as having one.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash);
}

// The question the Qt dialog asks itself, for answers that do not come from
// it: the default extension first, then whether to replace a file there.
int FinishHookedAnswer(FileDialogRequest& request, int result) {
    // Cancels and errors pass through untouched; only a chosen name is completed and checked.
    if (result != 1) return result;
    if (!request.defaultExtension.empty() && HasNoExtension(request.fileName))
        request.fileName += "." + request.defaultExtension;
    if (request.open || !(request.flags & FileDialogRequest::kOverwritePrompt)) return result;
    const QString native = QString::fromUtf8(Utf8FromCp1252(request.fileName).c_str());
    if (!QFileInfo::exists(native)) return result;
    const std::size_t slash = request.fileName.find_last_of('/');
    const std::string name = slash == std::string::npos ? request.fileName : request.fileName.substr(slash + 1);
    const BoxAnswer answer = ShowBox(BoxIcon::Caution, BoxButtons::YesNo,
                                     name + " already exists.\nDo you want to replace it?");
    // Answering No ends the whole run as a cancel; the hook is not asked again.
    return answer == BoxAnswer::Yes ? 1 : 0;
}

}  // namespace

// Keeps one rule for callers: fileName is non-empty exactly when the result is 1. With neither a
// hook nor a QApplication the result is 0, as for a cancel.
int RunFileDialog(FileDialogRequest& request) {
    request.fileName.clear();
    int result = 0;
    if (PromptHook* hook = CurrentPromptHook()) result = FinishHookedAnswer(request, hook->AnswerFileDialog(request));
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) result = RunQtFileDialog(request);
    // Checked after the default extension has been added: a hooked name of 256 bytes that gains
    // ".htm" reaches 260 and is refused.
    if (result == 1 && (request.fileName.empty() || request.fileName.size() > kMaxDialogName)) result = -50;
    if (result != 1) request.fileName.clear();
    return result;
}

// "HTML Files (*.htm; *.html)|*.htm; *.html||" becomes "HTML Files (*.htm *.html *.HTM *.HTML)".
// The patterns come from the second item of each pair; those in the description are dropped.
std::string QtNameFilters(const std::string& programFilter) {
    const std::vector<std::string> items = SplitItems(programFilter);
    std::string out;
    // Takes items in pairs; a last description without patterns is left out.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        std::string description = Trim(items[i]);
        // Cuts at the first " (", or at a bare "(" as in "AllFiles(*.*)", so that the old pattern
        // list does not stand beside the rebuilt one.
        const std::size_t paren = description.find(" (");
        if (paren != std::string::npos) description = description.substr(0, paren);
        else if (description.find('(') != std::string::npos)
            description = Trim(description.substr(0, description.find('(')));
        std::vector<std::string> patterns;
        std::size_t start = 0;
        const std::string& list = items[i + 1];
        while (start <= list.size()) {
            std::size_t semi = list.find(';', start);
            // The last pattern ends at the end of the list, which puts start one past it and ends
            // the loop. A trailing ";" yields an empty pattern, which is skipped.
            if (semi == std::string::npos) semi = list.size();
            std::string pattern = Trim(list.substr(start, semi - start));
            if (pattern == "*.*") pattern = "*";
            if (!pattern.empty()) patterns.push_back(pattern);
            start = semi + 1;
        }
        // The count is fixed first because the loop appends to the vector it reads. A pattern
        // without lower-case letters, such as "*", gets no twin.
        const std::size_t own = patterns.size();
        for (std::size_t p = 0; p < own; ++p) {
            const std::string upper = Upper(patterns[p]);
            if (upper != patterns[p]) patterns.push_back(upper);
        }
        if (!out.empty()) out += ";;";
        out += description + " (";
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            if (p) out += ' ';
            out += patterns[p];
        }
        out += ')';
    }
    return out;
}

FileChooser& CurrentFileChooser() {
    static QtFileChooser qtChooser;
    return gInstalled ? *gInstalled : qtChooser;
}

void InstallFileChooser(FileChooser* chooser) { gInstalled = chooser; }

// Remembers the service it replaces, so nested scopes must end in reverse order for the right one
// to come back.
ScopedFileChooserAnswers::ScopedFileChooserAnswers() : previous_(gInstalled) {
    gInstalled = this;
}

ScopedFileChooserAnswers::~ScopedFileChooserAnswers() { gInstalled = previous_; }

bool ScopedFileChooserAnswers::ChooseFileToOpen(const std::string& programFilter,
                                                std::string& path) {
    // The filter is recorded before the queue is looked at, so a call that finds no answer is
    // recorded too.
    filtersShown.push_back(programFilter);
    path.clear();
    if (answers.empty()) return false;
    // Copied, because pop_front destroys the queued element.
    const Reply reply = answers.front();
    answers.pop_front();
    if (reply.chosen) path = reply.path;
    return reply.chosen;
}

}  // namespace platform
