/*
 * Builds the colour submenu, answers which item carries the mark, and turns a chosen command into
 * a text colour. The colour itself lives in the text colour popup: marks are worked out from it at
 * each query, and a choice writes to it and then posts a command for others to apply. Fill must
 * run before Items has anything to attach, and it also installs the marker callback.
 */
#include "app/text_color_menu.h"

#include <string>

#include "app/app_palette.h"
#include "app/color_popup.h"
#include "platform/application.h"
#include "platform/color_chooser.h"
#include "toolbox/error_report.h"

namespace {

platform::MenuNode Item(int string, std::uint32_t command) {
    unsigned char text[256];
    LoadStringP(text, string, 0);
    platform::MenuNode node;
    node.kind = platform::MenuNode::Kind::Item;
    node.id = command;
    // The string is Pascal style: byte 0 is the length and the characters start at byte 1, so 256
    // bytes hold the longest one.
    node.text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    return node;
}

ColorRef EntryColor(int entry) {
    const cAppPalette* palette = AppPalette();
    // Without an application palette the fixed colours stand in; the mask leaves plain RGB,
    // without flags in the top byte.
    return (palette ? palette->Entry(entry) : FixedPaletteColor(entry)) & 0xFFFFFF;
}

// Fill hands out keys 1 to 3, while Mark counts positions from 0.
bool MarkOfKey(std::uint32_t key, std::uint32_t* rgb) { return cTextColorMenu::Mark(static_cast<int>(key) - 1, rgb); }

}  // namespace

int PaletteEntryOfCommand(std::uint32_t id) {
    if (id < kPaletteFirstCommand || id > kPaletteLastCommand) return -1;
    const int i = static_cast<int>(id - kPaletteFirstCommand);
    // Turns column-wise menu order into row-wise palette order: command 25601 gives i = 1, entry
    // 9, and command 25609 gives i = 9, entry 1.
    return (i % 9) * 9 + i / 9;
}

void cTextColorMenu::Fill() {
    items_.clear();
    platform::MenuNode palette = Item(25686, 0);
    palette.kind = platform::MenuNode::Kind::Popup;
    palette.gridRows = 9;
    palette.markKey = 1;
    for (std::uint32_t id = kPaletteFirstCommand; id <= kPaletteLastCommand; ++id) {
        platform::MenuNode cell;
        cell.kind = platform::MenuNode::Kind::Item;
        cell.id = id;
        // The swatch is a copy, so a later palette change shows only after another Fill.
        cell.swatch = EntryColor(PaletteEntryOfCommand(id));
        palette.children.push_back(cell);
    }
    items_.push_back(palette);
    items_.push_back(Item(25687, kTextColorDefault));
    items_.back().markKey = 2;
    items_.push_back(Item(25688, kTextColorCustom));
    items_.back().markKey = 3;
    platform::InstallMenuMarker(MarkOfKey);
}

bool cTextColorMenu::Mark(int position, std::uint32_t* rgb) {
    ColorRef color = 0;
    const bool specific = TextColorPopup().GetColor(color);
    const bool fixed = specific && IsFixedPaletteColor(color);
    *rgb = position == 1 ? 0 : (color & 0xFFFFFF);
    // The three conditions exclude each other and cover every case, so exactly one item is marked.
    switch (position) {
    case 0: return fixed;
    case 1: return !specific;
    case 2: return specific && !fixed;
    default: return false;
    }
}

void cTextColorMenu::SetTextColor(ColorRef color, bool specific) {
    static_cast<void>(TextColorPopup().SetColor(color, specific));  // an unchanged colour still applies
    if (platform::Application* app = platform::Application::Instance()) app->PostCommand(kTextColorCommand);
}

bool cTextColorMenu::OnCommand(std::uint32_t id) {
    if (id < kTextColorFirstCommand || id > kTextColorLastCommand) return false;
    if (id == kTextColorDefault) {
        SetTextColor(kUnsetColorRef, false);
    } else if (id == kTextColorCustom) {
        cAppPalette* palette = AppPalette();
        ColorRef custom[cAppPalette::kCustomCount] = {};
        // White fills the custom slots when there is no palette to supply them.
        for (ColorRef& c : custom) c = 0xFFFFFF;
        if (palette) palette->GetCustomColors(custom);
        std::uint32_t working[platform::kCustomColorCount];
        for (int i = 0; i < platform::kCustomColorCount; ++i) working[i] = custom[i];
        std::uint32_t chosen = 0;
        // The menu's dialog starts from black whatever the selection's colour.
        if (!platform::ChooseColor(0, working, chosen)) return true;
        // Reached only when ChooseColor succeeds; otherwise the custom colours and the text colour
        // stay as they were.
        for (int i = 0; i < cAppPalette::kCustomCount; ++i) custom[i] = working[i];
        if (palette) palette->SetCustomColors(custom);
        SetTextColor(chosen & 0xFFFFFF, true);
    } else if (const int entry = PaletteEntryOfCommand(id); entry >= 0) {
        SetTextColor(kPaletteRelative | EntryColor(entry), true);
    }
    // Ids in the range that name no item, such as 25681, also end here: claimed, with nothing
    // changed.
    return true;
}

cTextColorMenu& TextColorMenu() {
    static cTextColorMenu menu;
    return menu;
}

bool& TextColorMenuInstalled() {
    static bool installed = false;
    return installed;
}
