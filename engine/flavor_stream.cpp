/*
 * Moves engine content between streams one flavor at a time: the target selects a flavor on the
 * source, pulls its runs, blocks or bytes, and puts them into its own storage. The scrap stream
 * keeps a header, run entries and then text in a byte stream, with the paragraph blocks held only
 * as an address in the header. The engine range stages what it receives and changes text, runs and
 * paragraphs in one step at the end. Run objects travel as counted references, so each hand-over
 * settles who releases them. A source must have a flavor selected before its counts, runs or data
 * are read, because selecting sets the read position.
 */
#include "engine/flavor_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "engine/run_object.h"
#include "toolbox/memory.h"
#include "toolbox/stream.h"

// The extra counts stay zero unless the target commits paragraph blocks, so a caller can read them
// after any transfer.
void InitFlavorRequest(cFlavorRequest* request, std::uint32_t mask, FourCC kind) {
    request->mask = mask;
    request->kind = kind;
    request->textLength = 0;
    request->extraBefore = 0;
    request->extraAfter = 0;
}

// cFlavorStream

namespace {

// Separates a flavor the source lacks, which lets the transfer try the next one, from a real
// failure, which ends it.
bool Absent(ResultCode r) {
    return r == kFlavorNotAvailableErr;
}

} // namespace

// Copies all runs of one flavor. An empty source is reported as absent before BeginFlavor is
// called, so the target's state is not touched for a flavor that brings nothing.
ResultCode cFlavorStream::CopyRunsFlavor(cFlavorStream& source, FourCC kind) {
    ResultCode r = source.SelectFlavor(kind);
    if (r != kNoErr) return r;
    const std::int32_t count = source.GetRunCount();
    if (count <= 0) return kFlavorNotAvailableErr;
    r = BeginFlavor(kind, count);
    if (r != kNoErr) return r;
    for (std::int32_t i = 0; i < count; ++i) {
        cRunObject* object = nullptr;
        std::uint32_t length = 0;
        bool newReference = false;
        r = source.NextRun(i, &object, &length, &newReference);
        if (r != kNoErr) return r;
        // A borrowed object makes the target take its own reference. A new reference is handed
        // over instead, and is released here only if the target failed or set retain to say that
        // it took another one of its own. Any other combination would leak a reference or drop one
        // too many.
        bool retain = !newReference;
        r = PutRun(object, length, &retain);
        if (newReference && (r != kNoErr || retain)) object->Release();
        if (r != kNoErr) return r;
    }
    return kNoErr;
}

// Pulls runs, then blocks, then text. The order matters to a target that writes straight into a
// stream, since its run entries must lie before the text. Absent flavors are skipped, so a source
// with nothing to offer gives success and a mask of 0.
ResultCode cFlavorStream::TransferFlavors(cFlavorStream& source, cFlavorRequest* request) {
    std::uint32_t want = request->mask;
    const FourCC kind = request->kind;
    std::uint32_t done = 0;
    ResultCode r = kNoErr;
    if (want & kWantRuns) {
        r = kFlavorNotAvailableErr;
        // A lone object's own flavor is preferred to plain runs. The loop goes on only while
        // flavors are absent; a success or a real failure ends it. If the requested kind is none
        // of these, the result stays absent and plain runs get their turn.
        for (FourCC object : {kFlavorValues, kFlavorAppletPreview, kFlavorPicture}) {
            if (kind != 0 && kind != object) continue;
            r = CopyRunsFlavor(source, object);
            if (!Absent(r)) break;
        }
        if (r == kNoErr) {
            // With a mask of 7 and a lone picture, 6 is left to do here, so blocks are still tried
            // but text is not. The returned mask is then 6 if blocks arrive and 2 if not.
            want &= ~kWantText; // the object carries its own content
            done |= kWantRuns;
        } else if (Absent(r) && (kind == 0 || kind == kFlavorRuns)) {
            r = CopyRunsFlavor(source, kFlavorRuns);
            if (r == kNoErr) done |= kWantRuns;
        }
        if (r != kNoErr && !Absent(r)) return r;
    }
    if ((want & kWantBlocks) && (kind == 0 || kind == kFlavorBlocks)) {
        cBlockList* list = nullptr;
        // When keeps comes back true the list stays the source's and the target must copy or
        // borrow it. When false, the list passes to the target on success and is deleted here if
        // the target refuses it.
        bool keeps = true;
        r = source.SelectFlavor(kFlavorBlocks);
        if (r == kNoErr) r = source.GetBlocks(&list, &keeps);
        if (r == kNoErr && list) {
            r = PutBlocks(list, keeps);
            if (r == kNoErr)
                done |= kWantBlocks;
            else if (!keeps)
                delete list;
        }
        if (r != kNoErr && !Absent(r)) return r;
    }
    if ((want & kWantText) && (kind == 0 || kind == kFlavorText)) {
        r = source.SelectFlavor(kFlavorText);
        std::int32_t length = 0;
        if (r == kNoErr) {
            length = source.GetDataLength();
            // Empty text counts as absent, so the text bit of the returned mask means at least one
            // byte was moved.
            if (length <= 0) r = kFlavorNotAvailableErr;
        }
        if (r == kNoErr) r = BeginFlavor(kFlavorText, length);
        if (r == kNoErr) {
            cDataRef data;
            source.ReadData(&data);
            r = WriteData(data);
        }
        if (r == kNoErr) {
            request->textLength = length;
            done |= kWantText;
        }
        if (r != kNoErr && !Absent(r)) return r;
    }
    // The mask changes from what was wanted to what arrived. On the error returns above it still
    // holds the caller's wishes, so it says nothing about a failed transfer.
    request->mask = done;
    return kNoErr;
}

ResultCode cFlavorStream::BeginFlavor(FourCC kind, std::int32_t) {
    flavor_ = kind;
    return kNoErr;
}

// Writes at the stream's current position. Memory is used before a source stream when both are
// given, and a length of zero or less succeeds without writing.
ResultCode cFlavorStream::WriteData(const cDataRef& source) {
    if (!stream_) return kParamErr;
    if (source.length <= 0) return kNoErr;
    if (source.address) return stream_->Write(source.address, source.length);
    if (source.stream) return source.stream->CopyTo(*stream_, source.length);
    return kParamErr;
}

// The default for targets without paragraphs: the refusal counts as absent, so a transfer goes on
// to the text.
ResultCode cFlavorStream::PutBlocks(cBlockList*, bool) {
    return kFlavorNotAvailableErr;
}

ResultCode cFlavorStream::SelectFlavor(FourCC kind) {
    flavor_ = kind;
    return kNoErr;
}

// Hands out the stream as it stands, so SelectFlavor must already have moved it to the first byte
// of the data.
void cFlavorStream::ReadData(cDataRef* out) {
    out->SetStream(stream_, GetDataLength());
}

ResultCode cFlavorStream::GetBlocks(cBlockList** list, bool* streamKeeps) {
    *list = nullptr;
    *streamKeeps = true;
    return kFlavorNotAvailableErr;
}

// The process token

std::uint64_t ScrapProcessToken() {
    // A function-local static is initialised once, even if several threads arrive together, so
    // every header written or checked in this process sees the same value.
    static const std::uint64_t token = [] {
        std::random_device device;
        std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        value ^=
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        value ^= reinterpret_cast<std::uintptr_t>(&device);
        // A token of zero is ruled out, so a header whose token bytes are still zero never
        // matches.
        return value ? value : 0x9E3779B97F4A7C15ull;
    }();
    return token;
}

// cRunsWriter

namespace {

// These helpers copy through memcpy because a field in a byte buffer need not be aligned for
// direct access.
void Put32(unsigned char* at, std::uint32_t v) {
    std::memcpy(at, &v, 4);
}
void Put64(unsigned char* at, std::uint64_t v) {
    std::memcpy(at, &v, 8);
}
std::uint32_t Get32(const unsigned char* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
std::uint64_t Get64(const unsigned char* at) {
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    return v;
}

} // namespace

// The header is read only when the content is first asked about, so making a writer on an empty or
// foreign stream costs nothing and cannot fail.
cRunsWriter::cRunsWriter(cStream* stream) : cFlavorStream(stream), headerToRead_(true) {}

// The header stands in memory only and counts as valid at once. Its kind stays plain runs, which
// is therefore the flavor this source answers to.
cRunsWriter::cRunsWriter(cRunObject* object)
    : cFlavorStream(nullptr), headerValid_(true), single_(object) {
    header_.count = object ? 1 : 0;
}

// References recorded in the stream are left alone, since the scrap outlives this object and can
// be read by another writer on the same stream. DiscardRuns is what releases them.
cRunsWriter::~cRunsWriter() {
    if (single_) single_->Release();
}

// Four 32-bit fields and two 64-bit ones fill the 32 bytes. The token comes from the process, not
// from header_, so resetting header_ cannot lose it. The stream position is put back, which lets
// the header be rewritten after the data behind it.
ResultCode cRunsWriter::WriteHeader() {
    unsigned char bytes[kHeaderSize] = {};
    Put32(bytes, header_.count);
    Put32(bytes + 4, header_.kind);
    Put32(bytes + 8, header_.textLength);
    Put32(bytes + 12, header_.version);
    Put64(bytes + 16, ScrapProcessToken());
    Put64(bytes + 24, header_.blocks);
    const std::int32_t position = stream_->GetPosition();
    stream_->SetPosition(base_);
    const ResultCode r = stream_->Write(bytes, kHeaderSize);
    stream_->SetPosition(position);
    return r;
}

// The read flag is cleared first, so a failed attempt is not repeated, and header_ is replaced
// only when every check has passed. The stream position is not restored; SelectFlavor sets its own
// afterwards.
ResultCode cRunsWriter::ReadHeader() {
    headerToRead_ = false;
    headerValid_ = false;
    if (!stream_) return kFlavorNotAvailableErr;
    unsigned char bytes[kHeaderSize];
    stream_->SetPosition(base_);
    if (stream_->Read(bytes, kHeaderSize) != kNoErr) return kFlavorNotAvailableErr;
    Header h;
    h.count = Get32(bytes);
    h.kind = Get32(bytes + 4);
    h.textLength = Get32(bytes + 8);
    h.version = Get32(bytes + 12);
    h.token = Get64(bytes + 16);
    h.blocks = Get64(bytes + 24);
    // Written by another process (or another program using the format name):
    // its addresses mean nothing here, so there is no scrap to read.
    if (h.token != ScrapProcessToken() || h.version != 1) return kFlavorNotAvailableErr;
    std::int32_t size = 0;
    if (stream_->GetSize(&size) != kNoErr) return kFlavorNotAvailableErr;
    // The sum is made in 64 bits because a count of 0x10000000 times 16 bytes is exactly 2 to the
    // 32nd and would wrap to 0 in 32 bits. Two runs with 5 bytes of text need 32 + 32 + 5 = 69
    // bytes; a longer stream is accepted.
    const std::uint64_t needed = static_cast<std::uint64_t>(base_) + kHeaderSize +
                                 static_cast<std::uint64_t>(h.count) * kEntrySize + h.textLength;
    if (needed > static_cast<std::uint64_t>(size)) return kFlavorNotAvailableErr;
    header_ = h;
    headerValid_ = true;
    return kNoErr;
}

// The address means something only when the header was made by this object or has passed the token
// check in ReadHeader.
cBlockList* cRunsWriter::StoredBlocks() const {
    return reinterpret_cast<cBlockList*>(static_cast<std::uintptr_t>(header_.blocks));
}

// Makes a scrap of one object and takes over the caller's reference. References already recorded
// in the stream are not released here; that is the job of DiscardRuns, before the old header is
// replaced.
void cRunsWriter::Begin(cRunObject* object) {
    header_ = Header{};
    header_.count = 1;
    // One object is read back under its own flavor, as a copied range of
    // just that object is.
    if (const FourCC own = object ? object->GetScrapFlavor() : 0;
        own == kFlavorValues || own == kFlavorAppletPreview || own == kFlavorPicture)
        header_.kind = own;
    if (!stream_) {
        if (single_) single_->Release();
        single_ = object;
        headerValid_ = true;
        return;
    }
    if (auto* element = dynamic_cast<cEmbeddedElement*>(object)) element->SetOwner(nullptr);
    unsigned char entry[kEntrySize] = {};
    Put32(entry, 1);
    // An entry holds the run length in bytes 0 to 3 and the object's address in bytes 8 to 15; the
    // four bytes between stay zero.
    Put64(entry + 8, reinterpret_cast<std::uintptr_t>(object));
    stream_->SetPosition(base_ + kHeaderSize);
    // The entry goes first and the header after it, so the header is written only once the entry
    // it counts is in place. If either write fails, the reference taken over is given up here.
    if (stream_->Write(entry, kEntrySize) != kNoErr || WriteHeader() != kNoErr) {
        object->Release();
        header_ = Header{};
        headerValid_ = false;
        return;
    }
    headerToRead_ = false;
    headerValid_ = true;
}

bool cRunsWriter::HasContent() {
    // Whether the header could be read is what headerValid_ says.
    if (headerToRead_) static_cast<void>(ReadHeader());
    return headerValid_ && (header_.count > 0 || header_.textLength > 0 || header_.blocks != 0);
}

// Gives up everything the scrap owns: one reference for each entry, then the block list. A second
// call finds a count of zero and no blocks, so nothing is released twice.
void cRunsWriter::DiscardRuns() {
    if (single_) {
        single_->Release();
        single_ = nullptr;
        header_ = Header{};
        return;
    }
    if (headerToRead_) static_cast<void>(ReadHeader());  // headerValid_ tells
    if (!stream_ || !headerValid_) return;
    const std::int32_t position = stream_->GetPosition();
    for (std::uint32_t i = 0; i < header_.count; ++i) {
        unsigned char entry[kEntrySize];
        stream_->SetPosition(base_ + kHeaderSize + static_cast<std::int32_t>(i) * kEntrySize);
        if (stream_->Read(entry, kEntrySize) != kNoErr) break;
        if (auto* object =
                reinterpret_cast<cRunObject*>(static_cast<std::uintptr_t>(Get64(entry + 8))))
            object->Release();
    }
    delete StoredBlocks();
    // Nothing may follow the released addresses again.
    header_ = Header{};
    // Overwrites bytes the stream already holds, so it needs no room.
    static_cast<void>(WriteHeader());
    stream_->SetPosition(position);
}

ResultCode cRunsWriter::TransferFlavors(cFlavorStream& source, cFlavorRequest* request) {
    if (!stream_) return kParamErr;
    header_ = Header{};
    headerToRead_ = false;
    // DiscardRuns works only on a valid header, so this must be set before the transfer for the
    // failure path below to release what was taken.
    headerValid_ = true;
    const std::int32_t position = stream_->GetPosition();
    stream_->SetPosition(base_);
    // An empty header is written first to claim its 32 bytes. Two runs and 5 bytes of text then
    // give entries at 32 and 48 and text from 64 to 68, and the second WriteHeader call puts in
    // the final counts and the block address.
    ResultCode r = WriteHeader();
    if (r != kNoErr) return r;
    stream_->SetPosition(base_ + kHeaderSize);
    r = cFlavorStream::TransferFlavors(source, request);
    if (r == kNoErr) r = WriteHeader();
    if (r != kNoErr) {
        // The count in memory includes just the entries whose write succeeded, so this releases
        // exactly the references the unfinished scrap had taken.
        DiscardRuns();
        stream_->SetPosition(position);
        return r;
    }
    stream_->SetPosition(position);
    return kNoErr;
}

ResultCode cRunsWriter::BeginFlavor(FourCC kind, std::int32_t countOrSize) {
    // The kind is kept so that a reader finds the entries under the flavor they were copied as.
    // The announced count is not stored; PutRun counts what really arrives.
    if (kind != kFlavorText && kind != kFlavorBlocks) header_.kind = kind;
    return cFlavorStream::BeginFlavor(kind, countOrSize);
}

// Appends an entry at the current stream position, so runs must come one after another with no
// seek between them. A handed-over reference belongs to the scrap on success and stays the
// caller's on failure.
ResultCode cRunsWriter::PutRun(cRunObject* object, std::uint32_t length, bool* retain) {
    if (!stream_) return kParamErr;
    cRunObject* reference = object;
    if (*retain) {
        // From here on the pointer returned by AddRef is the one stored or released, not the
        // object passed in.
        reference = AllocationAllowed() ? object->AddRef() : nullptr;
        if (!reference) return kMemFullErr;
    }
    // A copy in the scrap belongs to no engine: its old one may be gone
    // before the copy is pasted.
    if (auto* element = dynamic_cast<cEmbeddedElement*>(reference)) element->SetOwner(nullptr);
    unsigned char entry[kEntrySize] = {};
    Put32(entry, length);
    Put64(entry + 8, reinterpret_cast<std::uintptr_t>(reference));
    const ResultCode r = stream_->Write(entry, kEntrySize);
    if (r != kNoErr) {
        // Only a reference taken here is released. One that was handed over is still the caller's
        // to release after an error.
        if (*retain) reference->Release();
        return r;
    }
    ++header_.count;
    return kNoErr;
}

ResultCode cRunsWriter::WriteData(const cDataRef& source) {
    const ResultCode r = cFlavorStream::WriteData(source);
    // Lengths add up over several writes, and a failed write adds nothing.
    if (r == kNoErr && source.length > 0)
        header_.textLength += static_cast<std::uint32_t>(source.length);
    return r;
}

ResultCode cRunsWriter::PutBlocks(cBlockList* list, bool callerKeeps) {
    // The scrap keeps the list's address beyond this call, so a list the caller keeps has to be
    // cloned. The earlier list is deleted only after the clone has succeeded.
    cBlockList* owned = callerKeeps ? list->Clone() : list;
    if (!owned) return kMemFullErr;
    delete StoredBlocks();
    header_.blocks = reinterpret_cast<std::uintptr_t>(owned);
    return kNoErr;
}

// Tells whether the flavor is there and moves the stream to its data. Text starts behind the
// entries: with 3 runs, at 32 + 3 * 16 = 80. Blocks need no seek because they are reached through
// the header.
ResultCode cRunsWriter::SelectFlavor(FourCC kind) {
    flavor_ = kind;
    if (!stream_) return single_ && kind == header_.kind ? kNoErr : kFlavorNotAvailableErr;
    if (headerToRead_) static_cast<void>(ReadHeader());  // headerValid_ tells
    if (!headerValid_) return kFlavorNotAvailableErr;
    if (kind == kFlavorText) {
        if (header_.textLength == 0) return kFlavorNotAvailableErr;
        stream_->SetPosition(base_ + kHeaderSize +
                             static_cast<std::int32_t>(header_.count) * kEntrySize);
        return kNoErr;
    }
    if (kind == kFlavorBlocks) return header_.blocks ? kNoErr : kFlavorNotAvailableErr;
    if (kind == header_.kind && header_.count > 0) {
        stream_->SetPosition(base_ + kHeaderSize);
        return kNoErr;
    }
    return kFlavorNotAvailableErr;
}

// Neither this nor the data length reads the header itself, so SelectFlavor must have loaded it
// first.
std::int32_t cRunsWriter::GetRunCount() {
    return static_cast<std::int32_t>(header_.count);
}

std::int32_t cRunsWriter::GetDataLength() {
    return static_cast<std::int32_t>(header_.textLength);
}

// Seeks by index, so entries can be read in any order and more than once. Objects from the stream
// are lent without a new reference, while the single object comes with one.
ResultCode cRunsWriter::NextRun(std::int32_t index, cRunObject** object, std::uint32_t* length,
                                bool* newReference) {
    *object = nullptr;
    *length = 0;
    *newReference = false;
    if (!stream_) {
        if (!single_ || index != 0) return kFlavorNotAvailableErr;
        // The writer keeps its own reference for its destructor, and the extra one goes to the
        // receiver.
        single_->Retain();
        *object = single_;
        *length = 1;
        *newReference = true;
        return kNoErr;
    }
    if (!headerValid_ || index < 0 || static_cast<std::uint32_t>(index) >= header_.count)
        return kFlavorNotAvailableErr;
    unsigned char entry[kEntrySize];
    const std::int32_t position = stream_->GetPosition();
    stream_->SetPosition(base_ + kHeaderSize + index * kEntrySize);
    const ResultCode r = stream_->Read(entry, kEntrySize);
    // The position is restored so that reading an entry does not disturb a sequential read or
    // write in progress.
    stream_->SetPosition(position);
    if (r != kNoErr) return r;
    *length = Get32(entry);
    *object = reinterpret_cast<cRunObject*>(static_cast<std::uintptr_t>(Get64(entry + 8)));
    // A broken entry is a parameter error, not an absent flavor, so it stops the transfer instead
    // of letting it fall back to another flavor.
    if (!*object || *length == 0) return kParamErr;
    return kNoErr;
}

// The scrap keeps its list, so the same content can be read again; a receiver that needs it longer
// has to copy it.
ResultCode cRunsWriter::GetBlocks(cBlockList** list, bool* streamKeeps) {
    *streamKeeps = true;
    *list = headerValid_ ? StoredBlocks() : nullptr;
    return *list ? kNoErr : kFlavorNotAvailableErr;
}

// cRangeFlavorSource

cRangeFlavorSource::cRangeFlavorSource(cFlowEngine* engine, std::uint32_t start,
                                       std::uint32_t length)
    : engine_(engine), start_(start), length_(length), runs_(sizeof(Run), 4), text_(1, 64) {
    const std::uint32_t total = engine->Text().Length();
    // The start is clamped first so that the subtraction below cannot wrap. In a text of 10 bytes,
    // start 8 with length 5 becomes 8 and 2, and start 12 becomes an empty range at 10.
    start_ = std::min(start_, total);
    length_ = std::min(length_, total - start_);
}

// The text lock taken by ReadData lasts until here, as do received runs that were never applied
// and a block list that was handed over.
cRangeFlavorSource::~cRangeFlavorSource() {
    if (locked_) engine_->Text().Unlock();
    if (ownsBlocks_) delete blocks_;
    ReleaseReceivedRuns();
}

void cRangeFlavorSource::ReleaseReceivedRuns() {
    for (std::int32_t i = 0; i < runs_.Count(); ++i)
        static_cast<Run*>(runs_.At(i))->object->Release();
    runs_.Truncate(0);
    runLength_ = 0;
}

// Rewinds the run cursor, so each selection starts again at the range's beginning. A single-object
// flavor is offered only by a range of length 1 whose run object names that flavor; text, runs and
// blocks are accepted even for an empty range.
ResultCode cRangeFlavorSource::SelectFlavor(FourCC kind) {
    flavor_ = kind;
    cursor_ = start_;
    if (kind == kFlavorText || kind == kFlavorRuns || kind == kFlavorBlocks) return kNoErr;
    if (length_ != 1) return kFlavorNotAvailableErr;
    cRunObject* object = engine_->Runs().RunAt(start_, false, nullptr);
    return object && object->GetScrapFlavor() == kind ? kNoErr : kFlavorNotAvailableErr;
}

std::int32_t cRangeFlavorSource::GetRunCount() {
    return engine_->Runs().CountRuns(start_, length_);
}

std::int32_t cRangeFlavorSource::GetDataLength() {
    return static_cast<std::int32_t>(length_);
}

void cRangeFlavorSource::ReadData(cDataRef* out) {
    // The buffer points straight into the engine's text, so the text is locked once and stays
    // locked until this object is destroyed.
    if (!locked_) {
        engine_->Text().Lock();
        locked_ = true;
    }
    out->SetBuffer(engine_->Text().Bytes() + start_, static_cast<std::int32_t>(length_));
}

// Ignores the index and walks on from the cursor, so calls must follow SelectFlavor in order. Runs
// are clipped to the range: for start 5 and length 5, a run with 3 left gives 3, and the next with
// 20 left gives only 2. The objects are lent, not retained.
ResultCode cRangeFlavorSource::NextRun(std::int32_t, cRunObject** object, std::uint32_t* length,
                                       bool* newReference) {
    *newReference = false;
    const std::uint32_t end = start_ + length_;
    std::uint32_t remaining = 0;
    *object = cursor_ < end ? engine_->Runs().RunAt(cursor_, false, &remaining) : nullptr;
    if (!*object) return kFlavorNotAvailableErr;
    *length = std::min(remaining, end - cursor_);
    cursor_ += *length;
    return kNoErr;
}

// The copied list belongs to the receiver, which is what clearing streamKeeps tells it.
ResultCode cRangeFlavorSource::GetBlocks(cBlockList** list, bool* streamKeeps) {
    *streamKeeps = false;
    const ResultCode r = engine_->Tree().CopyBlocks(start_, length_, list);
    if (r != kNoErr) return r;
    return *list ? kNoErr : kFlavorNotAvailableErr;
}

ResultCode cRangeFlavorSource::BeginFlavor(FourCC kind, std::int32_t countOrSize) {
    if (kind != kFlavorText && kind != kFlavorBlocks) {
        // Runs from a flavor begun earlier in the same transfer are released, so the staged runs
        // belong to one flavor only.
        ReleaseReceivedRuns();
        if (runs_.Reserve(std::max(countOrSize, 1)) != kNoErr) return kMemFullErr;
    }
    return cFlavorStream::BeginFlavor(kind, countOrSize);
}

// Stages a run with the same ownership rules as the scrap writer. The lengths are summed so that
// Apply can compare them with the text.
ResultCode cRangeFlavorSource::PutRun(cRunObject* object, std::uint32_t length, bool* retain) {
    cRunObject* reference = object;
    if (*retain) {
        reference = AllocationAllowed() ? object->AddRef() : nullptr;
        if (!reference) return kMemFullErr;
    }
    Run run{length, reference};
    if (!runs_.Insert(-1, &run, 1)) {
        if (*retain) reference->Release();
        return kMemFullErr;
    }
    runLength_ += length;
    runsArrived_ = true;
    return kNoErr;
}

ResultCode cRangeFlavorSource::WriteData(const cDataRef& source) {
    // Staged: the engine changes only once the whole transfer has arrived.
    const std::int32_t n = std::max(source.length, 0);
    if (source.address) {
        // Each write replaces the staged text, unlike the scrap writer, where writes add up.
        if (text_.Replace(0, text_.Count(), source.address, n) != kNoErr) return kMemFullErr;
    } else if (source.stream) {
        // The array must have its full size before the read, because the stream writes directly
        // into its storage.
        if (text_.SetCount(0) != kNoErr || text_.Reserve(n) != kNoErr ||
            text_.SetCount(n) != kNoErr)
            return kMemFullErr;
        const ResultCode r = source.stream->Read(text_.Storage(), n);
        if (r != kNoErr) {
            text_.Truncate(0);
            return r;
        }
    } else if (n > 0) {
        return kParamErr;
    }
    textArrived_ = true;
    return kNoErr;
}

// A borrowed list is not copied, so it must stay alive until Apply has used it, which happens
// within the same TransferFlavors call.
ResultCode cRangeFlavorSource::PutBlocks(cBlockList* list, bool callerKeeps) {
    if (ownsBlocks_) delete blocks_;
    blocks_ = list;
    ownsBlocks_ = !callerKeeps;
    return kNoErr;
}

ResultCode cRangeFlavorSource::TransferFlavors(cFlavorStream& source, cFlavorRequest* request) {
    ReleaseReceivedRuns();
    text_.Truncate(0);
    textArrived_ = runsArrived_ = blocksArrived_ = false;
    const ResultCode r = cFlavorStream::TransferFlavors(source, request);
    // A failed transfer has touched only the staged data, so releasing the received runs leaves
    // the engine's content as it was.
    if (r != kNoErr) {
        ReleaseReceivedRuns();
        return r;
    }
    return Apply(request);
}

// Works in three phases: settle what really arrived, reserve room and prepare the blocks, then
// change text, runs and paragraphs in that order.
ResultCode cRangeFlavorSource::Apply(cFlavorRequest* request) {
    cTextBuffer& text = engine_->Text();
    cRunTable& table = engine_->Runs();
    cParagraphTree& tree = engine_->Tree();
    // A single-object flavor drops the text, so an element arrives without the byte that stands
    // for it. Inserted into an empty range, its run length of 1 would not match a new length of 0
    // and it would be discarded; staging one element byte makes both 1.
    if (runsArrived_ && !textArrived_) {
        const Run* only = runs_.Count() == 1 ? static_cast<const Run*>(runs_.At(0)) : nullptr;
        if (only && only->object->IsElement()) {
            const unsigned char byte = kElementByte;
            if (text_.Replace(0, text_.Count(), &byte, 1) != kNoErr) {
                ReleaseReceivedRuns();
                return kMemFullErr;
            }
            static_cast<Run*>(runs_.At(0))->length = 1;
            runLength_ = 1;
            textArrived_ = true;
            request->mask |= kWantText;
            request->textLength = 1;
        }
    }
    // Runs without text restyle what is already in the range, so the length to cover is then the
    // old one.
    const std::uint32_t newLength =
        textArrived_ ? static_cast<std::uint32_t>(text_.Count()) : length_;
    // Runs must cover exactly the text they came with, else they are not used.
    if (runsArrived_ && runLength_ != newLength) {
        ReleaseReceivedRuns();
        runsArrived_ = false;
        // Text still goes in without its runs, and clearing the bit tells the caller so. For
        // instance, runs adding up to 7 are not laid over 5 bytes.
        request->mask &= ~kWantRuns;
    }
    // Everything that can fail, before the first change.
    if (textArrived_ && newLength > length_ &&
        text.Reserve(static_cast<std::int32_t>(newLength - length_)) != kNoErr)
        return kMemFullErr;
    if (runsArrived_ && table.Reserve(runs_.Count() + 3) != kNoErr) return kMemFullErr;
    cBlockList* prepared = nullptr;
    const bool withBlocks = blocks_ != nullptr && (request->mask & kWantBlocks);
    // Preparation comes last among the checks, so its result needs handling on just two paths:
    // abandoned if the text change fails, or committed at the end.
    if (withBlocks && tree.PrepareBlocks(start_, *blocks_, &prepared) != kNoErr) return kMemFullErr;

    if (textArrived_) {
        cDataRef bytes;
        bytes.SetBuffer(text_.Storage(), text_.Count());
        // The text goes first because its replacement can still report an error, and at this point
        // no run or paragraph has changed.
        const ResultCode r = text.ReplaceBytes(start_, length_, bytes);
        if (r != kNoErr) {
            if (withBlocks) tree.AbandonBlocks(prepared);
            return r;
        }
    }
    if (runsArrived_) {
        // The first insert replaces the whole old range and the others replace nothing. With start
        // 10, old length 4 and runs of 3 and 2, the calls are at 10 replacing 4 and at 13
        // replacing 0, and the new runs end at 15.
        std::uint32_t at = start_;
        const std::int32_t n = runs_.Count();
        for (std::int32_t i = 0; i < n; ++i) {
            const Run run = *static_cast<const Run*>(runs_.At(i));
            // Each insert takes the received reference over (and releases
            // it should it find no room, which was reserved above).
            static_cast<void>(table.Insert(at, i == 0 ? length_ : 0, run.length, run.object, false));
            at += run.length;
        }
        // The table now holds the references, so the list is emptied without releasing them;
        // ReleaseReceivedRuns here would release each one a second time.
        runs_.Truncate(0);
        runLength_ = 0;
    }
    if (withBlocks) {
        // Takes the old length, not the new one, and fills the request's extra counts.
        tree.CommitBlocks(start_, length_, prepared, &request->extraBefore, &request->extraAfter);
        blocksArrived_ = true;
    } else {
        request->mask &= ~kWantBlocks;
    }
    newLength_ = newLength;
    return kNoErr;
}
