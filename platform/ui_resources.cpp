/*
 * Parses the menus and keyboard shortcuts embedded in the binary and keeps them in two lists that
 * live as long as the process. Each list is filled on first use, and later calls get the same one.
 * Loading copies an entry out, while attaching a submenu, graying an item or adding a menu edits
 * the shared menu list in place, so later loads see the change. Menu nesting comes from
 * indentation, two blanks to a level.
 */
#include "platform/ui_resources.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/text_codec.h"

extern const unsigned char kQuilletMenus[];
extern const std::size_t kQuilletMenus_size;
extern const unsigned char kQuilletAccelerators[];
extern const std::size_t kQuilletAccelerators_size;

namespace platform {
namespace {

// Blank lines are kept, so an index plus one is the line number. The views point into the caller's
// text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view all) {
    std::vector<std::string_view> lines;
    while (!all.empty()) {
        const std::size_t eol = all.find('\n');
        std::string_view line = all.substr(0, eol);
        all = eol == std::string_view::npos ? std::string_view() : all.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

bool IsBlankOrComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos || line[first] == '#';
}

bool ParseNumber(std::string_view text, std::uint32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text: "42 " fails at the blank, and a value too large for 32 bits
    // fails through ec.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The first word and the rest after one blank.
std::pair<std::string_view, std::string_view> Split(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {text, {}};
    // "5 Open file" splits into "5" and "Open file"; a second blank in a row would stay at the
    // front of the rest.
    return {text.substr(0, blank), text.substr(blank + 1)};
}

// Backslash and t make a tab, any other escaped character stands for itself, and a lone backslash
// at the end is kept. Working on UTF-8 before the conversion is sound because a backslash byte
// never occurs inside a multibyte character.
std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            out += e == 't' ? '\t' : e;
        } else {
            out += s[i];
        }
    }
    return Cp1252FromUtf8(out);
}

// The statics exist once per T, not per data pointer: menus and accelerators stay apart only
// because their types differ. A second resource of the same T would get the first one's list.
template <class T> std::vector<T>& Parsed(const unsigned char* data, std::size_t size,
                                               bool (*parse)(const std::string&, std::vector<T>&,
                                                             int&)) {
    static std::vector<T> parsed;
    static bool done = false;
    if (!done) {
        // Set before parsing, so a bad text is reported once; the entries ahead of the bad line
        // stay in use.
        done = true;
        int bad = 0;
        if (!parse(std::string(reinterpret_cast<const char*>(data), size), parsed, bad))
            std::fprintf(stderr, "Quillet: resource line %d is malformed\n", bad);
    }
    return parsed;
}

using AcceleratorTables = std::vector<std::pair<std::uint32_t, std::vector<Accelerator>>>;

}  // namespace

bool ParseMenus(const std::string& text, std::vector<MenuResource>& menus, int& badLine) {
    menus.clear();
    const auto lines = Lines(text);
    // The open popups, outermost first: their child lists.
    std::vector<std::vector<MenuNode>*> open;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        badLine = static_cast<int>(n + 1);
        if (IsBlankOrComment(line)) continue;
        const std::size_t indent = line.find_first_not_of(' ');
        const std::string_view body = line.substr(indent);
        auto [word, rest] = Split(body);
        if (indent == 0) {
            if (word != "menu") return false;
            MenuResource menu;
            auto [idText, more] = Split(rest);
            if (!ParseNumber(idText, menu.id)) return false;
            // An optional tail as in "3 helpid 40" sets the help id; anything else after the
            // menu's id is an error.
            if (!more.empty()) {
                auto [key, value] = Split(more);
                if (key != "helpid" || !ParseNumber(value, menu.helpId)) return false;
            }
            menus.push_back(std::move(menu));
            // Appending to menus may move its elements, so every older pointer is dropped here and
            // only the new menu's list is kept.
            open.assign(1, &menus.back().items);
            continue;
        }
        // A line may go only one level below an open popup: after an item at indent 2 one list is
        // open, so indent 4 (2 > 1) is refused.
        if (open.empty() || indent % 2 != 0 || indent / 2 > open.size()) return false;
        // Closes the deeper popups: at indent 4 two lists remain, and the last is the child list
        // of the popup at indent 2.
        open.resize(indent / 2);
        MenuNode node;
        if (word == "popup") {
            node.kind = MenuNode::Kind::Popup;
            node.text = Unescape(rest);
        } else if (word == "item") {
            auto [idText, label] = Split(rest);
            if (!ParseNumber(idText, node.id) || label.empty()) return false;
            node.text = Unescape(label);
        } else if (word == "separator" && rest.empty()) {
            node.kind = MenuNode::Kind::Separator;
        } else {
            return false;
        }
        // Appending may move the nodes of this list, but only pointers to deeper lists lead into
        // them, and the resize above has dropped those. The popup's child list is then taken from
        // the stored node, not from the moved-from local.
        std::vector<MenuNode>* list = open.back();
        list->push_back(std::move(node));
        if (list->back().kind == MenuNode::Kind::Popup) open.push_back(&list->back().children);
    }
    badLine = 0;
    return true;
}

bool ParseAccelerators(const std::string& text, AcceleratorTables& tables, int& badLine) {
    tables.clear();
    const auto lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        badLine = static_cast<int>(n + 1);
        if (IsBlankOrComment(line)) continue;
        const std::size_t indent = line.find_first_not_of(' ');
        auto [word, rest] = Split(line.substr(indent));
        std::uint32_t number = 0;
        if (indent == 0) {
            if (word != "accelerators" || !ParseNumber(rest, number)) return false;
            tables.push_back({number, {}});
            continue;
        }
        // The key text comes first and the command number after one blank, as in "Ctrl+N 57". Any
        // indent will do here, since tables do not nest.
        if (tables.empty() || !ParseNumber(rest, number) || word.empty()) return false;
        tables.back().second.push_back({std::string(word), number});
    }
    badLine = 0;
    return true;
}

bool LoadMenuResource(std::uint32_t id, MenuResource& menu) {
    for (const MenuResource& m : Parsed<MenuResource>(kQuilletMenus, kQuilletMenus_size, ParseMenus))
        if (m.id == id) {
            // A copy, so what the caller does to it leaves the shared list alone.
            menu = m;
            return true;
        }
    return false;
}

namespace {

// Searches only the menu's top-level popups, and the first with this text decides, even if the
// position is out of range. Positions count from 0 and include separators. The pointer leads into
// the shared list, so it holds only until that list or the popup's children are replaced or grow.
MenuNode* FindMenuItem(std::uint32_t menuId, const std::string& popupText, int position) {
    for (MenuResource& m : Parsed<MenuResource>(kQuilletMenus, kQuilletMenus_size, ParseMenus)) {
        if (m.id != menuId) continue;
        for (MenuNode& node : m.items) {
            if (node.kind != MenuNode::Kind::Popup || node.text != popupText) continue;
            if (position < 0 || position >= static_cast<int>(node.children.size())) return nullptr;
            return &node.children[static_cast<std::size_t>(position)];
        }
    }
    return nullptr;
}

}  // namespace

bool AttachMenuPopup(std::uint32_t menuId, const std::string& popupText, int position,
                     const std::vector<MenuNode>& items) {
    MenuNode* item = FindMenuItem(menuId, popupText, position);
    if (!item) return false;
    item->kind = MenuNode::Kind::Popup;
    // A popup carries no command, so the id the item had is given up; its text and gray state
    // stay.
    item->id = 0;
    item->children = items;
    return true;
}

bool SetMenuItemGrayed(std::uint32_t menuId, const std::string& popupText, int position, bool grayed) {
    MenuNode* item = FindMenuItem(menuId, popupText, position);
    if (!item) return false;
    item->grayed = grayed;
    return true;
}

bool GetMenuItem(std::uint32_t menuId, const std::string& popupText, int position, MenuNode& item) {
    const MenuNode* found = FindMenuItem(menuId, popupText, position);
    // Without a match the caller's item is left as it was.
    if (found) item = *found;
    return found != nullptr;
}

void AddMenuResource(const MenuResource& menu) {
    // Going through Parsed loads the embedded menus first, so a menu added before any other use
    // still replaces the embedded one of its id.
    auto& menus = Parsed<MenuResource>(kQuilletMenus, kQuilletMenus_size, ParseMenus);
    for (MenuResource& m : menus)
        if (m.id == menu.id) {
            m = menu;
            return;
        }
    menus.push_back(menu);
}

bool LoadAcceleratorTable(std::uint32_t id, std::vector<Accelerator>& table) {
    for (const auto& t : Parsed<std::pair<std::uint32_t, std::vector<Accelerator>>>(
             kQuilletAccelerators, kQuilletAccelerators_size, ParseAccelerators))
        if (t.first == id) {
            table = t.second;
            return true;
        }
    // A miss empties the caller's table, whereas LoadMenuResource leaves its output untouched.
    table.clear();
    return false;
}

}  // namespace platform
