// The page view on real widgets (offscreen, 1024 x 768 client area) beside
// QTextEdit on the same HTML bytes: opening a 4 MB page up to its first
// paint (time, and peak memory growth in a child process), a page down
// through the vertical bar until painted, one typed character and one
// inserted horizontal line in a 3 MB page until painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/vector_frame.h"
#include "tests/support/page_window_app.h"
#include "bench/generated_page.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "html/entities.h"
#include "platform/application.h"
#include "platform/windows.h"
#include "toolbox/font_set.h"
#include "toolbox/preferences.h"
#include "views/text_view.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

using App = PageWindowApp;
// Set in main before any benchmark or the child run starts; PageWindow needs it to be built.
App* gApp = nullptr;


// HTML bytes of about `bytes` characters of text.
const std::string& PageBytes(std::uint32_t bytes) {
    // Two slots, chosen by size: 4096 KB is above the limit of 3500 KB and uses slot 0, 3072 KB
    // uses slot 1. Two sizes on the same side of the limit would share the page built first.
    static std::string pages[2];
    std::string& page = pages[bytes > 3500u * 1024 ? 0 : 1];
    if (page.empty()) {
        page_test::cPageBuilder built;
        bench_pages::FillPage(built, bytes);
        static_cast<void>(page_test::WritePage(&built.engine, &page));
    }
    return page;
}

// A page window whose client area is 1024 x 768.
struct PageWindow : SizedPageWindow {
    PageWindow() : SizedPageWindow(*gApp, kWidth, kHeight) {}
};

// The events of showing the widget are handled before it is returned, so callers measure their own
// work and not the widget's first appearance.
std::unique_ptr<QTextEdit> PeerEdit() {
    auto edit = std::make_unique<QTextEdit>();
    edit->resize(kWidth, kHeight);
    edit->show();
    QApplication::processEvents();
    return edit;
}

// Latin-1 turns each byte into one character, so the length stays the same and no byte can be
// rejected.
QString PeerText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void page_open_4mb(benchmark::State& state) {
    // Fetched before the loop, since the first call builds the page.
    const std::string& bytes = PageBytes(4096 * 1024);
    for (auto _ : state) {
        // Creating and destroying the window is kept out of the time, which leaves Open() as the
        // timed part.
        state.PauseTiming();
        auto window = std::make_unique<PageWindow>();
        state.ResumeTiming();
        window->Open(bytes);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    // Lets the library report bytes per second, based on the size of the HTML, markup included.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void page_open_4mb_qtextedit(benchmark::State& state) {
    const std::string& bytes = PageBytes(4096 * 1024);
    const QString html = PeerText(bytes);
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = PeerEdit();
        state.ResumeTiming();
        edit->setHtml(html);
        // setHtml alone leaves the paint to the event loop; this brings it into the timed part.
        edit->viewport()->repaint();
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// "VmHWM:" has six characters, so the number is read from index 6; stol skips the blanks before it
// and ignores the unit behind it. Gives 0 when the line is not there, and a difference of two such
// readings is then 0 as well.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The growth of the peak resident size while a page opens, measured in a
// fresh process of this program (a fork would share the parent's heap and
// threads): the page is handed over in a file, read before the baseline.
long PeakGrowth(const char* who) {
    // Owns the temporary file that carries the page to the child. An empty path means that it
    // could not be made, and the destructor then has nothing to remove.
    struct PageFile {
        PageFile() {
            path = "/tmp/quillet-bench-page-XXXXXX";
            const int fd = mkstemp(path.data());
            const std::string& bytes = PageBytes(4096 * 1024);
            // A write that stores fewer bytes than asked counts as a failure, because a shortened
            // page would give a smaller growth. The file is then removed and the path emptied.
            const bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (fd >= 0) close(fd);
            if (!written) {
                if (fd >= 0) unlink(path.c_str());
                path.clear();
            }
        }
        ~PageFile() {
            if (!path.empty()) unlink(path.c_str());
        }
        std::string path;
    };
    // Static, so the file is written once, serves both measurements and is removed when the
    // program ends.
    static const PageFile page;
    const std::string& file = page.path;
    if (file.empty()) return -1;
    // The process number is written out because popen runs the command through a shell, where
    // /proc/self would mean the shell or what it starts. With the program name this makes four
    // arguments, the count main tests for.
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --rss-child " + who + " " + file;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long growth = -1;
    // The child prints one number. If none can be read, -1 is returned and appears as such in the
    // counter.
    if (std::fscanf(pipe, "%ld", &growth) != 1) growth = -1;
    pclose(pipe);
    return growth;
}

int RssChild(const std::string& who, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Taken after the application has started and the page has been read, so neither counts. Both
    // readings are peaks, so the difference shows just the memory beyond the highest mark reached
    // so far and cannot be negative.
    const long before = PeakKilobytes();
    if (who == "ours") {
        PageWindow window;
        window.Open(bytes);
        std::printf("%ld\n", PeakKilobytes() - before);
    } else {
        // Created after the baseline, like the PageWindow above, so both sides include the memory
        // of their widget.
        auto edit = PeerEdit();
        edit->setHtml(PeerText(bytes));
        edit->viewport()->repaint();
        std::printf("%ld\n", PeakKilobytes() - before);
    }
    // Output to a pipe is buffered, so the number is pushed out before the child goes on to end
    // the application.
    std::fflush(stdout);
    return 0;
}

void page_open_4mb_rss(benchmark::State& state) {
    long growth = 0;
    // The time of this benchmark covers starting a whole process; the counter is its result.
    for (auto _ : state) growth = PeakGrowth("ours");
    state.counters["peak_growth_kb"] = static_cast<double>(growth);
}

void page_open_4mb_rss_qtextedit(benchmark::State& state) {
    long growth = 0;
    for (auto _ : state) growth = PeakGrowth("peer");
    state.counters["peak_growth_kb"] = static_cast<double>(growth);
}

void page_scroll_page(benchmark::State& state) {
    PageWindow window;
    window.Open(PageBytes(4096 * 1024));
    platform::WindowSurface* surface = window.view->Surface();
    for (auto _ : state) {
        // The scroll runs first, and the position is tested after it. At the bottom, for example
        // scroll 9,232 + 768 with a content height of 10,000, the view returns to the top untimed,
        // so later steps have a page to move by. That round still counts as an iteration, without
        // a timed paint.
        if (!surface->TriggerScroll(true, platform::kScrollPageDown) ||
            window.view->Engine()->View()->Metrics().GetScroll().v + kHeight >=
                window.view->Engine()->View()->GetContentHeight()) {
            state.PauseTiming();
            surface->TriggerScroll(true, platform::kScrollTop);
            surface->UpdateNow();
            state.ResumeTiming();
            continue;
        }
        surface->UpdateNow();
    }
}

void page_scroll_page_qtextedit(benchmark::State& state) {
    auto edit = PeerEdit();
    edit->setHtml(PeerText(PageBytes(4096 * 1024)));
    QScrollBar* bar = edit->verticalScrollBar();
    for (auto _ : state) {
        // Tested before the step here, since triggerAction gives no answer; a round that finds the
        // bar at its end goes back to the top instead of scrolling.
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            edit->viewport()->repaint();
            state.ResumeTiming();
            continue;
        }
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        edit->viewport()->repaint();
    }
}

void page_key_redraw_3mb(benchmark::State& state) {
    PageWindow window;
    window.Open(PageBytes(3072 * 1024));
    cFlowEngine* engine = window.view->Engine();
    // The caret is set once; the backspace in each round brings it back to 200.
    engine->SetSelection(cTextRange(200, 200), true);
    const unsigned char x = 'x';
    const unsigned char backspace = 8;
    for (auto _ : state) {
        engine->Key(&x, 1);
        // Both this and UpdateNow() belong to the timed part, which runs from the key to the
        // finished paint.
        window.view->Update(true, true, 1, true);
        window.view->Surface()->UpdateNow();
        state.PauseTiming();
        // 8 is the ASCII backspace. It removes the typed character outside the timing, so that the
        // page does not grow from round to round, and the paint after it leaves nothing pending
        // for the next key.
        engine->Key(&backspace, 0);
        window.view->Surface()->UpdateNow();
        state.ResumeTiming();
    }
}

void page_key_redraw_3mb_qtextedit(benchmark::State& state) {
    auto edit = PeerEdit();
    edit->setHtml(PeerText(PageBytes(3072 * 1024)));
    QTextCursor cursor(edit->document());
    cursor.setPosition(200);
    edit->setTextCursor(cursor);
    for (auto _ : state) {
        edit->textCursor().insertText("x");
        edit->viewport()->repaint();
        state.PauseTiming();
        // Removes the typed character again, so each round inserts at offset 200 into the same
        // text.
        edit->textCursor().deletePreviousChar();
        edit->viewport()->repaint();
        state.ResumeTiming();
    }
}

// Insert > Horizontal Line at mid-page of a 3 MB page until painted; the
// rule is taken out again outside the timing.
void page_insert_rule_3mb(benchmark::State& state) {
    PageWindow window;
    window.Open(PageBytes(3072 * 1024));
    cFlowEngine* engine = window.view->Engine();
    // Worked out once; it stays the middle because each round takes out what it put in.
    const std::uint32_t mid = engine->Text().Length() / 2;
    for (auto _ : state) {
        // Set in every round, as inserting and removing the line may leave the selection
        // elsewhere.
        engine->SetSelection(cTextRange(mid, mid), false);
        static_cast<void>(window.view->DoInsertCommand(25800));  // an insert id: always answered
        window.view->Update(true, true, 1, true);
        window.view->Surface()->UpdateNow();
        state.PauseTiming();
        // The last action belongs to the insertion, so it is dropped before the line is removed
        // directly through the engine and not through undo.
        window.view->ClearLastAction(true);
        // The line takes up one character in the text, so replacing mid to mid + 1 with an empty
        // insertion removes exactly that.
        if (engine->Replace(cTextRange(mid, mid + 1), cInsertSpec()) != kNoErr) state.SkipWithError("undo");
        window.view->Surface()->UpdateNow();
        state.ResumeTiming();
    }
}

void page_insert_rule_3mb_qtextedit(benchmark::State& state) {
    auto edit = PeerEdit();
    edit->setHtml(PeerText(PageBytes(3072 * 1024)));
    const int mid = edit->document()->characterCount() / 2;
    for (auto _ : state) {
        // A new cursor for each round, because insertHtml moves its cursor behind the inserted
        // line.
        QTextCursor cursor(edit->document());
        cursor.setPosition(mid);
        cursor.insertHtml("<hr>");
        edit->viewport()->repaint();
        state.PauseTiming();
        edit->document()->undo();
        edit->viewport()->repaint();
        state.ResumeTiming();
    }
}

BENCHMARK(page_open_4mb)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(page_open_4mb_qtextedit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(page_open_4mb_rss)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(page_open_4mb_rss_qtextedit)->Unit(benchmark::kMillisecond)->Iterations(1);
// Scrolling, typing and inserting restore their state in each round, so the library may choose how
// often to repeat them; the slow openings above have fixed counts.
BENCHMARK(page_scroll_page)->Unit(benchmark::kMicrosecond);
BENCHMARK(page_scroll_page_qtextedit)->Unit(benchmark::kMicrosecond);
BENCHMARK(page_key_redraw_3mb)->Unit(benchmark::kMicrosecond);
BENCHMARK(page_key_redraw_3mb_qtextedit)->Unit(benchmark::kMicrosecond);
BENCHMARK(page_insert_rule_3mb)->Unit(benchmark::kMicrosecond);
BENCHMARK(page_insert_rule_3mb_qtextedit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // A platform already chosen in the environment is kept, so the same program can also run on a
    // visible screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    gApp = &app;
    if (!StartPageGlobals()) return 1;
    cDefaultPreferences prefs;
    prefs.genAppName = 0;
    // Installed by address, so prefs has to outlive its use; the normal end of main takes it out
    // again before prefs is destroyed.
    InstallPreferences(&prefs);
    if (!app.Start()) return 1;
    // The child run that PeakGrowth starts. It comes after Start(), because it opens real windows,
    // and before the benchmark library sees the arguments, which are not meant for it.
    if (argc == 4 && std::string(argv[1]) == "--rss-child") {
        const int status = RssChild(argv[2], argv[3]);
        app.Finish();
        return status;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Follows Shutdown(), when no benchmark can need the application any more.
    app.Finish();
    InstallPreferences(nullptr);
    return 0;
}
