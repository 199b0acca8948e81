/*
 * Carries engine content through drag and drop in both directions. The sending side only promises
 * flavors; when a target asks for one, the callback copies the range at that moment, so the sender
 * and its engine must outlive the tracking loop. The receiving side first judges what a drag
 * offers, then inserts it through the engine's Replace, preferring the private form to the public
 * flavors. One stream class serves both, as reader of a drop and as collector of one rendered
 * flavor. The last functions deal with links alone, read from a drop or dragged out for a file.
 */
#include "engine/engine_drag.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/run_object.h"
#include "toolbox/clipboard.h"
#include "toolbox/pstring.h"

// cDragStream

cDragStream::cDragStream(cDragRef* drag, FourCC rendered)
    : cScrapStream(nullptr), drag_(drag), rendered_(rendered), memory_(64), elsewhere_(64) {
    stream_ = &memory_;
}

cDragStream::~cDragStream() = default;

// A copy may write several flavors although the target asked for one. The wanted flavor goes to
// memory_ and the others to elsewhere_, which is emptied whenever another of them begins.
// Beginning the wanted flavor again discards its earlier bytes. With rendered_ at 0 the base's
// result stands unchanged.
ResultCode cDragStream::BeginFlavor(FourCC kind, std::int32_t countOrSize) {
    ResultCode r = cScrapStream::BeginFlavor(kind, countOrSize);
    if (r != kNoErr || rendered_ == 0) return r;
    if (flavor_ == rendered_) {
        memory_.Clear();
        memory_.SetPosition(0);
        stream_ = &memory_;
    } else {
        elsewhere_.Clear();
        elsewhere_.SetPosition(0);
        stream_ = &elsewhere_;
    }
    return kNoErr;
}

bool cDragStream::HasFlavor(FourCC kind) {
    return drag_->HasFlavor(kind) == kNoErr;
}

ResultCode cDragStream::GetFlavorSize(FourCC kind, std::int32_t* size) {
    return drag_->GetFlavorSize(kind, size);
}

// Replaces whatever memory_ held and rewinds it, so reading starts at offset 0. A flavor of size 0
// succeeds with an empty stream.
ResultCode cDragStream::LoadFlavor(FourCC kind) {
    std::int32_t size = 0;
    ResultCode r = drag_->GetFlavorSize(kind, &size);
    if (r != kNoErr) return r;
    memory_.Clear();
    memory_.SetPosition(0);
    stream_ = &memory_;
    if (size > 0) {
        if (memory_.Bytes().SetCount(size) != kNoErr) return kMemFullErr;
        // count goes in as the room available and comes back as the bytes delivered. If 100 bytes
        // are announced and 80 arrive, the buffer is cut to 80, so no filler is read as data.
        std::int32_t count = size;
        r = drag_->GetFlavorData(kind, memory_.Bytes().Storage(), &count, 0);
        if (r != kNoErr) return r;
        memory_.Bytes().Truncate(count);
    }
    memory_.SetPosition(0);
    return kNoErr;
}

// cDragSendProc

cDragSendProc::cDragSendProc(cFlowEngine* engine, const cTextRange& range)
    : engine_(engine), range_(range) {}

// True means only that a drag began. If a promise fails, the tracking loop is skipped and the
// error is kept for LastTrack().
bool cDragSendProc::DoDrag(cShortPoint point) {
    cDragRef drag(DragSendCallback, this);
    if (!drag.BeginDrag(point)) return false;
    ResultCode r = PromiseFlavors(&drag);
    lastTrack_ = r == kNoErr ? drag.TrackDrag() : r;
    // The private scrap holds references whether a target read it or not.
    if (drag.PrivateScrapRendered()) {
        drag.PrivateScrap().SetPosition(0);
        cRunsWriter(&drag.PrivateScrap()).DiscardRuns();
    }
    return true;
}

// Null data with length 0 makes each flavor a promise that the send callback fulfils later. A
// single selected element offers the private form and its own flavor, if it has one, and returns
// before the text flavors.
ResultCode cDragSendProc::PromiseFlavors(cDragRef* drag) {
    ResultCode r = AddDragFlavor(drag, 1, kFlavorPrivate, nullptr, 0);
    if (r != kNoErr) return r;
    if (cEmbeddedElement* element = engine_->SelectedObject(&range_)) {
        const FourCC own = element->GetScrapFlavor();
        return own ? AddDragFlavor(drag, 1, own, nullptr, 0) : kNoErr;
    }
    r = AddDragFlavor(drag, 1, kFlavorText, nullptr, 0);
    if (r == kNoErr) r = AddDragFlavor(drag, 1, kFlavorStyles, nullptr, 0);
    if (r != kNoErr) return r;
    const std::uint32_t start = range_.start.offset;
    const std::uint32_t end = range_.end.offset;
    // A URL is promised only when one run covers the whole range and carries a link. Part of a
    // linked word qualifies; a range that continues into a second run does not. The test for end >
    // start keeps an empty range from being looked up.
    if (end > start && engine_->Runs().CountRuns(start, end - start) == 1) {
        std::uint32_t remaining = 0;
        const cRunObject* run = engine_->Runs().RunAt(start, false, &remaining);
        if (run && run->GetLink() && run->GetLink()->URL())
            r = AddDragFlavor(drag, 1, kFlavorUrl, nullptr, 0);
    }
    return r;
}

ResultCode DragSendCallback(FourCC flavor, void* sender, std::uint32_t item, cDragRef* drag) {
    return SendFlavorData(static_cast<cDragSendProc*>(sender), flavor, drag, item);
}

ResultCode SendFlavorData(cDragSendProc* sender, FourCC flavor, cDragRef* drag, std::uint32_t item) {
    // Rendered whole, then handed over in one piece: the private form
    // writes its header last, at its start.
    cFlowEngine& engine = *sender->Engine();
    if (flavor == kFlavorPrivate) {
        cMemoryStream memory(64);
        ResultCode r;
        {
            // The writer lives in its own block so that it is finished before the bytes are taken
            // from memory.
            cRunsWriter writer(&memory);
            r = engine.CopyRange(sender->Range(), writer, kWantText | kWantRuns | kWantBlocks, 0);
        }
        if (r != kNoErr) return r;
        return SetDragFlavorData(drag, item, flavor, memory.Bytes().Storage(), memory.Bytes().Count(), 0);
    }
    // CopyRange writes through the sorting stream, so Rendered() holds the requested flavor alone.
    // When the range produced nothing for it, the target gets an error instead of an empty flavor.
    cDragStream target(drag, flavor);
    const ResultCode r = engine.CopyRange(sender->Range(), target, kWantText | kWantRuns | kWantBlocks, flavor);
    if (r != kNoErr) return r;
    const cDynArray& bytes = target.Rendered().Bytes();
    if (bytes.Count() == 0) return kFlavorNotAvailableErr;
    return SetDragFlavorData(drag, item, flavor, bytes.Storage(), bytes.Count(), 0);
}

// cFlavorEnumerator

ResultCode cFlavorEnumerator::ForEachItem(const cTextPos& position) {
    // Every drag has one item.
    return ReceiveItem(1, position);
}

ResultCode cFlavorEnumerator::ReceiveItem(std::uint32_t, const cTextPos& position) {
    // Start and end are the same offset, so Replace removes nothing and only inserts at the drop
    // position.
    const cTextRange at(position.offset, position.offset, position.side, position.side);
    // Once the private form is offered, an error in reading it is returned; there is no second
    // attempt with the public flavors.
    if (drag_->HasFlavor(kFlavorPrivate) == kNoErr) {
        std::int32_t size = 0;
        ResultCode r = drag_->GetFlavorSize(kFlavorPrivate, &size);
        if (r != kNoErr) return r;
        cMemoryStream memory(64);
        if (size > 0) {
            if (memory.Bytes().SetCount(size) != kNoErr) return kMemFullErr;
            std::int32_t count = size;
            r = drag_->GetFlavorData(kFlavorPrivate, memory.Bytes().Storage(), &count, 0);
            if (r != kNoErr) return r;
        }
        // The sending drag keeps the references of its scrap and releases
        // them when it ends.
        cRunsWriter reader(&memory);
        return engine_->Replace(at, cInsertSpec(&reader));
    }
    cDragStream source(drag_);
    return engine_->Replace(at, cInsertSpec(&source));
}

bool CanAcceptEngineDrag(cDragRef* drag, std::uint32_t, cFlowEngine* engine) {
    const bool plain = engine->IsPlainText();
    const bool text = drag->HasFlavor(kFlavorText) == kNoErr;
    // The private form settles the answer at once. A plain-text engine refuses it when it comes
    // without text, as it can from a dragged element, and accepts it when text is offered beside
    // it.
    if (drag->HasFlavor(kFlavorPrivate) == kNoErr) return !plain || text;
    if (text) return true;
    if (plain) return false;
    for (FourCC kind : {kFlavorPicture, kFlavorValues, kFlavorAppletPreview})
        if (drag->HasFlavor(kind) == kNoErr) return true;
    return false;
}

// Dropped links and dragged files

namespace {

// The whole program form of a flavor the drop offers; false when absent.
bool ReadDroppedFlavor(cDragRef* drag, FourCC flavor, std::string* bytes) {
    // Emptied first because the caller reuses one string for several flavors; an absent flavor
    // must not leave the previous one's bytes behind.
    bytes->clear();
    std::int32_t size = 0;
    if (drag->HasFlavor(flavor) != kNoErr || drag->GetFlavorSize(flavor, &size) != kNoErr || size < 0) return false;
    bytes->resize(static_cast<std::size_t>(size));
    std::int32_t count = size;
    if (size > 0 && drag->GetFlavorData(flavor, bytes->data(), &count, 0) != kNoErr) return false;
    bytes->resize(static_cast<std::size_t>(count));
    return true;
}

} // namespace

// Tries the stream's link, then the bare URL, then the file path, all on one link object that is
// cleared after a failed link attempt. A source counts only if the link ends up with a URL. The
// object is either handed to the caller or deleted here.
cLinkRef* ReadDroppedUrl(cDragRef* drag, std::uint32_t) {
    auto* link = new (std::nothrow) cLinkRef;
    if (!link) return nullptr;
    {
        cDragStream stream(drag);
        if (link->CopyFrom(&stream.FindLink()) == kNoErr && link->URL()) return link;
    }
    link->Clear();
    std::string bytes;
    if (drag->HasFlavor(kFlavorText) == kNoErr && ReadDroppedFlavor(drag, kFlavorUrl, &bytes)) {
        // For "abc\rTitle" cr is 3 and text follows it, so this branch declines. "abc" and "abc\r"
        // have no title, and both give the URL "abc".
        const std::size_t cr = bytes.find('\r');
        const std::string url = bytes.substr(0, cr);
        // With a title the stream's look-up above has already answered.
        if (!url.empty() && (cr == std::string::npos || cr + 1 >= bytes.size()) &&
            link->SetURL(url.data(), static_cast<std::int32_t>(url.size())) == kNoErr && link->URL())
            return link;
        link->Clear();
    }
    // The record starts with the length-prefixed path; the reader of the
    // drop has checked that the length lies inside it.
    if (ReadDroppedFlavor(drag, kFlavorFile, &bytes) && bytes.size() >= 256 &&
        static_cast<unsigned char>(bytes[0]) > 0) {
        Str255 path;
        // A length byte and up to 255 characters make 256 bytes, which fills the Str255 exactly.
        std::memcpy(path, bytes.data(), 256);
        if (link->SetFromPath(path, nullptr, 0) == kNoErr && link->URL()) return link;
    }
    delete link;
    return nullptr;
}

bool DragUrlOut(const unsigned char* path, const char* fragment, std::int32_t fragmentLength,
                const cEventRecord& event) {
    // The flavors below are added with their data, so this drag needs no send callback.
    cDragRef drag(nullptr, nullptr);
    if (!drag.BeginDrag(cShortPoint{event.v, event.h})) return false;
    cLinkRef link;
    // A path that names no file has no URL to offer.
    if (link.SetFromPath(path, fragment, fragmentLength) != kNoErr || !link.URL()) return true;
    const std::int32_t length = link.URLLength();
    const std::string url(link.URL(), static_cast<std::size_t>(length));
    // The URL flavor includes the terminating zero and the text flavor does not: a URL of 20
    // characters is sent as 21 bytes and as 20.
    if (AddDragFlavor(&drag, 1, kFlavorUrl, url.c_str(), length + 1) != kNoErr) return true;
    if (AddDragFlavor(&drag, 1, kFlavorText, url.data(), length) != kNoErr) return true;
    unsigned char record[kFileRecordSize] = {};
    // The length byte is at most 255, so the copy stays within the first 256 bytes and never
    // reaches the field written at 256. Unused path bytes remain zero.
    std::memcpy(record, path, static_cast<std::size_t>(path[0]) + 1);
    std::memcpy(record + 256, "????????", 8);
    if (AddDragFlavor(&drag, 1, kFlavorFile, record, kFileRecordSize) != kNoErr) return true;
    // Whether a target took the URL is the target's business.
    static_cast<void>(drag.TrackDrag());
    return true;
}
