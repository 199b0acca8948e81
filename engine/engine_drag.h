// Engine drag and drop: the sender that promises the flavors of a dragged
// range and renders them on demand, the receiver that inserts a drop at a
// position, and the drag's scrap stream, which answers flavor questions
// from the drop instead of the clipboard.
#pragma once
#include <cstdint>

#include "engine/scrap_stream.h"
#include "toolbox/drag_ref.h"
#include "toolbox/geometry.h"
#include "toolbox/input.h"

class cFlowEngine;

class cDragStream : public cScrapStream {
  public:
    // As a source: the drop's flavors. As a target: keeps only the bytes of
    // the one flavor being rendered.
    explicit cDragStream(cDragRef* drag, FourCC rendered = 0);
    ~cDragStream() override;

    ResultCode BeginFlavor(FourCC kind, std::int32_t countOrSize) override;
    bool HasFlavor(FourCC kind) override;
    ResultCode GetFlavorSize(FourCC kind, std::int32_t* size) override;
    ResultCode LoadFlavor(FourCC kind) override;

    const cMemoryStream& Rendered() const { return memory_; }

  private:
    cDragRef* drag_;
    FourCC rendered_;
    cMemoryStream memory_;
    cMemoryStream elsewhere_; // the other flavors a transfer writes
};

class cDragSendProc {
  public:
    cDragSendProc(cFlowEngine* engine, const cTextRange& range);
    virtual ~cDragSendProc() = default;

    // Starts the drag at the mouse-down point; false when no drag began.
    bool DoDrag(cShortPoint point);
    virtual ResultCode PromiseFlavors(cDragRef* drag);

    cFlowEngine* Engine() const { return engine_; }
    const cTextRange& Range() const { return range_; }
    // The result of the last drag loop.
    ResultCode LastTrack() const { return lastTrack_; }

  private:
    cFlowEngine* engine_;
    cTextRange range_;
    ResultCode lastTrack_ = kNoErr;
};

ResultCode DragSendCallback(FourCC flavor, void* sender, std::uint32_t item, cDragRef* drag);
ResultCode SendFlavorData(cDragSendProc* sender, FourCC flavor, cDragRef* drag, std::uint32_t item);

class cFlavorEnumerator {
  public:
    cFlavorEnumerator(cFlowEngine* engine, cDragRef* drag) : engine_(engine), drag_(drag) {}
    virtual ~cFlavorEnumerator() = default;

    ResultCode ForEachItem(const cTextPos& position);
    virtual ResultCode ReceiveItem(std::uint32_t item, const cTextPos& position);

  private:
    cFlowEngine* engine_;
    cDragRef* drag_;
};

// Whether an engine takes what the drag offers; a plain-text engine takes
// only text.
bool CanAcceptEngineDrag(cDragRef* drag, std::uint32_t item, cFlowEngine* engine);

// The link a drop carries, owned by the caller: the URL of "URLD" (split at
// its first 13 into URL and title; a URL without a title only when the drop
// offers "TEXT" too), else the dropped file as a "file:" URL; null when
// neither gives one.
cLinkRef* ReadDroppedUrl(cDragRef* drag, std::uint32_t item);

// Drags a file's URL out of a list window: "URLD", "TEXT" and the file
// record. False when the user did not start a drag; a path naming no file
// runs no drag loop.
bool DragUrlOut(const unsigned char* path, const char* fragment, std::int32_t fragmentLength,
                const cEventRecord& event);
