// quillet-probe: test equipment. Each subcommand answers one question about
// the program's behaviour on standard output, in a fixed form documented in
// tests/tools/README.md, so that behaviour can be checked from a shell.
#include <QApplication>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/text_codec.h"
#include "probe.h"
#include "tests/tools/text_escape.h"

namespace probe {

namespace {
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace

Registrar::Registrar(std::initializer_list<Command> commands) {
    Registry().insert(Registry().end(), commands.begin(), commands.end());
}

const std::vector<Command>& Commands() { return Registry(); }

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

std::string Escaped(const char* bytes, std::size_t count) { return textescape::Escape(bytes, count); }

int Usage(const char* usage) {
    std::fprintf(stderr, "usage: quillet-probe %s\n", usage);
    return 2;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes->assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return true;
}

namespace {

int Help(FILE* out) {
    std::fprintf(out, "usage: quillet-probe SUBCOMMAND [ARGS]\n\nsubcommands:\n");
    std::vector<Command> sorted = Commands();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Command& a, const Command& b) { return std::string_view(a.name) < b.name; });
    for (const auto& c : sorted) std::fprintf(out, "  %-40s %s\n", c.usage, c.summary);
    return out == stdout ? 0 : 2;
}

}  // namespace
}  // namespace probe

int main(int argc, char** argv) {
    // Fonts and images need an application; the probe never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (argc < 2) return probe::Help(stderr);
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") return probe::Help(stdout);
    for (const auto& c : probe::Commands()) {
        if (name == c.name) return c.run(probe::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "quillet-probe: unknown subcommand '%s'\n", name.c_str());
    return probe::Help(stderr);
}
