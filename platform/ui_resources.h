// The menus and accelerator tables compiled into the binary from
// resources/menus.txt and resources/accelerators.txt. Texts come out as
// Windows-1252 bytes; a menu text keeps its "&" and its tab label.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MenuNode {
    enum class Kind { Popup, Item, Separator };
    Kind kind = Kind::Item;
    std::uint32_t id = 0;  // items only
    std::string text;
    std::vector<MenuNode> children;  // popups only
    bool grayed = false;             // popups: shown disabled
    // Owner-drawn colour menus. A non-zero mark key shows a round mark
    // beside the text in the colour the installed marker gives as the
    // menu opens. A popup with grid rows shows its items as colour cells
    // (each child's swatch, plain RGB), that many to a column.
    std::uint32_t markKey = 0;
    int gridRows = 0;
    std::uint32_t swatch = 0;
};

// What a mark key shows: false for no mark, else its colour (plain RGB).
using MenuMarker = bool (*)(std::uint32_t markKey, std::uint32_t* rgb);
// Not owned; null: no item shows a mark.
void InstallMenuMarker(MenuMarker marker);

struct MenuResource {
    std::uint32_t id = 0;
    std::uint32_t helpId = 0;  // context-help id of its popups; 0 for none
    std::vector<MenuNode> items;
};

struct Accelerator {
    std::string keys;  // Qt's portable form, "Ctrl+Shift+N"
    std::uint32_t command = 0;
};

// False when the resource has no such menu or table.
bool LoadMenuResource(std::uint32_t id, MenuResource& menu);
bool LoadAcceleratorTable(std::uint32_t id, std::vector<Accelerator>& table);

// The menus as every window builds them: a change here shows in the menu
// bars made from now on, as a shared menu of the framework does. Both are
// false when the menu has no popup of that text (Windows-1252, "&" kept)
// or the popup no item at that position.
//
// Makes the item at `position` of the popup a submenu of the items,
// keeping the item's text.
bool AttachMenuPopup(std::uint32_t menuId, const std::string& popupText, int position,
                     const std::vector<MenuNode>& items);
bool SetMenuItemGrayed(std::uint32_t menuId, const std::string& popupText, int position, bool grayed);
// The item at a position of a popup, for tests; false when there is none.
bool GetMenuItem(std::uint32_t menuId, const std::string& popupText, int position, MenuNode& item);
// A menu made at run time (tests); it replaces one of the same id.
void AddMenuResource(const MenuResource& menu);

// The parsers behind them, for tests: false with the first bad line's
// number in `badLine`.
bool ParseMenus(const std::string& text, std::vector<MenuResource>& menus, int& badLine);
bool ParseAccelerators(const std::string& text,
                       std::vector<std::pair<std::uint32_t, std::vector<Accelerator>>>& tables,
                       int& badLine);

}  // namespace platform
