// AppendTextToHandle: grows a size-prefixed block by some bytes and, when
// asked, the preferred line end of the preferences ("Line sep": 1 CR,
// 2 CR LF, 3 LF, anything else CR). The reader keeps its raw head text with
// it; the writer uses the same line-end rule.
#pragma once
#include <cstdint>

#include "toolbox/result.h"

// The preferred line end (read at each call); length 1 or 2.
const char* PreferredLineEnd(std::int32_t* length);

// *block may be null (a new block is made) and may move. -108 when the
// block cannot grow: nothing is appended, or (for the line end alone) the
// bytes are appended without it.
ResultCode AppendTextToHandle(const void* bytes, std::int32_t count, char** block, bool lineEnd);
