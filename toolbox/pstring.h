// Length-prefixed strings (a length byte, 0 to 255, then the bytes), C strings
// and the conversions between them, plus the few text scans the engine and
// the list markers share.
//
// Copies made here (NewPStringCopy, NewCStringCopy, CToPStr and PToCStr
// without a destination) are plain heap blocks: free them with FreeCopy.
// No routine writes past the size it is given or stores a length above 255.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

using Str255 = unsigned char[256];

inline constexpr unsigned char kNonBreakingSpace = 0xA0;

inline void FreeCopy(void* copy) { std::free(copy); }

unsigned char* CToPStrInPlace(char* buffer);
unsigned char* CStringToPString(char* buffer);
// Copies at most 255 bytes, and at most size - 1 with a size (0: no limit);
// without a destination, into a new buffer of the needed size (null when
// memory runs out). A null source gives an empty string.
unsigned char* CToPStr(const char* source, unsigned char* destination, std::size_t size);

char* PToCStrInPlace(unsigned char* buffer);
char* PStringToCString(unsigned char* buffer);
// Without a destination, into a new buffer of length + 1 bytes; with a size,
// at most size - 1 bytes. A null source gives an empty C string.
char* PToCStr(const unsigned char* source, char* destination, std::size_t size);

// The framework's string class is std::string at the edges of the core.
void PStrToCString(std::string& destination, const unsigned char* source);
std::string PStringText(const unsigned char* source);

void PStringAssignC(unsigned char* destination, const char* source);
// Length-prefixed texts equal but for ASCII case.
bool PStringEqualNoCase(const unsigned char* a, const unsigned char* b);
void PStringAssignBytes(unsigned char* destination, const void* bytes, std::int32_t count);
void AppendPString(unsigned char* destination, const unsigned char* source);

// A negative count takes the source as length-prefixed. Null for a null
// source, a count of 0, and when memory runs out.
unsigned char* NewPStringCopy(const void* source, std::int32_t count);
// A negative count measures the source up to its NUL. Null for a null source,
// a count of 0, and when memory runs out.
char* NewCStringCopy(const char* source, std::int32_t count);
// The same, but an empty source (a count of 0, or an empty string with -1)
// gives an empty copy: only a null source gives null. For values where
// empty and absent differ (an attribute written as NAME="").
unsigned char* NewPStringCopyKeepingEmpty(const void* source, std::int32_t count);
char* NewCStringCopyKeepingEmpty(const char* source, std::int32_t count);

void NumberToPString(std::int32_t number, unsigned char* destination);

std::int32_t LengthWithoutTrailingBlanks(const unsigned char* bytes, std::int32_t count);

// The word, or the run of blanks (bytes of value 32 or less), that holds the
// byte at offset: returns its length and sets its start and the blank flag.
std::int32_t FindWordBounds(const unsigned char* bytes, std::int32_t count, std::int32_t offset,
                            std::int32_t* start, bool* blank);

constexpr unsigned char NonBreakingSpace() { return kNonBreakingSpace; }
constexpr bool IsNonBreakingSpace(unsigned char byte) { return byte == kNonBreakingSpace; }
