// The text form of a dialog shown by the probe and the script tool:
// `dialog ID "CAPTION"`, then one `item` line per control with an id, by id;
// a key/value grid adds one `pair I "KEY" "VALUE"` line per pair.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/kv_grid.h"
#include "platform/text_scroller.h"

namespace dialogdump {

// Texts as the probe's dumps show them; the caller passes its escaper.
template <class Escape>
std::vector<std::string> Lines(platform::Dialog& dialog, Escape escape) {
    std::vector<std::string> out;
    // Whatever the escaper leaves raw goes into the line as it is, so keeping a text on one line
    // is up to the caller's escaper.
    auto quoted = [&](const std::string& text) { return "\"" + escape(text) + "\""; };
    out.push_back("dialog " + std::to_string(dialog.Template().id) + " " + quoted(dialog.Title()));
    std::vector<std::int32_t> ids = dialog.ItemIds();
    // Controls the program adds to the template's (the credits scroller).
    const std::vector<platform::TextScroller*> scrollers = platform::TextScrollersOf(dialog);
    // The scrollers' ids have to join the list before the sort, so that they appear in id order
    // among the template's controls.
    for (const platform::TextScroller* scroller : scrollers) ids.push_back(scroller->Id());
    std::sort(ids.begin(), ids.end());
    for (std::int32_t id : ids) {
        std::string line = "item " + std::to_string(id) + " ";
        // A grid writes several lines, and its item line must come before its pairs. It is
        // therefore pushed here and skips the common ending below, which is why disabled and
        // hidden are added separately and focus and modified are not shown.
        if (platform::GridWindow* grid = dialog.ItemGrid(id)) {
            const platform::GridListener& list = grid->Listener();
            line += "grid pairs " + std::to_string(list.GridPairCount()) + " top " + std::to_string(list.GridTop()) +
                    " rows " + std::to_string(list.GridRows()) + " visible " + std::to_string(list.GridVisibleRows());
            if (!dialog.ItemEnabled(id)) line += " disabled";
            if (!dialog.ItemShown(id)) line += " hidden";
            out.push_back(line);
            // Pairs are numbered from 0 and listed in full, not just the rows that are visible.
            for (int i = 0; i < list.GridPairCount(); ++i) {
                std::string key, value;
                list.GridPair(i, key, value);
                out.push_back("pair " + std::to_string(i) + " " + quoted(key) + " " + quoted(value));
            }
            continue;
        }
        // An item the dialog itself has under this id takes precedence and goes to the switch. The
        // scroller is asked for its own state here because the dialog has no item to ask about.
        if (const platform::TextScroller* scroller = platform::FindTextScroller(dialog, id); scroller && !dialog.HasItem(id)) {
            line += std::string("scroller ") + (scroller->IsRunning() ? "running" : "stopped");
            if (!scroller->IsShown()) line += " hidden";
            out.push_back(line);
            continue;
        }
        // There is no default: a kind without a case would give a line with just the id and the
        // state words.
        switch (dialog.ItemKind(id)) {
        case DialogItemKind::Edit:
        case DialogItemKind::MultiEdit:
            // A masked field never shows what it holds.
            if (dialog.ItemIsMasked(id)) line += std::string("edit ") + (dialog.ItemText(id).empty() ? "empty" : "set");
            else line += "edit " + quoted(dialog.ItemText(id));
            break;
        case DialogItemKind::Check:
            line += std::string("check ") + (dialog.ItemChecked(id) ? "1" : "0");
            break;
        case DialogItemKind::Radio:
            line += std::string("radio ") + (dialog.ItemChecked(id) ? "1" : "0");
            break;
        case DialogItemKind::Combo: {
            const int at = dialog.ComboSelection(id);
            // Selections count from 0 and are negative when nothing is chosen, but are printed
            // from 1. So -1 gives combo 0 with an empty text, and 2 gives combo 3. ComboEntry is
            // not called for a negative index.
            line += "combo " + std::to_string(at + 1) + " " + quoted(at >= 0 ? dialog.ComboEntry(id, at) : "");
            // Entries the program put there (not the template's) are listed.
            std::string entries;
            // The entries are joined by line ends, without one at the end, to match the form of
            // the template's list so that the two can be compared as whole strings.
            for (int i = 0; i < dialog.ComboCount(id); ++i) entries += (i ? "\n" : "") + dialog.ComboEntry(id, i);
            // Stays empty when the template lists no entries, so whatever the program added then
            // counts as different.
            std::string own;
            for (const DialogItemTemplate& t : dialog.Template().items)
                if (t.id == id && t.entries) own = t.entries;
            if (entries != own) {
                // The line ends may be replaced only after the comparison, since the template's
                // text still has them. Entries A and B are shown as A|B.
                for (char& c : entries)
                    if (c == '\n') c = '|';
                line += " entries " + quoted(entries);
            }
            break;
        }
        case DialogItemKind::Spin: {
            int low = 0, high = 0;
            dialog.SpinRange(id, low, high);
            line += "spin " + std::to_string(low) + " " + std::to_string(high) + " buddy " +
                    std::to_string(dialog.SpinBuddy(id));
            break;
        }
        case DialogItemKind::Button:
            line += "button " + quoted(dialog.ItemText(id));
            break;
        case DialogItemKind::ColorButton: {
            const std::uint32_t value = dialog.ItemColor(id);
            char hex[8];
            // Red is in the low byte, so the bytes are printed from low to high: 0x00332211 gives
            // 112233. The masks hold each part to two digits, and six digits with the NUL fit the
            // 8 bytes.
            std::snprintf(hex, sizeof hex, "%02X%02X%02X", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
            // The whole value is compared, top byte included: 0x00575757 has the same three colour
            // bytes but is printed as 575757.
            line += std::string("color ") + (value == 0x02575757 ? "default" : hex);
            break;
        }
        case DialogItemKind::Tabs: {
            const int at = dialog.TabSelection(id);
            // The number is printed from 1, as for a combo, so a selection of -1 shows as 0.
            line += "tabs " + std::to_string(at + 1) + " " + quoted(dialog.ItemText(id));
            break;
        }
        case DialogItemKind::Progress:
            line += "progress " + std::to_string(dialog.ItemProgress(id));
            break;
        // This text goes in without quotes or escaping, so a line end in it would split the dump
        // line.
        case DialogItemKind::Custom:
            // What the program says it shows.
            line += dialog.ItemText(id);
            break;
        case DialogItemKind::Label:
        case DialogItemKind::Group:
            line += "text " + quoted(dialog.ItemText(id));
            break;
        }
        // State words come last and in a fixed order, and are added only when they apply: a ticked
        // box that is disabled gives check 1 disabled.
        if (!dialog.ItemEnabled(id)) line += " disabled";
        if (!dialog.ItemShown(id)) line += " hidden";
        if (dialog.ItemHasFocus(id)) line += " focus";
        if (dialog.ItemModified(id)) line += " modified";
        out.push_back(line);
    }
    return out;
}

}  // namespace dialogdump
