// Path helpers of the FTP window: remote and local paths are joined with
// one "/" between a folder and a name.
#pragma once
#include <cstddef>
#include <string>

// The folder with "/" appended, unless it ends in one already.
std::string CloneInetPath(const std::string& folder);
// Where the last component of a path begins (after the last "/" or "\").
std::size_t GetNameOffset(const std::string& path);
