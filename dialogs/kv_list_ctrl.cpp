/*
 * Holds the pairs in a vector and shows a slice of them in a small set of grid rows, where row r
 * displays pair top_ + r. One empty row past the last pair is part of the scroll range, so n pairs
 * count as n + 1 rows throughout. Typed text lives in an edit until Commit moves it into pairs_,
 * which happens on focus loss, on scrolling and on a later dialog exchange. RefreshEdits
 * overwrites the edits from pairs_, so a change of top_ has to commit the focused edit first.
 */
#include "dialogs/kv_list_ctrl.h"

#include <algorithm>
#include <new>

#include "dialogs/win_dlg.h"
#include "toolbox/attr_list.h"
#include "toolbox/memory.h"

using platform::GridScroll;
using platform::kGridKeyEditBase;
using platform::kGridValueEditBase;

cKVListCtrl::cKVListCtrl(int linesPerRow) : linesPerRow_(std::max(1, linesPerRow)), window_(*this) {}

cKVListCtrl::~cKVListCtrl() = default;

// Create reads these values, so titles set after it do not reach the window; a negative strip
// height counts as 0.
void cKVListCtrl::SetTitles(const std::string& keyTitle, const std::string& valueTitle, int stripHeight) {
    hasTitles_ = true;
    keyTitle_ = keyTitle;
    valueTitle_ = valueTitle;
    stripHeight_ = std::max(0, stripHeight);
}

bool cKVListCtrl::Create(cItemDlg& dialog, std::uint32_t id) {
    platform::Dialog* d = dialog.GetItem(id);
    if (!d || !d->HasWindow()) return false;
    if (!window_.Create(*d, static_cast<std::int32_t>(id), linesPerRow_, keyTitle_, valueTitle_,
                        hasTitles_ ? stripHeight_ : 0))
        return false;
    OnCreate();
    return true;
}

// Measures the new window, rounds its height to whole rows and restores the rows and top that the
// kept pairs need. visibleRows_ stays 0 meanwhile, which lets AddRow make the first row before the
// limit is known.
void cKVListCtrl::OnCreate() {
    // A new window starts over: its rows are new, the pairs stay.
    visibleRows_ = 0;
    currentEdit_ = -1;
    rowHeight_ = window_.RowHeight(linesPerRow_);
    AddRow();
    const int strip = hasTitles_ ? stripHeight_ : 0;
    const int height = window_.WindowHeight();
    const int available = height - (strip + 2 * window_.EdgeHeight());
    int visible = available > 0 ? available / rowHeight_ : 0;
    // With rows of 20 and 55 available, 2 rows fit and 15 is left over, more than 10, so the
    // window grows by 5 to 3 rows. With 50 available the remainder is 10 and the window shrinks by
    // it to 2 rows.
    const int remainder = available - visible * rowHeight_;
    // The window snaps to whole rows: up when more than half a row is
    // left over, else down.
    if (visible == 0) {
        window_.SetWindowHeight(height - available + rowHeight_);
        visible = 1;
    } else if (remainder != 0) {
        if (remainder > rowHeight_ / 2) {
            window_.SetWindowHeight(height + rowHeight_ - remainder);
            ++visible;
        } else {
            window_.SetWindowHeight(height - remainder);
        }
    }
    visibleRows_ = visible;
    // The pairs kept from an earlier window get their rows back.
    while (GetRowCount() < std::min(static_cast<int>(pairs_.size()) + 1, visibleRows_)) AddRow();
    // The largest top leaves the empty row at the bottom: 10 pairs in 4 visible rows give 10 + 1 -
    // 4 = 7.
    SetTop(std::clamp(top_, 0, std::max(0, static_cast<int>(pairs_.size()) + 1 - visibleRows_)));
    UpdateScrollBar();
    RefreshEdits();
}

void cKVListCtrl::AddRow() {
    if (!window_.HasWindow()) return;
    // Zero visible rows means not measured yet, not full.
    if (visibleRows_ != 0 && GetRowCount() >= visibleRows_) return;
    static_cast<void>(window_.AddRow(rowHeight_));  // its index is the row count less one
}

int cKVListCtrl::RowOf(int editId) {
    return editId >= kGridValueEditBase ? editId - kGridValueEditBase : editId - kGridKeyEditBase;
}

// Entries the list cannot deliver are skipped, and the edits are filled once at the end instead of
// after each pair.
void cKVListCtrl::SetPairs(const cAttrList* list) {
    Reset();
    const std::int32_t count = list ? list->Count() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        if (!list->Get(i, &name, &value)) continue;
        AddPair(name ? name : "", value ? value : "", false);
    }
    RefreshEdits();
}

cAttrList* cKVListCtrl::GetPairs() const {
    if (!AllocationAllowed()) return nullptr;
    auto* list = new (std::nothrow) cAttrList;
    if (!list) return nullptr;
    for (const Pair& pair : pairs_) {
        // A pair without a key is left out even when it has a value.
        if (pair.key.empty()) continue;
        if (list->Add(pair.key.data(), pair.value.data(), static_cast<std::int32_t>(pair.key.size()),
                      static_cast<std::int32_t>(pair.value.size())) != kNoErr) {
            delete list;
            return nullptr;
        }
    }
    return list;
}

// The row is added before the pair, so until the visible rows are used up there is one more row
// than pairs for the next entry.
void cKVListCtrl::AddPair(const std::string& key, const std::string& value, bool showNow) {
    AddRow();
    pairs_.push_back({key, value});
    UpdateScrollBar();
    if (showNow) RefreshEdits();
}

void cKVListCtrl::ClearPairs() { pairs_.clear(); }

void cKVListCtrl::Reset() {
    ClearPairs();
    window_.RemoveRows();
    currentEdit_ = -1;
    AddRow();
    top_ = 0;
    UpdateScrollBar();
}

void cKVListCtrl::GridPair(int index, std::string& key, std::string& value) const {
    const bool there = index >= 0 && index < static_cast<int>(pairs_.size());
    key = there ? pairs_[static_cast<std::size_t>(index)].key : std::string();
    value = there ? pairs_[static_cast<std::size_t>(index)].value : std::string();
}

void cKVListCtrl::RefreshEdits() {
    for (int row = 0; row < GetRowCount(); ++row) {
        const auto index = static_cast<std::size_t>(top_ + row);
        const bool there = index < pairs_.size();
        window_.SetEditText(kGridKeyEditBase + row, there ? pairs_[index].key : std::string());
        window_.SetEditText(kGridValueEditBase + row, there ? pairs_[index].value : std::string());
    }
}

// Blank pairs fill any gap up to pairIndex. They are added without a refresh, since that would
// overwrite the typed text before it is read below.
void cKVListCtrl::Commit(int editId, int pairIndex) {
    if (pairIndex < 0) return;
    while (static_cast<int>(pairs_.size()) <= pairIndex) AddPair(std::string(), std::string(), false);
    // Taken only after the loop, because growing the vector can move its elements.
    Pair& pair = pairs_[static_cast<std::size_t>(pairIndex)];
    (ColumnOf(editId) == 0 ? pair.key : pair.value) = window_.EditText(editId);
    window_.SetEditModified(editId, false);
}

// Goes through the focus-loss handler, so the owner is notified too, although the focus itself
// does not move.
void cKVListCtrl::CommitFocused() {
    const int focused = window_.FocusedEdit();
    if (focused >= 0) OnGridEditFocus(focused, false, platform::GridFocusPeer{});
}

// Changes only the edit; the pair follows when the edit is committed.
void cKVListCtrl::ReplaceCurrentEditText(const std::string& text) {
    if (currentEdit_ < 0 || RowOf(currentEdit_) >= GetRowCount()) return;
    window_.SetEditText(currentEdit_, text);
    window_.SetEditModified(currentEdit_, true);
    window_.FocusEdit(currentEdit_);
}

// currentEdit_ is kept on a loss, so ReplaceCurrentEditText can still reach the edit after another
// control took the focus. The commit comes before the notice, so the owner finds the new text in
// the pairs.
void cKVListCtrl::OnGridEditFocus(int editId, bool gained, const platform::GridFocusPeer& other) {
    if (gained) {
        currentEdit_ = editId;
        if (owner_) owner_->OnKVNotice(kKVEditGotFocus, ColumnOf(editId), other);
        return;
    }
    const int pairIndex = RowOf(editId) + top_;
    // An empty edit of the empty row adds nothing.
    if (pairIndex < static_cast<int>(pairs_.size()) || !window_.EditText(editId).empty()) {
        Commit(editId, pairIndex);
        UpdateScrollBar();
    }
    if (owner_) owner_->OnKVNotice(kKVEditLostFocus, ColumnOf(editId), other);
}

void cKVListCtrl::OnGridTab(int editId, bool backwards) {
    const int row = RowOf(editId);
    if (!backwards) {
        const bool lastValue = ColumnOf(editId) == 1 && row == GetRowCount() - 1;
        if (lastValue && top_ + row < static_cast<int>(pairs_.size())) {
            // The list moves up under the rows; the last row's key edit then
            // shows the next pair.
            OnGridScroll(GridScroll::LineDown, 0);
            window_.MoveDialogFocus(false);
        } else {
            window_.MoveDialogFocus(true);
        }
        return;
    }
    // Mirror of the forward case: after the list moves down, the first row's value edit shows the
    // previous pair, and one step forward lands on it.
    if (ColumnOf(editId) == 0 && row == 0 && top_ != 0) {
        OnGridScroll(GridScroll::LineUp, 0);
        window_.MoveDialogFocus(true);
    } else {
        window_.MoveDialogFocus(false);
    }
}

void cKVListCtrl::UpdateScrollBar() {
    if (!window_.HasWindow()) return;
    const int n = static_cast<int>(pairs_.size());
    const int range = (n + 1) * rowHeight_;
    // The product is formed in 64 bits, and an empty list is handled apart to avoid dividing by
    // zero.
    const int position = top_ == 0 || n == 0 ? 0 : static_cast<int>(static_cast<long long>(top_) * range / n);
    window_.SetScrollBar(range, window_.ClientHeight(), position);
}

void cKVListCtrl::OnGridScroll(GridScroll request, int thumb) {
    const int n = static_cast<int>(pairs_.size());
    const int largest = n + 1 - visibleRows_;
    int top = top_;
    switch (request) {
    case GridScroll::LineUp: --top; break;
    case GridScroll::LineDown: ++top; break;
    case GridScroll::PageUp: top -= visibleRows_; break;
    case GridScroll::PageDown: top += visibleRows_; break;
    case GridScroll::Top: top = 0; break;
    case GridScroll::Bottom: top = largest; break;
    case GridScroll::ThumbTrack: {
        // With 10 pairs, rows of 20 and a client height of 80 the divisor is 220 - 80 = 140, so a
        // thumb at 70 gives top 5.
        const int divisor = (n + 1) * rowHeight_ - window_.ClientHeight();
        top = divisor == 0 || thumb == 0 ? 0 : static_cast<int>(static_cast<long long>(n) * thumb / divisor);
        break;
    }
    case GridScroll::ThumbPosition:
    case GridScroll::EndScroll: return;
    }
    // When the pairs do not fill the rows, largest is negative; applying the lower bound last
    // brings top back to 0.
    top = std::min(top, largest);
    top = std::max(top, 0);
    if (top == top_) return;
    // The focused edit's text belongs to the pair it showed.
    if (const int focused = window_.FocusedEdit(); focused >= 0) {
        const int pairIndex = RowOf(focused) + top_;
        if (pairIndex < n || !window_.EditText(focused).empty()) Commit(focused, pairIndex);
    }
    SetTop(top);
}

// Does not clamp or commit; callers pass a valid top and save the focused edit beforehand.
void cKVListCtrl::SetTop(int top) {
    top_ = top;
    window_.SetScrollPosition(top_ * rowHeight_);
    RefreshEdits();
}

void DDX_KVListCtrl(cItemDlg& dialog, std::uint32_t id, cKVListCtrl& grid) {
    if (!grid.HasWindow()) {
        static_cast<void>(grid.Create(dialog, id));  // a template without the item shows no grid
        return;
    }
    grid.CommitFocused();
}
