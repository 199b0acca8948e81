// The one link a selection carries: what the link bar shows and what the
// Link command starts from.
#pragma once
#include <cstdint>

class cFlowEngine;
class cLinkRef;

// For a caret (start == end) the typing style's link; for a range the link
// every run of it carries, null when runs differ or one carries none.
const cLinkRef* FindCommonLink(cFlowEngine& engine, std::uint32_t start, std::uint32_t end);
