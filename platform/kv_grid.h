// The window half of the key/value grid: a child of a template dialog made
// in place of a placeholder item, with a title strip, its own vertical
// scroll bar and rows of edit pairs. It keeps no pairs: it reports focus
// moves, Tab keys and scroll requests to its listener, which owns the list
// and fills the edits.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Dialog;

// Edit ids: the key edit of row i is kGridKeyEditBase + i, its value edit
// kGridValueEditBase + i.
inline constexpr int kGridKeyEditBase = 100;
inline constexpr int kGridValueEditBase = 200;

enum class GridScroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbTrack, ThumbPosition, EndScroll };

// The other window of a focus move.
struct GridFocusPeer {
    enum class Kind { None, GridEdit, DialogItem, Other };
    Kind kind = Kind::None;
    std::int32_t id = -1;  // an edit id or the dialog item's id
};

class GridListener {
public:
    virtual ~GridListener() = default;
    virtual void OnGridEditFocus(int editId, bool gained, const GridFocusPeer& other) = 0;
    // Tab (backwards for Shift+Tab) typed into an edit.
    virtual void OnGridTab(int editId, bool backwards) = 0;
    virtual void OnGridScroll(GridScroll request, int thumb) = 0;

    // What the dumps show of the list.
    virtual int GridPairCount() const = 0;
    virtual void GridPair(int index, std::string& key, std::string& value) const = 0;
    virtual int GridTop() const = 0;
    virtual int GridRows() const = 0;
    virtual int GridVisibleRows() const = 0;
};

class GridWindow {
public:
    explicit GridWindow(GridListener& listener);
    ~GridWindow();
    GridWindow(const GridWindow&) = delete;
    GridWindow& operator=(const GridWindow&) = delete;

    GridListener& Listener() { return listener_; }

    // Destroys the dialog's placeholder item and takes its place, id and
    // tab position; a strip height of 0 shows no titles. False without the
    // item or the dialog's window.
    bool Create(Dialog& dialog, std::int32_t placeholderId, int linesPerRow, const std::string& keyTitle,
                const std::string& valueTitle, int stripHeight);
    bool HasWindow() const;

    // The height of a row of edits showing that many lines of text.
    int RowHeight(int lines) const;
    // The frame's width on each side.
    int EdgeHeight() const;
    int WindowHeight() const;
    // Keeps the top and the width.
    void SetWindowHeight(int height);
    int ClientWidth() const;
    int ClientHeight() const;

    // A new row of two edits after the others, laid out; its index.
    int AddRow(int rowHeight);
    void RemoveRows();
    int RowCount() const;
    void LayoutRows(int rowHeight);

    std::string EditText(int editId) const;
    // Clears the modified mark.
    void SetEditText(int editId, const std::string& text);
    bool EditModified(int editId) const;
    void SetEditModified(int editId, bool modified);
    void FocusEdit(int editId);
    // The edit that has the focus, -1 for none.
    int FocusedEdit() const;
    // Dialog navigation from the focused control.
    void MoveDialogFocus(bool forward);

    // The bar as a range 0..maximum of which page shows.
    void SetScrollBar(int maximum, int page, int position);
    void SetScrollPosition(int position);
    int ScrollPosition() const;

    // What a user does, for scripts and tests: the bar's arrow (line up or
    // down) until the pair shows, then the edit of the column (0 key, 1
    // value) focused, its text replaced as typed and Tab pressed. False
    // when the pair cannot be brought into view.
    bool UserEdit(int pair, int column, const std::string& text);
    bool UserScroll(GridScroll request);

    struct Impl;

private:
    GridListener& listener_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
