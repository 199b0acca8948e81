// cKVListCtrl: an ordered list of (key, value) pairs edited in a scrolling
// grid of edit pairs, one or two text lines per row, optionally under a
// title strip. Only the rows that fit exist; scrolling moves the list under
// them, and typing into the empty row after the last pair adds one. The
// grid is made in place of a dialog's placeholder item by DDX_KVListCtrl.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kv_grid.h"

class cAttrList;
class cItemDlg;

// What the grid tells its dialog of focus moves.
inline constexpr int kKVEditLostFocus = 0x496;
inline constexpr int kKVEditGotFocus = 0x497;

class cKVListOwner {
public:
    virtual ~cKVListOwner() = default;
    // message kKVEditLostFocus (other: the window getting the focus) or
    // kKVEditGotFocus (other: the window losing it); column 0 key, 1 value.
    virtual void OnKVNotice(int message, int column, const platform::GridFocusPeer& other) = 0;
};

class cKVListCtrl final : public platform::GridListener {
public:
    struct Pair {
        std::string key, value;
        bool operator==(const Pair&) const = default;
    };

    explicit cKVListCtrl(int linesPerRow);
    ~cKVListCtrl() override;
    cKVListCtrl(const cKVListCtrl&) = delete;
    cKVListCtrl& operator=(const cKVListCtrl&) = delete;

    // Before the window is made.
    void SetTitles(const std::string& keyTitle, const std::string& valueTitle, int stripHeight);
    void SetOwner(cKVListOwner* owner) { owner_ = owner; }

    // Makes the window in place of the placeholder (the first exchange);
    // false without it.
    bool Create(cItemDlg& dialog, std::uint32_t id);
    bool HasWindow() const { return window_.HasWindow(); }
    platform::GridWindow& Window() { return window_; }

    // Empties the grid and shows the list's pairs (a missing name or value
    // empty); null shows none.
    void SetPairs(const cAttrList* list);
    // A new list (the caller's) of every pair with a key; null when memory
    // runs out.
    cAttrList* GetPairs() const;
    const std::vector<Pair>& Pairs() const { return pairs_; }
    void AddPair(const std::string& key, const std::string& value, bool showNow);
    void ClearPairs();
    // No pairs, one row, the top at 0.
    void Reset();
    int GetRowCount() const { return window_.RowCount(); }
    int TopPair() const { return top_; }
    int VisibleRows() const { return visibleRows_; }
    int RowHeight() const { return rowHeight_; }
    // The edit that last gained the focus (-1 for none).
    int CurrentEdit() const { return currentEdit_; }
    // Replaces the current edit's text as if typed and focuses it.
    void ReplaceCurrentEditText(const std::string& text);
    void RefreshEdits();
    // Takes the focused edit's text into its pair when it is one of ours,
    // as if it lost the focus to no window.
    void CommitFocused();

    // platform::GridListener
    void OnGridEditFocus(int editId, bool gained, const platform::GridFocusPeer& other) override;
    void OnGridTab(int editId, bool backwards) override;
    void OnGridScroll(platform::GridScroll request, int thumb) override;
    int GridPairCount() const override { return static_cast<int>(pairs_.size()); }
    void GridPair(int index, std::string& key, std::string& value) const override;
    int GridTop() const override { return top_; }
    int GridRows() const override { return GetRowCount(); }
    int GridVisibleRows() const override { return visibleRows_; }

private:
    void OnCreate();
    void AddRow();
    void Commit(int editId, int pairIndex);
    void UpdateScrollBar();
    void SetTop(int top);
    static int RowOf(int editId);
    static int ColumnOf(int editId) { return editId >= platform::kGridValueEditBase ? 1 : 0; }

    bool hasTitles_ = false;
    int stripHeight_ = 0;
    std::string keyTitle_, valueTitle_;
    int linesPerRow_;
    int rowHeight_ = 0;
    int top_ = 0;
    int visibleRows_ = 0;
    int currentEdit_ = -1;
    std::vector<Pair> pairs_;
    platform::GridWindow window_;
    cKVListOwner* owner_ = nullptr;
};

// The first call makes the grid's window in place of the item; every call
// commits the focused edit of the grid.
void DDX_KVListCtrl(cItemDlg& dialog, std::uint32_t id, cKVListCtrl& grid);
