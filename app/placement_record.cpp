#include "app/placement_record.h"

#include "toolbox/stream.h"

namespace {

ResultCode ReadLE32(cStream& stream, std::uint32_t& value) {
    unsigned char b[4];
    const ResultCode r = stream.Read(b, 4);
    if (r != kNoErr) return r;
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return kNoErr;
}

ResultCode ReadSigned(cStream& stream, std::int32_t& value) {
    std::uint32_t v = 0;
    const ResultCode r = ReadLE32(stream, v);
    if (r == kNoErr) value = static_cast<std::int32_t>(v);
    return r;
}

// left, top, right, bottom after the first value.
ResultCode ReadRectRest(cStream& stream, cLongRect& rect) {
    ResultCode r = ReadSigned(stream, rect.top);
    if (r == kNoErr) r = ReadSigned(stream, rect.right);
    if (r == kNoErr) r = ReadSigned(stream, rect.bottom);
    return r;
}

void PutLE32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

ResultCode WritePlacementRecord(cStream& stream, const cPlacementRecord& record) {
    std::uint32_t values[12];
    int n = 0;
    values[n++] = kPlacementMarker;
    values[n++] = 1;
    auto rect = [&](const cLongRect& r) {
        values[n++] = static_cast<std::uint32_t>(r.left);
        values[n++] = static_cast<std::uint32_t>(r.top);
        values[n++] = static_cast<std::uint32_t>(r.right);
        values[n++] = static_cast<std::uint32_t>(r.bottom);
    };
    rect(record.normal);
    values[n++] = record.showCommand;
    if (record.HasCurrentRect()) rect(record.current);
    values[n++] = record.dockingFlag;
    unsigned char bytes[sizeof values];
    for (int i = 0; i < n; ++i) PutLE32(bytes + 4 * i, values[i]);
    return stream.Write(bytes, 4 * n);
}

ResultCode ReadPlacementRecord(cStream& stream, cPlacementRecord& record) {
    std::uint32_t first = 0;
    ResultCode r = ReadLE32(stream, first);
    if (r != kNoErr) return r;
    record.versioned = first == kPlacementMarker;
    if (record.versioned) {
        r = ReadLE32(stream, record.version);
        if (r == kNoErr) r = ReadSigned(stream, record.normal.left);
    } else {
        record.normal.left = static_cast<std::int32_t>(first);
    }
    if (r == kNoErr) r = ReadRectRest(stream, record.normal);
    if (r == kNoErr) r = ReadLE32(stream, record.showCommand);
    if (r == kNoErr && record.HasCurrentRect()) {
        r = ReadSigned(stream, record.current.left);
        if (r == kNoErr) r = ReadRectRest(stream, record.current);
    }
    if (r == kNoErr && record.versioned) r = ReadLE32(stream, record.dockingFlag);
    return r;
}
