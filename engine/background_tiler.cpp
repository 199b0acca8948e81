/*
 * Fills a region of the current port with a repeated picture, or with a plain colour when no image
 * can be locked. The tile grid is anchored at the document origin, so separately drawn regions
 * join without a seam; with line metrics, tiles are laid out in document coordinates and converted
 * to the port one by one.
 */
#include "engine/background_tiler.h"

#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"

namespace {

// Rounded toward minus infinity, so that tiles left of or above the origin
// line up with the rest.
std::int64_t FloorTo(std::int64_t value, std::int64_t step) {
    const std::int64_t q = value / step;
    // Division truncates toward zero, hence the correction: -5 with step 100 gives q = 0, then -1,
    // so -100.
    return (q * step > value ? q - 1 : q) * step;
}

std::int64_t CeilTo(std::int64_t value, std::int64_t step) {
    // Mirrors FloorTo: 250 with step 100 becomes -250, then -300, so 300.
    return -FloorTo(-value, step);
}

} // namespace

cBackgroundTiler::cBackgroundTiler(const cLineHeightTable* metrics) : metrics_(metrics) {
    GetDefaultBackColor(&backColor_);
}

cBackgroundTiler::~cBackgroundTiler() {
    if (picture_) picture_->Release();
}

// Adds no reference of its own, so the caller hands over the one that is released later.
void cBackgroundTiler::SetPicture(cTiledPicture* picture) {
    if (picture_) picture_->Release();
    picture_ = picture;
}

void cBackgroundTiler::Draw(RgnHandle region) {
    cPort* port = gCurrentPort;
    if (!picture_ || !port || !region || RegionIsEmpty(region)) return;
    const std::int32_t width = picture_->GetWidth(), height = picture_->GetHeight();
    // The size test also keeps zero out of the divisions in FloorTo.
    cOffscreenPort* image = width > 0 && height > 0 ? picture_->Lock(gPrinting) : nullptr;
    if (!image) {
        const cRgbColor back = port->GetBackColor();
        port->SetBackColor(backColor_);
        port->EraseRegion(region);
        port->SetBackColor(back);
        return;
    }

    cShortRect box;
    GetRegionBounds(region, &box);
    cLongRect document;
    if (metrics_) {
        metrics_->PortRectToDocument(box, &document);
    } else {
        document = {box.top, box.left, box.bottom, box.right};
    }
    const std::int64_t top = FloorTo(document.top, height), left = FloorTo(document.left, width);
    const std::int64_t bottom = CeilTo(document.bottom, height);
    const std::int64_t right = CeilTo(document.right, width);

    const cRgbColor fore = port->GetForeColor(), back = port->GetBackColor();
    // Black on white keeps a blit from tinting the image; a transparent picture puts its
    // transparent colour in the background instead.
    port->SetForeColor(kBlackColor);
    cRgbColor tileBack = kWhiteColor;
    if (picture_->HasTransparency()) picture_->GetTransparentColor(&tileBack);
    port->SetBackColor(tileBack);

    const cShortRect source{0, 0, static_cast<std::int16_t>(image->Height()),
                            static_cast<std::int16_t>(image->Width())};
    const bool deviceIndependent = image->GetBits(nullptr) != nullptr;
    // The 64-bit counters let the step past the last tile exceed the 32-bit range without
    // overflow.
    for (std::int64_t v = top; v < bottom; v += height) {
        for (std::int64_t h = left; h < right; h += width) {
            const cLongRect tile{static_cast<std::int32_t>(v), static_cast<std::int32_t>(h),
                                 static_cast<std::int32_t>(v + height),
                                 static_cast<std::int32_t>(h + width)};
            cShortRect target;
            if (metrics_) {
                metrics_->DocumentRectToPort(tile, &target);
            } else {
                target = {ClampTo16Bit(tile.top), ClampTo16Bit(tile.left),
                          ClampTo16Bit(tile.bottom), ClampTo16Bit(tile.right)};
            }
            // The bounds can cover more than the region, so tiles that miss it are skipped.
            if (RegionTouchesRect(target, region))
                BlitRect(image->GetDC(), source, port->GetDC(), target, 0, deviceIndependent);
        }
    }
    port->SetForeColor(fore);
    port->SetBackColor(back);
    // Pairs with the successful Lock; the plain-colour path holds none.
    picture_->Unlock();
}
