// Size-prefixed memory blocks and the memory gauge.
//
// A block is held by the address of its data; the requested size sits in the
// four bytes just before it. The header is 16 bytes so that the data keeps
// the heap's 16-byte alignment (tables of pointers live in blocks).
//
// Every allocation of the core goes through AllocationAllowed(), the seam by
// which tests make an allocation fail: Linux overcommits and almost never
// returns null, yet every out-of-memory path must be exercised.
#pragma once
#include <cstdint>

#include "toolbox/result.h"

void* NewSizedBlock(std::uint32_t size);
// The same; asked for where a block is short-lived.
void* NewSizedBlockTemp(std::uint32_t size);
void FreeSizedBlock(void* block);
std::uint32_t SizedBlockSize(const void* block);
// Contents are kept up to the smaller size. Null when memory runs out, the old
// block then staying valid. A null block is allocated afresh.
void* ResizeSizedBlock(void* block, std::uint32_t newSize);
// Replaces `block` by a new copy of it; -108 (and null) when memory runs out.
ResultCode DuplicateSizedBlock(void*& block);

// The memory the system really has available, clamped to the signed 32-bit
// range callers compute with.
std::uint32_t AvailableMemory();
// True when request plus 64 KB of reserve fits in AvailableMemory().
bool HasFreeMemory(std::int32_t request);

// Replaces the system gauge (tests that need fixed limits); null restores it.
using MemoryGauge = std::uint32_t (*)();
void SetMemoryGauge(MemoryGauge gauge);

// The allocation-failure seam. After `skip` more allocations succeed, the
// next `fail` allocations fail (-1: all of them), then allocation works again.
void SetAllocationFailure(int skip, int fail = 1);
void ClearAllocationFailure();
// Consulted by every allocation of the core; false means "behave as if the
// heap were exhausted".
bool AllocationAllowed();
// How many allocations the seam has refused since the program started.
std::uint64_t RefusedAllocationCount();

// Keeps an allocation failure set for the life of the object. Fired() says
// whether an allocation was refused meanwhile: a run in which none was
// must give the same answer as a run without the object.
class ScopedAllocationFailure {
public:
    explicit ScopedAllocationFailure(int skip, int fail = 1) : refused_(RefusedAllocationCount()) {
        SetAllocationFailure(skip, fail);
    }
    ~ScopedAllocationFailure() { ClearAllocationFailure(); }
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
    bool Fired() const { return RefusedAllocationCount() != refused_; }

private:
    std::uint64_t refused_;
};
