// cTagCursor: the read position over a tag's attribute text, and the scan
// that cuts that text into attributes. The tokenizer owns the cursor of the
// text it reads and hands it to the attribute holders, which read the
// attributes through it; skipping a tag uses the same scan, so that a tag
// always ends at the same ">" (the first one outside a quoted value).
//
// The text ends at `end` or at its first NUL, whichever comes first:
// nothing is ever read at or past `end`.
#pragma once
#include <cstdint>

struct cTagCursor {
    const char* position = nullptr;
    const char* end = nullptr;

    // The byte at the position; 0 at the end of the text.
    unsigned char Peek() const {
        return position < end ? static_cast<unsigned char>(*position) : 0;
    }
    unsigned char PeekAt(std::int32_t offset) const {
        return position + offset < end ? static_cast<unsigned char>(position[offset]) : 0;
    }
    bool AtEnd() const { return Peek() == 0; }
};

// White space inside tags: space, LF, TAB, FF and CR.
constexpr bool IsTagSpace(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
}

struct cTagAttribute {
    const char* name = nullptr;
    std::int32_t nameLength = 0;
    const char* value = nullptr; // null: no "=" followed the name
    std::int32_t valueLength = 0;
};

// Reads the next attribute with a non-empty name. False when the tag has
// ended: the position is then behind its ">", or at the end of the text.
bool NextTagAttribute(cTagCursor& cursor, cTagAttribute* attribute);

// Passes the rest of the tag, up to and including its ">"; false when the
// text ended first.
bool SkipTagText(cTagCursor& cursor);
