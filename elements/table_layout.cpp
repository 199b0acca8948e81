// Table layout: cells measured unwrapped for their narrowest and widest
// widths, column minima and maxima (spanning cells spread over their
// columns), the available width shared out between the columns, cells laid
// out at their column widths, row heights from the cells, and the cell views
// placed inside the element with their vertical alignment. Products that can
// pass 32 bits are taken in 64 bits; quotients truncate.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "engine/text_style.h"
#include "toolbox/app_services.h"
#include "toolbox/region.h"

namespace {

// The product is formed in 64 bits before dividing, and the quotient drops its fraction:
// MulDiv(33, 500, 100) gives 165, and MulDiv(50, 601, 100) gives 300. The caller must make sure
// the quotient fits 32 bits, since the cast does not clamp it.
std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    // A divisor below 1 counts as 1.
    if (c < 1) c = 1;
    return static_cast<std::int32_t>(a * b / c);
}

// Height comes before width here, as in the metrics calls it wraps. Both are 32-bit integers, so
// the compiler will not catch swapped arguments.
void GetExtent(cFlowEngine* engine, std::int32_t* height, std::int32_t* width) {
    engine->View()->Metrics().GetLimits(height, width);
}

// Sets the wrap width, keeping the height; true when the width changed.
bool SetWrapWidth(cFlowEngine* engine, std::int32_t wrap) {
    std::int32_t height = 0, width = 0;
    // SetLimits takes both limits at once, so the current height is read first and handed back
    // unchanged.
    GetExtent(engine, &height, &width);
    return engine->View()->Metrics().SetLimits(height, wrap);
}

// The counterpart of SetWrapWidth: the wrap width is read and written back as it was, and nothing
// is written when the height already matches.
void SetExtentHeight(cFlowEngine* engine, std::int32_t value) {
    std::int32_t height = 0, width = 0;
    GetExtent(engine, &height, &width);
    if (height != value) engine->View()->Metrics().SetLimits(value, width);
}

void BreakAllLines(cFlowEngine* engine) {
    // Updates stay suspended while the line table is rebuilt, and the view is marked pending
    // before they resume, so the resume already finds that mark.
    engine->View()->SuspendUpdates();
    // Layout reports no failure: lines that could not be laid out keep
    // their old breaks until the next change.
    static_cast<void>(engine->Lines().RecalcAll());
    engine->View()->SetPending(true);
    engine->View()->ResumeUpdates();
}

} // namespace

// ------------------------------------------------------------ A. measuring

std::int32_t cTableElement::MeasureWidestPiece(cFlowEngine* engine, std::uint32_t start,
                                               std::uint32_t end) const {
    // Finds the narrowest width the range can be wrapped to. Each non-floating element is
    // measured, but of the words only the one with the most bytes is, so a shorter word with wider
    // glyphs does not raise the result. This saves measuring every word.
    std::int32_t widest = 0;
    // The bytes must be unsigned: the word scan compares them with 32, and where plain char is
    // signed, bytes from 128 up would be negative and count as blanks.
    const unsigned char* text = engine->Text().Bytes();
    std::uint32_t bestLength = 0;
    std::uint32_t bestStart = 0;
    cRunObject* bestRun = nullptr;
    cMeasureSection section(engine);
    for (cRunIterator it(engine->Runs(), start, cRunIterator::kRuns); !it.Done() && it.Offset() < end;
         it.Next()) {
        cRunObject* object = it.Object();
        // The first and last runs can reach beyond the range, so each run is cut to it. Words are
        // therefore also cut at run boundaries: a word whose style changes halfway counts as two
        // pieces.
        const std::uint32_t from = std::max(it.Offset(), start);
        const std::uint32_t to = std::min(it.Offset() + it.Length(), end);
        if (object->IsElement()) {
            auto* element = static_cast<cEmbeddedElement*>(object);
            // A floating element adds nothing to the minimum of this range.
            if (element->IsFloating()) continue;
            float w = 0;
            element->MeasureWidth(&w, text + from, 1);
            widest = std::max(widest, static_cast<std::int32_t>(w));
            continue;
        }
        if (static_cast<cTextStyle*>(object)->Face() != 0) continue;
        std::uint32_t p = from;
        while (p < to) {
            while (p < to && text[p] <= 32)
                ++p;
            const std::uint32_t word = p;
            while (p < to && text[p] > 32)
                ++p;
            // Strictly greater keeps the first of several equally long words. After trailing
            // blanks the word has length 0 and can never win, so bestRun stays null when the range
            // holds no word.
            if (p - word > bestLength) {
                bestLength = p - word;
                bestStart = word;
                bestRun = object;
            }
        }
    }
    if (bestRun) {
        const cDrawContext context{0, engine->Flags()};
        // The style of the winning run is set up before measuring, because the loop has moved on
        // to other runs since that word was found.
        bestRun->SetupPort(&context, 0, false);
        float w = 0;
        bestRun->MeasureWidth(&w, text + bestStart, static_cast<std::int32_t>(bestLength));
        widest = std::max(widest, static_cast<std::int32_t>(w));
    }
    return widest;
}

// Reads the widths from the lines as they are currently broken, so the engine must have been laid
// out unwrapped beforehand, as NestedChanged does. Lines are taken in groups that run to the next
// break or block; the cell's minimum and maximum are the largest found over the groups.
void cTableElement::MeasureCell(std::int32_t index) {
    cTableCell& cell = Cell(index);
    // Cleared before the engine check, so a slot without an engine reports 0 for both widths.
    cell.minWidth = cell.maxWidth = 0;
    cFlowEngine* engine = cell.engine;
    if (!engine) return;
    const cLineTable& lines = engine->Lines();
    const std::uint32_t length = engine->Text().Length();
    std::int32_t minimum = 0, maximum = 0;
    std::int32_t line = 0;
    std::uint32_t groupStart = 0;
    std::uint32_t previousEnd = 0;
    bool first = true;
    while (line < lines.LineCount()) {
        std::int32_t running = 0, left = 0, right = 0;
        std::int32_t last = line;
        // Gathers one group: line widths add up, because together they form one stretch without a
        // break, while indents take the largest value. Lines of 200 and 150 with left indents of
        // 10 and 20 give running 350 and left 20.
        for (; last < lines.LineCount(); ++last) {
            const cLineEntry& e = lines.Line(last);
            running += e.width;
            left = std::max(left, e.leftIndent);
            right = std::max(right, e.rightIndent);
            if ((e.Flags() & (kLineBreakMark | kLineBlockElement | kLineBlockStart)) ||
                e.end >= length)
                break;
        }
        // If the lines ran out before a break or the end of the text was met, last is one past the
        // table and must step back to a valid line.
        if (last >= lines.LineCount()) last = lines.LineCount() - 1;
        const cLineEntry& lastLine = lines.Line(last);
        // A group that ends where the previous one ended covers no new text, so the walk stops
        // there. The first group is exempt because it has no predecessor.
        if (!first && lastLine.end == previousEnd && length > 0) break;
        std::int32_t groupMin = 0;
        bool decided = false;
        if (lastLine.Flags() & kLineBlockStart) {
            cRunObject* object = engine->Runs().RunAt(groupStart, false, nullptr);
            if (auto* table = dynamic_cast<cTableElement*>(object)) {
                std::int32_t tmin = 0, tmax = 0;
                // The nested table is asked with its frame insets and its own pixel width
                // included. Percent widths are skipped because their pixel values depend on the
                // very width being worked out here.
                table->SumColumnWidths(&tmin, &tmax, true, true, true);
                groupMin = tmin;
                running = tmin;
                decided = true;
            } else if (auto* rule = dynamic_cast<cRuleElement*>(object)) {
                bool percent = false;
                rule->GetWidth(&percent);
                // A rule sized in percent follows the width it is given, so it must not push the
                // column wider: its group counts as 0, indents included.
                if (percent) {
                    groupMin = running = 0;
                    left = right = 0;
                    decided = true;
                }
            } else if (dynamic_cast<cSpacerElement*>(object)) {
                groupMin = running = 0;
                left = right = 0;
                decided = true;
            }
        }
        if (!decided) {
            // The text of an unwrapped line cannot be split at its words, so the group needs its
            // full running width even as a minimum.
            if (lastLine.Flags() & kLineUnwrapped)
                groupMin = running;
            else
                groupMin = MeasureWidestPiece(engine, groupStart, lastLine.end) + left + right;
        }
        minimum = std::max(minimum, groupMin);
        maximum = std::max(maximum, running + left + right);
        previousEnd = lastLine.end;
        groupStart = lastLine.end;
        first = false;
        // Always moves past the last line of the group, so the loop advances by at least one line
        // each time.
        line = last + 1;
        if (lastLine.end >= length) break;
    }
    // A cell that must not wrap cannot be narrower than its longest unbroken stretch.
    if (cell.noWrap) minimum = maximum;
    cell.minWidth = minimum;
    cell.maxWidth = maximum;
}

// ------------------------------------------------------------ B. column minima and maxima

void cTableElement::MeasureColumns() {
    // Resets everything derived per column and rebuilds it from the stored cell widths. It relies
    // on MeasureCell having filled those in and does not measure text itself.
    percentColumns_ = pixelColumns_ = 0;
    const std::int32_t columns = ColumnCount();
    for (std::int32_t c = 0; c < columns; ++c) {
        cTableColumn& column = Column(c);
        // A widthSpec of 0 or less means the column has no width of its own; percent tells the two
        // kinds of specified columns apart.
        if (column.widthSpec > 0) {
            if (column.percent)
                ++percentColumns_;
            else
                ++pixelColumns_;
        }
        column.width = column.minWidth = column.maxWidth = 0;
        column.holdsSpans = 0;
        for (std::int32_t r = 0; r < RowCount(); ++r) {
            cTableCell& cell = Cell(r * columns + c);
            if (!cell.engine) {
                cell.minWidth = cell.maxWidth = 0;
            } else if (ClampColSpan(cell.colSpan, c) > 1) {
                // A cell that still spans after clamping to the table's edge is left out of the
                // column's minimum and maximum and only flagged; SpreadSpanWidth deals with it
                // once all single cells are counted.
                column.holdsSpans = 1;
            } else {
                column.minWidth = std::max(column.minWidth, cell.minWidth);
                column.maxWidth = std::max(column.maxWidth, cell.maxWidth);
            }
        }
    }
}

// Widens the columns under a spanning cell until the cell fits, touching only columns without a
// width of their own. If all of them are specified, none grows here and the cell's need stays
// unmet.
void cTableElement::SpreadSpanWidth(std::int32_t index) {
    const cTableCell& cell = Cell(index);
    const std::int32_t first = ColumnOf(index);
    const std::int32_t span = ClampColSpan(cell.colSpan, first);
    if (span <= 1) return;
    std::int32_t sumMin = 0, sumMax = 0, unspecified = 0;
    for (std::int32_t c = first; c < first + span; ++c) {
        sumMin += Column(c).minWidth;
        sumMax += Column(c).maxWidth;
        if (Column(c).widthSpec <= 0) ++unspecified;
    }
    // The cell also covers the spacing and the paddings between its columns, so these need not
    // come from the columns. With span 2, spacing 2 and inset 3 that is 8; column minima 30 and 50
    // and a cell minimum of 120 leave an extra of 32, 16 for each column.
    const std::int32_t between = (span - 1) * (spacing_ + 2 * GetCellInset());
    std::int32_t extraMin = cell.minWidth - sumMin - between;
    std::int32_t extraMax = cell.maxWidth - sumMax - between;
    if (extraMin < 1 && extraMax < 1) return;
    // The share divides by the whole span although only unspecified columns take one, so the last
    // of those takes whatever is left. With span 3, one specified column and 30 extra, the first
    // open column gets 10 and the last 20.
    const std::int32_t shareMin = extraMin / span;
    const std::int32_t shareMax = extraMax / span;
    std::int32_t seen = 0;
    for (std::int32_t c = first; c < first + span; ++c) {
        cTableColumn& column = Column(c);
        if (column.widthSpec <= 0) {
            ++seen;
            const bool last = seen == unspecified;
            if (extraMin > 0) {
                const std::int32_t take = last ? extraMin : std::min(shareMin, extraMin);
                column.minWidth += take;
                extraMin -= take;
            }
            if (extraMax > 0) {
                const std::int32_t take = last ? extraMax : std::min(shareMax, extraMax);
                column.maxWidth += take;
                extraMax -= take;
            }
        }
        // Spreading the minimum can overtake the maximum, as the two are handed out separately.
        // Later steps subtract one from the other, so maxWidth is kept at or above minWidth.
        if (column.maxWidth < column.minWidth) column.maxWidth = column.minWidth;
    }
}

void cTableElement::ComputeColumnMinMax() {
    // Must come first: it sets the columns to what their single cells need, and the spanning cells
    // then add only what is still lacking.
    MeasureColumns();
    const std::int32_t columns = ColumnCount();
    bool spans = false;
    for (std::int32_t c = 0; c < columns; ++c)
        spans = spans || Column(c).holdsSpans;
    if (!spans) return;
    // Each spread changes the columns that later ones read, so the order affects the result. Going
    // from right to left, a span that starts further left already sees the growth caused by spans
    // starting to its right.
    for (std::int32_t c = columns - 1; c >= 0; --c) {
        if (!Column(c).holdsSpans) continue;
        for (std::int32_t r = RowCount() - 1; r >= 0; --r) {
            const std::int32_t index = r * columns + c;
            if (Cell(index).engine && Cell(index).colSpan > 1) SpreadSpanWidth(index);
        }
    }
}

// ------------------------------------------------------------ C. column widths

std::int32_t cTableElement::OwnerWrapWidth() const {
    cFlowEngine* owner = GetOwner();
    if (!owner) return 0;
    std::int32_t height = 0, width = 0;
    owner->View()->Metrics().GetLimits(&height, &width);
    return width;
}

// Gives the width the table asks for, or 0 when it has none, which ComputeColumnWidths takes as a
// cue to use the owner's wrap width. A percentage is taken of that wrap width; a pixel width
// excludes the frame insets, so they are added.
std::int32_t cTableElement::GetTargetWidth() const {
    if (width_ <= 0) return 0;
    if (widthPercent_) return MulDiv(width_, OwnerWrapWidth(), 100);
    cShortRect insets;
    GetFrameInsets(&insets);
    return width_ + insets.left + insets.right;
}

std::int32_t cTableElement::GetPercentBase(std::int32_t width, std::int32_t excluded) const {
    const std::int32_t columns = ColumnCount();
    cShortRect insets;
    GetFrameInsets(&insets);
    // Percent columns share what is left after padding, spacing, border, frame insets and pixel
    // columns. For width 500, two columns, inset 2, spacing 2, border 1 and no frame insets, 8 + 6
    // + 2 leaves 484; a pixel column of 84 leaves 400, so a 25 percent column gets 100.
    std::int64_t base = static_cast<std::int64_t>(width) -
                        (2LL * GetCellInset() * columns + static_cast<std::int64_t>(spacing_) * (columns + 1) +
                         2LL * border_) -
                        insets.left - insets.right;
    for (std::int32_t c = 0; c < columns; ++c) {
        const cTableColumn& column = Column(c);
        // The excluded column is not subtracted; passing -1 excludes none. Percent columns are
        // skipped too, since the result is the base for them.
        if (c == excluded || column.widthSpec <= 0 || column.percent) continue;
        base -= std::max(column.widthSpec, column.minWidth);
    }
    // Fixed parts wider than the table give 0, never a negative base.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(base, 0, 0x7FFFFFFF));
}

// Stores the pixel value beside the percentage, so it can be worked out again for another width.
// It must run before specPixels is read for the same target width.
void cTableElement::ConvertPercentColumns(std::int32_t width) {
    const std::int32_t base = GetPercentBase(width, -1);
    for (std::int32_t c = 0; c < ColumnCount(); ++c) {
        cTableColumn& column = Column(c);
        if (column.widthSpec > 0 && column.percent)
            column.specPixels = MulDiv(column.widthSpec, base, 100);
    }
}

void cTableElement::SumColumnWidths(std::int32_t* minimum, std::int32_t* maximum,
                                    bool frameInsets, bool skipPercentSpecs,
                                    bool applyTableWidth) const {
    const std::int32_t columns = ColumnCount();
    // The part no column can use for content: two insets per column, spacing before, between and
    // after the columns, and the border on both sides.
    std::int64_t base = 2LL * GetCellInset() * columns +
                        static_cast<std::int64_t>(spacing_) * (columns + 1) + 2LL * border_;
    cShortRect insets;
    GetFrameInsets(&insets);
    if (frameInsets) base += insets.left + insets.right;
    std::int64_t lo = base, hi = base;
    for (std::int32_t c = 0; c < columns; ++c) {
        const cTableColumn& column = Column(c);
        const bool specified =
            column.widthSpec > 0 && !(skipPercentSpecs && column.percent);
        const std::int32_t v = column.percent ? column.specPixels : column.widthSpec;
        // A specified column counts the same in both sums, its own width or its minimum if that is
        // larger. With minimum 30 and maximum 90, a spec of 60 gives 60 and 60, a spec of 20 gives
        // 30 and 30, and no spec gives 30 and 90. The floor of 4 matches ComputeColumnWidths.
        lo += std::max(specified ? std::max(column.minWidth, v) : column.minWidth, 4);
        hi += std::max(specified ? std::max(column.minWidth, v) : column.maxWidth, 4);
    }
    // Only a pixel width can raise the sums; a percentage depends on the owner's width and is left
    // out.
    if (applyTableWidth && width_ > 0 && !widthPercent_) {
        const std::int64_t own = width_ + (frameInsets ? insets.left + insets.right : 0);
        lo = std::max(lo, own);
        hi = std::max(hi, own);
    }
    *minimum = static_cast<std::int32_t>(std::min<std::int64_t>(lo, 0x7FFFFFFF));
    *maximum = static_cast<std::int32_t>(std::min<std::int64_t>(hi, 0x7FFFFFFF));
}

// Compares the target with the sums of minima and maxima. At or below the minima, columns get
// their minimum; between the two, open columns grow from the minimum; from the maxima on, they
// start at their maximum, and spare width is handed out only if the table has a width of its own.
void cTableElement::ComputeColumnWidths() {
    const std::int32_t columns = ColumnCount();
    if (columns == 0) return;
    std::int32_t target = GetTargetWidth();
    const bool tableWidth = target != 0;
    if (!tableWidth) target = OwnerWrapWidth();
    // Has to precede SumColumnWidths, which reads specPixels for the percent columns.
    if (percentColumns_ > 0) ConvertPercentColumns(target);
    std::int32_t minSum = 0, maxSum = 0;
    SumColumnWidths(&minSum, &maxSum, true, false, false);
    std::int32_t unspecified = 0;
    std::int64_t mu = 0, s = 0;
    for (std::int32_t c = 0; c < columns; ++c) {
        const cTableColumn& column = Column(c);
        if (column.widthSpec > 0) {
            s += column.percent ? column.specPixels : column.widthSpec;
        } else {
            ++unspecified;
            mu += column.maxWidth;
            s += column.maxWidth;
        }
    }
    std::int64_t extra = 0;
    bool atMaximum = false;
    if (target <= minSum) {
        extra = 0;
    } else if (target < maxSum) {
        extra = target - minSum;
        if (!tableWidth && unspecified == 0) extra = 0;
    } else {
        atMaximum = true;
        extra = tableWidth ? target - maxSum : 0;
    }
    // When all columns are specified, they share the extra width in proportion to those widths;
    // otherwise the specified columns keep theirs and only the open ones grow.
    const bool proportional = unspecified == 0;
    const std::int32_t inset2 = 2 * GetCellInset();
    std::int64_t remaining = extra;
    for (std::int32_t c = 0; c < columns; ++c) {
        cTableColumn& column = Column(c);
        const bool specified = column.widthSpec > 0;
        const std::int32_t v = column.percent ? column.specPixels : column.widthSpec;
        std::int32_t base = specified ? std::max(column.minWidth, v)
                            : atMaximum ? column.maxWidth
                                        : column.minWidth;
        base = std::max(base, 4);
        std::int64_t add = 0;
        if (extra > 0) {
            if (proportional) {
                // Specified widths of 100 and 300 with 80 to share give s = 400 and additions of
                // 20 and 60.
                if (s != 0) add = static_cast<std::int64_t>(v) * extra / s;
            } else if (!specified && mu != 0) {
                // Open columns grow by the size of their maximum. Minima 20 and 40, maxima 100 and
                // 300 and 140 to share give mu = 400 and additions of 35 and 105, so the columns
                // reach 55 and 145.
                add = static_cast<std::int64_t>(column.maxWidth) * extra / mu;
            }
            // The addition to an open column is capped by the distance between its minimum and
            // maximum. What the cap holds back stays in remaining and is shared out after the
            // loop.
            if (!specified) add = std::min<std::int64_t>(add, column.maxWidth - column.minWidth);
            add = std::max<std::int64_t>(add, 0);
        }
        remaining -= add;
        // The stored width includes the two insets, unlike minWidth and maxWidth, which cover
        // content alone. Code that wants the wrap width has to take them off again.
        column.width = std::max(static_cast<std::int32_t>(base + inset2 + add), minCell_);
    }
    // Hands out what truncation and the cap left over, in equal shares with the last eligible
    // column taking the rest: 7 over three columns becomes 2, 2 and 3.
    if (remaining > 0) {
        const std::int32_t n = proportional ? columns : unspecified;
        if (n > 0) {
            const std::int64_t share = remaining / n;
            std::int32_t seen = 0;
            for (std::int32_t c = 0; c < columns && remaining > 0; ++c) {
                cTableColumn& column = Column(c);
                if (!proportional && column.widthSpec > 0) continue;
                ++seen;
                const std::int64_t take = seen == n ? remaining : std::min(share, remaining);
                column.width += static_cast<std::int32_t>(take);
                remaining -= take;
            }
        }
    }
}

// ------------------------------------------------------------ D. relayout

void RelayoutCellEngine(cFlowEngine* cell, bool force) {
    // Works from the inside out: nested tables get their new size first, because the cell's lines
    // contain them and would otherwise be broken around old sizes. Together with Relayout this
    // recurses through tables at any depth.
    for (cRunIterator it(cell->Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating);
         !it.Done(); it.Next())
        if (auto* table = dynamic_cast<cTableElement*>(it.Object()))
            table->Relayout(force, true, force);
    BreakAllLines(cell);
}

// Lays out the tables standing directly in an engine, and through them those nested deeper. Unlike
// RelayoutCellEngine it does not break the engine's own lines again; that is left to the caller.
void RelayoutTablesInEngine(cFlowEngine* engine, bool force) {
    if (engine->Lines().Suspension() < 0) return;
    // A cheap way out for plain text, without walking its runs.
    if (engine->Runs().InlineElementCount() + engine->Runs().FloatingElementCount() == 0) return;
    for (cRunIterator it(engine->Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating);
         !it.Done(); it.Next())
        if (auto* table = dynamic_cast<cTableElement*>(it.Object()))
            table->Relayout(force, true, force);
}

// The steps depend on each other: minima and maxima feed the column widths, these set the wrap
// widths, and the broken lines give the row heights. Returns true when at least one cell was laid
// out again.
bool cTableElement::Relayout(bool recomputeMinMax, bool placeViews, bool force) {
    if (recomputeMinMax) ComputeColumnMinMax();
    ComputeColumnWidths();
    bool laid = false;
    const std::int32_t inset2 = 2 * GetCellInset();
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        cFlowEngine* engine = Cell(i).engine;
        if (!engine) continue;
        const std::int32_t column = ColumnOf(i);
        const std::int32_t span = ClampColSpan(Cell(i).colSpan, column);
        // A spanning cell also gets the spacing between its columns. Widths 60 and 80 with spacing
        // 2 and inset 3 give 142 - 6 = 136, while the first column alone gives 54.
        const std::int32_t wrap =
            (span > 1 ? GetColumnsWidth(column, span) : Column(column).width) - inset2;
        const bool changed = SetWrapWidth(engine, wrap);
        // Line breaks depend on the wrap width, so cells whose width stayed the same are left
        // alone unless a full pass is forced.
        if (changed || force) {
            RelayoutCellEngine(engine, force);
            ++Cell(i).layouts;
            laid = true;
        }
    }
    // Despite its name, placeViews only decides whether the row heights are computed here; moving
    // the views is the work of PlaceCellViews. NestedChanged passes false because it compares the
    // heights before and after itself.
    if (placeViews) ComputeRowHeights();
    RelayoutCaption(force);
    return laid;
}

void cTableElement::RelayoutCaption(bool force) {
    if (!caption_) return;
    // The caption wraps to the width of all columns with their spacing, less one cell's padding,
    // so the column widths must be final by now.
    const std::int32_t wrap = GetColumnsWidth(0, ColumnCount()) - 2 * GetCellInset();
    if (SetWrapWidth(caption_, wrap) || force) {
        BreakAllLines(caption_);
        // The bottom is read after the lines are broken, since the new breaks decide how tall the
        // caption is.
        SetExtentHeight(caption_, caption_->View()->GetBottom());
    }
}

void cTableElement::MarkLayoutDirty(bool invalidate) {
    // The flag stays set until PlaceCellViews clears it. The owner's line is recalculated only on
    // request, and only if there is an owner.
    viewsNeedPlacing_ = 1;
    if (invalidate && GetOwner()) RecalcOwnLine();
}

// ------------------------------------------------------------ E. row heights

void cTableElement::MeasureRowHeights() {
    const std::int32_t columns = ColumnCount();
    const std::int32_t inset2 = 2 * GetCellInset();
    for (std::int32_t r = RowCount() - 1; r >= 0; --r) {
        cTableRow& row = Row(r);
        row.height = 0;
        row.holdsSpans = 0;
        for (std::int32_t c = 0; c < columns; ++c) {
            cTableCell& cell = Cell(r * columns + c);
            if (!cell.engine) {
                cell.contentHeight = 0;
                continue;
            }
            // Recorded for spanning cells as well: ComputeRowHeights and PlaceCellViews both work
            // from this value.
            cell.contentHeight = cell.engine->View()->GetBottom();
            if (ClampRowSpan(cell.rowSpan, r) > 1) {
                row.holdsSpans = 1;
            } else {
                // The row's own height is a lower limit, not a fixed size. With inset 3 and a
                // specified height of 30, content of 20 gives a row of 36, and content of 50 gives
                // 56.
                row.height = std::max({row.height, cell.contentHeight + inset2,
                                       row.heightSpec + inset2});
            }
        }
        // A row with no cells, or only with cells that span rows, still gets a height of 6 to
        // start from; the spans may enlarge it afterwards.
        if (row.height == 0) row.height = 6;
    }
}

void cTableElement::ComputeRowHeights() {
    MeasureRowHeights();
    const std::int32_t columns = ColumnCount();
    const std::int32_t inset2 = 2 * GetCellInset();
    // Runs from the bottom up because a span adds height to rows below its first one; spans
    // starting higher then measure against rows that have already grown.
    for (std::int32_t r = RowCount() - 1; r >= 0; --r) {
        if (!Row(r).holdsSpans) continue;
        for (std::int32_t c = columns - 1; c >= 0; --c) {
            const cTableCell& cell = Cell(r * columns + c);
            if (!cell.engine) continue;
            const std::int32_t span = ClampRowSpan(cell.rowSpan, r);
            if (span <= 1) continue;
            // GetRowsHeight includes the spacing between the spanned rows, so only the height that
            // is really lacking is spread.
            std::int32_t extra = cell.contentHeight + inset2 - GetRowsHeight(r, span);
            if (extra <= 0) continue;
            const std::int32_t share = extra / span;
            for (std::int32_t k = r; k < r + span && extra > 0; ++k) {
                // The last spanned row takes all that is left, even if it has a height of its own,
                // so the cell always fits. With 20 lacking over three rows and the middle one
                // specified, the rows gain 6, 0 and 14.
                if (k == r + span - 1) {
                    Row(k).height += extra;
                    extra = 0;
                } else if (Row(k).heightSpec <= 0) {
                    Row(k).height += share;
                    extra -= share;
                }
            }
        }
    }
    if (height_ > 0 && RowCount() > 0) {
        std::int32_t target = height_;
        // A percentage is taken of the owner's view height less its offsets. Without an owner this
        // comes to 0, and the table keeps the height its rows need.
        if (heightPercent_) {
            std::int32_t viewHeight = 0;
            if (cFlowEngine* owner = GetOwner()) {
                const cShortRect& v = owner->View()->GetViewRect();
                const cShortRect m = owner->View()->Metrics().GetViewOffset();
                viewHeight = v.bottom - v.top - m.top - m.bottom;
            }
            target = MulDiv(viewHeight, height_, 100);
        }
        std::int32_t outer = 0;
        GetOuterSize(&outer, nullptr, false, false);
        // The table's height only ever stretches the rows; a target below their natural height is
        // ignored.
        if (target > outer) {
            std::int64_t extra = target - outer;
            const std::int64_t total = extra;
            for (std::int32_t r = 0; r < RowCount(); ++r) {
                if (r == RowCount() - 1) {
                    Row(r).height += static_cast<std::int32_t>(extra);
                } else if (Row(r).heightSpec <= 0) {
                    // Rows grow in proportion to their height. As outer also holds spacing and
                    // border, the shares fall short of the total and the last row takes the rest:
                    // outer 100, target 150 and rows of 40 and 50 give the first row 20 and the
                    // last 30.
                    const std::int64_t add = static_cast<std::int64_t>(Row(r).height) * total /
                                             std::max(outer, 1);
                    Row(r).height += static_cast<std::int32_t>(add);
                    extra -= add;
                }
            }
        }
    }
}

// ------------------------------------------------------------ sizes and rectangles

std::int32_t cTableElement::GetRowsHeight(std::int32_t first, std::int32_t count) const {
    if (count <= 0) return 0;
    // Counts the spacing between the rows, not the spacing around them; callers add the outer gaps
    // themselves. The sum is kept in 64 bits and capped at the largest 32-bit value.
    std::int64_t sum = static_cast<std::int64_t>(spacing_) * (count - 1);
    for (std::int32_t r = first; r < first + count && r < RowCount(); ++r)
        sum += Row(r).height;
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, 0x7FFFFFFF));
}

std::int32_t cTableElement::GetColumnsWidth(std::int32_t first, std::int32_t count) const {
    if (count <= 0) return 0;
    // Built like GetRowsHeight: the gaps inside the group count, those on its outer sides do not.
    std::int64_t sum = static_cast<std::int64_t>(spacing_) * (count - 1);
    for (std::int32_t c = first; c < first + count && c < ColumnCount(); ++c)
        sum += Column(c).width;
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, 0x7FFFFFFF));
}

void cTableElement::GetOuterSize(std::int32_t* height, std::int32_t* width, bool borderPixel,
                                 bool withCaption) const {
    // Spacing also runs around the outside of the cells, so each side holds one spacing and one
    // border. GetCellRect starts at the same offset, and the two must stay in step.
    const std::int32_t frame = 2 * (spacing_ + border_);
    const std::int32_t pixel = borderPixel && border_ > 0 ? 1 : 0;
    if (width) *width = GetColumnsWidth(0, ColumnCount()) + frame + pixel;
    if (height) {
        *height = GetRowsHeight(0, RowCount()) + frame + pixel;
        // A caption adds to the height alone; the width stays that of the columns, even if the
        // caption is wider.
        if (withCaption && caption_) {
            std::int32_t h = 0, w = 0;
            GetCaptionSize(&h, &w);
            *height += h;
        }
    }
}

std::int32_t cTableElement::GetOuterWidth() const {
    std::int32_t w = 0;
    GetOuterSize(nullptr, &w, false, false);
    return w;
}

std::int32_t cTableElement::GetOuterHeight() const {
    std::int32_t h = 0;
    GetOuterSize(&h, nullptr, false, false);
    return h;
}

// The full size of the element: the grid with its extra border pixel plus the caption.
void cTableElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    GetOuterSize(height, width, true, true);
}

// Both pointers are written before anything is checked, so neither may be null. Without a caption
// both sizes are 0.
void cTableElement::GetCaptionSize(std::int32_t* height, std::int32_t* width) const {
    *height = *width = 0;
    if (!caption_) return;
    cLongRect rect;
    caption_->View()->Metrics().GetDocumentRect(&rect);
    *height = rect.bottom - rect.top;
    *width = rect.right - rect.left;
}

void cTableElement::GetCaptionRect(cShortRect* rect) const {
    std::int32_t h = 0, w = 0;
    GetCaptionSize(&h, &w);
    std::int32_t top = 0;
    // A caption below starts where the grid ends, border pixel included. The caption's own height
    // is left out of this size, or the caption would be pushed down by itself.
    if (captionBelow_) GetOuterSize(&top, nullptr, true, false);
    rect->top = ClampTo16Bit(top);
    rect->left = 0;
    // The sum is made in 64 bits and then clamped to the 16-bit range of the rectangle, so an
    // oversized table is cut off there instead of wrapping round to negative values.
    rect->bottom = ClampTo16Bit(static_cast<std::int64_t>(top) + h);
    rect->right = ClampTo16Bit(w);
}

// The rectangle is relative to the top left corner of the element; callers shift it by the
// element's bounds. It depends on current column widths and row heights.
void cTableElement::GetCellRect(std::int32_t index, cShortRect* rect, bool withSpans) const {
    const std::int32_t row = RowOf(index);
    const std::int32_t column = ColumnOf(index);
    std::int64_t top = border_ + spacing_;
    std::int64_t left = border_ + spacing_;
    // Only a caption above the grid moves the cells down.
    if (caption_ && !captionBelow_) {
        std::int32_t h = 0, w = 0;
        GetCaptionSize(&h, &w);
        top += h;
    }
    // GetRowsHeight leaves out the gap after the last row it counts, so one spacing is added. With
    // border 1, spacing 2 and rows of 20 and 30, the third row starts at 3 + 52 + 2 = 57.
    if (row > 0) top += GetRowsHeight(0, row) + spacing_;
    if (column > 0) left += GetColumnsWidth(0, column) + spacing_;
    const std::int32_t rows = withSpans ? ClampRowSpan(Cell(index).rowSpan, row) : 1;
    const std::int32_t columns = withSpans ? ClampColSpan(Cell(index).colSpan, column) : 1;
    rect->top = ClampTo16Bit(top);
    rect->left = ClampTo16Bit(left);
    rect->bottom = ClampTo16Bit(top + GetRowsHeight(row, rows));
    rect->right = ClampTo16Bit(left + GetColumnsWidth(column, columns));
}

// ------------------------------------------------------------ F. placing the views

void cTableElement::PlaceCellViews() {
    // Turns the sizes computed earlier into view rectangles in the owner's coordinates. It breaks
    // no lines, so widths, row heights and contentHeight must be up to date.
    viewsNeedPlacing_ = 0;
    const cShortRect& bounds = GetBounds();
    cShortRect visible = GetPreviousBounds();
    // An empty rectangle would clip away each view, so the full bounds stand in for it.
    if (ShortRectIsEmpty(visible)) visible = bounds;
    const std::int32_t inset = GetCellInset();
    for (std::int32_t i = 0; i < CellCount(); ++i) {
        cTableCell& cell = Cell(i);
        if (!cell.engine) continue;
        cShortRect rect;
        GetCellRect(i, &rect, true);
        OffsetShortRect(&rect, bounds.left, bounds.top);
        const std::int32_t inner = rect.bottom - rect.top - 2 * inset;
        SetExtentHeight(cell.engine, inner);
        std::int32_t top = rect.top;
        // Alignment matters only when the content is shorter than the cell; taller content starts
        // at the top. With 100 available and 40 of content, value 0 adds nothing, value 2 moves
        // the text down by 60, and other values center it at 30.
        if (cell.contentHeight < inner) {
            const std::int32_t valign = GetEffectiveVAlign(i);
            if (valign == 2)
                top = rect.bottom - 2 * inset - cell.contentHeight;
            else if (valign != 0)
                top += (inner - cell.contentHeight) / 2;
        }
        // The origin comes from the whole cell, not from the clipped view, so the text keeps its
        // place when part of the cell is cut off. The vertical coordinate comes first.
        const cLongPoint origin{top, rect.left};
        cShortRect view = rect;
        if (IsSelected() || inset != 0) InsetShortRect(&view, 1, 1);
        cShortRect clipped;
        // A cell outside the visible area gets an empty view rectangle, so it does not keep one
        // from an earlier position.
        if (!IntersectShortRect(view, visible, &clipped)) clipped = {};
        cell.engine->View()->SetViewRect(clipped, &origin);
    }
    if (caption_) {
        cShortRect rect;
        GetCaptionRect(&rect);
        OffsetShortRect(&rect, bounds.left, bounds.top);
        const cLongPoint origin{rect.top, rect.left};
        cShortRect clipped;
        if (!IntersectShortRect(rect, visible, &clipped)) clipped = {};
        caption_->View()->SetViewRect(clipped, &origin);
    }
}

void cTableElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    cFlowHostElement::BoundsChanged(boundsChanged, visibleChanged, flag);
    // Cell views are stored at positions that include the element's bounds, so they are placed
    // again whatever the flags say.
    PlaceCellViews();
}

// ------------------------------------------------------------ G. a cell changed

bool cTableElement::NestedChanged(cFlowEngine* engine) {
    // Laying out cells can bring further change notices back to this table. While one is being
    // handled, later ones are reported as handled at once, which stops the recursion.
    if (inRelayout_) return true;
    // Clearing the flag in a destructor covers each of the returns below; a flag left set would
    // make the table ignore all later changes.
    struct cGuard {
        std::uint8_t& flag;
        explicit cGuard(std::uint8_t& f) : flag(f) { flag = 1; }
        ~cGuard() { flag = 0; }
    } guard(inRelayout_);
    bool handled = false;
    if (engine == caption_) {
        std::int32_t height = 0, width = 0;
        GetExtent(caption_, &height, &width);
        // The caption's width follows the columns, so only a changed height matters to the table.
        if (caption_->View()->GetBottom() != height) {
            SetExtentHeight(caption_, caption_->View()->GetBottom());
            handled = true;
        }
    } else {
        const std::int32_t index = CellIndexOfEngine(engine);
        if (index < 0) return false;
        cTableCell& cell = Cell(index);
        const std::int32_t oldMin = cell.minWidth, oldMax = cell.maxWidth;
        // The wrap setting is saved because measuring overrides it, and it must be back in place
        // before the lines are broken again.
        const bool noWrap = engine->Lines().IsNoWrap();
        // Measuring wants the natural widths: the lines unwrapped, then
        // broken again at the column width.
        std::int32_t height = 0, wrap = 0;
        GetExtent(engine, &height, &wrap);
        engine->Lines().SetWrap(true);
        static_cast<void>(engine->Lines().RecalcAll());
        MeasureCell(index);
        engine->Lines().SetWrap(noWrap);
        // Needed even if the table is laid out below: that pass is not forced and skips cells
        // whose width stays the same, which would leave this one with its unwrapped lines.
        static_cast<void>(engine->Lines().RecalcAll());
        ++cell.layouts;
        bool laid = false;
        // Column widths depend on a cell only through these two values, so if both are unchanged
        // the columns are left alone.
        if (cell.minWidth != oldMin || cell.maxWidth != oldMax) {
            const std::int32_t column = ColumnOf(index);
            if (!IsReaderFilling()) {
                cTableColumn& col = Column(column);
                if (cell.colSpan <= 1 && col.widthSpec > 0 && !col.percent &&
                    col.widthSpec < cell.minWidth) {
                    // Content that no longer fits a pixel column raises the column's own width,
                    // and a table with a pixel width grows by the same amount so the other columns
                    // keep theirs. A spec of 50 and a minimum of 64 turn a table width of 200 into
                    // 214.
                    const std::int32_t grow = cell.minWidth - col.widthSpec;
                    col.widthSpec = cell.minWidth;
                    if (width_ > 0 && !widthPercent_) width_ += grow;
                }
                NotifyFocusSelectionChanged();
            }
            laid = Relayout(true, false, false);
        }
        const std::int32_t oldContent = cell.contentHeight;
        bool rowsChanged = false;
        if (laid || engine->View()->GetBottom() != oldContent) {
            // The heights are copied first because ComputeRowHeights overwrites them, along with
            // contentHeight, which is why oldContent is saved as well. Only a real difference in a
            // row counts as a change of shape.
            std::vector<std::int32_t> heights(static_cast<std::size_t>(RowCount()));
            for (std::int32_t r = 0; r < RowCount(); ++r)
                heights[static_cast<std::size_t>(r)] = Row(r).height;
            ComputeRowHeights();
            for (std::int32_t r = 0; r < RowCount() && !rowsChanged; ++r)
                rowsChanged = heights[static_cast<std::size_t>(r)] != Row(r).height;
        }
        if (!laid && !rowsChanged) {
            // The table keeps its shape: only this cell is drawn again. When
            // its text moved within the cell (not aligned to the top), the
            // whole cell; otherwise its view redraws the lines that changed.
            if (cell.contentHeight == oldContent || GetEffectiveVAlign(index) == 0) return false;
            PlaceCellViews();
            cShortRect rect;
            GetCellRect(index, &rect, true);
            // GetCellRect is relative to the element, so the area is shifted by the bounds before
            // it is invalidated.
            OffsetShortRect(&rect, GetBounds().left, GetBounds().top);
            cTempRgn area(rect);
            Invalidate(area);
            return true;
        }
        handled = true;
    }
    // Reached when the caption's height, the cell layout or a row height changed: the element's
    // size may differ, so its line in the owner is recalculated too.
    if (handled) MarkLayoutDirty(true);
    return handled;
}
