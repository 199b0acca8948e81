/*
 * Checks a growable array of fixed-size elements and the offset table built on it, whose elements
 * each store the offset where they end. The array tests pin exact capacities, because growth and
 * shrinking must balance to avoid constant reallocation. The table tests cover searching by offset
 * and shifting the ends of all later elements at once. Such a shift may stay pending, so two long
 * pseudo-random walks compare the table with a plain vector that applies each shift immediately:
 * one mixes shifts with edits and raw access, the other with searches.
 */
#include "toolbox/dyn_array.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "toolbox/memory.h"

namespace {

// Reads through the array's own Read into a vector of the same count, so tests can compare whole
// contents.
std::vector<int> Contents(const cDynArray& a) {
    std::vector<int> v(a.Count());
    a.Read(0, a.Count(), v.data());
    return v;
}

// When an insertion does not fit, the new capacity is the larger of the needed count and the old
// count plus slack, where slack is the larger of the grow step and half the old count. For 100
// elements and step 16 that is 100 + max(16, 50) = 150; for 8 plus 20 the need of 28 beats 8 + 8.
TEST(DynArray, GrowthFollowsTheGrowStep) {
    struct Case {
        int growStep, initial, inserted, capacity;
    } cases[] = {
        {0, 0, 3, 3},    // grow step 0: exactly what is inserted
        {8, 8, 1, 16},   // full array of 8 plus one
        {8, 8, 20, 28},  // larger insertions get exactly what they need
        {8, 0, 1, 8},    // room from the constructor
        {16, 100, 1, 150},  // large arrays keep half their count as slack
    };
    for (const auto& c : cases) {
        cDynArray a(sizeof(int), c.growStep);
        if (c.growStep == 0) {
            EXPECT_EQ(a.Capacity(), 0);
        }
        std::vector<int> v(c.initial, 1);
        if (c.initial) {
            ASSERT_NE(a.Insert(-1, v.data(), c.initial), nullptr);
            // Cuts the capacity back to the count, so the measured insertion starts from a full
            // array and has to grow.
            EXPECT_EQ(a.SetCapacity(c.initial), kNoErr);
        }
        std::vector<int> more(c.inserted, 2);
        ASSERT_NE(a.Insert(-1, more.data(), c.inserted), nullptr);
        EXPECT_EQ(a.Capacity(), c.capacity) << c.growStep << "/" << c.initial << "+" << c.inserted;
        EXPECT_EQ(a.Count(), c.initial + c.inserted);
    }
}

TEST(DynArray, InsertRemoveReplaceMoveTheTail) {
    cDynArray a(sizeof(int), 4);
    const int first[] = {1, 2, 3, 4, 5};
    a.Insert(-1, first, 5);
    const int mid[] = {9, 9};
    a.Insert(2, mid, 2);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 9, 9, 3, 4, 5}));
    // Removes 2, 9, 9 and returns 4, which equals the number of elements left.
    EXPECT_EQ(a.Remove(1, 3), 4);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 3, 4, 5}));
    const int rep[] = {7, 8, 7};
    // The new run may be longer or shorter than the old one. Here 3, 4 becomes 7, 8, 7 and the
    // tail moves up; the next call puts one element in place of four and the tail moves down.
    EXPECT_EQ(a.Replace(1, 2, rep, 3), kNoErr);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 7, 8, 7, 5}));
    EXPECT_EQ(a.Replace(0, 4, rep, 1), kNoErr);
    EXPECT_EQ(Contents(a), (std::vector<int>{7, 5}));
    EXPECT_EQ(*static_cast<int*>(a.Last()), 5);
}

TEST(DynArray, RemovalShrinksToOneStepOfSlack) {
    cDynArray a(1, 8);
    std::vector<unsigned char> v(40, 'x');
    a.Insert(-1, v.data(), 40);
    // Drops any slack first, so the capacities below come from the removals alone.
    a.Trim();
    EXPECT_EQ(a.Capacity(), 40);
    a.Remove(0, 30);  // 10 left: slack max(8, 5) = 8
    EXPECT_EQ(a.Count(), 10);
    EXPECT_EQ(a.Capacity(), 18);
    a.Remove(0, 1);  // 9 + 8 is below 18: shrinks again
    EXPECT_EQ(a.Capacity(), 17);
    unsigned char c = 'y';
    a.Insert(-1, &c, 1);  // fits in the slack
    EXPECT_EQ(a.Capacity(), 17);
}

// At 1000 elements the first insertion grows the capacity to 1000 + 500 = 1500. Removing one
// leaves 1000 with a permitted slack of 500, again 1500, so nothing shrinks and the loop can go on
// in the same storage.
TEST(DynArray, AlternatingInsertAndRemoveDoesNotReallocate) {
    cDynArray a(1, 16);
    std::vector<unsigned char> v(1000, 'x');
    a.Insert(-1, v.data(), 1000);
    unsigned char c = 'y';
    // This first pair pays for the one growth; the storage address is recorded only after it.
    a.Insert(500, &c, 1);
    a.Remove(500, 1);
    const void* storage = a.Storage();
    const int capacity = a.Capacity();
    for (int i = 0; i < 100; ++i) {
        a.Insert(500, &c, 1);
        a.Remove(500, 1);
    }
    EXPECT_EQ(a.Storage(), storage);
    EXPECT_EQ(a.Capacity(), capacity);
}

TEST(DynArray, ReserveIsExactAndSetCountGrows) {
    cDynArray a(2, 8);
    EXPECT_EQ(a.Reserve(100), kNoErr);
    EXPECT_EQ(a.Capacity(), 100);
    EXPECT_EQ(a.Reserve(0), kNoErr);
    EXPECT_EQ(a.SetCount(5), kNoErr);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a.SetCount(300), kNoErr);
    EXPECT_EQ(a.Count(), 300);
    EXPECT_GE(a.Capacity(), 300);
}

TEST(DynArray, FailedGrowthLeavesTheArrayUnchanged) {
    cDynArray a(sizeof(int), 4);
    const int v[] = {1, 2, 3, 4};
    a.Insert(-1, v, 4);
    // From here every allocation fails, with no limit on the number. Each call below needs more
    // than the four elements that fit, and must report the failure without touching contents or
    // capacity.
    ScopedAllocationFailure fail(0, -1);
    EXPECT_EQ(a.Insert(-1, v, 1), nullptr);
    EXPECT_EQ(a.Replace(0, 1, v, 3), kMemFullErr);
    EXPECT_EQ(a.Reserve(10), kMemFullErr);
    EXPECT_EQ(a.SetCount(50), kMemFullErr);
    EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(a.Capacity(), 4);
}

// A full array of 64 asks for 64 + 64 = 128 first. Only that attempt fails here, and the retry
// with exactly 65 succeeds.
TEST(DynArray, FirstGrowthAttemptFailingFallsBackToTheExactSize) {
    cDynArray a(1, 64);
    std::vector<unsigned char> v(64, 'x');
    a.Insert(-1, v.data(), 64);
    ScopedAllocationFailure fail(0, 1);  // the slack-sized attempt fails
    ASSERT_NE(a.Insert(-1, v.data(), 1), nullptr);
    EXPECT_EQ(a.Capacity(), 65);
}

TEST(DynArray, LockCountsAndLastOfEmpty) {
    cDynArray a(4, 4);
    EXPECT_EQ(a.Last(), nullptr);
    a.Lock();
    a.Lock();
    EXPECT_EQ(a.LockCount(), 2);
    a.Unlock();
    a.Unlock();
    // One more unlock than locks: the count stops at zero instead of going negative.
    a.Unlock();
    EXPECT_EQ(a.LockCount(), 0);
}

TEST(DynArray, CopyToReplacesTheDestination) {
    cDynArray a(sizeof(int), 4), b(sizeof(int), 4);
    const int v[] = {1, 2, 3};
    const int w[] = {9, 9, 9, 9, 9};
    a.Insert(-1, v, 3);
    // The destination starts longer than the source, so leftover elements would show.
    b.Insert(-1, w, 5);
    EXPECT_EQ(a.CopyTo(b), kNoErr);
    EXPECT_EQ(Contents(b), (std::vector<int>{1, 2, 3}));
}

// The table is told only the element size, not where the end offset lies, so `end` has to stay the
// first field. The payload shows that elements move as a whole and that shifts leave the rest of
// them alone.
struct Entry {
    std::uint32_t end;
    std::uint32_t payload;
};

// Three entries covering offsets 0 to 9, 10 to 19 and 20 to 29; each one starts where the previous
// one ends.
class OffsetArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::uint32_t end : {10u, 20u, 30u}) {
            Entry e{end, 0};
            ends.Insert(-1, &e, 1);
        }
    }
    cOffsetArray ends{sizeof(Entry), 4};
};

// An end offset belongs to the next entry: 10 finds entry 1, unless preferPrevious asks for entry
// 0. Offsets at or past the last end find the last entry, and EntryEnd with an index past the end
// answers for the last entry as well.
TEST_F(OffsetArrayTest, SearchesFindTheElementHoldingAnOffset) {
    struct Case {
        std::uint32_t offset;
        bool preferPrevious;
        int index;
    } cases[] = {
        {0, false, 0}, {5, false, 0}, {10, false, 1}, {10, true, 0}, {19, false, 1},
        {20, true, 1}, {29, false, 2}, {30, false, 2}, {45, false, 2}, {0, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ends.IndexOf(c.offset, c.preferPrevious), c.index) << c.offset << " " << c.preferPrevious;
    EXPECT_EQ(ends.BinarySearch(10), 1);
    EXPECT_EQ(ends.EntryStart(0), 0u);
    EXPECT_EQ(ends.EntryStart(2), 20u);
    EXPECT_EQ(ends.EntryEnd(7), 30u);
    EXPECT_EQ(ends.EntryLength(1), 10u);
}

// The range 5 to 25 touches entries 0, 1 and 2 and covers only entry 1 whole. It starts 5 inside
// entry 0 and takes 5 there, then takes 5 of entry 2 and leaves 5 after it. When no entry is
// covered whole, as for 12 to 15, wholeCount is 0 and firstWhole is the index after the touched
// entry.
TEST_F(OffsetArrayTest, SplitInfo) {
    struct Case {
        std::uint32_t offset, length;
        int touched;
        cSplitInfo want;
    } cases[] = {
        {5, 20, 3, {1, 1, 0, 5, 5, 2, 5, 5}},
        {10, 10, 1, {1, 1, 1, 0, 10, 1, 0, 10}},
        {12, 3, 1, {2, 0, 1, 2, 3, 1, 5, 3}},
        {0, 30, 3, {0, 3, 0, 0, 10, 2, 0, 10}},
    };
    for (const auto& c : cases) {
        cSplitInfo info;
        EXPECT_EQ(ends.SplitInfo(c.offset, c.length, &info), c.touched) << c.offset << "+" << c.length;
        // Compares all fields in one go, which relies on cSplitInfo having no padding bytes.
        EXPECT_EQ(std::memcmp(&info, &c.want, sizeof info), 0)
            << c.offset << "+" << c.length << ": " << info.firstWhole << " " << info.wholeCount << " "
            << info.firstTouched << " " << info.startInside << " " << info.lengthInFirst << " "
            << info.lastTouched << " " << info.after << " " << info.insideLast;
    }
}

TEST_F(OffsetArrayTest, ShiftAndClip) {
    // Without a count the shift runs to the end of the table; the call below with a count of 1
    // changes entry 0 alone.
    ends.ShiftFrom(1, 5);
    EXPECT_EQ(ends.EntryEnd(0), 10u);
    EXPECT_EQ(ends.EntryEnd(1), 25u);
    EXPECT_EQ(ends.EntryEnd(2), 35u);
    ends.ShiftFrom(0, -2, 1);
    EXPECT_EQ(ends.EntryEnd(0), 8u);
    EXPECT_EQ(ends.EntryEnd(1), 25u);
    std::int32_t start = 2, length = 30;
    // Entry 1 now spans 8 to 25, so the range 2 to 32 is cut to start 8 and length 17. A range
    // wholly outside the entry comes back with length 0.
    ends.ClipToEntry(1, &start, &length);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(length, 17);
    start = 40;
    length = 5;
    ends.ClipToEntry(1, &start, &length);
    EXPECT_EQ(length, 0);
}

TEST(OffsetArray, EmptyAndSingle) {
    cOffsetArray a(sizeof(Entry), 4);
    EXPECT_EQ(a.EntryEnd(0), 0u);
    EXPECT_EQ(a.IndexOf(5, false), -1);
    cSplitInfo info;
    // A stale value, to show that an empty table still clears the result.
    info.after = 99;
    EXPECT_EQ(a.SplitInfo(0, 5, &info), 0);
    EXPECT_EQ(info.after, 0);
    Entry e{10, 0};
    a.Insert(-1, &e, 1);
    EXPECT_EQ(a.IndexOf(500, true), 0);
}

// Shifts left pending, interleaved with every other way of reaching the
// elements, against a plain vector doing each operation at once. The walk
// is a fixed pseudo-random sequence: shifts mostly land near the previous
// one (as typing does), the rest anywhere.
TEST(OffsetArray, PendingShiftsMatchAPlainModel) {
    struct Step {
        int op, index, delta, n;
    };
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so a failing step can be repeated. It
    // relies on unsigned wraparound and drops the low eight bits, which have short cycles. The
    // bound must be above zero because it is a divisor; hence the std::max calls where the table
    // may be empty.
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(bound));
    };
    cOffsetArray a(sizeof(Entry), 8);
    std::vector<Entry> model;
    for (std::uint32_t i = 0; i < 300; ++i) {
        const Entry e{i * 7, i};
        model.push_back(e);
    }
    a.Insert(-1, model.data(), static_cast<std::int32_t>(model.size()));
    // Checks each end through EntryEnd, while checkAll below reads the elements out in bulk and
    // compares payloads too.
    auto checkEnds = [&](int step) {
        ASSERT_EQ(a.Count(), static_cast<std::int32_t>(model.size())) << "step " << step;
        for (std::int32_t i = 0; i < a.Count(); ++i)
            ASSERT_EQ(a.EntryEnd(i), model[i].end) << "step " << step << " entry " << i;
    };
    auto checkAll = [&](int step) {
        std::vector<Entry> read(model.size());
        a.Read(0, a.Count(), read.data());
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(read[i].end, model[i].end) << "step " << step << " entry " << i;
            ASSERT_EQ(read[i].payload, model[i].payload) << "step " << step << " entry " << i;
        }
    };
    int last = 150;
    // Gives each new element its own payload, above the initial 0 to 299, so a misplaced element
    // shows even when its end happens to match.
    std::uint32_t tag = 1000;
    for (int step = 0; step < 6000; ++step) {
        const int count = static_cast<int>(model.size());
        const int op = next(16);
        // Within four places of the last shift that ran to the end, clamped to a valid index. The
        // inner std::max keeps the upper clamp bound from falling below the lower one when the
        // table is empty.
        const int near = std::clamp(last + next(9) - 4, 0, std::max(count - 1, 0));
        const int index = next(4) ? near : next(std::max(count, 1));
        // From -10 to 10. A negative delta is added as an unsigned value modulo 2^32, which
        // subtracts; an end may wrap below zero, and table and model must wrap alike.
        const int delta = next(21) - 10;
        switch (op) {
            case 0: case 1: case 2: case 3: {  // to the end, the common case
                a.ShiftFrom(index, delta);
                for (int i = index; i < count; ++i) model[i].end += static_cast<std::uint32_t>(delta);
                last = index;
                break;
            }
            case 4: {  // a stretch, short or long
                // May be zero and may reach past the last element, where the shift has to stop.
                const int n = next(2) ? next(8) : next(120);
                a.ShiftFrom(index, delta, n);
                for (int i = index; i < std::min(count, index + n); ++i)
                    model[i].end += static_cast<std::uint32_t>(delta);
                break;
            }
            case 5: {
                const int n = 1 + next(3);
                // The fresh ends are final values: a shift still pending around the insertion
                // point must not be added to them. They are random, so the table is not ascending
                // and this walk makes no searches.
                std::vector<Entry> fresh;
                for (int i = 0; i < n; ++i) fresh.push_back(Entry{static_cast<std::uint32_t>(next(5000)), tag++});
                const int at = std::min(index, count);
                ASSERT_NE(a.Insert(at, fresh.data(), n), nullptr);
                model.insert(model.begin() + at, fresh.begin(), fresh.end());
                break;
            }
            case 6: {
                // Keeps small tables from shrinking further, so later shifts have a long tail to
                // work on.
                if (count < 50) break;
                // The run may go past the end; the array must remove just what is there, as the
                // model does with std::min.
                const int n = 1 + next(next(2) ? 3 : 40);
                a.Remove(index, n);
                model.erase(model.begin() + index, model.begin() + std::min(count, index + n));
                break;
            }
            case 7: {
                if (!count) break;
                const auto v = static_cast<std::uint32_t>(next(9000));
                // SetEntry stores an absolute end and AddToEntry a relative one, so both have to
                // allow for a shift still pending on that entry.
                if (next(2)) {
                    a.SetEntry(index, v);
                    model[index].end = v;
                } else {
                    a.AddToEntry(index, delta);
                    model[index].end += static_cast<std::uint32_t>(delta);
                }
                break;
            }
            case 8: {  // raw access: the address shows the true end, writes stick
                if (!count) break;
                auto* e = static_cast<Entry*>(a.At(index));
                ASSERT_EQ(e->end, model[index].end) << "step " << step;
                ASSERT_EQ(e->payload, model[index].payload) << "step " << step;
                if (next(2)) {
                    e->end += 3;
                    model[index].end += 3;
                }
                break;
            }
            case 9: {
                if (!count) break;
                // With count above zero, index is at most count - 1, so the length is at least one
                // and stays inside the table.
                const int n = std::min(1 + next(20), count - index);
                std::vector<Entry> read(n);
                a.Read(index, n, read.data());
                for (int i = 0; i < n; ++i) ASSERT_EQ(read[i].end, model[index + i].end) << "step " << step;
                break;
            }
            case 10: {
                if (!count) break;
                const int n = std::min(1 + next(20), count - index);
                std::vector<Entry> fresh;
                for (int i = 0; i < n; ++i) fresh.push_back(Entry{static_cast<std::uint32_t>(next(5000)), tag++});
                a.Write(index, fresh.data(), n);
                std::copy(fresh.begin(), fresh.end(), model.begin() + index);
                break;
            }
            case 11: {
                // Either count may be zero, which makes this a pure insertion, a pure removal or
                // nothing at all. The old run may also reach past the end.
                const int oldCount = next(4);
                const int newCount = next(4);
                const int at = std::min(index, count);
                std::vector<Entry> fresh;
                for (int i = 0; i < newCount; ++i) fresh.push_back(Entry{static_cast<std::uint32_t>(next(5000)), tag++});
                ASSERT_EQ(a.Replace(at, oldCount, fresh.data(), newCount), kNoErr);
                model.erase(model.begin() + at, model.begin() + std::min(count, at + oldCount));
                model.insert(model.begin() + at, fresh.begin(), fresh.end());
                break;
            }
            case 12: {
                // The caller fills the new element through the returned address, so a pending
                // shift must not change what is written there.
                auto* e = static_cast<Entry*>(a.AppendOne());
                ASSERT_NE(e, nullptr);
                *e = Entry{static_cast<std::uint32_t>(next(5000)), tag};
                model.push_back(Entry{e->end, tag++});
                break;
            }
            case 13: {
                cOffsetArray copy(sizeof(Entry), 4);
                ASSERT_EQ(a.CopyTo(copy), kNoErr);
                ASSERT_EQ(copy.Count(), count);
                // The copy's raw memory must hold the true ends, with no shift left out.
                const auto* raw = static_cast<const Entry*>(copy.Storage());
                for (int i = 0; i < count; ++i) ASSERT_EQ(raw[i].end, model[i].end) << "step " << step;
                break;
            }
            case 14: {
                if (count < 50 || next(4)) break;
                const int n = count - next(10);
                a.Truncate(n);
                model.resize(n);
                break;
            }
            default: {
                // Raw storage has to show each true end, which leaves no shift pending. Asking for
                // it rarely lets shifts stay pending across many other operations.
                if (next(8)) break;
                const auto* raw = static_cast<const Entry*>(a.Storage());
                for (int i = 0; i < count; ++i) ASSERT_EQ(raw[i].end, model[i].end) << "step " << step;
                break;
            }
        }
        checkEnds(step);
        if (step % 97 == 0) checkAll(step);
        // A failed ASSERT inside a lambda leaves only that lambda, so the walk has to be stopped
        // here at the first bad step.
        if (::testing::Test::HasFatalFailure()) return;
    }
    checkAll(-1);
}

// Searches run on the ends as shifted, before anything settles them.
TEST(OffsetArray, SearchesSeeAPendingShift) {
    cOffsetArray a(sizeof(Entry), 8);
    for (std::uint32_t i = 1; i <= 100; ++i) {
        const Entry e{i * 10, i};
        a.Insert(-1, &e, 1);
    }
    a.ShiftFrom(40, 5);  // entry 40 now ends at 415, 39 still at 400
    struct Case {
        std::uint32_t offset;
        bool preferPrevious;
        int index;
    } cases[] = {
        {399, false, 39}, {400, false, 40}, {414, false, 40}, {415, false, 41}, {415, true, 40},
        {1004, false, 99}, {1005, false, 99}, {0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.IndexOf(c.offset, c.preferPrevious), c.index) << c.offset;
    cSplitInfo info;
    // The range 405 to 425 covers the last 10 of entry 40 (400 to 415) and all of entry 41 (415 to
    // 425), so nothing is left after it.
    EXPECT_EQ(a.SplitInfo(405, 20, &info), 2);
    EXPECT_EQ(info.firstTouched, 40);
    EXPECT_EQ(info.startInside, 5);
    EXPECT_EQ(info.after, 0);
    EXPECT_EQ(a.EntryStart(41), 415u);
    EXPECT_EQ(a.EntryLength(40), 15u);
    // Moving the cursor back and forth keeps the values.
    a.ShiftFrom(10, -1);
    a.ShiftFrom(60, 2);
    a.ShiftFrom(20, 1);
    // Each end is its first value plus every shift starting at or before it: entry 60 is 610 + 5 -
    // 1 + 2 + 1 = 617, while entry 59 misses the +2 and ends at 605.
    EXPECT_EQ(a.EntryEnd(9), 100u);
    EXPECT_EQ(a.EntryEnd(10), 109u);
    EXPECT_EQ(a.EntryEnd(20), 210u);
    EXPECT_EQ(a.EntryEnd(40), 415u);
    EXPECT_EQ(a.EntryEnd(60), 617u);
    EXPECT_EQ(static_cast<const Entry*>(a.At(99))->end, 1007u);
    EXPECT_EQ(static_cast<const Entry*>(a.Storage())[59].end, 605u);
}

// Searches on an ascending table while shifts come and go (the ends before,
// inside and after the lagging stretch), against a search of the plain ends.
TEST(OffsetArray, SearchesFollowShiftsOfAnAscendingTable) {
    std::uint32_t seed = 99;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    cOffsetArray a(sizeof(Entry), 8);
    std::vector<std::uint32_t> ends;
    for (std::uint32_t i = 1; i <= 300; ++i) {
        const Entry e{i * 10, i};
        a.Insert(-1, &e, 1);
        ends.push_back(i * 10);
    }
    std::int32_t at = 150;
    for (int step = 0; step < 3000; ++step) {
        at = next(5) ? std::clamp<std::int32_t>(at + static_cast<std::int32_t>(next(7)) - 3, 0, 299)
                     : static_cast<std::int32_t>(next(300));
        const std::int32_t delta = static_cast<std::int32_t>(next(9)) - 3;
        // Only the entry at the start of a shift changes length, since all later ends move by the
        // same amount. Keeping that length at one or more keeps the table strictly ascending, as
        // the search needs.
        const std::uint32_t length = ends[at] - (at ? ends[at - 1] : 0);
        // The sum is taken in 64 signed bits because in unsigned arithmetic a length of 2 with
        // delta -3 would wrap to a huge value and pass.
        if (static_cast<std::int64_t>(length) + delta < 1) continue;
        a.ShiftFrom(at, delta);
        for (std::size_t i = static_cast<std::size_t>(at); i < ends.size(); ++i)
            ends[i] += static_cast<std::uint32_t>(delta);
        if (next(10) == 0) static_cast<void>(a.At(static_cast<std::int32_t>(next(300))));  // settles part
        for (int probe = 0; probe < 4; ++probe) {
            // Reaches up to 19 past the last end, to cover offsets beyond the table.
            const std::uint32_t offset = next(ends.back() + 20);
            // The first end greater than the offset marks the entry holding it; with ends 10 and
            // 20, offset 10 gives index 1. Offsets past the last end are clamped to entry 299.
            const auto want = std::min<std::int32_t>(
                static_cast<std::int32_t>(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin()), 299);
            ASSERT_EQ(a.BinarySearch(offset), want) << "step " << step << " offset " << offset;
        }
    }
}

}  // namespace
