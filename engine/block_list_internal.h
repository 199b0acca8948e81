// Helpers shared by the files of the paragraph tree (block_list.cpp,
// block_format.cpp, block_builder.cpp, paragraph_tree.cpp); not for use
// outside them.
#pragma once
#include <cstdint>

#include "engine/paragraph_tree.h"

class cAttrList;

namespace paragraph_blocks {

cBlockList* NewList(std::int8_t kind);
// A duplicate of the attributes, or null; *ok is false when memory ran out.
cAttrList* DuplicateAttrs(const cAttrList* attrs, bool* ok);
void FreeEntryParts(cBlockEntry& e);
void MergeDeep(cBlockList& list);

} // namespace paragraph_blocks
