// cTimedObjectList: the elements that need time to pass while a page is
// shown (running applets, playing movies, plug-ins with an idle interval).
// The periodic tick of the application calls Tick, which services every
// object whose interval has elapsed: inside a draw section of the element's
// engine's view, the element takes its idle step.
//
// An entry keeps no host view: the view an entry belongs to is found at
// service time from the element's owner engine, walking out through the
// host elements of nested engines to the outermost engine's view, so that a
// view that goes away leaves nothing dangling here.
#pragma once
#include <cstdint>

#include "toolbox/dyn_array.h"

class cEmbeddedElement;
class cFlowView;

class cTimedObjectList : public cDynArray {
  public:
    struct Entry {
        cEmbeddedElement* object; // null once cleared during a tick
        std::int32_t useCount;
        std::uint32_t interval;    // milliseconds
        std::uint32_t lastService; // millisecond tick count
    };

    cTimedObjectList();
    ~cTimedObjectList() override = default;

    // One more use of a listed object (its interval stays), else a new
    // entry; null when the list cannot grow.
    virtual Entry* Register(cEmbeddedElement* object, std::uint32_t interval);
    // One use less; the entry goes at 0 uses, or always with force (cleared
    // while a tick runs, for the tick to remove).
    virtual void Unregister(cEmbeddedElement* object, bool force);
    virtual void Tick();
    // The view of the outermost engine that holds the object, or null.
    virtual cFlowView* GetHost(const cEmbeddedElement* object) const;
    virtual void ServiceObject(Entry* entry);

    std::int32_t IndexOf(const cEmbeddedElement* object) const;
    Entry& EntryAt(std::int32_t index) { return *static_cast<Entry*>(At(index)); }
    bool IsTicking() const { return ticking_ != 0; }

  private:
    std::uint8_t ticking_ = 0;
};

// The application's list (null when none is installed).
cTimedObjectList* GetTimedObjectList();
void SetTimedObjectList(cTimedObjectList* list);
