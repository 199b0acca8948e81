#include "engine/text_buffer.h"

#include <cstring>

#include "toolbox/stream.h"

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
    if (offset > Length() || oldLength > Length() - offset) return kParamErr;
    const std::int32_t newLength = source.length > 0 ? source.length : 0;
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

std::int32_t cTextBuffer::FindNextMark(std::uint32_t offset, std::uint32_t length) const {
    const unsigned char* p = Bytes() + offset;
    for (std::uint32_t i = 0; i < length; ++i)
        if (IsTextMark(p[i])) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t cTextBuffer::FindPrevMark(std::uint32_t offset) const {
    const unsigned char* p = Bytes();
    for (std::uint32_t i = offset; i > 0; --i)
        if (IsTextMark(p[i - 1])) return static_cast<std::int32_t>(offset - i + 1);
    return -1;
}

std::int32_t cTextBuffer::FindNextControl(std::uint32_t offset, std::uint32_t length, unsigned char* byte) const {
    const unsigned char* p = Bytes() + offset;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (p[i] < 32) {
            if (byte) *byte = p[i];
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::uint32_t cTextBuffer::ParagraphStart(std::uint32_t offset) const {
    const std::int32_t back = FindPrevMark(offset);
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
    auto* bytes = static_cast<unsigned char*>(Storage());
    // The text between two spans moves by the growth of the spans before
    // it: from the back when the text grows, from the front when it
    // shrinks, so that nothing is overwritten before it has moved.
    auto place = [&](std::int32_t i, std::int64_t shift) {
        const cSpanEdit& edit = edits[i];
        const std::uint32_t from = edit.offset + edit.oldLength;
        const std::uint32_t to = i + 1 < count ? edits[i + 1].offset : oldTotal;
        const auto start = static_cast<std::uint32_t>(edit.offset + shift);
        std::memmove(bytes + start + edit.length, bytes + from, to - from);
        if (edit.length) std::memcpy(bytes + start, edit.bytes, edit.length);
    };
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
        static_cast<void>(SetCount(static_cast<std::int32_t>(newTotal)));  // shrinking: cannot fail
    }
}
