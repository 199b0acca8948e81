#include "engine/engine_drag.h"

#include <string>

#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/run_object.h"
#include "toolbox/clipboard.h"

// cDragStream

cDragStream::cDragStream(cDragRef* drag, FourCC rendered)
    : cScrapStream(nullptr), drag_(drag), rendered_(rendered), memory_(64), elsewhere_(64) {
    stream_ = &memory_;
}

cDragStream::~cDragStream() = default;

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

ResultCode cDragStream::LoadFlavor(FourCC kind) {
    std::int32_t size = 0;
    ResultCode r = drag_->GetFlavorSize(kind, &size);
    if (r != kNoErr) return r;
    memory_.Clear();
    memory_.SetPosition(0);
    stream_ = &memory_;
    if (size > 0) {
        if (memory_.Bytes().SetCount(size) != kNoErr) return kMemFullErr;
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
            cRunsWriter writer(&memory);
            r = engine.CopyRange(sender->Range(), writer, kWantText | kWantRuns | kWantBlocks, 0);
        }
        if (r != kNoErr) return r;
        return SetDragFlavorData(drag, item, flavor, memory.Bytes().Storage(), memory.Bytes().Count(), 0);
    }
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
    const cTextRange at(position.offset, position.offset, position.side, position.side);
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
    if (drag->HasFlavor(kFlavorPrivate) == kNoErr) return !plain || text;
    if (text) return true;
    if (plain) return false;
    for (FourCC kind : {kFlavorPicture, kFlavorValues, kFlavorAppletPreview})
        if (drag->HasFlavor(kind) == kNoErr) return true;
    return false;
}
