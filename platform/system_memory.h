// What the operating system says about memory.
#pragma once
#include <cstdint>

namespace platform {

// Bytes of memory the system can still give this process without swapping
// (the kernel's MemAvailable estimate), or 0 when it cannot be read.
std::uint64_t AvailablePhysicalMemory();

}  // namespace platform
