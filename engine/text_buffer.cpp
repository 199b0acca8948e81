/*
 * Edits and searches a byte text whose spare room sits as a gap at the last edit. ReplaceBytes
 * works through that gap when the new bytes are in memory and fit; otherwise the array resizes the
 * span first and the bytes are filled in afterwards. The searches see the text as the up to two
 * stretches Pieces hands them, and the paragraph measures and the mark scan build on those
 * searches. ReplaceSpans instead works on contiguous storage, in one pass.
 */
#include "engine/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "toolbox/stream.h"

// This reference's length decides how much is copied; the target's is not consulted, so a target
// address must have room for it. In memory the two blocks may overlap.
ResultCode cDataRef::CopyTo(const cDataRef& target) const {
    if (length <= 0) return kNoErr;
    if (address && target.address) {
        std::memmove(target.address, address, static_cast<std::size_t>(length));
        return kNoErr;
    }
    if (address && target.stream) return target.stream->Write(address, length);
    if (stream && target.address) return stream->Read(target.address, length);
    if (stream && target.stream) return stream->CopyTo(*target.stream, length);
    return kParamErr;
}

ResultCode cTextBuffer::ReplaceBytes(std::uint32_t offset, std::uint32_t oldLength, const cDataRef& source) {
    // Tested in two steps because offset + oldLength could wrap around in 32 bits.
    if (offset > Length() || oldLength > Length() - offset) return kParamErr;
    const std::int32_t newLength = source.length > 0 ? source.length : 0;
    // Only the net growth must fit: replacing 3 bytes by 5 needs a gap of 2. A stream source takes
    // the longer path below unless it brings no bytes.
    if ((source.address || newLength == 0) && static_cast<std::int64_t>(newLength) - oldLength <= GapSize()) {
        // Through the gap, which the old span joins and the new bytes leave:
        // what moves is the text between this edit and the last one. The
        // capacity comes out as a replace of the whole span leaves it.
        MoveGap(static_cast<std::int32_t>(offset + oldLength));
        // With offset 2 and oldLength 2 the gap now stands at 4; dropping 2 bytes brings it back
        // to 2, where the new bytes go in.
        DropBeforeGap(static_cast<std::int32_t>(oldLength));
        if (newLength > 0) {
            auto* at = static_cast<unsigned char*>(FillGap(newLength));
            if (newLength == 1)
                *at = *static_cast<const unsigned char*>(source.address);
            else
                std::memmove(at, source.address, static_cast<std::size_t>(newLength));
        }
        if (static_cast<std::uint32_t>(newLength) < oldLength) ShrinkIfSlack();
        return kNoErr;
    }
    // Passing no bytes only makes the room; failing here comes before any byte of the source is
    // written.
    if (Replace(static_cast<std::int32_t>(offset), static_cast<std::int32_t>(oldLength), nullptr, newLength) !=
        kNoErr)
        return kMemFullErr;
    if (newLength == 0) return kNoErr;
    if (source.address) {
        auto* at = static_cast<unsigned char*>(At(static_cast<std::int32_t>(offset)));
        if (newLength == 1)
            *at = *static_cast<const unsigned char*>(source.address);
        else
            std::memmove(at, source.address, static_cast<std::size_t>(newLength));
        return kNoErr;
    }
    // The stream writes straight into the text, so the storage stays locked until the read
    // returns.
    auto* base = static_cast<unsigned char*>(Lock());
    cDataRef span;
    span.SetBuffer(base + offset, newLength);
    const ResultCode r = source.CopyTo(span);
    Unlock();
    return r;
}

ResultCode cTextBuffer::AppendByte(unsigned char byte) {
    if (Count() < Capacity()) {
        static_cast<void>(SetCount(Count() + 1));  // within the capacity: cannot fail
        *static_cast<unsigned char*>(At(Count() - 1)) = byte;
        return kNoErr;
    }
    return Insert(-1, &byte, 1) ? kNoErr : kMemFullErr;
}

// Text at or after the gap is stored gap bytes further on. With a gap of 10 at 4, offset 2 and
// length 5 give 2 bytes stored at 2 and 3 bytes stored at 14. The range is not checked and must
// lie within the text.
std::int32_t cTextBuffer::Pieces(std::uint32_t offset, std::uint32_t length, cPiece pieces[2]) const {
    const auto* bytes = static_cast<const unsigned char*>(RawAt(0));
    const auto gapAt = static_cast<std::uint32_t>(GapAt());
    const auto gap = static_cast<std::uint32_t>(GapSize());
    const std::uint32_t end = offset + length;
    std::int32_t n = 0;
    if (offset < gapAt && length > 0) {
        const std::uint32_t stop = std::min(end, gapAt);
        pieces[n++] = {bytes + offset, offset, stop - offset};
    }
    if (end > gapAt && length > 0) {
        const std::uint32_t from = std::max(offset, gapAt);
        pieces[n++] = {bytes + from + gap, from, end - from};
    }
    return n;
}

std::int32_t cTextBuffer::FindNextMark(std::uint32_t offset, std::uint32_t length) const {
    cPiece pieces[2];
    const std::int32_t n = Pieces(offset, length, pieces);
    for (std::int32_t k = 0; k < n; ++k)
        for (std::uint32_t i = 0; i < pieces[k].length; ++i)
            if (IsTextMark(pieces[k].bytes[i])) return static_cast<std::int32_t>(pieces[k].offset + i - offset);
    return -1;
}

std::int32_t cTextBuffer::FindPrevMark(std::uint32_t offset) const {
    cPiece pieces[2];
    const std::int32_t n = Pieces(0, offset, pieces);
    // Walks backward, later piece first. A mark directly before offset gives 1; one at 6 seen from
    // offset 10 gives 4.
    for (std::int32_t k = n; k-- > 0;)
        for (std::uint32_t i = pieces[k].length; i > 0; --i)
            if (IsTextMark(pieces[k].bytes[i - 1])) return static_cast<std::int32_t>(offset - (pieces[k].offset + i) + 1);
    return -1;
}

std::int32_t cTextBuffer::FindNextControl(std::uint32_t offset, std::uint32_t length, unsigned char* byte) const {
    cPiece pieces[2];
    const std::int32_t n = Pieces(offset, length, pieces);
    for (std::int32_t k = 0; k < n; ++k) {
        const unsigned char* p = pieces[k].bytes;
        for (std::uint32_t i = 0; i < pieces[k].length; ++i) {
            if (p[i] < 32) {
                if (byte) *byte = p[i];
                return static_cast<std::int32_t>(pieces[k].offset + i - offset);
            }
        }
    }
    return -1;
}

const unsigned char* cTextBuffer::BytesFrom(std::uint32_t offset) const {
    if (!GapOpen()) return static_cast<const unsigned char*>(RawAt(0));
    // The gap moves only toward the front here, so text behind it stays put and addresses from
    // earlier calls hold. Indexes below offset may read wrong bytes through the result.
    if (static_cast<std::uint32_t>(GapAt()) > offset) MoveGap(static_cast<std::int32_t>(offset));
    if (!GapOpen()) return static_cast<const unsigned char*>(RawAt(0));
    return static_cast<const unsigned char*>(RawAt(0)) + GapSize();
}

std::uint32_t cTextBuffer::ParagraphStart(std::uint32_t offset) const {
    const std::int32_t back = FindPrevMark(offset);
    // The mark belongs to the paragraph before, hence the 1 taken off. Without a mark the
    // paragraph starts at the text's start.
    return back < 0 ? offset : static_cast<std::uint32_t>(back - 1);
}

std::uint32_t cTextBuffer::ParagraphEnd(std::uint32_t offset) const {
    const std::uint32_t length = Length();
    if (offset >= length) return 0;
    const std::int32_t next = FindNextMark(offset, length - offset);
    return next < 0 ? length - offset : static_cast<std::uint32_t>(next + 1);
}

std::uint32_t cMarkTable::Scan(const cTextBuffer& text, std::uint32_t start, std::uint32_t end) {
    count = 0;
    current = 0;
    std::uint32_t position = start;
    while (position < end) {
        unsigned char byte = 0;
        const std::int32_t at = text.FindNextControl(position, end - position, &byte);
        if (at < 0) {
            position = end;
            break;
        }
        entries[count++] = {byte, position + static_cast<std::uint32_t>(at)};
        position += static_cast<std::uint32_t>(at) + 1;
        // Testing after each store keeps count within the table. A tab at 3 and a line break at 7
        // give two entries and a stop offset of 8, just past the break.
        if (count == kCapacity || IsLineEndingMark(byte)) break;
    }
    stopOffset = position;
    return position;
}

void cTextBuffer::ReplaceSpans(const cSpanEdit* edits, std::int32_t count) {
    if (count <= 0) return;
    const std::uint32_t oldTotal = Length();
    std::int64_t growth = 0;
    for (std::int32_t i = 0; i < count; ++i) growth += edits[i].Delta();
    const auto newTotal = static_cast<std::uint32_t>(oldTotal + growth);
    if (growth > 0) static_cast<void>(SetCount(static_cast<std::int32_t>(newTotal)));  // reserved by the caller
    // Fetched after any growth, so the address covers the enlarged text.
    auto* bytes = static_cast<unsigned char*>(Storage());
    // The text between two spans moves by the growth of the spans before
    // it: from the back when the text grows, from the front when it
    // shrinks, so that nothing is overwritten before it has moved.
    auto place = [&](std::int32_t i, std::int64_t shift) {
        const cSpanEdit& edit = edits[i];
        const std::uint32_t from = edit.offset + edit.oldLength;
        const std::uint32_t to = i + 1 < count ? edits[i + 1].offset : oldTotal;
        const auto start = static_cast<std::uint32_t>(edit.offset + shift);
        // The text after the span moves first, since a longer replacement would otherwise
        // overwrite its start.
        std::memmove(bytes + start + edit.length, bytes + from, to - from);
        if (edit.length) std::memcpy(bytes + start, edit.bytes, edit.length);
    };
    // One direction suits only one sign of change, which is why spans must not mix growing and
    // shrinking. In 10 bytes, growing 1 byte at 2 to 3 and 1 byte at 6 to 2 gives growth 3: the
    // second span lands at 8 with shift 2, then the first stays at 2 with shift 0.
    if (growth > 0) {
        std::int64_t shift = growth;
        for (std::int32_t i = count; i-- > 0;) {
            shift -= edits[i].Delta();
            place(i, shift);
        }
    } else {
        std::int64_t shift = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            place(i, shift);
            shift += edits[i].Delta();
        }
        // The count drops last because the tail must still be there to be moved.
        static_cast<void>(SetCount(static_cast<std::int32_t>(newTotal)));  // shrinking: cannot fail
    }
}
