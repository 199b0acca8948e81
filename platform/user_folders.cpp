/*
 * Answers where the user's files go from environment variables, with the password database behind
 * some of them, and makes folders there. Both XDG folders take an absolute variable first and
 * otherwise append a suffix to HomeFolder. Nothing is cached, so a changed variable shows in the
 * next call.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string AbsoluteVariableOr(const char* name, const char* underHome) {
    std::string value = Variable(name);
    if (!value.empty() && value[0] == '/') {
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        return value;
    }
    return HomeFolder() + underHome;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string HomeFolder() {
    std::string home = Variable("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // The root becomes an empty string, so that appending "/.config" gives "/.config" and not
    // "//.config".
    return home == "/" ? std::string() : home;
}

std::string ConfigHome() { return AbsoluteVariableOr("XDG_CONFIG_HOME", "/.config"); }

std::string DataHome() { return AbsoluteVariableOr("XDG_DATA_HOME", "/.local/share"); }

std::string LoginName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name && entry->pw_name[0])
        return entry->pw_name;
    return Variable("USER");
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    if (IsFolder(path)) return true;
    // Each level from the top, so that a missing parent is made first.
    for (std::size_t cut = path.find('/', 1);; cut = path.find('/', cut + 1)) {
        const std::string level = path.substr(0, cut);
        // An existing level is passed over: "/a/b" tries "/a", then "/a/b". EEXIST also covers a
        // plain file of that name, hence the IsFolder check at the end.
        if (!level.empty() && ::mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return false;
        if (cut == std::string::npos) break;
    }
    return IsFolder(path);
}

}  // namespace platform
