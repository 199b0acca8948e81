// What the line formatter hands a run object while it measures or draws a
// line: the kind of the paragraph block (headings, preformatted text and
// addresses choose their own fonts), the engine's drawing options, and while
// drawing the update region and draw flags that elements draw through.
#pragma once
#include <cstdint>

#include "toolbox/region.h"

struct cDrawContext {
    std::int32_t blockKind = 0;
    std::uint32_t options = 0;
    RgnHandle region = nullptr;
    std::uint32_t drawFlags = 0;
};
