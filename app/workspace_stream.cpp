/*
 * Converts workspace entries to one byte stream and back, and keeps that stream in a compound
 * file. Decoding moves a single offset through the buffer and checks what is left before each
 * read. Placement records carry no length of their own in the stream, so the decoder lets
 * ReadPlacementRecord read from a view of the remaining bytes and takes the position it stops at
 * as the record's size.
 */
#include "app/workspace_stream.h"

#include <cstdio>
#include <cstring>

#include "app/little_endian.h"
#include "platform/compound_file.h"
#include "platform/user_folders.h"
#include "toolbox/stream.h"

namespace {

void AppendLE32(std::vector<unsigned char>& out, std::uint32_t v) {
    unsigned char b[4];
    PutLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Reads bytes that stay where they are; writes are refused.
class cByteSpanStream : public cStream {
public:
    // Only borrows the bytes, so the buffer must outlive the stream. The decoder's size limit
    // keeps the cast to 32 bits from losing anything.
    cByteSpanStream(const unsigned char* bytes, std::size_t size)
        : bytes_(bytes), size_(static_cast<std::int32_t>(size)) {}
    FourCC GetKind() const override { return kMemoryStreamKind; }
    ResultCode GetSize(std::int32_t* size) override {
        *size = size_;
        return kNoErr;
    }
    ResultCode WriteBytes(const void*, std::int32_t) override { return kIOErr; }
    ResultCode ReadBytes(void* bytes, std::int32_t length) override {
        // Comparing with the bytes left, rather than adding length to the position, cannot
        // overflow. A read that does not fit copies nothing.
        if (position_ > size_ || length > size_ - position_) return kEndOfDataErr;
        std::memcpy(bytes, bytes_ + position_, static_cast<std::size_t>(length));
        return kNoErr;
    }

private:
    const unsigned char* bytes_;
    std::int32_t size_;
};

}  // namespace

std::vector<unsigned char> EncodeWorkspaceStream(const std::vector<cWorkspaceEntry>& entries) {
    std::size_t size = 4;
    // 24 is the index (4), the GUID (16) and the state length (4); the initial 4 is the end
    // marker. Entries skipped below are counted too, so this is an upper bound, good enough for
    // reserve.
    for (const cWorkspaceEntry& e : entries) size += 24 + e.state.size() + e.placement.size();
    std::vector<unsigned char> out;
    out.reserve(size);
    std::uint32_t index = 0;
    for (const cWorkspaceEntry& e : entries) {
        if (e.state.empty()) continue;
        AppendLE32(out, index++);
        out.insert(out.end(), e.classGuid.bytes, e.classGuid.bytes + 16);
        AppendLE32(out, static_cast<std::uint32_t>(e.state.size()));
        out.insert(out.end(), e.state.begin(), e.state.end());
        out.insert(out.end(), e.placement.begin(), e.placement.end());
    }
    AppendLE32(out, kWorkspaceEndMarker);
    return out;
}

bool DecodeWorkspaceStream(const unsigned char* bytes, std::size_t size, std::vector<cWorkspaceEntry>& entries) {
    entries.clear();
    if (size > kMaxWorkspaceStream) return false;
    entries.reserve(16);
    std::size_t at = 0;
    // Cannot wrap below zero, because at moves forward only after the bytes it passes have been
    // checked.
    auto left = [&] { return size - at; };
    for (;;) {
        if (left() < 4) break;  // no end marker
        const std::uint32_t index = GetLE32(bytes + at);
        at += 4;
        // Other index values are accepted as they come, without comparing them with the entry's
        // place in the stream.
        if (index == kWorkspaceEndMarker || index == kPlacementMarker) return true;

        cWorkspaceEntry entry;
        if (left() < 20) break;
        std::memcpy(entry.classGuid.bytes, bytes + at, 16);
        const std::uint32_t n = GetLE32(bytes + at + 16);
        at += 20;
        // Checked before the copy, so a damaged length can neither read past the buffer nor ask
        // for a huge allocation.
        if (n > kMaxWorkspaceRecord || n > left()) break;
        entry.state.assign(bytes + at, bytes + at + n);
        at += n;

        cByteSpanStream placement(bytes + at, left());
        if (ReadPlacementRecord(placement, entry.where) != kNoErr) break;
        // With a 5-byte state and a 32-byte placement, the first entry takes 4 + 20 + 5 + 32
        // bytes, so the next index is read at offset 61.
        const std::size_t used = static_cast<std::size_t>(placement.GetPosition());
        entry.placement.assign(bytes + at, bytes + at + used);
        at += used;
        entries.push_back(std::move(entry));
    }
    // Drops the entries decoded before the damage was met.
    entries.clear();
    return false;
}

std::string WorkspaceFilePath() { return platform::ConfigHome() + "/quillet/QuilletSettings.hws"; }

cWorkspaceStorage::LoadStatus cWorkspaceStorage::Load(std::vector<cWorkspaceEntry>& entries) const {
    entries.clear();
    std::vector<unsigned char> bytes;
    using Status = platform::CompoundFile::ReadStatus;
    switch (platform::CompoundFile::ReadStream(path_, kWorkspaceStreamName, bytes, kMaxWorkspaceStream)) {
        case Status::kOk:
            break;
        case Status::kMissing:
            return LoadStatus::kNone;
        default:
            return LoadStatus::kRefused;
    }
    // An existing but empty stream has no end marker and so counts as refused, not as a first run.
    return DecodeWorkspaceStream(bytes.data(), bytes.size(), entries) ? LoadStatus::kLoaded : LoadStatus::kRefused;
}

bool cWorkspaceStorage::Save(const std::vector<cWorkspaceEntry>& entries) const {
    // No windows where no file is: the disk already says so, and most runs
    // that open nothing then never load the compound-file library.
    if (entries.empty() && !platform::CompoundFile::Exists(path_)) return true;
    // With no entries but a file in place, this is just the 4-byte end marker; writing it keeps
    // the old windows from coming back.
    const std::vector<unsigned char> bytes = EncodeWorkspaceStream(entries);
    std::string reason;
    const std::size_t cut = path_.rfind('/');
    // A bare file name or a file directly under the root has no folder to make. If making the
    // folder fails, the write is not tried, and both failures share the message below.
    if (cut != std::string::npos && cut > 0 && !platform::MakeFolders(path_.substr(0, cut), 0700)) {
        reason = "its folder cannot be made";
    } else if (platform::CompoundFile::WriteStream(path_, kWorkspaceStreamName, bytes.data(), bytes.size(),
                                                   &reason)) {
        return true;
    }
    std::fprintf(stderr, "quillet: the workspace could not be saved to %s: %s\n", path_.c_str(), reason.c_str());
    return false;
}
