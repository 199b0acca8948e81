// quillet-probe as it is called: answers the subcommands that need no
// toolkit itself, without loading the toolkit's libraries (their binding
// costs more than a small page's whole round trip), and hands every other
// call, help and usage errors included, to the probe with the toolkit.
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "probe.h"
#include "tests/tools/toolkit_handover.h"

namespace {

// A large page's round trip is one short burst of tens of thousands of
// small allocations on fresh memory: most of its system time went to
// faulting that memory in a page at a time, and to mapping and unmapping
// every block above the default threshold. Taken from one heap reserved at
// once, backed by huge pages where the system offers them, the same memory
// comes in a few faults. The process is short-lived, so holding the
// reserve costs nothing lasting; a small page keeps the usual heap, as a
// huge page would cost it more to clear than it saves. (The sanitizers'
// allocator keeps its own heap: there this is left alone.)
void PrepareHeapFor(const char* page) {
#if !defined(__SANITIZE_ADDRESS__)
    constexpr std::uintptr_t kHugePage = 2u << 20;
    struct stat st;
    if (::stat(page, &st) != 0 || st.st_size < (1 << 20)) return;
    // A page's engine and its written copy take about five times its size;
    // eight leaves room for what a page of more markup needs.
    const int reserve =
        static_cast<int>(std::min<std::uint64_t>(8ull * static_cast<std::uint64_t>(st.st_size), 1u << 30));
    if (mallopt(M_MMAP_THRESHOLD, 256 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 512 << 20) != 1 ||
        mallopt(M_TOP_PAD, reserve) != 1)
        return;
    const auto from = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // A block larger than what is left of the heap makes it grow by the
    // reserve; given back, it stays in the heap for what follows.
    void* volatile block = std::malloc(1 << 20);
    std::free(block);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (from + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = to & ~(kHugePage - 1);
    // Refused (no huge pages here), the heap is used as it is.
    if (last > first)
        static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
#else
    static_cast<void>(page);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    probe::RememberCommandLine(argv);
    if (argc >= 2) {
        const std::string_view name = argv[1];
        for (const auto& c : probe::Commands())
            if (name == c.name) {
                if (name == "roundtrip" && argc >= 3) PrepareHeapFor(argv[2]);
                return c.run(probe::Args(argv + 2, argv + argc));
            }
    }
    probe::RunWithToolkit();
}
