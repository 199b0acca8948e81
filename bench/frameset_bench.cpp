// The frame-set benchmarks, each beside the toolkit doing the same, over
// three frames side by side at 1024 x 768, each a 200 KB generated page.
// One live step of a border drag: the first border moved by 8 pixels
// (alternately right and left) and every frame painted again, beside a
// QSplitter of three QTextEdits holding the same HTML, its first handle
// moved by 8 pixels and repainted. The miniature of the frame set at
// 240 x 180, beside a grab of that splitter scaled down.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QSplitter>
#include <QTextEdit>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/html_doc.h"
#include "bench/app_bench_main.h"
#include "bench/generated_page.h"
#include "platform/device_context.h"
#include "platform/secret_store.h"
#include "platform/surface.h"
#include "platform/window_surface.h"
#include "platform/windows.h"
#include "tests/html/page_builder.h"
#include "toolbox/port.h"
#include "views/frame_pane.h"
#include "views/frame_thumbnail.h"
#include "views/page_view.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() { return bench_app::Folder("quillet-frameset-bench"); }

const std::string& PageBytes() {
    static const std::string bytes = [] {
        page_test::cPageBuilder page;
        bench_pages::FillPage(page, 200u * 1024);
        std::string out;
        static_cast<void>(page_test::WritePage(&page.engine, &out));
        return out;
    }();
    return bytes;
}

// The three frames side by side at 1024 x 768 (the open one when it is
// open already); null when it cannot be opened.
PFramePane* OpenFrameSet() {
    const std::string path = (Folder() / "set.htm").string();
    if (!fs::exists(path)) {
        for (const char* name : {"a.htm", "b.htm", "c.htm"})
            std::ofstream(Folder() / name, std::ios::binary) << PageBytes();
        std::ofstream(path, std::ios::binary) << "<HTML><FRAMESET COLS=\"*,*,*\"><FRAME SRC=\"a.htm\" NAME=\"a\">"
                                                 "<FRAME SRC=\"b.htm\" NAME=\"b\"><FRAME SRC=\"c.htm\" NAME=\"c\">"
                                                 "</FRAMESET></HTML>";
    }
    platform::SetNewChildClientSize(1024, 768);
    auto* document = dynamic_cast<PHtmlDoc*>(bench_app::App()->OpenDocumentFile(path.c_str()));
    platform::SetNewChildClientSize(0, 0);
    QApplication::processEvents();
    return document ? document->FrameSetRoot() : nullptr;
}

void BM_FrameSetDragStep(benchmark::State& state) {
    PFramePane* root = OpenFrameSet();
    if (!root) {
        state.SkipWithError("the frame set did not open");
        return;
    }
    const cFrameNode start = root->Snapshot();
    std::int32_t border = start.children[0].width + 1;
    auto at = [](std::int32_t h) {
        platform::EventRecord record;
        record.h = static_cast<std::int16_t>(h);
        record.v = 300;
        return record;
    };
    root->PaneMouseDown(at(border));
    int step = 8;
    for (auto _ : state) {
        border += step;
        step = -step;
        root->PaneMouseMoved(at(border));
        cFrameIterator frames(*root);
        while (PPageView* view = frames.Next())
            if (platform::WindowSurface* surface = view->Surface()) surface->UpdateNow();
    }
    root->PaneMouseUp(at(border));
}

// The handle's drag goes through the splitter's own move.
struct DraggedSplitter : QSplitter {
    using QSplitter::QSplitter;
    using QSplitter::moveSplitter;
};

void BM_FrameSetDragStepQSplitter(benchmark::State& state) {
    DraggedSplitter splitter(Qt::Horizontal);
    splitter.setHandleWidth(4);
    const QString html = QString::fromLatin1(PageBytes().data(), static_cast<qsizetype>(PageBytes().size()));
    QTextEdit* edits[3];
    for (QTextEdit*& edit : edits) {
        edit = new QTextEdit;
        edit->setHtml(html);
        splitter.addWidget(edit);
    }
    splitter.resize(1024, 768);
    splitter.show();
    QApplication::processEvents();
    int position = splitter.sizes().at(0);
    int step = 8;
    for (auto _ : state) {
        position += step;
        step = -step;
        splitter.moveSplitter(position, 1);
        splitter.repaint();
        for (QTextEdit* edit : edits) edit->viewport()->repaint();
    }
}

// The miniature of the frame set at 240 x 180, built and painted (every
// page drawn and shrunk into its frame), with the second frame ringed.
void BM_FrameSetThumbnail(benchmark::State& state) {
    PFramePane* root = OpenFrameSet();
    if (!root) {
        state.SkipWithError("the frame set did not open");
        return;
    }
    auto surface = platform::MemorySurface::Create(240, 180);
    platform::DeviceContext context(surface.get());
    cPort port;
    port.AttachDC(&context, 240, 180);
    for (auto _ : state) {
        cFrameSetThumbnail thumbnail(*root, cShortRect{0, 0, 180, 240}, nullptr, nullptr);
        thumbnail.SelectFrame(1, false);
        cPortSaver saver(&port);
        thumbnail.Draw();
        benchmark::DoNotOptimize(surface->PixelRgb(120, 90));
    }
}

// The same with the toolkit: a QSplitter of three QTextEdits holding the
// same HTML grabbed whole and scaled down.
void BM_FrameSetThumbnailGrab(benchmark::State& state) {
    QSplitter splitter(Qt::Horizontal);
    const QString html = QString::fromLatin1(PageBytes().data(), static_cast<qsizetype>(PageBytes().size()));
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QTextEdit;
        edit->setHtml(html);
        splitter.addWidget(edit);
    }
    splitter.resize(1024, 768);
    splitter.show();
    QApplication::processEvents();
    for (auto _ : state) {
        const QImage small = splitter.grab().toImage().scaled(240, 180, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(small.pixel(120, 90));
    }
}

BENCHMARK(BM_FrameSetDragStep)->Name("frameset_drag_step")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSetDragStepQSplitter)->Name("frameset_drag_step_qsplitter")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSetThumbnail)->Name("frameset_thumbnail")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSetThumbnailGrab)->Name("frameset_thumbnail_grab")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_app::Run(argc, argv, "quillet-frameset-bench"); }
