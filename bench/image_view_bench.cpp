// Image windows in the running program (offscreen, 1024 x 768): a 2000 x
// 1500 GIF of 256 colours opened, 200% chosen, until painted, beside
// QImageReader and QImage::scaled to twice the size in a QLabel in a
// QScrollArea; both report how far the peak resident size grew. And one
// pointer step moving a selected hotspot on that picture at 400%, until
// painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/image_doc.h"
#include "app/main_frame.h"
#include "bench/app_bench_main.h"
#include "elements/image_map.h"
#include "platform/image_codec.h"
#include "platform/windows.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "views/image_map_editor.h"
#include "views/image_view.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPictureWidth = 2000;
constexpr int kPictureHeight = 1500;
// Both zoom commands are offsets from kImageZoomFirst, so they depend on the order of the zoom
// commands. Each benchmark compares ZoomPercent() with the percentage it wants after DoCommand, so
// a changed order ends in an error instead of timing another scale.
constexpr int kZoom200 = kImageZoomFirst + 4;
constexpr int kZoom400 = kImageZoomFirst + 5;

// Set in main before WriteTestGif and before the benchmarks run; both opening benchmarks and the
// hotspot one read the same file through it.
std::string gGifPath;

// Bands of all 256 palette entries, shifted on every row so that the
// encoder meets no long runs.
bool WriteTestGif(const std::string& path) {
    platform::PixelImage image;
    if (!image.Allocate(kPictureWidth, kPictureHeight, nullptr)) return false;
    image.paletteCount = 256;
    // Entry i holds i in bits 16 to 23, 255 - i in bits 8 to 15 and i * 37 modulo 256 in the low
    // byte: entry 10 is 0x0AF572. The upper byte alone keeps the 256 entries distinct.
    for (int i = 0; i < 256; ++i)
        image.palette[i] = (static_cast<std::uint32_t>(i) << 16) | (static_cast<std::uint32_t>(255 - i) << 8) |
                           static_cast<std::uint32_t>((i * 37) & 0xFF);
    // A band is 7 pixels wide, and x / 7 runs from 0 to 285 across a row, so every row uses all
    // 256 entries and then wraps: x = 14, y = 255 gives 257 & 0xFF = 1. The pixels take their
    // colours from the palette itself, so the picture has no colour outside it.
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            image.pixels[static_cast<std::size_t>(y) * kPictureWidth + static_cast<std::size_t>(x)] =
                0xFF000000u | image.palette[((x / 7) + y) & 0xFF];
    image.format = platform::ImageFormat::kGif;
    std::vector<unsigned char> bytes;
    if (platform::EncodeGif(image, platform::GifWriteOptions{}, nullptr, &bytes) != platform::ImageStatus::kOk)
        return false;
    // A path that cannot be opened leaves the stream failed; write then does nothing and the
    // function returns false, which makes main give up before any benchmark runs.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Kilobytes on a line of /proc/self/status; -1 when it is not there.
long StatusKilobytes(const char* field) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(field);
    // The colon test makes the whole field name match, not just its beginning: for "VmRSS" it
    // looks at line[5]. strtol skips the blanks after the colon and stops at the unit.
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    std::fclose(file);
    return value;
}

// The peak resident size starts again from the current one, so that each
// benchmark sees only its own peak.
struct PeakGrowth {
    // Writing 5 to clear_refs resets VmHWM to the present resident size. This has to come before
    // VmRSS is read, so that baseline and peak start from about the same value. If the file cannot
    // be opened, the peak still includes whatever the process reached earlier.
    PeakGrowth() {
        if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", file);
            std::fclose(file);
        }
        before = StatusKilobytes("VmRSS");
    }
    // Adds no counter when either reading failed, so a -1 never enters the subtraction. The values
    // are in kilobytes: a peak of 300000 over a start of 200800 gives 99200 / 1024 = 96.875 MB.
    void Report(benchmark::State& state) const {
        const long peak = StatusKilobytes("VmHWM");
        if (peak >= 0 && before >= 0)
            state.counters["peak_rss_growth_mb"] = static_cast<double>(peak - before) / 1024.0;
    }
    long before = -1;
};

// Called before measuring and after closing a document, so that timer work, queued Qt events and
// what Reap() handles do not run into the next timed part.
void Settle() {
    bench_app::App()->GetMainWindow()->FireTimer(kPeriodicTimer);
    QCoreApplication::processEvents();
    bench_app::App()->Reap();
}

// Gives a document whose view already holds a picture, or null. dynamic_cast turns both a failed
// open and a document of another type into null, so callers have one test to make.
PImageDoc* OpenPicture() {
    Str255 spec;
    PStringAssignC(spec, gGifPath.c_str());
    auto* document = dynamic_cast<PImageDoc*>(bench_app::App()->OpenDocument(spec, nullptr));
    return document && document->View() && document->View()->Picture() ? document : nullptr;
}

// The document pointer must not be used after this call; the Settle() that follows lets the
// program finish with the destroyed frame.
void Close(PImageDoc* document) {
    document->GetFrame()->Destroy();
    Settle();
}

void image_open_zoom(benchmark::State& state) {
    Settle();
    // Created after Settle() and before the first open, so the reported peak covers all iterations
    // of the loop, closing included, although closing is not timed.
    const PeakGrowth growth;
    for (auto _ : state) {
        PImageDoc* document = OpenPicture();
        if (!document) {
            state.SkipWithError("the picture did not open");
            return;
        }
        ImageView* view = document->View();
        // The percentage is checked as well as the command's answer, because a command that is
        // accepted but leaves another zoom would time the wrong amount of painting.
        if (!view->DoCommand(kZoom200, 0) || view->ZoomPercent() != 200) {
            state.SkipWithError("200% was refused");
            return;
        }
        // Forces the paint inside the timed part; left to the event loop, it would fall outside
        // the measurement.
        view->Surface()->UpdateNow();
        state.PauseTiming();
        Close(document);
        state.ResumeTiming();
    }
    growth.Report(state);
}

void image_open_zoom_qt(benchmark::State& state) {
    const PeakGrowth growth;
    const QString path = QString::fromLocal8Bit(gGifPath.c_str());
    for (auto _ : state) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError("QImageReader read nothing");
            return;
        }
        auto area = std::make_unique<QScrollArea>();
        area->resize(kWidth, kHeight);
        auto* label = new QLabel;
        // The enlarged picture is 4000 x 3000 pixels, made in full before anything is shown.
        // scaled() is called without a transformation mode, so Qt uses its fast one, without
        // smoothing.
        label->setPixmap(QPixmap::fromImage(image.scaled(image.width() * 2, image.height() * 2)));
        // The scroll area takes ownership of the label, so area.reset() below deletes both.
        area->setWidget(label);
        area->show();
        label->repaint();
        state.PauseTiming();
        area.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    growth.Report(state);
}

// A rectangle hotspot, selected, goes back and forth by one picture pixel
// (4 pointer pixels at 400%) per step.
void hotspot_move_step(benchmark::State& state) {
    Settle();
    PImageDoc* document = OpenPicture();
    if (!document) {
        state.SkipWithError("the picture did not open");
        return;
    }
    ImageView* view = document->View();
    cImageMap map;
    cImageMapArea area;
    area.Init(kAreaRect);
    // The four numbers describe the same square whether the vertical or the horizontal side comes
    // first.
    area.bounds = {20, 20, 60, 60};
    cLinkRef link;
    // The order matters: the link gets its address before the area takes it, the area is complete
    // before the map takes it, and the map before the view does. The first failure skips the rest.
    // 25 is the length of the address without its final zero.
    if (link.SetURL("http://example.test/a.htm", 25) != kNoErr || area.SetUrl(&link) != kNoErr ||
        map.AppendArea(area) != kNoErr || view->SetImageMap(&map, true) != kNoErr ||
        !view->DoCommand(kZoom400, 0) || view->ZoomPercent() != 400) {
        state.SkipWithError("no hotspot at 400%");
        Close(document);
        return;
    }
    view->Surface()->UpdateNow();
    // The hotspot spans view pixels 90 to 250 at 400%: press in its middle.
    cMouseEvent press;
    press.v = 150;
    press.h = 150;
    view->Click(press);
    // Without a move in progress the loop would time pointer steps that shift nothing, so the
    // benchmark stops with an error.
    if (!view->Editor()->Tracking()) {
        state.SkipWithError("the press started no move");
        Close(document);
        return;
    }
    platform::EventRecord step;
    step.v = 150;
    std::int16_t originV = 0, originH = 0;
    // Click took view coordinates, while the steps below subtract the port origin from theirs:
    // with an origin of -10, view position 154 is sent as 164.
    view->PortOrigin(originV, originH);
    bool right = false;
    for (auto _ : state) {
        // The first step goes to 154, the next back to 150, and so on, so no two steps in a row
        // share a position and each one has a change to show.
        right = !right;
        step.h = static_cast<std::int16_t>((right ? 154 : 150) - originH);
        step.v = static_cast<std::int16_t>(150 - originV);
        view->MouseMoved(view->Surface(), step);
        view->Surface()->UpdateNow();
    }
    // Read while the move is still in progress. After an even number of steps the pointer is back
    // where it was pressed; -1 means that the view has no map.
    const cImageMap* moved = view->GetImageMap();
    state.counters["left"] = moved ? moved->Area(0).bounds.left : -1;
    // Ends the move at the last position sent, before the document is closed.
    view->MouseUp(view->Surface(), step);
    Close(document);
}

BENCHMARK(image_open_zoom)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(image_open_zoom_qt)->Unit(benchmark::kMillisecond)->Iterations(10);
// With no fixed iteration count the library may call the function several times while it looks for
// one, so each call opens and closes its own document.
BENCHMARK(hotspot_move_step)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The client size is set before any window exists, and the picture is written before Run
    // starts the benchmarks that open it.
    platform::SetNewChildClientSize(kWidth, kHeight);
    gGifPath = (bench_app::Folder("quillet-bench-image") / "picture.gif").string();
    if (!WriteTestGif(gGifPath)) {
        std::error_code ec;
        std::filesystem::remove_all(bench_app::Folder(), ec);
        return 1;
    }
    return bench_app::Run(argc, argv, "quillet-bench-image");
}
