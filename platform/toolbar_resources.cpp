/*
 * Reads toolbar definitions from a line-based text built into the binary and hands out one bar by
 * id. An unindented line opens a bar, and the indented lines after it add its buttons and gaps.
 * The first load parses the whole text and keeps the bars for the life of the process; later loads
 * search that list and copy out the match.
 */
#include "platform/toolbar_resources.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

extern const unsigned char kQuilletToolbars[];
extern const std::size_t kQuilletToolbars_size;

namespace platform {
namespace {

bool Number(std::string_view text, std::uint32_t& value, int base = 10) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up: "12x" fails because parsing stops at the x, though value has
    // been set to 12 by then.
    return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        // The last word has no blank after it, so npos is capped to the line's length.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

}  // namespace

bool ParseToolbars(const std::string& text, std::vector<ToolbarResource>& bars, int& badLine) {
    bars.clear();
    std::string_view all(text);
    int number = 0;
    while (!all.empty()) {
        const std::size_t eol = all.find('\n');
        std::string_view line = all.substr(0, eol);
        all = eol == std::string_view::npos ? std::string_view() : all.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Set before the checks, so each false return below already carries its line number.
        badLine = ++number;
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        const bool indented = line[0] == ' ';
        if (!indented) {
            std::uint32_t id = 0, width = 0, height = 0;
            // "toolbar 7 16 15" opens bar 7 with images 16 wide and 15 high; both sizes must lie
            // in 1..64.
            if (words.size() != 4 || words[0] != "toolbar" || !Number(words[1], id) || !Number(words[2], width) ||
                !Number(words[3], height) || width == 0 || height == 0 || width > 64 || height > 64)
                return false;
            bars.push_back({id, static_cast<int>(width), static_cast<int>(height), {}});
            continue;
        }
        if (bars.empty()) return false;
        ToolbarItem item;
        if (words.size() == 1 && words[0] == "separator") {
            item.separator = true;
        } else if (words[0] == "button" && (words.size() == 3 || words.size() == 4) && Number(words[1], item.id)) {
            item.glyph = std::string(words[2]);
            // The colour is exactly six hex digits, so "FF8000" gives 0xFF8000; without the word
            // the item keeps its default colour.
            if (words.size() == 4 && (words[3].size() != 6 || !Number(words[3], item.color, 16))) return false;
        } else {
            return false;
        }
        bars.back().items.push_back(item);
    }
    badLine = 0;
    return true;
}

bool LoadToolbarResource(std::uint32_t id, ToolbarResource& bar) {
    static std::vector<ToolbarResource> parsed;
    static bool done = false;
    if (!done) {
        // Set before parsing, so a malformed text is reported once and not parsed again. The bars
        // read before the bad line remain available.
        done = true;
        int bad = 0;
        if (!ParseToolbars(std::string(reinterpret_cast<const char*>(kQuilletToolbars), kQuilletToolbars_size),
                           parsed, bad))
            std::fprintf(stderr, "Quillet: toolbar resource line %d is malformed\n", bad);
    }
    for (const ToolbarResource& each : parsed)
        if (each.id == id) {
            bar = each;
            return true;
        }
    return false;
}

}  // namespace platform
