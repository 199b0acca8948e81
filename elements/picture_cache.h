// The picture cache: every image and page background shows a picture named
// by a URL, and all users of one URL share one cPictureRef, which decodes the
// picture file once into an offscreen image, knows its size and transparent
// colour, and holds the server-side map read from the map file beside it.
//
// Records live in one process-wide registry and are found by their URL,
// compared byte for byte ("Logo.gif" and "logo.gif" are two files). A use
// count says how many users hold a record; the caching switch decides
// whether a record nobody uses is deleted at once (on, the start value) or
// kept for a later user of the same URL (off, while a page is rebuilt from
// its source text).
#pragma once
#include <cstdint>

#include "elements/image_map.h"
#include "elements/writable_element.h"
#include "engine/tiled_picture.h"
#include "toolbox/color.h"
#include "toolbox/fourcc.h"
#include "toolbox/image_codecs.h"
#include "toolbox/link_ref.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/result.h"

class cPictureRef : public cTiledPicture {
  public:
    // A record with one use, in the registry, taking over the link's content
    // (the link is left empty; null for a picture without URL) and the kind
    // of its local file. A given image (owned from now on) sets the size.
    cPictureRef(cLinkRef* link, cOffscreenPort* image);
    virtual ~cPictureRef();
    cPictureRef(const cPictureRef&) = delete;
    cPictureRef& operator=(const cPictureRef&) = delete;

    // False when the registry could not grow: the record then cannot be
    // found, and AcquirePicture gives it up with -108.
    bool InRegistry() const { return inRegistry_; }

    void AddUse() { ++useCount_; }
    // One use less; at none, while caching is on, the record is deleted.
    void Release() override;
    std::int32_t UseCount() const { return useCount_; }

    // The URL, or null when the record has none.
    const cLinkRef* GetUrl() const { return url_.URL() ? &url_ : nullptr; }
    // A copy of the link, and the kind of its local file. -108 (URL
    // unchanged) when the copy cannot be made.
    ResultCode SetUrl(const cLinkRef& link);
    FourCC FileKind() const { return fileKind_; }

    // What an image window saved into the picture's file: the transparent
    // flag, the colour (the image port's background colour) and interlacing.
    void SetSettings(bool transparent, const cRgbColor& color, bool interlaced);

    // Replaces (and deletes) the map; the record owns the new one.
    void SetServerMap(cImageMap* map);
    const cImageMap* GetServerMap() const { return serverMap_; }

    // Decodes the record's local file again (the URL's local path, with the
    // site mappings), replacing the image. The local-path failure (-43,
    // -508, ...) when there is no local file; a file of a kind that is not a
    // picture decodes nothing and is no failure.
    ResultCode Decode(bool deviceIndependent);
    // Decodes the file by its kind: GIF or JPEG (when one of them answers
    // -5623 the other is tried, and the kind becomes that of the one that
    // worked), or a bitmap file. On success image, size and the GIF's flags
    // are stored; a failure leaves the record as it was.
    ResultCode DecodeFile(const unsigned char* path, FourCC* kind, bool deviceIndependent);

    // The image with one more lock, or null (no lock counted) without one.
    // The first lock asking for a device-independent image decodes the file
    // again in that form when the image is not one.
    cOffscreenPort* Lock(bool deviceIndependent) override;
    void Unlock() override;
    // The decoded image as device-independent 32-bit pixels (a copy);
    // false when there is none or memory runs out.
    bool CopyPixels(cPixelImage* out);
    std::int32_t LockCount() const { return lockCount_; }
    cOffscreenPort* GetImage() const { return image_; }

    std::int32_t GetWidth() const override { return width_; }
    std::int32_t GetHeight() const override { return height_; }
    bool HasTransparency() const override { return transparent_ != 0; }
    bool IsInterlaced() const { return interlaced_ != 0; }
    // The image port's background colour; white without image.
    void GetTransparentColor(cRgbColor* color) const override;

    // Set while the page view downloads the picture's remote file.
    bool IsDownloading() const { return downloading_ != 0; }
    void SetDownloading(bool on) { downloading_ = on ? 1 : 0; }

    // A decoded picture the writer must save as a GIF file: it has no URL,
    // or its file is neither a GIF nor a JPEG.
    bool NeedsExport() const;

  private:
    friend ResultCode AcquirePicture(cLinkRef* link, cPictureRef** picture);
    void GiveUrlBack(cLinkRef* link) { link->Swap(url_); }
    void SetImage(cOffscreenPort* image, bool deviceIndependent);

    std::int32_t useCount_ = 1;
    cLinkRef url_;
    FourCC fileKind_ = 0;
    cOffscreenPort* image_ = nullptr;
    cImageMap* serverMap_ = nullptr;
    std::int32_t lockCount_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint8_t transparent_ = 0;
    std::uint8_t interlaced_ = 0;
    std::uint8_t downloading_ = 0;
    bool imageDeviceIndependent_ = false;
    bool inRegistry_ = false;
};

// The record of the link's URL with one more use, or a new one, decoded for
// the screen (a picture that cannot be decoded still gets its record, without
// image), with the map file beside a local picture as its server-side map.
// On success the link's content belongs to the cache and the caller's link
// is left empty; on failure (-108) the caller's link is unchanged. A map file
// that is missing or cannot be read gives no map and is no failure.
ResultCode AcquirePicture(cLinkRef* link, cPictureRef** picture);
// The first record whose URL equals the link's, or null.
cPictureRef* FindPicture(const cLinkRef& link);
// Turning it on deletes every record nobody uses.
void SetPictureCaching(bool on);
bool GetPictureCaching();
// Records in the registry.
std::int32_t PictureCount();

// Reads a server-side map file; the open failure (-43 for a missing file)
// or the reader's.
ResultCode ReadServerMapFor(const unsigned char* path, cImageMap** map);

// What the writer needs of the picture for exporting it: the decoded image
// as device-independent pixels.
class cPictureExport : public cWritablePicture {
  public:
    explicit cPictureExport(cPictureRef* picture) : picture_(picture) {}
    const cLinkRef* GetUrl() const override { return picture_->GetUrl(); }
    bool NeedsExport() const override { return picture_->NeedsExport(); }
    const cPixelImage* Lock() override { return picture_->CopyPixels(&pixels_) ? &pixels_ : nullptr; }
    void Unlock() override { pixels_.Clear(); }
    bool IsTransparent() const override { return picture_->HasTransparency(); }
    bool IsInterlaced() const override { return picture_->IsInterlaced(); }
    cRgbColor GetTransparentColor() const override {
        cRgbColor color = kWhiteColor;
        picture_->GetTransparentColor(&color);
        return color;
    }
    ResultCode SetUrl(const cLinkRef& link) override { return picture_->SetUrl(link); }
    cPictureRef* Picture() const { return picture_; }

  private:
    cPictureRef* picture_;
    cPixelImage pixels_;
};
