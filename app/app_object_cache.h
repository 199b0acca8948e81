// cAppObjectCache: the application's timed-object list. The host view of
// an entry is found when the entry is serviced (the base's rule, so that a
// view that goes leaves nothing behind); before each step that view gets
// the drawing focus through the views' hook.
#pragma once
#include "engine/timed_object_list.h"

class cAppObjectCache : public cTimedObjectList {
public:
    void ServiceObject(Entry* entry) override;
};
