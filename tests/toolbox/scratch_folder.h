// A fresh folder under /tmp for a test's files, removed with everything in
// it afterwards, and helpers to make length-prefixed paths in it.
#pragma once
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "toolbox/pstring.h"

class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/quillet-files-XXXXXX";
        if (mkdtemp(name)) path_ = name;
    }
    ~ScratchFolder() {
        if (!path_.empty())
            nftw(path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
                 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file and returns its full name.
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string full = File(name);
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }

private:
    std::string path_;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A length-prefixed copy of a text (at most 255 bytes).
struct PStr {
    explicit PStr(const std::string& text) { PStringAssignBytes(bytes, text.data(), static_cast<std::int32_t>(text.size())); }
    operator unsigned char*() { return bytes; }
    Str255 bytes;
};
