// Handing a saved page to the desktop's browser, as a file URL: never run
// through a shell, so that no name is ever taken for a program to start.
#pragma once
#include <string>

namespace platform {

// The local file (Windows-1252 path) as a file URL to the desktop's
// handler of such URLs; with a prompt hook installed the hook gets the URL
// instead. False when the desktop refused it.
bool OpenFileInBrowser(const std::string& path);

}  // namespace platform
