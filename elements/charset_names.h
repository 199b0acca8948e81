// The charset names a META tag may carry, with their codes. The META holder
// reads them here and the reader and writer share them, so they live below
// both.
#pragma once
#include <cstdint>

inline constexpr std::int32_t kCharsetCount = 17;
inline constexpr std::int32_t kCharsetIso8859_1 = 2;

// The name of a charset code 0 to 16, null for any other code.
const char* CharsetName(std::int32_t code);

// Non-letters at the start (the "=" after "charset") are passed over; the
// rest must begin with one of the names, ignoring case (it may go on after
// the name). -1 when nothing matches.
std::int32_t CharsetCodeFromName(const char* text, std::int32_t length);

// Every charset is shown in the Roman script.
std::int16_t ScriptFromCharset(std::int32_t code);

// What the writer declares in a page's Content-Type META.
void GetDefaultCharsetName(char* out, std::int32_t size);
