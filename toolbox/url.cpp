/*
 * Works on URL text without any network or file access: it recognises schemes, cuts a URL into
 * parts, hashes it and converts between paths and "file:" URLs. SplitURLParts writes into the
 * caller's buffer and returns pointers into it, so that buffer must outlive the parts. The two
 * path conversions build a string first and hand back a new block that the caller owns. They
 * mirror each other: what PathToFileURL escapes or swaps, FileURLToPath turns back.
 */
#include "toolbox/url.h"

#include <cstring>
#include <string>

#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"

namespace {

struct SchemeRow {
    const char* test;
    const char* prefix;
};

// The row index is the scheme code, so the order must match the constants in the header and a new
// row needs the loop limits of 6 raised.
constexpr SchemeRow kSchemes[] = {
    {"http", "http://"},    {"ftp", "ftp://"},    {"gopher", "gopher://"},
    {"news", "news://"},    {"mail", "mailto:"},  {"file", "file:///"},
};

char* NewBlockFrom(const std::string& text) {
    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(text.size() + 1)));
    if (block) std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

// Expects a hexadecimal digit, which the caller has checked; "a" and "A" both give 10.
int HexValue(unsigned char c) {
    if (IsAsciiDigit(c)) return c - '0';
    return ToAsciiLower(c) - 'a' + 10;
}

}  // namespace

bool HasPrefixNoCase(const char* text, const char* prefix) {
    if (!text || !prefix) return false;
    // A text shorter than the prefix stops at its own NUL, which differs from the prefix byte, so
    // nothing past its end is read. An empty prefix matches.
    for (; *prefix; ++text, ++prefix) {
        if (ToAsciiLower(static_cast<unsigned char>(*text)) !=
            ToAsciiLower(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

std::int32_t GetSchemeCode(const char* url) {
    if (!url) return kNoScheme;
    for (std::int32_t code = 0; code < 6; ++code) {
        if (HasPrefixNoCase(url, kSchemes[code].test)) return code;
    }
    return kNoScheme;
}

void GetSchemePrefix(std::int32_t code, char* prefix) {
    prefix[0] = 0;
    if (code >= 0 && code < 6) std::strcpy(prefix, kSchemes[code].prefix);
}

bool HasUrlScheme(const char* url) {
    if (!url || !IsAsciiAlpha(static_cast<unsigned char>(url[0]))) return false;
    std::size_t i = 1;
    while (IsAsciiAlnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' ||
           url[i] == '.')
        ++i;
    return url[i] == ':' && i >= 2;
}

std::uint32_t HashPJW(const void* bytes, std::int32_t length) {
    if (!bytes) return 0;
    const auto* p = static_cast<const unsigned char*>(bytes);
    const std::size_t n = length < 0 ? std::strlen(static_cast<const char*>(bytes))
                                     : static_cast<std::size_t>(length);
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Each byte shifts the hash by 4 bits. Once the top 4 bits are in use they are folded into
        // bits 4 to 7 and cleared, so the result stays below 0x10000000. "ab" gives 0x61, then
        // 0x610 + 0x62 = 0x672.
        h = (h << 4) + p[i];
        const std::uint32_t g = h & 0xF0000000u;
        if (g) h = (h ^ (g >> 24)) & ~g;
    }
    return h;
}

void SplitURLParts(char* url, cUrlParts* parts) {
    *parts = cUrlParts{};
    if (!url) return;
    char* rest = url;
    for (char* q = rest;; ++q) {
        const char c = *q;
        // A colon after the first "/" or "#" belongs to the path or fragment and cannot end a
        // scheme.
        if (c == 0 || c == '/' || c == '#') break;
        if (c != ':') continue;
        const std::size_t length = static_cast<std::size_t>(q - rest);
        if (length >= 3 && HasPrefixNoCase(rest, "URL")) {
            rest = q + 1;
            continue;
        }
        // A one-letter scheme is a drive letter; an empty one is no scheme.
        if (length >= 2) {
            *q = 0;
            parts->scheme.text = rest;
            rest = q + 1;
        }
        break;
    }
    // Runs backwards and cuts at every "#", so the last assignment is the first "#" and the
    // fragment ends before the second one.
    for (char* q = rest + std::strlen(rest); q-- > rest;) {
        if (*q == '#') {
            *q = 0;
            parts->fragment.text = q + 1;
        }
    }
    if (rest[0] == '/' && rest[1] == '/') {
        char* host = rest + 2;
        char* slash = std::strchr(host, '/');
        if (slash) {
            *slash = 0;
            parts->rootedPath.text = slash + 1;
        }
        if (host[0]) parts->host.text = host;
    } else if (rest[0] == '/') {
        parts->rootedPath.text = rest + 1;
    } else if (rest[0]) {
        parts->relativePath.text = rest;
    }
    // Measured last, because the cuts above decide where each part ends.
    for (cUrlPart* part : {&parts->scheme, &parts->host, &parts->rootedPath,
                           &parts->relativePath, &parts->fragment}) {
        if (part->text) part->length = static_cast<std::int32_t>(std::strlen(part->text));
    }
}

ResultCode PathToFileURL(const char* path, const char* fragment, std::int32_t fragmentLength,
                         char** urlBlock) {
    *urlBlock = nullptr;
    static const char kHex[] = "0123456789ABCDEF";
    const bool posix = IsPosixPath(path);
    std::string url = "file:///";
    const char* p = path ? path : "";
    if (posix) ++p;  // the path's own root is the URL's third "/"
    for (; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // A control byte kept raw would end the URL inside a URI list.
        bool escape = c >= 0x7F || c < 0x20 || c == '%' ||
                      std::strchr(" \"#<=>?[]^`{|}~", c) != nullptr;
        // The path separator of the other system is an ordinary name character here, so it is
        // escaped. In a Windows path "/" is escaped while "\" becomes "/", and the drive's ":"
        // becomes "|"; a real "|" was marked for escaping above, so the two stay distinct.
        if (posix) {
            escape = escape || c == ':' || c == '\\';
        } else {
            escape = escape || c == '/';
            if (c == ':') {
                url += '|';
                continue;
            }
            if (c == '\\') {
                url += '/';
                continue;
            }
        }
        if (escape) {
            url += '%';
            // The high half comes first: a blank, 0x20, becomes "%20".
            url += kHex[c >> 4];
            url += kHex[c & 15];
        } else {
            url += static_cast<char>(c);
        }
    }
    // The fragment is appended as given, without escaping.
    if (fragment && fragmentLength != 0) {
        url += '#';
        if (fragmentLength < 0) url += fragment;
        else url.append(fragment, static_cast<std::size_t>(fragmentLength));
    }
    *urlBlock = NewBlockFrom(url);
    return *urlBlock ? kNoErr : kMemFullErr;
}

ResultCode FileURLToPath(const char* urlPath, char** pathBlock, bool rooted, bool windowsStyle) {
    *pathBlock = nullptr;
    if (!urlPath || !urlPath[0]) return kUrlNotLocalErr;
    // A rooted path decides by its own drive letter and ignores windowsStyle. "C|/Web/a%20b.htm"
    // becomes "C:\Web\a b.htm", while "home/u" becomes "/home/u".
    bool windows = rooted ? StartsWithDriveLetter(urlPath) : windowsStyle;
    std::string path;
    if (!rooted) path = "./";
    else if (!windows) path = "/";
    for (const char* p = urlPath; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Tested before the separators, so that an escaped "/" or "|" stays that character in a
        // Windows path. A "%" without two hexadecimal digits is copied as it is.
        if (c == '%' && IsAsciiHexDigit(static_cast<unsigned char>(p[1])) &&
            IsAsciiHexDigit(static_cast<unsigned char>(p[2]))) {
            const int byte = HexValue(static_cast<unsigned char>(p[1])) * 16 +
                             HexValue(static_cast<unsigned char>(p[2]));
            // An escaped NUL would cut the name and open another file.
            if (byte == 0) return kUrlNotLocalErr;
            path += static_cast<char>(byte);
            p += 2;
        } else if (windows && c == '/') {
            path += '\\';
        } else if (windows && c == '|') {
            path += ':';
        } else {
            path += static_cast<char>(c);
        }
    }
    *pathBlock = NewBlockFrom(path);
    return *pathBlock ? kNoErr : kMemFullErr;
}

// The result is a length-prefixed string, so component needs room for 256 bytes. "a/my%20page.htm"
// gives length 11 and "my page.htm"; a URL ending in "/" gives an empty one. Other escapes are
// left as they are.
void LastUrlComponent(const char* url, unsigned char* component) {
    component[0] = 0;
    if (!url) return;
    const char* last = std::strrchr(url, '/');
    const char* p = last ? last + 1 : url;
    std::int32_t n = 0;
    // The limit counts bytes written, so a "%20" uses up one of the 255, not three.
    while (*p && n < 255) {
        if (p[0] == '%' && p[1] == '2' && p[2] == '0') {
            component[++n] = ' ';
            p += 3;
        } else {
            component[++n] = static_cast<unsigned char>(*p++);
        }
    }
    component[0] = static_cast<unsigned char>(n);
}
