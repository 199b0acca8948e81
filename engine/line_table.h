// PROVISIONAL stand-in until the layout work lands; replaced at merge.
// cLineTable: the engine's broken lines. The engine calls only these steps,
// so that line breaking fills them in without touching the edit paths; here
// they keep no lines and report line 0.
#pragma once
#include <cstdint>

#include "toolbox/result.h"

class cLineTable {
  public:
    explicit cLineTable(std::uint8_t flags = 0) : flags_(flags) {}

    ResultCode RecalcAfterEdit(std::uint32_t /*start*/, std::uint32_t /*oldLength*/,
                               std::uint32_t /*newLength*/, std::int32_t* firstLine,
                               std::int32_t* lastLine) {
        if (firstLine) *firstLine = 0;
        if (lastLine) *lastLine = 0;
        return kNoErr;
    }
    ResultCode RecalcRange(std::uint32_t /*start*/, std::int32_t /*length*/,
                           std::int32_t* firstLine, std::int32_t* lastLine) {
        return RecalcAfterEdit(0, 0, 0, firstLine, lastLine);
    }
    std::int32_t LineOfOffset(std::uint32_t /*offset*/) const { return 0; }
    void Trim() {}

    // Commands that make several edits in a row suspend recalculation.
    std::int32_t Suspension() const { return suspension_; }
    void Suspend() { --suspension_; }
    void Resume() { ++suspension_; }
    std::uint8_t Flags() const { return flags_; }

  private:
    std::uint8_t flags_;
    std::int32_t suspension_ = 0;
};
