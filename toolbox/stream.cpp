/*
 * Keeps the position arithmetic in the base class and leaves the storage to the two kinds. Write
 * and Read call WriteBytes and ReadBytes, which work at position_ without moving it, and advance
 * it only on success. Read asks GetSize first, so the primitives are never asked by it for bytes
 * beyond the end. The file kind remembers its size between writes to spare a query for each read.
 */
#include "toolbox/stream.h"

#include <algorithm>
#include <cstring>

#include "toolbox/file_io.h"
#include "toolbox/memory.h"

namespace {

constexpr std::int32_t kCopyChunk = 10240;

}  // namespace

ResultCode cStream::Write(const void* bytes, std::int32_t length) {
    if (length <= 0) return kNoErr;
    ResultCode r = WriteBytes(bytes, length);
    if (r == kNoErr) position_ += length;
    return r;
}

// At position 90 of 100 bytes, a request for 20 delivers 10, moves to 100 and answers -39. A
// position set beyond the end counts as nothing available.
ResultCode cStream::Read(void* bytes, std::int32_t length, std::int32_t* delivered) {
    if (delivered) *delivered = 0;
    if (length < 0) length = 0;
    std::int32_t size = 0;
    ResultCode r = GetSize(&size);
    if (r != kNoErr) return r;
    const std::int32_t available = std::max(size - position_, 0);
    const std::int32_t n = std::min(length, available);
    if (n > 0) {
        r = ReadBytes(bytes, n);
        if (r != kNoErr) return r;
        position_ += n;
        if (delivered) *delivered = n;
    }
    return n < length ? kEndOfDataErr : kNoErr;
}

// Copying 25000 bytes takes rounds of 10240, 10240 and 4520 through one temporary block.
ResultCode cStream::CopyTo(cStream& target, std::int32_t length) {
    if (length <= 0) return kNoErr;
    void* chunk = NewSizedBlockTemp(static_cast<std::uint32_t>(std::min(length, kCopyChunk)));
    if (!chunk) return kMemFullErr;
    ResultCode r = kNoErr;
    std::int32_t remaining = length;
    while (remaining > 0 && r == kNoErr) {
        const std::int32_t n = std::min(remaining, kCopyChunk);
        std::int32_t got = 0;
        r = Read(chunk, n, &got);
        // Written before the read's result is acted on, so the bytes of a short last read still
        // reach the target; when the read delivered nothing, Write does nothing. A write error
        // replaces the read's code, and either one ends the loop.
        const ResultCode w = target.Write(chunk, got);
        if (w != kNoErr) r = w;
        remaining -= n;
    }
    FreeSizedBlock(chunk);
    return r;
}

// cMemoryStream

cMemoryStream::cMemoryStream(std::int32_t growStep, bool temporary) : bytes_(1, growStep, temporary) {}

void cMemoryStream::Clear() {
    position_ = 0;
    bytes_.Truncate(0);
}

ResultCode cMemoryStream::GetSize(std::int32_t* size) {
    *size = bytes_.Count();
    return kNoErr;
}

ResultCode cMemoryStream::WriteBytes(const void* bytes, std::int32_t length) {
    if (length <= 0) return kNoErr;
    // Added in 64 bits, since position plus length can exceed the 32-bit range of the count.
    const std::int64_t end = static_cast<std::int64_t>(position_) + length;
    if (end > 0x7FFFFFFF) return kMemFullErr;
    const std::int32_t oldCount = bytes_.Count();
    // Grows only when the write passes the end; overwriting inside the content keeps the count.
    // With 10 bytes stored and the position at 15, writing 5 sets the count to 20, zeroes bytes 10
    // to 14 and fills 15 to 19.
    if (end > oldCount) {
        if (bytes_.SetCount(static_cast<std::int32_t>(end)) != kNoErr) return kMemFullErr;
        // A write that starts past the end leaves no uninitialised gap.
        if (position_ > oldCount)
            std::memset(bytes_.At(oldCount), 0, static_cast<std::size_t>(position_ - oldCount));
    }
    bytes_.Write(position_, bytes, length);
    return kNoErr;
}

ResultCode cMemoryStream::ReadBytes(void* bytes, std::int32_t length) {
    const std::int32_t n = std::min(length, std::max(bytes_.Count() - position_, 0));
    bytes_.Read(position_, n, bytes);
    return n < length ? kEndOfDataErr : kNoErr;
}

ResultCode cMemoryStream::CopyTo(cStream& target, std::int32_t length) {
    if (length <= 0) return kNoErr;
    const std::int32_t n = std::min(length, std::max(bytes_.Count() - position_, 0));
    // The target reads straight from this stream's storage, so the lock spans the whole write, and
    // is released before the result is tested so that a failure releases it too.
    bytes_.Lock();
    const ResultCode r = target.Write(bytes_.At(position_), n);
    bytes_.Unlock();
    if (r != kNoErr) return r;
    return n < length ? kEndOfDataErr : kNoErr;
}

// cFileStream

cFileStream::cFileStream(FileNumber file) : fd_(file) {}

ResultCode cFileStream::GetSize(std::int32_t* size) {
    if (cachedSize_ < 0) {
        const ResultCode r = FileGetSize(fd_, &cachedSize_);
        if (r != kNoErr) {
            // The failed call was given the cache itself to fill, so it is reset to "unknown" and
            // the next call asks again.
            cachedSize_ = -1;
            return r;
        }
    }
    *size = cachedSize_;
    return kNoErr;
}

ResultCode cFileStream::WriteBytes(const void* bytes, std::int32_t length) {
    // Dropped before the write, because even a failed one may have changed the file's length. A
    // change made to the file by other means is not noticed until the next write here.
    cachedSize_ = -1;
    cFileTransfer t;
    t.file = fd_;
    // The transfer record has one buffer field for both directions, hence the cast.
    t.buffer = const_cast<void*>(bytes);
    t.count = length;
    t.position = position_;
    return FileWriteAt(&t);
}

ResultCode cFileStream::ReadBytes(void* bytes, std::int32_t length) {
    cFileTransfer t;
    t.file = fd_;
    t.buffer = bytes;
    t.count = length;
    t.position = position_;
    return FileReadAt(&t);
}
