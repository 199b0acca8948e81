// URL text: scheme codes, splitting a URL into its parts, the PJW hash that
// links are pooled by, and the mapping between local paths and "file:" URLs.
//
// URLs are compared byte for byte everywhere; only scheme names and the
// prefixes tested by HasPrefixNoCase ignore ASCII case.
#pragma once
#include <cstdint>

#include "toolbox/result.h"

// Scheme codes, tested in this order as case-insensitive prefixes of a URL.
inline constexpr std::int32_t kNoScheme = -1;
inline constexpr std::int32_t kHttpScheme = 0;
inline constexpr std::int32_t kFtpScheme = 1;
inline constexpr std::int32_t kGopherScheme = 2;
inline constexpr std::int32_t kNewsScheme = 3;
inline constexpr std::int32_t kMailScheme = 4;  // "mail", so also "mailto"
inline constexpr std::int32_t kFileScheme = 5;

// A prefix test, literally: "gophers:" gives 2 and so would a relative URL
// that happens to begin "http". Ask HasUrlScheme first where it matters.
std::int32_t GetSchemeCode(const char* url);
// "http://", "ftp://", "gopher://", "news://", "mailto:", "file:///";
// empty for other codes. The prefix needs at most 10 bytes.
void GetSchemePrefix(std::int32_t code, char* prefix);
// True when the URL begins with "scheme:" (two or more letters, digits,
// "+", "-" or "." starting with a letter), so that it is not relative. A
// drive letter ("C:") is not a scheme.
bool HasUrlScheme(const char* url);

bool HasPrefixNoCase(const char* text, const char* prefix);

// The PJW hash of the bytes (a negative length measures a C string); 0 for
// an empty string.
std::uint32_t HashPJW(const void* bytes, std::int32_t length);

// One part of a split URL: a pointer into the split copy (NUL-terminated
// there) and its length; a null text means the part is absent.
struct cUrlPart {
    const char* text = nullptr;
    std::int32_t length = 0;
    bool Present() const { return text != nullptr; }
};

struct cUrlParts {
    cUrlPart scheme;
    cUrlPart host;
    cUrlPart rootedPath;    // after the "/" that follows the host, without it
    cUrlPart relativePath;
    cUrlPart fragment;      // between the first "#" and the next one
};

// Splits the URL in place, cutting it with NULs. A leading "URL:" is
// dropped; a one-letter scheme is a drive letter and no scheme.
void SplitURLParts(char* url, cUrlParts* parts);

// "file:///" and the escaped path, then "#" and the fragment when one is
// given (a negative length measures it). A Windows path keeps the program's
// form (C:\Web\My Site.htm gives file:///C|/Web/My%20Site.htm); a POSIX
// path keeps its "/" unescaped and escapes ":" and "\" (/home/u/x y.htm
// gives file:///home/u/x%20y.htm). "%" is always escaped. -108.
ResultCode PathToFileURL(const char* path, const char* fragment, std::int32_t fragmentLength,
                         char** urlBlock);

// The path of a URL's path part, in a new size-prefixed block. A rooted
// path with a drive letter becomes a Windows path ("/" to "\", "|" to ":");
// any other rooted path is POSIX and gets its leading "/" back. A relative
// path gets "./" in front and the syntax of the document it is relative to
// (windowsStyle). "%" and two hexadecimal digits become that byte. -508 for
// an empty text and for an escaped NUL, -108.
ResultCode FileURLToPath(const char* urlPath, char** pathBlock, bool rooted,
                         bool windowsStyle = false);

// The text after the URL's last "/" (the whole URL without one), at most
// 255 bytes, with every "%20" turned back into a blank: the short name of a
// link shown to the user (font set labels, link lists).
void LastUrlComponent(const char* url, unsigned char* component);
