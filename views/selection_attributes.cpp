/*
 * Gathers the attributes shared by a view's selection, whether that is a text range or a block of
 * table cells. Update compares the selection with the one last seen and recomputes only when it
 * differs or was marked stale. It first assumes that every attribute is uniform; the helpers then
 * walk runs and blocks, take the first values they meet and clear the bit of each attribute that
 * later disagrees. The getters trust those bits alone.
 */
#include "views/selection_attributes.h"

#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "engine/line_height_table.h"
#include "engine/paragraph_tree.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "views/common_link.h"
#include "views/page_view.h"

void cSelectionAttributes::Update() {
    cFlowEngine* engine = view_->GetEditContext();
    cTableElement* table = nullptr;
    std::int32_t firstCell = -1, lastCell = -1;
    std::uint32_t start = 0, end = 0;
    if (engine) {
        cTextRange range = engine->Selection().Range();
        range.Order();
        start = range.start.offset;
        end = range.end.offset;
    } else if ((table = view_->GetCurrentTable()) != nullptr) {
        const cTableCellSel& cells = table->CellSelection();
        firstCell = cells.first;
        lastCell = cells.last;
    }
    // The whole selection is the cache key, so a moved caret or a changed cell range recomputes
    // even without MarkStale.
    if ((valid_ & kComputed) && engine == engine_ && table == table_ && firstCell == firstCell_ &&
        lastCell == lastCell_ && start == start_ && end == end_)
        return;
    engine_ = engine;
    table_ = table;
    firstCell_ = firstCell;
    lastCell_ = lastCell;
    start_ = start;
    end_ = end;
    // Drops every earlier result, float flags included. With neither engine nor table only this
    // bit is left, and the getters for uniform values answer false.
    valid_ = kComputed;
    link_.Clear();
    hasLink_ = false;
    if (!engine && !table) return;
    valid_ |= kUniformBits;
    if (engine) {
        cTextRange range(start, end);
        CharAttributes(*engine, range, true);
        ParaAttributes(*engine, range, true);
        FloatBits(*engine, range);
        if (const cLinkRef* link = FindCommonLink(*engine, start, end)) {
            // A copy that cannot be made leaves the selection without a link.
            hasLink_ = link_.CopyFrom(link) == kNoErr;
        }
        return;
    }
    if (firstCell < 0) {
        // A table without selected cells has no text to describe, so no attribute is common.
        valid_ &= ~kUniformBits;
        return;
    }
    const std::int32_t columns = table->ColumnCount();
    if (columns <= 0) return;
    // The two cells are opposite corners of a rectangle, in either order. With 4 columns, cells 9
    // and 2 give rows 0 to 2 and columns 1 to 2.
    const std::int32_t top = std::min(firstCell, lastCell) / columns;
    const std::int32_t bottom = std::max(firstCell, lastCell) / columns;
    const std::int32_t left = std::min(firstCell % columns, lastCell % columns);
    const std::int32_t right = std::max(firstCell % columns, lastCell % columns);
    bool first = true;
    for (std::int32_t row = top; row <= bottom && (valid_ & kUniformBits); ++row) {
        for (std::int32_t column = left; column <= right && (valid_ & kUniformBits); ++column) {
            cFlowEngine* cell = table->GetCellFlow(row * columns + column);
            if (!cell) continue;
            const cTextRange whole(0, cell->Text().Length());
            // A group whose bits are already gone is not walked again; once both groups are gone
            // the loops end early.
            if (valid_ & kParaBits) ParaAttributes(*cell, whole, first);
            if (valid_ & kCharBits) CharAttributes(*cell, whole, first);
            first = false;
        }
    }
}

// At a caret the attributes are those of the typing style, as no run is selected. Otherwise each
// style run touching the range is compared with the values held so far; first false means that
// those came from an earlier cell.
void cSelectionAttributes::CharAttributes(cFlowEngine& engine, const cTextRange& range, bool first) {
    const std::uint32_t start = range.start.offset;
    const std::uint32_t end = range.end.offset;
    if (start == end) {
        const cTextStyle& typing = engine.GetCurrentStyle();
        size_ = static_cast<std::uint8_t>(typing.Size());
        styleBits_ = typing.Bits();
        color_ = typing.Color();
        return;
    }
    bool seen = !first;
    for (cRunIterator it(engine.Runs(), start, cRunIterator::kRuns);
         !it.Done() && it.Offset() < end && (valid_ & kCharBits); it.Next()) {
        const cRunObject* object = it.Object();
        if (object->IsElement()) {
            // An element alone has no character attributes.
            if (end - start == 1) {
                valid_ &= ~kCharBits;
                return;
            }
            // Among other content an element has no say in size, style or colour.
            continue;
        }
        const auto* style = static_cast<const cTextStyle*>(object);
        const auto size = static_cast<std::uint8_t>(style->Size());
        if (!seen) {
            seen = true;
            size_ = size;
            styleBits_ = style->Bits();
            color_ = style->Color();
            continue;
        }
        if (size != size_) valid_ &= ~kSizeUniform;
        // Keeps only the bits that all runs share. Bits 3 followed by 1 leave 1, still valid; a
        // following 2 leaves 0 and clears the flag. Runs that are all plain stay valid with 0.
        if (styleBits_ != 0 || style->Bits() != 0) {
            styleBits_ &= style->Bits();
            if (styleBits_ == 0) valid_ &= ~kStyleBitsValid;
        }
        if (!EqualRgbColor(style->Color(), color_)) valid_ &= ~kColorUniform;
    }
}

// Steps from block to block through the tree until the range is covered or no paragraph attribute
// is uniform any more.
void cSelectionAttributes::ParaAttributes(cFlowEngine& engine, const cTextRange& range, bool first) {
    const std::uint32_t end = range.end.offset;
    const std::uint32_t length = engine.Text().Length();
    std::uint32_t at = range.start.offset;
    bool seen = !first;
    while (valid_ & kParaBits) {
        cBlockEntry entry{};
        cBlockPath path{};
        bool atStart = false;
        if (!engine.Tree().FindBlock(at, false, &entry, &path, &atStart)) break;
        // Raw tag blocks are reported as kind 0, so they compare equal to blocks of that kind.
        const auto kind = static_cast<std::uint8_t>(entry.kind == kBlockRawTag ? 0 : entry.kind);
        // Items read from a page carry their list's type on the list alone.
        std::uint8_t listType = entry.listType;
        if (listType == 0 && IsListItemKind(entry.kind) &&
            (path.containerKind == kBlockNumberedList || path.containerKind == kBlockBulletList))
            listType = path.containerKind;
        // The tree keeps no numbering style of its own.
        const std::uint8_t numbering = 0;
        if (!seen) {
            seen = true;
            blockKind_ = kind;
            listType_ = listType;
            alignment_ = entry.alignment;
            numbering_ = numbering;
        } else {
            if (kind != blockKind_ || listType != listType_) valid_ &= ~kParaFormatUniform;
            if (entry.alignment != alignment_) valid_ &= ~kAlignmentUniform;
            if (numbering != numbering_) valid_ &= ~kNumberingUniform;
        }
        // The entry's end is absolute; the next block starts there.
        if (entry.end <= at || entry.end >= end || entry.end >= length) break;
        at = entry.end;
    }
}

// Looks only at the line where the range starts. Update has just cleared both flags, so they stay
// off when that line is not laid out.
void cSelectionAttributes::FloatBits(cFlowEngine& engine, const cTextRange& range) {
    const std::int32_t line = engine.LineOfPosition(range.start.offset, range.start.side);
    if (line < 0 || line >= engine.Lines().Metrics().LineCount()) return;
    cLongRect rect{};
    std::int32_t ascent = 0;
    engine.Lines().Metrics().GetLineRect(line, false, &rect, &ascent);
    std::int32_t left = 0, right = 0;
    std::int32_t height = rect.bottom - rect.top;
    static_cast<void>(engine.Floats().GetFloatMargins(line, &left, &right, &height));  // only the widths matter
    if (left != 0) valid_ |= kFloatLeft;
    if (right != 0) valid_ |= kFloatRight;
}
