// Links in element tests: a link made from a URL for the call that takes
// it, and a link's URL (null for none) for comparisons.
#pragma once
#include <cstring>

#include "toolbox/link_ref.h"

struct TestLink {
    explicit TestLink(const char* url) {
        if (url) link.SetURL(url, static_cast<std::int32_t>(std::strlen(url)));
    }
    operator const cLinkRef*() const { return &link; }
    cLinkRef link;
};

inline const char* UrlOf(const cLinkRef* link) {
    return link ? link->URL() : nullptr;
}
