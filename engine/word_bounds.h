// Where words begin and end in a run of Windows-1252 bytes. Word selection
// and whole-word search share these, so that both agree on what a word is.
// Our own table: the locale never changes what counts as a word.
#pragma once
#include <cstdint>

// Bytes up to 32 and ASCII punctuation separate words.
bool IsWordSeparator(const unsigned char* bytes, std::int32_t index);

// The word around index: a run of non-separators, a run of blanks, or one
// other separator. An empty range gives 0, 0.
void FindWordInBytes(const unsigned char* bytes, std::int32_t count, std::int32_t index,
                     std::int32_t* start, std::int32_t* end);
