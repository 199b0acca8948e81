/*
 * Keeps a list of paths, latest first, and moves it to and from numbered profile keys. Positions
 * count from zero while key names and menu numbers count from one. Save changes only the profile
 * object; writing it to disk is left to the caller.
 */
#include "platform/recent_files.h"

#include <algorithm>

#include "platform/profile.h"

namespace platform {
namespace {

constexpr char kSection[] = "Recent File List";
RecentFiles* gList = nullptr;

std::string KeyOf(int index) { return "File" + std::to_string(index + 1); }

}  // namespace

void RecentFiles::Load(const Profile& profile) {
    paths_.clear();
    for (int i = 0; i < size_; ++i) {
        const std::string path = profile.GetString(kSection, KeyOf(i), "");
        // Gaps close up: with only File1 and File3 set, their paths land at 0 and 1, and the next
        // Save writes File2 and deletes File3.
        if (!path.empty()) paths_.push_back(path);
    }
}

void RecentFiles::Save(Profile& profile) const {
    for (int i = 0; i < size_; ++i) {
        if (i < static_cast<int>(paths_.size()))
            profile.WriteString(kSection, KeyOf(i), paths_[static_cast<std::size_t>(i)]);
        else if (!profile.GetString(kSection, KeyOf(i), "").empty())
            profile.DeleteKey(kSection, KeyOf(i));
    }
}

void RecentFiles::Add(const std::string& path) {
    // Erasing first keeps the path from being listed twice; the comparison is exact, so case
    // matters.
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
    paths_.insert(paths_.begin(), path);
    if (static_cast<int>(paths_.size()) > size_) paths_.resize(static_cast<std::size_t>(size_));
}

void RecentFiles::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(paths_.size())) paths_.erase(paths_.begin() + index);
}

std::string RecentFiles::MenuText(int index) const {
    if (index < 0 || index >= static_cast<int>(paths_.size())) return {};
    return "&" + std::to_string(index + 1) + " " + paths_[static_cast<std::size_t>(index)];
}

void InstallRecentFiles(RecentFiles* list) { gList = list; }
RecentFiles* CurrentRecentFiles() { return gList; }

}  // namespace platform
