// Replacing a file so that a reader sees either the old bytes or the new ones,
// never a half-written file: the new content goes into a private temporary
// beside the target (mode 0600), reaches the disk, and is renamed over it.
#pragma once
#include <functional>
#include <string>

namespace platform {

// The folder part of a path ("." without one, "/" for a file at the root).
std::string FolderOf(const std::string& path);

// `temp` is the temporary's name pattern, ending in "XXXXXX", in the target's
// folder. `fill` writes the content to the descriptor it is given (it may
// write through a dup of it) and answers false with `reason` set on failure.
// On any failure the temporary is removed, the target is left as it was, and
// `error` (when given) says why.
bool ReplaceFile(const std::string& target, std::string temp,
                 const std::function<bool(int fd, std::string& reason)>& fill,
                 std::string* error = nullptr);

}  // namespace platform
