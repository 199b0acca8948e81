// Switching a 1 MB page to its source and back in the running program
// (offscreen): a key on the page, Source, a key in the source window, Page,
// each until painted; beside QTextEdit on the same bytes: a key, toHtml into
// a QPlainTextEdit, a key there, setHtml back, each painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/html_doc.h"
#include "app/main_frame.h"
#include "app/page_file.h"
#include "bench/generated_page.h"
#include "platform/secret_store.h"
#include "platform/windows.h"
#include "toolbox/pstring.h"
#include "views/page_view.h"
#include "views/text_view.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Valid only while the application object in main exists; main sets it back to null before that
// object is destroyed.
cHtmlApp* gApp = nullptr;
std::string gPagePath;

// Builds the page on the first call and keeps it. That call comes from main when it writes the
// page file, so building is not timed, and both benchmarks start from the same bytes.
const std::string& PageBytes() {
    static std::string page;
    if (page.empty()) {
        page_test::cPageBuilder built;
        bench_pages::FillPage(built, 1024 * 1024);
        static_cast<void>(page_test::WritePage(&built.engine, &page));
    }
    return page;
}

// Does nothing for a null view, for a view that is no cTextView or for one without a surface.
// Otherwise the paint is done before the call returns.
void Paint(PPageView* view) {
    if (auto* text = dynamic_cast<cTextView*>(view); text && text->Surface()) text->Surface()->UpdateNow();
}

void Settle() {
    gApp->GetMainWindow()->FireTimer(kPeriodicTimer);
    QCoreApplication::processEvents();
    gApp->Reap();
}

void page_source_page_1mb(benchmark::State& state) {
    Str255 spec;
    PStringAssignC(spec, gPagePath.c_str());
    PHtmlDoc* document = gApp->NewPage(spec, true);
    if (!document || !document->PageView()) {
        state.SkipWithError("the page did not open");
        return;
    }
    PPageView* page = document->PageView();
    Settle();
    for (auto _ : state) {
        // The caret goes to the same offset in every round, because the previous round's switch
        // and typing left it elsewhere. The typed characters are not taken out again, so the page
        // carries them into the next round.
        page->Engine()->SetSelection(cTextRange(200, 200), true);
        page->CharacterTyped('x', 0);
        Paint(page);
        // Leaves the loop with break instead of returning, so that the page windows are still
        // closed below.
        if (!gApp->RunCommand(kSourceModeCommand)) {
            state.SkipWithError("Source is disabled");
            break;
        }
        // Looked up after each switch to the source; the null test covers both a missing page file
        // and a missing source view.
        PPageView* source = page->PageFile() ? page->PageFile()->SourceView() : nullptr;
        if (!source) {
            state.SkipWithError("no source window");
            break;
        }
        Paint(source);
        source->Engine()->SetSelection(cTextRange(400, 400), true);
        source->CharacterTyped('y', 0);
        Paint(source);
        if (!gApp->RunCommand(kPageModeCommand)) {
            state.SkipWithError("Page is disabled");
            break;
        }
        Paint(page);
    }
    // auto makes a copy of the list, so destroying windows while walking through it cannot disturb
    // the loop.
    const auto children = gApp->GetMainWindow()->Children();
    for (platform::ChildWindow* child : children)
        if (auto* window = dynamic_cast<cPageWindow*>(child)) window->Destroy();
    gApp->Reap();
}

void page_source_page_1mb_qtextedit(benchmark::State& state) {
    const QString html = QString::fromLatin1(PageBytes().data(), static_cast<qsizetype>(PageBytes().size()));
    QTextEdit edit;
    edit.resize(kWidth, kHeight);
    edit.show();
    edit.setHtml(html);
    QPlainTextEdit source;
    source.resize(kWidth, kHeight);
    source.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // Made anew in each round, since setHtml at the end of the previous one replaced the
        // content of the document.
        QTextCursor cursor(edit.document());
        cursor.setPosition(200);
        cursor.insertText("x");
        // A QTextEdit draws on its viewport, so that is the widget to repaint; repaint() draws at
        // once instead of queueing an event.
        edit.viewport()->repaint();
        source.setPlainText(edit.toHtml());
        source.viewport()->repaint();
        QTextCursor at(source.document());
        at.setPosition(400);
        at.insertText("y");
        source.viewport()->repaint();
        edit.setHtml(source.toPlainText());
        edit.viewport()->repaint();
    }
}

BENCHMARK(page_source_page_1mb)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(page_source_page_1mb_qtextedit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string home = (std::filesystem::temp_directory_path() / "quillet-bench-source-XXXXXX").string();
    // mkdtemp puts the real name in place of the six X characters in the same string, so home
    // names the new folder from here on.
    if (!mkdtemp(home.data())) return 1;
    // Settings, data and profile are directed into the temporary folder before the application
    // object exists, so a run does not touch the user's own. Secrets are kept in memory for the
    // same reason.
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    cHtmlApp::SetProfilePath(home + "/quillet.ini");
    cHtmlApp::SetSecretStoreMaker(
        []() -> std::unique_ptr<platform::SecretStore> { return std::make_unique<platform::MemorySecretStore>(); });
    cHtmlApp::SetNewPageAtStart(false);
    int status = 1;
    {
        // The program is given no arguments: the benchmark's own options
        // are not files for it to open.
        int appArgc = 1;
        // An array, not a literal, because argv points to writable characters.
        char name[] = "quillet-bench";
        char* appArgv[] = {name, nullptr};
        cHtmlApp app(appArgc, appArgv);
        gApp = &app;
        if (app.Start()) {
            gPagePath = home + "/page.htm";
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before a benchmark opens it.
            std::ofstream(gPagePath, std::ios::binary) << PageBytes();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            app.Finish();
            // Stays 1 when Start() fails, and the folder is removed in either case. The inner
            // block destroys the application first, so that files it writes while ending are
            // removed too.
            status = 0;
        }
        gApp = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
