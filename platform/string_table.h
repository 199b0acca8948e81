// The program's string table, compiled into the binary from
// resources/strings.txt. Texts come out as Windows-1252 bytes.
#pragma once
#include <string>

namespace platform {

// Sets `text` to the entry `id` and returns true, or clears it and returns
// false when the table has no such entry.
bool LookupString(int id, std::string& text);
// The entry `id`, or the fallback when the table has none.
std::string StringOr(int id, const char* fallback);

}  // namespace platform
