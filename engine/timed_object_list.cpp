/*
 * Gives listed page elements their idle steps from a periodic tick. Register and Unregister count
 * the uses of an element, and Tick walks the entries and passes those that are due to
 * ServiceObject, which wraps the element's Idle in a draw section of its own engine's view. Since
 * Idle may call back into the list, Unregister only clears an entry during a tick, and Tick takes
 * it out.
 */
#include "engine/timed_object_list.h"

#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"

namespace {
cTimedObjectList* gTimedObjects = nullptr;
} // namespace

cTimedObjectList* GetTimedObjectList() {
    return gTimedObjects;
}
void SetTimedObjectList(cTimedObjectList* list) {
    gTimedObjects = list;
}

cTimedObjectList::cTimedObjectList() : cDynArray(sizeof(Entry), 0) {}

std::int32_t cTimedObjectList::IndexOf(const cEmbeddedElement* object) const {
    // Cleared entries hold a null object during a tick; a null lookup must not match them.
    if (!object) return -1;
    for (std::int32_t i = 0; i < Count(); ++i)
        if (static_cast<const Entry*>(At(i))->object == object) return i;
    return -1;
}

cTimedObjectList::Entry* cTimedObjectList::Register(cEmbeddedElement* object,
                                                    std::uint32_t interval) {
    if (const std::int32_t i = IndexOf(object); i >= 0) {
        ++EntryAt(i).useCount;
        return &EntryAt(i);
    }
    // Starting from now makes the first service wait a full interval.
    const Entry entry{object, 1, interval, NowMilliseconds()};
    return static_cast<Entry*>(Insert(-1, &entry, 1));
}

void cTimedObjectList::Unregister(cEmbeddedElement* object, bool force) {
    const std::int32_t i = IndexOf(object);
    if (i < 0) return;
    Entry& entry = EntryAt(i);
    if (--entry.useCount > 0 && !force) return;
    if (ticking_)
        entry.object = nullptr;
    else
        Remove(i, 1);
}

cFlowView* cTimedObjectList::GetHost(const cEmbeddedElement* object) const {
    cFlowEngine* engine = object ? object->GetOwner() : nullptr;
    // Nested engines are bounded by the page's nesting; the guard only stops
    // a broken chain from looping.
    for (int depth = 0; engine && depth < 256; ++depth) {
        cEmbeddedElement* host = engine->HostElement();
        if (!host || !host->GetOwner()) return engine->View();
        engine = host->GetOwner();
    }
    return nullptr;
}

void cTimedObjectList::ServiceObject(Entry* entry) {
    cEmbeddedElement* element = entry->object;
    cFlowEngine* engine = element ? element->GetOwner() : nullptr;
    if (!engine || !engine->View()) return;
    cFlowView* view = engine->View();
    cDrawSection section;
    view->BeginDraw(&section);
    // Idle may move the list's storage, so entry is not used after this call.
    element->Idle();
    view->EndDraw(&section);
}

void cTimedObjectList::Tick() {
    if (Count() == 0 || ticking_) return;
    ticking_ = 1;
    // Entries added past this count wait for the next tick.
    std::int32_t end = Count();
    for (std::int32_t i = 0; i < end && i < Count();) {
        if (!EntryAt(i).object) {
            Remove(i, 1);
            --end;
            continue;
        }
        const std::uint32_t now = NowMilliseconds();
        // Unsigned subtraction survives the counter wrapping: lastService 0xFFFFFFFB and now 5
        // give 10 milliseconds elapsed.
        if (now - EntryAt(i).lastService >= EntryAt(i).interval) {
            // The service may register or unregister: the storage may move.
            ServiceObject(&EntryAt(i));
            if (i >= Count()) break;
            // Stamped after the service, so the next interval counts from its end; an element with
            // no view is stamped too.
            EntryAt(i).lastService = NowMilliseconds();
            if (!EntryAt(i).object) {
                // It unregistered itself: it goes in this tick.
                Remove(i, 1);
                --end;
                continue;
            }
        }
        ++i;
    }
    // Entries cleared behind the walk go too.
    for (std::int32_t i = Count() - 1; i >= 0; --i)
        if (!EntryAt(i).object) Remove(i, 1);
    ticking_ = 0;
}
