/*
 * Hands out heap blocks whose size is stored just before the data, and lets tests make allocations
 * fail on demand. New blocks come from Allocate, which asks AllocationAllowed before touching the
 * heap; Base turns a data address back into the one that free and realloc need. The failure
 * counters and the gauge are plain globals without locking.
 */
#include "toolbox/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/system_memory.h"

namespace {

constexpr std::size_t kHeader = 16;

int gSkip = 0;
int gFail = 0;  // 0: no failure pending; -1: fail for ever
std::uint64_t gRefused = 0;  // allocations refused so far
MemoryGauge gGauge = nullptr;

unsigned char* Base(void* block) { return static_cast<unsigned char*>(block) - kHeader; }

void StoreSize(unsigned char* base, std::uint32_t size) {
    std::memcpy(base + kHeader - 4, &size, 4);
}

void* Allocate(std::uint32_t size) {
    if (!AllocationAllowed()) return nullptr;
    auto* base = static_cast<unsigned char*>(std::malloc(kHeader + size));
    if (!base) return nullptr;
    // Clears only the unused front of the header; the data itself starts out uninitialised.
    std::memset(base, 0, kHeader - 4);
    StoreSize(base, size);
    return base + kHeader;
}

}  // namespace

// Skips count down only while a failure is pending. With skip 2 and fail 1, two calls pass, the
// third is refused and the fourth passes again. A fail of -1 is never counted down, so it lasts
// until cleared.
bool AllocationAllowed() {
    if (gFail == 0) return true;
    if (gSkip > 0) {
        --gSkip;
        return true;
    }
    if (gFail > 0) --gFail;
    ++gRefused;
    return false;
}

std::uint64_t RefusedAllocationCount() { return gRefused; }

void SetAllocationFailure(int skip, int fail) {
    gSkip = std::max(skip, 0);
    gFail = fail;
}

void ClearAllocationFailure() {
    gSkip = 0;
    gFail = 0;
}

void* NewSizedBlock(std::uint32_t size) { return Allocate(size); }

void* NewSizedBlockTemp(std::uint32_t size) { return Allocate(size); }

void FreeSizedBlock(void* block) {
    if (block) std::free(Base(block));
}

std::uint32_t SizedBlockSize(const void* block) {
    if (!block) return 0;
    std::uint32_t size;
    std::memcpy(&size, static_cast<const unsigned char*>(block) - 4, 4);
    return size;
}

void* ResizeSizedBlock(void* block, std::uint32_t newSize) {
    if (!block) return Allocate(newSize);
    // Shrinking cannot run out of memory, so only growth asks the seam.
    if (newSize > SizedBlockSize(block) && !AllocationAllowed()) return nullptr;
    auto* base = static_cast<unsigned char*>(std::realloc(Base(block), kHeader + newSize));
    if (!base) return nullptr;
    // realloc carries the old header along, so the size has to be written anew.
    StoreSize(base, newSize);
    return base + kHeader;
}

// The old block is not freed: this suits a pointer just copied from another owner, who keeps the
// original.
ResultCode DuplicateSizedBlock(void*& block) {
    if (!block) return kNoErr;
    const std::uint32_t size = SizedBlockSize(block);
    void* copy = Allocate(size);
    if (!copy) {
        block = nullptr;
        return kMemFullErr;
    }
    std::memcpy(copy, block, size);
    block = copy;
    return kNoErr;
}

std::uint32_t AvailableMemory() {
    if (gGauge) return gGauge();
    const std::uint64_t bytes = platform::AvailablePhysicalMemory();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0x7FFFFFFF));
}

bool HasFreeMemory(std::int32_t request) {
    // Summed in 64 bits, because a request near 0x7FFFFFFF plus the reserve would overflow 32. A
    // negative request counts as 0 and still needs 65536 bytes.
    const std::int64_t need = static_cast<std::int64_t>(std::max(request, 0)) + 65536;
    return need <= static_cast<std::int64_t>(AvailableMemory());
}

void SetMemoryGauge(MemoryGauge gauge) { gGauge = gauge; }
