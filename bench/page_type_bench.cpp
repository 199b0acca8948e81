// Typing into a 3 MB page at 1024 x 768 with the caret mid-page: 1,000
// characters, one at a time, each a key event sent to the focused view and
// the events run until the window has painted. Beside it the same page in
// QTextEdit (setHtml, the caret at the same text, the same events).
// Counters: the mean and the slowest key, in milliseconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "platform/window_surface.h"
#include "tests/support/test_frame.h"
#include "bench/widgets_bench_main.h"
#include "toolbox/font_set.h"
#include "views/text_view.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kKeys = 1000;
// A text that occurs nowhere else in the page; both benchmarks search for it, so their carets
// stand at the same place although their offsets may differ.
constexpr char kMarker[] = "middle-of-the-page";

const std::string& PageHtml() {
    static const std::string html = [] {
        std::string out = "<html><head><title>big</title></head><body>\n";
        const std::size_t target = 3u * 1024 * 1024;
        for (int i = 0; out.size() < target; ++i) {
            // A paragraph here takes about 370 bytes, less than the 400 allowed, so the loop
            // cannot step over the middle without writing the marker.
            if (out.size() >= target / 2 && out.size() < target / 2 + 400) out += "<p>" + std::string(kMarker) + "</p>\n";
            out += "<p>Paragraph " + std::to_string(i) + ": ";
            for (int k = 0; k < 12; ++k) out += "some <b>words</b> of text " + std::to_string((i + k) % 89) + ' ';
            out += "</p>\n";
        }
        return out + "</body></html>\n";
    }();
    return html;
}

// Draws the view's engine over what the window asks for, and gives it the keys.
struct PageWindow : platform::WindowPainter, platform::WindowEvents {
    void Redraw(platform::WindowSurface*, const platform::Region& region) override {
        cPortSaver saver(view.Port());
        // The region arrives as const and in window coordinates; a copy is converted to the port's
        // logical coordinates, which RedrawRegion is given.
        cTempRgn area;
        *area.Get() = region;
        view.Port()->RegionToLogical(area);
        view.Engine()->View()->RedrawRegion(area, true, false, false);
    }
    void KeyDown(platform::WindowSurface*, const platform::EventRecord& record) override {
        cPortSaver saver(view.Port());
        view.WindowKey(record.message, record.modifiers);
    }
    // Declared before the view, which is given a pointer to it, so that the view is destroyed
    // first.
    TestFrame frame;
    cTextView view;
};

void Press(QWidget* widget, char c) {
    const QString text(QChar::fromLatin1(c));
    // Qt takes ownership of posted events and deletes them after delivery. The key code is that of
    // A for every character; the text of the event carries the character to type.
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text));
}

// Runs the events of one key until the window painted.
void RunKey(QWidget* widget, char c) {
    Press(widget, c);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    // Paints at once, so the time of a key includes a paint even if the events above did not bring
    // one.
    widget->repaint();
}

// typeOne handles one character and must return after the paint. Each key has a timer of its own
// because the benchmark's own time covers all 1,000 together and would hide a single slow one.
template <class TypeOne> void TypeKeys(benchmark::State& state, TypeOne typeOne) {
    double slowest = 0, total = 0;
    std::int64_t keys = 0;
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) {
            QElapsedTimer timer;
            timer.start();
            // The string has 27 characters with a space at index 10, so the typed text also
            // contains word breaks; after 27 keys it starts over.
            typeOne("abcdefghij klmnopqrstuvwxyz"[i % 27]);
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            slowest = std::max(slowest, ms);
            total += ms;
            ++keys;
        }
    }
    state.counters["ms_per_key"] = total / static_cast<double>(keys);
    state.counters["slowest_ms"] = slowest;
}

void page_type_3mb(benchmark::State& state) {
    auto page = std::make_unique<PageWindow>();
    // Created after the page and therefore destroyed before it, so the surface does not outlive
    // the painter and event receiver it points to.
    platform::WindowSurface window(kWidth, kHeight, page.get());
    window.SetEvents(page.get());
    page->view.SetParentFrame(&page->frame);
    if (page->view.Init(&window) != kNoErr) {
        state.SkipWithError("no view");
        return;
    }
    // A Pascal string: the first byte, 0x0c, is the length 12 of the path behind it.
    static const unsigned char path[] = "\x0c/tmp/big.htm";
    const std::string& html = PageHtml();
    if (page->view.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path) != kNoErr) {
        state.SkipWithError("the page did not read");
        return;
    }
    cFlowEngine& engine = *page->view.Engine();
    engine.View()->Metrics().SetLimits(0, kWidth - 14);
    engine.View()->SetViewRect(cShortRect{0, 0, kHeight, kWidth});
    // The limits have just changed, so the lines are laid out again before the caret's position is
    // asked for.
    static_cast<void>(engine.RecalcRange(0, -1));
    // Built from pointer and length, since the engine's bytes are not relied on to end in a zero.
    const std::string text(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
    const std::uint32_t caret = static_cast<std::uint32_t>(text.find(kMarker));
    engine.SetSelection(cTextRange(caret, caret), true);
    // The caret's line at the top of the window, as when the user scrolled there.
    cLongPoint at;
    std::int32_t height = 0;
    engine.OffsetToPoint(caret, 0, &at, &height);
    // Negative, to move the content up: a caret line at 5,000 gives a scroll of -5,000.
    cLongPoint delta{-at.v, 0};
    engine.View()->ScrollBy(&delta);
    auto* widget = static_cast<QWidget*>(window.Widget());
    window.Show();
    widget->setFocus();
    // Delivers the events of showing and focusing first, so that the first key is not charged with
    // the first paint.
    QCoreApplication::processEvents();
    TypeKeys(state, [&](char c) { RunKey(widget, c); });
    const std::string typed(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
    // The first ten letters stand together in the text only if the keys arrived in order at one
    // caret; the generated page does not contain them.
    if (typed.find("abcdefghij") == std::string::npos) state.SkipWithError("the keys were not typed");
    // Drops the last action while the view and its frame still exist.
    page->frame.SetLastAction(nullptr, nullptr);
}
BENCHMARK(page_type_3mb)->Unit(benchmark::kMillisecond)->Iterations(1);

void page_type_3mb_qtextedit(benchmark::State& state) {
    QTextEdit edit;
    edit.resize(kWidth, kHeight);
    edit.setHtml(QString::fromStdString(PageHtml()));
    QTextCursor cursor = edit.document()->find(QString::fromLatin1(kMarker));
    // find() returns a cursor with the marker selected. Moving it to the start of the selection
    // removes the selection, so the keys go in before the marker instead of replacing it.
    cursor.setPosition(cursor.selectionStart());
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible();
    edit.show();
    edit.setFocus();
    QCoreApplication::processEvents();
    TypeKeys(state, [&](char c) { RunKey(&edit, c); });
    if (edit.toPlainText().indexOf(QString::fromLatin1("abcdefghij")) < 0) state.SkipWithError("the keys were not typed");
}
// One iteration is already 1,000 keys, and a second would type into the text left by the first.
BENCHMARK(page_type_3mb_qtextedit)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Setting up the application and running the benchmarks is left to RunWidgetBenchmarks.
int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
