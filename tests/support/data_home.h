// Test equipment: a fresh folder for a profile, with $XDG_DATA_HOME pointed
// at its "data" sub-folder for as long as it lives; the folder and all in
// it go at the end, and the old setting comes back.
#pragma once
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

class ScopedDataHome {
public:
    ScopedDataHome() {
        char name[] = "/tmp/quillet-home-XXXXXX";
        if (!mkdtemp(name)) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        dir_ = name;
        if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
        ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    }
    ~ScopedDataHome() {
        old_ ? ::setenv("XDG_DATA_HOME", old_->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        if (dir_.empty()) return;
        // A test may have taken the owner's rights away.
        ::chmod(dir_.c_str(), 0700);
        nftw(dir_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::optional<std::string> old_;
};
