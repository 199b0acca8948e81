// The application's periodic list: the cPeriodical objects called at each
// tick. A walk calls each object listed when it began, in order, except one
// taken off (or deleted) meanwhile; one put on during a walk waits for the
// next tick; a walk never starts inside another.
#pragma once
#include <cstddef>
#include <vector>

#include "views/periodical.h"

class cPeriodicList {
public:
    bool Add(cPeriodical* object);  // false when listed already
    void Remove(cPeriodical* object);
    bool Contains(const cPeriodical* object) const;
    std::size_t Count() const;
    // Calls SpendTime of each; what a call throws ends the walk and passes on.
    void Walk();
    bool Walking() const { return walking_; }

private:
    std::vector<cPeriodical*> items_;  // null: taken off during the walk
    std::vector<cPeriodical*> added_;  // put on during the walk
    bool walking_ = false;
};

cPeriodicList& PeriodicList();
