// The frame-set grid of a FRAMESET page, as the reader fills it and the
// writer and the frame-set views read it: the row and column size lists,
// the cells in row-major order (each a frame or a nested frame set) and the
// attributes the program does not interpret.
#pragma once
#include <cstdint>

#include "toolbox/attr_list.h"
#include "toolbox/dyn_array.h"
#include "toolbox/pstring.h"
#include "toolbox/result.h"

class cFrameAttrs;
class cFramesetAttrs;
class cFrameSetGrid;

enum : std::uint8_t { kFrameSizePixels = 0, kFrameSizePercent = 1, kFrameSizeRelative = 2 };

struct cFrameSize {
    std::uint8_t unit;
    std::int32_t value;
};

// One entry per comma-separated item of a ROWS or COLS value.
class cFrameSizeList : public cDynArray {
  public:
    cFrameSizeList() : cDynArray(sizeof(cFrameSize), 4) {}
    // "*" relative 1, "n*" relative n, "n%" percent, "n" pixels: the kind is
    // the first ',', '*' or '%' after the digits, so "33.3%" is 33 percent
    // and "5 6%" 5 percent; an item with neither digit nor leading '*' adds
    // nothing. Numbers saturate at 32767. -108 when an entry cannot be
    // appended.
    ResultCode Parse(const char* value, std::int32_t length);
    // Turns relative weights into percentages of what the percent entries
    // leave, or spreads a percent total short of 100 over the percent
    // entries; pixel entries stay as they are.
    void Normalize();
    const cFrameSize& Entry(std::int32_t i) const { return *static_cast<const cFrameSize*>(At(i)); }
    // The entry of a 1-based number, null beyond the list.
    const cFrameSize* EntryAt(std::int32_t number) const {
        return number >= 1 && number <= Count() ? &Entry(number - 1) : nullptr;
    }
};

enum : std::uint8_t { kFrameCellFrame = 0, kFrameCellNestedSet = 1 };

class cFrameCell {
  public:
    cFrameCell() = default;
    ~cFrameCell();
    cFrameCell(const cFrameCell&) = delete;
    cFrameCell& operator=(const cFrameCell&) = delete;

    // -108 when a copy cannot be made (the cell then holds what was copied).
    ResultCode InitFrame(cFrameAttrs& attrs);
    // The cell owns the grid from then on.
    void InitNestedSet(cFrameSetGrid* grid);
    // The extra attributes pass to the caller; a second call gives null.
    cAttrList* TakeExtraAttributes() {
        cAttrList* taken = extraAttrs;
        extraAttrs = nullptr;
        return taken;
    }

    std::uint8_t kind = kFrameCellFrame;
    cFrameSetGrid* nested = nullptr;
    char* src = nullptr; // owned copies (plain heap), not NUL-terminated
    std::int32_t srcLength = 0;
    char* name = nullptr;
    std::int32_t nameLength = 0;
    std::int32_t scrolling = -1; // -1 automatic, 0 no, 1 yes
    std::int32_t marginWidth = -1;
    std::int32_t marginHeight = -1;
    std::uint8_t resize = 1;
    cAttrList* extraAttrs = nullptr;
};

class cFrameSetGrid {
  public:
    // Takes the holder's extra attributes; null makes an empty grid.
    explicit cFrameSetGrid(cFramesetAttrs* attrs);
    virtual ~cFrameSetGrid();
    cFrameSetGrid(const cFrameSetGrid&) = delete;
    cFrameSetGrid& operator=(const cFrameSetGrid&) = delete;

    // Cells go in row-major order, one after another: an index outside 1 to
    // the cell count is ignored (0, the cell not stored); -108 when the cell
    // cannot be appended (the caller keeps it).
    ResultCode PutCell(std::int32_t row, std::int32_t column, cFrameCell* cell);
    // -108 when the array cannot grow (the caller keeps the cell).
    ResultCode AppendCell(cFrameCell* cell);
    // With 1-based row and column inside the grid: the cell there when that
    // many cells exist, and the size entry that governs it (the column's, or
    // the row's in a grid without columns). Both null otherwise.
    void GetCell(std::int32_t row, std::int32_t column, cFrameCell** cell,
                 const cFrameSize** entry) const;
    const cFrameSize* GetRowEntry(std::int32_t row) const { return rows_.EntryAt(row); }
    // Rows, then columns.
    void Normalize() {
        rows_.Normalize();
        columns_.Normalize();
    }
    void SetSizeText(const unsigned char* text);
    // The extra attributes pass to the caller; a second call gives null.
    cAttrList* TakeExtraAttributes() {
        cAttrList* taken = extraAttrs_;
        extraAttrs_ = nullptr;
        return taken;
    }

    cFrameSizeList& Rows() { return rows_; }
    cFrameSizeList& Columns() { return columns_; }
    const cFrameSizeList& Rows() const { return rows_; }
    const cFrameSizeList& Columns() const { return columns_; }
    std::int32_t CellCount() const { return cells_.Count(); }
    cFrameCell* Cell(std::int32_t i) const { return *static_cast<cFrameCell* const*>(cells_.At(i)); }
    cAttrList* ExtraAttrs() const { return extraAttrs_; }
    // The grid owns the list from then on (the previous one is deleted).
    void SetExtraAttributes(cAttrList* list) {
        delete extraAttrs_;
        extraAttrs_ = list;
    }
    // The COLS or ROWS attribute as written (for the writer): a blank, the
    // name, " = " and the quoted size list.
    Str255 attrText = {0};
    // Makes the attribute text of this grid and its nested grids from their
    // size lists (ROWS, then COLS, each when it has entries), for a page
    // written back as it was read, without a frame-set pane to build it.
    void MakeAttrText();

  private:
    cAttrList* extraAttrs_ = nullptr;
    cFrameSizeList rows_;
    cFrameSizeList columns_;
    cDynArray cells_{sizeof(cFrameCell*), 4};
};

// rows x columns, a count of 0 first set to 1 in the caller's variable.
std::int32_t FrameGridCellCount(std::int32_t* rows, std::int32_t* columns);
