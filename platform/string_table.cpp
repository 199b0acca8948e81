/*
 * Finds texts by number in a block of lines compiled into the binary, each holding a number, a tab
 * and a text. The first lookup parses the whole block into a map, once even with several threads;
 * later lookups only read it and need no lock.
 */
#include "platform/string_table.h"

#include <charconv>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/text_codec.h"

extern const unsigned char kQuilletStringTable[];
extern const std::size_t kQuilletStringTable_size;

namespace platform {
namespace {

std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            // Any other escaped character stands for itself, so two backslashes give one. A lone
            // backslash at the end is kept.
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            out += s[i];
        }
    }
    return out;
}

const std::unordered_map<int, std::string>& Table() {
    static std::unordered_map<int, std::string> table;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string_view all(reinterpret_cast<const char*>(kQuilletStringTable),
                             kQuilletStringTable_size);
        while (!all.empty()) {
            size_t eol = all.find('\n');
            std::string_view line = all.substr(0, eol);
            // A last line without a newline ends the loop here; npos + 1 would wrap to 0 and parse
            // the same text again.
            all = eol == std::string_view::npos ? std::string_view() : all.substr(eol + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line.front() == '#') continue;
            const size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            int id = 0;
            auto [end, ec] = std::from_chars(line.data(), line.data() + tab, id);
            // The whole field before the tab must be a number: "12a" is skipped.
            if (ec != std::errc() || end != line.data() + tab) continue;
            // A repeated number keeps its last text.
            table[id] = Cp1252FromUtf8(Unescape(line.substr(tab + 1)));
        }
    });
    return table;
}

}  // namespace

bool LookupString(int id, std::string& text) {
    const auto& table = Table();
    auto it = table.find(id);
    if (it == table.end()) {
        text.clear();
        return false;
    }
    text = it->second;
    return true;
}

// An entry with an empty text counts as found, so the fallback is not used for it.
std::string StringOr(int id, const char* fallback) {
    std::string text;
    return LookupString(id, text) ? text : std::string(fallback);
}

}  // namespace platform
