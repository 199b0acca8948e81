// cDrawSection: what an engine saves when it opens a draw section (the
// previous draw engine and current port, the port's font, and for a full
// section its clip and colours), so that closing the section puts back
// exactly what was there. The caller keeps the record for the section's life.
#pragma once
#include <cstdint>

#include "toolbox/color.h"
#include "toolbox/region.h"

class cFlowEngine;
class cPort;

struct cDrawSection {
    bool inner = false;  // the engine already held the section
    bool nested = false; // opened inside another engine's section
    bool full = false;
    cFlowEngine* previousEngine = nullptr;
    cPort* port = nullptr;
    cPort* previousPort = nullptr;
    std::int32_t fontIndex = 0;
    std::int32_t fontSize = 0;
    std::uint8_t fontStyle = 0;
    RgnHandle clip = nullptr; // a pooled region; none while printing
    cRgbColor fore;
    cRgbColor back;
};
