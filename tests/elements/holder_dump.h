// Test equipment: makes the attribute holder of a tag by name and lists its
// fields, one "FIELD VALUE" line each ("-" when not given), then its extra
// attributes ("extra NAME=VALUE") and an EMBED's plug-in parameters
// ("param NAME=VALUE"). Used by the holder tests and quillet-probe.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "elements/tag_attrs.h"

// Null for a tag that has no holder of its own. FONT holders get base size 3.
std::unique_ptr<cTagAttrs> MakeHolderForTag(const std::string& tag, cTagCursor* cursor);
std::vector<std::string> DescribeHolder(const cTagAttrs& holder);
// Frees what a holder leaves to its caller (an EMBED's parameter list).
void ReleaseHolderLeftovers(cTagAttrs& holder);
