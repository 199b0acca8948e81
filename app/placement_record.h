// cPlacementRecord: where a managed child window stands, as the window
// writes it to the workspace stream and reads it back: its normal
// (restored) rectangle in the coordinates of the main window's child area,
// its show command (1 normal, 2 minimised, 3 maximised), its current
// rectangle in screen coordinates when it is minimised or maximised, and
// the docking flag. All values are 32-bit little-endian.
//
// A versioned record starts with 0x7F7F7F7F and the version and ends with
// the docking flag (32 bytes, 48 with the current rectangle). An older
// record has neither: it starts with the normal rectangle's left.
#pragma once
#include <cstdint>

#include "toolbox/geometry.h"
#include "toolbox/result.h"

class cStream;

inline constexpr std::uint32_t kPlacementMarker = 0x7F7F7F7F;

enum : std::uint32_t {
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
};

struct cPlacementRecord {
    bool versioned = true;  // false for a record without marker and docking flag
    std::uint32_t version = 1;
    cLongRect normal;
    std::uint32_t showCommand = kShowNormal;
    cLongRect current;  // only in the record when minimised or maximised
    std::uint32_t dockingFlag = 0;

    bool HasCurrentRect() const { return showCommand == kShowMinimized || showCommand == kShowMaximized; }
};

// Always the versioned form, version 1; `versioned` and `version` are not
// looked at. -34 or another write failure of the stream.
ResultCode WritePlacementRecord(cStream& stream, const cPlacementRecord& record);

// Reads a record of either form at the stream's position. The docking flag
// is set only by a versioned record: an older one keeps the value the
// record held before. -39 when the stream ends inside the record; the fields
// read up to there are set.
ResultCode ReadPlacementRecord(cStream& stream, cPlacementRecord& record);
