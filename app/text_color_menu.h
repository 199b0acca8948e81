// cTextColorMenu: the "&Color" submenu of the page menu's "&Style": the
// palette (25686) as a grid of the 81 fixed colours (cPaletteMenu, commands
// 25600 to 25680), "&Default" (25687, command 25682) and "&Custom..."
// (25688, command 25683), each with a round mark that follows the text
// colour popup's colour. A choice sets that popup's colour and posts the
// text colour command, which the active page view applies.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui_resources.h"
#include "toolbox/color.h"

inline constexpr std::uint32_t kTextColorFirstCommand = 25600;
inline constexpr std::uint32_t kTextColorLastCommand = 25700;
inline constexpr std::uint32_t kPaletteFirstCommand = 25600;
inline constexpr std::uint32_t kPaletteLastCommand = 25680;
inline constexpr std::uint32_t kTextColorDefault = 25682;
inline constexpr std::uint32_t kTextColorCustom = 25683;
inline constexpr std::uint32_t kTextColorCommand = 25830;

// The palette menu: item i (command 25600 + i) stands in column i / 9, row
// i % 9, and shows palette entry (i % 9) x 9 + i / 9, so that its rows and
// columns are the grid's. -1 for an id outside it.
int PaletteEntryOfCommand(std::uint32_t id);

class cTextColorMenu {
public:
    // The items with their texts from the string table.
    void Fill();
    const std::vector<platform::MenuNode>& Items() const { return items_; }
    // True for the menu's range of commands.
    bool OnCommand(std::uint32_t id);
    // Whether an item (0 palette, 1 default, 2 custom) carries its mark, and
    // in which colour (plain RGB).
    static bool Mark(int position, std::uint32_t* rgb);

private:
    void SetTextColor(ColorRef color, bool specific);
    std::vector<platform::MenuNode> items_;
};

// The program's one colour menu, and whether it has been put in the page
// menu (once per run).
cTextColorMenu& TextColorMenu();
bool& TextColorMenuInstalled();
