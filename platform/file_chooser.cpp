#include "platform/file_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>

#include "platform/prompts.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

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

}  // namespace

std::string QtNameFilters(const std::string& programFilter) {
    const std::vector<std::string> items = SplitItems(programFilter);
    std::string out;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        std::string description = Trim(items[i]);
        const std::size_t paren = description.find(" (");
        if (paren != std::string::npos) description = description.substr(0, paren);
        else if (description.find('(') != std::string::npos)
            description = Trim(description.substr(0, description.find('(')));
        std::vector<std::string> patterns;
        std::size_t start = 0;
        const std::string& list = items[i + 1];
        while (start <= list.size()) {
            std::size_t semi = list.find(';', start);
            if (semi == std::string::npos) semi = list.size();
            std::string pattern = Trim(list.substr(start, semi - start));
            if (pattern == "*.*") pattern = "*";
            if (!pattern.empty()) patterns.push_back(pattern);
            start = semi + 1;
        }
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

ScopedFileChooserAnswers::ScopedFileChooserAnswers() : previous_(gInstalled) {
    gInstalled = this;
}

ScopedFileChooserAnswers::~ScopedFileChooserAnswers() { gInstalled = previous_; }

bool ScopedFileChooserAnswers::ChooseFileToOpen(const std::string& programFilter,
                                                std::string& path) {
    filtersShown.push_back(programFilter);
    path.clear();
    if (answers.empty()) return false;
    const Reply reply = answers.front();
    answers.pop_front();
    if (reply.chosen) path = reply.path;
    return reply.chosen;
}

}  // namespace platform
