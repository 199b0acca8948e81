// cAttrList: the ordered (name, value) pairs of attributes a tag carries but
// the program does not interpret, written back unchanged after the known
// ones; also the preferences' site folder mappings. Names may repeat; order
// is kept. The list owns its strings (plain heap copies).
#pragma once
#include <cstdint>

#include "toolbox/dyn_array.h"

class cAttrList : public cDynArray {
public:
    struct Pair {
        char* name;
        char* value;  // null: the attribute was written without a value
    };

    cAttrList();
    ~cAttrList() override;

    // Remove (inherited) takes pairs out without freeing their strings.

    // Replaces the destination's pairs by copies of this list's; the
    // destination's old strings are freed.
    ResultCode CopyTo(cDynArray& destination) const override;
    ResultCode CopyFrom(cAttrList& destination) const;

    // With the copy flag each text is copied (a negative length measures to
    // the NUL; a length of 0 or a null text gives a null entry); without it
    // the list takes the two strings as they are.
    ResultCode Add(const char* name, const char* value, std::int32_t nameLength,
                   std::int32_t valueLength, bool copy = true);
    bool Get(std::int32_t index, const char** name, const char** value) const;
    bool Equals(const cAttrList* other) const;
    // Frees every string and empties the list.
    void Clear();
};

// Whatever can hand over a list of uninterpreted attributes (a tag attribute
// holder does). The receiver takes ownership; the source keeps none.
class cExtraAttrSource {
public:
    virtual ~cExtraAttrSource() = default;
    virtual cAttrList* DetachExtraAttrs() = 0;
};
