/*
 * Registers a maker that gives the scrap code a new image element for the picture flavor and
 * refuses other flavors with kFlavorNotAvailableErr.
 */
#include "elements/scrap_objects.h"

#include <new>

#include "elements/image_element.h"
#include "engine/scrap_stream.h"
#include "toolbox/memory.h"

namespace {

ResultCode MakeScrapObject(FourCC flavor, cRunObject** object) {
    *object = nullptr;
    if (flavor != kFlavorPicture) return kFlavorNotAvailableErr;
    *object = AllocationAllowed() ? new (std::nothrow) cImageElement() : nullptr;
    return *object ? kNoErr : kMemFullErr;
}

} // namespace

void InstallScrapObjectMakers() {
    SetScrapObjectMaker(MakeScrapObject);
}
