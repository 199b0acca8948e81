// cTextColorMenu: the "&Color" submenu of the page menu's "&Style". Until
// it draws the palette it holds its three items as plain texts: the
// palette (25686), "&Default" (25687, command 25682) and "&Custom..."
// (25688, command 25683). Its commands, 25600 to 25700, reach OnCommand,
// which changes nothing yet.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui_resources.h"

inline constexpr std::uint32_t kTextColorFirstCommand = 25600;
inline constexpr std::uint32_t kTextColorLastCommand = 25700;
inline constexpr std::uint32_t kTextColorDefault = 25682;
inline constexpr std::uint32_t kTextColorCustom = 25683;

class cTextColorMenu {
public:
    // The items with their texts from the string table.
    void Fill();
    const std::vector<platform::MenuNode>& Items() const { return items_; }
    // True for the menu's range of commands.
    bool OnCommand(std::uint32_t id);

private:
    std::vector<platform::MenuNode> items_;
};

// The program's one colour menu, and whether it has been put in the page
// menu (once per run).
cTextColorMenu& TextColorMenu();
bool& TextColorMenuInstalled();
