// Links in element tests: a link made from a URL for the call that takes
// it, and a link's URL (null for none) for comparisons.
#pragma once
#include <cstring>

#include "toolbox/link_ref.h"

struct TestLink {
    explicit TestLink(const char* url) {
        // Also made while allocations are made to fail.
        if (url) static_cast<void>(link.SetURL(url, static_cast<std::int32_t>(std::strlen(url))));
    }
    operator const cLinkRef*() const { return &link; }
    cLinkRef link;
};

inline const char* UrlOf(const cLinkRef* link) {
    return link ? link->URL() : nullptr;
}
