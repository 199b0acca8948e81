// Case-insensitive comparison of byte texts with our own ASCII tables, so
// that the locale never changes which names match.
#pragma once
#include <cstddef>
#include <cstdint>

// Compares at most n bytes ignoring ASCII case; stops early at a NUL in
// either text. 0 when equal, else the difference of the two lower-cased bytes
// where they differ. n = 0 gives 0.
int StrNCaseCmp(const char* a, const char* b, std::size_t n);

// True when the two texts have the same length and are equal ignoring case.
bool EqualsIgnoringCase(const char* a, std::int32_t aLength, const char* b, std::int32_t bLength);
