/*
 * Joins and splits paths as plain text, without asking the file system.
 */
#include "sites/ftp_paths.h"

std::string CloneInetPath(const std::string& folder) {
    // An empty folder becomes "/".
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + "/";
}

std::size_t GetNameOffset(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}
