// The key/value grid on a real dialog, without the dialogs that use it:
// rows follow the pairs, typing into the empty row adds a pair, Tab and
// Shift+Tab scroll at the grid's ends, the window snaps to whole rows and
// the owner hears of focus moves.
#include "dialogs/kv_list_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/win_dlg.h"
#include "platform/dialog.h"
#include "tests/support/modal_hook.h"
#include "toolbox/attr_list.h"

namespace {

constexpr std::int32_t kBefore = 10;
constexpr std::int32_t kGrid = 20;
constexpr std::int32_t kAfter = 30;

// A dialog with an edit before and after the placeholder.
template <std::int16_t GridHeight> struct Layout {
    static constexpr DialogItemTemplate items[] = {
        {DialogItemKind::Edit, kBefore, "", 7, 7, 100, 12},
        {DialogItemKind::Label, kGrid, "", 7, 24, 200, GridHeight},
        {DialogItemKind::Edit, kAfter, "", 7, 30 + GridHeight, 100, 12},
        {DialogItemKind::Button, 1, "OK", 220, 7, 50, 14, kDialogItemDefault},
    };
    static constexpr DialogTemplate dialog{9001, "Grid", 280, static_cast<std::int16_t>(50 + GridHeight), 9001, items};
};

struct Notice {
    int message, column;
    platform::GridFocusPeer other;
};

class GridDlg final : public cItemDlg, public cKVListOwner {
public:
    GridDlg(const DialogTemplate& source, int lines, bool titles) : cItemDlg(source.id), source_(source), grid(lines) {
        if (titles) grid.SetTitles("Name", "Value", 20);
        grid.SetOwner(this);
    }
    void OnItem(std::uint32_t, void*) override {}
    void OnKVNotice(int message, int column, const platform::GridFocusPeer& other) override {
        notices.push_back({message, column, other});
    }
    bool Exchange() { return DoDataExchange(); }
    // The dialog runs on the test's own template.
    platform::Dialog& Build() {
        dialog_ = std::make_unique<platform::Dialog>(source_, *this);
        return *dialog_;
    }
    platform::Dialog* GetItem(std::uint32_t id) override {
        return dialog_ && dialog_->HasItem(static_cast<std::int32_t>(id)) ? dialog_.get() : nullptr;
    }

    const DialogTemplate& source_;
    cKVListCtrl grid;
    std::vector<Notice> notices;
    std::unique_ptr<platform::Dialog> dialog_;

protected:
    void OnDialogInit(platform::Dialog&) override { DDX_KVListCtrl(*this, kGrid, grid); }
    bool DoDataExchange() override {
        DDX_KVListCtrl(*this, kGrid, grid);
        return true;
    }
};

// Runs the dialog shown and active with `act`, which sees the grid.
void RunGrid(const DialogTemplate& source, int lines, const std::function<void(GridDlg&, platform::Dialog&)>& act,
             bool titles = true) {
    GridDlg dlg(source, lines, titles);
    platform::Dialog& d = dlg.Build();
    ScopedModalHook hook([&](platform::Dialog& shown) { act(dlg, shown); });
    static_cast<void>(d.RunModal());
    EXPECT_EQ(hook.runs, 1);
}

void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
}

std::vector<std::string> Keys(const cKVListCtrl& grid) {
    std::vector<std::string> out;
    for (const auto& pair : grid.Pairs()) out.push_back(pair.key + "=" + pair.value);
    return out;
}

void Fill(cKVListCtrl& grid, int count) {
    cAttrList list;
    for (int i = 0; i < count; ++i) {
        const std::string key = "k" + std::to_string(i), value = "v" + std::to_string(i);
        ASSERT_EQ(list.Add(key.data(), value.data(), -1, -1), kNoErr);
    }
    grid.SetPairs(&list);
}

using Tall = Layout<100>;
// Four rows under the title strip.
using Four = Layout<64>;

}  // namespace

TEST(KVListCtrl, TypingIntoTheEmptyRowAddsPairsAndRows) {
    for (const int lines : {1, 2}) {
        SCOPED_TRACE(lines);
        RunGrid(Tall::dialog, lines, [](GridDlg& dlg, platform::Dialog& d) {
            cKVListCtrl& grid = dlg.grid;
            ASSERT_NE(d.ItemGrid(kGrid), nullptr);
            ASSERT_GE(grid.VisibleRows(), 3);
            EXPECT_EQ(grid.GetRowCount(), 1);
            platform::GridWindow& w = grid.Window();
            // A key typed and left with Tab: one pair, a second row below.
            ASSERT_TRUE(w.UserEdit(0, 0, "src"));
            EXPECT_EQ(Keys(grid), std::vector<std::string>{"src="});
            EXPECT_EQ(grid.GetRowCount(), 2);
            EXPECT_EQ(w.FocusedEdit(), platform::kGridValueEditBase);
            ASSERT_TRUE(w.UserEdit(0, 1, "a.mov"));
            // A value without a key is a pair of the grid but not of its list.
            ASSERT_TRUE(w.UserEdit(1, 1, "lonely"));
            EXPECT_EQ(Keys(grid), (std::vector<std::string>{"src=a.mov", "=lonely"}));
            EXPECT_EQ(grid.GetRowCount(), 3);
            cAttrList* list = grid.GetPairs();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->Count(), 1);
            const char* name = nullptr;
            const char* value = nullptr;
            ASSERT_TRUE(list->Get(0, &name, &value));
            EXPECT_STREQ(name, "src");
            EXPECT_STREQ(value, "a.mov");
            delete list;
            // An empty edit of the empty row left alone adds nothing.
            w.FocusEdit(platform::kGridKeyEditBase + 2);
            w.FocusEdit(platform::kGridValueEditBase + 2);
            EXPECT_EQ(grid.Pairs().size(), 2u);
        });
    }
}

TEST(KVListCtrl, RowsFollowThePairsUpToTheVisibleRows) {
    RunGrid(Tall::dialog, 1, [](GridDlg& dlg, platform::Dialog&) {
        cKVListCtrl& grid = dlg.grid;
        const int visible = grid.VisibleRows();
        for (const int n : {0, 1, visible - 1, visible, visible + 5}) {
            SCOPED_TRACE(n);
            Fill(grid, n);
            EXPECT_EQ(grid.GetRowCount(), std::min(n + 1, visible));
            EXPECT_EQ(grid.TopPair(), 0);
            // The rows show the pairs from the top, the rest empty.
            platform::GridWindow& w = grid.Window();
            for (int row = 0; row < grid.GetRowCount(); ++row)
                EXPECT_EQ(w.EditText(platform::kGridKeyEditBase + row), row < n ? "k" + std::to_string(row) : "");
        }
        // Refilling while an edit holds the focus and typed text keeps
        // only the new pairs.
        grid.Window().FocusEdit(platform::kGridKeyEditBase);
        grid.Window().SetEditText(platform::kGridKeyEditBase, "typed");
        Fill(grid, 2);
        EXPECT_EQ(Keys(grid), (std::vector<std::string>{"k0=v0", "k1=v1"}));
        // A pair with neither name nor value shows as empty edits.
        cAttrList list;
        ASSERT_EQ(list.Add(nullptr, nullptr, 0, 0), kNoErr);
        grid.SetPairs(&list);
        EXPECT_EQ(Keys(grid), std::vector<std::string>{"="});
    });
}

TEST(KVListCtrl, TabAndShiftTabScrollAtTheGridsEnds) {
    // Ten pairs in a grid of four rows: the furthest top is 7.
    RunGrid(Four::dialog, 1, [](GridDlg& dlg, platform::Dialog& d) {
        cKVListCtrl& grid = dlg.grid;
        platform::GridWindow& w = grid.Window();
        ASSERT_EQ(grid.VisibleRows(), 4) << "row height " << grid.RowHeight();
        Fill(grid, 10);
        ASSERT_TRUE(w.UserScroll(platform::GridScroll::Bottom));
        EXPECT_EQ(grid.TopPair(), 7);
        // The last row shows no pair (index 10): Tab only moves on.
        w.FocusEdit(platform::kGridValueEditBase + 3);
        Key(Qt::Key_Tab);
        EXPECT_EQ(grid.TopPair(), 7);
        EXPECT_TRUE(d.ItemHasFocus(kAfter));
        // One row higher the last row shows pair 9: Tab scrolls and lands
        // on the key edit of the row that now shows the empty row.
        ASSERT_TRUE(w.UserScroll(platform::GridScroll::LineUp));
        EXPECT_EQ(grid.TopPair(), 6);
        w.FocusEdit(platform::kGridValueEditBase + 3);
        Key(Qt::Key_Tab);
        EXPECT_EQ(grid.TopPair(), 7);
        EXPECT_EQ(w.FocusedEdit(), platform::kGridKeyEditBase + 3);
        // Shift+Tab in the first key edit scrolls up while it can...
        ASSERT_TRUE(w.UserScroll(platform::GridScroll::Top));
        ASSERT_TRUE(w.UserScroll(platform::GridScroll::LineDown));
        w.FocusEdit(platform::kGridKeyEditBase);
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(grid.TopPair(), 0);
        EXPECT_EQ(w.FocusedEdit(), platform::kGridValueEditBase);
        EXPECT_EQ(w.EditText(platform::kGridValueEditBase), "v0");
        // ... and at the top moves to the control before the grid.
        w.FocusEdit(platform::kGridKeyEditBase);
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(d.ItemHasFocus(kBefore));
        // Nothing was typed: the pairs are as they came.
        EXPECT_EQ(grid.Pairs().size(), 10u);
        EXPECT_EQ(Keys(grid).back(), "k9=v9");
    });
}

TEST(KVListCtrl, ScrollRequestsStayWithinTheList) {
    RunGrid(Four::dialog, 1, [](GridDlg& dlg, platform::Dialog&) {
        cKVListCtrl& grid = dlg.grid;
        platform::GridWindow& w = grid.Window();
        ASSERT_EQ(grid.VisibleRows(), 4);
        Fill(grid, 10);
        const int furthest = 11 - grid.VisibleRows();
        const struct {
            platform::GridScroll request;
            int top;
        } steps[] = {
            {platform::GridScroll::LineUp, 0},         {platform::GridScroll::PageDown, grid.VisibleRows()},
            {platform::GridScroll::PageDown, furthest}, {platform::GridScroll::LineDown, furthest},
            {platform::GridScroll::PageUp, furthest - grid.VisibleRows()}, {platform::GridScroll::Top, 0},
        };
        for (const auto& step : steps) {
            ASSERT_TRUE(w.UserScroll(step.request));
            EXPECT_EQ(grid.TopPair(), step.top);
            EXPECT_EQ(w.EditText(platform::kGridKeyEditBase), "k" + std::to_string(step.top));
        }
        // A dragged thumb maps onto the list; its release changes nothing.
        grid.OnGridScroll(platform::GridScroll::ThumbTrack, 0);
        EXPECT_EQ(grid.TopPair(), 0);
        grid.OnGridScroll(platform::GridScroll::ThumbTrack, 1000000);
        EXPECT_EQ(grid.TopPair(), furthest);
        grid.OnGridScroll(platform::GridScroll::ThumbPosition, 0);
        EXPECT_EQ(grid.TopPair(), furthest);
        // A list shorter than the rows never scrolls.
        Fill(grid, 1);
        EXPECT_TRUE(w.UserScroll(platform::GridScroll::Bottom));
        EXPECT_EQ(grid.TopPair(), 0);
    });
}

TEST(KVListCtrl, AnEditInProgressFollowsItsPairWhenTheListScrolls) {
    RunGrid(Four::dialog, 1, [](GridDlg& dlg, platform::Dialog& d) {
        cKVListCtrl& grid = dlg.grid;
        platform::GridWindow& w = grid.Window();
        Fill(grid, 10);
        ASSERT_TRUE(d.UserType(kBefore, "x"));  // the focus somewhere else first
        w.FocusEdit(platform::kGridValueEditBase + 1);
        w.SetEditText(platform::kGridValueEditBase + 1, "typed");
        ASSERT_TRUE(w.UserScroll(platform::GridScroll::LineDown));
        EXPECT_EQ(grid.Pairs()[1].value, "typed");
        EXPECT_EQ(w.EditText(platform::kGridValueEditBase + 1), "v2");
        // The exchange takes what the focused edit holds.
        w.SetEditText(platform::kGridValueEditBase + 1, "kept");
        EXPECT_TRUE(dlg.Exchange());
        EXPECT_EQ(grid.Pairs()[2].value, "kept");
    });
}

TEST(KVListCtrl, TheOwnerHearsOfFocusMovesWithTheOtherWindow) {
    RunGrid(Tall::dialog, 2, [](GridDlg& dlg, platform::Dialog& d) {
        platform::GridWindow& w = dlg.grid.Window();
        ASSERT_TRUE(d.UserType(kBefore, "x"));
        dlg.notices.clear();
        w.FocusEdit(platform::kGridValueEditBase);
        d.FocusItem(kAfter);
        ASSERT_EQ(dlg.notices.size(), 2u);
        EXPECT_EQ(dlg.notices[0].message, kKVEditGotFocus);
        EXPECT_EQ(dlg.notices[0].column, 1);
        EXPECT_EQ(dlg.notices[0].other.kind, platform::GridFocusPeer::Kind::DialogItem);
        EXPECT_EQ(dlg.notices[0].other.id, kBefore);
        EXPECT_EQ(dlg.notices[1].message, kKVEditLostFocus);
        EXPECT_EQ(dlg.notices[1].other.id, kAfter);
        EXPECT_EQ(dlg.grid.CurrentEdit(), platform::kGridValueEditBase);
        // A move between the grid's own edits names the edit.
        w.FocusEdit(platform::kGridKeyEditBase);
        dlg.notices.clear();
        w.FocusEdit(platform::kGridValueEditBase);
        ASSERT_EQ(dlg.notices.size(), 2u);
        EXPECT_EQ(dlg.notices[0].column, 0);
        EXPECT_EQ(dlg.notices[0].other.kind, platform::GridFocusPeer::Kind::GridEdit);
        EXPECT_EQ(dlg.notices[0].other.id, platform::kGridValueEditBase);
        // Two lines per row keep a typed line end.
        ASSERT_TRUE(w.UserEdit(0, 1, "a\nb"));
        EXPECT_EQ(dlg.grid.Pairs()[0].value, "a\nb");
    });
}

namespace {

template <std::int16_t H> void CheckSnap(bool titles) {
    GridDlg dlg(Layout<H>::dialog, 1, titles);
    platform::Dialog& d = dlg.Build();
    ASSERT_TRUE(d.Create());  // OnDialogInit makes the grid
    // The placeholder's height, from a second window without the grid.
    struct Plain final : platform::DialogListener {
        void OnDialogInit(platform::Dialog&) override {}
        void OnDialogNotice(platform::Dialog&, std::int32_t, int) override {}
        void OnDialogHelp(platform::Dialog&) override {}
    } plain;
    platform::Dialog bare(Layout<H>::dialog, plain);
    ASSERT_TRUE(bare.Create());
    const platform::WindowRect before = bare.ItemRect(kGrid);
    const int original = before.bottom - before.top;
    cKVListCtrl& grid = dlg.grid;
    const int row = grid.RowHeight();
    const int chrome = (titles ? 20 : 0) + 2 * grid.Window().EdgeHeight();
    const int remainder = (original - chrome) % row;
    const int expected = remainder == 0 ? original : remainder > row / 2 ? original + row - remainder : original - remainder;
    EXPECT_EQ(grid.Window().WindowHeight(), expected) << "row " << row << " remainder " << remainder;
    EXPECT_EQ(grid.VisibleRows(), (expected - chrome) / row);
    EXPECT_EQ((grid.Window().WindowHeight() - chrome) % row, 0);
}

}  // namespace

TEST(KVListCtrl, TheWindowSnapsToWholeRows) {
    // Heights in dialog units land on every kind of remainder.
    for (const bool titles : {false, true}) {
        SCOPED_TRACE(titles);
        CheckSnap<30>(titles);
        CheckSnap<33>(titles);
        CheckSnap<36>(titles);
        CheckSnap<39>(titles);
        CheckSnap<42>(titles);
        CheckSnap<45>(titles);
    }
}
