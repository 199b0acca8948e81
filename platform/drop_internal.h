// Private to platform/: a drop's data as Qt hands it over, seen in the
// program's flavors.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/drag.h"

class QMimeData;

namespace platform {

// The data stays Qt's; the result must not outlive it.
std::unique_ptr<DropData> MakeEventDrop(const QMimeData* data, bool fromThisProcess, std::uint32_t allowed);

}  // namespace platform
