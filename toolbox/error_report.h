// Showing a result code to the user, and loading string-table texts.
#pragma once
#include <cstdint>

#include "toolbox/result.h"

// The string ids of ReportError's messages are kReportErrorStrings + n.
inline constexpr int kReportErrorStrings = 27010;

// Shows the code in a modal box with the stop icon: nothing for 0 and -128,
// a message of its own for the codes that have one, else the signed number.
void ReportError(ResultCode code);

// Loads string base + offset into a 256-byte length-prefixed buffer; a
// missing entry gives an empty string, a longer text its first 255 bytes.
void LoadStringP(unsigned char* buffer, int base, int offset);

// The text ReportError shows for a code, as a length-prefixed string; false
// (and an empty string) for the codes that show nothing.
bool ReportErrorText(ResultCode code, unsigned char* text);
