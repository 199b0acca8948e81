// Test equipment: the pairs a dialog's key/value grid holds, as texts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/kv_grid.h"

// Each pair as KEY, the separator, VALUE; {"no grid"} when the item has none.
inline std::vector<std::string> GridPairTexts(platform::Dialog& dialog, std::int32_t id, const std::string& separator) {
    platform::GridWindow* grid = dialog.ItemGrid(id);
    if (!grid) return {"no grid"};
    std::vector<std::string> out;
    for (int i = 0; i < grid->Listener().GridPairCount(); ++i) {
        std::string key, value;
        grid->Listener().GridPair(i, key, value);
        out.push_back(key + separator + value);
    }
    return out;
}
