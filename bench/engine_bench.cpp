// Editing an engine of 100, 800 and 3200 KB (about 5 paragraphs and 25 style
// runs per KB) in the middle: typing, Backspace, Enter and a 1 KB styled
// paste, each timed per operation; and the same typing into QTextDocument
// with its layout brought up to date, side by side.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTextDocumentFragment>
#include <memory>
#include <string>

#include "engine/flavor_stream.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/scrap_stream.h"
#include "toolbox/stream.h"

namespace {

// One KB: five paragraphs of 204 bytes, five style runs each.
std::string Paragraph(int i) {
    std::string p;
    // Neighbouring paragraphs start at different numbers, so their texts differ. The loop
    // overshoots and the resize cuts the last word.
    for (int k = 0; p.size() < 203; ++k)
        p += "word" + std::to_string((i + k) % 97) + ' ';
    // With the paragraph mark added by the caller this makes 204 bytes, the stride that the
    // heading loop in MakeEngine relies on.
    p.resize(203);
    return p;
}

// Builds an engine with text, bold runs, headings and a caret in the middle. Line building is
// suspended meanwhile and done once at the end, so that a benchmark starts with complete lines.
std::unique_ptr<cFlowEngine> MakeEngine(int kilobytes) {
    auto engine = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
    // Lines are broken at 600 px, so each edit includes its layout step.
    engine->Lines().Metrics().SetLimits(0, 600);
    engine->Lines().SetWrap(false);
    engine->Lines().Suspend();
    std::string text;
    text.reserve(static_cast<std::size_t>(kilobytes) * 1024);
    // Whole paragraphs are added until the size is reached: for 100 KB, 502 of them, 102,408
    // bytes.
    for (int i = 0; text.size() < static_cast<std::size_t>(kilobytes) * 1024; ++i) {
        text += Paragraph(i);
        text += static_cast<char>(kMarkParagraph);
    }
    cDataRef ref;
    ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    // Replacing the empty range at 0 is a plain insertion.
    static_cast<void>(engine->Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)));
    cStyleChangeRecord bold(kChangeFace, kFaceAddBits);
    bold.Style().SetStyleBits(kStyleB);
    // Bold covers 41 of every 82 bytes, counted through the text without regard to paragraphs. The
    // condition keeps the end of the range, at + 41, within the text.
    for (std::uint32_t at = 0; at + 40 < text.size(); at += 82)
        static_cast<void>(engine->ApplyChange(cTextRange(at, at + 41), bold));
    cBlockFormat heading;
    InitBlockFormat(&heading, kFormatKind);
    SetBlockFormatKind(&heading, kBlockHeading3);
    // Steps over two paragraphs at a time, so every other one becomes a heading. The range is
    // empty and marks only the paragraph's start.
    for (std::uint32_t at = 0; at < text.size(); at += 2 * 204)
        static_cast<void>(engine->SetBlockFormat(cTextRange(at, at), heading));
    engine->Lines().Resume();
    static_cast<void>(engine->Lines().RecalcAll());
    // Both ends are equal, which makes a caret. At 100 KB it stands at 51,211, seven characters
    // into a paragraph and so not at a boundary.
    engine->SetSelection(cTextRange(static_cast<std::uint32_t>(text.size() / 2) + 7,
                                    static_cast<std::uint32_t>(text.size() / 2) + 7));
    return engine;
}

// The same content in a text document: bold and plain pieces of 41 bytes.
void FillTextDocument(QTextCursor& cursor, int kilobytes) {
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    std::size_t size = 0;
    for (int i = 0; size < static_cast<std::size_t>(kilobytes) * 1024; ++i) {
        const std::string p = Paragraph(i);
        for (int k = 0; k < 5; ++k) {
            // The pieces start at 0, 41, 82, 123 and 164; the last has only 39 characters, because
            // the paragraph has 203. Pieces 0, 2 and 4 are bold.
            const std::string piece = p.substr(static_cast<std::size_t>(k) * 41, 41);
            cursor.insertText(QString::fromLatin1(piece.data(), static_cast<int>(piece.size())),
                              k % 2 ? plain : bold);
        }
        cursor.insertBlock();
        // Counts the block break as the paragraph mark, so both sides get the same number of
        // paragraphs.
        size += 204;
    }
}

// Called before each engine is built, so that these runs start with no edit listener set.
void SetUpListener() {
    SetEditListener(nullptr);
}

// The argument is the size in KB. Passes build on each other: every character goes into the text
// the last pass left.
void BM_EngineType(benchmark::State& state) {
    SetUpListener();
    auto engine = MakeEngine(static_cast<int>(state.range(0)));
    const unsigned char c = 'x';
    for (auto _ : state)
        engine->Key(&c, 1);
    state.SetItemsProcessed(state.iterations());
    state.counters["lines"] = engine->Lines().LineCount();
}

// The 1,000 passes walk back through several paragraphs of 204 bytes, so a few of them delete a
// paragraph mark and join two paragraphs while the rest delete one character.
void BM_EngineBackspace(benchmark::State& state) {
    SetUpListener();
    auto engine = MakeEngine(static_cast<int>(state.range(0)));
    const unsigned char backspace = 8;
    for (auto _ : state)
        engine->Key(&backspace, 0);
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineEnter(benchmark::State& state) {
    SetUpListener();
    auto engine = MakeEngine(static_cast<int>(state.range(0)));
    // The same mark that ends the paragraphs in MakeEngine, so each pass splits the paragraph at
    // the caret.
    const unsigned char enter = kMarkParagraph;
    for (auto _ : state)
        engine->Key(&enter, 1);
    state.SetItemsProcessed(state.iterations());
}

void BM_EnginePaste(benchmark::State& state) {
    SetUpListener();
    auto engine = MakeEngine(static_cast<int>(state.range(0)));
    cMemoryStream memory;
    cRunsWriter scrap(&memory);
    // Copies bytes 100 to 1,124, which is 1,024, with their style runs and block formats. Done
    // once, so only the pasting is timed.
    static_cast<void>(engine->CopyRange(cTextRange(100, 1124), scrap, kWantText | kWantRuns | kWantBlocks, 0));
    for (auto _ : state) {
        // Each pass opens its own cRunsWriter on the same memory stream; the class serves for
        // reading here as well as for writing.
        cRunsWriter reader(&memory);
        const cTextRange at = engine->Selection().Range();
        static_cast<void>(engine->Replace(at, cInsertSpec(&reader)));
    }
    // The copied runs are discarded only after the last pass, because every paste reads them
    // again.
    cRunsWriter(&memory).DiscardRuns();
    state.SetItemsProcessed(state.iterations());
}

void BM_QTextDocumentType(benchmark::State& state) {
    QTextDocument document;
    document.setTextWidth(600);
    QTextCursor cursor(&document);
    FillTextDocument(cursor, static_cast<int>(state.range(0)));
    document.size(); // the whole layout once
    cursor.setPosition(document.characterCount() / 2 + 7);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        // Asking for the size makes Qt bring the layout up to date, which an insertion alone need
        // not finish.
        benchmark::DoNotOptimize(document.size());
    }
    state.SetItemsProcessed(state.iterations());
}


// All of 1 MB copied through the engine scrap and pasted into an empty
// engine broken at 600 px; the copy alone; the export of its text.
std::unique_ptr<cFlowEngine> EmptyEngine() {
    // Uses the same limits and wrap setting as MakeEngine, so pasted text is broken into lines
    // under the same conditions.
    auto engine = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
    engine->Lines().Metrics().SetLimits(0, 600);
    engine->Lines().SetWrap(false);
    return engine;
}

void BM_ScrapCopyPaste(benchmark::State& state) {
    SetUpListener();
    auto engine = MakeEngine(1024);
    // CopySelection takes what is selected, so everything is selected first.
    engine->SetSelection(cTextRange(0, engine->Text().Length()));
    cEngineScrap scrap;
    for (auto _ : state) {
        static_cast<void>(scrap.CopySelection(*engine));
        auto into = EmptyEngine();
        cRunsWriter* reader = nullptr;
        static_cast<void>(scrap.OpenStream(&reader));
        static_cast<void>(into->Replace(cTextRange(0, 0), cInsertSpec(reader)));
        // OpenStream hands out a reader that this loop deletes itself, one in every pass.
        delete reader;
        benchmark::DoNotOptimize(into->Lines().LineCount());
        // Destroying an engine with 1 MB of text is kept out of the time.
        state.PauseTiming();
        into.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ScrapCopy(benchmark::State& state) {
    SetUpListener();
    auto engine = MakeEngine(1024);
    engine->SetSelection(cTextRange(0, engine->Text().Length()));
    cEngineScrap scrap;
    for (auto _ : state)
        static_cast<void>(scrap.CopySelection(*engine));
    state.SetItemsProcessed(state.iterations());
}

void BM_ScrapExport(benchmark::State& state) {
    SetUpListener();
    auto engine = MakeEngine(1024);
    engine->SetSelection(cTextRange(0, engine->Text().Length()));
    cEngineScrap scrap;
    for (auto _ : state) {
        // The export works from the scrap, so the scrap is filled anew with the clock stopped and
        // only the export is timed.
        state.PauseTiming();
        static_cast<void>(scrap.CopySelection(*engine));
        state.ResumeTiming();
        static_cast<void>(scrap.ExportToClipboard());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_QTextDocumentCopyPaste(benchmark::State& state) {
    QTextDocument document;
    QTextCursor cursor(&document);
    FillTextDocument(cursor, 1024);
    for (auto _ : state) {
        QTextCursor all(&document);
        all.select(QTextCursor::Document);
        const QTextDocumentFragment fragment = all.selection();
        QTextDocument into;
        into.setTextWidth(600);
        QTextCursor at(&into);
        at.insertFragment(fragment);
        // documentSize() needs the complete layout, so it stands in for the line count asked for
        // on the engine side.
        benchmark::DoNotOptimize(into.documentLayout()->documentSize());
    }
    state.SetItemsProcessed(state.iterations());
}

// The count is fixed because every pass changes the text: at each size exactly 1,000 characters
// are added, which is about 1% of the smallest text.
BENCHMARK(BM_EngineType)
    ->Name("engine_type")
    ->Arg(100)
    ->Arg(800)
    ->Arg(3200)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineBackspace)
    ->Name("engine_backspace")
    ->Arg(100)
    ->Arg(800)
    ->Arg(3200)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineEnter)
    ->Name("engine_enter")
    ->Arg(100)
    ->Arg(800)
    ->Arg(3200)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
// Fewer passes, as each adds 1 KB: 200 of them bring the 100 KB text to about 300 KB, so that
// figure is an average over a growing text.
BENCHMARK(BM_EnginePaste)
    ->Name("engine_paste")
    ->Arg(100)
    ->Arg(800)
    ->Arg(3200)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextDocumentType)
    ->Name("engine_type_qtextdocument")
    ->Arg(100)
    ->Arg(800)
    ->Arg(3200)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ScrapCopyPaste)->Name("scrap_copy_paste")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentCopyPaste)
    ->Name("scrap_copy_paste_qtextdocument")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrapCopy)->Name("scrap_copy")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrapExport)->Name("scrap_export")->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is made, which reads it to choose its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (InitFlowEngine(nullptr) != kNoErr) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Each engine is local to its benchmark and gone by now, so the shared engine state is
    // released last.
    TermFlowEngine();
    return 0;
}
