// roundtrip IN OUT: reads a page and writes it back through the code that
// saves a page, with fixed preferences, so that what the editor writes can
// be seen (and compared) without its windows.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/flow_engine.h"
#include "html/entities.h"
#include "html/html_writer.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "probe.h"
#include "toolbox/paths.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"

namespace probe {
namespace {

constexpr const char* kUsage = "roundtrip IN OUT [--line-sep 1|2|3] [--gen-time]";

// The "Gen time" stamp follows SOURCE_DATE_EPOCH when it is set, so that
// stamped pages can be compared byte for byte.
std::time_t gFixedTime = 0;
std::time_t FixedClock() { return gFixedTime; }

void UseFixedClockFromEnvironment() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch) return;
    long long seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    const auto parsed = std::from_chars(epoch, end, seconds);
    if (parsed.ec != std::errc() || parsed.ptr != end) return;
    gFixedTime = static_cast<std::time_t>(seconds);
    SetHtmlWriterClock(FixedClock);
}

int Roundtrip(const Args& args) {
    if (args.size() < 2) return Usage(kUsage);
    std::uint8_t lineSep = kLineSepLF;
    bool genTime = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--gen-time") {
            genTime = true;
        } else if (args[i] == "--line-sep" && i + 1 < args.size() &&
                   (args[i + 1] == "1" || args[i + 1] == "2" || args[i + 1] == "3")) {
            lineSep = static_cast<std::uint8_t>(args[++i][0] - '0');
        } else {
            return Usage(kUsage);
        }
    }
    cScopedPreferences prefs;
    prefs.lineSep = lineSep;
    prefs.genTime = genTime ? 1 : 0;
    prefs.genAppName = 0;
    prefs.genAuthor = 0;
    UseFixedClockFromEnvironment();
    LoadEntityTable();

    // Links are written relative to the page's folder: a name given from
    // the working folder is completed to a whole path first, as the
    // program's own opening does.
    const auto whole = [](const std::string& path) {
        return path.empty() || path[0] == '/' ? path : WorkingFolder() + path;
    };
    const std::string inPath = whole(args[0]), outPath = whole(args[1]);
    Str255 in, out;
    PStringAssignBytes(in, inPath.data(), static_cast<std::int32_t>(inPath.size()));
    PStringAssignBytes(out, outPath.data(), static_cast<std::int32_t>(outPath.size()));
    // The page read is never freed: the process ends right after the save,
    // and handing tens of thousands of runs and elements back one by one
    // costs more than the kernel's dropping the whole address space. Kept
    // reachable, it is no leak to the leak checker either.
    static cFlowEngine* keptEngine = nullptr;
    static cLoadedPage* keptPage = nullptr;
    delete keptPage;
    delete keptEngine;
    keptEngine = new cFlowEngine(nullptr, 0, nullptr, kBlockNormal);
    keptPage = new cLoadedPage;
    ResultCode r = LoadHtmlFile(in, *keptEngine, *keptPage);
    if (r == kNoErr)
        r = SaveHtmlPage(out, *keptEngine, keptPage->PageData(), keptPage->BaseLink());
    SetHtmlWriterClock(nullptr);
    FreeEntityTable();
    if (r != kNoErr) {
        std::fprintf(stderr, "%d\n", static_cast<int>(r));
        return 1;
    }
    return 0;
}

const Registrar registrar({
    {"roundtrip", kUsage, "reads a page and writes it back as saving does", Roundtrip, true},
});

} // namespace
} // namespace probe
