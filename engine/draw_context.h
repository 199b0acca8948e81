// What the line formatter hands a run object while it measures or draws a
// line: the kind of the paragraph block (headings, preformatted text and
// addresses choose their own fonts) and the engine's drawing options.
#pragma once
#include <cstdint>

struct cDrawContext {
    std::int32_t blockKind = 0;
    std::uint32_t options = 0;
};
