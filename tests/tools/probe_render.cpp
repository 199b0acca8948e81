// render FILE WIDTH OUT.png [--select T] [--preview]: a page laid out at a
// width and drawn with the fixed-metrics test font into a PNG as tall as its
// content, optionally with one table selected or in preview. ProbePage, the
// page the other drawing probes share, lives here too.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "elements/applet_element.h"
#include "elements/element_walker.h"
#include "elements/frame_set.h"
#include "elements/table_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_table.h"
#include "engine/timed_object_list.h"
#include "html/applet_page.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "probe.h"
#include "probe_page.h"
#include "probe_tables.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

namespace probe {

// Turns an HTML file into pixels in memory. ProbePage builds a font set, a surface, a port and an
// engine in that order, parses the file into the engine and breaks its lines; Draw() then redraws
// the whole view. Render() does its work on a PageSession instead: it measures the page in a tall
// view, resizes the surface to the height found, redraws and saves the PNG. Both publish their
// fonts and port through gFontSetTable and gCurrentPort, so the two kinds of page must not be
// alive together.
ProbePage::ProbePage(const std::string& file, std::int32_t width, std::int32_t height)
    : width_(width), height_(height) {
    // Without the default font set nothing can be measured: the page is not made.
    if (fontSets_.Add(new cFontSet(kDefaultFaceId)) != kNoErr) return;
    gFontSetTable = &fontSets_;
    std::string bytes;
    readable_ = ReadWholeFile(file, &bytes);
    surface_ = platform::MemorySurface::Create(width, height);
    // Past this return the port and engine exist. A page that stops here has neither:
    // ContentHeight() answers 0 for it, and Draw() must not be called.
    if (!surface_ || !readable_) return;
    dc_ = std::make_unique<platform::DeviceContext>(surface_.get());
    port_ = std::make_unique<cPort>(surface_.get());
    port_->AttachDC(dc_.get(), width, height);
    port_->Lock();
    gCurrentPort = port_.get();
    engine_ = std::make_unique<cFlowEngine>(port_.get(), 0, nullptr, kBlockNormal);
    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(bytes.size())));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    Str255 path;
    PStringAssignBytes(path, file.data(), static_cast<std::int32_t>(file.size()));
    LoadEntityTable();
    cFrameSetGrid* grid = nullptr;
    char* head = nullptr;
    cFlowEngine* formStore = nullptr;
    std::uint32_t formOffset = 0;
    result_ = ParseHtml(&block, path, *engine_, &reader_, &grid, &head, &formStore, &formOffset);
    // The parser was given the address of the block pointer, so the block is freed through
    // whatever that pointer holds now. The head text and the frame grid are handed to the caller
    // too and dropped here, while the reader is kept for the destructor.
    FreeSizedBlock(block);
    if (head) FreeSizedBlock(head);
    delete grid;
    cLineTable& lines = engine_->Lines();
    lines.Metrics().SetLimits(0, width);
    lines.SetWrap(false);
    static_cast<void>(lines.RecalcAll());
    // cShortRect takes top, left, bottom, right in 16 bits: height comes before width, and neither
    // may pass 32767.
    engine_->View()->SetViewRect(
        cShortRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)});
}

ProbePage::~ProbePage() {
    // The engine holds a bare pointer to the port, so it goes while the port is still there. After
    // an early return in the constructor port_ is null, hence the test below.
    engine_.reset();
    delete reader_;
    if (port_) port_->Unlock();
    gCurrentPort = nullptr;
    gFontSetTable = nullptr;
}

std::int32_t ProbePage::ContentHeight() const { return engine_ ? engine_->View()->GetContentHeight() : 0; }

void ProbePage::Draw() {
    cTempRgn all(cShortRect{0, 0, static_cast<std::int16_t>(height_), static_cast<std::int16_t>(width_)});
    engine_->View()->RedrawRegion(all, true, false, false);
}

namespace {

int Render(const Args& args) {
    const char* usage = "render FILE WIDTH OUT.png [--select T] [--preview]";
    std::int32_t width = 0;
    if (args.size() < 3) return Usage(usage);
    const auto parsed = std::from_chars(args[1].data(), args[1].data() + args[1].size(), width);
    // The whole argument has to be a number: "800px" stops at the "p" and is refused, as are 0 and
    // 4001.
    if (parsed.ec != std::errc() || parsed.ptr != args[1].data() + args[1].size() || width < 1 ||
        width > 4000)
        return Usage(usage);
    long long select = -1;
    bool preview = false;
    for (std::size_t i = 3; i < args.size(); ++i) {
        // A missing, non-numeric or negative T fails this test and, not being --preview either,
        // ends in the usage message.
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
    cTimedObjectList timed;
    SetTimedObjectList(&timed);
    if (preview) {
        InstallAppletPageWriter();
        EnableJavaPreview();
        SetPreviewMode(true);
        // Nested engines too: a plug-in in a table cell runs as one on the page.
        cElementWalker walker(&engine, nullptr, cRunIterator::kInline | cRunIterator::kFloating);
        for (; walker.Current(); walker.Next())
            if (auto* element = dynamic_cast<cEmbeddedElement*>(walker.Current()))
                element->UpdateActivity();
    }
    // Floats are placed with the view: the page's height is known after.
    const cShortRect tall{0, 0, 8000, static_cast<std::int16_t>(width)};
    engine.View()->SetViewRect(tall);
    engine.View()->PlaceInlineElements(0);
    // An empty page still gets a surface one pixel high, and a content height of 9500 is cut to
    // 8000.
    const std::int32_t height = std::max(1, std::min(8000, engine.View()->GetContentHeight()));
    if (!page.Resize(width, height)) return 1;
    const cShortRect view{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    engine.View()->SetViewRect(view);
    if (select >= 0) {
        // T counts tables in the order of CollectTables(), the number that the table command
        // prints.
        const std::vector<TableEntry> tables = CollectTables(engine);
        if (select >= static_cast<long long>(tables.size())) return Usage(usage);
        tables[static_cast<std::size_t>(select)].table->SetSelected(true, true, nullptr);
    }
    cTempRgn all(view);
    engine.View()->RedrawRegion(all, true, false, false);
    if (preview) {
        SetPreviewMode(false);
        ResetAppletPreviewForTests();
    }
    SetTimedObjectList(nullptr);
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
