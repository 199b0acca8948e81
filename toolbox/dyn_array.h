// cDynArray: a growable array of fixed-size elements in one size-prefixed
// block; cOffsetArray: an array whose elements begin with ascending end
// offsets into a text (run table, line table, paragraph blocks).
//
// Any operation that changes the count or the capacity may move the storage:
// an address taken from At() or Lock() is valid only until the next one. The
// lock count is bookkeeping; nothing refuses to move a locked array.
//
// Growth keeps a slack of s = max(grow step, count / 2) elements: insertion
// that needs room raises the capacity to count + s when s exceeds the number
// inserted, else to exactly what is needed; removal shrinks to count + s once
// the slack exceeds s. Loading a large page is then linear, and alternating
// typing and Backspace does not reallocate.
//
// An offset array may hold one pending shift: the ends (the first four bytes)
// of a stretch of its elements lag by a delta not yet added to them, so that
// typing into a long text adds its length to the ends after it only as far
// as the next edit moves. Every access that hands out an element's bytes
// (At, Lock, Storage, Read, CopyTo) first brings the pending shift into the
// elements it exposes; At brings it only as far as the element asked for, so
// an address from At(i) shows the true end of element i, not of the elements
// after it, and only until the next shift of the array.
#pragma once
#include <cstdint>
#include <cstring>

#include "toolbox/result.h"

class cDynArray {
public:
    // Storage for max(grow step, 1) elements is allocated at once; the
    // capacity is the grow step.
    cDynArray(std::uint8_t elementSize, std::int32_t growStep, bool temporary = false);
    virtual ~cDynArray();
    cDynArray(const cDynArray&) = delete;
    cDynArray& operator=(const cDynArray&) = delete;

    // Removes n elements at index; returns the new count.
    virtual std::int32_t Remove(std::int32_t index, std::int32_t n);
    // Replaces the destination's content by a byte copy of this array's.
    virtual ResultCode CopyTo(cDynArray& destination) const;

    // Room for n elements at index (negative: append), filled from source
    // when given. The first new element, or null (array unchanged).
    void* Insert(std::int32_t index, const void* source, std::int32_t n);
    // One element more at the end, left as it was (null when there is no
    // memory); without the move and fill of Insert while room is left.
    void* AppendOne() {
        if (count_ < capacity_ && gapAt_ < 0) return storage_ + static_cast<std::int64_t>(count_++) * elementSize_;
        return Insert(-1, nullptr, 1);
    }
    ResultCode Replace(std::int32_t index, std::int32_t oldCount, const void* source,
                       std::int32_t newCount);
    void Read(std::int32_t index, std::int32_t n, void* destination) const;
    void Write(std::int32_t index, const void* source, std::int32_t n);
    // Grows the capacity to exactly count + n when it is short.
    ResultCode Reserve(std::int32_t n);
    ResultCode SetCount(std::int32_t n);
    // Drops the elements from n on (without releasing anything they hold);
    // shrinking never fails.
    void Truncate(std::int32_t n);
    ResultCode SetCapacity(std::int32_t n);
    void* Trim();

    void* At(std::int32_t index) {
        if (lazy_) Expose(index);
        return RawAt(index);
    }
    const void* At(std::int32_t index) const {
        if (lazy_) Expose(index);
        return RawAt(index);
    }
    void* Last() { return count_ > 0 ? At(count_ - 1) : nullptr; }
    void* Lock() {
        Flatten();
        ++lockCount_;
        return storage_;
    }
    void Unlock() {
        if (lockCount_ > 0) --lockCount_;
    }

    std::int32_t Count() const { return count_; }
    std::int32_t Capacity() const { return capacity_; }
    std::int32_t GrowStep() const { return growStep_; }
    std::uint8_t ElementSize() const { return elementSize_; }
    std::uint8_t LockCount() const { return lockCount_; }
    void* Storage() {
        Flatten();
        return storage_;
    }
    const void* Storage() const {
        Flatten();
        return storage_;
    }

protected:
    // The element's bytes as stored: its end may lag by the pending shift
    // (for the fields after the end, or with PendingDelta), and past an open
    // gap the element stands GapSize() elements further on.
    void* RawAt(std::int32_t index) { return storage_ + static_cast<std::int64_t>(index) * elementSize_; }
    const void* RawAt(std::int32_t index) const {
        return storage_ + static_cast<std::int64_t>(index) * elementSize_;
    }
    // What the pending shift adds to the stored end of the element.
    std::int32_t PendingDelta(std::int32_t index) const {
        return index >= pendingFrom_ && index < pendingTo_ ? pendingDelta_ : 0;
    }
    bool HasPendingShift() const { return pendingFrom_ < pendingTo_; }
    std::int32_t PendingFrom() const { return pendingFrom_; }
    std::int32_t PendingTo() const { return pendingTo_; }
    // The ends of [from, to) lag by delta from now on; any earlier pending
    // shift must be settled or merged into it by the caller.
    void SetPendingShift(std::int32_t from, std::int32_t to, std::int32_t delta) {
        pendingFrom_ = from;
        pendingTo_ = to;
        pendingDelta_ = delta;
        if (from >= to || delta == 0) ClearPending();
        NoteLazy();
    }
    // Adds delta to the stored ends of [from, to).
    void AddToEnds(std::int32_t from, std::int32_t to, std::int32_t delta) const;
    // Brings the pending shift into the elements up to and including index.
    void SettleThrough(std::int32_t index) const;
    void SettleAll() const {
        if (pendingFrom_ < pendingTo_) SettleThrough(pendingTo_ - 1);
    }

    // The gap is the spare room (capacity less count) standing before
    // element GapAt(); at the count it is closed, as in any other array.
    bool GapOpen() const { return gapAt_ >= 0; }
    std::int32_t GapAt() const { return gapAt_ < 0 ? count_ : gapAt_; }
    std::int32_t GapSize() const { return capacity_ - count_; }
    // Moves the gap to stand before element `at` (0 to the count), moving
    // the elements between; no memory is needed.
    void MoveGap(std::int32_t at) const;
    void CloseGap() const {
        if (gapAt_ >= 0) MoveGap(count_);
    }
    // Takes the n elements before the gap out (into the gap).
    void DropBeforeGap(std::int32_t n);
    // n more elements before the gap, taken from its room (n at most
    // GapSize()); their address, to be filled.
    void* FillGap(std::int32_t n);
    // The shrink a removal makes when the spare room has grown too large.
    void ShrinkIfSlack();

    std::int32_t RemoveElements(std::int32_t index, std::int32_t n);
    std::int32_t Slack() const;
    // Frees this array's storage and takes the other's wholesale; the other
    // is left empty, without storage (it allocates again on first growth).
    void AdoptStorage(cDynArray& other);

private:
    bool Grow(std::int32_t n);

    void Flatten() const {
        if (!lazy_) return;
        CloseGap();
        SettleAll();
    }
    // The gap closed and element index's end settled.
    void Expose(std::int32_t index) const;
    void ClearPending() const {
        pendingFrom_ = 0;
        pendingTo_ = 0;
        pendingDelta_ = 0;
        NoteLazy();
    }
    // Whether any access must first close the gap or settle the shift: one
    // test on every At of every array.
    void NoteLazy() const { lazy_ = pendingFrom_ < pendingTo_ || gapAt_ >= 0; }

    unsigned char* storage_ = nullptr;
    // The pending shift: the ends of [pendingFrom_, pendingTo_) lag by
    // pendingDelta_ (an empty stretch when there is none). Settling it
    // changes no value an accessor returns, so const readers may.
    mutable std::int32_t pendingFrom_ = 0;
    mutable std::int32_t pendingTo_ = 0;
    mutable std::int32_t pendingDelta_ = 0;
    // Where the gap stands, or -1 when it is closed. Moving it changes no
    // element's value, so const readers may.
    mutable std::int32_t gapAt_ = -1;
    std::int32_t growStep_;
    mutable bool lazy_ = false;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    std::uint8_t lockCount_ = 0;
    std::uint8_t elementSize_;
};

// How a range falls over the elements of a cOffsetArray.
struct cSplitInfo {
    std::int32_t firstWhole = 0;     // first element wholly inside the range
    std::int32_t wholeCount = 0;     // elements wholly inside it
    std::int32_t firstTouched = 0;
    std::int32_t startInside = 0;    // range start less the first touched element's start
    std::int32_t lengthInFirst = 0;  // from the range start to the end of it in the first
    std::int32_t lastTouched = 0;
    std::int32_t after = 0;          // last touched element's end less the range's end
    std::int32_t insideLast = 0;     // how much of the last touched element is in the range
};

class cOffsetArray : public cDynArray {
public:
    using cDynArray::cDynArray;

    // Inline: layout and block walks read ends by the thousand.
    std::uint32_t EntryStart(std::int32_t index) const {
        if (index < 1 || Count() == 0) return 0;
        return EndAt((index < Count() ? index : Count()) - 1);
    }
    std::uint32_t EntryEnd(std::int32_t index) const {
        if (Count() == 0) return 0;
        return EndAt(index < 0 ? 0 : (index < Count() ? index : Count() - 1));
    }
    std::uint32_t EntryLength(std::int32_t index) const { return EntryEnd(index) - EntryStart(index); }
    void GetEntryBounds(std::int32_t index, std::uint32_t* start, std::uint32_t* end) const;
    void SetEntry(std::int32_t index, std::uint32_t end);
    void AddToEntry(std::int32_t index, std::int32_t delta);
    // Adds delta to the ends of n elements from index (negative n: to the last).
    void ShiftFrom(std::int32_t index, std::int32_t delta, std::int32_t n = -1);
    // The first element whose end is greater than offset; the last element
    // for offsets at or past the end; -1 when empty.
    std::int32_t BinarySearch(std::uint32_t offset) const;
    // As BinarySearch, but with the flag an offset on a boundary belongs to the
    // element that ends there. Fewer than two elements: count - 1.
    std::int32_t IndexOf(std::uint32_t offset, bool preferPrevious) const;
    void ClipToEntry(std::int32_t index, std::int32_t* start, std::int32_t* length) const;
    // Fills the record and returns the number of elements the range touches.
    std::int32_t SplitInfo(std::uint32_t offset, std::uint32_t length, cSplitInfo* info) const;

protected:
    std::uint32_t EndAt(std::int32_t index) const {
        std::uint32_t end;
        std::memcpy(&end, RawAt(index), 4);
        return end + static_cast<std::uint32_t>(PendingDelta(index));
    }
};
