// The new-table dialog and the Table Properties pane on a real page view:
// what a new table is made of, what each page shows for the caret or the
// selected cells, and that each apply posts one undoable change, or none
// when nothing changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/properties_manager.h"
#include "dialogs/table_settings_dlg.h"
#include "elements/table_changes.h"
#include "elements/table_element.h"
#include "platform/dialog.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/modal_hook.h"
#include "tests/support/notice_recorder.h"
#include "tests/views/page_fixture.h"

namespace {

// The cells are numbered 0 and 1 in the first row and 2 for the header that spans the second.
// Widths of 40% and 60% and a colour on cell 1 alone give the selection tests values that differ,
// while the spans of cells 0 and 1 agree.
const std::string kTwoByTwo =
    "<HTML><BODY><P>before</P><TABLE BORDER=1 WIDTH=\"80%\"><TR><TD WIDTH=\"40%\">a</TD>"
    "<TD WIDTH=\"60%\" BGCOLOR=\"#FF0000\">b</TD></TR><TR><TH COLSPAN=2>c</TH></TR></TABLE>"
    "<P>after</P></BODY></HTML>";

// Holds the controller for the new-table dialog and, separately, a Table Properties pane built on
// demand. The helpers put the caret or a cell selection into the first table, act in the pane's
// fields as a user would, and read the page back as HTML.
struct TableDialogs : PageFixture {
    void TearDown() override {
        // The pane goes first for two reasons: it stores its page in the slot as it is destroyed,
        // which would overwrite the reset below, and its target is the fixture's view. Clearing
        // lastPage lets the next test start on the table page.
        pane.reset();
        PaneSlot(ePaneSlot::kTable).lastPage = 0;
        PageFixture::TearDown();
    }
    // The table is looked up anew at each call, because Load replaces the document and an earlier
    // pointer would then be stale. Null means that the page holds no table.
    cTableElement* FirstTable() {
        cFlowEngine& page = *view.Engine();
        for (std::int32_t i = 0; i < page.Runs().Count(); ++i)
            if (auto* table = dynamic_cast<cTableElement*>(page.Runs().ObjectAt(i))) return table;
        return nullptr;
    }
    // The caret into a cell (or the caption, kCaptionIndex), as a click leaves it.
    void InCell(std::int32_t cell) {
        cTableElement* table = FirstTable();
        ASSERT_NE(table, nullptr);
        // A table that is already the active object counts as success, so the caret can be moved
        // from cell to cell of the same table.
        ASSERT_TRUE(view.Engine()->SetActiveObject(table, true) || view.Engine()->ActiveObject() == table);
        cFlowEngine* engine = cell == kCaptionIndex ? table->Caption() : table->GetCellFlow(cell);
        ASSERT_NE(engine, nullptr);
        // A cell selection left by SelectCells would otherwise still decide what the pane shows,
        // instead of the caret.
        table->ClearCellSelection(false);
        static_cast<void>(table->SetActiveNestedEngine(engine, true));
        engine->SetSelection(cTextRange(0, 0), true);
    }
    void SelectCells(std::int32_t first, std::int32_t last) {
        // The caret must be placed first, because InCell clears the cell selection that the next
        // line makes.
        InCell(first);
        FirstTable()->SetCellSelection(first, last, false);
    }
    // The pane, without a frame, bound to the view once made.
    CTableSettingsDialog& Pane() {
        if (!pane) {
            pane = std::make_unique<CTableSettingsDialog>(kTablePaneDialog, nullptr);
            EXPECT_TRUE(pane->CreatePane());
            pane->SetTarget(&view);
            pane->Window()->Show(true);
        }
        return *pane;
    }
    // The pane bound again, as the controller does for a new page.
    CTableSettingsDialog& Bind() {
        Pane().SetTarget(&view);
        return *pane;
    }
    // Item calls are made on the dialog that GetItem returns, with the id given again, because the
    // fields belong to the pages and not directly to the pane's window.
    platform::Dialog& Holder(std::int32_t id) {
        platform::Dialog* d = Pane().GetItem(static_cast<std::uint32_t>(id));
        EXPECT_NE(d, nullptr) << id;
        return *d;
    }
    // Types into a field and leaves it.
    void TypeAndLeave(std::int32_t id, const std::string& text) {
        // Typing alone does not apply the field; the OnItem call with the field's id stands for
        // leaving it. Holder has already created the pane, so the pointer is valid on the next
        // line.
        ASSERT_TRUE(Holder(id).UserType(id, text)) << id;
        pane->OnItem(static_cast<std::uint32_t>(id), nullptr);
    }
    std::string Text(std::int32_t id) { return Holder(id).ItemText(id); }
    bool Enabled(std::int32_t id) { return Holder(id).ItemEnabled(id); }
    // Runs the new-table dialog, acting in it before OK.
    void InsertTable(const std::function<void(platform::Dialog&)>& act) {
        // RunInsertDialog blocks in the modal run, so the hook has to be in place beforehand. It
        // performs the caller's acts and then presses OK. The count of 1 shows that the dialog
        // came up once and was not opened again, even when the table is refused.
        ScopedModalHook hook([&](platform::Dialog& d) {
            act(d);
            EXPECT_TRUE(d.UserClick(kOkItem));
        });
        manager.RunInsertDialog(&view, kTableKind);
        EXPECT_EQ(hook.runs, 1);
    }
    std::string Written() { return WrittenBody(*view.Engine()); }

    cPropertiesManager manager;
    std::unique_ptr<CTableSettingsDialog> pane;
};

// Cuts out the text from the first match of one string through the end of the next match of the
// other, both included. Between("<P><TABLE A>x", "<TABLE", ">") starts at 3, finds the end at 11
// and returns the 9 characters "<TABLE A>". Without a start the result is empty; without an end it
// is the rest of the text.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t a = text.find(from);
    if (a == std::string::npos) return "";
    const std::size_t b = text.find(to, a);
    return text.substr(a, b == std::string::npos ? std::string::npos : b + to.size() - a);
}

}  // namespace

TEST_F(TableDialogs, InsertTableWithTheDefaultsCannotBeUndone) {
    Load("<HTML><BODY><P>xy</P></BODY></HTML>");
    Caret(1);
    InsertTable([](platform::Dialog& d) {
        EXPECT_EQ(d.ItemText(kTableRowsItem), "3");
        EXPECT_EQ(d.ItemText(kTableColumnsItem), "3");
        EXPECT_EQ(d.ItemText(kTableWidthItem), "100");
        EXPECT_EQ(d.ComboSelection(kTableWidthUnitItem), 2);  // Percent
        EXPECT_EQ(d.ComboSelection(kTableHeightUnitItem), 0);  // Auto
        EXPECT_EQ(d.ComboSelection(kTableCaptionItem), 0);     // None
        // The colour starts as unset, not as some default colour, which is why no BGCOLOR may
        // appear in the written table below.
        EXPECT_EQ(d.ItemColor(kTableColorItem), kUnsetColorRef);
    });
    cTableElement* table = FirstTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RowCount(), 3);
    EXPECT_EQ(table->ColumnCount(), 3);
    EXPECT_EQ(table->Border(), 1);
    EXPECT_EQ(table->Padding(), 1);
    EXPECT_EQ(table->GetCellSpacing(), 2);
    EXPECT_EQ(table->Caption(), nullptr);
    std::vector<std::int32_t> widths;
    for (std::int32_t c = 0; c < 3; ++c) {
        bool automatic = false, percent = false;
        widths.push_back(table->GetColumnWidthSpec(c, &automatic, &percent));
        // The columns carry percentages of their own, in the unit chosen for the table's width.
        EXPECT_TRUE(percent && !automatic) << c;
    }
    // The division 100 / 3 gives 33 and leaves 1 over, which goes to the last column so that the
    // sum stays 100.
    EXPECT_EQ(widths, (std::vector<std::int32_t>{33, 33, 34}));
    const std::string html = Written();
    EXPECT_NE(html.find("WIDTH=\"100%\""), std::string::npos) << html;
    // The height unit was left at Auto, so no height is written at all, not even as 0.
    EXPECT_EQ(html.find("HEIGHT"), std::string::npos) << html;
    EXPECT_EQ(html.find("BGCOLOR"), std::string::npos) << html;
    // The caret went into the table; the page changed, and Undo cannot take
    // the table back.
    EXPECT_EQ(view.GetTableContainer(), table);
    // The caret lands in the first cell, ready for typing.
    EXPECT_EQ(table->CellIndexOfEngine(view.GetEditContext()), 0);
    EXPECT_TRUE(frame.HasUnsavedChanges());
    EXPECT_EQ(frame.GetLastAction(), nullptr);
}

TEST_F(TableDialogs, PercentColumnsShareTheWidthTheLastTakingTheRest) {
    // Each column gets 100 divided by the count, rounded down, and the last one gets what remains.
    // For 7 columns that is 14 six times, 84 in all, and 16 for the last. With 100 columns nothing
    // is left over and each gets 1.
    const struct {
        int columns;
        std::int32_t each, last;
    } cases[] = {{1, 100, 100}, {3, 33, 34}, {7, 14, 16}, {100, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        Load("<HTML><BODY><P>xy</P></BODY></HTML>");
        Caret(1);
        InsertTable([&](platform::Dialog& d) {
            EXPECT_TRUE(d.UserType(kTableRowsItem, "1"));
            EXPECT_TRUE(d.UserType(kTableColumnsItem, std::to_string(c.columns)));
        });
        cTableElement* table = FirstTable();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->ColumnCount(), c.columns);
        std::int32_t sum = 0;
        for (std::int32_t i = 0; i < c.columns; ++i) {
            // Both flags start at the opposite of the expected answer, so a call that leaves them
            // unset fails the check.
            bool automatic = true, percent = false;
            const std::int32_t width = table->GetColumnWidthSpec(i, &automatic, &percent);
            EXPECT_TRUE(percent && !automatic) << i;
            EXPECT_EQ(width, i + 1 < c.columns ? c.each : c.last) << i;
            sum += width;
        }
        EXPECT_EQ(sum, 100);
    }
}

TEST_F(TableDialogs, NewTableFields) {
    // One row of typed texts and combo picks, with what must and must not be written. Fields not
    // named keep the dialog's defaults, hence the 3 by 3 in most rows.
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, std::string>> typed;
        std::vector<std::pair<std::int32_t, int>> picked;  // combo entries from 0
        std::int32_t rows, columns;
        const char* written;  // in the table's start tag
        const char* absent;
    };
    const Case cases[] = {
        {"an empty width is automatic", {{kTableWidthItem, ""}}, {}, 3, 3, "<TABLE", "WIDTH"},
        {"a width of 0 is automatic", {{kTableWidthItem, "0"}}, {}, 3, 3, "<TABLE", "WIDTH"},
        {"pixels", {{kTableWidthItem, "250"}, {kTableRowsItem, "2"}, {kTableColumnsItem, "4"}},
         {{kTableWidthUnitItem, 1}}, 2, 4, "WIDTH=\"250\"", "%"},
        {"a caption below", {}, {{kTableCaptionItem, 2}}, 3, 3, "<CAPTION ALIGN=\"BOTTOM\"", "HEIGHT"},
        {"no border", {{kTableBorderItem, "0"}}, {}, 3, 3, "BORDER=\"0\"", "HEIGHT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("<HTML><BODY><P>xy</P></BODY></HTML>");
        Caret(1);
        InsertTable([&](platform::Dialog& d) {
            for (const auto& [id, text] : c.typed) EXPECT_TRUE(d.UserType(id, text));
            // The combos are picked after the typing, so in the pixels row the typed 250 has to
            // survive the change of unit from Percent.
            for (const auto& [id, entry] : c.picked) EXPECT_TRUE(d.UserChooseCombo(id, entry));
        });
        cTableElement* table = FirstTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->RowCount(), c.rows);
        EXPECT_EQ(table->ColumnCount(), c.columns);
        const std::string tag = Between(Written(), "<TABLE", ">");
        const std::string html = Written();
        // The wanted text is searched in the whole page, because a caption has a tag of its own
        // outside the table's start tag. The unwanted text is searched only in the start tag, so
        // attributes of the cells cannot disturb the check.
        EXPECT_NE(html.find(c.written), std::string::npos) << html;
        EXPECT_EQ(tag.find(c.absent), std::string::npos) << tag;
    }
}

TEST_F(TableDialogs, TooManyCellsAreRefusedAsNotEnoughMemory) {
    Load("<HTML><BODY><P>xy</P></BODY></HTML>");
    Caret(1);
    const std::string before = Written();
    // Catches the notice, so the test can read its text and count. It stays in place for the
    // second half, where the count goes on from 1 to 2.
    platform::ScopedNoticeRecorder notices;
    InsertTable([](platform::Dialog& d) {
        // 32767 rows of 32767 columns make 1,073,676,289 cells. The request is refused as a whole
        // and the page stays exactly as it was.
        EXPECT_TRUE(d.UserType(kTableRowsItem, "32767"));
        EXPECT_TRUE(d.UserType(kTableColumnsItem, "32767"));
    });
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].text, "There is not enough memory");
    EXPECT_EQ(Written(), before);

    // The pane refuses to grow a table past the budget, and posts nothing.
    Load(kTwoByTwo);
    InCell(0);
    Pane();
    // Taken after the pane is made, so the comparison below covers the refused change alone.
    cAction* last = frame.GetLastAction();
    // With the table's 2 columns this asks for 100002 cells.
    TypeAndLeave(kTableRowsItem, "50001");
    EXPECT_EQ(notices.notices.size(), 2u);
    EXPECT_EQ(frame.GetLastAction(), last);
    EXPECT_EQ(FirstTable()->RowCount(), 2);
}

TEST_F(TableDialogs, TablePageAppliesOnceAPerFieldLeftAndUndoes) {
    Load(kTwoByTwo);
    InCell(0);
    CTableSettingsDialog& p = Pane();
    EXPECT_EQ(Text(kTableRowsItem), "2");
    EXPECT_EQ(Text(kTableColumnsItem), "2");
    EXPECT_EQ(Text(kTableWidthItem), "80");
    EXPECT_EQ(Holder(kTableWidthUnitItem).ComboSelection(kTableWidthUnitItem), 2);
    EXPECT_EQ(Text(kTableHeightItem), "");
    EXPECT_EQ(Holder(kTableCaptionItem).ComboSelection(kTableCaptionItem), 0);
    const std::string before = Written();

    // Leaving a field that shows what the table has posts nothing.
    TypeAndLeave(kTableBorderItem, "1");
    EXPECT_EQ(frame.GetLastAction(), nullptr);

    TypeAndLeave(kTableRowsItem, "5");
    EXPECT_EQ(FirstTable()->RowCount(), 5);
    // The pointer is kept to recognise the step: the same pointer after the second leave means
    // that no further action was posted.
    cAction* step = frame.GetLastAction();
    ASSERT_NE(step, nullptr);
    // Leaving it again (the pane reloaded) posts nothing more.
    p.Refresh();
    p.OnItem(kTableRowsItem, nullptr);
    EXPECT_EQ(frame.GetLastAction(), step);
    UndoCommand();
    // Comparing the written page and not just the row count shows that the undo also restores
    // widths, colour and header cell.
    EXPECT_EQ(Written(), before);
}

TEST_F(TableDialogs, UnitChanges) {
    Load(kTwoByTwo);
    InCell(0);
    CTableSettingsDialog& p = Pane();
    // Width at Pixels, untouched: Percent shows the width as a percentage
    // without applying.
    ASSERT_TRUE(Holder(kTableWidthUnitItem).UserChooseCombo(kTableWidthUnitItem, 1));
    const std::string pixels = Text(kTableWidthItem);
    // The table is stored as 80%, so an untouched field is converted to the width the table has on
    // the page at present, not merely relabelled.
    EXPECT_EQ(pixels, std::to_string(FirstTable()->GetOuterWidth()));
    p.OnItem(kTableWidthUnitItem, nullptr);
    EXPECT_EQ(frame.GetLastAction(), nullptr);
    // A typed value stays when the unit changes.
    ASSERT_TRUE(Holder(kTableWidthItem).UserType(kTableWidthItem, "77"));
    ASSERT_TRUE(Holder(kTableWidthUnitItem).UserChooseCombo(kTableWidthUnitItem, 2));
    EXPECT_EQ(Text(kTableWidthItem), "77");
    // Auto empties the field and applies.
    ASSERT_TRUE(Holder(kTableWidthUnitItem).UserChooseCombo(kTableWidthUnitItem, 0));
    EXPECT_EQ(Text(kTableWidthItem), "");
    EXPECT_NE(frame.GetLastAction(), nullptr);
    bool percent = true;
    // A width of 0 is how the table reports an automatic width.
    EXPECT_EQ(FirstTable()->Width(&percent), 0);
}

TEST_F(TableDialogs, ReadDimension) {
    // An empty or zero text is automatic whatever the unit says. A number beside Auto is taken as
    // given: 40 for the table's width and 50 for a cell's height are pixels. For a cell's width it
    // depends on the table: with percentage columns 50 is a percentage, while 150 exceeds 100 and
    // is read as pixels.
    struct Case {
        const char* text;
        int unit;  // combo entry from 0
        std::int32_t edit, editUnit;
        std::int32_t value;
        bool automatic, percent;
    };
    // The table has percentage columns: a cell width typed beside "Auto"
    // is a percentage up to 100.
    const Case cases[] = {
        {"", 1, kTableWidthItem, kTableWidthUnitItem, 0, true, false},
        {"0", 2, kTableWidthItem, kTableWidthUnitItem, 0, true, false},
        {"40", 2, kTableWidthItem, kTableWidthUnitItem, 40, false, true},
        {"40", 1, kTableWidthItem, kTableWidthUnitItem, 40, false, false},
        {"40", 0, kTableWidthItem, kTableWidthUnitItem, 40, false, false},
        {"50", 0, kCellWidthItem, kCellWidthUnitItem, 50, false, true},
        {"150", 0, kCellWidthItem, kCellWidthUnitItem, 150, false, false},
        {"50", 0, kCellHeightItem, kCellHeightUnitItem, 50, false, false},
    };
    Load(kTwoByTwo);
    InCell(0);
    CTableSettingsDialog& p = Pane();
    p.SelectPage(kCellsPageEvent);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.edit));
        // The page that owns the field is brought up before its items are set.
        p.SelectPage(c.edit == kTableWidthItem ? kTablePageEvent : kCellsPageEvent);
        // The values are set directly and not through the User calls. A user's choice of Auto
        // would empty the field and apply it, and the rows with a number beside Auto could not be
        // built.
        Holder(c.edit).SetItemText(c.edit, c.text);
        Holder(c.editUnit).SetComboSelection(c.editUnit, c.unit);
        std::int32_t value = -1;
        bool automatic = false, percent = false;
        p.ReadDimension(static_cast<std::uint32_t>(c.edit), static_cast<std::uint32_t>(c.editUnit), value, automatic,
                        percent);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(automatic, c.automatic);
        EXPECT_EQ(percent, c.percent);
    }
    // Without percentage columns a cell width beside "Auto" is in pixels.
    Load("<HTML><BODY><TABLE><TR><TD>a</TD></TR></TABLE></BODY></HTML>");
    InCell(0);
    // The old table went with its document, so the pane has to be bound again before it can read
    // the new one.
    Bind().SelectPage(kCellsPageEvent);
    Holder(kCellWidthItem).SetItemText(kCellWidthItem, "50");
    Holder(kCellWidthUnitItem).SetComboSelection(kCellWidthUnitItem, 0);
    std::int32_t value = 0;
    // Preset to true, because the expected answer is false and must come from the call.
    bool automatic = true, percent = true;
    pane->ReadDimension(kCellWidthItem, kCellWidthUnitItem, value, automatic, percent);
    EXPECT_EQ(value, 50);
    EXPECT_FALSE(percent);
}

TEST_F(TableDialogs, CellsPageShowsTheCaretCellOrWhatTheSelectionShares) {
    Load(kTwoByTwo);
    InCell(1);
    CTableSettingsDialog& p = Pane();
    p.SelectPage(kCellsPageEvent);
    EXPECT_EQ(Text(kCellWidthItem), "60");
    EXPECT_EQ(Holder(kCellWidthUnitItem).ComboSelection(kCellWidthUnitItem), 2);
    // A COLORREF keeps red in its lowest byte, so the HTML colour #FF0000 appears here as 0xFF.
    EXPECT_EQ(Holder(kCellColorItem).ItemColor(kCellColorItem), 0x02000000u | 0xFFu);
    EXPECT_EQ(Text(kCellRowSpanItem), "1");
    EXPECT_TRUE(Enabled(kCellRowSpanItem));
    EXPECT_TRUE(Holder(kCellWrapItem).ItemChecked(kCellWrapItem));

    // Two cells of different widths: an empty width, no header, both spans
    // disabled.
    SelectCells(0, 1);
    // The selection was changed behind the pane's back, so it must be told to read the cells
    // again.
    p.Refresh();
    // With several cells selected there is no single active cell, which the pane reports as -1.
    EXPECT_EQ(p.ActiveCell(), -1);
    EXPECT_EQ(Text(kCellWidthItem), "");
    EXPECT_FALSE(Holder(kCellHeaderItem).ItemChecked(kCellHeaderItem));
    EXPECT_FALSE(Enabled(kCellRowSpanItem));
    EXPECT_FALSE(Enabled(kCellColSpanItem));
    EXPECT_TRUE(Enabled(kCellWidthItem));
    cTableChangeRecord shared(kChangeCell, 0);
    // A bit is set for each value that the selected cells share. Widths of 40% and 60% differ, as
    // do no colour and red, so those two bits are clear. Both cells have spans of 1 and no header,
    // so these bits are set, even though the span fields are disabled for a selection.
    const std::uint32_t mask = p.CollectCommonCellValues(shared);
    EXPECT_EQ(mask & (kCellMaskWidth | kCellMaskColor), 0u);
    EXPECT_EQ(mask & (kCellMaskHeader | kCellMaskRowSpan | kCellMaskColSpan | kCellMaskVAlign),
              kCellMaskHeader | kCellMaskRowSpan | kCellMaskColSpan | kCellMaskVAlign);

    // A cell spanning both columns: its width is automatic and fixed.
    InCell(2);
    p.Refresh();
    EXPECT_EQ(Text(kCellWidthItem), "");
    EXPECT_EQ(Holder(kCellWidthUnitItem).ComboSelection(kCellWidthUnitItem), 0);
    EXPECT_FALSE(Enabled(kCellWidthItem));
    EXPECT_FALSE(Enabled(kCellWidthUnitItem));
    EXPECT_TRUE(Holder(kCellHeaderItem).ItemChecked(kCellHeaderItem));

    // The caption, no cell selected: every control of the page is disabled.
    Load("<HTML><BODY><TABLE><CAPTION>c</CAPTION><TR><TD>a</TD></TR></TABLE></BODY></HTML>");
    InCell(kCaptionIndex);
    Bind();
    EXPECT_EQ(pane->ActiveCell(), kCaptionIndex);
    // The loop relies on the ids of the page's controls being consecutive from the colour to the
    // row span.
    for (std::int32_t id = kCellColorItem; id <= kCellRowSpanItem; ++id) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(TableDialogs, CellsPageCarriesOnlyTouchedFields) {
    Load(kTwoByTwo);
    InCell(0);
    CTableSettingsDialog& p = Pane();
    p.SelectPage(kCellsPageEvent);
    // Nothing touched: nothing posted.
    p.OnItem(kCellWidthItem, nullptr);
    EXPECT_EQ(frame.GetLastAction(), nullptr);
    const std::string before = Written();

    // A click on the check box applies at once, without leaving a field. The touched set is empty
    // again afterwards, so the next apply does not carry the header along.
    ASSERT_TRUE(Holder(kCellHeaderItem).UserClick(kCellHeaderItem));
    EXPECT_EQ(FirstTable()->Cell(0).header, 1);
    EXPECT_EQ(p.Touched(), 0u);
    // The cell becomes a TH and keeps its width of 40%, which was not touched.
    EXPECT_NE(Written().find("<TH WIDTH=\"40%\">a"), std::string::npos) << Written();
    UndoCommand();
    EXPECT_EQ(Written(), before);

    // A selection: the typed height reaches both cells, nothing else.
    SelectCells(0, 1);
    p.Refresh();
    // The selected cells differ in width and colour, and the pane cannot show both values.
    // Applying more than the touched height would flatten those differences.
    TypeAndLeave(kCellHeightItem, "30");
    for (std::int32_t cell : {0, 1}) EXPECT_FALSE(FirstTable()->Cell(cell).header) << cell;
    bool automatic = true;
    // The height is read back from the row, which both selected cells share.
    EXPECT_EQ(FirstTable()->GetRowHeightSpec(0, &automatic), 30);
    // The apply clears the field's modified mark; if it stayed, leaving the field again would
    // count as another edit.
    EXPECT_FALSE(Holder(kCellHeightItem).ItemModified(kCellHeightItem));
    // Cell 1 is still red, although the pane had no common colour to show for the two cells.
    EXPECT_EQ(FirstTable()->Cell(1).color, cRgbColor::FromColorRef(0x020000FF));
}

TEST_F(TableDialogs, PagesAndHelp) {
    Load(kTwoByTwo);
    InCell(0);
    std::vector<std::uint32_t> help;
    // The observer writes into a local vector, so it has to be taken out again before the test
    // ends.
    platform::SetHelpObserver([&](std::uint32_t context) { help.push_back(context); });
    CTableSettingsDialog& p = Pane();
    EXPECT_EQ(p.ShownPage(), kTablePageEvent);
    // A tab switch applies the page being left, then shows the other.
    ASSERT_TRUE(Holder(kTableRowsItem).UserType(kTableRowsItem, "3"));
    ASSERT_TRUE(p.Window()->UserSelectTab(kTablePaneTabsItem, 1));
    EXPECT_EQ(p.ShownPage(), kCellsPageEvent);
    EXPECT_EQ(FirstTable()->RowCount(), 3);
    EXPECT_TRUE(Holder(kCellWidthItem).IsShown());
    EXPECT_FALSE(Holder(kTableRowsItem).IsShown());
    EXPECT_TRUE(Holder(kCellWidthItem).UserKey("F1"));
    // The pane remembers its page once it is gone.
    pane.reset();
    EXPECT_EQ(PaneSlot(ePaneSlot::kTable).lastPage, kCellsPageEvent);
    // A new pane takes its starting page from the slot, and the tab control must agree with it:
    // index 1 is the cells page.
    Pane();
    EXPECT_EQ(pane->ShownPage(), kCellsPageEvent);
    EXPECT_EQ(pane->Window()->TabSelection(kTablePaneTabsItem), 1);
    EXPECT_TRUE(Holder(kTableRowsItem).UserKey("F1"));
    platform::SetHelpObserver(nullptr);
    // F1 gives the same context from a field of either page, the base plus 340, so help belongs to
    // the pane as a whole.
    EXPECT_EQ(help, (std::vector<std::uint32_t>{kDialogHelpBase + 340, kDialogHelpBase + 340}));
}

TEST_F(TableDialogs, KeysInAPageActOnThePane) {
    Load(kTwoByTwo);
    InCell(0);
    Pane();
    // Enter applies the field being typed in, as one step.
    ASSERT_TRUE(Holder(kTableRowsItem).UserType(kTableRowsItem, "4"));
    // Return alone applies the typed 4; no OnItem call for leaving the field comes before it.
    ASSERT_TRUE(Holder(kTableRowsItem).UserKey("Return"));
    EXPECT_EQ(FirstTable()->RowCount(), 4);
    EXPECT_NE(frame.GetLastAction(), nullptr);
    // Ctrl+Z in a page is Undo of the target's window, where the step is.
    EXPECT_TRUE(pane->UndoEnabled());
    // Undo takes the table from 4 rows back to 2 in one step and is not spent on the text in the
    // edit field.
    ASSERT_TRUE(Holder(kTableRowsItem).UserKey("Ctrl+Z"));
    EXPECT_EQ(FirstTable()->RowCount(), 2);
    // Without a target the pane takes the keys and changes nothing.
    pane->Hide();
    EXPECT_EQ(pane->Target(), nullptr);
    ASSERT_TRUE(Holder(kTableColumnsItem).UserType(kTableColumnsItem, "6"));
    // Whether the key counts as handled is left open here. What matters is the next line: the
    // typed 6 must not reach the table, which keeps its 2 columns.
    static_cast<void>(Holder(kTableColumnsItem).UserKey("Return"));
    EXPECT_EQ(FirstTable()->ColumnCount(), 2);
}
