// The client-side map link-up. A MAP may stand anywhere in a page, before or
// after the images that name it, so the reader keeps every map it reads by
// NAME and notes every image with a USEMAP; when the whole text has been
// read, each image gets a copy of the map it names. The maps themselves are
// then deleted: a page keeps its maps only inside its images.
#pragma once
#include <cstdint>

#include "toolbox/dyn_array.h"

class cImageMap;
class cClientMapUser;

struct cClientMapEntry {
    cImageMap* map; // owned by the list
    unsigned char name[64];
};

struct cMapUserEntry {
    unsigned char name[64];
    cClientMapUser* image; // owned by the text it stands in
};

class cClientMapList : public cDynArray {
  public:
    cClientMapList() : cDynArray(sizeof(cClientMapEntry), 4) {}
    ~cClientMapList() override;
    const cClientMapEntry& Entry(std::int32_t i) const {
        return *static_cast<const cClientMapEntry*>(At(i));
    }
    // Takes the map; -108 leaves it the caller's. The name is cut to 63.
    ResultCode Add(cImageMap* map, const char* name, std::int32_t length);
};

class cMapUserList : public cDynArray {
  public:
    cMapUserList() : cDynArray(sizeof(cMapUserEntry), 4) {}
    const cMapUserEntry& Entry(std::int32_t i) const {
        return *static_cast<const cMapUserEntry*>(At(i));
    }
    ResultCode Add(const char* name, std::int32_t length, cClientMapUser* image);
};

// Gives each image that names the map a copy of it. A failed copy leaves
// that image without the map and joining goes on; the first failure is the
// answer, so that the read does not report a page it lost a map of.
ResultCode JoinImagesToClientMap(const cMapUserList& users, const cClientMapEntry& entry);
ResultCode JoinImagesToClientMaps(const cClientMapList* maps, const cMapUserList* users);
// Deletes every map of the list (the entries stay).
void DeleteListObjects(cClientMapList& maps);
