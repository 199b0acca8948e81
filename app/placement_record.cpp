/*
 * Converts a window's placement to and from a run of 32-bit words. Both directions follow the same
 * order, in which the show command decides whether a current rectangle follows, so a change to one
 * needs the same change to the other.
 */
#include "app/placement_record.h"

#include "app/little_endian.h"
#include "toolbox/stream.h"

ResultCode WritePlacementRecord(cStream& stream, const cPlacementRecord& record) {
    // Room for the longest record: 2 + 4 + 1 + 4 + 1 = 12 words.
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
    // A group of values per read: this runs for every restored window.
    unsigned char b[7 * 4];  // [marker, version,] left, top, right, bottom, show
    auto word = [&b](int i) { return GetLE32(b + 4 * i); };
    auto setRect = [&](cLongRect& rect, int from, int count) {
        std::int32_t* fields[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
        for (int i = 0; i < 4 && i < count; ++i) *fields[i] = static_cast<std::int32_t>(word(from + i));
    };
    // The first word decides the form: it is the marker or, in an older record, already the left
    // edge, so it stays in the buffer.
    ResultCode r = stream.Read(b, 4);
    if (r != kNoErr) return r;
    record.versioned = word(0) == kPlacementMarker;
    const int first = record.versioned ? 2 : 0;  // where left stands
    std::int32_t got = 0;
    r = stream.Read(b + 4, 4 * (first + 4), &got);
    // Counts the whole words held, the first included. If a versioned record breaks off after 12
    // more bytes, words is 4 and only left and top are set; a negative count sets nothing.
    const int words = 1 + got / 4;
    if (record.versioned && words > 1) record.version = word(1);
    setRect(record.normal, first, words - first);
    if (r != kNoErr) return r;
    record.showCommand = word(first + 4);
    if (record.HasCurrentRect()) {
        r = stream.Read(b, 16, &got);
        setRect(record.current, 0, got / 4);
        if (r != kNoErr) return r;
    }
    if (record.versioned) {
        r = stream.Read(b, 4);
        if (r != kNoErr) return r;
        record.dockingFlag = word(0);
    }
    return kNoErr;
}
