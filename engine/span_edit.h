// cSpanEdit: one span of an edit that changes many places of one engine's
// text in a single pass (Replace All, and its Undo and Redo). Offsets are in
// the text as it was before the pass; the spans come in text order and
// never overlap.
#pragma once
#include <cstdint>

class cTextStyle;

// A run of the new bytes: its end relative to the span's new bytes and its
// style (pooled; the engine takes references of its own).
struct cStyleSpan {
    std::uint32_t end = 0;
    cTextStyle* style = nullptr;
};

struct cSpanEdit {
    std::uint32_t offset = 0;
    std::uint32_t oldLength = 0;
    const unsigned char* bytes = nullptr;
    std::uint32_t length = 0;
    // Without styles the new bytes take the style at offset, as a replace
    // with plain bytes does.
    const cStyleSpan* styles = nullptr;
    std::int32_t styleCount = 0;

    std::int64_t Delta() const { return static_cast<std::int64_t>(length) - oldLength; }
};
