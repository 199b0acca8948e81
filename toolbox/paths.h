// Path strings: comparing, tidying and joining the paths that name files.
//
// Two syntaxes meet here. A path that begins with "/" is a POSIX path: "/"
// is its only separator, ":" and "\" are ordinary bytes of a name, and names
// compare case-sensitively. Any other path keeps the Windows-style rules the
// program's documents carry: "\" and "/" both separate (":" too, after a
// drive letter), and names compare ignoring case.
//
// Nothing here touches the file system except where a function says so;
// canonical paths are made lexically, so symbolic links stay as written.
#pragma once
#include <cstdint>
#include <string>

#include "toolbox/result.h"

constexpr bool IsPosixPath(const char* path) { return path && path[0] == '/'; }

// True for the separators of a path of that syntax.
constexpr bool IsPathSeparator(unsigned char c, bool posix) {
    return c == '/' || (!posix && c == '\\');
}

// Index of the last separator ("/" or "\" in a Windows-style path, only "/"
// in a POSIX one), npos when there is none.
std::size_t LastSeparator(const std::string& path);
// The same on raw bytes: -1 when there is none.
std::int32_t LastSeparatorIndex(const unsigned char* bytes, std::int32_t length);

// The current working folder, Windows-1252, ending in "/"; empty when it
// cannot be had.
std::string WorkingFolder();

// Removes every "component/../" step whose component is a real name (not
// ".", "..", or empty) that is not the path's first component. A ".." that
// cannot be removed is left and the later ones are still looked at.
void RemoveDotDotSegments(char* path);

// Equal after RemoveDotDotSegments: byte for byte when either is a POSIX
// path, else ignoring case.
bool PathsEqual(const unsigned char* path1, const unsigned char* path2);

// The name after the last separator (in a Windows-style path also after the
// last ":"). With a buffer copies it, cut to the size with its NUL, and
// returns 0; without one returns the size it needs (its length plus 1).
std::int32_t ExtractFileName(const char* path, char* buffer, std::int32_t size);

// Replaces a relative path by the full one (against the working folder) and
// removes "." and "component/.." steps, lexically. -50 (path unchanged) when
// the result would not fit in 255 bytes.
ResultCode MakeCanonicalPath(unsigned char* path);

// After leading white space, a letter followed by ":" or "|".
bool StartsWithDriveLetter(const char* text);

// Puts the base document's folder (up to and including its last separator)
// in front of the path in the block, dropping a leading "./" or ".\" of the
// path and one separator it begins with. A base without any separator adds
// nothing. -108 (block unchanged) when memory runs out.
ResultCode MakePathAbsolute(char** pathBlock, const unsigned char* basePath);

// The path of a block as a length-prefixed string. -50 (empty result) when
// it is longer than 255 bytes; -43 when no file of that name exists (the
// path is filled all the same).
ResultCode PathBlockToPStr(const char* pathBlock, unsigned char* path);
// A new NUL-terminated copy in a size-prefixed block; -108, or -43 when no
// file of that name exists (the copy is still returned).
ResultCode PStrToPathBlock(const unsigned char* path, char** pathBlock);

// Windows-1252 case folding of one byte, as the platform's case-insensitive
// file names compare.
unsigned char FoldFileNameCase(unsigned char c);
