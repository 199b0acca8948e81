/*
 * Keeps a growable array of fixed-size elements in one block and, on top of it, a table of entry
 * ends that can be shifted and searched. Two kinds of work are put off: the free room may stand as
 * a gap among the elements (gapAt_, -1 when it lies at the end), and the ends in [pendingFrom_,
 * pendingTo_) may lag by pendingDelta_. Methods that resize or move elements close the gap first,
 * and reads and writes settle the lagging ends they need. Read and Write look at either state only
 * when lazy_ is set, so changes to them are followed by NoteLazy.
 */
#include "toolbox/dyn_array.h"

#include <algorithm>
#include <cstring>

#include "toolbox/memory.h"

namespace {

// Multiplies in 64 bits and refuses what does not fit in 32. With 4-byte elements 0x3FFFFFFF of
// them pass and 0x40000000 do not; a negative number counts as 0.
bool BlockBytes(std::int64_t elements, std::uint8_t elementSize, std::uint32_t* bytes) {
    const std::int64_t total = std::max<std::int64_t>(elements, 0) * elementSize;
    if (total > 0xFFFFFFFFll) return false;
    *bytes = static_cast<std::uint32_t>(total);
    return true;
}

}  // namespace

cDynArray::cDynArray(std::uint8_t elementSize, std::int32_t growStep, bool temporary)
    : growStep_(std::max(growStep, 0)), elementSize_(std::max<std::uint8_t>(elementSize, 1)) {
    std::uint32_t bytes = 0;
    // A grow step of 0 still asks for the bytes of one element, though capacity_ then stays 0.
    if (!BlockBytes(std::max(growStep_, 1), elementSize_, &bytes)) return;
    storage_ = static_cast<unsigned char*>(temporary ? NewSizedBlockTemp(bytes) : NewSizedBlock(bytes));
    // Without storage the array is empty and grows on first use.
    capacity_ = storage_ ? growStep_ : 0;
}

cDynArray::~cDynArray() { FreeSizedBlock(storage_); }

// The spare room is half the count but at least the grow step: with a step of 16, 10 elements get
// 16 and 100 get 50. Growing and shrinking both use it.
std::int32_t cDynArray::Slack() const { return std::max(growStep_, count_ / 2); }

// Sets the room to exactly n elements and drops those beyond it. The gap is closed first, since
// elements behind it would otherwise sit at the wrong place in the resized block. On failure
// storage_ and capacity_ stay as they were.
ResultCode cDynArray::SetCapacity(std::int32_t n) {
    if (gapAt_ >= 0) CloseGap();
    n = std::max(n, 0);
    if (n == capacity_ && storage_) return kNoErr;
    std::uint32_t bytes = 0;
    if (!BlockBytes(n, elementSize_, &bytes)) return kMemFullErr;
    void* moved = ResizeSizedBlock(storage_, bytes);
    if (!moved) return kMemFullErr;
    storage_ = static_cast<unsigned char*>(moved);
    capacity_ = n;
    // The lagging stretch is cut with the elements: shrinking to 80 turns [60, 100) into [60, 80),
    // and a stretch starting at 90 disappears.
    if (count_ > capacity_) {
        count_ = capacity_;
        pendingTo_ = std::min(pendingTo_, count_);
        if (pendingFrom_ >= pendingTo_) ClearPending();
        NoteLazy();
    }
    return kNoErr;
}

// With 100 elements, no free room and a step of 16, adding 1 asks for 150 and falls back to 101 if
// that fails. Adding 60 exceeds the slack of 50 and asks for exactly 160.
bool cDynArray::Grow(std::int32_t n) {
    const std::int64_t needed = static_cast<std::int64_t>(count_) + n;
    if (needed <= capacity_ && storage_) return true;
    if (needed > 0x7FFFFFFF) return false;
    const std::int32_t slack = Slack();
    const std::int64_t wanted = slack > n ? count_ + static_cast<std::int64_t>(slack) : needed;
    if (wanted <= 0x7FFFFFFF && SetCapacity(static_cast<std::int32_t>(wanted)) == kNoErr) return true;
    if (wanted > needed && SetCapacity(static_cast<std::int32_t>(needed)) == kNoErr) return true;
    return false;
}

// Returns the address of the new elements, or null on failure. An index out of range appends, and
// a null source leaves the new elements unfilled. The source must not lie in this array, because
// growing may move the block before it is read.
void* cDynArray::Insert(std::int32_t index, const void* source, std::int32_t n) {
    if (gapAt_ >= 0) CloseGap();
    if (n < 0) return nullptr;
    if (index < 0 || index > count_) index = count_;
    if (!Grow(n)) return nullptr;
    if (index < pendingTo_) {
        // The new elements come in with true ends: the lagging stretch
        // may not run through them.
        if (index > pendingFrom_) SettleThrough(index - 1);
        // With [10, 20) lagging, inserting 2 at 15 settles 10 to 14 and leaves [17, 22). Inserting
        // them at 10 settles nothing and leaves [12, 22).
        if (index <= pendingFrom_) pendingFrom_ += n;
        pendingTo_ += n;
        NoteLazy();
    }
    unsigned char* at = storage_ + static_cast<std::int64_t>(index) * elementSize_;
    const std::size_t tail = static_cast<std::size_t>(count_ - index) * elementSize_;
    const std::size_t bytes = static_cast<std::size_t>(n) * elementSize_;
    if (tail) std::memmove(at + bytes, at, tail);
    if (source && bytes) std::memmove(at, source, bytes);
    count_ += n;
    return at;
}

std::int32_t cDynArray::RemoveElements(std::int32_t index, std::int32_t n) {
    if (gapAt_ >= 0) CloseGap();
    if (index < 0 || index >= count_ || n <= 0) return count_;
    n = std::min(n, count_ - index);
    if (index < pendingTo_) {
        // Maps an old index to its place after the removal; those inside the removed range fall to
        // its start. Removing 3 at 8 turns a lagging [10, 20) into [8, 17).
        const auto map = [index, n](std::int32_t x) {
            return x <= index ? x : (x >= index + n ? x - n : index);
        };
        pendingFrom_ = map(pendingFrom_);
        pendingTo_ = map(pendingTo_);
        if (pendingFrom_ >= pendingTo_) ClearPending();
        NoteLazy();
    }
    unsigned char* at = storage_ + static_cast<std::int64_t>(index) * elementSize_;
    const std::size_t tail = static_cast<std::size_t>(count_ - index - n) * elementSize_;
    if (tail) std::memmove(at, at + static_cast<std::size_t>(n) * elementSize_, tail);
    count_ -= n;
    // Measured on the new count. With a step of 16, 40 elements left in room for 100 shrink to 60,
    // which leaves space to grow again without another resize.
    const std::int32_t slack = Slack();
    // A shrink that finds no smaller block keeps the larger one.
    if (static_cast<std::int64_t>(count_) + slack < capacity_)
        static_cast<void>(SetCapacity(count_ + slack));
    return count_;
}

std::int32_t cDynArray::Remove(std::int32_t index, std::int32_t n) { return RemoveElements(index, n); }

// Only the difference in length is inserted or removed, then the new elements are written over the
// whole stretch: replacing 2 by 5 inserts 3 and writes 5. A null source changes the length but
// fills nothing.
ResultCode cDynArray::Replace(std::int32_t index, std::int32_t oldCount, const void* source,
                              std::int32_t newCount) {
    if (gapAt_ >= 0) CloseGap();
    if (index < 0 || index > count_) index = count_;
    oldCount = std::clamp(oldCount, 0, count_ - index);
    newCount = std::max(newCount, 0);
    if (newCount > oldCount) {
        if (!Insert(index, nullptr, newCount - oldCount)) return kMemFullErr;
    } else if (newCount < oldCount) {
        RemoveElements(index, oldCount - newCount);
    }
    if (source && newCount) Write(index, source, newCount);
    return kNoErr;
}

void cDynArray::Read(std::int32_t index, std::int32_t n, void* destination) const {
    if (n <= 0) return;
    if (lazy_) {
        CloseGap();
        // Settling runs from the front of the lagging stretch, so a read in its middle settles
        // everything before it too. With [10, 100) lagging, reading 2 at 30 settles 10 to 31 and
        // leaves [32, 100).
        if (index + n > pendingFrom_ && index < pendingTo_) SettleThrough(std::min(index + n, pendingTo_) - 1);
    }
    std::memmove(destination, RawAt(index), static_cast<std::size_t>(n) * elementSize_);
}

void cDynArray::Write(std::int32_t index, const void* source, std::int32_t n) {
    if (n <= 0) return;
    if (lazy_) CloseGap();
    if (lazy_ && index + n > pendingFrom_ && index < pendingTo_) {
        // The written elements hold true ends; those before them are settled.
        if (index > pendingFrom_) SettleThrough(index - 1);
        // With [10, 100) lagging, writing 2 at 30 settles 10 to 29 and moves the start to 32, so
        // the old delta is never added to the new ends.
        pendingFrom_ = std::max(pendingFrom_, index + n);
        if (pendingFrom_ >= pendingTo_) ClearPending();
        NoteLazy();
    }
    std::memmove(RawAt(index), source, static_cast<std::size_t>(n) * elementSize_);
}

// Moves only the elements between the old and new gap. With room for 10, 6 elements and the gap at
// the end, moving it to 2 puts elements 2 to 5 into slots 6 to 9. The order of the elements stays
// the same, which is why this can be const.
void cDynArray::MoveGap(std::int32_t at) const {
    at = std::clamp(at, 0, count_);
    const std::int32_t from = GapAt();
    const std::size_t gap = static_cast<std::size_t>(capacity_ - count_) * elementSize_;
    if (gap && at != from) {
        unsigned char* base = storage_;
        const std::size_t es = elementSize_;
        if (at < from)  // the elements [at, from) go behind the gap
            std::memmove(base + at * es + gap, base + at * es, static_cast<std::size_t>(from - at) * es);
        else  // the elements [from, at) come before it
            std::memmove(base + from * es, base + from * es + gap, static_cast<std::size_t>(at - from) * es);
    }
    gapAt_ = at == count_ ? -1 : at;
    NoteLazy();
}

// Removes up to n elements just before the gap by widening it over them, so no element is moved.
void cDynArray::DropBeforeGap(std::int32_t n) {
    const std::int32_t before = GapAt();
    const std::int32_t at = before - std::clamp(n, 0, before);
    count_ -= before - at;
    gapAt_ = at == count_ ? -1 : at;
    NoteLazy();
}

// Takes the first n free slots into the array and returns their address for the caller to fill. n
// is cut to the free room, so Reserve comes first when more is needed. With room for 10, 6
// elements and the gap at 2, filling 3 takes slots 2 to 4 and leaves one free at 5.
void* cDynArray::FillGap(std::int32_t n) {
    n = std::clamp(n, 0, capacity_ - count_);
    const std::int32_t at = GapAt();
    count_ += n;
    gapAt_ = at + n == count_ ? -1 : at + n;
    NoteLazy();
    return storage_ + static_cast<std::int64_t>(at) * elementSize_;
}

// DropBeforeGap never gives room back, so that is done here. The gap is closed only when a shrink
// is due.
void cDynArray::ShrinkIfSlack() {
    const std::int32_t slack = Slack();
    if (static_cast<std::int64_t>(count_) + slack < capacity_) {
        CloseGap();
        static_cast<void>(SetCapacity(count_ + slack));  // as a removal: the larger block may stay
    }
}

void cDynArray::AddToEnds(std::int32_t from, std::int32_t to, std::int32_t delta) const {
    // A walk by address: long tables (a coloured source holds a run every
    // few bytes) shift on every edit.
    unsigned char* entry = storage_ + static_cast<std::int64_t>(from) * elementSize_;
    // The end is the first four bytes of each element, copied because an element size may leave it
    // unaligned. The unsigned addition wraps, so a negative delta subtracts.
    const std::size_t step = elementSize_;
    for (std::int32_t i = from; i < to; ++i, entry += step) {
        std::uint32_t end;
        std::memcpy(&end, entry, 4);
        end += static_cast<std::uint32_t>(delta);
        std::memcpy(entry, &end, 4);
    }
}

// Makes one element true in its place in the block, for callers that go to the storage directly.
void cDynArray::Expose(std::int32_t index) const {
    CloseGap();
    if (index >= pendingFrom_ && index < pendingTo_) SettleThrough(index);
}

// The lag is one range with one delta, so it can only be settled from its front: with [10, 20)
// lagging, index 14 settles 10 to 14 and leaves [15, 20). An index before the stretch does
// nothing, and one past it settles all.
void cDynArray::SettleThrough(std::int32_t index) const {
    if (index < pendingFrom_ || pendingFrom_ >= pendingTo_) return;
    const std::int32_t stop = std::min(index + 1, pendingTo_);
    AddToEnds(pendingFrom_, stop, pendingDelta_);
    pendingFrom_ = stop;
    if (pendingFrom_ >= pendingTo_) ClearPending();
    NoteLazy();
}

ResultCode cDynArray::Reserve(std::int32_t n) {
    // Room already there leaves the gap where it is (SetCapacity closes it).
    if (n <= 0) return kNoErr;
    const std::int64_t needed = static_cast<std::int64_t>(count_) + n;
    if (needed <= capacity_) return kNoErr;
    if (needed > 0x7FFFFFFF) return kMemFullErr;
    // Asks for exactly the needed room, without the slack that Grow adds.
    return SetCapacity(static_cast<std::int32_t>(needed));
}

// A negative n, or one not below the count, removes nothing.
void cDynArray::Truncate(std::int32_t n) {
    if (gapAt_ >= 0) CloseGap();
    if (n >= 0 && n < count_) RemoveElements(n, count_ - n);
}

ResultCode cDynArray::SetCount(std::int32_t n) {
    if (gapAt_ >= 0) CloseGap();
    n = std::max(n, 0);
    if (n <= capacity_) {
        if (n < count_) {
            RemoveElements(n, count_ - n);
        } else {
            // The added elements hold whatever the block held there; the caller has to fill them.
            count_ = n;
        }
        return kNoErr;
    }
    return Insert(-1, nullptr, n - count_) ? kNoErr : kMemFullErr;
}

void* cDynArray::Trim() {
    static_cast<void>(SetCapacity(count_));  // as above: the larger block stays
    return storage_;
}

// Takes over the other array's block without copying and frees its own. The element size is not
// taken over, so both arrays must have the same one. The other is left without storage, so its
// destructor does not free the block now held here.
void cDynArray::AdoptStorage(cDynArray& other) {
    if (&other == this) return;
    other.CloseGap();
    gapAt_ = -1;
    FreeSizedBlock(storage_);
    storage_ = other.storage_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    pendingFrom_ = other.pendingFrom_;
    pendingTo_ = other.pendingTo_;
    pendingDelta_ = other.pendingDelta_;
    NoteLazy();
    other.storage_ = nullptr;
    other.count_ = 0;
    other.capacity_ = 0;
    other.ClearPending();
}

ResultCode cDynArray::CopyTo(cDynArray& destination) const {
    if (gapAt_ >= 0) CloseGap();
    if (&destination == this) return kNoErr;
    // The block is copied as raw bytes, so the ends must be true before it is handed over.
    SettleAll();
    return destination.Replace(0, destination.Count(), storage_, count_);
}

// cOffsetArray

void cOffsetArray::GetEntryBounds(std::int32_t index, std::uint32_t* start, std::uint32_t* end) const {
    if (start) *start = EntryStart(index);
    if (end) *end = EntryEnd(index);
}

// Takes the true end but stores it less the lag: 50 in a stretch lagging by 5 is stored as 45 and
// reads back as 50.
void cOffsetArray::SetEntry(std::int32_t index, std::uint32_t end) {
    end -= static_cast<std::uint32_t>(PendingDelta(index));
    std::memcpy(RawAt(index), &end, 4);
}

void cOffsetArray::AddToEntry(std::int32_t index, std::int32_t delta) { AddToEnds(index, index + 1, delta); }

// Adds delta to n ends from index on, or through the last when n is negative. A long stretch is
// only noted as lagging, so an edit near the start need not rewrite the whole table.
void cOffsetArray::ShiftFrom(std::int32_t index, std::int32_t delta, std::int32_t n) {
    if (delta == 0 || index < 0) return;
    const std::int32_t last = n < 0 ? Count() : std::min(Count(), index + n);
    if (index >= last) return;
    // Short stretches take the delta at once: adding to a stored end is
    // right whether or not it lags.
    constexpr std::int32_t kShortStretch = 16;
    if (last - index <= kShortStretch) {
        AddToEnds(index, last, delta);
        return;
    }
    if (!HasPendingShift()) {
        SetPendingShift(index, last, delta);
        return;
    }
    // Only one lagging stretch can be held, so one with a different end is settled before the new
    // one is noted.
    if (last != PendingTo()) {
        SettleAll();
        SetPendingShift(index, last, delta);
        return;
    }
    // The same tail as the pending shift: only the ends between the two
    // starts change, so typing in one place costs what the caret moved.
    const std::int32_t from = PendingFrom();
    // Say [100, 500) lags by 5 and 2 more is added. From 103, the ends 100 to 102 are settled and
    // [103, 500) lags by 7. From 97, the ends 97 to 99 are first lowered by 5, so that the joint
    // lag of 7 gives them the 2 they are due.
    const std::int32_t pending = PendingDelta(from);
    if (index >= from)
        SettleThrough(index - 1);
    else
        AddToEnds(index, from, -pending);
    SetPendingShift(index, last, pending + delta);
}

// Finds the entry holding the offset, the first whose end lies beyond it; the ends must ascend.
// With ends 10, 20 and 30, offset 10 belongs to entry 1, and 30 or more gives the last entry, 2.
// An empty table gives -1.
std::int32_t cOffsetArray::BinarySearch(std::uint32_t offset) const {
    const std::int32_t count = Count();
    if (count == 0) return -1;
    const auto* base = static_cast<const unsigned char*>(RawAt(0));
    const std::size_t step = ElementSize();
    // The first of [lo, hi] whose stored end, with lag added, passes the
    // offset; hi passes it.
    const auto search = [base, step, offset](std::int32_t lo, std::int32_t hi, std::uint32_t lag) {
        while (lo < hi) {
            const std::int32_t mid = lo + (hi - lo) / 2;
            std::uint32_t end;
            std::memcpy(&end, base + static_cast<std::size_t>(mid) * step, 4);
            // The lag is added to the stored end before comparing, so searching settles nothing.
            if (end + lag > offset)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    if (EndAt(0) > offset) return 0;
    if (offset >= EndAt(count - 1)) return count - 1;
    if (!HasPendingShift()) return search(0, count - 1, 0);
    // Narrowed first to the part the offset falls in (before, inside or
    // after the lagging stretch), where one delta holds for every end.
    const std::int32_t from = PendingFrom(), to = PendingTo();
    if (from > 0 && EndAt(from - 1) > offset) return search(0, from - 1, 0);
    if (to < count && EndAt(to - 1) <= offset) return search(to, count - 1, 0);
    return search(from, to - 1, static_cast<std::uint32_t>(PendingDelta(from)));
}

// On a boundary the offset belongs to the later entry unless the previous one is preferred: with
// ends 10 and 20, offset 10 gives 1 or 0.
std::int32_t cOffsetArray::IndexOf(std::uint32_t offset, bool preferPrevious) const {
    if (Count() < 2) return Count() - 1;
    std::int32_t index = BinarySearch(offset);
    if (preferPrevious && index > 0 && EntryStart(index) == offset) --index;
    return index;
}

// Cuts a range to the part inside the entry: start 5 and length 8 against an entry from 10 to 20
// become 10 and 3. A range that misses the entry gets length 0. The sums are made in 64 bits so
// that start plus length cannot overflow.
void cOffsetArray::ClipToEntry(std::int32_t index, std::int32_t* start, std::int32_t* length) const {
    const std::int64_t s = EntryStart(index);
    const std::int64_t e = EntryEnd(index);
    std::int64_t from = *start;
    std::int64_t to = from + *length;
    from = std::max(from, s);
    to = std::min(to, e);
    *start = static_cast<std::int32_t>(from);
    *length = static_cast<std::int32_t>(std::max<std::int64_t>(to - from, 0));
}

// Describes how a range cuts the entries and returns how many it touches. With ends 10, 20 and 30,
// offset 5 and length 20 touch three: startInside, lengthInFirst, insideLast and after are all 5,
// and entry 1 is the single whole one.
std::int32_t cOffsetArray::SplitInfo(std::uint32_t offset, std::uint32_t length, cSplitInfo* info) const {
    *info = cSplitInfo{};
    if (Count() == 0) return 0;
    const std::uint32_t rangeEnd = offset + length;
    const std::int32_t first = IndexOf(offset, false);
    const std::uint32_t firstEnd = EntryEnd(first);
    info->firstTouched = first;
    info->startInside = static_cast<std::int32_t>(offset - EntryStart(first));
    info->lengthInFirst = static_cast<std::int32_t>(std::min(rangeEnd, firstEnd) - offset);
    // The previous entry is preferred so that a range ending exactly on a boundary does not touch
    // the entry after it.
    const std::int32_t last = rangeEnd <= firstEnd ? first : IndexOf(rangeEnd, true);
    info->lastTouched = last;
    info->after = static_cast<std::int32_t>(EntryEnd(last) - rangeEnd);
    info->insideLast = static_cast<std::int32_t>(EntryLength(last)) - info->after;
    // Within a single entry the part before the range is taken off as well: for 2 to 6 in an entry
    // of 10, 10 less 4 less 2 leaves 4.
    if (last == first) info->insideLast -= info->startInside;
    const std::int32_t touched = last - first + 1;
    info->firstWhole = first;
    info->wholeCount = touched;
    if (info->startInside != 0 || rangeEnd < firstEnd) {
        ++info->firstWhole;
        --info->wholeCount;
    }
    if (info->after != 0) --info->wholeCount;
    // A single entry cut at both ends is subtracted twice, which would give -1.
    info->wholeCount = std::max(info->wholeCount, 0);
    return touched;
}
