// The recent-file list of the File menu: up to eight paths, kept in the
// profile's [Recent File List] as "File1".."File8" and shown in the menu as
// "&1 PATH".. in place of its "Recent File" item (57616).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Profile;

inline constexpr std::uint32_t kFirstRecentFile = 57616;

class RecentFiles {
public:
    explicit RecentFiles(int size = 8) : size_(size) {}
    void Load(const Profile& profile);
    // An empty list writes no section; entries that went are removed.
    void Save(Profile& profile) const;
    // To the top; a path already listed moves there.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& Paths() const { return paths_; }
    std::string MenuText(int index) const;

private:
    int size_;
    std::vector<std::string> paths_;
};

// The list the menus show (not owned); null for none.
void InstallRecentFiles(RecentFiles* list);
RecentFiles* CurrentRecentFiles();

}  // namespace platform
