// Context menus: a popup of a menu resource shown at a screen point and
// waited for; the chosen item's command goes to the router like a menu
// bar's. Tests and scripts answer it through a hook instead of a real menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class MainWindow;

struct PopupItem {
    std::uint32_t command = 0;
    std::string text;  // Windows-1252, as the menu shows it
    bool enabled = false;
};

class PopupMenuHook {
public:
    virtual ~PopupMenuHook() = default;
    // The index of the chosen item, or -1 for none (the menu cancelled).
    virtual int ChooseItem(std::uint32_t menuId, const std::vector<PopupItem>& items) = 0;
};

// Not owned; null goes back to real menus.
void InstallPopupMenuHook(PopupMenuHook* hook);

// Popup `index` of menu resource `menuId` at (x, y) on the screen, owned by
// the main window. Its items ask for their states first (a disabled choice
// does nothing). Returns the command run, or 0.
std::uint32_t PopupMenu(MainWindow* owner, std::uint32_t menuId, int index, int x, int y);

// One colour of a swatch menu: its command and colour (0x00BBGGRR).
struct SwatchItem {
    std::uint32_t command = 0;
    std::uint32_t color = 0;
};

// A popup of 20 x 20 colour swatches, the highlighted one framed in its
// complementary colour, under `menuId` for the hook (each item's text is
// its colour value as "0xBBGGRR"). Returns the command run, or 0.
std::uint32_t PopupSwatches(MainWindow* owner, std::uint32_t menuId, const std::vector<SwatchItem>& swatches, int x,
                            int y);

}  // namespace platform
