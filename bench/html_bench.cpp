// Reading and writing a large HTML 3.2 page (about 900 KB: paragraphs,
// headings, lists, PRE blocks, links, images, FONT, comments), beside two
// peers on the same bytes: libxml2's HTML parser and serialiser, and
// QTextDocument's import (setHtml) and export (toHtml). The page is the one
// our writer writes from a generated engine; each reader gets it whole.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <QGuiApplication>
#include <QTextDocument>
#include <memory>
#include <string>

#include <cstring>

#include "html/entities.h"
#include "html/html_reader.h"
#include "elements/frame_set.h"
#include "toolbox/memory.h"
#include "bench/generated_page.h"
#include "tests/html/page_builder.h"
#include "toolbox/preferences.h"

namespace {

using namespace page_test;

// One engine for all runs: about 900 KB of text.
cFlowEngine& LargePage() {
    static std::unique_ptr<cPageBuilder> page = [] {
        auto built = std::make_unique<cPageBuilder>();
        bench_pages::FillPage(*built, 900 * 1024);
        return built;
    }();
    return page->engine;
}

const std::string& WrittenPage() {
    static const std::string bytes = [] {
        std::string out;
        static_cast<void>(WritePage(&LargePage(), &out));
        return out;
    }();
    return bytes;
}

void BM_HtmlWrite(benchmark::State& state) {
    cFlowEngine& engine = LargePage();
    for (auto _ : state) {
        cMemoryStream stream(64);
        cHtmlWriter writer(&engine, &stream, false, kWritePage);
        benchmark::DoNotOptimize(writer.WriteDocument());
        benchmark::DoNotOptimize(writer.Flush());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(WrittenPage().size()));
}

void BM_HtmlWriteLibxml2(benchmark::State& state) {
    const std::string& bytes = WrittenPage();
    htmlDocPtr doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    "iso-8859-1",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                        HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    for (auto _ : state) {
        xmlChar* out = nullptr;
        int size = 0;
        htmlDocDumpMemory(doc, &out, &size);
        benchmark::DoNotOptimize(out);
        xmlFree(out);
    }
    xmlFreeDoc(doc);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_HtmlWriteQTextDocument(benchmark::State& state) {
    const std::string& bytes = WrittenPage();
    QTextDocument document;
    document.setHtml(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    for (auto _ : state) benchmark::DoNotOptimize(document.toHtml());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// About 300 KB of form: 2,000 fields of every kind between paragraphs.
const std::string& FormsPage() {
    static const std::string bytes = [] {
        std::string out = "<HTML><HEAD><TITLE>Forms</TITLE></HEAD><BODY>\n";
        const std::string words =
            "The quick brown fox jumps over the lazy dog while the caf\xE9 stays open. ";
        for (int i = 0; i < 2000 / 6; ++i) {
            const std::string n = std::to_string(i);
            out += "<FORM ACTION=\"send.cgi\" METHOD=POST>\n<P>" + words + words;
            out += "<INPUT TYPE=TEXT NAME=\"q" + n + "\" SIZE=30 VALUE=\"search " + n + "\">\n";
            out += "<INPUT TYPE=HIDDEN NAME=\"state\" VALUE=\"" + std::string(60, 'h') + "\">\n";
            out += "<SELECT NAME=\"s" + n + "\"><OPTION VALUE=1 SELECTED>One<OPTION VALUE=2>Two"
                   "<OPTION VALUE=3>Three</SELECT>\n";
            out += "<TEXTAREA NAME=\"t" + n + "\" ROWS=3 COLS=40>" + words + "\n" + words +
                   "</TEXTAREA>\n";
            out += "<INPUT TYPE=CHECKBOX NAME=\"c" + n + "\" VALUE=yes CHECKED> Yes "
                   "<INPUT TYPE=SUBMIT VALUE=\"Send\">\n</FORM>\n";
            out += "<P>" + words + words + words + words + "\n";
        }
        return out + "</BODY></HTML>\n";
    }();
    return bytes;
}

void ReadBench(benchmark::State& state, const std::string& bytes) {
    Str255 path;
    PStringAssignC(path, "page.htm");
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
        char* text = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(bytes.size())));
        std::memcpy(text, bytes.data(), bytes.size());
        cHtmlReader* reader = nullptr;
        cFrameSetGrid* grid = nullptr;
        char* head = nullptr;
        cFlowEngine* formStore = nullptr;
        std::uint32_t formOffset = 0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            ParseHtml(&text, path, *engine, &reader, &grid, &head, &formStore, &formOffset));
        state.PauseTiming();
        FreeSizedBlock(text);
        if (head) FreeSizedBlock(head);
        delete grid;
        delete reader;
        engine.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void Libxml2ReadBench(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                        "iso-8859-1",
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                            HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        xmlFreeDoc(doc);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_HtmlRead(benchmark::State& state) { ReadBench(state, WrittenPage()); }
void BM_HtmlReadLibxml2(benchmark::State& state) { Libxml2ReadBench(state, WrittenPage()); }
void BM_HtmlReadForms(benchmark::State& state) { ReadBench(state, FormsPage()); }
void BM_HtmlReadFormsLibxml2(benchmark::State& state) { Libxml2ReadBench(state, FormsPage()); }

void BM_HtmlReadQTextDocument(benchmark::State& state) {
    const std::string& bytes = WrittenPage();
    const QString html = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<QTextDocument>();
        state.ResumeTiming();
        document->setHtml(html);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(BM_HtmlRead)->Name("html_read")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlReadLibxml2)->Name("html_read_libxml2")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlReadForms)->Name("html_read_forms")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlReadFormsLibxml2)->Name("html_read_forms_libxml2")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlReadQTextDocument)
    ->Name("html_read_qtextdocument")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlWrite)->Name("html_write")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlWriteLibxml2)->Name("html_write_libxml2")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlWriteQTextDocument)
    ->Name("html_write_qtextdocument")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    LoadEntityTable();
    cDefaultPreferences prefs;
    prefs.genAppName = 0;
    InstallPreferences(&prefs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    InstallPreferences(nullptr);
    FreeEntityTable();
    return 0;
}
