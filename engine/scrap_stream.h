// The engines' copy and paste with the outside world. A scrap stream turns
// the program's flavors into what other programs read (plain text, a URL
// with its title, one object's own data) and back; the clipboard kind puts
// them on and takes them from the system clipboard. The engine scrap is the
// program's own copy buffer, the private styled scrap, exchanged with the
// clipboard only when the application turns inactive (export) or active
// again after the clipboard changed (import).
#pragma once
#include <cstdint>
#include <string>

#include "engine/flavor_stream.h"
#include "toolbox/link_ref.h"
#include "toolbox/stream.h"

inline constexpr FourCC kFlavorStyles = MakeFourCC("styl");

// Makes the element an outside object flavor stands for ("PICT" an image);
// elements/ installs it. -102 for a flavor it does not make.
using cScrapObjectMaker = ResultCode (*)(FourCC flavor, cRunObject** object);
void SetScrapObjectMaker(cScrapObjectMaker maker);

class cScrapStream : public cFlavorStream {
  public:
    explicit cScrapStream(cStream* stream);
    ~cScrapStream() override;

    ResultCode TransferFlavors(cFlavorStream& source, cFlavorRequest* request) override;
    ResultCode BeginFlavor(FourCC kind, std::int32_t countOrSize) override;
    ResultCode WriteData(const cDataRef& source) override;
    ResultCode PutRun(cRunObject* object, std::uint32_t length, bool* retain) override;
    ResultCode SelectFlavor(FourCC kind) override;
    std::int32_t GetRunCount() override;
    std::int32_t GetDataLength() override;
    ResultCode NextRun(std::int32_t index, cRunObject** object, std::uint32_t* length,
                       bool* newReference) override;

    virtual bool HasFlavor(FourCC kind) = 0;
    virtual ResultCode GetFlavorSize(FourCC kind, std::int32_t* size) = 0;
    virtual ResultCode LoadFlavor(FourCC kind) = 0;

    const cLinkRef& Link() const { return link_; }
    // The URL of the outside content, looked up first when not yet done;
    // empty when it has none (a URL without a title counts only beside a
    // picture).
    const cLinkRef& FindLink() {
        if (urlToLookUp_) LookUpUrl();
        return link_;
    }

  protected:
    ResultCode MakeObject(FourCC kind, cRunObject** object);

  private:
    void LookUpUrl();

    cLinkRef link_;
    std::int32_t styleCount_ = -1;
    std::int32_t dataLength_ = 0;
    std::int32_t textLength_ = 0; // of the text a URL's style covers
    bool urlToLookUp_ = true;
    bool hasPicture_ = false;
    bool noTitle_ = false;
};

class cClipboardStream : public cScrapStream {
  public:
    cClipboardStream();
    ~cClipboardStream() override;

    ResultCode TransferFlavors(cFlavorStream& source, cFlavorRequest* request) override;
    ResultCode BeginFlavor(FourCC kind, std::int32_t countOrSize) override;
    bool HasFlavor(FourCC kind) override;
    ResultCode GetFlavorSize(FourCC kind, std::int32_t* size) override;
    ResultCode LoadFlavor(FourCC kind) override;

  private:
    ResultCode PutPending();

    cMemoryStream memory_;
    FourCC pending_ = 0;
};

class cEngineScrap {
  public:
    static constexpr std::uint32_t kUnknownStamp = 0x12345678;

    cEngineScrap() = default;
    ~cEngineScrap();
    cEngineScrap(const cEngineScrap&) = delete;
    cEngineScrap& operator=(const cEngineScrap&) = delete;

    ResultCode Reset();
    void Clear();
    ResultCode CopySelection(cFlowEngine& engine);
    // Takes the caller's reference on success.
    ResultCode CopyObject(cRunObject* object);
    cRunObject* GetSingleObject();
    ResultCode OpenStream(cRunsWriter** reader);
    bool IsEmpty();
    ResultCode ExportToClipboard();
    // `imported`, when given, tells whether the clipboard was read.
    ResultCode ImportFromClipboard(bool* imported = nullptr);

    bool IsNewer() const { return newer_; }

  private:
    cMemoryStream* buffer_ = nullptr;
    std::uint32_t stamp_ = kUnknownStamp;
    bool newer_ = false;
};

// The one engine scrap of the application, between these two calls; null
// outside them. Stopping exports what the scrap holds first.
ResultCode StartEngineScrap();
void StopEngineScrap();
cEngineScrap* GetEngineScrap();

// Empties the clipboard and puts the link's URL there as "URLD" and "TEXT".
ResultCode PutUrlOnClipboard(const cLinkRef* link);
