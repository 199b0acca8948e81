/*
 * Gives an entry's host view the drawing focus, then lets the base service it.
 */
#include "app/app_object_cache.h"

#include "views/periodical.h"

void cAppObjectCache::ServiceObject(Entry* entry) {
    if (entry && entry->object && gFocusHostView)
        if (cFlowView* host = GetHost(entry->object)) gFocusHostView(host);
    cTimedObjectList::ServiceObject(entry);
}
