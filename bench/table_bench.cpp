// Tables: reading and laying out a page with one 200 x 20 table (a few words
// a cell) and one with 50 tables each nested in a cell of the one before, at
// 600 px, beside QTextDocument reading the same bytes; the heap each leaves
// in use; and one character typed into a middle cell with its relayout,
// beside QTextDocument inserting it there through a QTextCursor.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cstring>
#include <memory>
#include <string>

#include "elements/frame_set.h"
#include "elements/table_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace {

std::string GridPage() {
    std::string html = "<HTML><BODY><TABLE BORDER=1>\n";
    for (int r = 0; r < 200; ++r) {
        html += "<TR>";
        for (int c = 0; c < 20; ++c)
            html += "<TD>cell " + std::to_string(r) + " word " + std::to_string(c) + "</TD>";
        html += "</TR>\n";
    }
    return html + "</TABLE></BODY></HTML>\n";
}

std::string NestedPage(int levels = 50) {
    std::string html = "<HTML><BODY>";
    for (int i = 0; i < levels; ++i)
        html += "<TABLE BORDER=1><TR><TD>level " + std::to_string(i) + "</TD><TD>";
    html += "core";
    for (int i = 0; i < levels; ++i)
        html += "</TD></TR></TABLE>";
    return html + "</BODY></HTML>\n";
}

std::unique_ptr<cFlowEngine> ReadAndLayOut(const std::string& html, bool layout = true) {
    auto engine = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
    engine->View()->Metrics().SetLimits(0, 600);
    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(html.size())));
    std::memcpy(block, html.data(), html.size());
    Str255 path;
    PStringAssignC(path, "bench.htm");
    cHtmlReader* reader = nullptr;
    cFrameSetGrid* grid = nullptr;
    char* head = nullptr;
    cFlowEngine* formStore = nullptr;
    std::uint32_t formOffset = 0;
    if (ParseHtml(&block, path, *engine, &reader, &grid, &head, &formStore, &formOffset) != kNoErr)
        engine.reset();
    FreeSizedBlock(block);
    if (head) FreeSizedBlock(head);
    delete grid;
    delete reader;
    if (!engine || !layout) return engine;
    RelayoutTablesInEngine(engine.get(), true);
    static_cast<void>(engine->Lines().RecalcAll());
    return engine;
}

double HeapInUseKB() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

void Ours(benchmark::State& state, const std::string& html) {
    double heap = 0;
    for (auto _ : state) {
        // The heap figure walks malloc's bins, a cost that grows with the
        // heap and is no part of the work: it is taken with the clock stopped.
        state.PauseTiming();
        const double before = HeapInUseKB();
        state.ResumeTiming();
        auto engine = ReadAndLayOut(html);
        state.PauseTiming();
        heap = HeapInUseKB() - before;
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine.get());
    }
    state.counters["heap_KB"] = heap;
}

void Peer(benchmark::State& state, const std::string& html) {
    const QString text = QString::fromLatin1(html.data(), static_cast<qsizetype>(html.size()));
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = HeapInUseKB();
        state.ResumeTiming();
        auto document = std::make_unique<QTextDocument>();
        document->setHtml(text);
        document->setTextWidth(600);
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
        state.PauseTiming();
        heap = HeapInUseKB() - before;
        state.ResumeTiming();
    }
    state.counters["heap_KB"] = heap;
}

void BM_Grid(benchmark::State& state) { Ours(state, GridPage()); }
void BM_GridPeer(benchmark::State& state) { Peer(state, GridPage()); }
void BM_Nested(benchmark::State& state) { Ours(state, NestedPage()); }
void BM_NestedPeer(benchmark::State& state) { Peer(state, NestedPage()); }
// The reading alone, to tell it from the layout.
void BM_ReadNested(benchmark::State& state) {
    const std::string html = NestedPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAndLayOut(html, false).get());
}

void BM_Type(benchmark::State& state) {
    auto engine = ReadAndLayOut(GridPage());
    cTableElement* table = nullptr;
    for (cRunIterator it(engine->Runs(), 0, cRunIterator::kInline); !it.Done(); it.Next())
        if ((table = dynamic_cast<cTableElement*>(it.Object()))) break;
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    cFlowEngine* cell = table->GetCellFlow(100 * 20 + 10);
    const unsigned char x = 'x';
    const unsigned char backspace = 8;
    std::int64_t laid = 0;
    for (auto _ : state) {
        cell->SetSelection(cTextRange(2, 2));
        std::int32_t before = 0;
        for (std::int32_t i = 0; i < table->CellCount(); ++i)
            before += table->Cell(i).layouts;
        cell->Key(&x, 1);
        std::int32_t after = 0;
        for (std::int32_t i = 0; i < table->CellCount(); ++i)
            after += table->Cell(i).layouts;
        laid += after - before;
        state.PauseTiming();
        cell->Key(&backspace, 0);
        state.ResumeTiming();
    }
    state.counters["cells_laid_out"] =
        benchmark::Counter(static_cast<double>(laid), benchmark::Counter::kAvgIterations);
}

void BM_TypePeer(benchmark::State& state) {
    const std::string html = GridPage();
    QTextDocument document;
    document.setHtml(QString::fromLatin1(html.data(), static_cast<qsizetype>(html.size())));
    document.setTextWidth(600);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    QTextCursor find(&document);
    find.movePosition(QTextCursor::NextBlock);
    QTextTable* table = find.currentTable();
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    const int position = table->cellAt(100, 10).firstCursorPosition().position() + 2;
    for (auto _ : state) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.insertText(QStringLiteral("x"));
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        state.PauseTiming();
        cursor.deletePreviousChar();
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Grid)->Name("table_read_layout_200x20")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridPeer)
    ->Name("table_read_layout_200x20_qtextdocument")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Nested)->Name("table_read_layout_nested50")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ReadNested)->Name("table_read_nested")->Arg(25)->Arg(50)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(20);
// Cell layouts of every table in the engine and in the engines of its cells.
std::int64_t CellLayouts(cFlowEngine& engine) {
    std::int64_t total = 0;
    for (cRunIterator it(engine.Runs(), 0, cRunIterator::kInline); !it.Done(); it.Next()) {
        auto* table = dynamic_cast<cTableElement*>(it.Object());
        if (!table) continue;
        for (std::int32_t i = 0; i < table->CellCount(); ++i) {
            total += table->Cell(i).layouts;
            if (cFlowEngine* cell = table->GetCellFlow(i)) total += CellLayouts(*cell);
        }
    }
    return total;
}

// Levels against time: twice the levels must cost about twice as much, and
// lay out about twice as many cells.
void BM_LayoutNested(benchmark::State& state) {
    const std::string html = NestedPage(static_cast<int>(state.range(0)));
    Ours(state, html);
    auto engine = ReadAndLayOut(html);
    if (engine) state.counters["cells_laid_out"] = static_cast<double>(CellLayouts(*engine));
}
BENCHMARK(BM_LayoutNested)
    ->Name("table_read_layout_nested")
    ->Arg(20)
    ->Arg(25)
    ->Arg(50)
    ->Arg(90)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2)
    ->MinTime(0.5);
// The peer lays out nested tables slowly (minutes for 50 levels): once.
BENCHMARK(BM_NestedPeer)
    ->Name("table_read_layout_nested50_qtextdocument")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The peer's time grows much faster than its levels: each level on its own,
// once, so that the deepest level it finishes in a bounded time is known.
void BM_NestedPeerLevels(benchmark::State& state) {
    Peer(state, NestedPage(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_NestedPeerLevels)
    ->Name("table_read_layout_nested_qtextdocument")
    ->DenseRange(2, 20, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Type)->Name("table_type")->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_TypePeer)->Name("table_type_qtextdocument")->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (InitFlowEngine(nullptr) != kNoErr) return 1;
    LoadEntityTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TermFlowEngine();
    return 0;
}
