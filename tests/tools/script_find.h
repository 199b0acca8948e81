// The script tool's find verbs: `findsettings` stores texts and options as
// the Find/Replace dialog's SaveSettings does, `dump find` prints them and
// `dump context` where the view's editing happens.
#pragma once
#include <ostream>
#include <string>

#include "tests/support/find_context.h"
#include "tests/tools/script_dialogs.h"
#include "tests/tools/text_escape.h"
#include "views/find_settings.h"

namespace scriptfind {

// A quoted text with the script's escapes; false when the quotes are
// missing. at moves past the closing quote.
inline bool QuotedText(const std::string& rest, std::size_t& at, std::string& text) {
    if (at >= rest.size() || rest[at] != '"') return false;
    std::string raw;
    for (++at; at < rest.size(); ++at) {
        if (rest[at] == '\\' && at + 1 < rest.size()) {
            raw += rest[at];
            raw += rest[++at];
            continue;
        }
        if (rest[at] == '"') break;
        raw += rest[at];
    }
    if (at >= rest.size()) return false;
    ++at;
    // The type verb's \b is a backspace; the dialog escapes know the rest.
    std::string backspaced;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'b') {
            backspaced += '\b';
            ++i;
        } else if (raw[i] == '\\' && i + 1 < raw.size()) {
            backspaced += raw[i];
            backspaced += raw[++i];
        } else {
            backspaced += raw[i];
        }
    }
    text = scriptdialogs::Unescape(backspaced);
    return true;
}

inline std::string NextWord(const std::string& rest, std::size_t& at) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    const std::size_t start = at;
    while (at < rest.size() && rest[at] != ' ') ++at;
    return rest.substr(start, at - start);
}

// findsettings [find TEXT] [replace TEXT|none] [case 0|1] [words 0|1] [wrap 0|1]
inline bool Settings(const std::string& rest) {
    cFindSettings* settings = GetFindSettings();
    if (!settings) return false;
    std::size_t at = 0;
    while (true) {
        const std::string word = NextWord(rest, at);
        if (word.empty()) return true;
        while (at < rest.size() && rest[at] == ' ') ++at;
        if (word == "find" || word == "replace") {
            std::string text;
            const bool none = word == "replace" && rest.compare(at, 4, "none") == 0;
            if (none) at += 4;
            else if (!QuotedText(rest, at, text)) return false;
            const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
            const auto count = static_cast<std::int32_t>(text.size());
            const bool stored = word == "find" ? settings->SetFindText(bytes, count)
                                : none         ? settings->SetReplaceText(nullptr, 0)
                                               : settings->SetReplaceText(bytes, count);
            if (!stored) return false;
            continue;
        }
        const std::string value = NextWord(rest, at);
        if (value != "0" && value != "1") return false;
        const std::uint8_t flag = value == "1" ? 1 : 0;
        if (word == "case") settings->matchCase = flag;
        else if (word == "words") settings->wholeWords = flag;
        else if (word == "wrap") settings->wrapAround = flag;
        else return false;
    }
}

inline std::string Shown(const unsigned char* text) {
    if (!text) return "none";
    return "\"" + textescape::Escape(reinterpret_cast<const char*>(text + 1), text[0]) + "\"";
}

inline void Dump(std::ostream& out) {
    const cFindSettings* s = GetFindSettings();
    if (!s) {
        out << "no find settings\n";
        return;
    }
    out << "find " << Shown(s->FindText()) << " replace " << Shown(s->ReplaceText()) << " case "
        << int(s->matchCase) << " words " << int(s->wholeWords) << " wrap " << int(s->wrapAround) << '\n';
}

}  // namespace scriptfind
