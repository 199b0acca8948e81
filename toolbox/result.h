// Result codes: how every operation of the core reports failure. A code is a
// 32-bit integer whose low 16 bits carry it; 0 is success. The numbering is
// shared by every layer, and the two private codes keep 0xFFFF in the low
// bits so that callers testing only those bits see them fail too.
#pragma once
#include <cstdint>

using ResultCode = std::int32_t;

inline constexpr ResultCode kNoErr = 0;
inline constexpr ResultCode kDiskFullErr = -34;          // write failed, disk full
inline constexpr ResultCode kIOErr = -36;                // other input/output error
inline constexpr ResultCode kEndOfDataErr = -39;         // end of data reached
inline constexpr ResultCode kTooManyFilesErr = -42;      // too many files open
inline constexpr ResultCode kFileNotFoundErr = -43;      // also: no temporary file
inline constexpr ResultCode kParamErr = -50;             // bad parameter
inline constexpr ResultCode kPermissionErr = -54;        // permission denied
inline constexpr ResultCode kFlavorNotAvailableErr = -102;  // try the next kind
inline constexpr ResultCode kMemFullErr = -108;          // out of memory
inline constexpr ResultCode kUserCanceledErr = -128;     // cancelled by the user
inline constexpr ResultCode kUrlNotLocalErr = -508;      // URL is not a local file
inline constexpr ResultCode kCantMakeFlavorErr = -1854;  // a drag flavor cannot be made
inline constexpr ResultCode kDragNotAcceptedErr = -1857; // no target took the drag
inline constexpr ResultCode kImageDecodeErr = -5623;     // decoder cannot read the file
inline constexpr ResultCode kFileTypeNotSupported = 0x1FFFF;
inline constexpr ResultCode kFrameHasNoName = 0x2FFFF;

// What opening, saving and downloading throw: the code, and whether the
// failure was already shown where it arose. The command's catcher reports
// a code not yet shown, once.
struct cThrownResult {
    ResultCode code = kNoErr;
    bool shown = false;
};

// The test most callers make: a failure is any code with non-zero low bits.
constexpr bool IsFailure(ResultCode code) { return (code & 0xFFFF) != 0; }
