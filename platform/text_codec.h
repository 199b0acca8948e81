// Conversion between the program's Windows-1252 text and UTF-8, used at the
// edges: Qt strings, the string table, standard output of the test tools.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252;
// they map to the C1 controls of the same value so that nothing is lost.
std::string Utf8FromCp1252(std::string_view cp1252);

// Characters with no Windows-1252 byte become '?'; malformed UTF-8 bytes too.
std::string Cp1252FromUtf8(std::string_view utf8);

// The same, but false (out empty) when a character has no Windows-1252 byte
// or the UTF-8 is malformed: for names, where "?" would name another file.
bool Cp1252FromUtf8Exact(std::string_view utf8, std::string& out);

// The Unicode code point of one Windows-1252 byte.
char32_t UnicodeFromCp1252(unsigned char byte);

}  // namespace platform
