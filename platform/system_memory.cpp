/*
 * Asks the kernel's /proc/meminfo first and falls back to the count of free physical pages times
 * the page size, giving 0 when neither yields a number.
 */
#include "platform/system_memory.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

bool ReadMemAvailable(std::uint64_t& bytes) {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return false;
    bool found = false;
    char line[256];
    while (!found && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "MemAvailable:", 13) != 0) continue;
        const char* p = line + 13;
        while (*p == ' ' || *p == '\t') ++p;
        std::uint64_t kb = 0;
        auto [end, ec] = std::from_chars(p, line + std::strlen(line), kb);
        if (ec == std::errc()) {
            // The kernel states the figure in kB: 2048 there becomes 2097152 bytes here.
            bytes = kb * 1024;
            found = true;
        }
        break;
    }
    std::fclose(f);
    return found;
}

}  // namespace

std::uint64_t AvailablePhysicalMemory() {
    std::uint64_t bytes = 0;
    if (ReadMemAvailable(bytes)) return bytes;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure, so both values are checked before the multiplication in 64
    // bits.
    if (pages > 0 && size > 0) return static_cast<std::uint64_t>(pages) * size;
    return 0;
}

}  // namespace platform
