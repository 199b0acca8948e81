// The engine's characters: one byte each, with the control marks that end
// lines and paragraphs between them. Every embedded element stands as one
// "?" byte; which element it is, only the run table knows. Every other
// structure of the engine is indexed by byte offsets into this buffer.
#pragma once
#include <cstdint>

#include "engine/span_edit.h"
#include "toolbox/dyn_array.h"
#include "toolbox/result.h"

class cStream;

inline constexpr unsigned char kMarkLineBreak = 13;        // Shift+Enter; closes a block at its end
inline constexpr unsigned char kMarkBreakClearLeft = 21;
inline constexpr unsigned char kMarkBreakClearRight = 22;
inline constexpr unsigned char kMarkBreakClearAll = 23;
inline constexpr unsigned char kMarkParagraph = 24;        // Enter
inline constexpr unsigned char kMarkBareLineEnd = 25;      // a line end in the HTML text only
inline constexpr unsigned char kElementByte = '?';

// The bytes that end a paragraph.
constexpr bool IsTextMark(unsigned char b) { return b == kMarkLineBreak || (b >= 21 && b <= 25); }
// The marks that end a line for the mark scan (the bare line end does not).
constexpr bool IsLineEndingMark(unsigned char b) { return b == kMarkLineBreak || (b >= 21 && b <= 24); }

// Names a block of bytes to copy: in memory, or the next bytes of a stream.
struct cDataRef {
    void* address = nullptr;
    cStream* stream = nullptr;
    std::int32_t length = 0;

    std::int32_t SetBuffer(const void* bytes, std::int32_t n) {
        address = const_cast<void*>(bytes);
        stream = nullptr;
        length = n;
        return n;
    }
    std::int32_t SetStream(cStream* s, std::int32_t n) {
        address = nullptr;
        stream = s;
        length = n;
        return n;
    }
    // Copies this reference's bytes into the target; the stream's code, or 0.
    ResultCode CopyTo(const cDataRef& target) const;
};

// The text keeps its spare room as a gap at the last edit, so that typing
// moves only the bytes between one keystroke and the next; ByteAt, the
// searches and BytesFrom read around the gap. Bytes() and every access of
// the base class close it: the whole text is contiguous again.
class cTextBuffer : public cDynArray {
public:
    explicit cTextBuffer(std::int32_t growStep = 64) : cDynArray(1, growStep) {}

    // Replaces the old span by the source's bytes. -108 leaves the text as it
    // was; a stream that cannot deliver passes its code, the span resized.
    ResultCode ReplaceBytes(std::uint32_t offset, std::uint32_t oldLength, const cDataRef& source);
    ResultCode AppendByte(unsigned char byte);
    // Every span of a one-pass edit at once, moving each byte once. The
    // spans' lengths all grow or all shrink (or stay); the caller reserved
    // the growth, so this cannot fail.
    void ReplaceSpans(const cSpanEdit* edits, std::int32_t count);

    // Index relative to offset of the first mark among length bytes, or -1.
    std::int32_t FindNextMark(std::uint32_t offset, std::uint32_t length) const;
    // Distance back from offset to the nearest mark before it, or -1.
    std::int32_t FindPrevMark(std::uint32_t offset) const;
    // Index relative to offset of the first byte below 32, with that byte.
    std::int32_t FindNextControl(std::uint32_t offset, std::uint32_t length, unsigned char* byte) const;
    // Bytes from the start of the paragraph holding offset up to offset.
    std::uint32_t ParagraphStart(std::uint32_t offset) const;
    // Bytes from offset up to and including the next mark (or the text end).
    std::uint32_t ParagraphEnd(std::uint32_t offset) const;

    const unsigned char* Bytes() const { return static_cast<const unsigned char*>(Storage()); }
    // An address b at which b[i] is byte i for every i from offset to the
    // end; the gap, moved to the offset when it stood after it, is passed
    // over. Valid until the next edit or the next call that closes the gap
    // (Bytes(), any access of the base class); other BytesFrom calls leave
    // it valid.
    const unsigned char* BytesFrom(std::uint32_t offset) const;
    unsigned char ByteAt(std::uint32_t offset) const {
        const auto* bytes = static_cast<const unsigned char*>(RawAt(0));
        return bytes[offset < static_cast<std::uint32_t>(GapAt()) ? offset : offset + GapSize()];
    }
    std::uint32_t Length() const { return static_cast<std::uint32_t>(Count()); }

private:
    // The stored pieces of [offset, offset + length): up to two, either side
    // of the gap.
    struct cPiece {
        const unsigned char* bytes;
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::int32_t Pieces(std::uint32_t offset, std::uint32_t length, cPiece pieces[2]) const;
};

// The control bytes of one line, walked by the line formatter. A scan stops
// after 32 entries or after a mark that ends the line; the formatter then
// scans again from the stop offset.
struct cMarkTable {
    static constexpr int kCapacity = 32;
    struct Entry {
        unsigned char mark;
        std::uint32_t offset;
    };

    Entry entries[kCapacity] = {};
    std::int32_t count = 0;
    std::uint32_t stopOffset = 0;
    std::int32_t current = 0;

    std::uint32_t Scan(const cTextBuffer& text, std::uint32_t start, std::uint32_t end);
    std::uint32_t CurrentOffset() const { return current < count ? entries[current].offset : 0xFFFFFFFFu; }
    unsigned char CurrentMark() const { return current < count ? entries[current].mark : 0; }
    void Next() { ++current; }
    void Reset() {
        count = 0;
        stopOffset = 0;
        current = 0;
    }
};
