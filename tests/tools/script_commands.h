// quillet-script's page commands: `dump commands` asks ids through the
// router as menu items do, and the colour popup and colour dialog take the
// script's answers.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "app/color_popup.h"
#include "platform/color_chooser.h"
#include "platform/commands.h"
#include "platform/popup_window.h"
#include "tests/tools/text_escape.h"

namespace scriptcommands {

// The ids a bare `dump commands` asks, ascending.
inline std::vector<std::uint32_t> DefaultIds() {
    std::vector<std::uint32_t> ids;
    // Both ends count, so range(110, 110) gives one id. The calls below ascend without
    // overlapping, so each id is asked once and the dump comes out in this order.
    auto range = [&](std::uint32_t a, std::uint32_t b) {
        for (std::uint32_t id = a; id <= b; ++id) ids.push_back(id);
    };
    range(110, 110);
    range(25780, 25781);
    range(25786, 25786);
    range(25792, 25796);
    range(25798, 25817);
    range(25830, 25830);
    range(25846, 25874);
    range(25878, 25882);
    range(25884, 25884);
    range(25921, 25926);
    range(25930, 25934);
    range(25940, 25942);
    range(26840, 26845);
    range(27000, 27000);
    range(27118, 27118);
    range(40000, 40060);
    range(57632, 57632);
    range(57634, 57637);
    range(57642, 57643);
    range(60000, 60000);
    return ids;
}

// "ID" or "FIRST-LAST" words; false for anything else.
inline bool ParseIds(const std::string& rest, std::vector<std::uint32_t>& ids) {
    std::size_t at = 0;
    while (at < rest.size()) {
        std::size_t end = rest.find(' ', at);
        if (end == std::string::npos) end = rest.size();
        const std::string word = rest.substr(at, end - at);
        // Steps over the blank. After the last word this lands past the end of rest, which ends
        // the loop.
        at = end + 1;
        // Two blanks in a row, or one at the start, give an empty word, which is no error.
        if (word.empty()) continue;
        // The search starts at the second character, so a leading dash is not taken as the
        // separator; such a word then fails as a number.
        const std::size_t dash = word.find('-', 1);
        auto number = [](const std::string& w, std::uint32_t& out) {
            auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
            // The whole word must be digits: "12a" parses as 12 but stops before the "a", so it is
            // refused.
            return ec == std::errc() && p == w.data() + w.size();
        };
        std::uint32_t first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!number(word, first)) return false;
            last = first;
        } else if (!number(word.substr(0, dash), first) || !number(word.substr(dash + 1), last) || last < first) {
            return false;
        }
        // "25780-25782" adds 25780, 25781 and 25782. Ids from earlier words stay in the vector
        // when a later word fails.
        for (std::uint32_t id = first; id <= last; ++id) ids.push_back(id);
    }
    return true;
}

// The ids are parsed in full before the first line is printed, so a bad word gives false and no
// output. Each id gets one line: id, enabled, check and, when there is one, the text.
inline bool DumpCommands(const std::string& rest) {
    std::vector<std::uint32_t> ids;
    if (rest.empty()) ids = DefaultIds();
    else if (!ParseIds(rest, ids)) return false;
    const platform::CommandRouter router = platform::CommandRouter::ForActiveWindow();
    for (std::uint32_t id : ids) {
        platform::CommandState state(id, platform::CommandState::Kind::MenuItem);
        router.UpdateState(state);
        // The check column has three values: "-" for a negative Check(), otherwise "1" or "0".
        std::cout << id << ' ' << (state.Enabled() ? 1 : 0) << ' '
                  << (state.Check() < 0 ? "-" : state.Check() ? "1" : "0");
        if (!state.Text().empty()) std::cout << ' ' << textescape::Escape(state.Text().data(), state.Text().size());
        std::cout << '\n';
    }
    return true;
}

// Red is the lowest byte of the value but the first pair of digits, so 0x332211 prints as
// "112233". Bits above the low 24 are dropped.
inline std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    return text;
}

// The reverse of Hex: "112233" reads as 0x112233 and leaves as 0x332211, with the outer bytes
// swapped and green staying in the middle. Either case of digit is taken. On failure rgb keeps its
// old value.
inline bool ParseHex(const std::string& word, std::uint32_t& rgb) {
    if (word.size() != 6) return false;
    std::uint32_t value = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + 6, value, 16);
    if (ec != std::errc() || p != word.data() + 6) return false;
    rgb = ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
    return true;
}

// Changes ASCII letters only, whatever the locale.
inline std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The colour popup prints its colour and presses what the answer names:
// `grid R C`, `default`, `custom` or `cancel` (a press outside it).
class ColorPopups final : public platform::PopupWindowHook {
public:
    explicit ColorPopups(std::deque<std::string>& answers) : answers_(answers) {}
    void Shown(platform::PopupWindow& popup) override {
        std::cout << "colorpopup " << popup.Id() << ' ' << popup.State() << '\n';
        // With no answer left nothing is pressed, and the popup is left as it is.
        if (answers_.empty()) return;
        const std::string answer = Lower(answers_.front());
        answers_.pop_front();
        platform::Rect r{};
        // ControlRect both tests for the control and fills r. If it gives false, the answer falls
        // through to the press outside at the end.
        if (answer == "default" && popup.ControlRect(kDefaultWellControl, &r)) {
            popup.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        } else if (answer == "custom" && popup.ControlRect(kCustomWellControl, &r)) {
            popup.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        } else if (answer.rfind("grid ", 0) == 0 && popup.ControlRect(kColorGridControl, &r)) {
            int row = -1, column = -1;
            // Rows and columns count from 0 to 8. A cell outside that range, or one that doesn't
            // parse, presses nothing, although the answer is already used up.
            if (std::sscanf(answer.c_str() + 5, "%d %d", &row, &column) == 2 && row >= 0 && column >= 0 &&
                row < 9 && column < 9) {
                // Aims at the middle of the cell: in a grid 180 wide each cell is 20, so column 2
                // is pressed at left + 50.
                const int w = r.Width() / 9, h = r.Height() / 9;
                popup.Click(r.left + column * w + w / 2, r.top + row * h + h / 2);
            }
        } else {
            popup.Click(-1, -1);
        }
    }

private:
    // A reference, so the deque must outlive the hook; answers queued later are seen too.
    std::deque<std::string>& answers_;
};

// The colour dialog prints the colour it starts from; `answer RRGGBB`
// chooses a colour, anything else cancels.
class ColorDialogs final : public platform::ColorChooserHook {
public:
    explicit ColorDialogs(std::deque<std::string>& answers) : answers_(answers) {}
    bool Choose(std::uint32_t initial, std::uint32_t (&custom)[platform::kCustomColorCount],
                std::uint32_t& chosen) override {
        std::cout << "colordialog " << Hex(initial) << " custom";
        // The custom colours are printed only, never changed here.
        for (std::uint32_t c : custom) std::cout << ' ' << Hex(c);
        std::cout << '\n';
        if (answers_.empty()) return false;
        const std::string answer = answers_.front();
        answers_.pop_front();
        // A bad answer is used up as well and gives false, with chosen left untouched.
        return ParseHex(answer, chosen);
    }

private:
    std::deque<std::string>& answers_;
};

}  // namespace scriptcommands
