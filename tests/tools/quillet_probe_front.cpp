// quillet-probe as it is called: answers the subcommands that need no
// toolkit itself, without loading the toolkit's libraries (their binding
// costs more than a small page's whole round trip), and hands every other
// call, help and usage errors included, to the probe with the toolkit.
#include <string_view>

#include "probe.h"
#include "tests/tools/toolkit_handover.h"

int main(int argc, char** argv) {
    probe::RememberCommandLine(argv);
    if (argc >= 2) {
        const std::string_view name = argv[1];
        for (const auto& c : probe::Commands())
            if (name == c.name) return c.run(probe::Args(argv + 2, argv + argc));
    }
    probe::RunWithToolkit();
}
