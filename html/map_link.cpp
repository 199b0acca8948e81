/*
 * Collects the maps of a page and the images that ask for them under length-prefixed names, then
 * brings the two lists together. Both Add methods store names through the same helper, so both
 * sides are cut alike and can be compared. Joining runs over the maps and, for each one, over all
 * the images. It must come before the maps are deleted, which the map list's destructor does at
 * the latest.
 */
#include "html/map_link.h"

#include <algorithm>
#include <cstring>

#include "elements/client_map_user.h"
#include "elements/image_map.h"
#include "toolbox/text_compare.h"

namespace {
// Byte 0 holds the length, which leaves 63 of the 64 bytes for text: a length of 70 is cut to 63,
// a negative one becomes 0, and then text is not read.
void SetName(unsigned char* name, const char* text, std::int32_t length) {
    const std::int32_t n = std::clamp(length, 0, 63);
    name[0] = static_cast<unsigned char>(n);
    if (n) std::memcpy(name + 1, text, static_cast<std::size_t>(n));
}
} // namespace

cClientMapList::~cClientMapList() { DeleteListObjects(*this); }

ResultCode cClientMapList::Add(cImageMap* map, const char* name, std::int32_t length) {
    cClientMapEntry entry{map, {0}};
    SetName(entry.name, name, length);
    return Insert(-1, &entry, 1) ? kNoErr : kMemFullErr;
}

ResultCode cMapUserList::Add(const char* name, std::int32_t length, cClientMapUser* image) {
    cMapUserEntry entry{{0}, image};
    SetName(entry.name, name, length);
    return Insert(-1, &entry, 1) ? kNoErr : kMemFullErr;
}

ResultCode JoinImagesToClientMap(const cMapUserList& users, const cClientMapEntry& entry) {
    ResultCode first = kNoErr;
    if (!entry.map) return first;
    for (std::int32_t i = 0; i < users.Count(); ++i) {
        const cMapUserEntry& user = users.Entry(i);
        std::int32_t skip = 1;
        while (skip <= user.name[0] && user.name[skip] == '#')
            ++skip;
        // Leading "#" signs do not count. For "#nav" the length byte is 4 and skip stops at 2,
        // which leaves 3 characters to compare with the map's name.
        const std::int32_t length = user.name[0] - (skip - 1);
        if (length != entry.name[0]) continue;
        if (!EqualsIgnoringCase(reinterpret_cast<const char*>(user.name + skip), length,
                                reinterpret_cast<const char*>(entry.name + 1), length))
            continue;
        if (!user.image) continue;
        const ResultCode r = user.image->SetClientMap(entry.map, true);
        if (first == kNoErr) first = r;
    }
    return first;
}

ResultCode JoinImagesToClientMaps(const cClientMapList* maps, const cMapUserList* users) {
    ResultCode first = kNoErr;
    if (!maps || !users || maps->Count() == 0 || users->Count() == 0) return first;
    for (std::int32_t i = 0; i < maps->Count(); ++i) {
        const ResultCode r = JoinImagesToClientMap(*users, maps->Entry(i));
        if (first == kNoErr) first = r;
    }
    return first;
}

void DeleteListObjects(cClientMapList& maps) {
    for (std::int32_t i = 0; i < maps.Count(); ++i) {
        auto* entry = static_cast<cClientMapEntry*>(maps.At(i));
        delete entry->map;
        // Cleared so that the destructor, which calls this again, does not delete the map twice;
        // joining passes over such an entry.
        entry->map = nullptr;
    }
}
