// Saving a 4 MB page in place: the page generated as the HTML benchmarks
// generate theirs, written once to a file, opened in the program and saved
// by PHtmlDoc::Save (the whole page into a temporary file beside it, synced,
// renamed over it). Beside it the same bytes loaded by QTextDocument's
// setHtml and saved by toHtml through QSaveFile, its handle synced before
// commit as ours is. Both write to a folder under /tmp.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSaveFile>
#include <QTextDocument>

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
#include "platform/secret_store.h"
#include "tests/html/page_builder.h"
#include "toolbox/pstring.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() { return bench_app::Folder("quillet-save-bench"); }

const std::string& PageBytes() {
    static const std::string bytes = [] {
        page_test::cPageBuilder page;
        bench_pages::FillPage(page, 4u * 1024 * 1024);
        std::string out;
        static_cast<void>(page_test::WritePage(&page.engine, &out));
        return out;
    }();
    return bytes;
}

std::string WriteFile(const std::string& name) {
    const std::string path = (Folder() / name).string();
    std::ofstream(path, std::ios::binary) << PageBytes();
    return path;
}

void BM_SavePage4Mb(benchmark::State& state) {
    const std::string path = WriteFile("ours.htm");
    Str255 spec;
    PStringAssignC(spec, path.c_str());
    PHtmlDoc* page = bench_app::App()->NewPage(spec, true);
    if (!page) {
        state.SkipWithError("the page did not open");
        return;
    }
    for (auto _ : state) {
        page->MarkModified(true);
        page->Save(nullptr);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PageBytes().size()));
}

void BM_SavePage4MbQTextDocument(benchmark::State& state) {
    const QString path = QString::fromStdString(WriteFile("peer.htm"));
    QTextDocument document;
    document.setHtml(QString::fromLatin1(PageBytes().data(), static_cast<qsizetype>(PageBytes().size())));
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write");
            return;
        }
        file.write(document.toHtml().toUtf8());
        file.flush();
        fsync(file.handle());
        if (!file.commit()) {
            state.SkipWithError("cannot commit");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PageBytes().size()));
}

BENCHMARK(BM_SavePage4Mb)->Name("save_page_4mb")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePage4MbQTextDocument)->Name("save_page_4mb_qtextdocument")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_app::Run(argc, argv, "quillet-save-bench"); }
