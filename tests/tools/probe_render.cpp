// render FILE WIDTH OUT.png [--preview]: a page laid out at a width and
// drawn with the test font into a PNG as tall as its content.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "elements/applet_element.h"
#include "elements/frame_set.h"
#include "engine/engine_globals.h"
#include "engine/flow_view.h"
#include "engine/line_table.h"
#include "engine/timed_object_list.h"
#include "html/applet_page.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "probe.h"
#include "probe_page.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

namespace probe {

ProbePage::ProbePage(const std::string& file, std::int32_t width, std::int32_t height)
    : width_(width), height_(height) {
    // Without the default font set nothing can be measured: the page is not made.
    if (fontSets_.Add(new cFontSet(kDefaultFaceId)) != kNoErr) return;
    gFontSetTable = &fontSets_;
    std::string bytes;
    readable_ = ReadWholeFile(file, &bytes);
    surface_ = platform::MemorySurface::Create(width, height);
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
    FreeSizedBlock(block);
    if (head) FreeSizedBlock(head);
    delete grid;
    cLineTable& lines = engine_->Lines();
    lines.Metrics().SetLimits(0, width);
    lines.SetWrap(false);
    static_cast<void>(lines.RecalcAll());
    engine_->View()->SetViewRect(
        cShortRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)});
}

ProbePage::~ProbePage() {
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
    const char* usage = "render FILE WIDTH OUT.png [--preview]";
    if (args.size() != 3 && !(args.size() == 4 && args[3] == "--preview")) return Usage(usage);
    std::int32_t width = 0;
    const std::string& w = args[1];
    const auto parsed = std::from_chars(w.data(), w.data() + w.size(), width);
    if (parsed.ec != std::errc() || parsed.ptr != w.data() + w.size() || width < 1 || width > 4000)
        return Usage(usage);
    const bool preview = args.size() == 4;
    if (!InitGraphics()) {
        std::fprintf(stderr, "no graphics\n");
        return 1;
    }
    int status = 0;
    {
        // Laid out once to learn the height the picture needs.
        std::int32_t height = 1;
        {
            ProbePage measure(args[0], width, 16);
            if (!measure.Ok()) {
                std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
                TermGraphics();
                return 1;
            }
            height = std::max(measure.ContentHeight(), 1);
        }
        cTimedObjectList timed;
        SetTimedObjectList(&timed);
        ProbePage page(args[0], width, std::min(height, 16000));
        if (preview) {
            InstallAppletPageWriter();
            EnableJavaPreview();
            SetPreviewMode(true);
            cRunTable& runs = page.Engine().Runs();
            for (std::int32_t i = 0; i < runs.Count(); ++i)
                if (auto* element = dynamic_cast<cEmbeddedElement*>(runs.ObjectAt(i)))
                    element->UpdateActivity();
        }
        page.Draw();
        if (preview) {
            SetPreviewMode(false);
            ResetAppletPreviewForTests();
        }
        if (page.Result() != kNoErr) std::printf("result %d\n", page.Result());
        if (!page.Surface().SavePng(args[2])) {
            std::fprintf(stderr, "cannot write %s\n", args[2].c_str());
            status = 1;
        }
        SetTimedObjectList(nullptr);
    }
    FreeTempRegionPool();
    TermGraphics();
    return status;
}

const Registrar registrar({
    {"render", "render FILE WIDTH OUT.png [--preview]",
     "draws a page at a width with the test font into a PNG", Render},
});

} // namespace
} // namespace probe
