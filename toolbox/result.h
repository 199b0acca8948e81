// Result codes: how every operation of the core reports failure. A code is a
// 32-bit integer whose low 16 bits carry it; 0 is success. The numbering is
// shared by every layer, and the two private codes keep 0xFFFF in the low
// bits so that callers testing only those bits see them fail too.
//
// The type is an enumeration only so that a dropped result is a build
// error: it still converts to an integer wherever one is compared or
// printed, while an integer becomes a code only through ToResult, so that
// no stray number passes for one.
#pragma once
#include <cstdint>

enum [[nodiscard]] ResultCode : std::int32_t {
    kNoErr = 0,
    kDiskFullErr = -34,          // write failed, disk full
    kIOErr = -36,                // other input/output error
    kEndOfDataErr = -39,         // end of data reached
    kTooManyFilesErr = -42,      // too many files open
    kFileNotFoundErr = -43,      // also: no temporary file
    kParamErr = -50,             // bad parameter
    kPermissionErr = -54,        // permission denied
    kFlavorNotAvailableErr = -102,  // try the next kind
    kMemFullErr = -108,          // out of memory
    kUserCanceledErr = -128,     // cancelled by the user
    kUrlNotLocalErr = -508,      // URL is not a local file
    kCantMakeFlavorErr = -1854,  // a drag flavor cannot be made
    kDragNotAcceptedErr = -1857, // no target took the drag
    kImageDecodeErr = -5623,     // decoder cannot read the file
    kFileTypeNotSupported = 0x1FFFF,
    kFrameHasNoName = 0x2FFFF,
};

// A code from its number (the system's or a stored one).
constexpr ResultCode ToResult(std::int32_t code) { return static_cast<ResultCode>(code); }

// What opening, saving and downloading throw: the code, and whether the
// failure was already shown where it arose. The command's catcher reports
// a code not yet shown, once.
struct cThrownResult {
    ResultCode code = kNoErr;
    bool shown = false;
};

// The test most callers make: a failure is any code with non-zero low bits.
constexpr bool IsFailure(ResultCode code) { return (code & 0xFFFF) != 0; }
