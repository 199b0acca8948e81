/*
 * Stores pointers to names and values as pairs in the base array and looks after the strings
 * behind them. The base is told only the size of a pair, so freeing and duplicating strings
 * happens here: Clear releases them, and CopyFrom refills another list through Add.
 */
#include "toolbox/attr_list.h"

#include <cstring>

#include "toolbox/pstring.h"

namespace {

bool SameText(const char* a, const char* b) {
    // Covers two null texts, which are equal; a null and an empty text are not, so a missing value
    // differs from an empty one.
    if (a == b) return true;
    if (!a || !b) return false;
    return std::strcmp(a, b) == 0;
}

}  // namespace

cAttrList::cAttrList() : cDynArray(sizeof(Pair), 0) {}

cAttrList::~cAttrList() { Clear(); }

void cAttrList::Clear() {
    for (std::int32_t i = 0; i < Count(); ++i) {
        auto* pair = static_cast<Pair*>(At(i));
        FreeCopy(pair->name);
        FreeCopy(pair->value);
    }
    RemoveElements(0, Count());
}

ResultCode cAttrList::Add(const char* name, const char* value, std::int32_t nameLength,
                          std::int32_t valueLength, bool copy) {
    Pair pair{const_cast<char*>(name), const_cast<char*>(value)};
    if (copy) {
        pair.name = NewCStringCopy(name, nameLength);
        pair.value = NewCStringCopy(value, valueLength);
    }
    if (!Insert(-1, &pair, 1)) {
        // Only the copies made here are freed; strings passed without the copy flag stay with the
        // caller when the insert fails.
        if (copy) {
            FreeCopy(pair.name);
            FreeCopy(pair.value);
        }
        return kMemFullErr;
    }
    return kNoErr;
}

// Hands out the list's own pointers, which Clear makes invalid; either output may be null when it
// is not wanted.
bool cAttrList::Get(std::int32_t index, const char** name, const char** value) const {
    if (index < 0 || index >= Count()) return false;
    const auto* pair = static_cast<const Pair*>(At(index));
    if (name) *name = pair->name;
    if (value) *value = pair->value;
    return true;
}

ResultCode cAttrList::CopyFrom(cAttrList& destination) const {
    // Without this test, clearing the destination would wipe the source.
    if (&destination == this) return kNoErr;
    destination.Clear();
    if (destination.Reserve(Count()) != kNoErr) return kMemFullErr;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const auto* pair = static_cast<const Pair*>(At(i));
        ResultCode r = destination.Add(pair->name, pair->value, -1, -1, true);
        // A failure here leaves the destination with the pairs copied so far, its old ones being
        // gone already.
        if (r != kNoErr) return r;
    }
    return kNoErr;
}

ResultCode cAttrList::CopyTo(cDynArray& destination) const {
    auto* list = dynamic_cast<cAttrList*>(&destination);
    if (!list) return kParamErr;
    return CopyFrom(*list);
}

// Compares position by position, so the same pairs in another order are not equal.
bool cAttrList::Equals(const cAttrList* other) const {
    if (other == this) return true;
    if (!other || other->Count() != Count()) return false;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const auto* a = static_cast<const Pair*>(At(i));
        const auto* b = static_cast<const Pair*>(other->At(i));
        if (!SameText(a->name, b->name) || !SameText(a->value, b->value)) return false;
    }
    return true;
}
