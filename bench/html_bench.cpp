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
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <cstring>

#include "html/entities.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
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

// A page of hand-written manual pages, about 3.7 MB: headings, paragraphs
// with a link or a picture every 80 bytes or so (to files that exist and to
// files that do not), PRE examples and DL lists of options. It is written
// into a folder of its own with the files it links to, and read and written
// back file to file, as saving an opened page does.
struct cManualPage {
    std::filesystem::path folder;
    std::string in, out, libxml2Out;
};

std::filesystem::path gManualFolder; // removed at the end when made

const cManualPage& ManualPage() {
    static const cManualPage page = [] {
        cManualPage m;
        m.folder = std::filesystem::temp_directory_path() /
                   ("quillet-bench-manual-" + std::to_string(::getpid()));
        gManualFolder = m.folder;
        std::filesystem::create_directories(m.folder / "pages");
        for (const char* name : {"pages/intro.htm", "pages/options.htm", "pages/pic.gif"})
            std::ofstream(m.folder / name) << "x";
        std::string html =
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML><HEAD>"
            "<TITLE>Manual</TITLE></HEAD>\n<BODY>\n";
        const char* const targets[] = {"pages/intro.htm", "pages/options.htm#set",
                                       "missing/gone.htm", "../elsewhere/page.htm"};
        for (int page = 0; html.size() < 3700 * 1024; ++page) {
            const std::string n = std::to_string(page);
            html += "<H2><A NAME=\"p" + n + "\">" + n + ". The command number " + n +
                    "</A></H2>\n";
            for (int para = 0; para < 4; ++para) {
                html += "<P>";
                for (int k = 0; k < 6; ++k) {
                    html += "The program reads its input and writes the result; see ";
                    if ((k + para) % 3 == 2)
                        html += "<IMG SRC=\"pages/pic.gif\" ALT=\"figure\"> ";
                    else
                        html += std::string("<A HREF=\"") + targets[(k + page) % 4] +
                                "\">this part</A> ";
                }
                html += "for more &amp; more.\n";
            }
            html += "<PRE>\n  $ command -v --output=file.txt input.txt\n  done &lt;"
                    " 3 seconds\n</PRE>\n<DL>\n";
            for (int option = 0; option < 4; ++option)
                html += "<DT><B>-" + std::string(1, static_cast<char>('a' + option)) +
                        "</B>\n<DD>Sets the option; the default is <I>off</I>, see <A HREF=\"" +
                        targets[option] + "\">options</A>.\n";
            html += "</DL>\n";
        }
        html += "</BODY></HTML>\n";
        m.in = (m.folder / "manual.htm").string();
        m.out = (m.folder / "manual.out.htm").string();
        m.libxml2Out = (m.folder / "manual.libxml2.htm").string();
        std::ofstream(m.in, std::ios::binary) << html;
        return m;
    }();
    return page;
}

void BM_HtmlRoundtripManual(benchmark::State& state) {
    const cManualPage& m = ManualPage();
    Str255 in, out;
    PStringAssignC(in, m.in.c_str());
    PStringAssignC(out, m.out.c_str());
    for (auto _ : state) {
        cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
        cLoadedPage page;
        ResultCode r = LoadHtmlFile(in, engine, page);
        if (r == kNoErr) r = SaveHtmlPage(out, engine, page.PageData(), page.BaseLink());
        if (r != kNoErr) state.SkipWithError("round trip failed");
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(m.in)));
}

void BM_HtmlRoundtripManualLibxml2(benchmark::State& state) {
    const cManualPage& m = ManualPage();
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadFile(m.in.c_str(), "iso-8859-1",
                                      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                          HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        if (!doc || htmlSaveFileEnc(m.libxml2Out.c_str(), doc, "iso-8859-1") < 0)
            state.SkipWithError("libxml2 round trip failed");
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(m.in)));
}

BENCHMARK(BM_HtmlRoundtripManual)->Name("html_roundtrip_manual")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlRoundtripManualLibxml2)
    ->Name("html_roundtrip_manual_libxml2")
    ->Unit(benchmark::kMillisecond);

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
    std::error_code ignored;
    if (!gManualFolder.empty()) std::filesystem::remove_all(gManualFolder, ignored);
    InstallPreferences(nullptr);
    FreeEntityTable();
    return 0;
}
