// The engine view in a 1024 x 768 window over an 800 KB page: scrolling by
// 16-pixel steps through the whole document (the pixels move, the uncovered
// band is drawn), and one typed character in a visible paragraph, from Key
// to the canvas updated.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "engine/engine_globals.h"
#include "engine/engine_host.h"
#include "engine/flow_view.h"
#include "bench/widgets_bench_main.h"
#include "toolbox/font_set.h"

namespace {

std::unique_ptr<cEngineHost> MakePage(int kilobytes) {
    auto host = std::make_unique<cEngineHost>(1024, 768);
    std::string text;
    for (int i = 0; text.size() < static_cast<std::size_t>(kilobytes) * 1024; ++i) {
        for (int k = 0; k < 30; ++k)
            text += "word" + std::to_string((i + k) % 97) + ' ';
        text += '\x18';
    }
    cDataRef ref;
    ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    static_cast<void>(host->Engine().Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)));
    host->Engine().SetSelection(cTextRange(10, 10));
    return host;
}

void view_scroll(benchmark::State& state) {
    auto host = MakePage(800);
    cFlowView* view = host->Engine().View();
    if (view->GetContentHeight() <= 768) {
        state.SkipWithError("the page has no laid-out lines to scroll through");
        return;
    }
    for (auto _ : state) {
        cLongPoint delta{-16, 0};
        if (!view->ScrollBy(&delta)) {
            state.PauseTiming();
            cLongPoint top{view->Metrics().GetScroll().v, 0};
            view->ScrollBy(&top);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(view_scroll)->Unit(benchmark::kMicrosecond);

void view_type_redraw(benchmark::State& state) {
    auto host = MakePage(800);
    cFlowEngine& engine = host->Engine();
    const unsigned char x = 'x';
    const unsigned char backspace = 8;
    for (auto _ : state) {
        engine.Key(&x, 1);
        state.PauseTiming();
        engine.Key(&backspace, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(view_type_redraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
