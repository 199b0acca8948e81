// The script tool's side of dialogs: modal runs answered by the script's
// next lines, and the verbs that act in the dialog in front (`dialog`,
// `set`, `press`, `spin`, `focus`, `key`, `grid`, `screenshot`). Header-only so that the unit
// tests drive the same code with a list of lines.
#pragma once
#include <charconv>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/property_sheet.h"
#include "platform/text_codec.h"
#include "tests/tools/dialog_dump.h"
#include "tests/tools/text_escape.h"

namespace scriptdialogs {

inline std::string Escape(const std::string& cp1252) { return textescape::Escape(cp1252.data(), cp1252.size()); }

// A script's UTF-8 text with \\, \n, \r, \t and \xNN into Windows-1252.
inline std::string Unescape(const std::string& utf8) {
    const std::string text = platform::Cp1252FromUtf8(utf8);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n') out += '\n';
        else if (next == 'r') out += '\r';
        else if (next == 't') out += '\t';
        else if (next == 'x' && i + 2 < text.size()) {
            unsigned value = 0;
            const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (r.ec == std::errc() && r.ptr == text.data() + i + 3) {
                out += static_cast<char>(value);
                i += 2;
            } else {
                out += next;
            }
        } else {
            out += next;
        }
    }
    return out;
}

class ScriptDialogs final : public platform::ModalRunHook, public platform::SheetRunHook {
public:
    // nextLine runs the script's next line and gives false when there is
    // none left (or the line was bad: the script stops either way).
    ScriptDialogs(std::ostream& out, std::function<bool()> nextLine) : out_(out), nextLine_(std::move(nextLine)) {
        platform::InstallModalRunHook(this);
        platform::InstallSheetRunHook(this);
        platform::SetHelpObserver([this](std::uint32_t context) {
            char hex[16];
            const auto r = std::to_chars(hex, hex + sizeof hex, context, 16);
            std::string digits(hex, r.ptr);
            for (char& c : digits)
                if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
            out_ << "help 0x" << digits << '\n';
        });
    }
    ~ScriptDialogs() override {
        platform::InstallModalRunHook(nullptr);
        platform::InstallSheetRunHook(nullptr);
        platform::SetHelpObserver(nullptr);
    }

    bool unanswered = false;
    // The shown modeless pane of a template (0: any), or null; it takes the
    // dialog verbs when no modal dialog is in front.
    std::function<platform::Dialog*(std::uint32_t)> shownPane;
    // The shown pane that holds the keyboard focus, or null.
    std::function<platform::Dialog*()> focusedPane;
    // A shown pane's pages: the page that holds an item (null for none),
    // and the pages the `dialog` dump lists after the pane.
    std::function<platform::Dialog*(std::int32_t)> paneItem;
    std::function<std::vector<platform::Dialog*>(platform::Dialog&)> panePages;

    void RunModal(platform::Dialog& dialog) override {
        const std::uint32_t id = dialog.Template().id;
        out_ << "dialog " << id << " \"" << Escape(dialog.Title()) << "\" open\n";
        open_.push_back(&dialog);
        while (!dialog.Ended()) {
            if (!nextLine_()) {
                out_ << "unanswered dialog " << id << '\n';
                unanswered = true;
                dialog.End(platform::kDialogCancel);
                break;
            }
        }
        open_.pop_back();
        out_ << "dialog " << id << " end " << dialog.Result() << '\n';
    }

    void RunModal(platform::PropertySheet& sheet) override {
        out_ << "dialog sheet \"" << Escape(sheet.Caption()) << "\" open\n";
        sheets_.push_back(&sheet);
        open_.push_back(nullptr);
        while (!sheet.Ended()) {
            if (!nextLine_()) {
                out_ << "unanswered dialog sheet\n";
                unanswered = true;
                sheet.End(platform::kDialogCancel);
                break;
            }
        }
        open_.pop_back();
        sheets_.pop_back();
        out_ << "dialog sheet end " << sheet.Result() << '\n';
    }

    // True when the verb is one of ours and a dialog can take it; ok tells
    // whether the line was good.
    bool Verb(const std::string& verb, const std::string& rest, bool& ok) {
        ok = true;
        // A sheet in front stands where its null entry is.
        if (!open_.empty() && !open_.back() && !sheets_.empty()) return SheetVerb(*sheets_.back(), verb, rest, ok);
        platform::Dialog* front = open_.empty() ? nullptr : open_.back();
        // A key goes to a pane only while the pane has the keyboard focus.
        if (!front && verb == "key" && focusedPane) front = focusedPane();
        const bool inPane = !front && shownPane && verb != "key" && verb != "screenshot";
        if (inPane) {
            std::uint32_t wanted = 0;
            if (verb == "dialog" && !rest.empty()) {
                const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), wanted);
                if (r.ec != std::errc()) wanted = 0;
            }
            front = shownPane(wanted);
        }
        if (verb == "dialog" && rest == "size") {
            if (!front) {
                out_ << "dialog none\n";
                return true;
            }
            int width = 0, height = 0;
            front->WindowSize(width, height);
            out_ << "size " << width << ' ' << height << '\n';
            return true;
        }
        if (verb == "dialog") {
            if (!front) {
                out_ << "dialog none\n";
                return true;
            }
            for (const std::string& line : dialogdump::Lines(*front, Escape)) out_ << line << '\n';
            if (inPane && panePages)
                for (platform::Dialog* page : panePages(*front))
                    for (const std::string& line : dialogdump::Lines(*page, Escape)) out_ << line << '\n';
            return true;
        }
        if (verb == "screenshot" && front) {
            ok = !rest.empty() && front->RenderPng(rest);
            return true;
        }
        if (verb != "set" && verb != "press" && verb != "spin" && verb != "focus" && verb != "key" &&
            verb != "grid")
            return false;
        return ItemVerb(front, verb, rest, ok, inPane);
    }

private:
    // The sheet's own lines: `dialog` prints it and its pages, `page`
    // clicks a tab, OK (1) and Cancel (2) are its buttons; other items are
    // the shown page's.
    bool SheetVerb(platform::PropertySheet& sheet, const std::string& verb, const std::string& rest, bool& ok) {
        const int current = sheet.CurrentPage();
        platform::Dialog* page = sheet.PageDialog(current);
        if (verb == "dialog") {
            if (rest == "size") {
                out_ << "size sheet\n";
                return true;
            }
            out_ << "dialog sheet \"" << Escape(sheet.Caption()) << "\"\n";
            for (int i = 0; i < sheet.PageCount(); ++i) {
                out_ << "page " << sheet.PageId(i) << ' ' << (i == current ? "shown" : "hidden") << '\n';
                platform::Dialog* shown = i == current ? sheet.PageDialog(i) : nullptr;
                if (!shown) continue;
                const std::vector<std::string> lines = dialogdump::Lines(*shown, Escape);
                for (std::size_t k = 1; k < lines.size(); ++k) out_ << lines[k] << '\n';
            }
            return true;
        }
        if (verb == "page") {
            for (int i = 0; i < sheet.PageCount(); ++i)
                if (rest == std::to_string(sheet.PageId(i)) || rest == sheet.PageTitle(i)) {
                    ok = sheet.UserSelectPage(i);
                    return true;
                }
            ok = false;
            return true;
        }
        if (verb == "screenshot") {
            ok = !rest.empty() && sheet.RenderPng(rest);
            return true;
        }
        if (verb == "press" && (rest == "1" || rest == "2") && !(page && page->HasItem(rest == "1" ? 1 : 2))) {
            if (rest == "1") sheet.UserOk();
            else sheet.UserCancel();
            return true;
        }
        if (verb == "key" && (rest == "Escape" || rest == "Return")) {
            if (rest == "Return") sheet.UserOk();
            else sheet.UserCancel();
            return true;
        }
        if (verb != "set" && verb != "press" && verb != "spin" && verb != "focus" && verb != "key" &&
            verb != "grid")
            return false;
        if (!page) {
            ok = false;
            return true;
        }
        return ItemVerb(page, verb, rest, ok);
    }

    // inPane: the item may be on one of the shown pane's pages.
    bool ItemVerb(platform::Dialog* front, const std::string& verb, const std::string& rest, bool& ok,
                  bool inPane = false) {
        if (!front) {
            if (verb == "key") return false;  // the page's own keys
            if (verb == "focus" && rest == "view") return false;  // the main window's
            ok = false;
            return true;
        }
        if (verb == "key") {
            ok = front->UserKey(rest);
            return true;
        }
        const std::size_t blank = rest.find(' ');
        const std::string idText = rest.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : rest.substr(blank + 1);
        std::int32_t id = 0;
        const auto r = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        if (r.ec == std::errc() && inPane && paneItem && !front->HasItem(id))
            if (platform::Dialog* page = paneItem(id)) front = page;
        if (r.ec != std::errc() || r.ptr != idText.data() + idText.size() || !front->HasItem(id)) {
            ok = false;
            return true;
        }
        if (!front->ItemEnabled(id) || !front->ItemShown(id)) {
            out_ << "disabled " << id << '\n';
            return true;
        }
        if (verb == "press" && !value.empty()) ok = PressAt(*front, id, value);
        else if (verb == "press") ok = front->UserClick(id);
        else if (verb == "focus") {
            ok = value.empty();
            if (ok) front->FocusItem(id);
        } else if (verb == "spin") ok = (value == "up" || value == "down") && front->UserSpin(id, value == "up");
        else if (verb == "grid") ok = Grid(*front, id, value);
        else ok = Set(*front, id, value);
        return true;
    }

private:
    // `press ID X Y`: a press and release at X,Y of a custom item's inside
    // (the frame picker of the Link and Base Target dialogs).
    static bool PressAt(platform::Dialog& dialog, std::int32_t id, const std::string& at) {
        const std::size_t blank = at.find(' ');
        if (blank == std::string::npos) return false;
        int x = 0, y = 0;
        const auto rx = std::from_chars(at.data(), at.data() + blank, x);
        const auto ry = std::from_chars(at.data() + blank + 1, at.data() + at.size(), y);
        if (rx.ec != std::errc() || rx.ptr != at.data() + blank || ry.ec != std::errc() ||
            ry.ptr != at.data() + at.size())
            return false;
        return dialog.UserMouse(id, platform::Dialog::ItemMouse::Down, x, y) &&
               dialog.UserMouse(id, platform::Dialog::ItemMouse::Up, x, y);
    }

    // `grid ID PAIR key|value TEXT`: the pair scrolled into view, its edit
    // typed into and left with Tab.
    static bool Grid(platform::Dialog& dialog, std::int32_t id, const std::string& rest) {
        platform::GridWindow* grid = dialog.ItemGrid(id);
        const std::size_t first = rest.find(' ');
        if (!grid || first == std::string::npos) return false;
        const std::size_t second = rest.find(' ', first + 1);
        const std::string column = rest.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        int pair = -1;
        const auto r = std::from_chars(rest.data(), rest.data() + first, pair);
        if (r.ec != std::errc() || r.ptr != rest.data() + first || (column != "key" && column != "value")) return false;
        const std::string text = second == std::string::npos ? std::string() : rest.substr(second + 1);
        return grid->UserEdit(pair, column == "key" ? 0 : 1, Unescape(text));
    }

    bool Set(platform::Dialog& dialog, std::int32_t id, const std::string& value) {
        switch (dialog.ItemKind(id)) {
        case DialogItemKind::Edit:
        case DialogItemKind::MultiEdit:
            return dialog.UserType(id, Unescape(value));
        case DialogItemKind::Check:
        case DialogItemKind::Radio:
            if (value != "on" && value != "off") return false;
            if (dialog.ItemChecked(id) == (value == "on")) return true;
            return dialog.UserClick(id);
        case DialogItemKind::Combo: {
            int n = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            if (r.ec == std::errc() && r.ptr == value.data() + value.size()) return dialog.UserChooseCombo(id, n - 1);
            const std::string wanted = Unescape(value);
            for (int i = 0; i < dialog.ComboCount(id); ++i)
                if (dialog.ComboEntry(id, i) == wanted) return dialog.UserChooseCombo(id, i);
            return false;
        }
        case DialogItemKind::Tabs: {
            int n = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            return r.ec == std::errc() && r.ptr == value.data() + value.size() && dialog.UserSelectTab(id, n - 1);
        }
        case DialogItemKind::ColorButton: {
            if (value == "default") return dialog.UserChooseColor(id, 0x02575757);
            std::uint32_t rgb = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
            if (value.size() != 6 || r.ec != std::errc() || r.ptr != value.data() + value.size()) return false;
            const std::uint32_t ref = 0x02000000 | (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
            return dialog.UserChooseColor(id, ref);
        }
        default:
            return false;
        }
    }

    std::ostream& out_;
    std::function<bool()> nextLine_;
    // What is in front, innermost last; null for a sheet (the last of sheets_).
    std::vector<platform::Dialog*> open_;
    std::vector<platform::PropertySheet*> sheets_;
};

}  // namespace scriptdialogs
