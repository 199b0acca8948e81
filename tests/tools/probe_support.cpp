// The registry of the probe's subcommands and the helpers they share; a
// library of its own, so that other test tools can use the probe's dumps.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/text_codec.h"
#include "probe.h"

namespace probe {

namespace {
// Collects the probe's subcommands and gives them shared parsing, escaping and file reading.
// Registrar objects in the command files add their entries to one list, which Commands() hands out
// for lookup. The list is a local static, made on first use, because those registrars run during
// static initialization, in no fixed order between files.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace

Registrar::Registrar(std::initializer_list<Command> commands) {
    Registry().insert(Registry().end(), commands.begin(), commands.end());
}

const std::vector<Command>& Commands() { return Registry(); }

// Takes an optional sign, then decimal or 0x digits, with nothing left over: "-0x10" gives -16,
// while "0x" and "12a" fail. The magnitude may reach 4294967295, and *value is written only on
// success.
bool ParseInt(const std::string& text, long long* value) {
    std::string_view s(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size() || v > 0xFFFFFFFFull) return false;
    *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

void PrintCp1252Line(const std::string& text) {
    const std::string utf8 = platform::Utf8FromCp1252(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

// Makes bytes printable on one line: a tab becomes \t and byte 7 becomes \x07. Backslashes are
// doubled so that an escape cannot be confused with the same characters in the text.
std::string Escaped(const char* bytes, std::size_t count) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c == 127) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // Converted last, because the loop tests single Windows-1252 bytes; the escapes are ASCII and
    // pass through unchanged.
    return platform::Utf8FromCp1252(out);
}

int Usage(const char* usage) {
    std::fprintf(stderr, "usage: quillet-probe %s\n", usage);
    // Commands return this as their exit status, apart from the 1 they use for a failed run.
    return 2;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes->assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace probe
