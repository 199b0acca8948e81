/*
 * Pins down the sized-block allocator and the free-memory check built on a replaceable gauge.
 * Block tests follow one block through resizing and duplication, then repeat the calls while a
 * scoped object makes allocations fail, to show that the old block survives. The gauge is shared
 * state, so the test that installs a fixed one must take it out again.
 */
#include "toolbox/memory.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

std::uint32_t OneMegabyte() { return 1048576; }

TEST(SizedBlock, KeepsSizeAndAlignment) {
    void* block = NewSizedBlock(40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(SizedBlockSize(block), 40u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    std::memset(block, 7, 40);

    block = ResizeSizedBlock(block, 100000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(SizedBlockSize(block), 100000u);
    // Byte 39 is the last of the old 40, so the whole content has moved along.
    EXPECT_EQ(static_cast<unsigned char*>(block)[39], 7);

    void* copy = block;
    // The argument is both input and output: it enters as the source and leaves as the copy. Keep
    // another pointer to the source, or it leaks.
    EXPECT_EQ(DuplicateSizedBlock(copy), kNoErr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(SizedBlockSize(copy), 100000u);
    EXPECT_EQ(static_cast<unsigned char*>(copy)[0], 7);
    FreeSizedBlock(copy);
    FreeSizedBlock(block);

    EXPECT_EQ(SizedBlockSize(nullptr), 0u);
    void* none = nullptr;
    EXPECT_EQ(DuplicateSizedBlock(none), kNoErr);
    EXPECT_EQ(none, nullptr);
}

TEST(SizedBlock, FailuresLeaveTheOldBlockValid) {
    void* block = NewSizedBlock(8);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcdefgh", 8);
    {
        // No allocation is skipped, and a count of -1 keeps them failing until the scope ends.
        ScopedAllocationFailure fail(0, -1);
        EXPECT_EQ(NewSizedBlock(1), nullptr);
        EXPECT_EQ(ResizeSizedBlock(block, 64), nullptr);
        void* copy = block;
        EXPECT_EQ(DuplicateSizedBlock(copy), kMemFullErr);
        // Null rather than the source pointer, so that freeing the failed copy can't free the
        // original.
        EXPECT_EQ(copy, nullptr);
    }
    EXPECT_EQ(std::memcmp(block, "abcdefgh", 8), 0);
    EXPECT_EQ(SizedBlockSize(block), 8u);
    FreeSizedBlock(block);
}

TEST(SizedBlock, FailureSeamSkipsThenFails) {
    ScopedAllocationFailure fail(2, 1);
    void* a = NewSizedBlock(1);
    void* b = NewSizedBlock(1);
    void* c = NewSizedBlock(1);
    void* d = NewSizedBlock(1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    FreeSizedBlock(a);
    FreeSizedBlock(b);
    FreeSizedBlock(d);
}

TEST(MemoryGauge, FixedGaugeKeepsTheOldLimits) {
    SetMemoryGauge(OneMegabyte);
    EXPECT_EQ(AvailableMemory(), 1048576u);
    // The check keeps 65536 bytes in reserve: 1048576 - 65536 = 983040 is the largest request that
    // passes.
    EXPECT_TRUE(HasFreeMemory(983040));
    EXPECT_FALSE(HasFreeMemory(983041));
    EXPECT_TRUE(HasFreeMemory(0));
    EXPECT_TRUE(HasFreeMemory(-5));
    // Null brings the system gauge back; with the fixed one left in, the next test's 16 MB check
    // would fail.
    SetMemoryGauge(nullptr);
}

TEST(MemoryGauge, SystemGaugeAcceptsAMegabytePage) {
    // A page of about 1 MB must not be refused on a machine with memory free.
    EXPECT_GT(AvailableMemory(), 16u * 1048576u);
    EXPECT_LE(AvailableMemory(), 0x7FFFFFFFu);
    EXPECT_TRUE(HasFreeMemory(1100000));
}

}  // namespace
