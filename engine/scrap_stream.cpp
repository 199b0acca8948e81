/*
 * Moves copied content between the engine's scrap, held by cEngineScrap in a memory buffer, and
 * the system clipboard. cScrapStream maps the engine's flavors to those of the clipboard and
 * treats a linked URL specially; cClipboardStream puts a memory stream beneath it, collecting one
 * flavor at a time for writing and loading one at a time for reading. ExportToClipboard and
 * ImportFromClipboard join the two sides, with newer_ telling whether the scrap has yet to be
 * exported and stamp_ holding the clipboard's change count. Reading needs SelectFlavor first, as
 * the run calls work on what it loaded.
 */
#include "engine/scrap_stream.h"

#include <new>

#include "engine/flow_engine.h"
#include "engine/run_object.h"
#include "engine/text_style.h"
#include "toolbox/clipboard.h"
#include "toolbox/memory.h"

namespace {

// Null until SetScrapObjectMaker is called; without a maker, MakeObject refuses the object
// flavors.
cScrapObjectMaker gObjectMaker = nullptr;
cEngineScrap* gEngineScrap = nullptr;

bool IsObjectFlavor(FourCC kind) {
    return kind == kFlavorValues || kind == kFlavorAppletPreview || kind == kFlavorPicture;
}

bool IsMark(unsigned char c) {
    return c == 13 || (c >= 21 && c <= 25);
}

} // namespace

void SetScrapObjectMaker(cScrapObjectMaker maker) {
    gObjectMaker = maker;
}

// cScrapStream

cScrapStream::cScrapStream(cStream* stream) : cFlavorStream(stream) {}

cScrapStream::~cScrapStream() {
    link_.Clear();
}

ResultCode cScrapStream::TransferFlavors(cFlavorStream& source, cFlavorRequest* request) {
    // One linked style run goes out as its URL.
    if (source.SelectFlavor(kFlavorRuns) == kNoErr && source.GetRunCount() == 1) {
        cRunObject* object = nullptr;
        std::uint32_t length = 0;
        bool newReference = false;
        if (source.NextRun(0, &object, &length, &newReference) == kNoErr && object) {
            ResultCode r = kNoErr;
            // A link copied here steers the rest of the transfer: WriteData refuses text while
            // link_ has a URL, and the URL is written further down in its place.
            if (object->IsStyle()) r = link_.CopyFrom(object->GetLink());
            if (newReference) object->Release();
            if (r != kNoErr) return r;
        }
    }
    // Saved because the transfer may change request->mask, while the test after it needs what was
    // asked for at the start.
    const std::uint32_t mask = request->mask;
    ResultCode r = cFlavorStream::TransferFlavors(source, request);
    if (r != kNoErr) return r;
    if ((mask & kWantText) && link_.URL() && link_.URLLength() >= 1) {
        const std::int32_t length = link_.URLLength();
        // The URL flavor ends in a zero byte that its announced size includes; the text flavor
        // after it is the same URL without that byte. A URL of 20 bytes goes out as 21 and then as
        // 20.
        r = BeginFlavor(kFlavorUrl, length + 1);
        if (r == kNoErr) r = stream_->Write(link_.URL(), length);
        const char nul = 0;
        if (r == kNoErr) r = stream_->Write(&nul, 1);
        if (r == kNoErr) r = BeginFlavor(kFlavorText, length);
        if (r == kNoErr) r = stream_->Write(link_.URL(), length);
        if (r != kNoErr) return r;
        request->mask |= kWantText;
        request->textLength = length;
    }
    return kNoErr;
}

ResultCode cScrapStream::BeginFlavor(FourCC kind, std::int32_t countOrSize) {
    if (kind == kFlavorRuns) {
        // 32767 is the largest value of a signed 16-bit number, the type in which GetRunCount
        // reads the count back.
        if (countOrSize > 32767) return kFlavorNotAvailableErr;
        kind = kFlavorStyles;
    }
    return cFlavorStream::BeginFlavor(kind, countOrSize);
}

ResultCode cScrapStream::WriteData(const cDataRef& source) {
    if (flavor_ != kFlavorText) return cFlavorStream::WriteData(source);
    if (link_.URL()) return kFlavorNotAvailableErr; // the URL stands for the text
    if (source.length <= 0) return kNoErr;
    // The marks are replaced in a copy, which leaves the source's bytes alone. Codes 21 to 25
    // become 13 one for one, so the length stays the same.
    cMemoryStream temporary(64, true);
    if (!source.address) {
        if (!source.stream) return kParamErr;
        ResultCode r = source.stream->CopyTo(temporary, source.length);
        if (r != kNoErr) return r;
    } else {
        ResultCode r = temporary.Write(source.address, source.length);
        if (r != kNoErr) return r;
    }
    auto* bytes = static_cast<unsigned char*>(temporary.Bytes().Storage());
    for (std::int32_t i = 0; i < temporary.Bytes().Count(); ++i)
        if (IsMark(bytes[i])) bytes[i] = 13;
    return stream_->Write(bytes, temporary.Bytes().Count());
}

ResultCode cScrapStream::PutRun(cRunObject* object, std::uint32_t, bool*) {
    // Style data never goes out; an object writes its own flavor.
    if (!IsObjectFlavor(flavor_) || !object || object->IsStyle()) return kFlavorNotAvailableErr;
    return object->WriteScrapFlavor(*stream_);
}

void cScrapStream::LookUpUrl() {
    // Cleared before the first test, so a look-up that fails is not repeated by the next
    // SelectFlavor.
    urlToLookUp_ = false;
    if (!HasFlavor(kFlavorUrl)) return;
    std::int32_t size = 0;
    if (GetFlavorSize(kFlavorUrl, &size) != kNoErr || LoadFlavor(kFlavorUrl) != kNoErr) return;
    cDynArray& bytes = static_cast<cMemoryStream*>(stream_)->Bytes();
    const std::int32_t have = bytes.Count() < size ? bytes.Count() : size;
    const auto* text = static_cast<const char*>(bytes.Storage());
    hasPicture_ = HasFlavor(kFlavorPicture);
    std::int32_t cr = have;
    for (std::int32_t i = 0; i < have; ++i)
        if (text[i] == 13) {
            cr = i;
            break;
        }
    // The flavor is read as a URL, a carriage return and a title. With 20 bytes and the return at
    // index 12, the title has 7; without a return cr equals have, and the result of -1 means no
    // title.
    const std::int32_t titleLength = have - 1 - cr;
    if (titleLength < 1) {
        noTitle_ = true;
        std::int32_t textSize = 0;
        if (GetFlavorSize(kFlavorText, &textSize) == kNoErr) textLength_ = textSize;
    } else {
        textLength_ = titleLength;
    }
    // A URL with neither title nor picture leaves link_ unset, and SelectFlavor then treats the
    // clipboard as if it held no link.
    if ((titleLength >= 1 || hasPicture_) && cr > 0) {
        if (link_.SetFromAttrs(text, cr, nullptr) != kNoErr) link_.Clear();
    }
    stream_->SetPosition(0);
}

ResultCode cScrapStream::SelectFlavor(FourCC kind) {
    flavor_ = kind;
    if (urlToLookUp_) LookUpUrl();
    const bool haveUrl = link_.URL() != nullptr;
    if (kind == kFlavorBlocks) return kFlavorNotAvailableErr;
    if (kind == kFlavorRuns) kind = kFlavorStyles;
    flavor_ = kind;
    // With both a URL and a picture on offer, text and styles are refused, so a transfer is left
    // with the picture or the URL itself.
    if (haveUrl && hasPicture_ && kind != kFlavorPicture && kind != kFlavorUrl)
        return kFlavorNotAvailableErr;
    if (haveUrl && !hasPicture_) {
        if (kind == kFlavorStyles) {
            // Nothing is loaded here: NextRun builds the single run from link_ and needs just the
            // length of the text it covers.
            dataLength_ = textLength_;
            return kNoErr;
        }
        if (kind == kFlavorText) {
            if (noTitle_) {
                std::int32_t size = 0;
                ResultCode r = GetFlavorSize(kFlavorText, &size);
                if (r == kNoErr) r = LoadFlavor(kFlavorText);
                if (r == kNoErr) dataLength_ = size;
                return r;
            }
            std::int32_t size = 0;
            ResultCode r = GetFlavorSize(kFlavorUrl, &size);
            if (r == kNoErr) r = LoadFlavor(kFlavorUrl);
            if (r != kNoErr) return r;
            const auto* text = static_cast<const char*>(static_cast<cMemoryStream*>(stream_)->Bytes().Storage());
            std::int32_t cr = size;
            for (std::int32_t i = 0; i < size; ++i)
                if (text[i] == 13) {
                    cr = i;
                    break;
                }
            // Leaves the stream on the first byte of the title: 20 bytes with the return at 12
            // give a length of 7 and position 13.
            dataLength_ = size - 1 - cr;
            stream_->SetPosition(size - dataLength_);
            return kNoErr;
        }
    }
    if (kind == kFlavorStyles) {
        std::int32_t textSize = 0;
        if (GetFlavorSize(kFlavorText, &textSize) != kNoErr) return kFlavorNotAvailableErr;
        dataLength_ = textSize;
        // -1 marks the count as not yet read; GetRunCount takes it from the loaded styles when
        // first asked and keeps it.
        styleCount_ = -1;
        return LoadFlavor(kFlavorStyles);
    }
    std::int32_t size = 0;
    ResultCode r = GetFlavorSize(kind, &size);
    if (r == kNoErr) r = LoadFlavor(kind);
    if (r == kNoErr) dataLength_ = size;
    return r;
}

std::int32_t cScrapStream::GetRunCount() {
    if (flavor_ != kFlavorStyles || link_.URL()) return 1;
    if (styleCount_ < 0) {
        // The count needs its two bytes.
        std::int16_t count = 0;
        stream_->SetPosition(0);
        if (stream_->Read(&count, 2) != kNoErr) count = 0;
        styleCount_ = count < 0 ? 0 : count;
    }
    return styleCount_;
}

std::int32_t cScrapStream::GetDataLength() {
    return dataLength_;
}

ResultCode cScrapStream::NextRun(std::int32_t index, cRunObject** object, std::uint32_t* length,
                                 bool* newReference) {
    *object = nullptr;
    *length = 0;
    *newReference = false;
    // At most one run comes from here: a new style carrying the link, or an object from the maker,
    // and the caller owns its reference. Without a link the styles flavor yields no run at all.
    if (index != 0) return kFlavorNotAvailableErr;
    if (flavor_ == kFlavorStyles) {
        if (!link_.URL() || dataLength_ <= 0) return kFlavorNotAvailableErr;
        auto* style = AllocationAllowed() ? new (std::nothrow) cTextStyle() : nullptr;
        if (!style) return kMemFullErr;
        cUrlChangeRecord record(&link_, false);
        const ResultCode r = style->ApplyChange(record);
        if (r != kNoErr) {
            style->Release();
            return r;
        }
        *object = style;
        *length = static_cast<std::uint32_t>(dataLength_);
        *newReference = true;
        return kNoErr;
    }
    const ResultCode r = MakeObject(flavor_, object);
    if (r != kNoErr) return r;
    *length = 1;
    *newReference = true;
    return kNoErr;
}

ResultCode cScrapStream::MakeObject(FourCC kind, cRunObject** object) {
    *object = nullptr;
    if (!IsObjectFlavor(kind) || !gObjectMaker) return kFlavorNotAvailableErr;
    if (kind == kFlavorValues && !HasFlavor(kFlavorText)) return kFlavorNotAvailableErr;
    cRunObject* made = nullptr;
    ResultCode r = gObjectMaker(kind, &made);
    if (r != kNoErr) return r;
    if (!made) return kMemFullErr;
    stream_->SetPosition(0);
    // dataLength_ is the size SelectFlavor found, so kind has to be the flavor selected last.
    r = made->ReadScrapFlavor(*stream_, dataLength_);
    if (r != kNoErr) {
        made->Release();
        return r;
    }
    *object = made;
    return kNoErr;
}

// cClipboardStream

cClipboardStream::cClipboardStream() : cScrapStream(nullptr), memory_(64) {
    // The base is constructed before memory_, so it is given null first and gets the stream once
    // that exists.
    stream_ = &memory_;
}

cClipboardStream::~cClipboardStream() = default;

ResultCode cClipboardStream::PutPending() {
    const FourCC kind = pending_;
    // Cleared before the attempt, so a flavor that fails is not sent a second time. One that
    // collected no bytes is dropped without an error.
    pending_ = 0;
    if (kind == 0 || memory_.Bytes().Count() < 1) return kNoErr;
    cClipboardSession session;
    return session.PutFlavor(memory_.Bytes().Count(), kind, memory_.Bytes().Storage());
}

ResultCode cClipboardStream::TransferFlavors(cFlavorStream& source, cFlavorRequest* request) {
    cClipboardSession session;
    ResultCode r = session.Empty();
    if (r != kNoErr) return r;
    r = cScrapStream::TransferFlavors(source, request);
    // Flavors are sent when the next one begins, and the last has none after it, so it goes out
    // here. This happens after a failed transfer too, whose error then takes precedence.
    const ResultCode put = PutPending();
    return r != kNoErr ? r : put;
}

ResultCode cClipboardStream::BeginFlavor(FourCC kind, std::int32_t countOrSize) {
    ResultCode r = PutPending();
    // A flavor refused as not available is given up so that the next can still go out; other
    // errors are returned.
    if (r != kNoErr && r != kFlavorNotAvailableErr) return r;
    r = cScrapStream::BeginFlavor(kind, countOrSize);
    if (r != kNoErr) return r;
    pending_ = flavor_;
    memory_.Clear();
    memory_.SetPosition(0);
    return kNoErr;
}

bool cClipboardStream::HasFlavor(FourCC kind) {
    cClipboardSession session;
    return session.HasFlavor(kind);
}

ResultCode cClipboardStream::GetFlavorSize(FourCC kind, std::int32_t* size) {
    cClipboardSession session;
    return session.GetFlavorSize(kind, size) ? kNoErr : kFlavorNotAvailableErr;
}

ResultCode cClipboardStream::LoadFlavor(FourCC kind) {
    cClipboardSession session;
    std::string bytes;
    ResultCode r = session.GetFlavor(kind, &bytes);
    if (r != kNoErr) return r;
    memory_.Clear();
    memory_.SetPosition(0);
    r = memory_.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // Rewound so that reading starts at the first byte; the write left the position behind the
    // data.
    memory_.SetPosition(0);
    return r;
}

// cEngineScrap

cEngineScrap::~cEngineScrap() {
    Clear();
}

ResultCode cEngineScrap::Reset() {
    Clear();
    buffer_ = AllocationAllowed() ? new (std::nothrow) cMemoryStream(64) : nullptr;
    return buffer_ ? kNoErr : kMemFullErr;
}

void cEngineScrap::Clear() {
    if (!buffer_) return;
    buffer_->SetPosition(0);
    // The runs have to be discarded while the buffer still exists, starting from its beginning,
    // because the writer finds them there.
    cRunsWriter(buffer_).DiscardRuns();
    delete buffer_;
    buffer_ = nullptr;
}

ResultCode cEngineScrap::CopySelection(cFlowEngine& engine) {
    const cTextRange range = engine.Selection().Range();
    // The former scrap is gone from here on, so a copy that fails leaves the scrap empty and does
    // not bring the old content back.
    ResultCode r = Reset();
    if (r != kNoErr) return r;
    {
        cRunsWriter writer(buffer_);
        r = engine.CopyRange(range, writer, kWantText | kWantRuns | kWantBlocks, 0);
    }
    if (r == kNoErr && !HasFreeMemory(0)) r = kMemFullErr;
    if (r != kNoErr) {
        Clear();
        return r;
    }
    newer_ = true;
    return kNoErr;
}

ResultCode cEngineScrap::CopyObject(cRunObject* object) {
    ResultCode r = Reset();
    if (r != kNoErr) return r;
    cRunsWriter writer(buffer_);
    writer.Begin(object);
    // Begin gives no result, so a writer without content is how a failure shows.
    if (!writer.HasContent()) {
        Clear();
        return kMemFullErr;
    }
    newer_ = true;
    return kNoErr;
}

cRunObject* cEngineScrap::GetSingleObject() {
    if (!buffer_) return nullptr;
    cRunsWriter reader(buffer_);
    for (FourCC kind : {kFlavorValues, kFlavorAppletPreview, kFlavorPicture, kFlavorRuns}) {
        // The first flavor in the list that can be selected decides, and those after it are not
        // tried. Several runs or more than one byte of data mean that there is no single object.
        if (reader.SelectFlavor(kind) != kNoErr) continue;
        if (reader.GetRunCount() != 1 || reader.GetDataLength() > 1) return nullptr;
        cRunObject* object = nullptr;
        std::uint32_t length = 0;
        bool newReference = false;
        if (reader.NextRun(0, &object, &length, &newReference) != kNoErr || !object) return nullptr;
        if (newReference) object->Release();
        return object->IsElement() ? object : nullptr;
    }
    return nullptr;
}

ResultCode cEngineScrap::OpenStream(cRunsWriter** reader) {
    *reader = nullptr;
    // An empty scrap is no error: the result is kNoErr with a null reader, so callers must test
    // the pointer too. A reader belongs to the caller and works on buffer_, so it must not be used
    // after the next Reset or Clear.
    if (!buffer_) return kNoErr;
    buffer_->SetPosition(0);
    *reader = AllocationAllowed() ? new (std::nothrow) cRunsWriter(buffer_) : nullptr;
    return *reader ? kNoErr : kMemFullErr;
}

bool cEngineScrap::IsEmpty() {
    if (!buffer_) return true;
    return !cRunsWriter(buffer_).HasContent();
}

ResultCode cEngineScrap::ExportToClipboard() {
    if (!buffer_ || !newer_) return kNoErr;
    ResultCode r = kNoErr;
    {
        buffer_->SetPosition(0);
        cRunsWriter reader(buffer_);
        cClipboardStream target;
        cFlavorRequest request;
        InitFlavorRequest(&request, kWantText | kWantRuns | kWantBlocks, 0);
        r = target.TransferFlavors(reader, &request);
    }
    // Taken after our own change has reached the clipboard, so that the
    // next activation does not read our copy back.
    cClipboardSession session;
    stamp_ = session.GetChangeCount();
    if (r == kNoErr) newer_ = false; // a failed export is tried again
    return r;
}

ResultCode cEngineScrap::ImportFromClipboard(bool* imported) {
    if (imported) *imported = false;
    cClipboardSession session;
    static_cast<void>(session.Open()); // nested or not, the clipboard is open now
    const std::uint32_t count = session.GetChangeCount();
    // An unchanged count means this content was already seen, through an import or our own export,
    // so the scrap stays as it is.
    if (count == stamp_) return kNoErr;
    ResultCode r = Reset();
    if (r == kNoErr) {
        cClipboardStream source;
        cRunsWriter writer(buffer_);
        cFlavorRequest request;
        InitFlavorRequest(&request, kWantText | kWantRuns | kWantBlocks, 0);
        r = writer.TransferFlavors(source, &request);
        // Reports that the old scrap was replaced, so it is set even when the transfer returned an
        // error. What came from the clipboard needs no export back, hence newer_ is cleared.
        if (imported) *imported = true;
        newer_ = false;
    }
    // Also set after a failure, so that the same clipboard content is not read again on the next
    // call.
    stamp_ = count;
    return r;
}

ResultCode StartEngineScrap() {
    if (gEngineScrap) return kNoErr;
    gEngineScrap = AllocationAllowed() ? new (std::nothrow) cEngineScrap() : nullptr;
    return gEngineScrap ? kNoErr : kMemFullErr;
}

void StopEngineScrap() {
    if (!gEngineScrap) return;
    // What could not be exported at exit is lost with the program either way.
    static_cast<void>(gEngineScrap->ExportToClipboard());
    delete gEngineScrap;
    gEngineScrap = nullptr;
}

// Null before StartEngineScrap has succeeded and again after StopEngineScrap.
cEngineScrap* GetEngineScrap() {
    return gEngineScrap;
}

ResultCode PutUrlOnClipboard(const cLinkRef* link) {
    cClipboardSession session;
    ResultCode r = session.Empty();
    // The clipboard has been emptied by now, so a null link or one without a URL leaves it empty
    // and returns the result of that step.
    if (r != kNoErr || !link || !link->URL() || link->URLLength() < 1) return r;
    const std::int32_t length = link->URLLength();
    r = session.PutFlavor(length, kFlavorUrl, link->URL());
    if (r == kNoErr) r = session.PutFlavor(length, kFlavorTextKind, link->URL());
    return r;
}
