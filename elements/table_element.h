// cTableElement: the element of a TABLE. It stands in its owner's text as one
// character and holds a full rectangular grid of cells (each an engine of its
// own, covered cells of a span holding none), an optional caption engine and
// the attributes of the table, its rows, columns and cells.
//
// cTableBuilder is the only way the reader and the tab-text import fill a
// table; cTableRowIter the only way the writer walks one. Layout, drawing and
// editing live in their own files (table_layout.cpp, table_draw.cpp, ...).
#pragma once
#include <cstdint>

#include "elements/flow_host.h"
#include "toolbox/attr_list.h"
#include "toolbox/color.h"
#include "toolbox/dyn_array.h"

class cTableAttrs;
class cTableChangeRecord;
class cColumnWidthList;
class cCaptionAttrs;
class cRowAttrs;
class cCellAttrs;

inline constexpr FourCC kTableKind = MakeFourCC("tabl");
// The byte an empty cell may hold; written as a non-breaking space.
inline constexpr unsigned char kCellPlaceholder = 0x01;
// The creation flag of cell and caption engines (unread by the engine).
inline constexpr std::uint8_t kEngineTableCell = 0x8;
// GetActiveCellIndex and CellIndexOfEngine: the caption.
inline constexpr std::int32_t kCaptionIndex = -2;

struct cTableRow {
    std::int32_t height;     // pixels, twice the inset included
    std::int32_t heightSpec; // 0 or less: automatic
    cRgbColor color;
    std::int8_t align;  // -1 unset, 0 left, 1 right, 2 center
    std::int8_t valign; // -1 unset, 0 top, 1 middle, 2 bottom
    std::uint8_t holdsSpans;
    cAttrList* extras;
    // Comments and tags that stood before or in the row outside any cell,
    // each kept as its raw text; written before the row.
    cAttrList* rawItems;
};

struct cTableColumn {
    std::int32_t width; // pixels, twice the inset included
    std::int32_t minWidth;
    std::int32_t maxWidth;
    std::int32_t widthSpec; // 0 or less: automatic
    std::int32_t specPixels;
    std::uint8_t percent;
    std::uint8_t holdsSpans;
};

struct cTableCell {
    cFlowEngine* engine; // null for a covered cell
    std::int32_t rowSpan;
    std::int32_t colSpan;
    std::int32_t contentHeight;
    std::int32_t minWidth;
    std::int32_t maxWidth;
    std::int32_t widthSpec;
    cRgbColor color;
    std::uint8_t widthPercent;
    std::uint8_t noWrap;
    std::uint8_t header;
    std::int8_t align;
    std::int8_t valign;
    cAttrList* extras;
    // How often layout broke the cell's lines again (tests watch it).
    std::int32_t layouts;
};

// What a resize drag of a table's edge keeps.
struct cTableResize {
    enum : std::uint8_t { kTableEdge = 0, kColumnEdge = 1, kRowEdge = 2 };
    std::uint8_t edge = kTableEdge;
    std::int32_t cell = -1;
    // The narrowest column or lowest row the drag may leave.
    std::int32_t minimum = 0;
};

// The cells a table shows selected: a rectangle from the first to the last
// cell index, none while first is -1.
struct cTableCellSel {
    std::int32_t first = -1;
    std::int32_t last = -1;
    std::int32_t anchor = -1;
    std::uint8_t mode = 0;
    bool IsEmpty() const { return first < 0; }
};

class cTableElement : public cFlowHostElement {
  public:
    explicit cTableElement(cFlowEngine* owner = nullptr);
    ~cTableElement() override;

    FourCC GetKind() const override { return kTableKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override;
    FourCC GetScrapFlavor() const override { return MakeFourCC("VALU"); }
    // A table is never written as tab text.
    ResultCode WriteScrapFlavor(cStream&) override { return kFlavorNotAvailableErr; }
    // Tab text: TAB ends a cell, a line end a row.
    ResultCode ReadScrapFlavor(cStream& stream, std::int32_t length) override;
    ResultCode ApplyChange(const cChangeRecord& record) override;
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;
    cChangeRecord* MakeResizeRecord(void* state) override;
    ResultCode Assign(const cEmbeddedElement& other) override;
    void SetOwner(cFlowEngine* owner) override;
    cEmbeddedElement* FindEngineOf(const cRunObject* object) override;
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;
    void BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag = false) override;
    void GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) override;
    // Editing (table_edit.cpp).
    bool KeyDown(unsigned char character, cShortPoint point, std::uint16_t modifiers) override;
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;
    cEmbeddedElement* HitTest(cShortPoint point, bool useOuterRect) override;
    std::int32_t HitTestHandles(cShortPoint point) override;
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) override;
    void SetHilited(bool hilited, bool flag = false) override;
    void* BeginResize(cShortPoint point, std::int32_t handle) override;
    void EndResize(void* state) override;
    void GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) override;
    bool ResizeBy(void* state, std::int32_t dh, std::int32_t dv) override;

    // Flow-host operations.
    void SyncNestedSettings() override;
    bool NestedChanged(cFlowEngine* engine) override;
    cFlowEngine* GetNestedEngine(std::int32_t index) const override;
    std::int32_t GetNestedEngineCount() const override;
    bool SetActiveNestedEngine(cFlowEngine* engine, bool redraw) override;
    cFlowEngine* GetEngineAtPoint(cShortPoint point) const override;
    void GetNestedViewRect(cFlowEngine* engine, cShortRect* rect) const override;
    cFlowEngine* CloneNestedEngine(cFlowEngine* source, bool relayout) override;
    std::uint8_t GetNestedEngineFlags() const override {
        return cFlowHostElement::GetNestedEngineFlags() | kEngineTableCell;
    }
    void GetNestedExtent(std::int32_t* height, std::int32_t* width) const override {
        *height = 12;
        *width = 4;
    }
    void GetNestedViewOffset(cShortRect* margins) const override;

    // Attributes.
    void SetFromAttrs(cTableAttrs& attrs);
    void GetAttrs(cTableAttrs& attrs) const;
    void GetCaptionAttrs(cCaptionAttrs& attrs) const;
    void GetRowAttrs(std::int32_t row, cRowAttrs& attrs) const;
    void GetCellAttrs(std::int32_t index, cCellAttrs& attrs) const;

    // Grid.
    std::int32_t RowCount() const { return rows_.Count(); }
    std::int32_t ColumnCount() const { return columns_.Count(); }
    std::int32_t CellCount() const { return cells_.Count(); }
    cTableRow& Row(std::int32_t i) { return *static_cast<cTableRow*>(rows_.At(i)); }
    const cTableRow& Row(std::int32_t i) const {
        return *static_cast<const cTableRow*>(rows_.At(i));
    }
    cTableColumn& Column(std::int32_t i) { return *static_cast<cTableColumn*>(columns_.At(i)); }
    const cTableColumn& Column(std::int32_t i) const {
        return *static_cast<const cTableColumn*>(columns_.At(i));
    }
    cTableCell& Cell(std::int32_t i) { return *static_cast<cTableCell*>(cells_.At(i)); }
    const cTableCell& Cell(std::int32_t i) const {
        return *static_cast<const cTableCell*>(cells_.At(i));
    }
    std::int32_t ClampRowSpan(std::int32_t span, std::int32_t row) const;
    std::int32_t ClampColSpan(std::int32_t span, std::int32_t column) const;
    cFlowEngine* GetCellFlow(std::int32_t index) const;
    std::int32_t CellIndexOfEngine(const cFlowEngine* engine) const;
    std::int32_t CellIndexAtPoint(cShortPoint point) const;
    cFlowEngine* Caption() const { return caption_; }
    std::uint8_t CaptionPlacement() const { return captionBelow_; }
    const cAttrList* CaptionExtras() const { return captionExtras_; }
    // Raw items after the last row.
    const cAttrList* TrailingRawItems() const { return trailingRaw_; }

    // Cell engines.
    ResultCode CreateCellFlow(std::int32_t index, bool pad);
    void PadEmptyCell(cFlowEngine* engine);
    void ApplyRowDefaults(cFlowEngine* engine, std::int32_t index);
    void SyncCellSettings(std::int32_t index);
    void SetCellColor(std::int32_t index, const cRgbColor& color);
    void SetTableColor(const cRgbColor& color);
    ResultCode InitCellEntry(cTableCell* cell, bool makeEngine, bool pad);
    // Deletes the cell's engine and lists; the entry stays.
    void FreeCell(cTableCell* cell);
    ResultCode AppendRawItem(std::int32_t row, const char* text, std::int32_t length);

    // Accessors.
    std::int32_t GetCellInset() const {
        return padding_ == 0 && border_ == 0 ? 0 : padding_ + 1;
    }
    std::int32_t GetCellSpacing() const { return spacing_; }
    std::int32_t Border() const { return border_; }
    std::int32_t Padding() const { return padding_; }
    std::int32_t Width(bool* percent) const {
        *percent = widthPercent_ != 0;
        return width_;
    }
    std::int32_t Height(bool* percent) const {
        *percent = heightPercent_ != 0;
        return height_;
    }
    void SetBorder(std::int32_t border) { border_ = border < 1 ? 0 : border; }
    std::int32_t MinimumCellSize() const { return minCell_; }
    std::int32_t GetActiveCellIndex() const;
    bool GetTableColor(cRgbColor* out) const;
    bool GetRowColor(std::int32_t row, cRgbColor* out) const;
    std::int32_t GetEffectiveVAlign(std::int32_t index) const;
    bool GetEffectiveCellColor(std::int32_t index, cRgbColor* out) const;
    std::int32_t RowOf(std::int32_t index) const { return index / ColumnCount(); }
    std::int32_t ColumnOf(std::int32_t index) const { return index % ColumnCount(); }
    const cTableCellSel& CellSelection() const { return cellSel_; }
    cTableCellSel& CellSelection() { return cellSel_; }
    std::int32_t PercentColumnCount() const { return percentColumns_; }
    std::int32_t PixelColumnCount() const { return pixelColumns_; }

    // Change records (table_changes.cpp) and what they do
    // (table_structure.cpp).
    cColumnWidthList* SaveColumnWidths() const;
    void RestoreColumnWidths(const cColumnWidthList& list);
    std::int32_t GetColumnWidthSpec(std::int32_t column, bool* automatic, bool* percent) const;
    std::int32_t GetRowHeightSpec(std::int32_t row, bool* automatic) const;
    cTableChangeRecord* MakeSizeRecord(FourCC kind, std::int32_t cell) const;
    cTableChangeRecord* MakeLayoutUndo(const cTableChangeRecord& record) const;
    ResultCode ApplyTableAttrs(const cTableChangeRecord& record);
    ResultCode ResizeGrid(std::int32_t rows, std::int32_t columns);
    void ApplyTableSize(const cTableChangeRecord& record, bool relayout);
    void ApplyLineSize(const cTableChangeRecord& record, std::int32_t cell, bool doWidth,
                       bool doHeight, bool relayout);
    ResultCode ApplyCellAttrs(const cTableChangeRecord& record);
    void ApplyCellChange(const cTableChangeRecord& record, std::int32_t index);
    void SetCellAlign(std::int32_t index, std::int32_t alignment);
    void SetHeaderCell(std::int32_t index, bool header);
    void SetRowSpan(std::int32_t index, std::int32_t span);
    void SetColSpan(std::int32_t index, std::int32_t span);
    ResultCode ApplyLayoutChange(const cTableChangeRecord& record);
    void DeleteRow(std::int32_t row);
    void DeleteColumn(std::int32_t column);
    ResultCode InsertColumnEntries(std::int32_t at, std::int32_t count);
    void DeleteColumnEntries(std::int32_t at, std::int32_t count);
    ResultCode ApplyToSelectedCells(const cTableChangeRecord& record);
    ResultCode PasteCells(const cTableElement& source, std::int32_t first, std::int32_t last);
    // The nearest cell with an engine from index on, in that direction first.
    std::int32_t FindOccupiedCell(std::int32_t index, bool forward) const;
    // The cell with an engine whose span covers the cell, or -1.
    std::int32_t OriginOf(std::int32_t index) const;
    void SetCellSelection(std::int32_t first, std::int32_t last, bool redraw);

    // Editing (table_edit.cpp): directions 0 next, 1 previous, 2 up, 3 down.
    std::int32_t MoveToCell(std::int32_t index, std::int32_t direction, bool wrap) const;
    void MoveToNextCell(std::uint16_t modifiers);
    bool MoveByArrow(std::uint32_t key, std::uint16_t modifiers);
    // The cell becomes active with all its text selected, or the caret at
    // its start (after the placeholder of an empty cell).
    void ActivateCell(std::int32_t index, bool selectAll);
    bool ExtendCellSelection(std::int32_t index, cTrackContext* context);
    std::int32_t CellAtPointForSelection(cShortPoint point) const;
    std::int32_t HitCellEdge(cShortPoint point, bool* rowEdge) const;
    std::int32_t GetColumnWidth(std::int32_t column) const;
    std::int32_t GetRowHeight(std::int32_t row) const;
    std::int32_t WidthPercentAfterDrag(std::int32_t delta) const;
    std::int32_t HeightPercentAfterDrag(std::int32_t delta) const;
    std::int32_t ColumnPercentAfterDrag(std::int32_t index, std::int32_t delta) const;
    bool SetColumnWidthSpec(std::int32_t column, std::int32_t spec);
    void SetTableWidth(std::int32_t width);

    // Drawing (table_draw.cpp).
    void AddCellFramesRegion(RgnHandle region) const;
    void DrawCellSelection();
    void ClearCellSelection(bool redraw);

    // Layout (table_layout.cpp).
    bool Relayout(bool recomputeMinMax, bool placeViews, bool force);
    void MarkLayoutDirty(bool invalidate);
    void MeasureCell(std::int32_t index);
    void ComputeColumnMinMax();
    void ComputeColumnWidths();
    void ComputeRowHeights();
    void PlaceCellViews();
    void GetOuterSize(std::int32_t* height, std::int32_t* width, bool borderPixel,
                      bool withCaption) const;
    std::int32_t GetOuterWidth() const;
    std::int32_t GetOuterHeight() const;
    std::int32_t GetRowsHeight(std::int32_t first, std::int32_t count) const;
    std::int32_t GetColumnsWidth(std::int32_t first, std::int32_t count) const;
    void GetCellRect(std::int32_t index, cShortRect* rect, bool withSpans) const;
    void GetCaptionSize(std::int32_t* height, std::int32_t* width) const;
    void GetCaptionRect(cShortRect* rect) const;
    std::int32_t GetTargetWidth() const;
    std::int32_t GetPercentBase(std::int32_t width, std::int32_t excludedColumn) const;
    // The widths the columns need: minimum or maximum sum.
    void SumColumnWidths(std::int32_t* minimum, std::int32_t* maximum, bool frameInsets,
                         bool skipPercentSpecs, bool applyTableWidth) const;

  private:
    friend class cTableBuilder;
    friend class cTableRowIter;
    void FreeContents();
    ResultCode CopyRows(const cTableElement& source);
    std::int32_t OwnerWrapWidth() const;
    void MeasureColumns();
    void SpreadSpanWidth(std::int32_t index);
    void ConvertPercentColumns(std::int32_t width);
    void MeasureRowHeights();
    std::int32_t MeasureWidestPiece(cFlowEngine* engine, std::uint32_t start,
                                    std::uint32_t end) const;
    void RelayoutCaption(bool force);
    std::int32_t StepToOccupied(std::int32_t index, std::int32_t direction) const;
    ResultCode RederiveSpans(std::int32_t priority);
    ResultCode InsertRowAt(std::int32_t row);
    ResultCode InsertColumnAt(std::int32_t column);
    void DeleteRowEntries(std::int32_t row);
    void DeleteColumnCells(std::int32_t column);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint8_t widthPercent_ = 0;
    std::uint8_t heightPercent_ = 0;
    std::uint8_t viewsNeedPlacing_ = 0;
    std::uint8_t captionBelow_ = 0;
    std::int32_t padding_ = 1;
    std::int32_t spacing_ = 2;
    std::int32_t border_ = 0;
    cRgbColor color_ = kUnsetColor;
    std::int32_t minCell_ = 8;
    cDynArray rows_{sizeof(cTableRow), 2};
    cDynArray columns_{sizeof(cTableColumn), 2};
    cDynArray cells_{sizeof(cTableCell), 5};
    cFlowEngine* caption_ = nullptr;
    cAttrList* captionExtras_ = nullptr;
    cAttrList* trailingRaw_ = nullptr;
    std::int32_t percentColumns_ = 0;
    std::int32_t pixelColumns_ = 0;
    cTableCellSel cellSel_;
    std::uint8_t inRelayout_ = 0;
};

// Fills a table in reading order: rows, their cells, a caption, then Finish
// derives the grid and measures every cell.
bool HasRoomForGrid(const cTableElement& table, std::int32_t rows, std::int32_t columns);

class cTableBuilder {
  public:
    void Begin(cTableElement* table, bool pad);
    ResultCode AddRow(cRowAttrs& attrs);
    // A null engine: the builder makes the cell's engine and hands it out.
    ResultCode AddCell(cCellAttrs& attrs, cFlowEngine** engine);
    ResultCode AddCaption(cFlowEngine** engine, cCaptionAttrs* attrs);
    // A raw item outside any cell: kept with the current row (or, before the
    // first row, with the first row to come).
    ResultCode AddRawItem(const char* text, std::int32_t length, bool inRow);
    ResultCode Finish();
    void End() { table_ = nullptr; }
    cTableElement* Table() const { return table_; }

  private:
    ResultCode PadRow();
    ResultCode AppendCovered(std::int32_t rowSpan, std::int32_t colSpan);
    ResultCode AppendCell(const cTableCell& cell);
    // Adds a column at the grid's right edge to every complete row.
    ResultCode WidenGrid();

    cTableElement* table_ = nullptr;
    std::int32_t gridWidth_ = 0;
    std::int32_t position_ = 0;
    std::int32_t current_ = -1;
    // The index of the current row's first cell.
    std::int32_t rowStart_ = 0;
    bool rowSpansSeen_ = false;
    bool colorsSeen_ = false;
    bool pad_ = false;
    cAttrList* pendingRaw_ = nullptr;
};

// Walks a table's rows and their cells with engines, for the writer.
class cTableRowIter {
  public:
    void Init(const cTableElement* table) {
        table_ = table;
        row_ = -1;
    }
    bool NextRow(cRowAttrs& attrs);
    bool NextCell(cCellAttrs& attrs, cFlowEngine** engine);
    std::int32_t CurrentRow() const { return row_; }
    std::int32_t CurrentCell() const { return cell_; }

  private:
    const cTableElement* table_ = nullptr;
    std::int32_t row_ = -1;
    std::int32_t cell_ = 0;
    std::int32_t last_ = 0;
};

// Lays out every table of the engine's text again, in text order.
void RelayoutTablesInEngine(cFlowEngine* engine, bool force);
// Every table inside the cell's text again, then the cell's lines.
void RelayoutCellEngine(cFlowEngine* cell, bool force);
