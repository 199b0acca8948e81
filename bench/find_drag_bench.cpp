// Find and Replace All in the page view (offscreen, 1024 x 768) beside
// QTextDocument and QTextEdit on the same HTML bytes: every occurrence of a
// word in a 4 MB page, each search from the end of the last (with and
// without case); a word found 10,000 times replaced by a longer one until
// painted, and that Replace All undone; and one step of a drag over the
// 4 MB page that moves the drop caret one line, until painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstring>
#include <memory>
#include <string>

#include "app/common_window.h"
#include "app/vector_frame.h"
#include "bench/generated_page.h"
#include "platform/drag.h"
#include "toolbox/drag_ref.h"
#include "toolbox/port.h"
#include "tests/support/page_window_app.h"
#include "tests/support/test_frame.h"
#include "toolbox/preferences.h"
#include "views/find_settings.h"
#include "views/text_search.h"
#include "views/text_view.h"

namespace {

// Runs finding, Replace All, its undo and drag steps on the program's page view and on Qt's text
// classes, giving both the same page bytes. Short named functions choose the case and call a
// shared body, one for our view and one for the peer. Our side opens a PageWindow through the
// global gApp and takes the search words from the global find settings, which Settings must fill
// before a search starts. The pages are built once and kept. main brings up preferences, windows,
// case tables and find settings in that order, and takes them down in reverse.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Points to the application object in main and is set before any benchmark runs; PageWindow
// dereferences it without a test.
PageWindowApp* gApp = nullptr;

const std::string& FourMegabytes() {
    static std::string page;
    // An empty string means not built yet. The callers first ask for the page ahead of their timed
    // loops, so generating it is not measured.
    if (page.empty()) {
        page_test::cPageBuilder built;
        bench_pages::FillPage(built, 4096 * 1024);
        static_cast<void>(page_test::WritePage(&built.engine, &page));
    }
    return page;
}

// 10,000 paragraphs, each holding the word once.
const std::string& TenThousand() {
    static std::string page;
    if (page.empty()) {
        page = "<html><body>";
        // The word beta occurs once in each paragraph and in none of the other words, which gives
        // exactly 10,000 hits.
        for (int i = 0; i < 10000; ++i) page += "<p>alpha beta gamma delta</p>";
        page += "</body></html>";
    }
    return page;
}

// The frame that answers Undo stands in for the page's window; as a base
// before the window it outlives the view.
struct UndoFrame {
    TestFrame undo;
};
struct PageWindow : UndoFrame, SizedPageWindow {
    // The view is made by the SizedPageWindow base, so its parent can be set only here, once both
    // bases exist.
    PageWindow() : SizedPageWindow(*gApp, kWidth, kHeight) { view->SetParentFrame(&undo); }
};

// Fills the find settings shared by the whole program. The texts go in as bytes with a length and
// without the closing zero, so an empty replacement has length 0.
void Settings(const char* find, const char* replacement, bool matchCase) {
    cFindSettings& s = *GetFindSettings();
    static_cast<void>(s.SetFindText(reinterpret_cast<const unsigned char*>(find),
                                    static_cast<std::int32_t>(std::strlen(find))));
    static_cast<void>(s.SetReplaceText(reinterpret_cast<const unsigned char*>(replacement),
                                       static_cast<std::int32_t>(std::strlen(replacement))));
    s.matchCase = matchCase ? 1 : 0;
}

void FindAll(benchmark::State& state, bool matchCase) {
    PageWindow window;
    window.Open(FourMegabytes());
    Settings("lazy", "", matchCase);
    std::int64_t found = 0;
    for (auto _ : state) {
        // Engine, host and start are set anew in each pass, so that every pass searches the page
        // from its beginning.
        cFlowEngine* engine = window.view->Engine();
        cFlowHostElement* host = nullptr;
        std::uint32_t start = 0;
        found = 0;
        // A negative result ends the search. The 4 is the length of "lazy": after a hit at 100 the
        // next search starts at 104.
        for (std::int32_t at; (at = window.view->FindInRuns(engine, host, start, false)) >= 0; ++found)
            start = static_cast<std::uint32_t>(at) + 4;
    }
    // Hits of the last pass and not a sum over passes, so the number can be compared directly with
    // the peer's.
    state.counters["found"] = static_cast<double>(found);
}

void FindAllPeer(benchmark::State& state, bool matchCase) {
    QTextDocument document;
    document.setHtml(QString::fromLatin1(FourMegabytes().data(), static_cast<qsizetype>(FourMegabytes().size())));
    // Qt ignores case unless told otherwise, so the empty flags are the search without case.
    const QTextDocument::FindFlags flags = matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    std::int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        // Given a cursor, find starts after its selection, which is the last hit; a null cursor
        // means there is no further one.
        for (QTextCursor at = document.find("lazy", 0, flags); !at.isNull(); at = document.find("lazy", at, flags))
            ++found;
    }
    state.counters["found"] = static_cast<double>(found);
}

void find_all_4mb(benchmark::State& state) { FindAll(state, true); }
void find_all_4mb_qtextdocument(benchmark::State& state) { FindAllPeer(state, true); }
void find_all_4mb_nocase(benchmark::State& state) { FindAll(state, false); }
void find_all_4mb_nocase_qtextdocument(benchmark::State& state) { FindAllPeer(state, false); }

// With undo set, the replacement is untimed preparation and taking it back is timed; otherwise the
// replacement itself is. Each pass needs a new window, because the last one no longer holds the
// original text.
void ReplaceAll(benchmark::State& state, bool undo) {
    Settings("beta", "betamax", true);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<PageWindow>();
        window->Open(TenThousand());
        if (undo) {
            window->view->ReplaceAll();
            // Paints the replaced text before the clock starts, so the timed paint belongs to the
            // undo alone.
            window->view->Surface()->UpdateNow();
        }
        state.ResumeTiming();
        if (undo) static_cast<void>(window->undo.DoCommand(kUndoCommand, 0));  // the frame answers Undo
        else window->view->ReplaceAll();
        // Painting is forced here for both cases, which makes it part of the measured time.
        window->view->Surface()->UpdateNow();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void ReplaceAllPeer(benchmark::State& state, bool undo) {
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = std::make_unique<QTextEdit>();
        edit->resize(kWidth, kHeight);
        edit->show();
        edit->setHtml(QString::fromLatin1(TenThousand().data(), static_cast<qsizetype>(TenThousand().size())));
        // Lets the pending show and paint events run now, so that they do not fall into the timed
        // part.
        QApplication::processEvents();
        auto replace = [&edit] {
            QTextDocument* document = edit->document();
            QTextCursor block(document);
            // One edit block joins the 10,000 insertions into a single undo step, so one call of
            // undo() takes them all back.
            block.beginEditBlock();
            // insertText replaces the selected hit and leaves the cursor behind it, so the search
            // goes on after "betamax" and does not find the beta inside it again.
            for (QTextCursor at = document->find("beta", 0, QTextDocument::FindCaseSensitively); !at.isNull();
                 at = document->find("beta", at, QTextDocument::FindCaseSensitively))
                at.insertText("betamax");
            block.endEditBlock();
            edit->viewport()->repaint();
        };
        if (undo) replace();
        state.ResumeTiming();
        if (undo) {
            edit->document()->undo();
            edit->viewport()->repaint();
        } else {
            replace();
        }
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}

// The view arrives as refCon, the pointer given to the cDragRef in DragOver; this passes each drag
// message on to it.
std::uint32_t TrackView(std::int16_t message, void*, void* refCon, cDragRef* drag) {
    return static_cast<PPageView*>(refCon)->DragTrack(message, drag);
}

std::uint32_t DropOnView(void*, void* refCon, cDragRef* drag) { return static_cast<PPageView*>(refCon)->Drop(drag); }

void DragOver(benchmark::State& state) {
    PageWindow window;
    window.Open(FourMegabytes());
    cTextView& view = *window.view;
    // Two points a line apart, in the middle of the first lines shown.
    view.FocusDraw();
    cShortPoint first{}, second{};
    std::int32_t height = 0;
    // Gives the place of text position 40 and the height of its line, from which both drop points
    // are worked out.
    view.Engine()->PositionToPoint(40, 0, &first, &height);
    // Half the line height puts the point in the middle of the line, and subtracting the origin
    // turns it into port coordinates. With v 10, height 16 and origin 0 this is 18, and the second
    // point lies at 34.
    const std::int16_t v = static_cast<std::int16_t>(first.v + height / 2 - view.Port()->OriginV());
    // The point's vertical part comes first. One pixel is added to the horizontal part to get just
    // past the character's edge.
    first = {v, static_cast<std::int16_t>(first.h + 1 - view.Port()->OriginH())};
    second = {static_cast<std::int16_t>(v + height), first.h};
    auto drop = platform::MakeForeignDrop({{"text/plain", "dropped"}}, kDropCopy);
    cDragRef target(TrackView, DropOnView, nullptr, &view);
    target.SetDropPoint(first);
    static_cast<void>(target.NotifyEnter(drop.get()));  // entering shows nothing
    bool down = false;
    std::uint32_t effect = kDropNone;
    for (auto _ : state) {
        // Alternates between the lines, because a step to the same point would leave the caret
        // where it is. The first step goes to the second line.
        down = !down;
        // The point has to be set before the notification, which carries no position of its own.
        target.SetDropPoint(down ? second : first);
        effect = target.NotifyInWindow();
        view.Surface()->UpdateNow();
    }
    // Each step showed the drop (a copy) at a caret of its own line.
    state.counters["effect"] = static_cast<double>(effect);
    // Ends the drag while the view still exists; the window is destroyed when the function
    // returns.
    target.NotifyLeave();
}

void DragOverPeer(benchmark::State& state) {
    QTextEdit edit;
    edit.resize(kWidth, kHeight);
    edit.show();
    edit.setHtml(QString::fromLatin1(FourMegabytes().data(), static_cast<qsizetype>(FourMegabytes().size())));
    QApplication::processEvents();
    QWidget* viewport = edit.viewport();
    // Takes the rectangle of the line near y = 40, so that the two points lie in the middle of
    // neighbouring lines.
    const QRect line = edit.cursorRect(edit.cursorForPosition(QPoint(200, 40)));
    const QPoint first(200, line.center().y());
    const QPoint second(200, line.center().y() + line.height());
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    QDragEnterEvent enter(first, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Drag events go to the viewport, the widget that shows the text, and the enter event comes
    // before the first move, as in a real drag.
    QApplication::sendEvent(viewport, &enter);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        // A new event for each step, since an event object also carries whether it was accepted.
        QDragMoveEvent move(down ? second : first, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        viewport->repaint();
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
}

void drag_over_4mb(benchmark::State& state) { DragOver(state); }
void drag_over_4mb_qtextedit(benchmark::State& state) { DragOverPeer(state); }

void replace_all_10k(benchmark::State& state) { ReplaceAll(state, false); }
void replace_all_10k_qtextedit(benchmark::State& state) { ReplaceAllPeer(state, false); }
void replace_all_undo_10k(benchmark::State& state) { ReplaceAll(state, true); }
void replace_all_undo_10k_qtextedit(benchmark::State& state) { ReplaceAllPeer(state, true); }

}  // namespace

BENCHMARK(find_all_4mb)->Unit(benchmark::kMillisecond);
BENCHMARK(find_all_4mb_qtextdocument)->Unit(benchmark::kMillisecond);
BENCHMARK(find_all_4mb_nocase)->Unit(benchmark::kMillisecond);
BENCHMARK(find_all_4mb_nocase_qtextdocument)->Unit(benchmark::kMillisecond);
// Each pass builds a whole window outside the timed part. The library would choose its count from
// the timed part only, so a fixed 3 keeps the run short.
BENCHMARK(replace_all_10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(replace_all_10k_qtextedit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(replace_all_undo_10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(replace_all_undo_10k_qtextedit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(drag_over_4mb)->Unit(benchmark::kMillisecond);
BENCHMARK(drag_over_4mb_qtextedit)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Set only when the caller has chosen no platform, and before the application object is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PageWindowApp app(argc, argv);
    gApp = &app;
    if (!StartPageGlobals()) return 1;
    // Installed by address, so the object has to live until the null pointer is installed at the
    // end.
    cDefaultPreferences prefs;
    prefs.genAppName = 0;
    InstallPreferences(&prefs);
    if (!app.Start()) return 1;
    // Evaluated from left to right: the find settings are created only if the case tables came up.
    if (InitSearchCaseTables() != kNoErr || !CreateFindSettings()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the last benchmark, when no window is left that could still search.
    DeleteFindSettings();
    FreeSearchCaseTables();
    app.Finish();
    InstallPreferences(nullptr);
    return 0;
}
