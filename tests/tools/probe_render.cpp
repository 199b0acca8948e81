// render FILE WIDTH OUT.png: a page laid out at a width and drawn with the
// fixed-metrics test font, optionally with one table selected or in preview.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "elements/table_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "probe.h"
#include "probe_tables.h"
#include "toolbox/region.h"

namespace probe {
namespace {

int Render(const Args& args) {
    const char* usage = "render FILE WIDTH OUT.png [--select T] [--preview]";
    std::int32_t width = 0;
    if (args.size() < 3) return Usage(usage);
    const auto parsed = std::from_chars(args[1].data(), args[1].data() + args[1].size(), width);
    if (parsed.ec != std::errc() || parsed.ptr != args[1].data() + args[1].size() || width < 1 ||
        width > 4000)
        return Usage(usage);
    long long select = -1;
    bool preview = false;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--select" && i + 1 < args.size() && ParseInt(args[i + 1], &select) &&
            select >= 0)
            ++i;
        else if (args[i] == "--preview")
            preview = true;
        else
            return Usage(usage);
    }
    PageSession page;
    if (!page.Read(args[0], width, true)) return 1;
    cFlowEngine& engine = page.Engine();
    SetPreviewMode(preview);
    // Floats are placed with the view: the page's height is known after.
    const cShortRect tall{0, 0, 8000, static_cast<std::int16_t>(width)};
    engine.View()->SetViewRect(tall);
    engine.View()->PlaceInlineElements(0);
    const std::int32_t height = std::max(1, std::min(8000, engine.View()->GetContentHeight()));
    if (!page.Resize(width, height)) return 1;
    const cShortRect view{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    engine.View()->SetViewRect(view);
    if (select >= 0) {
        const std::vector<TableEntry> tables = CollectTables(engine);
        if (select >= static_cast<long long>(tables.size())) return Usage(usage);
        tables[static_cast<std::size_t>(select)].table->SetSelected(true, true, nullptr);
    }
    cTempRgn all(view);
    engine.View()->RedrawRegion(all, true, false, false);
    SetPreviewMode(false);
    if (!page.SavePng(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", args[2].c_str());
        return 1;
    }
    return 0;
}

const Registrar registrar({
    {"render", "render FILE WIDTH OUT.png [--select T] [--preview]",
     "a page drawn at a width with the test font, as a PNG", Render},
});

} // namespace
} // namespace probe
