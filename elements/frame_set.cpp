#include "elements/frame_set.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "elements/tag_holders.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"

ResultCode cFrameSizeList::Parse(const char* value, std::int32_t length) {
    if (!value || length <= 0) return kNoErr;
    std::int32_t i = 0;
    while (i < length) {
        std::int64_t number = 0;
        bool digits = false;
        std::uint8_t unit = kFrameSizePixels;
        bool any = false;
        for (; i < length && value[i] != ','; ++i) {
            const auto c = static_cast<unsigned char>(value[i]);
            if (c < 32) continue;
            any = true;
            if (IsAsciiDigit(c)) {
                if (number < 1000000000) number = number * 10 + (c - '0');
                digits = true;
            } else if (c == '*') {
                unit = kFrameSizeRelative;
            } else if (c == '%') {
                unit = kFrameSizePercent;
            }
        }
        if (i < length) ++i; // the comma
        if (!any) continue;
        cFrameSize entry{unit, static_cast<std::int32_t>(number)};
        if (unit == kFrameSizeRelative && !digits) entry.value = 1;
        if (!Insert(-1, &entry, 1)) return kMemFullErr;
    }
    return kNoErr;
}

cFrameCell::~cFrameCell() {
    std::free(src);
    std::free(name);
    delete nested;
    delete extraAttrs;
}

namespace {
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

cFrameSetGrid::~cFrameSetGrid() {
    for (std::int32_t i = 0; i < cells_.Count(); ++i)
        delete Cell(i);
    delete extraAttrs_;
}

ResultCode cFrameSetGrid::PutCell(std::int32_t row, std::int32_t column, cFrameCell* cell) {
    std::int32_t rows = rows_.Count(), columns = columns_.Count();
    const std::int32_t count = FrameGridCellCount(&rows, &columns);
    const std::int64_t index = static_cast<std::int64_t>(row - 1) * columns + column;
    if (index < 1 || index > count) return kNoErr;
    return cells_.Insert(-1, &cell, 1) ? kNoErr : kMemFullErr;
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
        if (size.unit != kFrameSizeRelative || size.value != 1) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, size.value).ptr;
            text.append(digits, end);
        }
        if (size.unit == kFrameSizePercent) text += '%';
        if (size.unit == kFrameSizeRelative) text += '*';
    }
    text += '"';
}
} // namespace

void cFrameSetGrid::MakeAttrText() {
    std::string text;
    AppendSizeAttr(text, "ROWS", rows_);
    AppendSizeAttr(text, "COLS", columns_);
    PStringAssignBytes(attrText, text.data(), static_cast<std::int32_t>(text.size()));
    for (std::int32_t i = 0; i < cells_.Count(); ++i)
        if (cFrameCell* cell = Cell(i); cell && cell->nested) cell->nested->MakeAttrText();
}

std::int32_t FrameGridCellCount(std::int32_t* rows, std::int32_t* columns) {
    if (*rows == 0) *rows = 1;
    if (*columns == 0) *columns = 1;
    return *rows * *columns;
}
