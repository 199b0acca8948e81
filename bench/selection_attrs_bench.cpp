// What the Format bar and the style list read of the selection, on one
// generated 3 MB page of mixed styles, links, headings and lists: the caret
// moved to the next of fixed positions across the page, the cache made
// stale as an update makes it, then every getter (float flags and common
// link included); and the same over a 4 KB selection of mixed runs. Beside
// each, the same HTML in a QTextDocument: the cursor's char and block
// formats, its list and anchor; for the range, a walk of the selection's
// fragments comparing weight, italic, size, colour and anchor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <memory>
#include <string>
#include <vector>

#include "bench/widgets_bench_main.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "tests/support/test_frame.h"
#include "toolbox/link_ref.h"
#include "views/selection_attributes.h"
#include "views/text_view.h"

namespace {

constexpr int kPositions = 997;
// Doubles as the margin that Positions keeps free at the end of the text, so a range starting at
// the last position still ends inside it. The Qt benchmarks count the same number in characters.
constexpr std::uint32_t kRangeBytes = 4096;

// Built on the first call and kept, so both sides read the same bytes. The size is tested before a
// section is added, so the page ends a little over 3 MB. Link targets change from one link to the
// next: section 36 starts with page36, then page0, then page1, which gives a range differing links
// to compare.
const std::string& PageHtml() {
    static const std::string html = [] {
        std::string out = "<html><head><title>big</title></head><body>\n";
        const std::size_t target = 3u * 1024 * 1024;
        for (int i = 0; out.size() < target; ++i) {
            out += "<h2>Section " + std::to_string(i) + "</h2>\n<p>";
            for (int k = 0; k < 8; ++k)
                out += "plain words <b>bold words</b> <i>italic <b>both</b></i> <a href=\"page" +
                       std::to_string((i + k) % 37) + ".htm\">a link</a> <font size=5 color=\"#C00000\">big red</font> ";
            out += "</p>\n<ul><li>first item<li>second <b>item</b><li>third item</ul>\n";
        }
        return out + "</body></html>\n";
    }();
    return html;
}

struct OurPage {
    TestFrame frame;
    cTextView view;
    // A constructor has no return value to report an error with, so this stays false when Init or
    // the parse fails, and OurAttributes then skips its run.
    bool ready = false;
    OurPage() {
        view.SetParentFrame(&frame);
        if (view.Init(nullptr) != kNoErr) return;
        // A length byte comes first: 0x0c is 12, the length of "/tmp/big.htm". Change both
        // together. The hex escape ends at the slash; a path starting with a hex digit would be
        // swallowed into it.
        static const unsigned char path[] = "\x0c/tmp/big.htm";
        const std::string& html = PageHtml();
        if (view.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path) != kNoErr) return;
        cFlowEngine& engine = *view.Engine();
        // The limits go in before the recalculation, which would otherwise work from whatever the
        // metrics held.
        engine.View()->Metrics().SetLimits(0, 1010);
        static_cast<void>(engine.RecalcRange(0, -1));  // lines for the float test
        ready = true;
    }
};

// The page is read on the first call and shared by the caret and range runs. The benchmark library
// may call a function several times to settle its iteration count, and a local page would be
// parsed again each time.
OurPage& Ours() {
    static OurPage page;
    return page;
}

// Spreads the starts evenly from 0. For a length of 1,000,000 the step is 995,903 / 997, so the
// second start is 998 and the last 994,904, whose range ends at 999,000. The length must be above
// kRangeBytes, since the unsigned subtraction would wrap; the product is taken in 64 bits because
// a text of some 4.4 million would overflow 32.
std::vector<std::uint32_t> Positions(std::uint32_t length) {
    std::vector<std::uint32_t> at;
    for (int i = 0; i < kPositions; ++i)
        at.push_back(static_cast<std::uint32_t>((static_cast<std::uint64_t>(length - kRangeBytes - 1) * i) / kPositions));
    return at;
}

// The template flag chooses the selection's end: the start itself for a caret, 4096 further on for
// a range. Moving the selection and the update are inside the timed loop, so their cost is part of
// the figure along with the getters.
template <bool kRange> void OurAttributes(benchmark::State& state) {
    OurPage& page = Ours();
    if (!page.ready) {
        // SkipWithError marks the run as failed but does not leave the function, hence the return.
        state.SkipWithError("the page did not read");
        return;
    }
    cFlowEngine& engine = *page.view.Engine();
    const std::vector<std::uint32_t> at = Positions(engine.Text().Length());
    std::size_t next = 0;
    std::uint64_t seen = 0;
    for (auto _ : state) {
        const std::uint32_t start = at[next++ % at.size()];
        engine.SetSelection(cTextRange(start, kRange ? start + kRangeBytes : start), false);
        page.view.Update(false, false, 0, false);  // marks the cache stale as every update does
        cSelectionAttributes& a = page.view.SelectionAttributes();
        // Fresh zeros each round, because size and bits are added to the sum below and must be
        // defined even if a getter writes nothing.
        std::uint8_t size = 0, kind = 0, list = 0, alignment = 0, numbering = 0;
        std::uint32_t bits = 0;
        cRgbColor color;
        bool left = false, right = false;
        seen += a.GetSize(size) + a.GetStyleBits(bits) + a.GetColor(color) + a.GetParaFormat(kind, list) +
                a.GetParaAttrA(alignment) + a.GetParaAttrB(numbering);
        a.GetFloatFlags(left, right);
        // The outputs are read in a statement after the getters. Inside one sum the order of the
        // operands is unspecified, and size could be read before GetSize had filled it.
        seen += (a.GetLink() != nullptr) + left + right + size + bits;
    }
    benchmark::DoNotOptimize(seen);
}

void selection_attrs_caret(benchmark::State& state) { OurAttributes<false>(state); }
void selection_attrs_range(benchmark::State& state) { OurAttributes<true>(state); }

// Allocated once and never deleted, so no document destructor runs during static teardown.
QTextDocument& Peer() {
    static QTextDocument* document = [] {
        auto* d = new QTextDocument;
        d->setHtml(QString::fromStdString(PageHtml()));
        return d;
    }();
    return *document;
}

void selection_attrs_caret_qtextcursor(benchmark::State& state) {
    QTextDocument& document = Peer();
    const std::vector<std::uint32_t> at = Positions(static_cast<std::uint32_t>(document.characterCount()));
    QTextCursor cursor(&document);
    std::size_t next = 0;
    std::uint64_t seen = 0;
    for (auto _ : state) {
        cursor.setPosition(static_cast<int>(at[next++ % at.size()]));
        const QTextCharFormat chars = cursor.charFormat();
        const QTextBlockFormat block = cursor.blockFormat();
        // Null outside a list, where the sum takes 0. A disc list has a negative style, which
        // merely wraps in the unsigned sum; the total is a sink, not a result.
        QTextList* list = cursor.currentList();
        seen += chars.fontWeight() + chars.fontItalic() + static_cast<std::uint64_t>(chars.fontPointSize()) +
                chars.foreground().color().rgb() + chars.anchorHref().size() + static_cast<std::uint64_t>(block.alignment().toInt()) +
                (list ? list->format().style() : 0) + block.headingLevel();
    }
    benchmark::DoNotOptimize(seen);
}

void selection_attrs_range_qtextcursor(benchmark::State& state) {
    QTextDocument& document = Peer();
    const std::vector<std::uint32_t> at = Positions(static_cast<std::uint32_t>(document.characterCount()));
    std::size_t next = 0;
    std::uint64_t seen = 0;
    for (auto _ : state) {
        const int start = static_cast<int>(at[next++ % at.size()]);
        const int end = start + static_cast<int>(kRangeBytes);
        bool first = true, weight = true, italic = true, size = true, colour = true, anchor = true;
        QTextCharFormat base;
        // Starts at the block holding the start position and stops at one beginning at or past the
        // end.
        for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Drops fragments that merely touch the start: with start 100, one at 90 of length
                // 10 ends at 100 and is skipped, while length 11 overlaps by a character.
                if (fragment.position() + fragment.length() <= start) continue;
                // Leaves the inner loop; the outer one then ends too, as the next block lies
                // further on still.
                if (fragment.position() >= end) break;
                const QTextCharFormat f = fragment.charFormat();
                // The first overlapping fragment is the standard for the rest. A flag that has
                // turned false stays false and its comparison is no longer made, but the walk
                // still visits the remaining fragments.
                if (first) {
                    base = f;
                    first = false;
                    continue;
                }
                weight = weight && f.fontWeight() == base.fontWeight();
                italic = italic && f.fontItalic() == base.fontItalic();
                size = size && f.fontPointSize() == base.fontPointSize();
                colour = colour && f.foreground() == base.foreground();
                anchor = anchor && f.anchorHref() == base.anchorHref();
            }
        }
        seen += weight + italic + size + colour + anchor;
    }
    benchmark::DoNotOptimize(seen);
}

BENCHMARK(selection_attrs_caret)->Unit(benchmark::kMicrosecond);
BENCHMARK(selection_attrs_caret_qtextcursor)->Unit(benchmark::kMicrosecond);
BENCHMARK(selection_attrs_range)->Unit(benchmark::kMicrosecond);
BENCHMARK(selection_attrs_range_qtextcursor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
