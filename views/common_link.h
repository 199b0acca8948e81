// The link a selection has as a whole, for the link bar, the Link To
// command's text and the selection attribute cache.
#pragma once
#include <cstdint>

class cFlowEngine;
class cLinkRef;

// A caret's link is the typing style's. A range has a link only when every
// run of it carries one and all are equal; the last run's is returned.
// Null otherwise. The pointer is valid until the engine's text changes.
const cLinkRef* FindCommonLink(cFlowEngine& engine, std::uint32_t start, std::uint32_t end);
