// Laying out an engine of 800 KB (4,000 paragraphs, 20,000 style runs, a
// floating box every 100 paragraphs) at 600 px with the real body font:
// a whole layout, beside QTextDocument laying out the same paragraphs in the
// same face and pixel size; and the line step of one typed character in the
// middle of a paragraph, counting the lines it lays out.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <algorithm>
#include <vector>
#include <memory>
#include <string>

#include "engine/engine_globals.h"
#include "engine/flavor_stream.h"
#include "engine/flow_engine.h"
#include "engine/embedded_element.h"

namespace {

// A floating element of fixed size, 80 wide and 60 high, so that the cost of placing it does not
// depend on any content.
class cBox : public cEmbeddedElement {
  public:
    explicit cBox(std::uint8_t alignment) { SetAlignmentValue(alignment); }
    FourCC GetKind() const override { return MakeFourCC("tbox"); }
    // Returns a new object that the caller has to take over. The alignment goes in through the
    // constructor, and CopyFrom transfers what the base class holds.
    cRunObject* Clone() const override {
        auto* copy = new cBox(GetAlignment());
        static_cast<void>(copy->CopyFrom(*this));
        return copy;
    }
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override {
        *height = 60;
        *width = 80;
    }
};

constexpr int kParagraphs = 4000;

// Words are added until there are at least 200 bytes, then the text is cut to exactly 200,
// possibly inside a word. With the paragraph mark that makes 201 bytes, and the offsets in
// MakeEngine and BM_LayoutType count on it. The words start at i modulo 97, so neighbouring
// paragraphs differ and break their lines at different places.
std::string Paragraph(int i) {
    std::string p;
    for (int k = 0; p.size() < 200; ++k)
        p += "word" + std::to_string((i + k) % 97) + ' ';
    p.resize(200);
    return p;
}

std::string PlainText() {
    std::string text;
    for (int i = 0; i < kParagraphs; ++i) {
        text += Paragraph(i);
        text += static_cast<char>(kMarkParagraph);
    }
    return text;
}

std::unique_ptr<cFlowEngine> MakeEngine() {
    auto engine = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
    engine->Lines().Metrics().SetLimits(0, 600);
    engine->Lines().SetWrap(false);
    // Line layout stays suspended while the text, 8,000 style changes and 40 boxes go in; Resume()
    // and one RecalcAll() at the end lay out the finished content.
    engine->Lines().Suspend();
    const std::string text = PlainText();
    cDataRef ref;
    // The reference is given a pointer into text, which therefore has to live until Replace has
    // returned.
    ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    static_cast<void>(engine->Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)));
    // Five runs a paragraph: two bold spans between plain text.
    cStyleChangeRecord bold(kChangeFace, kFaceAddBits);
    bold.Style().SetStyleBits(kStyleB);
    for (int i = 0; i < kParagraphs; ++i) {
        // Paragraph i starts at i * 201, as no box is in yet. The bold spans 40 to 80 and 120 to
        // 160 leave plain text at 0, 80 and 160, which makes the five runs.
        const std::uint32_t at = static_cast<std::uint32_t>(i) * 201;
        static_cast<void>(engine->ApplyChange(cTextRange(at + 40, at + 80), bold));
        static_cast<void>(engine->ApplyChange(cTextRange(at + 120, at + 160), bold));
    }
    for (int i = 0; i < kParagraphs; i += 100) {
        // Each box inserted earlier moved the text behind it by one character, hence i / 100:
        // paragraph 300 now starts at 60,300 + 3. This holds because the boxes go in from front to
        // back. They alternate sides, left at 0, right at 100, left at 200.
        const std::uint32_t at = static_cast<std::uint32_t>(i) * 201 + (i / 100);
        cRunsWriter single(new cBox(i % 200 ? kAlignFloatRight : kAlignFloatLeft));
        static_cast<void>(engine->Replace(cTextRange(at, at), cInsertSpec(&single)));
    }
    engine->Lines().Resume();
    static_cast<void>(engine->Lines().RecalcAll());
    return engine;
}

void BM_LayoutFull(benchmark::State& state) {
    // Building the engine is outside the loop; each iteration lays out the same unchanged content
    // again.
    auto engine = MakeEngine();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->Lines().RecalcAll());
    state.counters["lines"] = engine->Lines().LineCount();
    state.counters["runs"] = engine->Runs().Count();
    state.counters["KB"] = engine->Text().Length() / 1024.0;
}

void BM_LayoutFullQTextDocument(benchmark::State& state) {
    std::string text = PlainText();
    // Qt starts a new paragraph at a line feed. The text comes from PlainText(), so this document
    // has neither the bold spans nor the boxes of the engine.
    for (char& c : text)
        if (c == static_cast<char>(kMarkParagraph)) c = '\n';
    const QString plain = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(16);
    for (auto _ : state) {
        // A new document for each iteration, so filling it with text is timed along with its
        // layout.
        QTextDocument document;
        document.setDefaultFont(font);
        document.setPlainText(plain);
        document.setTextWidth(600);
        // Qt may lay out a document in portions; asking for its size makes it finish the layout
        // within the timed part.
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}

void BM_LayoutType(benchmark::State& state) {
    auto engine = MakeEngine();
    cFlowEngine& e = *engine;
    // The middle of a paragraph in the middle of the text, inside a word of
    // its second line, so that one more character moves no break.
    const std::uint32_t at = (kParagraphs / 2 + 1) * 201 + 2;
    const unsigned char x = 'x';
    cDataRef one;
    one.SetBuffer(&x, 1);
    const cDataRef none;
    std::int32_t first = 0, last = 0;
    std::int64_t laid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One character goes into the runs, the text and the tree with the same place and counts
        // (0 removed, 1 added) before the lines are recalculated, since all of them must describe
        // the same text by then. The style is looked up before the insertion and used again for
        // the removal. Just RecalcAfterEdit is timed.
        cTextStyle* style = e.Runs().StyleAt(at, false);
        static_cast<void>(e.Runs().Insert(at, 0, 1, style, true));
        static_cast<void>(e.Text().ReplaceBytes(at, 0, one));
        std::int32_t before = 0, after = 0;
        static_cast<void>(e.Tree().InsertText(at, 0, 1, &before, &after));
        state.ResumeTiming();
        static_cast<void>(e.Lines().RecalcAfterEdit(at, 0, 1, &first, &last));
        state.PauseTiming();
        // Read before the second RecalcAfterEdit, so the number belongs to the insertion.
        laid += e.Lines().LinesLaidOut();
        // Takes the character out again with the counts swapped (1 removed, 0 added), so that
        // every iteration edits the same text.
        static_cast<void>(e.Runs().Insert(at, 1, 0, style, true));
        static_cast<void>(e.Text().ReplaceBytes(at, 1, none));
        static_cast<void>(e.Tree().InsertText(at, 1, 0, &before, &after));
        static_cast<void>(e.Lines().RecalcAfterEdit(at, 1, 0, &first, &last));
        state.ResumeTiming();
    }
    // Divided by the number of iterations when reported: 4,000 lines over 2,000 iterations show as
    // 2.
    state.counters["lines_laid_out"] =
        benchmark::Counter(static_cast<double>(laid), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_LayoutFull)->Name("layout_full")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LayoutFullQTextDocument)
    ->Name("layout_full_qtextdocument")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LayoutType)
    ->Name("layout_type")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ComputeStatistics("median",
                        [](const std::vector<double>& v) {
                            // The values arrive as const, so a copy is sorted. Five repetitions
                            // give element 2; an even count would give the upper of the two middle
                            // values.
                            std::vector<double> s = v;
                            std::sort(s.begin(), s.end());
                            return s[s.size() / 2];
                        });

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is built, so the variable has to be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Starts after the application object, which Qt needs for fonts, and ends after Shutdown(),
    // when the engines made by the benchmarks are gone.
    if (InitFlowEngine(nullptr) != kNoErr) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TermFlowEngine();
    return 0;
}
