// The toolbars compiled into the binary from resources/toolbars.txt: per bar
// its buttons' image size and its items in order, each a button (its
// command id and the one or two characters its image shows) or a gap.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ToolbarItem {
    bool separator = false;
    std::uint32_t id = 0;
    std::string glyph;             // UTF-8
    std::uint32_t color = 0x202080;  // RRGGBB
};

struct ToolbarResource {
    std::uint32_t id = 0;
    int width = 16, height = 15;
    std::vector<ToolbarItem> items;
};

// False when the resources hold no such bar.
bool LoadToolbarResource(std::uint32_t id, ToolbarResource& bar);
// The parser behind it, for tests: the bars of the text alone; false with
// the first bad line's number.
bool ParseToolbars(const std::string& text, std::vector<ToolbarResource>& bars, int& badLine);

}  // namespace platform
