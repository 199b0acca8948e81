// Typed transfer of engine content. A target flavor stream pulls the flavors
// it wants from a source through TransferFlavors: "TEXT" (bytes), "runs" (the
// run objects of the text), "blks" (paragraph blocks) and the single-object
// flavors "VALU", "pxap" and "PICT".
//
// cRangeFlavorSource is a range of an engine, as a source and as the target
// an insertion writes into. cRunsWriter is the private styled scrap, written
// into and read back from a byte stream: it holds references to live run
// objects and means something only inside the process that wrote it, so
// every scrap carries this process's random token and a reader that finds
// another token sees no scrap at all.
#pragma once
#include <cstdint>

#include "engine/text_buffer.h"
#include "toolbox/dyn_array.h"
#include "toolbox/fourcc.h"
#include "toolbox/result.h"

class cBlockList;
class cFlowEngine;
class cRunObject;
class cStream;
class cTextStyle;

inline constexpr FourCC kFlavorText = MakeFourCC("TEXT");
inline constexpr FourCC kFlavorRuns = MakeFourCC("runs");
inline constexpr FourCC kFlavorBlocks = MakeFourCC("blks");
inline constexpr FourCC kFlavorValues = MakeFourCC("VALU");
inline constexpr FourCC kFlavorAppletPreview = MakeFourCC("pxap");
inline constexpr FourCC kFlavorPicture = MakeFourCC("PICT");

enum : std::uint32_t { kWantText = 0x1, kWantRuns = 0x2, kWantBlocks = 0x4 };

struct cFlavorRequest {
    std::uint32_t mask; // on return: the flavors transferred
    FourCC kind;        // 0: any
    std::int32_t textLength;
    std::int32_t extraBefore; // the paragraph update's outputs
    std::int32_t extraAfter;
};
void InitFlavorRequest(cFlavorRequest* request, std::uint32_t mask, FourCC kind);

class cFlavorStream {
  public:
    explicit cFlavorStream(cStream* stream = nullptr) : stream_(stream) {}
    virtual ~cFlavorStream() = default;
    cFlavorStream(const cFlavorStream&) = delete;
    cFlavorStream& operator=(const cFlavorStream&) = delete;

    // this is the target. -102 from a step only means the flavor is absent.
    virtual ResultCode TransferFlavors(cFlavorStream& source, cFlavorRequest* request);
    virtual ResultCode BeginFlavor(FourCC kind, std::int32_t countOrSize);
    virtual ResultCode WriteData(const cDataRef& source);
    // *retain in: take an own reference (the caller keeps its one); out:
    // set when the target took its own although handed one.
    virtual ResultCode PutRun(cRunObject* object, std::uint32_t length, bool* retain) = 0;
    virtual ResultCode PutBlocks(cBlockList* list, bool callerKeeps);
    virtual ResultCode SelectFlavor(FourCC kind);
    virtual std::int32_t GetRunCount() = 0;
    virtual std::int32_t GetDataLength() = 0;
    virtual void ReadData(cDataRef* out);
    virtual ResultCode NextRun(std::int32_t index, cRunObject** object, std::uint32_t* length,
                               bool* newReference) = 0;
    virtual ResultCode GetBlocks(cBlockList** list, bool* streamKeeps);

    cStream* Stream() const { return stream_; }
    FourCC CurrentFlavor() const { return flavor_; }
    // The engine this stream reads from, when it is a range of one.
    virtual cFlowEngine* SourceEngine() const { return nullptr; }

  protected:
    ResultCode CopyRunsFlavor(cFlavorStream& source, FourCC kind);

    cStream* stream_;
    FourCC flavor_ = 0;
};

// This process's scrap token: random, fixed for the life of the process.
std::uint64_t ScrapProcessToken();

class cRunsWriter : public cFlavorStream {
  public:
    // The header as it lies in the stream; little-endian, full-width fields.
    static constexpr std::int32_t kHeaderSize = 32;
    static constexpr std::int32_t kEntrySize = 16;

    explicit cRunsWriter(cStream* stream);
    // A stream-less source of exactly one object of length 1; takes the
    // caller's reference.
    explicit cRunsWriter(cRunObject* object);
    ~cRunsWriter() override;

    void Begin(cRunObject* object);
    bool HasContent();
    void DiscardRuns();

    ResultCode TransferFlavors(cFlavorStream& source, cFlavorRequest* request) override;
    ResultCode BeginFlavor(FourCC kind, std::int32_t countOrSize) override;
    ResultCode WriteData(const cDataRef& source) override;
    ResultCode PutRun(cRunObject* object, std::uint32_t length, bool* retain) override;
    ResultCode PutBlocks(cBlockList* list, bool callerKeeps) override;
    ResultCode SelectFlavor(FourCC kind) override;
    std::int32_t GetRunCount() override;
    std::int32_t GetDataLength() override;
    ResultCode NextRun(std::int32_t index, cRunObject** object, std::uint32_t* length,
                       bool* newReference) override;
    ResultCode GetBlocks(cBlockList** list, bool* streamKeeps) override;

  private:
    struct Header {
        std::uint32_t count = 0;
        FourCC kind = kFlavorRuns;
        std::uint32_t textLength = 0;
        std::uint32_t version = 1;
        std::uint64_t token = 0;
        std::uint64_t blocks = 0; // a cBlockList owned by the scrap, as an address
    };
    ResultCode WriteHeader();
    // Reads and checks the header; -102 when there is none of ours.
    ResultCode ReadHeader();
    cBlockList* StoredBlocks() const;

    Header header_;
    bool headerToRead_ = false;
    bool headerValid_ = false;
    std::int32_t base_ = 0; // a scrap always begins at offset 0 of its stream
    cRunObject* single_ = nullptr;
};

class cRangeFlavorSource : public cFlavorStream {
  public:
    cRangeFlavorSource(cFlowEngine* engine, std::uint32_t start, std::uint32_t length);
    ~cRangeFlavorSource() override;

    ResultCode TransferFlavors(cFlavorStream& source, cFlavorRequest* request) override;
    ResultCode BeginFlavor(FourCC kind, std::int32_t countOrSize) override;
    ResultCode WriteData(const cDataRef& source) override;
    ResultCode PutRun(cRunObject* object, std::uint32_t length, bool* retain) override;
    ResultCode PutBlocks(cBlockList* list, bool callerKeeps) override;
    ResultCode SelectFlavor(FourCC kind) override;
    std::int32_t GetRunCount() override;
    std::int32_t GetDataLength() override;
    void ReadData(cDataRef* out) override;
    ResultCode NextRun(std::int32_t index, cRunObject** object, std::uint32_t* length,
                       bool* newReference) override;
    ResultCode GetBlocks(cBlockList** list, bool* streamKeeps) override;
    cFlowEngine* SourceEngine() const override { return engine_; }

    // What the last transfer into this range changed.
    bool TextArrived() const { return textArrived_; }
    bool RunsArrived() const { return runsArrived_; }
    bool BlocksArrived() const { return blocksArrived_; }
    std::uint32_t NewLength() const { return newLength_; }

  private:
    struct Run {
        std::uint32_t length;
        cRunObject* object;
    };
    void ReleaseReceivedRuns();
    ResultCode Apply(cFlavorRequest* request);

    cFlowEngine* engine_;
    std::uint32_t start_;
    std::uint32_t length_;
    cDynArray runs_; // received runs, each holding one reference
    cDynArray text_; // received text, staged until the transfer is whole
    std::uint32_t runLength_ = 0;
    cBlockList* blocks_ = nullptr;
    bool ownsBlocks_ = false;
    std::uint32_t cursor_ = 0;
    bool locked_ = false;
    bool textArrived_ = false;
    bool runsArrived_ = false;
    bool blocksArrived_ = false;
    std::uint32_t newLength_ = 0;
};
