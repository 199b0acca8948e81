/*
 * Keeps the objects to be called at each tick and lets them join or leave from inside those calls.
 * While walking_ is set, Add and Remove leave the length of items_ alone; the end of Walk brings
 * the list up to date.
 */
#include "app/periodic.h"

#include <algorithm>

bool cPeriodicList::Add(cPeriodical* object) {
    if (!object || Contains(object)) return false;
    (walking_ ? added_ : items_).push_back(object);
    return true;
}

void cPeriodicList::Remove(cPeriodical* object) {
    // An object added during this walk is not yet in items_, so it can be erased at once.
    auto it = std::find(added_.begin(), added_.end(), object);
    if (it != added_.end()) added_.erase(it);
    it = std::find(items_.begin(), items_.end(), object);
    if (it == items_.end()) return;
    // A walk holds positions in the list: the slot stays, empty, till it ends.
    if (walking_) *it = nullptr;
    else items_.erase(it);
}

bool cPeriodicList::Contains(const cPeriodical* object) const {
    return object && (std::find(items_.begin(), items_.end(), object) != items_.end() ||
                      std::find(added_.begin(), added_.end(), object) != added_.end());
}

std::size_t cPeriodicList::Count() const {
    return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(),
                                                  [](cPeriodical* p) { return p != nullptr; })) +
           added_.size();
}

void cPeriodicList::Walk() {
    if (walking_) return;
    walking_ = true;
    // A destructor does the tidying so that it also happens when SpendTime throws; otherwise
    // walking_ would stay set and later walks would return at once.
    struct End {
        cPeriodicList& list;
        ~End() {
            list.items_.erase(std::remove(list.items_.begin(), list.items_.end(), nullptr),
                              list.items_.end());
            list.items_.insert(list.items_.end(), list.added_.begin(), list.added_.end());
            list.added_.clear();
            list.walking_ = false;
        }
    } end{*this};
    // Indexes stay valid because items_ neither grows nor shrinks until End runs.
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (cPeriodical* object = items_[i]) object->SpendTime();
}

cPeriodicList& PeriodicList() {
    static cPeriodicList list;
    return list;
}

void cPeriodical::StartIdling() { PeriodicList().Add(this); }

void cPeriodical::StopIdling() { PeriodicList().Remove(this); }
