// cTableChangeRecord: every change of a table's structure or attributes,
// and the record that undoes one (asked of the table before the change).
// cColumnWidthList: the column width specs and the table width, saved so
// that an undo puts the columns back exactly.
#pragma once
#include <cstdint>

#include "engine/paragraph_tree.h"
#include "engine/run_object.h"
#include "toolbox/color.h"
#include "toolbox/dyn_array.h"

class cTableElement;

inline constexpr FourCC kChangeTable = MakeFourCC("tabl");
inline constexpr FourCC kChangeCell = MakeFourCC("cell");
inline constexpr FourCC kChangeTableLayout = MakeFourCC("tlay");
inline constexpr FourCC kChangeTableSize = MakeFourCC("tsiz");
inline constexpr FourCC kChangeColumnSize = MakeFourCC("csiz");
inline constexpr FourCC kChangeRowSize = MakeFourCC("rsiz");
inline constexpr FourCC kChangeCellText = MakeFourCC("mcel");
inline constexpr FourCC kChangeClearCells = MakeFourCC("clir");
inline constexpr FourCC kChangePasteCells = MakeFourCC("past");

// Mask bits of the cell fields.
enum : std::uint32_t {
    // Each cell setter of the record ORs its bit into mask and the matching getter returns whether
    // that bit is set, so one record can carry any subset of the cell fields. Header plus width,
    // for example, gives 1 + 16 = 17.
    kCellMaskHeader = 1,
    kCellMaskAlign = 2,
    kCellMaskVAlign = 4,
    kCellMaskNoWrap = 8,
    kCellMaskWidth = 16,
    kCellMaskHeight = 32,
    kCellMaskRowSpan = 64,
    kCellMaskColSpan = 128,
    kCellMaskColor = 256,
};

// Layout operations of "tlay".
enum : std::int32_t {
    // The codes start at 1 while a new record's operation is -1, so a record that was given no
    // operation matches none of them.
    kInsertRowBelow = 1,
    kInsertRowAbove = 2,
    kInsertColumnRight = 3,
    kInsertColumnLeft = 4,
    kDeleteRows = 5,
    kDeleteColumns = 6,
};

// Entries are held by value in the order of the Add calls, and that order is the index Get
// expects. The table width is kept beside them and has its own "not recorded" state.
class cColumnWidthList : public cDynArray {
  public:
    cColumnWidthList() : cDynArray(sizeof(Entry), 4) {}
    void SetTableWidth(std::int32_t width, bool percent) {
        // A width below 1 is stored as 0 with the percent flag dropped, which still counts as
        // recorded: after SetTableWidth(-5, true), GetTableWidth returns true with width 0 and
        // percent false.
        tableWidth_ = width < 1 ? 0 : width;
        tablePercent_ = width < 1 ? 0 : (percent ? 1 : 0);
    }
    bool GetTableWidth(std::int32_t* width, bool* percent) const {
        // The initial -1 means that no width was recorded; both outputs are then left as the
        // caller had them.
        if (tableWidth_ < 0) return false;
        *width = tableWidth_;
        *percent = tablePercent_ != 0;
        return true;
    }
    ResultCode Add(std::int32_t spec, bool percent) {
        // The empty braces zero the padding, so the bytes handed to Insert are all defined.
        const Entry entry{spec, static_cast<std::uint8_t>(percent ? 1 : 0), {}};
        // Inserting at Count() appends. A failed insert comes back as kMemFullErr, and the list
        // then lacks that column.
        return Insert(Count(), &entry, 1) ? kNoErr : kMemFullErr;
    }
    std::int32_t Get(std::int32_t index, bool* percent) const {
        // The entry is read without a range test here, so index must lie between 0 and Count() -
        // 1.
        const auto& e = *static_cast<const Entry*>(At(index));
        *percent = e.percent != 0;
        return e.spec;
    }

  private:
    struct Entry {
        std::int32_t spec;
        std::uint8_t percent;
        std::uint8_t pad[3];
    };
    std::int32_t tableWidth_ = -1;
    std::uint8_t tablePercent_ = 0;
};

// One class serves several kinds of change, so a given record may use just part of its fields. The
// cell fields tell through mask whether they were set; table fields such as rows, border or width
// have no such mark and read as their defaults.
class cTableChangeRecord : public cByteChangeRecord {
  public:
    cTableChangeRecord(FourCC kind, std::uint32_t flags) : cByteChangeRecord(kind, flags) {}
    ~cTableChangeRecord() override;
    // The record owns some of the objects it points to and holds a reference on the table. A
    // memberwise copy would leave two records with a claim on the same objects, so copying is
    // ruled out.
    cTableChangeRecord(const cTableChangeRecord&) = delete;
    cTableChangeRecord& operator=(const cTableChangeRecord&) = delete;

    void SetWidth(bool automatic, std::int32_t value, bool percent) {
        // Zero is the stored form of an automatic width, and GetWidth derives automatic from it.
        // SetWidth(true, 50, true) keeps 0 without percent, and SetWidth(false, 0, false) reads
        // back as automatic too.
        width = automatic ? 0 : value;
        widthPercent = !automatic && percent;
    }
    std::int32_t GetWidth(bool* automatic, bool* percent) const {
        *automatic = width == 0;
        *percent = widthPercent;
        return width;
    }
    void SetHeight(bool automatic, std::int32_t value, bool percent) {
        height = automatic ? 0 : value;
        heightPercent = !automatic && percent;
    }
    std::int32_t GetHeight(bool* automatic, bool* percent) const {
        *automatic = height == 0;
        *percent = heightPercent;
        return height;
    }
    void SetTableColor(const cRgbColor& c) { tableColor = c; }
    cRgbColor GetTableColor() const { return tableColor; }
    void SetCell(std::int32_t index) { first = last = index; }
    void SetCellRange(std::int32_t a, std::int32_t b) {
        first = a;
        last = b;
    }
    void GetCellRange(std::int32_t* a, std::int32_t* b) const {
        *a = first;
        *b = last;
    }

    void SetHeader(bool on) { header = on, mask |= kCellMaskHeader; }
    // The comma operator writes the output first and then yields the mask test, so the caller's
    // variable is overwritten even when the result is false. The other cell getters do the same,
    // and an unset field gives its default.
    bool GetHeader(bool* on) const { return *on = header, (mask & kCellMaskHeader) != 0; }
    void SetAlign(std::int32_t a) { align = a, mask |= kCellMaskAlign; }
    bool GetAlign(std::int32_t* a) const { return *a = align, (mask & kCellMaskAlign) != 0; }
    void SetVAlign(std::int32_t a) { valign = a, mask |= kCellMaskVAlign; }
    bool GetVAlign(std::int32_t* a) const { return *a = valign, (mask & kCellMaskVAlign) != 0; }
    void SetNoWrap(bool on) { noWrap = on, mask |= kCellMaskNoWrap; }
    bool GetNoWrap(bool* on) const { return *on = noWrap, (mask & kCellMaskNoWrap) != 0; }
    void SetCellWidth(bool automatic, std::int32_t value, bool percent) {
        cellWidth = automatic ? 0 : value;
        cellWidthPercent = !automatic && percent;
        mask |= kCellMaskWidth;
    }
    bool GetCellWidth(std::int32_t* value, bool* automatic, bool* percent) const {
        *value = cellWidth;
        *automatic = cellWidth == 0;
        *percent = cellWidthPercent;
        return (mask & kCellMaskWidth) != 0;
    }
    void SetCellHeight(bool automatic, std::int32_t value) {
        // Unlike the cell width, a cell height has no percent form; 0 again stands for automatic.
        cellHeight = automatic ? 0 : value;
        mask |= kCellMaskHeight;
    }
    bool GetCellHeight(std::int32_t* value, bool* automatic) const {
        *value = cellHeight;
        *automatic = cellHeight == 0;
        return (mask & kCellMaskHeight) != 0;
    }
    void SetRowSpan(std::int32_t span) { rowSpan = span, mask |= kCellMaskRowSpan; }
    bool GetRowSpan(std::int32_t* span) const { return *span = rowSpan, (mask & kCellMaskRowSpan) != 0; }
    void SetColSpan(std::int32_t span) { colSpan = span, mask |= kCellMaskColSpan; }
    bool GetColSpan(std::int32_t* span) const { return *span = colSpan, (mask & kCellMaskColSpan) != 0; }
    void SetCellColor(const cRgbColor& c) { cellColor = c, mask |= kCellMaskColor; }
    bool GetCellColor(cRgbColor* c) const { return *c = cellColor, (mask & kCellMaskColor) != 0; }

    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t border = 0;
    std::int32_t padding = 0;
    std::int32_t spacing = 0;
    cRgbColor tableColor = kUnsetColor;
    std::int32_t width = 0;
    bool widthPercent = false;
    // -1 means no cell. SetCell stores a single cell as a range with equal ends.
    std::int32_t first = -1;
    std::int32_t last = -1;
    bool header = false;
    bool noWrap = false;
    std::int32_t cellWidth = 0;
    bool cellWidthPercent = false;
    std::int32_t height = 0;
    bool heightPercent = false;
    std::int32_t cellHeight = 0;
    bool captionPresent = false;
    std::uint8_t captionPlacement = 0;
    std::int32_t align = -1;
    std::int32_t valign = -1;
    std::int32_t rowSpan = 1;
    std::int32_t colSpan = 1;
    cRgbColor cellColor = kUnsetColor;
    std::int32_t operation = -1;
    cColumnWidthList* savedWidths = nullptr; // owned
    cTableElement* table = nullptr;          // one reference held
    cChangeRecord* styleChange = nullptr;    // owned
    cBlockFormat* formatChange = nullptr;    // owned
    std::uint32_t mask = 0;
};

// The selected cells of a table copied into a new table without owner; null
// when memory runs out.
cTableElement* CopyCellsToNewTable(const cTableElement& table, std::int32_t first,
                                   std::int32_t last);
