// quillet-probe: test equipment. Each subcommand answers one question about
// the program's behaviour on standard output, in a fixed form documented in
// tests/tools/README.md, so that behaviour can be checked from a shell.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "probe.h"

namespace probe {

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
