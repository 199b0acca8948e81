// The Table Properties pane on a page holding one table of 200 rows and 20
// columns, the pane shown on its Cells page: the caret moved to the next
// cell and the pane refreshed and painted; and all 4,000 cells selected
// (all alike, so no early exit) and the Cells page reloaded. Beside each,
// the same table as a QTextTable: the cursor moved to the next cell and its
// format and the table's set into the same widgets, painted alike; and the
// cells of QTextCursor::selectedTableCells compared on the same fields.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QWidget>

#include <memory>
#include <string>

#include "bench/widgets_bench_main.h"
#include "dialogs/table_settings_dlg.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/test_frame.h"
#include "views/text_view.h"

namespace {

// Compares the Table Properties pane with a QTextTable of the same shape by sending both through
// the same pane widgets. OurTable parses generated HTML into a view, finds the table element in it
// and brings up the pane; PeerTable builds the Qt table directly, and ShowPeerCell copies one of
// its cells into the pane. Both objects are made on first use and then kept, so the benchmarks
// share one pane, one active cell and one selection. The QTextTable runs need OurTable too, since
// its window is what they fill and paint. Every run tests the ready flag before touching the pane.
constexpr int kRows = 200;
constexpr int kColumns = 20;
constexpr int kCells = kRows * kColumns;

std::string TableHtml() {
    std::string out = "<html><body><table border=1 width=\"90%\">\n";
    for (int r = 0; r < kRows; ++r) {
        out += "<tr>";
        // The text is the row-major index, so row 1, column 0 holds 20, and the peer numbers its
        // cells alike. Width and alignment are the same in every cell; only the text differs.
        for (int c = 0; c < kColumns; ++c) out += "<td width=\"5%\" valign=top>" + std::to_string(r * kColumns + c) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table></body></html>\n";
}

// Finds the pane by its window title among the top-level widgets. Null means no such window, and
// OurTable then stays not ready.
QWidget* PaneWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "Table Properties") return top;
    return nullptr;
}

// The constructor gives up at the first step that fails and leaves ready false. Members are
// destroyed in reverse order, so the pane goes before the view it targets, and the view before its
// parent frame.
struct OurTable {
    TestFrame frame;
    cTextView view;
    cTableElement* table = nullptr;
    std::unique_ptr<CTableSettingsDialog> pane;
    QWidget* window = nullptr;
    // Set only by the last step, so true means that table, pane and window are all non-null.
    bool ready = false;
    OurTable() {
        view.SetParentFrame(&frame);
        if (view.Init(nullptr) != kNoErr) return;
        // A Pascal string: the first byte is the length, 0x0e = 14, the number of characters in
        // /tmp/table.htm. A changed path needs a changed count.
        static const unsigned char path[] = "\x0e/tmp/table.htm";
        const std::string html = TableHtml();
        if (view.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path) != kNoErr) return;
        cFlowEngine& page = *view.Engine();
        static_cast<void>(page.RecalcRange(0, -1));  // laid out once, as a shown page is
        // Stops at the first run object that is a table; dynamic_cast gives null for any other
        // kind, so the search goes on.
        for (std::int32_t i = 0; i < page.Runs().Count() && !table; ++i)
            table = dynamic_cast<cTableElement*>(page.Runs().ObjectAt(i));
        // With exactly 200 * 20 = 4,000 cells, the indexes 0 to 3,999 used by the benchmarks all
        // name a cell.
        if (!table || table->CellCount() != kCells) return;
        // The table and its first cell are made active before the pane gets its target, so that
        // state is in place whenever the pane first reads the view.
        static_cast<void>(page.SetActiveObject(table, true));
        table->ActivateCell(0, false);
        pane = std::make_unique<CTableSettingsDialog>(kTablePaneDialog, nullptr);
        if (!pane->CreatePane()) return;
        pane->SetTarget(&view);
        pane->SelectPage(kCellsPageEvent);
        pane->Window()->Show(true);
        window = PaneWindow();
        ready = window != nullptr;
    }
};

OurTable& Ours() {
    // Built by the first benchmark that asks, outside its timed loop, and not during static
    // initialisation, when no application object exists yet.
    static OurTable table;
    return table;
}

void table_pane_caret(benchmark::State& state) {
    OurTable& ours = Ours();
    if (!ours.ready) {
        state.SkipWithError("the page or the pane did not come up");
        return;
    }
    std::int32_t cell = 0;
    for (auto _ : state) {
        // Starts with cell 1 and wraps from 3,999 to 0, so every pass moves to a cell other than
        // the one shown.
        cell = (cell + 1) % kCells;
        ours.table->ActivateCell(cell, false);
        ours.pane->Refresh();
        // repaint() paints before it returns, which keeps the painting inside the timed pass;
        // update() would only queue it for an event loop that does not run here.
        ours.window->repaint();
    }
    benchmark::DoNotOptimize(ours.pane->ActiveCell());
}

void table_pane_selection(benchmark::State& state) {
    OurTable& ours = Ours();
    if (!ours.ready) {
        state.SkipWithError("the page or the pane did not come up");
        return;
    }
    ours.table->SetCellSelection(0, kCells - 1, false);
    // Refreshes once before the loop, so that the passes time the page reload alone.
    ours.pane->Refresh();
    for (auto _ : state) ours.pane->LoadCellPage();
    benchmark::DoNotOptimize(ours.pane->ActiveCell());
    // The table is shared, so the selection is dropped and cell 0 made active again for whichever
    // benchmark runs next.
    ours.table->ClearCellSelection(false);
    ours.table->ActivateCell(0, false);
}

// The peer: a QTextTable, its formats shown in the same pane's widgets.
struct PeerTable {
    // The document owns the table inserted into it, so the plain pointer below is valid as long as
    // this member lives.
    QTextDocument document;
    QTextTable* table = nullptr;
    PeerTable() {
        QTextCursor cursor(&document);
        QTextTableFormat format;
        format.setBorder(1);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 90));
        QList<QTextLength> widths;
        // Twenty columns of 5% each, the same widths as the td elements of the HTML table.
        for (int c = 0; c < kColumns; ++c) widths << QTextLength(QTextLength::PercentageLength, 5);
        format.setColumnWidthConstraints(widths);
        table = cursor.insertTable(kRows, kColumns, format);
        for (int i = 0; i < kCells; ++i) {
            // Index 21 becomes row 1, column 1.
            QTextTableCell cell = table->cellAt(i / kColumns, i % kColumns);
            // format() returns a copy, so the changed alignment reaches the cell only through
            // setFormat.
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignTop);
            cell.setFormat(cellFormat);
            cell.firstCursorPosition().insertText(QString::number(i));
        }
    }
};

PeerTable& Peer() {
    static PeerTable peer;
    return peer;
}

// What the Cells page shows of a cell, set into the pane's own widgets.
void ShowPeerCell(CTableSettingsDialog& pane, const QTextTable& table, const QTextTableCell& cell) {
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    const QTextTableFormat tableFormat = table.format();
    platform::Dialog* page = pane.GetItem(kCellWidthItem);
    // Widths belong to the table's columns and not to its cells. value() returns a default length
    // for a column without a constraint instead of failing.
    const QTextLength width = tableFormat.columnWidthConstraints().value(cell.column());
    page->SetItemText(kCellWidthItem, std::to_string(static_cast<int>(width.rawValue())));
    // Entry 2 stands for percent and entry 1 for any other length; the peer's 5% columns show as
    // "5" with entry 2.
    page->SetComboSelection(kCellWidthUnitItem, width.type() == QTextLength::PercentageLength ? 2 : 1);
    // The peer sets no cell height, so the field is emptied and its unit put on entry 0.
    page->SetItemText(kCellHeightItem, "");
    page->SetComboSelection(kCellHeightUnitItem, 0);
    page->SetItemText(kCellColSpanItem, std::to_string(cell.columnSpan()));
    page->SetItemText(kCellRowSpanItem, std::to_string(cell.rowSpan()));
    page->SetComboSelection(kCellVAlignItem, format.verticalAlignment() == QTextCharFormat::AlignTop ? 1 : 0);
    page->SetItemChecked(kCellHeaderItem, format.fontWeight() > QFont::Normal);
    page->SetItemChecked(kCellWrapItem, true);
    const QBrush background = format.background();
    // The style is tested first because a brush without a background still reports a color.
    page->SetItemColor(kCellColorItem, background.style() == Qt::NoBrush ? 0x02575757u : background.color().rgb());
}

void table_pane_caret_qtexttable(benchmark::State& state) {
    OurTable& ours = Ours();
    PeerTable& peer = Peer();
    if (!ours.ready) {
        state.SkipWithError("the pane did not come up");
        return;
    }
    QTextCursor cursor(&peer.document);
    int cell = 0;
    for (auto _ : state) {
        cell = (cell + 1) % kCells;
        const QTextTableCell at = peer.table->cellAt(cell / kColumns, cell % kColumns);
        // Goes from cell to cursor and back to table and cell, the way an editor that knows only
        // its cursor has to find them.
        cursor = at.firstCursorPosition();
        QTextTable* table = cursor.currentTable();
        ShowPeerCell(*ours.pane, *table, table->cellAt(cursor));
        ours.window->repaint();
    }
    benchmark::DoNotOptimize(cursor.position());
}

void table_pane_selection_qtexttable(benchmark::State& state) {
    OurTable& ours = Ours();
    PeerTable& peer = Peer();
    if (!ours.ready) {
        state.SkipWithError("the pane did not come up");
        return;
    }
    QTextCursor cursor(&peer.document);
    // The anchor stays in the first cell while the position moves to the end of the last, so
    // selectedTableCells reports rows 0 to 199 and columns 0 to 19.
    cursor.setPosition(peer.table->cellAt(0, 0).firstPosition());
    cursor.setPosition(peer.table->cellAt(kRows - 1, kColumns - 1).lastPosition(), QTextCursor::KeepAnchor);
    for (auto _ : state) {
        int row = 0, rows = 0, column = 0, columns = 0;
        cursor.selectedTableCells(&row, &rows, &column, &columns);
        QTextTable* table = cursor.currentTable();
        const QTextTableCell first = table->cellAt(row, column);
        const QTextTableCellFormat one = first.format().toTableCellFormat();
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        // Nine bits; a test below clears its bit when a cell differs from the first one. With all
        // cells alike the value stays 0x1FF and the loops visit all 4,000 cells.
        std::uint32_t shared = 0x1FF;
        for (int r = row; r < row + rows && shared; ++r)
            for (int c = column; c < column + columns && shared; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                if (f.fontWeight() != one.fontWeight()) shared &= ~1u;
                if (f.verticalAlignment() != one.verticalAlignment()) shared &= ~4u;
                // Compares the column's constraint with that of the first selected column, as
                // cells carry no width of their own here.
                if (widths.value(c) != widths.value(column)) shared &= ~16u;
                if (cell.rowSpan() != first.rowSpan()) shared &= ~64u;
                if (cell.columnSpan() != first.columnSpan()) shared &= ~128u;
                if (f.background() != one.background()) shared &= ~256u;
            }
        ShowPeerCell(*ours.pane, *table, first);
        benchmark::DoNotOptimize(shared);
    }
}

}  // namespace

// The unit changes only how times are reported. Building the shared tables falls before the timed
// loops, so no figure contains it.
BENCHMARK(table_pane_caret)->Unit(benchmark::kMicrosecond);
BENCHMARK(table_pane_caret_qtexttable)->Unit(benchmark::kMicrosecond);
BENCHMARK(table_pane_selection)->Unit(benchmark::kMicrosecond);
BENCHMARK(table_pane_selection_qtexttable)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
