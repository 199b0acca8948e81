/*
 * Handles paths as plain byte strings, and takes the syntax from the first byte of the path at
 * hand. MakeCanonicalPath and MakePathAbsolute turn a relative path into a fuller one, against the
 * working folder or a base document, and PathsEqual compares tidied copies of two paths.
 * PathBlockToPStr and PStrToPathBlock convert between length-prefixed strings and NUL-terminated
 * blocks, and also ask whether the file exists. Blocks are made by NewSizedBlock and must go back
 * through FreeSizedBlock.
 */
#include "toolbox/paths.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "toolbox/ascii.h"
#include "toolbox/file_io.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

std::size_t LastSeparator(const std::string& path) {
    const bool posix = IsPosixPath(path.c_str());
    // The test reads i before lowering it, so the loop ends at 0 and no wrapped index is used.
    // "C:\a/b" gives 4, while "/a\b" gives 0, its backslash being part of a name.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsPathSeparator(static_cast<unsigned char>(path[i]), posix)) return i;
    }
    return std::string::npos;
}

std::int32_t LastSeparatorIndex(const unsigned char* bytes, std::int32_t length) {
    const bool posix = length > 0 && bytes[0] == '/';
    for (std::int32_t i = length; i-- > 0;) {
        if (IsPathSeparator(bytes[i], posix)) return i;
    }
    return -1;
}

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    // A folder name that does not fit in 4096 bytes makes getcwd fail, and the caller gets an
    // empty string.
    if (!::getcwd(buffer.data(), buffer.size())) return std::string();
    std::string cwd = file_sys::ProgramName(buffer.data());
    if (cwd.empty() || cwd[0] != '/') return std::string();
    // The root "/" already ends in its separator and must not become "//".
    if (cwd.back() != '/') cwd += '/';
    return cwd;
}

namespace {

struct Component {
    std::size_t start;
    std::size_t length;
};

// Splits at every separator and keeps empty pieces, so n separators give n + 1 components:
// "/a/../b" gives "", "a", ".." and "b". Running i up to length itself closes the last one.
std::vector<Component> SplitComponents(const char* path, std::size_t length, bool posix) {
    std::vector<Component> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= length; ++i) {
        if (i == length || IsPathSeparator(static_cast<unsigned char>(path[i]), posix)) {
            parts.push_back({start, i - start});
            start = i + 1;
        }
    }
    return parts;
}

bool IsNamed(const char* path, const Component& c, const char* name) {
    return c.length == std::strlen(name) && std::memcmp(path + c.start, name, c.length) == 0;
}

}  // namespace

// Works in place and can only shorten the text, so a caller holding it in a std::string must cut
// the size to the new strlen afterwards.
void RemoveDotDotSegments(char* path) {
    if (!path) return;
    const bool posix = IsPosixPath(path);
    bool changed = true;
    while (changed) {
        changed = false;
        const std::size_t length = std::strlen(path);
        const std::vector<Component> parts = SplitComponents(path, length, posix);
        // The last component has no separator after it, so a final ".." stays.
        for (std::size_t i = 2; i + 1 < parts.size(); ++i) {
            if (!IsNamed(path, parts[i], "..")) continue;
            // As i starts at 2, this is component 1 or later: a drive, or the empty piece before a
            // POSIX root, is not removed. In "a/../b" the ".." therefore stays.
            const Component& before = parts[i - 1];
            if (before.length == 0 || IsNamed(path, before, ".") || IsNamed(path, before, ".."))
                continue;
            const std::size_t from = parts[i + 1].start;
            // The count takes in the NUL. In "C:\a\..\b" the 2 bytes at offset 8 move to offset 3,
            // which leaves "C:\b".
            std::memmove(path + before.start, path + from, length - from + 1);
            changed = true;
            // The offsets in parts are stale after the move, so the path is split again.
            // "C:\a\b\..\..\c" takes two such rounds to become "C:\c".
            break;
        }
    }
}

unsigned char FoldFileNameCase(unsigned char c) {
    if (IsAsciiUpper(c)) return ToAsciiLower(c);
    // In Windows-1252 these capitals lie 0x20 below their small letters, as 0xC9 and 0xE9 do; 0xD7
    // is the multiplication sign and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    // The remaining pairs lie at other distances: 0x10 for the first three, 0x60 for 0x9F.
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

bool PathsEqual(const unsigned char* path1, const unsigned char* path2) {
    std::string a = PStringText(path1), b = PStringText(path2);
    RemoveDotDotSegments(a.data());
    RemoveDotDotSegments(b.data());
    // The strings keep their old size when shortened in place, and the leftover bytes would count
    // in the comparison.
    a.resize(std::strlen(a.c_str()));
    b.resize(std::strlen(b.c_str()));
    if (a.size() != b.size()) return false;
    if (IsPosixPath(a.c_str()) || IsPosixPath(b.c_str())) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldFileNameCase(static_cast<unsigned char>(a[i])) !=
            FoldFileNameCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::int32_t ExtractFileName(const char* path, char* buffer, std::int32_t size) {
    const bool posix = IsPosixPath(path);
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (IsPathSeparator(static_cast<unsigned char>(*p), posix) || (!posix && *p == ':'))
            name = p + 1;
    }
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(name));
    if (!buffer) return length + 1;
    if (size <= 0) return 0;
    // One byte is kept for the NUL: "report.txt" with a size of 7 copies 6 bytes, "report".
    const std::int32_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, name, static_cast<std::size_t>(n));
    buffer[n] = 0;
    return 0;
}

namespace {

// "." and "component/.." steps of a full POSIX path, resolved lexically.
std::string TidyPosixPath(const std::string& path) {
    std::vector<std::string> kept;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root has nothing to drop and simply disappears, so "/../a" becomes
            // "/a".
            if (!kept.empty()) kept.pop_back();
        } else if (!part.empty() && part != ".") {
            kept.push_back(part);
        }
        start = end + 1;
    }
    std::string tidy;
    for (const std::string& part : kept) tidy += "/" + part;
    // Empty parts were skipped as well, so doubled and trailing slashes are gone: "/a/./b/../c/"
    // ends as "/a/c".
    return tidy.empty() ? "/" : tidy;
}

}  // namespace

ResultCode MakeCanonicalPath(unsigned char* path) {
    std::string text = PStringText(path);
    if (text.empty()) return kParamErr;
    // A drive letter or leading backslash marks a path as full already. Anything else is joined to
    // the working folder and is a POSIX path from then on.
    if (!IsPosixPath(text.c_str()) && !StartsWithDriveLetter(text.c_str()) && text[0] != '\\') {
        const std::string cwd = WorkingFolder();
        if (cwd.empty()) return kFileNotFoundErr;
        text = cwd + text;
    }
    if (IsPosixPath(text.c_str())) {
        text = TidyPosixPath(text);
    } else {
        RemoveDotDotSegments(text.data());
        text.resize(std::strlen(text.c_str()));
    }
    // The caller's string is written only after this check, so each error leaves it as it was.
    if (text.size() > 255) return kParamErr;
    PStringAssignBytes(path, text.data(), static_cast<std::int32_t>(text.size()));
    return kNoErr;
}

bool StartsWithDriveLetter(const char* text) {
    if (!text) return false;
    while (IsAsciiSpace(static_cast<unsigned char>(*text))) ++text;
    // The letter test comes first, so text[1] is read only when text[0] is not the terminator.
    return IsAsciiAlpha(static_cast<unsigned char>(text[0])) && (text[1] == ':' || text[1] == '|');
}

ResultCode MakePathAbsolute(char** pathBlock, const unsigned char* basePath) {
    const std::string base = PStringText(basePath);
    std::size_t cut = LastSeparator(base);
    // A Windows-style base names its folder by its last "\"; one written with
    // "/" alone still has a folder.
    if (!IsPosixPath(base.c_str())) {
        const std::size_t backslash = base.rfind('\\');
        if (backslash != std::string::npos) cut = backslash;
    }
    const std::string folder = cut == std::string::npos ? std::string() : base.substr(0, cut + 1);
    const char* rest = *pathBlock ? *pathBlock : "";
    // With the base "C:\docs\index.htm", ".\img\a.gif" loses its ".\" and ends as
    // "C:\docs\img\a.gif". A leading ".." is kept as it is.
    if (rest[0] == '.' && (rest[1] == '/' || rest[1] == '\\')) rest += 2;
    if (rest[0] == '/' || rest[0] == '\\') rest += 1;
    const std::size_t restLength = std::strlen(rest);
    const std::size_t total = folder.size() + restLength;
    if (total >= 0x7FFFFFFF) return kMemFullErr;
    char* joined = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(total + 1)));
    if (!joined) return kMemFullErr;
    std::memcpy(joined, folder.data(), folder.size());
    std::memcpy(joined + folder.size(), rest, restLength + 1);
    // rest points into the old block, so that block can go only after the copy.
    FreeSizedBlock(*pathBlock);
    *pathBlock = joined;
    return kNoErr;
}

ResultCode PathBlockToPStr(const char* pathBlock, unsigned char* path) {
    path[0] = 0;
    const std::size_t length = pathBlock ? std::strlen(pathBlock) : 0;
    if (length > 255) return kParamErr;
    PStringAssignBytes(path, pathBlock, static_cast<std::int32_t>(length));
    return FileExists(path, nullptr) == kNoErr ? kNoErr : kFileNotFoundErr;
}

ResultCode PStrToPathBlock(const unsigned char* path, char** pathBlock) {
    *pathBlock = nullptr;
    // A null path is treated like an empty one and yields a block holding just the NUL.
    const std::size_t length = path ? path[0] : 0;
    char* copy = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length + 1)));
    if (!copy) return kMemFullErr;
    if (length) std::memcpy(copy, path + 1, length);
    copy[length] = 0;
    *pathBlock = copy;
    // The caller owns the new block even when the result is kFileNotFoundErr.
    return FileExists(path, nullptr) == kNoErr ? kNoErr : kFileNotFoundErr;
}
