/*
 * Keeps the partition of a text into runs as an ordered array of end offsets: a run starts where
 * the one before it ends, so an edit rewrites a few entries and shifts the ends behind them.
 * Insert is the main way in: MakeReference turns the caller's object into a reference to keep,
 * then entries change directly or through SetSpan, and JoinAt closes seams. Neighbouring styles
 * are compared by pointer, which works because they are interned first. CountObject keeps the
 * element counts, and cRunIterator uses them as a budget that ends its searches early.
 */
#include "engine/run_table.h"

#include <algorithm>
#include <cassert>

#include "engine/embedded_element.h"
#include "engine/text_style.h"

namespace {

bool IsStyle(const cRunObject* object) { return object && (object->GetFlags() & kRunIsStyle); }

bool IsSharedStyle(const cRunObject* object) {
    return IsStyle(object) && static_cast<const cTextStyle*>(object)->IsShared();
}

cEmbeddedElement* AsElement(cRunObject* object) {
    if (!object || !(object->GetFlags() & kRunIsElement)) return nullptr;
    return static_cast<cEmbeddedElement*>(object);
}

const cEmbeddedElement* AsElement(const cRunObject* object) {
    return AsElement(const_cast<cRunObject*>(object));
}

}  // namespace

cRunTable::cRunTable(cFlowEngine* engine, std::int32_t growStep)
    : cOffsetArray(sizeof(Entry), growStep), engine_(engine) {}

cRunTable::~cRunTable() {
    for (std::int32_t i = 0; i < cDynArray::Count(); ++i) EntryAt(i).object->Release();
}

// Must run while the object is still referenced, so before Release on removal. It reads the
// floating state at the moment of the call: a state that changed between counting in and counting
// out would hit the wrong count, which is why ApplyChange moves the counts itself.
void cRunTable::CountObject(cRunObject* object, int delta) {
    cEmbeddedElement* element = AsElement(object);
    if (!element) return;
    if (delta > 0 && element->GetOwner() != engine_) element->SetOwner(engine_);
    if (element->IsFloating()) {
        floatingCount_ += delta;
        ++floatSetVersion_;
    }
    else
        inlineCount_ += delta;
}

std::int32_t cRunTable::RunHolding(std::uint32_t offset) const {
    const std::int32_t n = cDynArray::Count();
    if (n == 0) return -1;
    if (offset >= TextLength()) return n - 1;
    return BinarySearch(offset);
}

std::int32_t cRunTable::SplitAt(std::uint32_t offset) {
    const std::int32_t n = cDynArray::Count();
    if (n == 0 || offset >= TextLength()) return n;
    const std::int32_t k = BinarySearch(offset);
    if (EntryStart(k) == offset) return k;
    // The two halves of a style run each hold a reference; elements have
    // length 1 and are never cut.
    Entry first{offset, EntryAt(k).object};
    first.object->Retain();
    // The new entry is the first half and the old one, keeping its end, becomes the second. With
    // ends 4 and 10, a cut at 6 gives 4, 6, 10 and returns 2.
    if (!cDynArray::Insert(k, &first, 1)) {
        first.object->Release();
        return -1;
    }
    return k + 1;
}

void cRunTable::JoinAt(std::int32_t index) {
    // Joins entry index with entry index + 1 when they hold the same style.
    if (index < 0 || index + 1 >= cDynArray::Count()) return;
    Entry& a = EntryAt(index);
    Entry& b = EntryAt(index + 1);
    if (a.object != b.object || !IsStyle(a.object)) return;
    // The earlier entry goes and the later one stays, since its end already closes the combined
    // run. With ends 4, 7 and 12, joining index 1 leaves 4 and 12.
    a.object->Release();
    RemoveElements(index, 1);
}

std::int32_t cRunTable::SetSpan(std::uint32_t start, std::uint32_t end, cRunObject* object) {
    // Two splits at most: make the room first so that a failure changes nothing.
    if (Reserve(3) != kNoErr) {
        object->Release();
        return -1;
    }
    const std::int32_t i = SplitAt(start);
    // The split at start has to come first, as the entry it adds would make an index taken for end
    // stale. Entries i to j - 1 now cover the span exactly.
    const std::int32_t j = SplitAt(end);
    for (std::int32_t k = i; k < j; ++k) {
        CountObject(EntryAt(k).object, -1);
        EntryAt(k).object->Release();
    }
    RemoveElements(i, j - i);
    // One entry takes the place of those covered. With ends 4 and 10 and a span from 2 to 6, the
    // splits give 2, 4, 6, 10; entries 1 and 2 go, and the new one leaves 2, 6, 10.
    Entry entry{end, object};
    cDynArray::Insert(i, &entry, 1);
    CountObject(object, +1);
    std::int32_t index = i;
    if (IsStyle(object)) {
        // A join to the right keeps index valid, because the surviving later entry moves into its
        // place. A join to the left moves the span's entry down by one, hence the decrement.
        if (index + 1 < cDynArray::Count() && EntryAt(index + 1).object == object) JoinAt(index);
        if (index > 0 && EntryAt(index - 1).object == object) {
            JoinAt(index - 1);
            --index;
        }
    }
    return index;
}

void cRunTable::DeleteSpan(std::uint32_t start, std::uint32_t length) {
    const std::uint32_t stop = start + length;
    const std::int32_t first = BinarySearch(start);
    // Ends inside the span close on its start; the long tail after it (a
    // coloured source holds a run every few bytes) only moves back.
    std::int32_t k = first;
    for (; k < cDynArray::Count() && EntryEnd(k) < stop; ++k)
        if (EntryEnd(k) > start) SetEntry(k, start);
    // With ends 4, 10 and 20, deleting 10 bytes from 2 has set the first two ends to 2, and this
    // moves the third to 10. The second entry is now empty and goes in the loop below, leaving 2
    // and 10.
    ShiftFrom(k, -static_cast<std::int32_t>(length));
    std::uint32_t previousEnd = first > 0 ? EntryEnd(first - 1) : 0;
    k = first;
    while (k < cDynArray::Count()) {
        // An end equal to the one before it marks an empty run. After the removal k stays, because
        // the next entry has moved into its place.
        if (EntryEnd(k) == previousEnd) {
            CountObject(EntryAt(k).object, -1);
            EntryAt(k).object->Release();
            RemoveElements(k, 1);
            continue;
        }
        if (EntryEnd(k) > stop) break;
        previousEnd = EntryEnd(k);
        ++k;
    }
    // The runs on both sides of the deleted span may now hold the same style.
    JoinAt(first - 1);
    // If the run holding the start is gone, the seam lies at first - 1; if part of it stayed, at
    // first. The call that misses the seam finds neighbours that already differed.
    JoinAt(first);
}

// Returns null when a style could not be interned, which callers report as lack of memory. An
// element comes back without an added reference, so retain is for styles alone. InternCopy leaves
// the caller's style to the caller, while Intern works on the object handed over.
cRunObject* cRunTable::MakeReference(cRunObject* object, bool retain) {
    if (!IsStyle(object)) return object;
    auto* style = static_cast<cTextStyle*>(object);
    if (style->IsShared()) return retain ? style->AddRef() : style;
    if (retain) return GetStylePool()->InternCopy(*style);
    return GetStylePool()->Intern(style);
}

ResultCode cRunTable::Insert(std::uint32_t offset, std::uint32_t oldLength, std::uint32_t newLength,
                             cRunObject* object, bool retain) {
    assert((!retain || IsStyle(object)) && "only styles go in by retained reference");
    const std::uint32_t length = TextLength();
    if (offset > length) offset = length;
    // The subtraction cannot wrap, since offset was clamped first. In a text of 10 bytes, offset 8
    // with an old length of 5 is cut to 2.
    oldLength = std::min(oldLength, length - offset);

    if (newLength == 0) {
        if (oldLength > 0) DeleteSpan(offset, oldLength);
        if (!retain && object) object->Release();
        return kNoErr;
    }
    // More of the style already in place needs neither the pool nor a new reference: the ends from
    // run k on just move. Pointers decide if either side is a shared style, and Equals otherwise,
    // because the caller's style need not be the pooled object.
    if (retain && oldLength == 0 && cDynArray::Count() > 0) {
        const std::int32_t k = RunHolding(offset);
        const bool same = IsSharedStyle(object) || IsSharedStyle(EntryAt(k).object)
                              ? EntryAt(k).object == object
                              : EntryAt(k).object->Equals(*object);
        if (same) {
            ShiftFrom(k, static_cast<std::int32_t>(newLength));
            return kNoErr;
        }
    }
    cRunObject* reference = MakeReference(object, retain);
    if (!reference) return kMemFullErr;

    if (oldLength == 0) {
        if (cDynArray::Count() == 0) {
            Entry entry{newLength, reference};
            if (!cDynArray::Insert(-1, &entry, 1)) {
                reference->Release();
                return kMemFullErr;
            }
            CountObject(reference, +1);
            return kNoErr;
        }
        if (Reserve(3) != kNoErr) {
            reference->Release();
            return kMemFullErr;
        }
        const std::int32_t k = RunHolding(offset);
        if (offset >= length || EntryStart(k) == offset) {
            // The same style on either side: that run grows.
            std::int32_t same = -1;
            // The run that ends at offset. At the end of the text RunHolding has already returned
            // it; elsewhere it is the one before k, or -1 at offset 0.
            const std::int32_t before = offset >= length ? k : k - 1;
            if (offset < length && EntryAt(k).object == reference)
                same = k;
            else if (before >= 0 && EntryAt(before).object == reference)
                same = before;
            // The style test keeps an element's run from growing beyond length 1.
            if (same >= 0 && IsStyle(reference)) {
                ShiftFrom(same, static_cast<std::int32_t>(newLength));
                reference->Release();
                return kNoErr;
            }
            // On a boundary the new run goes in between: growing the run
            // there and cutting it again would cut an element in two.
            const std::int32_t at = offset >= length ? cDynArray::Count() : k;
            Entry entry{offset + newLength, reference};
            cDynArray::Insert(at, &entry, 1);  // room was reserved
            // The new entry already has its final end, so the shift starts behind it.
            ShiftFrom(at + 1, static_cast<std::int32_t>(newLength));
            CountObject(reference, +1);
            if (IsStyle(reference)) {
                JoinAt(at);
                JoinAt(at - 1);
            }
            return kNoErr;
        }
        // Strictly inside run k, which is a style (an element's run has
        // length 1): it becomes three entries in one move.
        cRunObject* around = EntryAt(k).object;
        // The early test covers retained styles only, so a style handed over can still meet its
        // own run here.
        if (reference == around) {
            ShiftFrom(k, static_cast<std::int32_t>(newLength));
            reference->Release();
            return kNoErr;
        }
        // Two of the three entries name this object, so it needs one more reference. Inserting 3
        // bytes at 4 into a run ending at 10 gives ends 4, 7 and 13: the pieces go in ahead of the
        // old entry, which then moves by 3.
        around->Retain();
        const Entry pieces[2] = {{offset, around}, {offset + newLength, reference}};
        cDynArray::Insert(k, pieces, 2);  // room was reserved
        ShiftFrom(k + 2, static_cast<std::int32_t>(newLength));
        CountObject(reference, +1);
        return kNoErr;
    }
    // The old span goes to the new object at its old length and is then resized. Replacing the
    // span from 2 to 5 of a 10-byte run by 8 bytes gives ends 2, 5, 10, then 2, 10, 15. After a
    // join, index names the joined run, so the shift still holds.
    const std::int32_t index = SetSpan(offset, offset + oldLength, reference);
    if (index < 0) return kMemFullErr;
    ShiftFrom(index, static_cast<std::int32_t>(newLength) - static_cast<std::int32_t>(oldLength));
    return kNoErr;
}

// The first run replaces the old span and the others are inserted behind it one by one. A failure
// part way therefore leaves the earlier runs in the table.
ResultCode cRunTable::InsertFrom(std::uint32_t offset, std::uint32_t oldLength, const cRunTable& other) {
    std::uint32_t at = offset;
    for (std::int32_t i = 0; i < other.cDynArray::Count(); ++i) {
        assert(IsStyle(other.EntryAt(i).object) && "the other table holds styles only");
        const std::uint32_t length = other.EntryLength(i);
        const ResultCode r = Insert(at, i == 0 ? oldLength : 0, length, other.EntryAt(i).object, true);
        if (r != kNoErr) return r;
        at += length;
    }
    return kNoErr;
}

ResultCode cRunTable::ReplaceSpanRuns(std::uint32_t offset, const cRunTable& other) {
    const std::uint32_t length = other.TextLength();
    const std::uint32_t stop = offset + length;
    if (length == 0) return kNoErr;
    if (stop > TextLength()) return kParamErr;
    // The new entries for the whole old runs the span touches.
    const std::int32_t first = BinarySearch(offset);
    // stop - 1 is the last byte of the span, so a run that begins at stop is left out.
    const std::int32_t last = BinarySearch(stop - 1);
    const std::uint32_t spanStart = EntryStart(first);
    const std::uint32_t spanEnd = EntryEnd(last);
    cDynArray fresh(sizeof(Entry), other.cDynArray::Count() + 2, true);
    if (fresh.SetCapacity(other.cDynArray::Count() + 2) != kNoErr) return kMemFullErr;
    // Retains the object for a new entry but not when the piece merges with the previous one. So
    // fresh holds one reference per entry, and releasing its entries undoes the work.
    auto add = [&fresh](std::uint32_t end, cRunObject* object) {
        const std::int32_t n = fresh.Count();
        if (n > 0) {
            auto* previous = static_cast<Entry*>(fresh.At(n - 1));
            if (previous->object == object) {
                previous->end = end;
                return;
            }
        }
        const Entry entry{end, object};
        fresh.Insert(n, &entry, 1);  // the room was made above
        object->Retain();
    };
    // With old ends 10 and 20 and a span from 4 to 14, run 0 is kept up to 4 and run 1 from 14 to
    // 20. An element has length 1 and cannot stick out of the span, so these remainders are
    // styles.
    if (spanStart < offset) add(offset, EntryAt(first).object);
    for (std::int32_t k = 0; k < other.cDynArray::Count(); ++k) {
        assert(IsStyle(other.EntryAt(k).object) && "the other table holds styles only");
        cRunObject* object = MakeReference(other.EntryAt(k).object, true);
        if (!object) {
            for (std::int32_t m = 0; m < fresh.Count(); ++m) static_cast<Entry*>(fresh.At(m))->object->Release();
            return kMemFullErr;
        }
        add(offset + other.EntryEnd(k), object);
        object->Release();  // add took its own
    }
    if (spanEnd > stop) add(spanEnd, EntryAt(last).object);
    const std::int32_t oldCount = last - first + 1;
    const std::int32_t newCount = fresh.Count();
    if (newCount > oldCount && Reserve(newCount - oldCount) != kNoErr) {
        for (std::int32_t m = 0; m < newCount; ++m) static_cast<Entry*>(fresh.At(m))->object->Release();
        return kMemFullErr;
    }
    // The remainders in fresh hold references of their own and survive this release. Since the new
    // entries are styles, nothing is counted in afterwards.
    for (std::int32_t k = first; k <= last; ++k) {
        CountObject(EntryAt(k).object, -1);
        EntryAt(k).object->Release();
    }
    static_cast<void>(cDynArray::Replace(first, oldCount, fresh.Storage(), newCount));  // room reserved
    // Both seams may now hold the same style on either side.
    JoinAt(first + newCount - 1);
    // The right seam was joined first because that leaves the entries before it in place, so first
    // - 1 still names the left seam.
    JoinAt(first - 1);
    return kNoErr;
}

// Nothing is joined or interned here: the caller must pass pooled or shared styles, with rising
// ends and no equal neighbours, to meet what CheckInvariants tests.
ResultCode cRunTable::AppendStyle(std::uint32_t end, cRunObject* style) {
    assert(IsStyle(style) && "styles only");
    void* at = AppendOne();
    if (!at) {
        style->Release();
        return kMemFullErr;
    }
    *static_cast<Entry*>(at) = Entry{end, style};
    return kNoErr;
}

// Neither shifts the ends behind index nor joins neighbours, so the caller must choose an end that
// fits between them.
ResultCode cRunTable::InsertOne(std::int32_t index, std::uint32_t end, cRunObject* object) {
    Entry entry{end, object};
    if (!cDynArray::Insert(index, &entry, 1)) {
        object->Release();
        return kMemFullErr;
    }
    CountObject(object, +1);
    return kNoErr;
}

ResultCode cRunTable::ApplyChange(std::uint32_t offset, std::uint32_t length, const cChangeRecord& record) {
    const std::uint32_t stop = std::min(offset + length, TextLength());
    std::uint32_t position = offset;
    while (position < stop) {
        // Searched again on each pass, as SetSpan can split and join entries and make an index
        // stale. The text position stays good because no length changes.
        const std::int32_t k = BinarySearch(position);
        const std::uint32_t end = std::min(EntryEnd(k), stop);
        cRunObject* object = EntryAt(k).object;
        if (IsStyle(object)) {
            // A pooled style may serve other runs too, so the change is made on a clone. Pieces
            // finished before a failure keep their change.
            cRunObject* clone = object->Clone();
            if (!clone) return kMemFullErr;
            const ResultCode r = clone->ApplyChange(record);
            if (r != kNoErr) {
                clone->Release();
                return r;
            }
            cRunObject* pooled = MakeReference(clone, false);
            if (!pooled) return kMemFullErr;
            if (SetSpan(position, end, pooled) < 0) return kMemFullErr;
        } else if (cEmbeddedElement* element = AsElement(object)) {
            const bool wasFloating = element->IsFloating();
            const ResultCode r = element->ApplyChange(record);
            // Looked at before the result, so that the counts follow the element even if the
            // change failed after switching its floating state.
            if (element->IsFloating() != wasFloating) {
                inlineCount_ += wasFloating ? 1 : -1;
                floatingCount_ += wasFloating ? -1 : 1;
                ++floatSetVersion_;
            }
            if (r != kNoErr) return r;
        }
        position = end;
    }
    return kNoErr;
}

cRunObject* cRunTable::RunAt(std::uint32_t offset, bool side, std::uint32_t* remaining) const {
    if (cDynArray::Count() == 0) {
        if (remaining) *remaining = 0;
        return nullptr;
    }
    const std::int32_t k = IndexOf(offset, side);
    if (remaining) *remaining = EntryEnd(k) > offset ? EntryEnd(k) - offset : 0;
    return EntryAt(k).object;
}

// For an element the nearest style before it answers, then the nearest after it. Null is left for
// a table without styles. The caller gets no reference.
cTextStyle* cRunTable::StyleAt(std::uint32_t offset, bool side) const {
    const std::int32_t n = cDynArray::Count();
    if (n == 0) return nullptr;
    const std::int32_t k = IndexOf(offset, side);
    if (IsStyle(EntryAt(k).object)) return static_cast<cTextStyle*>(EntryAt(k).object);
    for (std::int32_t i = k - 1; i >= 0; --i)
        if (IsStyle(EntryAt(i).object)) return static_cast<cTextStyle*>(EntryAt(i).object);
    for (std::int32_t i = k + 1; i < n; ++i)
        if (IsStyle(EntryAt(i).object)) return static_cast<cTextStyle*>(EntryAt(i).object);
    return nullptr;
}

std::int32_t cRunTable::OffsetOfObject(const cRunObject* element) const {
    for (std::int32_t i = 0; i < cDynArray::Count(); ++i)
        if (EntryAt(i).object == element) return static_cast<std::int32_t>(EntryEnd(i)) - 1;
    return -1;
}

std::int32_t cRunTable::CountRuns(std::uint32_t offset, std::uint32_t length) const {
    const std::uint32_t text = TextLength();
    if (length == 0 || offset >= text) return 0;
    const std::uint32_t stop = std::min(offset + length, text);
    // With side set, a run that starts right at stop is not counted. With ends 4 and 9, offset 2
    // and length 2 give stop 4 and a count of 1.
    return IndexOf(stop, true) - IndexOf(offset, false) + 1;
}

std::int8_t cRunTable::RunBoundsAt(std::uint32_t, bool, std::uint32_t* start, std::uint32_t* length) const {
    if (start) *start = 0;
    if (length) *length = TextLength();
    return 0;
}

bool cRunTable::RangeHasFlags(const cTextRange& range, std::uint32_t mask) const {
    const std::int32_t n = cDynArray::Count();
    if (n == 0) return false;
    std::uint32_t start = std::min(range.start.offset, range.end.offset);
    std::uint32_t end = std::max(range.start.offset, range.end.offset);
    if (start == end) return (RunAt(start, false, nullptr)->GetFlags() & mask) != 0;
    const std::int32_t first = IndexOf(start, false);
    const std::int32_t last = IndexOf(std::min(end, TextLength()), true);
    for (std::int32_t i = first; i <= last && i < n; ++i)
        if (EntryAt(i).object->GetFlags() & mask) return true;
    return false;
}

// The other's objects are not retained, as their references come over with the entries. No element
// counts are carried over, hence the demand for styles only.
void cRunTable::TakeStorage(cRunTable& other) {
    assert(other.inlineCount_ == 0 && other.floatingCount_ == 0 && "styles only");
    for (std::int32_t i = 0; i < cDynArray::Count(); ++i) EntryAt(i).object->Release();
    AdoptStorage(other);
    Trim();
}

std::int32_t cRunTable::Remove(std::int32_t first, std::int32_t count) {
    const std::int32_t n = cDynArray::Count();
    if (first < 0 || first >= n || count <= 0) return n;
    count = std::min(count, n - first);
    for (std::int32_t i = first; i < first + count; ++i) {
        CountObject(EntryAt(i).object, -1);
        EntryAt(i).object->Release();
    }
    return RemoveElements(first, count);
}

bool cRunTable::CheckInvariants(std::uint32_t textLength) const {
    const std::int32_t n = cDynArray::Count();
    if (n == 0) return textLength == 0 && inlineCount_ == 0 && floatingCount_ == 0;
    if (TextLength() != textLength) return false;
    std::int32_t inlineSeen = 0, floatingSeen = 0;
    std::uint32_t previous = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const Entry& e = EntryAt(i);
        const std::uint32_t end = EntryEnd(i);
        // Strictly rising ends, with the last one equal to the text length, show both that no run
        // is empty and that the lengths add up.
        if (!e.object || end <= previous) return false;
        if (IsStyle(e.object)) {
            const auto* style = static_cast<const cTextStyle*>(e.object);
            if (!style->IsPooled() && !style->IsShared()) return false;
            if (i > 0 && EntryAt(i - 1).object == e.object) return false;
        } else if (const cEmbeddedElement* element = AsElement(e.object)) {
            if (end - previous != 1) return false;
            (element->IsFloating() ? floatingSeen : inlineSeen)++;
        }
        previous = end;
    }
    return inlineSeen == inlineCount_ && floatingSeen == floatingCount_;
}

// cRunIterator

cRunIterator::cRunIterator(const cRunTable& table, std::uint32_t offset, std::uint32_t mode)
    : table_(table), mode_(mode) {
    Seek(offset);
}

bool cRunIterator::Wanted(const cRunObject* object) const {
    const cEmbeddedElement* element = AsElement(object);
    if (!element) return false;
    return element->IsFloating() ? (mode_ & kFloating) != 0 : (mode_ & kInline) != 0;
}

// Looks from index in the direction of step for the next wanted element. elementsLeft_ is an upper
// bound on those still ahead and falls with each hit; at 0 the walk stops without scanning the
// remaining runs, which in a text without elements means at once.
void cRunIterator::Settle(std::int32_t index, int step) {
    const std::int32_t n = table_.cDynArray::Count();
    while (index >= 0 && index < n && elementsLeft_ > 0) {
        cRunObject* object = table_.ObjectAt(index);
        if (Wanted(object)) {
            index_ = index;
            object_ = object;
            offset_ = table_.EntryEnd(index) - 1;
            length_ = 1;
            --elementsLeft_;
            return;
        }
        index += step;
    }
    index_ = index;
    End();
}

void cRunIterator::Seek(std::uint32_t offset) {
    const std::uint32_t text = table_.TextLength();
    const std::int32_t n = table_.cDynArray::Count();
    End();
    if (n == 0) return;
    if (WalksRuns()) {
        if (offset >= text) return;
        index_ = table_.BinarySearch(offset);
        object_ = table_.ObjectAt(index_);
        // The first run counts from offset, not from its own start: seeking 5 in a run from 3 to
        // 10 gives offset 5 and length 5. Next then yields whole runs.
        offset_ = offset;
        length_ = table_.EntryEnd(index_) - offset;
        return;
    }
    elementsLeft_ = ((mode_ & kInline) ? table_.InlineElementCount() : 0) +
                    ((mode_ & kFloating) ? table_.FloatingElementCount() : 0);
    if (mode_ & kBackward) {
        if (offset == 0) return;
        // The nearest wanted element before the offset.
        const std::int32_t start = offset >= text ? n - 1 : table_.IndexOf(offset, true);
        std::int32_t index = start;
        // A run whose last byte is at or after offset is not before it. An element at byte 4 is
        // found from offset 5 but not from 4, whereas a forward walk from 4 returns it.
        if (index >= 0 && table_.EntryEnd(index) - 1 >= offset) --index;
        Settle(index, -1);
        return;
    }
    if (offset >= text) return;
    Settle(table_.BinarySearch(offset), +1);
}

void cRunIterator::Next() {
    if (!object_) return;
    if (WalksRuns()) {
        if (index_ + 1 >= table_.cDynArray::Count()) {
            End();
            return;
        }
        ++index_;
        object_ = table_.ObjectAt(index_);
        offset_ = table_.EntryStart(index_);
        length_ = table_.EntryLength(index_);
        return;
    }
    Settle(index_ + ((mode_ & kBackward) ? -1 : 1), (mode_ & kBackward) ? -1 : 1);
}

void cRunIterator::Prev() {
    if (!object_ || WalksRuns()) return;
    // The budget counts elements ahead of the walk; going back, any may come.
    elementsLeft_ = table_.InlineElementCount() + table_.FloatingElementCount();
    Settle(index_ + ((mode_ & kBackward) ? 1 : -1), (mode_ & kBackward) ? 1 : -1);
}

// The edits must be in ascending order without overlap, since copyOld moves k forward and does not
// go back. Nothing is interned here, so styles must arrive pooled or shared.
ResultCode cRunTable::ReplaceSpans(const cSpanEdit* edits, std::int32_t count, cRunObject* const* plain) {
    auto releasePlain = [&] {
        for (std::int32_t i = 0; i < count; ++i)
            if (plain[i]) plain[i]->Release();
    };
    // The new entries are built beside the old ones, each piece holding a
    // reference of its own, so that a failure leaves the table untouched;
    // equal neighbouring styles join as they arrive, which gives the one
    // partition the per-byte styles allow.
    std::int64_t room = cDynArray::Count() + 1;
    // An upper bound: an edit adds its own pieces and may cut an old run in two. The sum has 64
    // bits so that it can be tested before it is narrowed.
    for (std::int32_t i = 0; i < count; ++i) room += 2 + std::max(edits[i].styleCount, 1);
    if (room > 0x7FFFFFFF) {
        releasePlain();
        return kMemFullErr;
    }
    cDynArray built(sizeof(Entry), 0, true);
    if (built.SetCapacity(static_cast<std::int32_t>(room)) != kNoErr) {
        releasePlain();
        return kMemFullErr;
    }
    // Uses up the caller's reference, whether the piece is stored, merged or empty.
    auto push = [&built](std::uint32_t end, cRunObject* object) {
        const std::int32_t n = built.Count();
        auto* last = n > 0 ? static_cast<Entry*>(built.At(n - 1)) : nullptr;
        if (end == (last ? last->end : 0)) {  // an empty piece
            object->Release();
            return;
        }
        if (last && last->object == object && IsStyle(object)) {
            last->end = end;
            object->Release();
            return;
        }
        *static_cast<Entry*>(built.AppendOne()) = Entry{end, object};  // room was reserved
    };
    std::int32_t k = 0;
    std::int64_t shift = 0;
    // The old runs over [from, to), each piece at its new place.
    auto copyOld = [&](std::uint32_t from, std::uint32_t to) {
        while (k < cDynArray::Count() && EntryEnd(k) <= from) ++k;
        for (; k < cDynArray::Count() && from < to; ++k) {
            const std::uint32_t end = std::min(EntryEnd(k), to);
            EntryAt(k).object->Retain();
            push(static_cast<std::uint32_t>(end + shift), EntryAt(k).object);
            from = end;
            // Leaving without advancing k keeps a run that reaches past to for the next call,
            // which copies what is left of it after the edit.
            if (EntryEnd(k) > to) break;
        }
    };
    std::uint32_t at = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const cSpanEdit& edit = edits[i];
        copyOld(at, edit.offset);
        // Edit offsets are old positions, and shift sums the length changes of the edits before
        // this one. After 3 bytes were replaced by 5, an edit at 10 starts at 12.
        const auto start = static_cast<std::uint32_t>(edit.offset + shift);
        if (edit.styles) {
            for (std::int32_t j = 0; j < edit.styleCount; ++j) {
                // push uses up a reference, so one is added for it here; a plain object arrives
                // with one to give away.
                edit.styles[j].style->Retain();
                push(start + edit.styles[j].end, edit.styles[j].style);
            }
        } else if (plain[i]) {
            push(start + edit.length, plain[i]);
        }
        shift += edit.Delta();
        at = edit.offset + edit.oldLength;
    }
    copyOld(at, TextLength());
    const std::int32_t n = built.Count();
    // The old entries are still whole here. On failure the plain references placed by push are
    // released along with the copies.
    if (n > cDynArray::Count() && Reserve(n - cDynArray::Count()) != kNoErr) {
        for (std::int32_t i = 0; i < n; ++i) static_cast<Entry*>(built.At(i))->object->Release();
        return kMemFullErr;
    }
    // Objects that stay are held by the entries in built. The element counts need no change, as
    // elements lie outside the spans and were carried over.
    for (std::int32_t i = 0; i < cDynArray::Count(); ++i) EntryAt(i).object->Release();
    static_cast<void>(SetCount(n));  // the room was reserved just above
    Write(0, built.Storage(), n);
    built.Truncate(0);
    return kNoErr;
}
