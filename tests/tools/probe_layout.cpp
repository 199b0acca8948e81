// quillet-probe layout FILE WIDTH: the line table of a page at a wrap width,
// measured with the fixed-metrics test font so that the figures are the same
// on every machine.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "elements/frame_set.h"
#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/surface.h"
#include "probe.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "tests/support/test_fonts.h"

namespace probe {
namespace {

// Lays out one page and prints a row for each resulting line. Layout checks its two arguments,
// reads the file, starts graphics with a test font set and a 400 by 200 memory surface, then
// parses the page into a flow engine and recalculates its lines at the given width. The font table
// and the current port are globals that point at locals of this function, so they are set before
// parsing and cleared before it returns. A page the parser refuses prints its result number and
// still ends with status 0.
int Layout(const Args& args) {
    if (args.size() != 2) return Usage("layout FILE WIDTH");
    std::int32_t width = 0;
    const std::string& w = args[1];
    const auto parsed = std::from_chars(w.data(), w.data() + w.size(), width);
    // The end pointer must reach the end of the argument: "300px" parses as 300 but stops at the p
    // and is refused. A number too large for 32 bits sets ec.
    if (parsed.ec != std::errc() || parsed.ptr != w.data() + w.size() || width < 1)
        return Usage("layout FILE WIDTH");
    std::string bytes;
    if (!ReadWholeFile(args[0], &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
        return 1;
    }
    if (!InitGraphics()) {
        std::fprintf(stderr, "no graphics\n");
        return 1;
    }
    platform::ScopedTestFonts testFonts;
    cFontSetTable fontSets;
    static_cast<void>(fontSets.Add(new cFontSet(kDefaultFaceId)));
    gFontSetTable = &fontSets;
    auto surface = platform::MemorySurface::Create(400, 200);
    platform::DeviceContext dc(surface.get());
    cPort port;
    port.AttachDC(&dc, 400, 200);
    port.Lock();
    gCurrentPort = &port;

    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(bytes.size())));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    Str255 path;
    PStringAssignBytes(path, args[0].data(), static_cast<std::int32_t>(args[0].size()));
    LoadEntityTable();
    int status = 0;
    {
        // The inner scope destroys the engine before the block is freed and while the port and the
        // font table are still set.
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cHtmlReader* reader = nullptr;
        cFrameSetGrid* grid = nullptr;
        char* head = nullptr;
        cFlowEngine* formStore = nullptr;
        std::uint32_t formOffset = 0;
        // The block goes in by address, so the FreeSizedBlock below frees whichever pointer the
        // parser leaves there.
        const ResultCode result =
            ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset);
        if (result != kNoErr) {
            std::printf("result %d\n", result);
        } else {
            cLineTable& lines = engine.Lines();
            // The limits must be in place before RecalcAll, or the rows below would not reflect
            // WIDTH.
            lines.Metrics().SetLimits(0, width);
            lines.SetWrap(false);
            static_cast<void>(lines.RecalcAll());
            std::printf("lines %d\n", lines.LineCount());
            for (std::int32_t i = 0; i < lines.LineCount(); ++i) {
                std::uint32_t length = 0;
                const std::uint32_t start = lines.GetLineBounds(i, &length);
                cLineMetrics metrics;
                lines.Metrics().GetLineMetrics(i, &metrics);
                // The second offset is exclusive: a line that starts at 10 with length 25 prints
                // "10 35".
                std::printf("line %d %u %u width %d height %d ascent %d flags 0x%02x\n", i, start,
                            start + length, lines.Line(i).width, metrics.height, metrics.ascent,
                            lines.Line(i).Flags());
            }
        }
        if (head) FreeSizedBlock(head);
        delete grid;
        delete reader;
    }
    FreeSizedBlock(block);
    gCurrentPort = nullptr;
    port.Unlock();
    gFontSetTable = nullptr;
    TermGraphics();
    return status;
}

const Registrar registrar({
    {"layout", "layout FILE WIDTH", "reads a page and prints its line table at a wrap width",
     Layout},
});

} // namespace
} // namespace probe
