// Loading a page appends its text byte by byte; typing inserts one byte at a
// time in the middle. Both must stay linear in the text size.
#include <benchmark/benchmark.h>

#include "engine/text_buffer.h"

namespace {

void BM_AppendBytes(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        cTextBuffer text(64);
        for (std::int32_t i = 0; i < n; ++i) static_cast<void>(text.AppendByte(static_cast<unsigned char>('a' + i % 26)));
        benchmark::DoNotOptimize(text.Storage());
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendBytes)->Range(1 << 10, 1 << 22);

void BM_TypeAndBackspaceInTheMiddle(benchmark::State& state) {
    cTextBuffer text(64);
    for (std::int32_t i = 0; i < state.range(0); ++i) static_cast<void>(text.AppendByte('x'));
    const std::uint32_t at = text.Length() / 2;
    cDataRef typed, none;
    typed.SetBuffer("y", 1);
    for (auto _ : state) {
        static_cast<void>(text.ReplaceBytes(at, 0, typed));
        static_cast<void>(text.ReplaceBytes(at, 1, none));
    }
}
BENCHMARK(BM_TypeAndBackspaceInTheMiddle)->Range(1 << 10, 1 << 20);

}  // namespace
