// Colouring one generated 1 MB HTML source (tags with attributes, comments
// across lines, text): the whole text, one character typed into an
// attribute value mid-text, and one typed after an unterminated "<!--" near
// the start; beside a QPlainTextEdit whose QSyntaxHighlighter colours the
// same bytes (tags, comments across blocks, attribute names and values).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <string>

#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "views/source_flow_engine.h"
#include "views/source_styles.h"

namespace {

constexpr std::size_t kSourceBytes = 1 << 20;
constexpr std::uint8_t kSourceEngineOptions = 0x33;

// Lines of HTML 3.2, with "\n" line ends; without comments when asked.
std::string GeneratedSource(bool comments) {
    std::string text = "<html><head><title>Generated</title></head>\n<body bgcolor=\"#FFFFFF\" text=black>\n";
    for (int i = 0; text.size() < kSourceBytes; ++i) {
        const std::string n = std::to_string(i);
        // 10 + i % 90 stays within 10 to 99, so the colour always has six digits, from #FF0010 to
        // #FF0099.
        text += "<p align=center><font size=3 color=\"#FF00" + std::to_string(10 + i % 90) + "\">Some words of text " + n +
                "</font> and <a href=\"page" + n + ".htm\" name=x" + n + ">a link</a></p>\n";
        if (i % 4 == 0) text += "<table border=1><tr><td nowrap width=50>cell " + n + "</td></tr></table>\n";
        // Comments fall on every eighth round and the multi-line ones on every 32nd; round 0 gets
        // both. Without them the text holds no "-->" at all, which BM_TypeOpenComment depends on.
        if (comments && i % 8 == 0) text += "<!-- comment " + n + " with <b>old</b> markup -->\n";
        if (comments && i % 32 == 0) text += "<!--\n  a comment\n  across lines " + n + "\n-->\n";
    }
    text += "</body></html>\n";
    return text;
}

// Takes the text by value because the line ends are changed in place. One byte replaces one byte,
// so an offset found in the generated text is also right in the engine.
std::unique_ptr<cSourceFlowEngine> SourceEngine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = static_cast<char>(kMarkParagraph);
    auto engine = std::make_unique<cSourceFlowEngine>(nullptr, kSourceEngineOptions, kBlockNormal);
    engine->Lines().SetWrap(true);
    cDataRef bytes;
    bytes.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    // An empty range at 0 makes this replacement a plain insertion.
    static_cast<void>(engine->Replace(cTextRange(0, 0), cInsertSpec(bytes, nullptr, nullptr)));
    return engine;
}

// Mid-text, just inside the quotes of a colour value.
std::uint32_t AttributeValueMidText(const std::string& text) {
    // The match is 7 characters long, so adding 8 also passes the "#": in color="#FF0010" the x
    // lands between "#" and the first F. The search starts at the middle of the text and relies on
    // a match after it, which the generated paragraphs provide.
    return static_cast<std::uint32_t>(text.find("color=\"", text.size() / 2) + 8);
}

// Qt hands over one block (line) at a time, and the block state is all that carries from one to
// the next. The loop in highlightBlock is a small state machine: 0 looks for "<", 1 for "-->", 2
// for ">", and every branch either advances i, changes state or leaves the loop.
class HtmlHighlighter : public QSyntaxHighlighter {
public:
    explicit HtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
        tag_.setForeground(QColor(0, 0, 255));
        comment_.setForeground(QColor(255, 0, 0));
        name_.setForeground(QColor(102, 0, 102));
        value_.setForeground(QColor(0, 136, 0));
    }

protected:
    // Block state 1: inside a comment; 2: inside a tag.
    void highlightBlock(const QString& text) override {
        const int length = static_cast<int>(text.size());
        int i = 0;
        // Qt gives -1 where no state was set, as before the first block; that counts as plain
        // text.
        int state = previousBlockState() < 0 ? 0 : previousBlockState();
        while (i < length) {
            if (state == 1) {
                const int end = static_cast<int>(text.indexOf(QStringLiteral("-->"), i));
                // Includes the three characters of "-->". Without them the rest of the line is
                // coloured and state 1 is handed to the next block.
                const int stop = end < 0 ? length : end + 3;
                setFormat(i, stop - i, comment_);
                i = stop;
                if (end >= 0) state = 0;
            } else if (state == 2) {
                // Marks where the current stretch of names began; it moves past each value. In "
                // size=3" the name format covers 0 to 5, with the "=", the value format covers 6,
                // and start becomes 7.
                int start = i;
                while (i < length && text[i] != u'>') {
                    if (text[i] == u'=') {
                        setFormat(start, i + 1 - start, name_);
                        int v = ++i;
                        if (i < length && text[i] == u'"') {
                            // Inside quotes only the closing quote ends the value, so spaces and
                            // ">" belong to it. The bounds tests stop at the line's end if no
                            // quote follows.
                            ++i;
                            while (i < length && text[i] != u'"') ++i;
                            if (i < length) ++i;
                        }
                        while (i < length && text[i] > u' ' && text[i] != u'>') ++i;
                        setFormat(v, i - v, value_);
                        start = i;
                    } else {
                        ++i;
                    }
                }
                // Colours what follows the last value, such as an attribute without one; the
                // length is 0 when nothing does.
                setFormat(start, i - start, name_);
                // False when the line ended inside the tag; state 2 then goes on to the next
                // block.
                if (i < length) {
                    setFormat(i, 1, tag_);
                    ++i;
                    state = 0;
                }
            } else {
                const int lt = static_cast<int>(text.indexOf(u'<', i));
                if (lt < 0) break;
                if (text.mid(lt, 4) == QStringLiteral("<!--")) {
                    state = 1;
                    // Stays on the "<" so that the comment branch colours the opening mark as
                    // well.
                    i = lt;
                    continue;
                }
                // At least one character past the "<", so the loop always moves on. For "</a>" n
                // goes from 1 over the slash to 2 and over the name to 3, and three characters get
                // the tag colour.
                int n = lt + 1;
                if (n < length && text[n] == u'/') ++n;
                while (n < length && text[n].isLetterOrNumber()) ++n;
                setFormat(lt, n - lt, tag_);
                i = n;
                state = 2;
            }
        }
        // Qt compares this with the block's former state and goes on to the next block if it
        // changed; that is how an opened or closed comment spreads down the text.
        setCurrentBlockState(state);
    }

private:
    QTextCharFormat tag_, comment_, name_, value_;
};

struct Peer {
    explicit Peer(const std::string& text) {
        // Latin-1 turns each byte into one character, so byte offsets serve as cursor positions in
        // BM_TypePeer.
        edit.setPlainText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
        highlighter = std::make_unique<HtmlHighlighter>(edit.document());
    }
    QPlainTextEdit edit;
    // Declared after the editor so that it is destroyed first. The document is the highlighter's
    // parent and would delete it too if it went before this pointer.
    std::unique_ptr<HtmlHighlighter> highlighter;
};

void BM_Whole(benchmark::State& state) {
    auto engine = SourceEngine(GeneratedSource(true));
    for (auto _ : state) {
        // Set anew each round, as RecolorStretch receives pointers to both and may change them.
        std::uint32_t start = 0, end = engine->Text().Length();
        benchmark::DoNotOptimize(RecolorStretch(*engine, &start, &end));
    }
    state.counters["runs"] = engine->Runs().Count();
}

void BM_WholePeer(benchmark::State& state) {
    Peer peer(GeneratedSource(true));
    for (auto _ : state) peer.highlighter->rehighlight();
}

// One character in, timed; taken out again untimed, so every edit is the same.
void TypeAndTakeBack(benchmark::State& state, cSourceFlowEngine& engine, std::uint32_t at) {
    cDataRef x;
    x.SetBuffer("x", 1);
    for (auto _ : state) {
        static_cast<void>(engine.Replace(cTextRange(at, at), cInsertSpec(x, nullptr, nullptr)));
        state.PauseTiming();
        // Replaces the one typed byte with empty data, which keeps the text from growing and the
        // offset valid for the next round.
        static_cast<void>(engine.Replace(cTextRange(at, at + 1), cInsertSpec(cDataRef{}, nullptr, nullptr)));
        state.ResumeTiming();
    }
}

void BM_Type(benchmark::State& state) {
    const std::string text = GeneratedSource(true);
    auto engine = SourceEngine(text);
    TypeAndTakeBack(state, *engine, AttributeValueMidText(text));
}

void BM_TypePeer(benchmark::State& state) {
    const std::string text = GeneratedSource(true);
    Peer peer(text);
    QTextCursor cursor(peer.edit.document());
    const int at = static_cast<int>(AttributeValueMidText(text));
    for (auto _ : state) {
        cursor.setPosition(at);
        cursor.insertText(QStringLiteral("x"));
        state.PauseTiming();
        cursor.setPosition(at);
        // Moves the position but keeps the anchor, selecting just the typed character.
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        state.ResumeTiming();
    }
}

void BM_TypeOpenComment(benchmark::State& state) {
    std::string text = GeneratedSource(false);
    // The first "<p" is at offset 80, so searching from 100 finds the second paragraph. With no
    // "-->" anywhere after it, the comment runs to the end of the text.
    const std::size_t at = text.find("<p", 100);
    text.insert(at, "<!--");
    auto engine = SourceEngine(text);
    // Typing goes right after the four characters of "<!--", which leaves the mark whole.
    TypeAndTakeBack(state, *engine, static_cast<std::uint32_t>(at + 4));
}

BENCHMARK(BM_Whole)->Name("source_colour_whole")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePeer)->Name("source_colour_whole_qsyntaxhighlighter")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type)->Name("source_colour_type")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePeer)->Name("source_colour_type_qsyntaxhighlighter")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOpenComment)->Name("source_colour_type_open_comment")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (InitFlowEngine(nullptr) != kNoErr) return 1;
    CreateSourceStyles();
    SetEditListener(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Undoes the setup in reverse order. The engines are local to the benchmark functions and are
    // already gone by now.
    DeleteSourceStyles();
    TermFlowEngine();
    return 0;
}
