// The pure parts of the FTP pipe: the name rules, URLs and listings.
#include <charconv>
#include <string_view>

#include "platform/ftp_pipe.h"

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Changes ASCII letters alone and ignores the locale, so UTF-8 bytes in names pass through as they
// are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Succeeds only if the whole text is one decimal number that fits 64 bits. Empty text, blanks, a
// leading plus, trailing characters and overflow all give the fallback: "12" gives 12, "12x" the
// fallback.
std::int64_t Number(std::string_view text, std::int64_t fallback) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Counts years from March, so that a leap day falls at the end of its year: January and
    // February belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0..399: year -1 gives era -1 and
    // yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: the month term is 0 for March, 31 for April and 61 for May.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves day zero to 1970-01-01. That date has era 4, yoe 369 and doy 306, so doe is
    // 135080, and 4 * 146097 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

// Applies no time zone and no range check; a part that is too large carries over, so second 60 is
// the start of the next minute. 1970-01-02 01:00:00 gives 86400 + 3600 = 90000.
std::int64_t Seconds(std::int64_t y, int mo, int d, int h, int mi, int s) {
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// MLSD's "modify=YYYYMMDDHHMMSS[.sss]".
std::int64_t FactTime(std::string_view v) {
    // A text that is too short or has a non-digit among its first 14 characters gives 0.
    // "20010203040506.123" is read as 2001, 2, 3, 4, 5, 6, and the fraction is ignored.
    if (v.size() < 14) return 0;
    for (int i = 0; i < 14; ++i)
        if (!IsDigit(v[i])) return 0;
    auto n = [&](int at, int len) { return static_cast<int>(Number(v.substr(at, len), 0)); };
    return Seconds(n(0, 4), n(4, 2), n(6, 2), n(8, 2), n(10, 2), n(12, 2));
}

// Returns 1..12, or 0 for any other word, which ParseUnix takes as a sign that the line is not in
// its format.
int MonthOf(std::string_view name) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (EqualNoCase(name, kMonths[i])) return i + 1;
    return 0;
}

// The views point into the given text, which must outlive them. A line may end in LF or CRLF and
// the last may have no ending; blank lines are dropped, so "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool ParseFacts(std::string_view line, FtpEntry& entry) {
    // The first blank ends the facts and the rest is the name, which may itself hold blanks and
    // semicolons: "type=file;size=12; a b.txt" names "a b.txt".
    const std::size_t gap = line.find(' ');
    if (gap == std::string_view::npos) return false;
    std::string_view facts = line.substr(0, gap);
    entry.name = std::string(line.substr(gap + 1));
    std::string type;
    while (!facts.empty()) {
        std::size_t semi = facts.find(';');
        std::string_view fact = facts.substr(0, semi);
        facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
        const std::size_t eq = fact.find('=');
        // A piece without "=" is passed over, as are unknown keys, so a server may send further
        // facts.
        if (eq == std::string_view::npos) continue;
        const std::string_view key = fact.substr(0, eq), value = fact.substr(eq + 1);
        if (EqualNoCase(key, "type")) {
            type.clear();
            for (char c : value) type += Lower(c);
        } else if (EqualNoCase(key, "size")) {
            entry.size = Number(value, -1);
        } else if (EqualNoCase(key, "modify")) {
            entry.time = FactTime(value);
        }
    }
    // These entries stand for the listed folder itself and its parent. Taking them in would make
    // the recursive walks loop.
    if (type == "cdir" || type == "pdir") return false;
    if (type == "dir") entry.kind = kFtpFolderItem;
    else if (type == "file") entry.kind = kFtpFileItem;
    else entry.kind = kFtpLinkItem;  // links and whatever else cannot be entered safely
    return true;
}

// Splits off `count` blank-separated fields; `rest` is what follows them.
bool Fields(std::string_view line, int count, std::vector<std::string_view>& fields, std::string_view& rest) {
    fields.clear();
    std::size_t i = 0;
    for (int f = 0; f < count; ++f) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // Too few fields means the line has another format.
        if (start == i) return false;
        fields.push_back(line.substr(start, i - start));
    }
    // One blank separates the last field from the name; more belong to it.
    if (i < line.size() && line[i] == ' ') ++i;
    rest = line.substr(i);
    return !rest.empty();
}

bool ParseUnix(std::string_view line, FtpEntry& entry) {
    std::vector<std::string_view> f;
    std::string_view rest;
    // Expects mode, links, owner, group, size, month, day and year or time, then the name. These
    // checks come before the first write to entry, so ParseDos gets it untouched after a failure.
    if (!Fields(line, 8, f, rest) || f[0].size() < 10) return false;
    const char type = f[0][0];
    const int month = MonthOf(f[5]);
    const std::int64_t day = Number(f[6], 0);
    if (month == 0 || day == 0) return false;
    entry.size = Number(f[4], -1);
    std::int64_t year = 1970;
    int hour = 0, minute = 0;
    if (f[7].find(':') != std::string_view::npos) {
        hour = static_cast<int>(Number(f[7].substr(0, f[7].find(':')), 0));
        minute = static_cast<int>(Number(f[7].substr(f[7].find(':') + 1), 0));
    } else {
        year = Number(f[7], 1970);
    }
    entry.time = Seconds(year, month, static_cast<int>(day), hour, minute, 0);
    // Whatever is neither folder nor plain file, such as a device, counts as a link, and the
    // download walk skips links.
    entry.kind = type == 'd' ? kFtpFolderItem : type == '-' ? kFtpFileItem : kFtpLinkItem;
    if (type == 'l') {
        // Keeps the link's own name and drops its target: "latest -> v2" becomes "latest".
        const std::size_t arrow = rest.find(" -> ");
        if (arrow != std::string_view::npos) rest = rest.substr(0, arrow);
    }
    entry.name = std::string(rest);
    return true;
}

// "02-03-01  04:05AM       <DIR>          name" or "... 1234 name".
bool ParseDos(std::string_view line, FtpEntry& entry) {
    std::vector<std::string_view> f;
    std::string_view rest;
    if (!Fields(line, 3, f, rest) || f[0].size() < 8 || !IsDigit(f[0][0])) return false;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    entry.name = std::string(rest);
    const int month = static_cast<int>(Number(f[0].substr(0, 2), 0));
    const int day = static_cast<int>(Number(f[0].substr(3, 2), 0));
    // Two-digit years turn at 70: "01" gives 2001, "69" gives 2069 and "70" gives 1970. A
    // four-digit year stays as it is.
    std::int64_t year = Number(f[0].substr(6), 1970);
    if (year < 70) year += 2000;
    else if (year < 100) year += 1900;
    int hour = static_cast<int>(Number(f[1].substr(0, 2), 0));
    const int minute = static_cast<int>(Number(f[1].substr(3, 2), 0));
    // Twelve-hour clock: 04:05PM becomes hour 16, 12PM stays 12, and 12AM becomes 0 on the next
    // line.
    if (f[1].size() >= 7 && Lower(f[1][5]) == 'p' && hour < 12) hour += 12;
    if (f[1].size() >= 7 && Lower(f[1][5]) == 'a' && hour == 12) hour = 0;
    if (month < 1 || month > 12 || day < 1) return false;
    entry.time = Seconds(year, month, day, hour, minute, 0);
    if (EqualNoCase(f[2], "<DIR>")) {
        entry.kind = kFtpFolderItem;
    } else {
        entry.kind = kFtpFileItem;
        entry.size = Number(f[2], -1);
    }
    return true;
}

}  // namespace

// Accepts one path component, used both in server paths and in local ones, hence both kinds of
// slash are refused. Bytes from 0x80 up pass, so UTF-8 names work.
bool IsSafeFtpName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

// An FTP command ends at its line break, so a CR or LF inside a path would cut the command and
// begin another. Slashes are allowed here, and so is an empty path. The byte is read unsigned
// because UTF-8 bytes would otherwise look negative and fail the first test.
bool IsCommandSafe(const std::string& path) {
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Accepts a name or address with an optional port, or an IPv6 address in brackets: "[::1]:2121"
// splits into "::1" and "2121". The host enters the URL unescaped, so the allowed characters leave
// out those that divide a URL.
bool IsValidFtpHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    std::string_view name = host, port;
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) return false;
        for (char c : std::string_view(host).substr(1, close - 1))
            if (!(IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f') || c == ':' || c == '.')) return false;
        std::string_view after = std::string_view(host).substr(close + 1);
        if (!after.empty() && (after.front() != ':' || after.size() < 2)) return false;
        if (!after.empty()) port = after.substr(1);
        name = std::string_view(host).substr(1, close - 1);
        if (name.empty()) return false;
    } else {
        // The first colon starts the port, so an IPv6 address without brackets is refused: its
        // first part is empty, or its port is no number.
        const std::size_t colon = host.find(':');
        if (colon != std::string::npos) {
            name = std::string_view(host).substr(0, colon);
            port = std::string_view(host).substr(colon + 1);
            if (port.empty()) return false;
        }
        if (name.empty()) return false;
        for (char c : name)
            if (!(IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '.' || c == '-' || c == '_'))
                return false;
    }
    if (!port.empty()) {
        const std::int64_t n = Number(port, -1);
        if (n < 1 || n > 65535) return false;
    }
    return true;
}

std::string FtpUrl(const std::string& host, const std::string& path, bool folder) {
    static const char kHex[] = "0123456789ABCDEF";
    // "%2F" first makes the path absolute rather than under the login folder.
    std::string url = "ftp://" + host + "/%2F";
    std::size_t start = path.empty() || path.front() != '/' ? 0 : 1;
    bool first = true;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view component = std::string_view(path).substr(start, end - start);
        if (!component.empty()) {
            if (!first) url += '/';
            first = false;
            for (unsigned char c : component) {
                const bool plain = IsDigit(static_cast<char>(c)) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                   c == '-' || c == '.' || c == '_' || c == '~';
                if (plain) {
                    url += static_cast<char>(c);
                } else {
                    url += '%';
                    url += kHex[c >> 4];
                    url += kHex[c & 15];
                }
            }
        }
        start = end + 1;
    }
    // With the slash at the end libcurl takes the path as a folder, without it as a file to
    // transfer.
    if (folder) url += '/';
    return url;
}

// The caller says which format it asked for: facts for MLSD, otherwise the Unix layout is tried
// first and then the DOS one. Lines that fit none are dropped without an error, and so are the dot
// entries.
std::vector<FtpEntry> ParseFtpListing(const std::string& text, bool facts) {
    std::vector<FtpEntry> entries;
    for (std::string_view line : Lines(text)) {
        FtpEntry entry;
        bool ok = false;
        if (facts) ok = ParseFacts(line, entry);
        else if (line.rfind("total ", 0) == 0) continue;
        else ok = ParseUnix(line, entry) || ParseDos(line, entry);
        if (!ok || entry.name == "." || entry.name == "..") continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace platform
