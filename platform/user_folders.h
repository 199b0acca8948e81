// Where the user's files go and who the user is, as the system tells it.
// Every name here is a file system name (UTF-8), without a final "/".
#pragma once
#include <string>

namespace platform {

// $HOME, else the password database's home folder.
std::string HomeFolder();
// $XDG_CONFIG_HOME, or HOME/.config when it is unset or not absolute.
std::string ConfigHome();
// $XDG_DATA_HOME, or HOME/.local/share when it is unset or not absolute.
std::string DataHome();
// The password database's login name, else $USER; empty when neither.
std::string LoginName();
// Makes the folder and each missing one above it with the mode (less the
// umask). True when the folder exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode);

}  // namespace platform
