// quillet-script's lines for tables: `incell T CELL|caption [START [END]]`
// puts the caret (or a selection) into a cell or the caption of table T, as
// a click there leaves it; `cells T FIRST LAST` selects cells, as a drag
// across them leaves them. Tables are numbered in walker order, as the
// probe's `table` dump numbers them. Also the pane's pages for the dialog
// verbs, and the pane line of `dump panes` (tests/tools/README.md).
#pragma once
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include "dialogs/properties_manager.h"
#include "dialogs/table_settings_dlg.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/tools/probe_tables.h"
#include "views/page_view.h"
#include "views/text_view.h"

namespace script_tables {

inline bool Int(const std::string& word, std::int32_t& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return !word.empty() && ec == std::errc() && end == word.data() + word.size();
}

// Makes table `index` the active object of its engine, and each table it
// sits in active in turn with the cell that holds it.
inline void Activate(const std::vector<probe::TableEntry>& tables, std::int32_t index) {
    const probe::TableEntry& entry = tables[static_cast<std::size_t>(index)];
    if (entry.parent >= 0) {
        Activate(tables, entry.parent);
        cTableElement* parent = tables[static_cast<std::size_t>(entry.parent)].table;
        cFlowEngine* holder = entry.cell == kCaptionIndex ? parent->Caption() : parent->GetCellFlow(entry.cell);
        if (holder) static_cast<void>(parent->SetActiveNestedEngine(holder, true));
    }
    if (cFlowEngine* owner = entry.table->GetOwner()) static_cast<void>(owner->SetActiveObject(entry.table, true));
}

inline bool Verb(const std::string& verb, const std::vector<std::string>& words, bool& handled) {
    handled = verb == "incell" || verb == "cells";
    if (!handled) return false;
    auto* view = dynamic_cast<cTextView*>(ActiveFrameView());
    if (!view || !view->Engine()) {
        std::cout << "no view\n";
        return true;
    }
    std::int32_t t = 0, cell = 0;
    if (words.size() < 2 || !Int(words[0], t)) return false;
    const std::vector<probe::TableEntry> tables = probe::CollectTables(*view->Engine());
    if (t < 0 || t >= static_cast<std::int32_t>(tables.size())) {
        std::cout << "no table " << t << '\n';
        return true;
    }
    cTableElement* table = tables[static_cast<std::size_t>(t)].table;
    view->FocusDraw();
    if (verb == "cells") {
        std::int32_t last = 0;
        if (words.size() != 3 || !Int(words[1], cell) || !Int(words[2], last)) return false;
        if (cell < 0 || last < 0 || cell >= table->CellCount() || last >= table->CellCount() ||
            !table->GetCellFlow(cell)) {
            std::cout << "no cell " << (cell < 0 || cell >= table->CellCount() ? cell : last) << '\n';
            return true;
        }
        Activate(tables, t);
        table->ActivateCell(cell, false);
        if (last == cell || !table->ExtendCellSelection(last, nullptr)) table->SetCellSelection(cell, last, true);
        view->SelectionChanged(false);
        return true;
    }
    if (words.size() > 4) return false;
    cFlowEngine* engine = nullptr;
    if (words[1] == "caption") engine = table->Caption();
    else if (Int(words[1], cell) && cell >= 0 && cell < table->CellCount()) engine = table->GetCellFlow(cell);
    else if (words[1] != "caption" && !Int(words[1], cell)) return false;
    if (!engine) {
        std::cout << "no cell " << words[1] << '\n';
        return true;
    }
    std::int32_t start = 0, end = 0;
    if (words.size() > 2 && !Int(words[2], start)) return false;
    end = start;
    if (words.size() > 3 && !Int(words[3], end)) return false;
    const auto length = static_cast<std::int32_t>(engine->Text().Length());
    if (start < 0 || end < start || end > length) return false;
    Activate(tables, t);
    table->ClearCellSelection(true);
    static_cast<void>(table->SetActiveNestedEngine(engine, true));
    engine->SetSelection(cTextRange(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)), true);
    view->SelectionChanged(false);
    return true;
}

// The pane's page that holds an item, for the dialog verbs; null when the
// table pane is not shown or no page has the item.
inline platform::Dialog* PaneItemDialog(std::int32_t id) {
    cPaneSlot& slot = PaneSlot(ePaneSlot::kTable);
    auto* pane = dynamic_cast<CTableSettingsDialog*>(slot.pane);
    if (!pane || !pane->HasWindow() || !pane->Window()->IsShown()) return nullptr;
    platform::Dialog* page = pane->GetItem(static_cast<std::uint32_t>(id));
    return page && page != pane->Window() && page->IsShown() ? page : nullptr;
}

// The shown page of a table pane; empty for another dialog.
inline std::vector<platform::Dialog*> PanePages(platform::Dialog& pane) {
    std::vector<platform::Dialog*> pages;
    cPaneSlot& slot = PaneSlot(ePaneSlot::kTable);
    auto* table = dynamic_cast<CTableSettingsDialog*>(slot.pane);
    if (!table || table->Window() != &pane) return pages;
    for (std::uint32_t probe : {static_cast<std::uint32_t>(kTableRowsItem), static_cast<std::uint32_t>(kCellWidthItem)})
        if (platform::Dialog* page = table->GetItem(probe); page && page->IsShown()) pages.push_back(page);
    return pages;
}

}  // namespace script_tables
