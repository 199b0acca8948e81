// Site folder mappings: pairs of a published address and the local folder
// that holds the same files, so that links between local files can be
// written as the addresses they will have on the server, and addresses of
// the site can be opened from the local copy. The list lives in the
// preferences (cCorePreferences::GetSiteMappings); each pair is (remote URL
// prefix, local folder as a "file:" URL), both ending in "/".
#pragma once

#include "toolbox/attr_list.h"
#include "toolbox/link_ref.h"

// When the source URL begins with a pair's local folder (the first such
// pair; a POSIX folder compares case-sensitively, a Windows one ignoring
// case), the link's URL becomes the pair's remote prefix followed by the
// rest of the source URL. True when a pair matched and the URL was set.
bool MapLocalToRemote(cLinkRef& link, const cLinkRef& source);
// The reverse: a URL beginning (ignoring case) with a pair's remote prefix
// gets the pair's local folder in its place; the block is replaced.
bool MapRemoteToLocal(char** urlBlock);
// Builds the list from the pairs the user entered (remote address, local
// folder), in order: each side gets a final "/"; a local folder that exists
// becomes its absolute "file:" URL. A pair with an empty side is skipped.
// -108.
ResultCode ApplySiteMappings(const cAttrList& entered, cAttrList* mappings);
