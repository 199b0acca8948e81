/*
 * Turns ROWS and COLS values into size lists and holds the cells of a frame set, where a cell may
 * own a further grid, so deletion runs down a tree. Parse appends entries and Normalize rewrites
 * relative ones as percentages. Cells are stored one after another, so a cell's place in the array
 * is its place in the grid. PutCell and GetCell work out that place from the current list counts,
 * so the lists must be filled before cells are put. MakeAttrText goes the other way, from lists
 * back to text.
 */
#include "elements/frame_set.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "elements/tag_holders.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"

namespace {
constexpr std::int32_t kLargestFrameNumber = 32767;

std::int32_t SkipPastComma(const char* value, std::int32_t length, std::int32_t i) {
    while (i < length && value[i] != ',') ++i;
    return i < length ? i + 1 : i;
}
} // namespace

// Entries are added to what the list already holds, and those added before a failed append stay.
// For example "100,*,3*" gives 100 pixels, relative 1 and relative 3.
ResultCode cFrameSizeList::Parse(const char* value, std::int32_t length) {
    if (!value || length <= 0) return kNoErr;
    std::int32_t i = 0;
    while (i < length) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20) {
            ++i;
            continue;
        }
        cFrameSize entry{kFrameSizeRelative, 1};
        if (c == '*') {
            i = SkipPastComma(value, length, i);
        } else if (IsAsciiDigit(c)) {
            std::int32_t number = 0;
            // Clamping at each digit keeps the product within 32 bits however long the number is.
            for (; i < length && IsAsciiDigit(static_cast<unsigned char>(value[i])); ++i)
                number = std::min(kLargestFrameNumber, number * 10 + (value[i] - '0'));
            while (i < length && value[i] != ',' && value[i] != '*' && value[i] != '%') ++i;
            entry.value = number;
            entry.unit = i == length || value[i] == ',' ? kFrameSizePixels
                         : value[i] == '*'              ? kFrameSizeRelative
                                                        : kFrameSizePercent;
            i = SkipPastComma(value, length, i);
        } else {
            // Steps over one byte, not the whole item, so digits after a blank or a letter are
            // still found, and an empty item between two commas adds nothing.
            ++i;
            continue;
        }
        if (!Insert(-1, &entry, 1)) return kMemFullErr;
    }
    return kNoErr;
}

// Relative entries take what the percentages leave: "10%,*,*,*,*" has rest 90 and weight 4, so
// unit 22 and remainder 2, giving 23, 23, 22, 22. With no weight, "30%,30%,30%" lacks 10, so each
// gains 3 and the first one more: 34, 33, 33.
void cFrameSizeList::Normalize() {
    std::int64_t percent = 0, weight = 0, percentCount = 0;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const cFrameSize& size = Entry(i);
        if (size.unit == kFrameSizePercent) {
            percent += size.value;
            ++percentCount;
        } else if (size.unit == kFrameSizeRelative) {
            weight += size.value;
        }
    }
    // The entries are changed in place; nothing is inserted below, so the pointer stays good.
    auto* entries = static_cast<cFrameSize*>(At(0));
    if (weight != 0) {
        const std::int64_t rest = 100 - percent;
        const std::int64_t unit = rest >= 1 ? rest / weight : 0;
        std::int64_t remainder = rest >= 1 ? rest % weight : 0;
        for (std::int32_t i = 0; i < Count(); ++i) {
            cFrameSize& size = entries[i];
            if (size.unit != kFrameSizeRelative) continue;
            size.unit = kFrameSizePercent;
            // When the percentages already reach 100, "100%,*" becomes 100 and 1 percent.
            if (rest < 1) continue; // the weight is taken as the percentage
            std::int64_t value = size.value * unit;
            if (remainder > 0) {
                value += size.value;
                remainder -= size.value;
            }
            size.value = static_cast<std::int32_t>(value);
        }
    } else if (percent > 0 && percent < 100) {
        const std::int64_t missing = 100 - percent;
        std::int64_t extra = missing % percentCount;
        for (std::int32_t i = 0; i < Count(); ++i) {
            cFrameSize& size = entries[i];
            if (size.unit != kFrameSizePercent) continue;
            size.value += static_cast<std::int32_t>(missing / percentCount + (extra-- > 0 ? 1 : 0));
        }
    }
}

// The byte copies come from malloc and need free, the other two from new. Deleting the nested grid
// deletes its cells in turn.
cFrameCell::~cFrameCell() {
    std::free(src);
    std::free(name);
    delete nested;
    delete extraAttrs;
}

namespace {
// The outputs are cleared first, so after a failure the cell's destructor still finds null. A
// missing or empty attribute counts as success and leaves null with length 0.
bool CopyBytes(const cTagText& text, char** out, std::int32_t* length) {
    *out = nullptr;
    *length = 0;
    if (!text.IsGiven() || text.length <= 0) return true;
    if (!AllocationAllowed()) return false;
    *out = static_cast<char*>(std::malloc(static_cast<std::size_t>(text.length)));
    if (!*out) return false;
    std::memcpy(*out, text.text, static_cast<std::size_t>(text.length));
    *length = text.length;
    return true;
}
} // namespace

// Expects a fresh cell, since the pointers are overwritten without being freed. The extra
// attributes move over before the copies are tried, so on failure the cell already owns them and
// attrs no longer does.
ResultCode cFrameCell::InitFrame(cFrameAttrs& attrs) {
    kind = kFrameCellFrame;
    scrolling = attrs.scrolling;
    marginWidth = attrs.marginWidth;
    marginHeight = attrs.marginHeight;
    resize = attrs.resize;
    extraAttrs = attrs.DetachExtraAttrs();
    if (!CopyBytes(attrs.src, &src, &srcLength)) return kMemFullErr;
    if (!CopyBytes(attrs.name, &name, &nameLength)) return kMemFullErr;
    return kNoErr;
}

void cFrameCell::InitNestedSet(cFrameSetGrid* grid) {
    kind = kFrameCellNestedSet;
    nested = grid;
    scrolling = -1;
    marginWidth = -1;
    marginHeight = -1;
}

cFrameSetGrid::cFrameSetGrid(cFramesetAttrs* attrs) {
    if (attrs) extraAttrs_ = attrs->DetachExtraAttrs();
}

// The array holds plain pointers, so the cells have to be deleted one by one here.
cFrameSetGrid::~cFrameSetGrid() {
    for (std::int32_t i = 0; i < cells_.Count(); ++i)
        delete Cell(i);
    delete extraAttrs_;
}

ResultCode cFrameSetGrid::PutCell(std::int32_t row, std::int32_t column, cFrameCell* cell) {
    std::int32_t rows = rows_.Count(), columns = columns_.Count();
    const std::int32_t count = FrameGridCellCount(&rows, &columns);
    // Row-major and 1-based: with 3 columns, row 2, column 1 is index 4. The 64-bit product keeps
    // a large row from overflowing. The index only decides whether the cell is accepted; the cell
    // itself goes to the end, so callers must put cells in order.
    const std::int64_t index = static_cast<std::int64_t>(row - 1) * columns + column;
    if (index < 1 || index > count) return kNoErr;
    return AppendCell(cell);
}

ResultCode cFrameSetGrid::AppendCell(cFrameCell* cell) {
    return cells_.Insert(-1, &cell, 1) ? kNoErr : kMemFullErr;
}

void cFrameSetGrid::GetCell(std::int32_t row, std::int32_t column, cFrameCell** cell,
                            const cFrameSize** entry) const {
    *cell = nullptr;
    *entry = nullptr;
    std::int32_t rows = rows_.Count(), columns = columns_.Count();
    const std::int64_t count = FrameGridCellCount(&rows, &columns);
    const std::int64_t index = static_cast<std::int64_t>(row - 1) * columns + column;
    if (index < 1 || index > count) return;
    // Fewer cells than the grid has places is normal; the cell then stays null while the size
    // entry is still given.
    if (index <= cells_.Count()) *cell = Cell(static_cast<std::int32_t>(index - 1));
    if (columns_.Count() > 0)
        *entry = columns_.EntryAt(column);
    else if (rows_.Count() > 0)
        *entry = rows_.EntryAt(row);
}

// The text is a Pascal string: its first byte is the length, and the characters follow.
void cFrameSetGrid::SetSizeText(const unsigned char* text) {
    PStringAssignBytes(attrText, text + 1, text[0]);
}

namespace {
void AppendSizeAttr(std::string& text, const char* name, const cFrameSizeList& list) {
    if (list.Count() == 0) return;
    text += ' ';
    text += name;
    text += " = \"";
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cFrameSize& size = list.Entry(i);
        if (i > 0) text += ',';
        // Relative 1 is written as a bare "*", the form Parse reads back as relative 1; relative 3
        // becomes "3*" and 20 percent "20%".
        if (size.unit != kFrameSizeRelative || size.value != 1) {
            char digits[16];
            // to_chars writes no NUL, so the returned end marks the digits; 16 bytes hold any
            // 32-bit number with its sign.
            const auto end = std::to_chars(digits, digits + sizeof digits, size.value).ptr;
            text.append(digits, end);
        }
        if (size.unit == kFrameSizePercent) text += '%';
        if (size.unit == kFrameSizeRelative) text += '*';
    }
    text += '"';
}
} // namespace

// Uses the lists as they stand, so after Normalize relative entries come out as percentages.
void cFrameSetGrid::MakeAttrText() {
    std::string text;
    AppendSizeAttr(text, "ROWS", rows_);
    AppendSizeAttr(text, "COLS", columns_);
    PStringAssignBytes(attrText, text.data(), static_cast<std::int32_t>(text.size()));
    for (std::int32_t i = 0; i < cells_.Count(); ++i)
        if (cFrameCell* cell = Cell(i); cell && cell->nested) cell->nested->MakeAttrText();
}

// A grid with only ROWS counts as one column: 3 rows and 0 columns give 3 cells. The 1 written
// back matters to the callers, which multiply by the column count to find an index.
std::int32_t FrameGridCellCount(std::int32_t* rows, std::int32_t* columns) {
    if (*rows == 0) *rows = 1;
    if (*columns == 0) *columns = 1;
    return *rows * *columns;
}
