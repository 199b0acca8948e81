#include "app/text_color_menu.h"

#include <string>

#include "toolbox/error_report.h"

namespace {

platform::MenuNode Item(int string, std::uint32_t command) {
    unsigned char text[256];
    LoadStringP(text, string, 0);
    platform::MenuNode node;
    node.kind = platform::MenuNode::Kind::Item;
    node.id = command;
    node.text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    return node;
}

}  // namespace

void cTextColorMenu::Fill() {
    items_.clear();
    items_.push_back(Item(25686, 0));  // the palette's place; no command of its own
    items_.push_back(Item(25687, kTextColorDefault));
    items_.push_back(Item(25688, kTextColorCustom));
}

bool cTextColorMenu::OnCommand(std::uint32_t id) { return id >= kTextColorFirstCommand && id <= kTextColorLastCommand; }

cTextColorMenu& TextColorMenu() {
    static cTextColorMenu menu;
    return menu;
}

bool& TextColorMenuInstalled() {
    static bool installed = false;
    return installed;
}
