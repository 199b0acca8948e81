/*
 * Rewrites URLs between a published site and its local copy by swapping one prefix for the other,
 * and builds the stored list of prefix pairs from what the user typed. Both mapping directions
 * walk the preferences list through ForEachPair in list order, and the first pair that yields a
 * new URL ends the walk, so an early short prefix hides a longer one behind it. The swap is plain
 * text joining, which works because ApplySiteMappings ends both sides in "/".
 */
#include "toolbox/site_mappings.h"

#include <cstring>
#include <string>

#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/preferences.h"
#include "toolbox/url.h"

namespace {

bool LocalFolderIsPosix(const char* local) {
    if (HasPrefixNoCase(local, "file:///")) return !StartsWithDriveLetter(local + 8);
    return IsPosixPath(local);
}

bool StartsWith(const char* text, const char* prefix, bool ignoreCase) {
    if (!ignoreCase) return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
    return HasPrefixNoCase(text, prefix);
}

// The visitor returns true to stop the walk; false, even after a failed allocation, moves on to
// the next pair.
template <typename Visit>
bool ForEachPair(Visit visit) {
    const cAttrList* list = PreferencesOrDefaults().GetSiteMappings();
    if (!list) return false;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        const char* remote = nullptr;
        const char* local = nullptr;
        if (!list->Get(i, &remote, &local)) continue;
        // An empty side would match every URL.
        if (!remote || !remote[0] || !local || !local[0]) continue;
        if (visit(remote, local)) return true;
    }
    return false;
}

}  // namespace

bool MapLocalToRemote(cLinkRef& link, const cLinkRef& source) {
    const char* url = source.URL();
    if (!url) return false;
    return ForEachPair([&](const char* remote, const char* local) {
        if (!StartsWith(url, local, !LocalFolderIsPosix(local))) return false;
        const std::string mapped = std::string(remote) + (url + std::strlen(local));
        return link.SetURL(mapped.data(), static_cast<std::int32_t>(mapped.size())) == kNoErr;
    });
}

bool MapRemoteToLocal(char** urlBlock) {
    if (!*urlBlock) return false;
    return ForEachPair([&](const char* remote, const char* local) {
        if (!HasPrefixNoCase(*urlBlock, remote)) return false;
        const std::string mapped = std::string(local) + (*urlBlock + std::strlen(remote));
        char* block =
            static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(mapped.size() + 1)));
        if (!block) return false;
        std::memcpy(block, mapped.c_str(), mapped.size() + 1);
        // The old block is freed only after its tail has been copied into mapped and the new block
        // exists, so a failure leaves the caller's URL intact.
        FreeSizedBlock(*urlBlock);
        *urlBlock = block;
        return true;
    });
}

ResultCode ApplySiteMappings(const cAttrList& entered, cAttrList* mappings) {
    for (std::int32_t i = 0; i < entered.Count(); ++i) {
        const char* remoteText = nullptr;
        const char* localText = nullptr;
        if (!entered.Get(i, &remoteText, &localText)) continue;
        if (!remoteText || !remoteText[0] || !localText || !localText[0]) continue;
        std::string remote = remoteText, local = localText;
        if (remote.back() != '/') remote += '/';
        if (local.back() != '/') local += '/';
        cLinkRef scratch;
        if (scratch.SetURL(local.data(), static_cast<std::int32_t>(local.size())) != kNoErr)
            return kMemFullErr;
        Str255 path;
        // Starts as true so that only an explicit "local" answer leads to MakeFileURL; otherwise
        // the entered text is kept with its added "/".
        bool notLocal = true;
        if (scratch.GetLocalPath(path, nullptr, nullptr, &notLocal, false) == kNoErr && !notLocal) {
            if (scratch.MakeFileURL(nullptr) != kNoErr) return kMemFullErr;
        }
        if (!scratch.URL()) continue;
        // An error return leaves the pairs already added in mappings.
        if (mappings->Add(remote.c_str(), scratch.URL(), -1, -1) != kNoErr) return kMemFullErr;
    }
    return kNoErr;
}
