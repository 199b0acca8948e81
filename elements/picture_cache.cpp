/*
 * Shares one decoded picture among the users of the same URL. AcquirePicture looks the link up in
 * the registry and, when no record matches, makes one, decodes its file for the screen and
 * attaches the server-side map. A record enters the registry in its constructor and leaves it in
 * its destructor, so deleting it is enough to make it unfindable. Users bracket their work on the
 * image with Lock and Unlock and end their hold on the record with Release, whose effect depends
 * on the process-wide switch set by SetPictureCaching.
 */
#include "elements/picture_cache.h"

#include <cstring>
#include <new>
#include <utility>

#include "elements/map_file.h"
#include "toolbox/dyn_array.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/image_codecs.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/stream.h"

namespace {

// Record pointers; made with the first record, deleted with the last.
cDynArray* gRegistry = nullptr;
bool gCaching = true;

cPictureRef* RecordAt(std::int32_t i) {
    return *static_cast<cPictureRef**>(gRegistry->At(i));
}

bool Register(cPictureRef* record) {
    if (!gRegistry) {
        gRegistry =
            AllocationAllowed() ? new (std::nothrow) cDynArray(sizeof(cPictureRef*), 8) : nullptr;
        if (!gRegistry) return false;
    }
    if (gRegistry->Insert(-1, &record, 1)) return true;
    // A registry made just for this record is dropped again, so a non-null gRegistry holds at
    // least one record.
    if (gRegistry->Count() == 0) {
        delete gRegistry;
        gRegistry = nullptr;
    }
    return false;
}

void Unregister(cPictureRef* record) {
    if (!gRegistry) return;
    for (std::int32_t i = 0; i < gRegistry->Count(); ++i) {
        if (RecordAt(i) == record) {
            gRegistry->Remove(i, 1);
            break;
        }
    }
    if (gRegistry->Count() == 0) {
        delete gRegistry;
        gRegistry = nullptr;
    }
}

bool IsGifOrJpeg(FourCC kind) {
    return kind == kGifFileType || kind == kJpegFileType;
}

} // namespace

cPictureRef::cPictureRef(cLinkRef* link, cOffscreenPort* image) {
    if (link) {
        url_.Swap(*link);
        fileKind_ = url_.GetFileType();
    }
    // An image that gives access to its bits counts as device-independent, which spares Lock a
    // second decoding.
    if (image) SetImage(image, image->GetBits(nullptr) != nullptr);
    inRegistry_ = Register(this);
}

cPictureRef::~cPictureRef() {
    if (inRegistry_) Unregister(this);
    delete image_;
    delete serverMap_;
}

// The object may be gone on return, so the caller must drop its pointer. With caching off a record
// stays at count 0, where AcquirePicture can take it up again or SetPictureCaching(true) deletes
// it.
void cPictureRef::Release() {
    if (useCount_ > 0) --useCount_;
    if (useCount_ == 0 && gCaching) delete this;
}

ResultCode cPictureRef::SetUrl(const cLinkRef& link) {
    if (&link == &url_) return kNoErr;
    // The copy is made aside and swapped in only when complete, so a failure cannot leave half a
    // URL. The image is not decoded again here.
    cLinkRef copy;
    const ResultCode result = copy.CopyFrom(&link);
    if (result != kNoErr) return result;
    url_.Swap(copy);
    fileKind_ = url_.GetFileType();
    return kNoErr;
}

void cPictureRef::SetServerMap(cImageMap* map) {
    if (map == serverMap_) return;
    delete serverMap_;
    serverMap_ = map;
}

// Takes ownership of the image. Pointers to the previous image, got from Lock or GetImage, must
// not be used afterwards. With null the last width and height stay, so a record whose decoding
// fails still reports its old size.
void cPictureRef::SetImage(cOffscreenPort* image, bool deviceIndependent) {
    if (image != image_) delete image_;
    image_ = image;
    imageDeviceIndependent_ = image && deviceIndependent;
    if (image) {
        width_ = image->Width();
        height_ = image->Height();
    }
}

void cPictureRef::SetSettings(bool transparent, const cRgbColor& color, bool interlaced) {
    transparent_ = transparent ? 1 : 0;
    interlaced_ = interlaced ? 1 : 0;
    // The colour is stored only in the image's port: without an image the flags are kept but the
    // colour is dropped.
    if (image_) image_->GetPort()->SetBackColor(transparent ? color : kWhiteColor);
}

void cPictureRef::GetTransparentColor(cRgbColor* color) const {
    *color = image_ ? image_->GetPort()->GetBackColor() : kWhiteColor;
}

ResultCode cPictureRef::DecodeFile(const unsigned char* path, FourCC* kind,
                                   bool deviceIndependent) {
    cPixelImage pixels;
    cGifInfo gif;
    FourCC decoded = *kind;
    ResultCode result = kNoErr;
    if (decoded == kGifFileType || decoded == kJpegFileType) {
        const bool gifFirst = decoded == kGifFileType;
        result = gifFirst ? ReadGifFile(path, &pixels, &gif) : ReadJpegFile(path, &pixels);
        // Only a decoding error starts the second attempt; other failures are returned as they
        // are. If the second reader fails too, the first reader's error stands.
        if (result == kImageDecodeErr) {
            // Files are often named for the wrong format: the other reader
            // may know it.
            cPixelImage other;
            cGifInfo otherGif;
            const ResultCode second =
                gifFirst ? ReadJpegFile(path, &other) : ReadGifFile(path, &other, &otherGif);
            if (second == kNoErr) {
                pixels = std::move(other);
                gif = otherGif;
                decoded = gifFirst ? kJpegFileType : kGifFileType;
                result = kNoErr;
            }
        }
    } else if (decoded == kDibFileType) {
        result = ReadDibFile(path, &pixels);
    } else {
        return kNoErr;
    }
    if (result != kNoErr) return result;

    bool made = false;
    auto* image = new (std::nothrow) cOffscreenPort(
        pixels.pixels.get(), pixels.width, pixels.height, 32, nullptr, 0, deviceIndependent, &made);
    if (!image || !made) {
        delete image;
        return kMemFullErr;
    }
    // Judged by the format that was really read, not the one asked for: a JPEG named as a GIF gets
    // no transparency and a white background.
    const bool isGif = decoded == kGifFileType;
    image->GetPort()->SetForeColor(kBlackColor);
    image->GetPort()->SetBackColor(isGif && gif.transparent ? gif.transparentColor : kWhiteColor);
    // The old image is replaced only here, after every step that can fail. Lock relies on this to
    // keep the screen image when decoding anew fails.
    SetImage(image, deviceIndependent);
    transparent_ = isGif && gif.transparent ? 1 : 0;
    interlaced_ = isGif && gif.interlaced ? 1 : 0;
    *kind = decoded;
    return kNoErr;
}

ResultCode cPictureRef::Decode(bool deviceIndependent) {
    // Unlike DecodeFile alone, this drops the old image first, so any failure below leaves the
    // record without one.
    SetImage(nullptr, false);
    Str255 path;
    bool notLocal = true;
    const ResultCode result = url_.GetLocalPath(path, nullptr, nullptr, &notLocal, true);
    if (result != kNoErr) return result;
    if (notLocal) return kUrlNotLocalErr;
    // A file that did not exist when the record was made has no kind yet.
    if (fileKind_ == 0) fileKind_ = FileTypeFromName(kUnknownFileType, path, nullptr);
    return DecodeFile(path, &fileKind_, deviceIndependent);
}

cOffscreenPort* cPictureRef::Lock(bool deviceIndependent) {
    if (!image_) return nullptr;
    // The image is exchanged only while nobody holds a lock, because holders keep a pointer to it.
    // With one screen lock open, a request for a device-independent image gets the screen image as
    // it is.
    if (deviceIndependent && lockCount_ == 0 && !imageDeviceIndependent_) {
        // Decoded anew in place of the screen image only when that works: a
        // picture with no file to read again (a pasted one) keeps its image.
        Str255 path;
        bool notLocal = true;
        FourCC kind = fileKind_;
        if (url_.GetLocalPath(path, nullptr, nullptr, &notLocal, true) == kNoErr && !notLocal)
            // A failure keeps the screen image, as the comment above says.
            static_cast<void>(DecodeFile(path, &kind, true));
        fileKind_ = kind;
    }
    ++lockCount_;
    return image_;
}

void cPictureRef::Unlock() {
    if (image_ && lockCount_ > 0) --lockCount_;
}

bool cPictureRef::CopyPixels(cPixelImage* out) {
    cOffscreenPort* port = Lock(true);
    if (!port) return false;
    std::size_t bytes = 0;
    const void* bits = port->GetBits(&bytes);
    // Four bytes a pixel without row padding: 100 by 50 pixels need 20000 bytes. The check against
    // the port's own byte count keeps the copy from reading past its end.
    const std::size_t needed = static_cast<std::size_t>(port->Width()) * static_cast<std::size_t>(port->Height()) * 4;
    const bool copied = bits && port->BitsPerPixel() == 32 && bytes >= needed &&
                        out->Allocate(port->Width(), port->Height(), AllocationAllowed);
    if (copied) std::memcpy(out->pixels.get(), bits, needed);
    Unlock();
    return copied;
}

bool cPictureRef::NeedsExport() const {
    // A decoded bitmap file needs export even though it has a URL; a record without image never
    // does, as there are no pixels to write.
    return image_ && (!GetUrl() || !IsGifOrJpeg(fileKind_));
}

cPictureRef* FindPicture(const cLinkRef& link) {
    if (!gRegistry) return nullptr;
    for (std::int32_t i = 0; i < gRegistry->Count(); ++i) {
        cPictureRef* record = RecordAt(i);
        const cLinkRef* url = record->GetUrl();
        // Records without URL are passed over, so a pasted picture is never shared through a
        // lookup.
        if (url && url->Equals(link)) return record;
    }
    return nullptr;
}

ResultCode AcquirePicture(cLinkRef* link, cPictureRef** picture) {
    *picture = nullptr;
    if (cPictureRef* found = FindPicture(*link)) {
        found->AddUse();
        // Emptied so that the caller sees the same result as with a new record, which takes the
        // link's content over. No AddUse is needed there, since a record starts with one use.
        link->Clear();
        *picture = found;
        return kNoErr;
    }
    auto* record = AllocationAllowed() ? new (std::nothrow) cPictureRef(link, nullptr) : nullptr;
    if (!record) return kMemFullErr;
    if (!record->InRegistry()) {
        // The constructor has swapped the link's content into the record, so it must go back
        // before the record is deleted, or the caller would lose its URL.
        record->GiveUrlBack(link);
        delete record;
        return kMemFullErr;
    }
    // A picture that cannot be decoded keeps its record without image: its
    // users draw their placeholders.
    static_cast<void>(record->Decode(false));

    Str255 path;
    bool notLocal = true;
    const ResultCode local = record->url_.GetLocalPath(path, nullptr, nullptr, &notLocal, true);
    // A missing picture file may still have a map beside it, so that error is let through.
    // MakeMapFileName comes last because it turns the path into the map's name in place.
    if ((local == kNoErr || local == kFileNotFoundErr) && !notLocal &&
        MakeMapFileName(path) == kNoErr) {
        cImageMap* map = nullptr;
        const ResultCode read = ReadServerMapFor(path, &map);
        if (read == kMemFullErr) {
            record->GiveUrlBack(link);
            delete record;
            return read;
        }
        // A missing map file, or one that cannot be read (no permission, a
        // folder of that name), leaves the picture without server-side map.
        if (read == kNoErr) record->SetServerMap(map);
    }
    *picture = record;
    return kNoErr;
}

void SetPictureCaching(bool on) {
    gCaching = on;
    if (!on) return;
    // The registry is tested on each pass because deleting its last record deletes it too. With
    // use counts 0, 2, 0 the first record goes, the second moves to index 0 and is kept, and the
    // third, now at index 1, goes.
    for (std::int32_t i = 0; gRegistry && i < gRegistry->Count();) {
        cPictureRef* record = RecordAt(i);
        if (record->UseCount() == 0) {
            delete record; // leaves the registry; the next one moves up
        } else {
            ++i;
        }
    }
}

bool GetPictureCaching() {
    return gCaching;
}

std::int32_t PictureCount() {
    return gRegistry ? gRegistry->Count() : 0;
}

// On success the map belongs to the caller, which AcquirePicture passes on to the record. On an
// open failure it is null.
ResultCode ReadServerMapFor(const unsigned char* path, cImageMap** map) {
    *map = nullptr;
    FileNumber file = -1;
    const ResultCode opened = FileOpen(path, kFileReadMode, &file);
    if (opened != kNoErr) return opened;
    cFileStream stream(file);
    const ResultCode result = ReadServerMapFile(stream, map);
    static_cast<void>(FileClose(file));  // only read: nothing to lose
    return result;
}
