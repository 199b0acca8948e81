// What the reader's map link-up needs of an element that names a
// client-side map (USEMAP): to be given a map, copied or taken.
#pragma once
#include "toolbox/result.h"

class cImageMap;

class cClientMapUser {
  public:
    virtual ~cClientMapUser() = default;
    // Replaces the element's map; with copy set the map stays the caller's.
    virtual ResultCode SetClientMap(const cImageMap* map, bool copy) = 0;
};
