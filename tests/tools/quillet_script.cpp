// quillet-script: runs the program in-process on real widgets and drives it
// from a script, one verb a line, printing what it is asked to show. Test
// equipment, not part of the program; tests/tools/README.md has the forms.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <cerrno>

#include "app/format_bar.h"
#include "app/link_bar.h"
#include "platform/bar_controls.h"
#include "app/application.h"
#include "app/common_doc.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "platform/file_chooser.h"
#include "platform/guard.h"
#include "toolbox/error_report.h"
#include "toolbox/file_io.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "views/page_view.h"
#include "script_frames.h"
#include "script_image.h"
#include "app/main_frame.h"
#include "app/preferences.h"
#include "app/service_log.h"
#include "app/splash_wnd.h"
#include "elements/applet_element.h"
#include "platform/splash_window.h"
#include "platform/update_service.h"
#include "platform/application.h"
#include "platform/popup_menu.h"
#include "platform/prompts.h"
#include "platform/secret_store.h"
#include "platform/text_codec.h"
#include "platform/windows.h"
#include "platform/window_surface.h"
#include "tests/support/view_dump.h"
#include "tests/tools/probe.h"
#include "tests/tools/script_commands.h"
#include "tests/tools/script_dialogs.h"
#include "tests/tools/script_drag.h"
#include "tests/tools/script_panes.h"
#include "tests/tools/script_downloads.h"
#include "tests/tools/script_links.h"
#include "tests/tools/script_page.h"
#include "tests/tools/script_find.h"
#include "tests/tools/script_ftp.h"
#include "tests/tools/script_site.h"
#include "tests/tools/script_tables.h"
#include "tests/tools/script_thumbnail.h"
#include "tests/tools/script_print.h"
#include "tests/tools/script_source.h"
#include "tests/tools/script_window.h"
#include "tests/tools/undo_dump.h"
#include "toolbox/stream.h"
#include "views/page_view.h"

namespace {

namespace fs = std::filesystem;

// The program keeps its text in Windows-1252, while script lines and the printed output are UTF-8.
// Program strings go through here before they are printed; text from the script takes the other
// way, through Cp1252FromUtf8, before the program gets it.
std::string Utf8(const std::string& cp1252) { return platform::Utf8FromCp1252(cp1252); }

// The words end up in the box lines that AnswerBox prints, so changing one changes the output of
// scripts that show such a box. With no default in the switch, a compiler that checks switches can
// report an enumerator added later; the "?" covers a value outside the listed ones.
const char* IconName(platform::BoxIcon icon) {
    switch (icon) {
    case platform::BoxIcon::Stop: return "stop";
    case platform::BoxIcon::Caution: return "caution";
    case platform::BoxIcon::Note: return "note";
    case platform::BoxIcon::Question: return "question";
    }
    return "?";
}

const char* ButtonsName(platform::BoxButtons buttons) {
    switch (buttons) {
    case platform::BoxButtons::Ok: return "ok";
    case platform::BoxButtons::OkCancel: return "okcancel";
    case platform::BoxButtons::YesNo: return "yesno";
    case platform::BoxButtons::YesNoCancel: return "yesnocancel";
    }
    return "?";
}

// Tells whether a box with these buttons can be closed by the given word. "cancel" fits OkCancel
// and YesNoCancel but not YesNo, for which the result is false. A queued file name or menu text
// fits no box, so AnswerBox leaves it in the queue.
bool Offers(platform::BoxButtons buttons, const std::string& answer) {
    using B = platform::BoxButtons;
    if (answer == "ok") return buttons == B::Ok || buttons == B::OkCancel;
    if (answer == "cancel") return buttons == B::OkCancel || buttons == B::YesNoCancel;
    if (answer == "yes" || answer == "no") return buttons == B::YesNo || buttons == B::YesNoCancel;
    return false;
}

// AnswerBox calls this after Offers has accepted the word, so by the last line the word can only
// be "cancel". Without that check first, a misspelt word would count as Cancel too.
platform::BoxAnswer AnswerOf(const std::string& word) {
    if (word == "ok") return platform::BoxAnswer::Ok;
    if (word == "yes") return platform::BoxAnswer::Yes;
    if (word == "no") return platform::BoxAnswer::No;
    return platform::BoxAnswer::Cancel;
}

// The FTP scripts' server, the secret store double and the home folder.
scriptftp::Server* g_ftpd = nullptr;
// Points at a local of main. The `ftpd` verb hands it the host of the server it has just started.
scriptftp::HostMask* g_hostMask = nullptr;
// Borrowed, not owned: the maker that main registers keeps this pointer while it gives the store
// itself away. It is null until the program asks for a store, and the `secret` verb refuses its
// line until then.
platform::MemorySecretStore* g_secrets = nullptr;
// Absolute, and set in main before the program object is made. The FTP server and the `ftp` verb
// both get it.
std::string g_home;
// A name inside the working folder as "./REST".
std::string InWorkingFolder(const std::string& cp1252) {
    // The folder is compared byte for byte at the start of the name, with both texts in
    // Windows-1252. An empty folder has to be ruled out first, because an empty prefix matches any
    // name and would put "./" before all of them.
    const std::string here = WorkingFolder();
    if (here.empty() || cp1252.compare(0, here.size(), here) != 0) return cp1252;
    return "./" + cp1252.substr(here.size());
}

// Stands in for the user whenever the program opens a box, chooser or dialog. A call prints one
// line with what was asked and what was answered, and takes its answer from the front of the
// queue. A prompt that finds no fitting answer is dismissed, so the script runs on and the exit
// status tells of it.
class ScriptPrompts : public platform::PromptHook {
public:
    // Filled at the back by the `answer` and `saveas` verbs and used up from the front. The menu
    // and colour hooks hold references to this same queue, so answers must stand in the order the
    // prompts come, whatever their kind, and this object must outlive those hooks.
    std::deque<std::string> answers;
    // Once set it stays set. main turns an otherwise good exit status into 3 when it sees it.
    bool unanswered = false;
    // Every box, chooser and file dialog line since the last `dump prompts`.
    std::vector<std::string> shown;

    // The line is printed at once and also kept, so `dump prompts` can print it a second time.
    // Beep writes straight to the output and is therefore missing from that dump.
    void Print(const std::string& line) {
        std::cout << line << '\n';
        shown.push_back(line);
    }

    // The next queued answer, printed after the chooser's line; false, with
    // `unanswered` printed, when none is queued.
    bool TakeAnswer(const std::string& line, std::string& word) {
        if (answers.empty()) {
            // Callers take the false that follows as a cancel, so the program sees a dismissed
            // dialog rather than an error.
            unanswered = true;
            Print(line + "unanswered");
            return false;
        }
        word = answers.front();
        answers.pop_front();
        Print(line + word);
        return true;
    }

    // A box with just an OK button is printed and closed without touching the queue. Any other box
    // takes the front answer if its buttons offer it. With "yes" in front and an OkCancel box, the
    // line ends in "unanswered", the box gets the dismissing answer for its buttons, and "yes"
    // stays queued for a later prompt.
    platform::BoxAnswer AnswerBox(platform::BoxIcon icon, platform::BoxButtons buttons,
                                  const std::string& text) override {
        if (buttons == platform::BoxButtons::Ok) {
            Print(std::string("message ") + IconName(icon) + " \"" + Utf8(text) + "\"");
            return platform::BoxAnswer::Ok;
        }
        const std::string line = std::string("question ") + IconName(icon) + ' ' + ButtonsName(buttons) + " \"" +
                                 Utf8(text) + "\" -> ";
        if (!answers.empty() && Offers(buttons, answers.front())) {
            const std::string word = answers.front();
            answers.pop_front();
            Print(line + word);
            return AnswerOf(word);
        }
        unanswered = true;
        Print(line + "unanswered");
        return platform::DismissAnswer(buttons);
    }

    // A relative answer is resolved against the current folder, then converted to the program's
    // Windows-1252. On a cancel or an empty queue `path` keeps the value it came with.
    bool ChooseFile(const std::string& filter, std::string& path) override {
        std::string word;
        if (!TakeAnswer("chooser \"" + Utf8(filter) + "\" -> ", word) || word == "cancel") return false;
        path = platform::Cp1252FromUtf8(fs::absolute(word).string());
        return true;
    }

    // Returns 1 for a name taken, 0 for a cancel and -50 for a name that cannot be used. The
    // printed line is built before the answer is known and ends in " -> ", which AnswerPanelDialog
    // relies on when it adds to it.
    int AnswerFileDialog(platform::FileDialogRequest& request) override {
        const std::string line = std::string("filedialog ") + (request.open ? "open" : "save") + " \"" +
                                 Utf8(request.title) + "\" name \"" + Utf8(InWorkingFolder(request.initialName)) + "\" filters \"" +
                                 Utf8(platform::BarFilter(request.filter)) + "\" -> ";
        // Set before the panel branch and before any answer is read, so the request carries the
        // folder on all outcomes, a cancel included.
        request.currentFolder = platform::Cp1252FromUtf8(fs::current_path().string());
        if (request.panel) return AnswerPanelDialog(request, line);
        std::string word;
        if (!TakeAnswer(line, word) || word == "cancel") return 0;
        // As the dialog takes a name: one Windows-1252 cannot spell is
        // refused, never turned into another file's name.
        if (!platform::Cp1252FromUtf8Exact(fs::absolute(word).lexically_normal().string(), request.fileName))
            return -50;
        return 1;
    }

    // A file dialog with the program's panel: the file the answer names is
    // selected first, so that the line shows the panel's list as the user
    // would see it; an `anchor NAME` answer next picks that entry.
    int AnswerPanelDialog(platform::FileDialogRequest& request, std::string line) {
        platform::Dialog& panel = request.panel->PanelDialog();
        // A panel that cannot be created ends the dialog as a cancel. Nothing has been printed or
        // taken from the queue at this point.
        if (!panel.Create()) return 0;
        // Stays empty when the queue is empty, when its front is "cancel" or an anchor answer, or
        // when Windows-1252 cannot spell the name. The front answer is just looked at here;
        // TakeAnswer removes it further down, once the line has been completed.
        std::string chosen;
        if (!answers.empty() && answers.front() != "cancel" && answers.front().rfind("anchor ", 0) != 0 &&
            platform::Cp1252FromUtf8Exact(fs::absolute(answers.front()).lexically_normal().string(), chosen))
            request.panel->OnSelectionChange(chosen);
        // The panel's items are found by kind, not by id. With no combo the list stays at -1,
        // which the loops below test before asking for entries; with several, the last one is
        // used.
        std::int32_t list = -1;
        std::string miniature;
        const std::string shows = "thumbnail selected ";
        for (std::int32_t id : panel.ItemIds()) {
            if (panel.ItemKind(id) == DialogItemKind::Combo) list = id;
            if (panel.ItemKind(id) == DialogItemKind::Custom && panel.ItemText(id).rfind(shows, 0) == 0)
                miniature = panel.ItemText(id).substr(shows.size());
        }
        std::string entries;
        for (int i = 0; list >= 0 && i < panel.ComboCount(list); ++i) entries += (i ? "|" : "") + panel.ComboEntry(list, i);
        // The panel's miniature says which frame the name is for.
        if (!miniature.empty()) line.insert(line.size() - 4, " panel " + Utf8(miniature));
        // The line ends in the four characters " -> ", so inserting at size minus 4 lands just
        // before the arrow, and the anchors come after a panel text inserted the same way. The
        // anchors are left out for a panel that shows a miniature and has no combo; a panel with
        // neither prints an empty list.
        if (list >= 0 || miniature.empty()) line.insert(line.size() - 4, " anchors \"" + Utf8(entries) + "\"");
        std::string word;
        int result = 0;
        if (TakeAnswer(line, word) && word != "cancel") {
            // An answer was taken but gave no usable file, for example "anchor top" with no file
            // name before it. The result is the same -50 that the plain file dialog gives for a
            // name it cannot spell.
            if (chosen.empty()) {
                result = -50;
            } else {
                request.fileName = chosen;
                result = 1;
                // An anchor answer is used up only when it directly follows the file name. Any
                // other answer stays in front for the next prompt. The 7 below is the length of
                // "anchor " with its blank.
                if (!answers.empty() && answers.front().rfind("anchor ", 0) == 0) {
                    const std::string name = platform::Cp1252FromUtf8(answers.front().substr(7));
                    Print(answers.front());
                    answers.pop_front();
                    // The loop runs to the end, so of two equal entries the later one is picked. A
                    // name that is not in the list keeps -1, which skips the choice and prints
                    // "not listed"; the dialog is still accepted.
                    int at = -1;
                    for (int i = 0; list >= 0 && i < panel.ComboCount(list); ++i)
                        if (panel.ComboEntry(list, i) == name) at = i;
                    if (at < 0 || !panel.UserChooseCombo(list, at)) Print("anchor " + Utf8(name) + " not listed");
                }
                // Comes last, after the file name is in the request and the anchor is chosen, so
                // that the panel's handler finds both in place. A cancelled or refused dialog does
                // not get this call.
                request.panel->OnFileOk();
            }
        }
        // Reached on each path after a successful Create, whether the dialog was accepted, refused
        // or cancelled.
        panel.Destroy();
        return result;
    }

    // Works in UTF-8 on both sides, unlike ChooseFile: the working folder is converted before it
    // is compared with the start folder, and the chosen folder goes back without conversion to
    // Windows-1252. On a cancel `folder` is left as it was.
    int ChooseFolder(const std::string& start, std::string& folder) override {
        std::string shown = start;
        const std::string here = Utf8(WorkingFolder());
        if (!here.empty() && shown.compare(0, here.size(), here) == 0) shown = "./" + shown.substr(here.size());
        std::string word;
        if (!TakeAnswer("folderdialog start \"" + shown + "\" -> ", word) || word == "cancel") return 0;
        folder = fs::absolute(word).string();
        return 1;
    }

    void Beep() override { std::cout << "beep\n"; }

    // The FTP window's dialogs: `download "TITLE" -> replace|skip FOLDER`,
    // `upload -> PATH|PATH`, `input "TITLE" "PROMPT" "TEXT" -> ANSWER`.
    int AnswerDownloadDialog(const std::string& title, std::string& folder, int& mode) override {
        std::string word;
        if (!TakeAnswer("download \"" + Utf8(title) + "\" -> ", word) || word == "cancel") return 0;
        // The split is at the first blank, so the folder may contain blanks: "skip my files" gives
        // the skip mode and "my files" under the current folder. A first word other than "skip"
        // means replace. An answer without a blank names no folder and counts as a cancel.
        const std::size_t blank = word.find(' ');
        if (blank == std::string::npos) return 0;
        mode = word.substr(0, blank) == "skip" ? platform::kFtpSkipExisting : platform::kFtpReplace;
        folder = fs::absolute(word.substr(blank + 1)).lexically_normal().string();
        // Normalising keeps a slash at the end, so "out/" would come back as ".../out/". It is cut
        // off here, except for the root folder, which is nothing but that slash.
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return 1;
    }
    // Splits the answer at each "|" and drops empty pieces, so "a||b" gives two paths. When no bar
    // is left, the piece runs to the end of the text and the next start lies past it, which ends
    // the loop. An answer made up of bars alone gives no paths and counts as a cancel.
    int AnswerUploadDialog(std::vector<std::string>& paths) override {
        std::string word;
        if (!TakeAnswer("upload -> ", word) || word == "cancel") return 0;
        paths.clear();
        std::size_t start = 0;
        while (start <= word.size()) {
            const std::size_t bar = std::min(word.find('|', start), word.size());
            if (bar > start) paths.push_back(fs::absolute(word.substr(start, bar - start)).lexically_normal().string());
            start = bar + 1;
        }
        return paths.empty() ? 0 : 1;
    }
    int AnswerLineInput(const std::string& title, const std::string& prompt, std::string& text) override {
        std::string word;
        if (!TakeAnswer("input \"" + Utf8(title) + "\" \"" + Utf8(prompt) + "\" \"" + Utf8(text) + "\" -> ", word) ||
            word == "cancel")
            return 0;
        // The `answer` verb refuses an empty line, so a script writes two quote characters to
        // enter an empty text. Any other answer is passed on as it stands, quotes included.
        text = platform::Cp1252FromUtf8(word == "\"\"" ? std::string() : word);
        return 1;
    }
    // The working folder as "./" in the URL, as paths show.
    void OpenUrl(const std::string& url) override {
        const std::string here = QUrl::fromLocalFile(QString::fromStdString(fs::current_path().string()))
                                     .toString(QUrl::FullyEncoded)
                                     .toStdString();
        std::string shown = url;
        if (shown.compare(0, here.size(), here) == 0 && shown.size() > here.size() && shown[here.size()] == '/')
            shown = "file:./" + shown.substr(here.size() + 1);
        Print("browser " + shown);
    }
};

// A context menu prints its items and takes the next queued answer (an
// item's text, as a menu path names it), else it is cancelled.
class ScriptPopups : public platform::PopupMenuHook {
public:
    // Keeps a reference to the prompts' queue rather than a copy, so a menu choice and the box it
    // leads to can be answered by two lines in that order.
    explicit ScriptPopups(std::deque<std::string>& answers) : answers_(answers) {}
    int ChooseItem(std::uint32_t menuId, const std::vector<platform::PopupItem>& items) override;

private:
    std::deque<std::string>& answers_;
};

// Set by the `memory` verb and read back through ScriptMemory, which has the plain function form
// that SetMemoryGauge takes. main removes the gauge again at the end.
std::uint32_t gMemoryGauge = 0;
std::uint32_t ScriptMemory() { return gMemoryGauge; }

// An unknown name returns false and leaves `call` as it was. The match is exact, capitals
// included.
bool FileCallOf(const std::string& name, FileCall& call) {
    static const std::pair<const char*, FileCall> kCalls[] = {
        {"open", FileCall::Open},         {"read", FileCall::Read},     {"write", FileCall::Write},
        {"truncate", FileCall::Truncate}, {"sync", FileCall::Sync},     {"rename", FileCall::Rename},
        {"unlink", FileCall::Unlink},     {"stat", FileCall::Stat},
    };
    for (const auto& [text, value] : kCalls)
        if (name == text) {
            call = value;
            return true;
        }
    return false;
}

// Takes one of the listed names, "short" for a transfer that stops early, or a positive decimal
// number: "28" gives 28, while "0", "-3" and "28x" are refused. A refused number may already have
// been written to `error`, so callers must not use it after a false.
bool ErrnoOf(const std::string& name, int& error) {
    static const std::pair<const char*, int> kErrors[] = {
        {"EACCES", EACCES}, {"EPERM", EPERM},   {"ENOENT", ENOENT}, {"EIO", EIO},     {"ENOSPC", ENOSPC},
        {"EMFILE", EMFILE}, {"ENOMEM", ENOMEM}, {"EISDIR", EISDIR}, {"EROFS", EROFS}, {"short", kShortTransfer},
    };
    for (const auto& [text, value] : kErrors)
        if (name == text) {
            error = value;
            return true;
        }
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), error);
    return ec == std::errc() && end == name.data() + name.size() && error > 0;
}

// Splits at blanks and drops the empty pieces, so "a  b " gives "a" and "b". A tab is not a
// separator and stays inside its word.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t blank = text.find(' ', start);
        const std::size_t end = blank == std::string::npos ? text.size() : blank;
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

const char* SideName(platform::BarSide side) {
    switch (side) {
        case platform::BarSide::Top: return "top";
        case platform::BarSide::Bottom: return "bottom";
        case platform::BarSide::Left: return "left";
        case platform::BarSide::Right: return "right";
        default: return "floating";
    }
}

// The bars by side, row and place; their items below each.
void DumpToolbar(platform::MainWindow& main) {
    // The states are refreshed first, since the loop reads them from the bars and would otherwise
    // print those of an earlier moment.
    main.UpdateButtons();
    for (std::uint32_t id : main.BarsInOrder()) {
        platform::BarPlace place;
        const platform::ControlBar* bar = main.FindControlBar(id);
        // A bar that cannot be found or has no place is passed over without a line.
        if (!bar || !main.PlaceOfBar(id, place)) continue;
        std::cout << "bar " << id << " area " << SideName(place.side) << " row " << place.row << " index "
                  << place.index << " visible " << (bar->IsVisible() ? 1 : 0) << '\n';
        for (std::uint32_t item : bar->Items()) {
            // In a bar's item list the id 0 stands for a separator.
            if (item == 0) {
                std::cout << "  separator\n";
                continue;
            }
            // The zoom list sits among the image tools bar's items but is no button, so it must be
            // caught before the button branch. If the list does not exist, its item falls through
            // and prints as a button.
            if (platform::BarComboBox* zoom = GetZoomCombo(); zoom && item == kZoomComboId && id == kImageToolsBar) {
                // A negative index means that nothing is selected; the text is then printed as
                // empty quotes.
                const int at = zoom->Selected();
                std::cout << "  combo " << item << (zoom->IsEnabled() ? " enabled" : " disabled") << " \""
                          << (at < 0 ? std::string() : Utf8(zoom->EntryText(at))) << "\"\n";
                continue;
            }
            bool enabled = false, checked = false;
            static_cast<void>(bar->ButtonState(item, enabled, checked));  // every listed item is a button
            std::cout << "  button " << item << (enabled ? " enabled" : " disabled") << (checked ? " checked" : "")
                      << '\n';
        }
    }
    // The Format/Style bar's style list and the Link to bar's field.
    if (platform::BarComboBox* list = GetStyleList()) {
        const int at = list->Selected();
        std::cout << "stylelist \"" << (at < 0 ? std::string() : Utf8(list->EntryText(at))) << "\" "
                  << (list->IsEnabled() ? "enabled" : "disabled") << '\n';
    }
    if (cToolbarEdit* field = GetLinkBarField())
        std::cout << "linkfield \"" << Utf8(field->Text()) << "\" " << (field->IsEnabled() ? "enabled" : "disabled")
                  << '\n';
    // The Format/Style bar's text colour popup.
    ColorRef color = 0;
    if (TextColorPopup().GetColor(color)) std::cout << "textcolor " << scriptcommands::Hex(color & 0xFFFFFF) << '\n';
    else std::cout << "textcolor default\n";
}

// A path inside the working folder as "./REST"; an empty one as "-".
std::string ShownPath(const std::string& cp1252) {
    // The prefix test is done in Windows-1252, before the conversion, because the working folder
    // comes in that form. This function is also handed to the frame and download helpers so that
    // their paths print alike.
    if (cp1252.empty()) return "-";
    const std::string here = WorkingFolder();
    if (!here.empty() && cp1252.compare(0, here.size(), here) == 0) return Utf8("./" + cp1252.substr(here.size()));
    return Utf8(cp1252);
}

// A title that names a folder inside the working folder shows it as "./REST".
std::string ShownTitle(const std::string& cp1252) {
    // The folder may stand anywhere in the title, and its first occurrence is replaced: with the
    // folder "/w/", "Site - /w/a" becomes "Site - ./a". An empty folder must be ruled out, because
    // find would report a match at 0.
    const std::string here = WorkingFolder();
    const std::size_t at = here.empty() ? std::string::npos : cp1252.find(here);
    if (at == std::string::npos) return Utf8(cp1252);
    return Utf8(cp1252.substr(0, at) + "./" + cp1252.substr(at + here.size()));
}

// Page files are printed by number instead of address, so the output stays the same from run to
// run. Documents come first and give the files their numbers as they are met; the second loop then
// prints one row a file. Two documents that name the same number share one page file.
void DumpDocuments() {
    std::vector<cPageFile*> files;
    // Returns the file's place counted from 1, adding it when it is new. The list is searched from
    // the front, so a file keeps the number it got first.
    auto number = [&files](cPageFile* file) {
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i] == file) return i + 1;
        files.push_back(file);
        return files.size();
    };
    cDocumentIterator documents;
    int index = 0;
    while (PCommonDoc* document = documents.Next()) {
        auto* html = dynamic_cast<PHtmlDoc*>(document);
        cPageFile* own = html ? html->PageFile() : nullptr;
        std::string file = "-";
        if (own) file = std::to_string(number(own));
        // The views' files are all numbered, even when the document has its own file, so that a
        // file held just by a view still gets its row below. The document line names its own file,
        // or else the first one found in its views.
        for (PCommonView* each : document->Views())
            if (auto* view = dynamic_cast<PPageView*>(each); view && view->PageFile()) {
                const std::size_t n = number(view->PageFile());
                if (!own && file == "-") file = std::to_string(n);
            }
        std::cout << "document " << ++index << " kind " << document->GetKind() << " name \""
                  << Utf8(document->GetTitle()) << "\" path " << ShownPath(document->GetPathName()) << " modified "
                  << (document->IsModified() ? 1 : 0) << " file " << file << '\n';
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        cPageFile* f = files[i];
        std::cout << "file " << i + 1 << " path " << ShownPath(f->GetPath()) << " refs " << f->RefCount()
                  << " views " << f->ViewCount() << " source " << (f->SourceView() ? 1 : 0) << " temporary "
                  << (f->DeletesOnDestroy() ? 1 : 0) << '\n';
    }
}

// A menu text as a path matches it: no "&", no tab part, any case.
std::string PathText(const QString& text) {
    // "&Save\tCtrl+S" becomes "save". The part from the first tab on is the shortcut and is cut
    // off, and lower case on both sides makes the match ignore capitals.
    QString t = text.section('\t', 0, 0);
    t.remove('&');
    return t.toLower().toStdString();
}

// Returns the index of the first item whose text matches, or -1 for a cancelled menu. With an
// empty queue the menu is cancelled without setting the prompts' `unanswered`. A queued answer is
// removed before the search, so one that matches nothing is used up all the same.
int ScriptPopups::ChooseItem(std::uint32_t menuId, const std::vector<platform::PopupItem>& items) {
    std::cout << "popup " << menuId << ' ';
    for (std::size_t i = 0; i < items.size(); ++i) std::cout << (i ? "|" : "") << Utf8(items[i].text);
    std::cout << '\n';
    if (answers_.empty()) return -1;
    // Lowered through QString, as PathText does, so that letters outside ASCII compare alike on
    // both sides.
    const std::string answer = QString::fromStdString(answers_.front()).toLower().toStdString();
    answers_.pop_front();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (PathText(QString::fromStdString(Utf8(items[i].text))) == answer) return static_cast<int>(i);
    return -1;
}

// A tab as \t; the working folder (a recent file's path) as "./".
std::string Escaped(const QString& text) {
    // The text goes to Windows-1252 because ShownTitle expects that, and comes back as UTF-8.
    // Looking at single bytes is fine here, since a tab byte does not occur inside a longer UTF-8
    // character.
    std::string out;
    for (char c : ShownTitle(platform::Cp1252FromUtf8(text.toStdString()))) {
        if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Prints the menu as a tree, two blanks a level, going down into a submenu right after its own
// line. The order of the tests matters: separators, submenus and colour grids are told apart
// first, and what remains is printed as a command.
void DumpMenu(QMenu* menu, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            std::cout << indent << "separator\n";
        } else if (action->menu()) {
            std::cout << indent << "popup " << Escaped(action->text()) << '\n';
            DumpMenu(action->menu(), depth + 1);
        } else if (action->property("quilletGridCells").isValid()) {
            // The palette menu's colour cells.
            std::cout << indent << "grid " << action->property("quilletGridCells").toInt() << '\n';
        } else {
            // The command id is kept as a property of the action. An action without it prints as
            // 0.
            std::cout << indent << "item " << action->property("quilletCommand").toUInt() << ' '
                      << (action->isEnabled() ? "enabled " : "disabled ")
                      << (action->isCheckable() && action->isChecked() ? "checked " : "")
                      << Escaped(action->text()) << '\n';
        }
    }
}

// Walks one level for each part of the path. The last part must be a plain item and the parts
// before it submenus. If a submenu matches but the rest is not found in it, the search goes on
// with its neighbours. `at` must be inside the path, and `id` is left alone when nothing is found.
bool FindCommand(QMenu* menu, const std::vector<std::string>& path, std::size_t at,
                 std::uint32_t& id) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || PathText(action->text()) != path[at]) continue;
        if (at + 1 == path.size() && !action->menu()) {
            id = action->property("quilletCommand").toUInt();
            return true;
        }
        if (at + 1 < path.size() && action->menu() && FindCommand(action->menu(), path, at + 1, id))
            return true;
    }
    return false;
}

// Any value other than the two named states prints as "normal". The words are the same as the
// `window place` verb reads.
const char* StateName(int state) {
    return state == platform::kShowMinimized   ? "minimized"
           : state == platform::kShowMaximized ? "maximized"
                                               : "normal";
}

// The order is left, top, right, bottom, the same as `window place` takes, so a printed rectangle
// can be pasted into a script.
std::string RectText(const platform::WindowRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A key as the window system gives it: the key code, its text, modifiers.
struct ScriptKey {
    int key = 0;
    QString text;
    // Characters from `type` leave this empty, even capitals: "A" is sent as Key_A with the text
    // "A" and no Shift. Modifiers come from the `key` verb's prefixes.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Small and capital letters give the same code: "c" is raised to "C", two places after "A", so the
// result is Key_A + 2, which is Key_C. Punctuation and other letters give Key_unknown; for those
// the event's text carries the character.
int KeyOfCharacter(QChar c) {
    const QChar upper = c.toUpper();
    if (upper >= 'A' && upper <= 'Z') return Qt::Key_A + (upper.unicode() - 'A');
    if (c >= '0' && c <= '9') return Qt::Key_0 + (c.unicode() - '0');
    if (c == ' ') return Qt::Key_Space;
    return Qt::Key_unknown;
}

// type TEXT: one key a character; \t Tab, \r Return, \b Backspace, \\ a
// backslash. False for a lone backslash or another escape.
bool ParseTyped(const std::string& rest, std::vector<ScriptKey>& keys) {
    // The text is walked in UTF-16 units, so a character outside the basic plane would be sent as
    // two keys.
    const QString text = QString::fromUtf8(rest.c_str());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != '\\') {
            keys.push_back({KeyOfCharacter(c), QString(c)});
            continue;
        }
        // Steps on to the letter after the backslash, so that the loop's own step does not send it
        // as a key of its own. A backslash at the end has nothing after it and makes the line bad.
        if (++i >= text.size()) return false;
        switch (text[i].unicode()) {
        case 't': keys.push_back({Qt::Key_Tab, "\t"}); break;
        case 'r': keys.push_back({Qt::Key_Return, "\r"}); break;
        case 'b': keys.push_back({Qt::Key_Backspace, "\b"}); break;
        case '\\': keys.push_back({Qt::Key_Backslash, "\\"}); break;
        default: return false;
        }
    }
    return !keys.empty();
}

// key [shift+][control+][alt+]NAME
bool ParseKey(std::string rest, ScriptKey& key) {
    // Each prefix is looked for once, in this order, at the front of what is left.
    // "shift+control+Left" works; in "control+shift+Left" the shift is still there when the loop
    // ends, no name matches, and the line is refused. The length test keeps a prefix from being
    // removed when no key name follows it.
    const std::pair<const char*, Qt::KeyboardModifier> prefixes[] = {
        {"shift+", Qt::ShiftModifier}, {"control+", Qt::ControlModifier}, {"alt+", Qt::AltModifier}};
    for (const auto& [prefix, modifier] : prefixes) {
        const std::string p(prefix);
        if (rest.size() > p.size() && rest.compare(0, p.size(), p) == 0) {
            key.modifiers |= modifier;
            rest = rest.substr(p.size());
        }
    }
    // The text is what a key event carries along with its code. The moving keys have none, so a
    // widget that inserts event text gets nothing from them.
    const struct {
        const char* name;
        int key;
        const char* text;
    } names[] = {
        {"Return", Qt::Key_Return, "\r"}, {"Enter", Qt::Key_Enter, "\r"},   {"Tab", Qt::Key_Tab, "\t"},
        {"Backspace", Qt::Key_Backspace, "\b"}, {"Delete", Qt::Key_Delete, ""}, {"Escape", Qt::Key_Escape, "\x1b"},
        {"Clear", Qt::Key_Clear, ""},      {"Left", Qt::Key_Left, ""},        {"Right", Qt::Key_Right, ""},
        {"Up", Qt::Key_Up, ""},            {"Down", Qt::Key_Down, ""},        {"Home", Qt::Key_Home, ""},
        {"End", Qt::Key_End, ""},          {"PageUp", Qt::Key_PageUp, ""},    {"PageDown", Qt::Key_PageDown, ""},
        {"Space", Qt::Key_Space, " "},     {"Pause", Qt::Key_Pause, ""},
    };
    for (const auto& n : names)
        if (rest == n.name) {
            key.key = n.key;
            key.text = QString::fromLatin1(n.text);
            // Shift+Tab comes from the window system as its own key.
            if (key.key == Qt::Key_Tab && (key.modifiers & Qt::ShiftModifier)) key.key = Qt::Key_Backtab;
            return true;
        }
    // What is no name must be a single character: "control+s" gives Key_S with the text "s" and
    // the Control modifier. An empty or longer rest is a bad line.
    const QString one = QString::fromUtf8(rest.c_str());
    if (one.size() != 1) return false;
    key.key = KeyOfCharacter(one[0]);
    key.text = one;
    return true;
}

// Carries out one script line at a time. Line picks the verb and, when it was good, runs Settle
// before it returns, so the next line meets a program that has finished reacting. The private
// methods do the verbs that send keys and mouse events or change windows. Both references are
// borrowed from main.
class Runner {
public:
    Runner(cHtmlApp& app, ScriptPrompts& prompts) : app_(app), prompts_(prompts) {}

    // After each line: one tick, events until idle, the idle pass.
    void Settle(int ticks) {
        // main has switched the clock to manual, so the periodic timer is fired from here. The
        // main window is fetched anew for each tick, because an earlier one may have closed it.
        // With 0 ticks the events and the idle pass still run.
        for (int i = 0; i < ticks; ++i) {
            if (platform::MainWindow* main = app_.GetMainWindow()) main->FireTimer(kPeriodicTimer);
        }
        // Events are delivered first, and once more for those that the posted ones bring about.
        // Reap and the idle pass come after, so they work on the state that the events have left.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        app_.Reap();
        app_.IdlePass();
    }

    // False for a bad line.
    bool Line(const std::string& verb, const std::string& rest) {
        // May be null, so the verbs that need the window test it themselves and give a bad line
        // without it.
        platform::MainWindow* main = app_.GetMainWindow();
        int ticks = 1;
        bool framesVerb = false;
        bool thumbnailVerb = false;
        // These two helpers see each line before the chain below. The flag they fill says whether
        // the verb was theirs, the result whether the line was good. The frames helper is not
        // asked when the first one has claimed the verb.
        const bool thumbnailOk = script_thumbnail::Verb(app_, verb, rest, thumbnailVerb);
        const bool framesOk = thumbnailVerb || script_frames::Verb(app_, verb, rest, ShownPath, framesVerb);
        if (thumbnailVerb) {
            if (!thumbnailOk) return false;
        } else if (framesVerb) {
            if (!framesOk) return false;
        } else if (verb == "command") {
            if (!main || rest.empty()) return false;
            // The command is named by number or by menu path. The whole text must be digits to
            // count as a number; "file/save" fails that test and is split at the slashes instead.
            std::uint32_t id = 0;
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
            if (ec != std::errc() || end != rest.data() + rest.size()) {
                std::vector<std::string> path;
                std::size_t start = 0;
                while (true) {
                    // For the last part `slash` is npos, and the length taken from it is larger
                    // than what remains, so substr takes everything to the end. The parts are
                    // lowered because FindCommand compares them with lowered menu texts.
                    const std::size_t slash = rest.find('/', start);
                    path.push_back(
                        QString::fromStdString(rest.substr(start, slash - start)).toLower().toStdString());
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                auto* bar = static_cast<QMainWindow*>(main->Widget())->menuBar();
                // Done before the search, so that the path is matched against the menus as they
                // stand now.
                main->UpdateMenuStates();
                bool found = false;
                for (QAction* action : bar->actions())
                    if (action->menu() && PathText(action->text()) == path[0] && path.size() > 1 &&
                        FindCommand(action->menu(), path, 1, id)) {
                        found = true;
                        break;
                    }
                if (!found) return false;
            }
            // A command that does not run is reported in the output and is no bad line; the script
            // goes on. `new`, `save` and `saveas` treat it the same way.
            if (!app_.RunCommand(id)) std::cout << "disabled " << id << '\n';
        } else if (verb == "new") {
            if (!rest.empty()) return false;
            if (!app_.RunCommand(57600)) std::cout << "disabled 57600\n";
        } else if (verb == "save") {
            if (!rest.empty()) return false;
            if (!app_.RunCommand(kFileSaveCommand)) std::cout << "disabled " << kFileSaveCommand << '\n';
        } else if (verb == "saveas") {
            if (rest.empty()) return false;
            // The name goes to the back of the queue, so answers still waiting there are taken
            // before it. If the command turns out to be disabled, the name stays queued and shows
            // up at the end as unused.
            prompts_.answers.push_back(rest);
            if (!app_.RunCommand(kFileSaveAsCommand)) std::cout << "disabled " << kFileSaveAsCommand << '\n';
        } else if (verb == "open") {
            if (rest.empty()) return false;
            // The name as the command line gives it.
            platform::Guarded([&] {
                std::string path;
                if (const ResultCode code = cHtmlApp::PathFromCommandLine(rest, path); code != kNoErr)
                    ReportError(code);
                else
                    static_cast<void>(app_.OpenDocumentFile(path.c_str()));
            });
        } else if (verb == "memory") {
            std::uint32_t bytes = 0;
            // The number must fill the whole text and fit 32 bits. 4294967296 is one too many and
            // makes the line bad.
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), bytes);
            if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return false;
            // The value is stored before the gauge is installed, so the first reading already
            // gives the new number.
            gMemoryGauge = bytes;
            SetMemoryGauge(ScriptMemory);
        } else if (verb == "fault") {
            const std::vector<std::string> words = Words(rest);
            if (words.size() == 1 && words[0] == "clear") {
                ClearFileFaults();
            } else {
                FileCall call{};
                // The form is `fault CALL ERROR [SKIP [COUNT]]`. "fault write ENOSPC" gives skip 0
                // and count 1, "fault write ENOSPC 2 -1" gives skip 2 and count -1. A count of 0
                // is refused, and -1 is the one negative count let through.
                int error = 0, skip = 0, count = 1;
                if (words.size() < 2 || words.size() > 4 || !FileCallOf(words[0], call) || !ErrnoOf(words[1], error))
                    return false;
                auto number = [](const std::string& w, int& out) {
                    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
                    return ec == std::errc() && end == w.data() + w.size();
                };
                if (words.size() > 2 && (!number(words[2], skip) || skip < 0)) return false;
                if (words.size() > 3 && (!number(words[3], count) || count < -1 || count == 0)) return false;
                SetFileFault(call, error, skip, count);
            }
        } else if (verb == "ftpd") {
            // The mask learns the host after the server has started, since Host is asked of the
            // running server. Later lines can then write $FTP for that host; main puts it in.
            if (!g_ftpd || !g_ftpd->Start(g_home, rest)) return false;
            if (g_hostMask) g_hostMask->host = g_ftpd->Host();
        } else if (verb == "secret") {
            // The name ends at the first blank, so the secret itself may contain blanks. It is
            // written straight into the store the program uses, in place of an earlier one with
            // the same name.
            const std::size_t blank = rest.find(' ');
            if (!g_secrets || blank == std::string::npos) return false;
            g_secrets->secrets[rest.substr(0, blank)] = rest.substr(blank + 1);
        } else if (verb == "ftp") {
            // The helper gets a way to settle the program without a tick, so it can let events run
            // in the middle of its own work.
            if (!scriptftp::FtpVerb(rest, std::cout, [this] { Settle(0); }, g_home)) return false;
        } else if (verb == "answer") {
            if (rest.empty()) return false;
            prompts_.answers.push_back(rest);
        } else if (verb == "paneframe") {
            // Returns at once, so a good line skips the tick and the settling that the other verbs
            // end with.
            return scriptpanes::MoveFrame(rest);
        } else if (verb == "wait") {
            // The real clock: timers that do not follow the script's ticks.
            int ms = 0;
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
            if (ec != std::errc() || end != rest.data() + rest.size() || ms < 0) return false;
            // Events are handled while the time passes, in slices of up to 10 ms, so that real
            // timers can fire. A plain sleep would hold them back. The usual one tick follows
            // afterwards.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else if (verb == "console") {
            // Applet output, as the applet runtime would hand it over.
            const std::string text = scriptdialogs::Unescape(rest);
            JavaOutputToConsole(text.data(), static_cast<std::int32_t>(text.size()));
        } else if (verb == "tick") {
            if (!rest.empty()) {
                // "tick 5" makes the Settle at the end fire the timer five times. Without a number
                // the count stays at 1, as for other verbs.
                auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ticks);
                if (ec != std::errc() || end != rest.data() + rest.size() || ticks < 1) return false;
            }
        } else if (verb == "dump") {
            // Fixed names are compared one by one. Those left over are offered to the link and
            // page helpers, which say whether the name is theirs, and a name that nobody knows is
            // a bad line.
            if (rest == "services") {
                for (const std::string& line : ServiceLog()) std::cout << line << '\n';
            } else if (rest == "toolbar") {
                if (!main) return false;
                DumpToolbar(*main);
            } else if (rest == "documents") {
                DumpDocuments();
            } else if (rest == "image") {  // image windows
                script_image::Dump(std::cout);
            } else if (rest == "hotspots") {
                script_image::DumpHotspots(std::cout);
            } else if (rest == "panes") {
                scriptpanes::Dump(std::cout);
            } else if (rest == "ftp") {
                scriptftp::DumpFtp(std::cout);
            } else if (rest == "site") {
                script_site::DumpSite(Utf8(WorkingFolder()));
            } else if (rest == "prompts") {
                // The lines are moved out, and the clear then gives the member a known empty
                // state, which a move alone does not promise. They are written directly and not
                // through Print, which would record them again for the next dump.
                const std::vector<std::string> lines = std::move(prompts_.shown);
                prompts_.shown.clear();
                for (const std::string& line : lines) std::cout << line << '\n';
            } else if (rest == "preferences") {
                if (cPreferences* prefs = app_.Preferences())
                    for (const std::string& line : prefs->DumpLines()) std::cout << Utf8(line) << '\n';
            } else if (rest == "menus") {
                if (!main) return false;
                // Brings the enabled and checked states up to date before they are read, as the
                // `command` verb does.
                main->UpdateMenuStates();
                std::cout << "menubar " << main->MenuId() << '\n';
                auto* bar = static_cast<QMainWindow*>(main->Widget())->menuBar();
                for (QAction* action : bar->actions()) {
                    if (!action->menu()) continue;
                    std::cout << "popup " << Escaped(action->text()) << '\n';
                    DumpMenu(action->menu(), 1);
                }
            } else if (rest == "windows") {
                if (!main) return false;
                std::cout << "main " << StateName(main->GetShowState()) << ' '
                          << RectText(main->FrameRect()) << ' ' << Utf8(main->Title()) << '\n';
                if (const platform::SplashWindow* splash = cSplashWnd::Current(); splash && splash->IsShown())
                    std::cout << "splash " << RectText(splash->ScreenRect()) << '\n';
                for (platform::ChildWindow* child : main->Children())
                    std::cout << "child " << (child->ClassGuid().empty() ? "-" : child->ClassGuid())
                              << ' ' << (child->IsShown() ? StateName(child->GetShowState()) : "hidden") << ' '
                              << RectText(child->NormalRect()) << ' '
                              << (child->IsActive() ? "active" : "-") << ' ' << ShownTitle(child->Title())
                              << '\n';
            } else if (rest == "undo") {
                if (!main) return false;
                auto* frame = dynamic_cast<PCommonWindow*>(main->ActiveChild());
                if (!frame) {
                    std::cout << "no page window\n";
                } else {
                    for (const std::string& line : DumpUndo(*frame, UndoMenuText(*main))) std::cout << line << '\n';
                }
            } else if (rest == "workspace") {
                if (!app_.MainFrame()) return false;
                DumpWorkspaceFile(app_.MainFrame()->WorkspacePath());
            } else if (rest == "view") {
                // Null for a window whose view shows no text, such as an image window. That prints
                // "no view" and is not a bad line.
                auto* view = dynamic_cast<cTextView*>(ActiveFrameView());
                if (!view) std::cout << "no view\n";
                else
                    for (const std::string& line : viewdump::Lines(*view)) {
                        // Paths as the other dumps show them: from the working folder.
                        const bool path = line.rfind("file /", 0) == 0;
                        // Cutting five characters removes "file " and keeps the slash that starts
                        // the path. The path is turned into Windows-1252 because ShownPath expects
                        // it in that form.
                        std::cout << (path ? "file " + ShownPath(platform::Cp1252FromUtf8(line.substr(5))) : line)
                                  << '\n';
                    }
            } else if (rest == "find") {
                // Find and replace.
                scriptfind::Dump(std::cout);
            } else if (rest == "context") {
                auto* view = dynamic_cast<cTextView*>(ActiveFrameView());
                if (!view || !view->Engine()) std::cout << "no view\n";
                else std::cout << findcontext::Context(*view) << '\n';
            } else if (rest == "commands" || rest.rfind("commands ", 0) == 0) {
                // Page commands: the states menus and bars ask for.
                if (!scriptcommands::DumpCommands(rest.size() > 9 ? rest.substr(9) : std::string())) return false;
            } else if (rest == "engine") {
                auto* view = dynamic_cast<cTextView*>(ActiveFrameView());
                if (!view || !view->Engine()) {
                    std::cout << "no view\n";
                } else {
                    // Through std::cout, so that what filters it (the test
                    // server's address) sees the engine's lines too.
                    char* captured = nullptr;
                    // open_memstream fills both variables when the stream is flushed or closed, so
                    // they must not be read before that.
                    std::size_t size = 0;
                    FILE* memory = open_memstream(&captured, &size);
                    FILE* console = stdout;
                    // The dump writes to the C output, which is swapped for the memory stream
                    // while it runs. If the stream could not be opened, stdout is left alone and
                    // the dump goes to the console as usual.
                    if (memory) stdout = memory;
                    probe::DumpEngine(*view->Engine());
                    // The flush must come before the old stream is put back, or text still in the
                    // buffer would not be in memory yet.
                    std::fflush(stdout);
                    stdout = console;
                    if (memory) {
                        // Closing makes the text and its length final, so they are used after it.
                        // The buffer then belongs to the caller and has to be freed.
                        std::fclose(memory);
                        std::cout.write(captured, static_cast<std::streamsize>(size));
                        std::free(captured);
                    }
                    const cTextRange& r = view->Engine()->Selection().Range();
                    std::cout << "selection " << r.start.offset << ' ' << r.end.offset << '\n';
                }
            } else if (script_links::Dump(rest)) {
                // links, anchors, views
            } else if (script_page::Dump(rest)) {
                // page
            } else if (rest == "source") {
                script_source::DumpSource(dynamic_cast<PPageView*>(ActiveFrameView()));
            } else if (rest == "status") {
                if (!main) return false;
                platform::StatusBar* status = main->GetStatusBar();
                if (!status || !status->IsVisible()) {
                    std::cout << "status hidden\n";
                } else {
                    for (std::uint32_t pane : status->Panes()) {
                        const std::string text = status->PaneText(pane);
                        std::cout << "pane " << pane << (text.empty() ? "" : " ") << Utf8(text)
                                  << '\n';
                    }
                }
            } else {
                return false;
            }
        } else if (verb == "findsettings") {
            // Find and replace.
            if (!scriptfind::Settings(rest)) return false;
        } else if (verb == "type" || verb == "key") {
            // Both verbs end up as a list of keys that PostKeys queues together; `key` gives a
            // list of one. A line that does not parse is refused before any key is sent.
            std::vector<ScriptKey> keys;
            if (verb == "type") {
                if (!ParseTyped(rest, keys)) return false;
            } else {
                ScriptKey key;
                if (!ParseKey(rest, key)) return false;
                keys.push_back(key);
            }
            if (!main) return false;
            PostKeys(*main, keys);
        } else if (verb == "presses") {
            // The polygon tool's presses (image windows).
            if (!script_image::Presses(rest, std::cout)) return false;
        } else if (bool handled = false; script_drag::Verb(main, verb, rest, handled) && handled) {
            // drag (on a page view), dragin, dragout, xdrag
        } else if (verb == "dragin" || verb == "dragout" || verb == "xdrag") {
            // script_drag handles these three verbs itself, so arriving here means that it has
            // turned the line down.
            return false;
        } else if (verb == "click" || verb == "drag" || verb == "scroll" || verb == "resize") {
            // A `drag` that script_drag did not handle ends up here and is sent as plain mouse
            // events.
            if (!ViewVerb(verb, rest)) return false;
        } else if (verb == "activate") {
            if (!main || rest.empty()) return false;
            // The title must match in full, compared in UTF-8 as the script writes it. Of several
            // windows with that title, the last in the list is taken. A missing window is reported
            // and the script goes on.
            platform::ChildWindow* found = nullptr;
            for (platform::ChildWindow* child : main->Children())
                if (Utf8(child->Title()) == rest) found = child;
            if (found) found->Activate();
            else std::cout << "no window\n";
        } else if (verb == "stylelist") {  // an entry chosen as the arrow keys choose it
            platform::BarComboBox* list = GetStyleList();
            if (!list) return false;
            const int at = list->Find(platform::Cp1252FromUtf8(rest));
            if (at < 0) return false;
            list->Focus();
            list->Select(at);
        } else if (verb == "linkbar") {  // the Link to bar's field
            cToolbarEdit* field = GetLinkBarField();
            if (!field) return false;
            // The field gets the focus even when no text follows. While it has it, PostKeys sends
            // Return and Tab to this field, so a `key Return` after this line completes the entry.
            field->Focus(true);
            if (!rest.empty()) field->Field().TypeText(platform::Cp1252FromUtf8(rest));
        } else if (verb == "focus") {
            if (rest != "view" || !main) return false;
            auto* frame = dynamic_cast<PCommonWindow*>(main->ActiveChild());
            PCommonView* view = frame ? frame->GetActiveView() : nullptr;
            platform::WindowSurface* surface = view ? view->Surface() : nullptr;
            if (!surface) std::cout << "no view\n";
            else surface->TakeFocus();
        } else if (verb == "app") {
            if (rest != "focus" && rest != "blur") return false;
            app_.SimulateActivation(rest == "focus");
        } else if (verb == "print") {
            if (!script_print::PrintVerb(app_, rest)) return false;
        } else if (verb == "fail") {
            if (!script_source::FailVerb(rest)) return false;
        } else if (verb == "syntaxcolor") {
            if (!SyntaxColorVerb(rest)) return false;
        } else if (verb == "site") {
            if (!script_site::SiteVerb(rest)) return false;
        } else if (verb == "window") {
            if (!main || !WindowVerb(*main, rest)) return false;
        } else if (verb == "workspace") {
            if (rest != "save" || !app_.MainFrame()) return false;
            app_.MainFrame()->SaveWorkspace();
        } else if (verb == "screenshot" && rest.size() > 5 && rest.compare(rest.size() - 5, 5, " pane") == 0) {
            // This branch must stand before the plain `screenshot`, which would take "a.png pane"
            // whole as a file name. The five characters cut off are the blank and the word "pane".
            if (!scriptpanes::ScreenshotPane(rest.substr(0, rest.size() - 5))) return false;
        } else if (verb == "screenshot") {
            if (!main || rest.empty()) return false;
            // The window draws itself into the image, so this works on the offscreen platform as
            // well. The format is PNG whatever ending the name has.
            const QImage shot = static_cast<QWidget*>(main->Widget())->grab().toImage();
            if (!shot.save(QString::fromStdString(rest), "PNG")) return false;
        } else if (bool bar = false; verb == "toolbar" || verb == "combo") {
            if (!script_image::BarVerb(main, verb, rest, std::cout, bar)) return false;
        } else if (bool handled = false; script_links::Verb(app_, verb, rest, handled) && handled) {
            // select, clickat, dragat, mirror, setlink
        } else if (verb == "incell" || verb == "cells") {
            bool handled = false;
            if (!script_tables::Verb(verb, Words(rest), handled)) return false;
        } else if (verb == "drop") {
            // drop X Y FILE...: the files, from the working folder, at a
            // point of the MDI area.
            const std::vector<std::string> words = Words(rest);
            int x = 0, y = 0;
            auto number = [](const std::string& w, int& out) {
                auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
                return ec == std::errc() && end == w.data() + w.size();
            };
            if (!main || words.size() < 3 || !number(words[0], x) || !number(words[1], y)) return false;
            std::vector<std::string> files;
            // The names are made absolute, so what the window gets does not depend on the current
            // folder.
            for (std::size_t i = 2; i < words.size(); ++i) files.push_back(fs::absolute(words[i]).lexically_normal().string());
            if (!main->DropFilesAt(x, y, files)) std::cout << "drop refused\n";
        } else if (verb == "endsession") {
            if (!main || !rest.empty()) return false;
            // A refusal is part of what scripts test, so it is printed and the script continues.
            // The same goes for `quit`; when the window does close, main notices that after the
            // line.
            if (!main->CommitData()) std::cout << "logout cancelled\n";
        } else if (verb == "quit") {
            if (!main || !rest.empty()) return false;
            if (!main->RequestClose()) std::cout << "quit refused\n";
        } else {
            return false;
        }
        // Refused lines have returned before this point, so a bad line leaves the program
        // unsettled and main stops the script.
        Settle(ticks);
        return true;
    }

private:
    // Every key is queued before any runs, as keys typed while the program
    // is busy: the window's own batching then sees them all. Each goes the
    // window system's way, the shortcut query first.
    void PostKeys(platform::MainWindow& main, const std::vector<ScriptKey>& keys) {
        // A focused link bar field takes the keys itself.
        if (cToolbarEdit* field = GetLinkBarField(); field && field->HasFocus()) {
            // Of the keys given, Return and Tab are delivered, directly and without queued events.
            // Text gets into the field through the `linkbar` verb.
            for (const ScriptKey& k : keys)
                if (k.key == Qt::Key_Return || k.key == Qt::Key_Tab)
                    static_cast<void>(field->Field().DeliverKey(k.key == Qt::Key_Return ? platform::BarTextField::Key::Return
                                                                                       : platform::BarTextField::Key::Tab));  // it has the focus
            return;
        }
        auto* frame = dynamic_cast<PCommonWindow*>(main.ActiveChild());
        auto* view = frame ? dynamic_cast<PPageView*>(frame->GetActiveView()) : nullptr;
        // A page view takes its keys in the window behind its port. The view, the port and the
        // cast can each come out empty, in which case the image view below is tried before giving
        // up.
        auto* window = view && view->Port() ? dynamic_cast<platform::WindowSurface*>(view->Port()->GetWindow()) : nullptr;
        // Image windows take keys too.
        if (!window && frame)
            if (auto* image = dynamic_cast<ImageView*>(frame->GetActiveView())) window = image->Surface();
        if (!window) {
            std::cout << "no page window\n";
            return;
        }
        auto* widget = static_cast<QWidget*>(window->Widget());
        // The events are just queued here and run when Line settles. postEvent takes over each
        // event and deletes it after delivery, so they must be made with new.
        for (const ScriptKey& k : keys) {
            QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::ShortcutOverride, k.key, k.modifiers, k.text));
            QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, k.key, k.modifiers, k.text));
            QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, k.key, k.modifiers, k.text));
        }
    }

    // The Undo item's text in the menu bar in force, for a disabled item.
    static std::string UndoMenuText(platform::MainWindow& main) {
        auto* bar = static_cast<QMainWindow*>(main.Widget())->menuBar();
        std::string found;
        // The lambda is held in a std::function so that it can call itself for submenus. If more
        // than one item has the undo command, the text of the last one is returned; with none the
        // result is empty.
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu()) walk(action->menu());
                else if (action->property("quilletCommand").toUInt() == kUndoCommand) found = platform::Cp1252FromUtf8(action->text().toStdString());
            }
        };
        for (QAction* action : bar->actions())
            if (action->menu()) walk(action->menu());
        return found;
    }

    // Numbers count as numbers up to the first word. After that they go with the words: "10 20
    // right 5" gives 10 and 20 in `out` and "right" and "5" in `words`, where `click` then refuses
    // the "5". Empty pieces are dropped and the result is true in all cases.
    static bool Numbers(const std::string& text, std::vector<int>& out, std::vector<std::string>& words) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string word = text.substr(at, end - at);
            int value = 0;
            auto [next, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
            if (!word.empty() && ec == std::errc() && next == word.data() + word.size() && words.empty())
                out.push_back(value);
            else if (!word.empty())
                words.push_back(word);
            at = end + 1;
        }
        return true;
    }

    // The event is handled before sendEvent returns, which is why it can live on the stack, unlike
    // the posted key events. `at` is in the canvas's own coordinates, and the global position is
    // worked out from it.
    static void SendMouse(QWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, QPointF(at), QPointF(canvas->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(canvas, &event);
    }

    // click X Y [right] [shift] [control] [alt], drag X1 Y1 X2 Y2,
    // scroll vertical|horizontal WHAT [N], resize W H: on the active view.
    bool ViewVerb(const std::string& verb, const std::string& rest) {
        std::vector<int> n;
        std::vector<std::string> words;
        Numbers(rest, n, words);
        auto* view = dynamic_cast<cTextView*>(ActiveFrameView());
        // Image windows take clicks too.
        PCommonView* clicked = view ? static_cast<PCommonView*>(view) : dynamic_cast<ImageView*>(ActiveFrameView());
        if (verb == "click") {
            // The form of the line is checked before the view, so a wrong line is bad even when no
            // view is there. A right line without a view prints "no view".
            if (n.size() != 2) return false;
            Qt::MouseButton button = Qt::LeftButton;
            Qt::KeyboardModifiers modifiers;
            for (const std::string& w : words) {
                if (w == "right") button = Qt::RightButton;
                else if (w == "shift") modifiers |= Qt::ShiftModifier;
                else if (w == "control") modifiers |= Qt::ControlModifier;
                else if (w == "alt") modifiers |= Qt::AltModifier;
                else return false;
            }
            if (!clicked || !clicked->Surface()) {
                std::cout << "no view\n";
                return true;
            }
            auto* canvas = static_cast<QWidget*>(clicked->Surface()->Widget());
            // `buttons` is the state after the event: the press includes its own button, and the
            // release below has none left down.
            SendMouse(canvas, QEvent::MouseButtonPress, QPoint(n[0], n[1]), button, button, modifiers);
            SendMouse(canvas, QEvent::MouseButtonRelease, QPoint(n[0], n[1]), button, Qt::NoButton, modifiers);
            return true;
        }
        if (verb == "drag") {
            // control: the keys held through the drag (a copying move).
            if (n.size() != 4 || words.size() > 1 || (words.size() == 1 && words[0] != "control")) return false;
            // The same modifiers go with all three events, since code that looks at them on the
            // release would otherwise not see the key as held.
            const Qt::KeyboardModifiers held = words.empty() ? Qt::NoModifier : Qt::ControlModifier;
            if (!clicked || !clicked->Surface()) {
                std::cout << "no view\n";
                return true;
            }
            auto* canvas = static_cast<QWidget*>(clicked->Surface()->Widget());
            SendMouse(canvas, QEvent::MouseButtonPress, QPoint(n[0], n[1]), Qt::LeftButton, Qt::LeftButton, held);
            // One move leads straight to the end point. Its `button` is none, because a move
            // changes no button, while `buttons` still shows the left one down.
            SendMouse(canvas, QEvent::MouseMove, QPoint(n[2], n[3]), Qt::NoButton, Qt::LeftButton, held);
            SendMouse(canvas, QEvent::MouseButtonRelease, QPoint(n[2], n[3]), Qt::LeftButton, Qt::NoButton, held);
            return true;
        }
        if (verb == "scroll") {
            // The numbers come after the words here: scroll vertical thumb N.
            std::vector<std::string> all;
            for (std::size_t at = 0; at < rest.size();) {
                const std::size_t end = std::min(rest.find(' ', at), rest.size());
                all.push_back(rest.substr(at, end - at));
                at = end + 1;
            }
            if (all.size() < 2 || (all[0] != "vertical" && all[0] != "horizontal")) return false;
            static const std::pair<const char*, int> kCodes[] = {
                {"line-up", platform::kScrollLineUp},     {"line-down", platform::kScrollLineDown},
                {"page-up", platform::kScrollPageUp},     {"page-down", platform::kScrollPageDown},
                {"top", platform::kScrollTop},            {"bottom", platform::kScrollBottom},
                {"thumb", platform::kScrollThumbPosition}};
            int code = -1;
            for (const auto& [name, value] : kCodes)
                if (all[1] == name) code = value;
            if (code < 0) return false;
            // Only `thumb` takes a number: "vertical thumb 120" gives the thumb code and position
            // 120. The other words must stand alone, so "vertical top 3" is a bad line.
            int position = 0;
            if (code == platform::kScrollThumbPosition) {
                if (all.size() != 3) return false;
                auto [next, ec] = std::from_chars(all[2].data(), all[2].data() + all[2].size(), position);
                if (ec != std::errc() || next != all[2].data() + all[2].size()) return false;
            } else if (all.size() != 2) {
                return false;
            }
            if (!view) {
                std::cout << "no view\n";
                return true;
            }
            if (!view->Surface()->TriggerScroll(all[0] == "vertical", code, position)) std::cout << "no bar\n";
            return true;
        }
        // resize W H
        if (n.size() != 2 || !words.empty() || n[0] < 1 || n[1] < 1) return false;
        platform::MainWindow* main = app_.GetMainWindow();
        platform::ChildWindow* child = main ? main->ActiveChild() : nullptr;
        if (!child) {
            std::cout << "no window\n";
            return true;
        }
        auto* sub = static_cast<QMdiSubWindow*>(child->Widget());
        QWidget* client = sub->widget();
        if (!client) return true;
        // The script names the size of the inside, while the resize sets the whole window. The
        // difference between the two is the frame: a 420 by 330 window with a 400 by 300 inside
        // has 20 by 30 of it, so asking for 500 by 200 makes the window 520 by 230.
        sub->resize(sub->size() - client->size() + QSize(n[0], n[1]));
        return true;
    }

    // N RRGGBB|default: colour N through the preferences, as the sheet does.
    bool SyntaxColorVerb(const std::string& rest) {
        cPreferences* prefs = app_.Preferences();
        // The index is a single digit, followed by one blank and at least one more character. The
        // length is tested first, so both reads stay inside the text.
        if (!prefs || rest.size() < 3 || rest[1] != ' ') return false;
        const int index = rest[0] - '0';
        if (index < 0 || index >= cPreferences::kSyntaxColorCount) return false;
        const std::string value = rest.substr(2);
        // A copy of all the colours is changed in one place and applied as a group, so the others
        // keep their values. For "default" the defaults are made in a second group and just the
        // one colour is taken from it.
        cPreferences::SyntaxColors group = prefs->syntaxColors;
        if (value == "default") {
            cPreferences::SyntaxColors defaults;
            cPreferences::SetSyntaxColorDefaults(defaults);
            group.colors[index] = defaults.colors[index];
        } else {
            std::uint32_t rgb = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
            // Exactly six hexadecimal digits are accepted. "FF8000" splits into red 255, green 128
            // and blue 0.
            if (value.size() != 6 || ec != std::errc() || end != value.data() + value.size()) return false;
            group.colors[index] = cRgbColor::From8((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
        prefs->ApplySyntaxColors(group);
        return true;
    }

    // open TEXT, place L,T,R,B STATE, close.
    bool WindowVerb(platform::MainWindow& main, const std::string& rest) {
        IWindowRegistry* registry = GetWindowRegistry();
        if (!registry) return false;
        const std::size_t blank = rest.find(' ');
        const std::string what = rest.substr(0, blank);
        // Everything after the first blank is kept as one text, so a window opened here can have
        // blanks in its text.
        const std::string args = blank == std::string::npos ? "" : rest.substr(blank + 1);
        if (what == "open") {
            if (args.empty()) return false;
            cWindowState state;
            state.text = platform::Cp1252FromUtf8(args);
            // The text travels packed in a record, the form in which the registry takes a window's
            // state. main registers the script's own window class before the program starts, so
            // that its id is known here.
            const StateRecord record = state.Pack();
            if (!registry->OpenOrActivate(kScriptWindowClass, &record, 0)) std::cout << "no window\n";
            return true;
        }
        platform::ChildWindow* current = registry->GetCurrent();
        if (what == "close") {
            if (!args.empty()) return false;
            if (current) current->RequestClose();
            else std::cout << "no window\n";
            return true;
        }
        if (what != "place") return false;
        cPlacementRecord placement;
        const std::size_t space = args.find(' ');
        if (space == std::string::npos) return false;
        std::int32_t v[4];
        const char* p = args.data();
        const char* end = args.data() + space;
        // Reads four numbers up to the blank. The first three must be followed by a comma and the
        // fourth must end exactly there. The end is tested before the comma is read, and the step
        // past `next` skips it.
        for (int k = 0; k < 4; ++k) {
            auto [next, ec] = std::from_chars(p, end, v[k]);
            if (ec != std::errc() || (k < 3 && (next == end || *next != ',')) || (k == 3 && next != end)) return false;
            p = next + 1;
        }
        // The script gives left, top, right, bottom, while the record begins with the top, so the
        // indexes cross: "10,20,300,200" gives left 10, top 20, right 300 and bottom 200.
        placement.normal = {.top = v[1], .left = v[0], .bottom = v[3], .right = v[2]};
        const std::string show = args.substr(space + 1);
        // 0 stands for a word that is none of the three and makes the line bad.
        placement.showCommand = show == "normal" ? 1 : show == "minimized" ? 2 : show == "maximized" ? 3 : 0;
        if (placement.showCommand == 0) return false;
        IRegisteredWindow* window = QueryRegisteredWindow(current);
        if (!window) {
            std::cout << "no window\n";
            return true;
        }
        cMemoryStream stream;
        if (WritePlacementRecord(stream, placement) != kNoErr) return false;
        // Writing leaves the position at the end, so it is set back for LoadState to read the
        // record from its start. The placement takes the way of a saved state instead of being set
        // on the window directly.
        stream.SetPosition(0);
        window->LoadState(stream);
        // Gives back the reference that the query returned. The branch for a null window has
        // returned before and has none to give back.
        window->Release();
        (void)main;
        return true;
    }

    cHtmlApp& app_;
    ScriptPrompts& prompts_;
};

int Usage() {
    std::cerr << "usage: quillet-script [--home DIR] [--new-page] [--splash] SCRIPT [FILE]\n";
    return 2;
}

}  // namespace

// Sets up a private home and the hooks, runs the program in this process, feeds it the script and
// takes all down again. The exit status is 0 for a good run, 1 when the temporary folder or the
// program's start fails, 2 for wrong arguments, an unreadable script or a bad line, and 3 when
// answers were missing or left over.
int main(int argc, char** argv) {
    std::string home, script, file;
    int i = 1;
    bool newPage = false;
    bool splash = false;
    // The options may come in any order. The first argument that is none of them ends the loop and
    // is the script; one more may follow as the file to open, and anything beyond that is a usage
    // error.
    for (bool more = true; more;) {
        more = false;
        if (i + 1 < argc && std::string(argv[i]) == "--home") {
            home = argv[i + 1];
            i += 2;
            more = true;
        } else if (i < argc && std::string(argv[i]) == "--splash") {
            splash = true;
            ++i;
            more = true;
        } else if (i < argc && std::string(argv[i]) == "--new-page") {
            newPage = true;
            ++i;
            more = true;
        }
    }
    if (i >= argc) return Usage();
    script = argv[i++];
    if (i < argc) file = argv[i++];
    if (i < argc) return Usage();

    std::ifstream in(script);
    if (!in) {
        std::cerr << "quillet-script: cannot read " << script << '\n';
        return 2;
    }
    // The script is read in full before the program starts. The runner needs it as a list, because
    // `download` inserts lines and a modal dialog reads on from the middle.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }

    bool fresh = false;
    if (home.empty()) {
        // mkdtemp writes the final name into this string, so it must be a writable buffer. `fresh`
        // marks the folder as made here, to be deleted at the end; one given with --home is kept.
        std::string pattern = (fs::temp_directory_path() / "quillet-script-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        home = pattern;
        fresh = true;
    }
    // Made absolute because the XDG variables below must hold absolute paths. They have to be set
    // before the program object exists, since it may read them as it is built.
    home = fs::absolute(home).string();
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    if (!getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = home + "/runtime";
        // The XDG rules want this folder open to its owner alone, hence 0700. A runtime folder
        // that the environment already names is left in use.
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::vector<std::string> args{"quillet"};
    if (!splash) args.push_back("--no-splash");
    if (!file.empty()) args.push_back(file);
    // These pointers lead into `args`, so that list must not change any more. The strings, the
    // pointer list and the count all outlive the program object, as Qt requires of its arguments.
    // The closing null is not part of the count.
    std::vector<char*> argvApp;
    for (std::string& a : args) argvApp.push_back(a.data());
    argvApp.push_back(nullptr);
    int argcApp = static_cast<int>(args.size());

    // This and the settings up to the inner block come before the program object is made, so that
    // they are already in force while it is built and started.
    platform::Application::SetManualClock(true);
    // The exit's log says when the service would start.
    platform::SetUpdateServiceRecorder([] {});
    cHtmlApp::SetClassRegistrar(RegisterScriptWindowClass);
    // Scripts begin with no document unless they test start-up's new page.
    cHtmlApp::SetNewPageAtStart(newPage);
    cHtmlApp::SetSecretStoreMaker([]() -> std::unique_ptr<platform::SecretStore> {
        auto store = std::make_unique<platform::MemorySecretStore>();
        g_secrets = store.get();
        return store;
    });
    g_home = home;
    // Declared outside the inner block, like the mask, prompts and popups, so that they outlive
    // the program that uses them.
    scriptftp::Server ftpd;
    g_ftpd = &ftpd;
    scriptftp::HostMask hostMask(std::cout);
    g_hostMask = &hostMask;
    ScriptPrompts prompts;
    platform::InstallPromptHook(&prompts);
    // The menu hook shares the prompts' queue, so it is declared after the prompts and goes before
    // them.
    ScriptPopups popups(prompts.answers);
    platform::InstallPopupMenuHook(&popups);
    // The colour popup and the colour dialog take answers too.
    scriptcommands::ColorPopups colorPopups(prompts.answers);
    scriptcommands::ColorDialogs colorDialogs(prompts.answers);
    platform::InstallPopupWindowHook(&colorPopups);
    platform::InstallColorChooserHook(&colorDialogs);
    int status = 0;
    {
        // The inner block ends the program before the hooks are removed below, so a box that opens
        // during its shutdown still finds them.
        auto app = std::make_unique<cHtmlApp>(argcApp, argvApp.data());
        if (!app->Start()) {
            std::cout << "start failed\n";
            status = 1;
        } else {
            Runner runner(*app, prompts);
            // Lets the events of the start run out before the first line, without a tick.
            runner.Settle(0);
            bool closed = false, stopped = false;
            // The index of the next line, shared by the main loop and by the calls a modal dialog
            // makes. It is raised as soon as a line is taken, so a nested call goes on with the
            // one after it, and an error message counts from 1.
            std::size_t n = 0;
            // Filled further down: the dialogs object needs `nextLine` when it is made, and
            // `nextLine` needs the dialogs when it runs. It must not be called before the pointer
            // is set.
            scriptdialogs::ScriptDialogs* dialogs = nullptr;
            scriptdownloads::ScriptDownloads downloads(ShownPath);
            // Runs the next line; false when none is left or the script
            // stops. A modal dialog's run calls it for the lines inside it.
            auto nextLine = [&]() -> bool {
                while (n < lines.size() && !closed && !stopped) {
                    // A copy, not a reference, because the list can grow while this line is being
                    // handled, by an insertion here or in a nested call, and that may move its
                    // strings.
                    const std::string line = lines[n++];
                    const std::size_t first = line.find_first_not_of(" \t");
                    if (first == std::string::npos || line[first] == '#') continue;
                    std::string body = downloads.Expand(line.substr(first));
                    if (g_ftpd)
                        for (std::size_t at = body.find("$FTP"); at != std::string::npos; at = body.find("$FTP", at))
                            body.replace(at, 4, g_ftpd->Host());
                    while (!body.empty() && (body.back() == ' ' || body.back() == '\t')) body.pop_back();
                    const std::size_t blank = body.find(' ');
                    std::string verb = body.substr(0, blank);
                    std::string rest = blank == std::string::npos ? "" : body.substr(blank + 1);
                    bool ok = true;
                    // "download URL": the command's dialog answered by the two
                    // lines a script would write.
                    if (verb == "download" && rest != "cancel" && !rest.empty()) {
                        // `n` already points past this line, so the two new ones come next. The
                        // line itself becomes the command, whose dialog then reads "set 2150 ..."
                        // and "press 1" through this same function.
                        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(n), {"set 2150 " + rest, "press 1"});
                        verb = "command";
                        rest = "25779";
                    }
                    // The helpers are asked in turn: the result says whether the verb was theirs,
                    // `ok` whether the line was good. They settle without a tick, while Runner
                    // does its own settling with one.
                    if (downloads.Verb(verb, rest, ok)) {
                        if (ok) runner.Settle(0);
                    } else if (dialogs->Verb(verb, rest, ok)) {
                        if (ok) runner.Settle(0);
                    } else {
                        ok = runner.Line(verb, rest);
                    }
                    if (!ok) {
                        std::cerr << script << ":" << n << ": bad line: " << line << '\n';
                        status = 2;
                        // Stops the outer loop as well when the bad line was read from inside a
                        // dialog.
                        stopped = true;
                        return false;
                    }
                    // Looked at after each line: once the main window is gone, the lines that
                    // remain are not run.
                    if (!app->GetMainWindow()) closed = true;
                    return true;
                }
                return false;
            };
            scriptdialogs::ScriptDialogs scriptDialogs(std::cout, nextLine);
            dialogs = &scriptDialogs;
            scriptDialogs.shownPane = scriptpanes::ShownPane;
            scriptDialogs.focusedPane = scriptpanes::FocusedPane;
            scriptDialogs.paneItem = script_tables::PaneItemDialog;
            scriptDialogs.panePages = script_tables::PanePages;
            // The lines run inside the condition. Those read by a modal dialog in the meantime are
            // already behind `n`, so none runs twice.
            while (nextLine()) {
            }
            script_thumbnail::DropPicker();  // before the frames it shows
            // A bad line has already set 2, which is kept; only a good status is changed.
            if (scriptDialogs.unanswered && status == 0) status = 3;
            if (closed) {
                std::cout << "closed\n";
                // Marks where the log stands, so that just the entries made from here on are
                // printed. The program is also destroyed before they are read, which brings in
                // what its destructor logs.
                const std::size_t mark = ServiceLog().size();
                const int code = app->Finish();
                app.reset();
                for (std::size_t k = mark; k < ServiceLog().size(); ++k)
                    std::cout << ServiceLog()[k] << '\n';
                std::cout << "exit " << code << '\n';
            } else {
                app->Finish();
            }
        }
        // Does nothing when the closed branch has already let the program go. It is needed for the
        // other branch and for a failed start.
        app.reset();
    }
    // The hooks are locals of this function, so the platform must forget them before they are
    // gone.
    platform::InstallPromptHook(nullptr);
    platform::InstallPopupMenuHook(nullptr);
    g_ftpd = nullptr;
    g_secrets = nullptr;
    platform::InstallPopupWindowHook(nullptr);
    platform::InstallColorChooserHook(nullptr);

    SetMemoryGauge(nullptr);
    ClearFileFaults();
    // An answer nobody asked for means that the script expected a prompt that did not come. It is
    // named in the output, and the status becomes 3 unless another failure is already set.
    for (const std::string& answer : prompts.answers) std::cout << "unused answer " << answer << '\n';
    if (status == 0 && (prompts.unanswered || !prompts.answers.empty())) status = 3;
    std::cout.flush();
    if (fresh) {
        // With an error code, remove_all does not throw for a file it cannot delete, so a failed
        // removal leaves the exit status as it is.
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    return status;
}
