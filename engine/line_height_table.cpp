/*
 * Keeps the heights of all lines as a run-length table: an entry stands for a number of
 * consecutive lines with equal metrics, and line count and total height are kept beside it.
 * Lookups go through FindRun, which remembers the last entry found. InsertLine, SetLineMetrics and
 * DeleteLines change entries, totals and that cache together, and keep neighbouring entries
 * different. The rest converts between document and port coordinates with the scroll position and
 * origin, and lists the lines visible in a port rectangle.
 */
#include "engine/line_height_table.h"

#include <algorithm>

// Port coordinates have 16 bits. Values out of range stick to the nearest end instead of wrapping
// to the other side: 40000 becomes 32767. The range is symmetric, so -32768 is never returned.
std::int16_t ClampTo16Bit(std::int64_t value) {
    if (value < -32766) return -32767;
    if (value > 32766) return 32767;
    return static_cast<std::int16_t>(value);
}

cLineHeightTable::cLineHeightTable() : cDynArray(sizeof(Entry), 8) {}

// A height of 0 means no limit. The result reports a change of the wrap width alone; a new height
// limit is stored without being reported.
bool cLineHeightTable::SetLimits(std::int32_t height, std::int32_t width) {
    heightLimit_ = height == 0 ? kUnlimitedHeight : height;
    const bool changed = width != wrapWidth_;
    wrapWidth_ = width;
    return changed;
}

// Either pointer may be null when the caller wants just one of the limits.
void cLineHeightTable::GetLimits(std::int32_t* height, std::int32_t* width) const {
    if (height) *height = heightLimit_;
    if (width) *width = wrapWidth_;
}

// Margins plus limits, from 0, 0. The sums are made in 64 bits and capped, so a very large height
// limit with margins added cannot turn negative.
void cLineHeightTable::GetDocumentRect(cLongRect* rect) const {
    const std::int64_t bottom = static_cast<std::int64_t>(margins_.top) + heightLimit_ + margins_.bottom;
    const std::int64_t right = static_cast<std::int64_t>(margins_.left) + wrapWidth_ + margins_.right;
    *rect = {0, 0, static_cast<std::int32_t>(std::min<std::int64_t>(bottom, 0x7FFFFFFF)),
             static_cast<std::int32_t>(std::min<std::int64_t>(right, 0x7FFFFFFF))};
}

// With a height limit the content is at least as tall as the document. Lines of 120 with margins
// of 10 and 10 give 140; a limit of 300 raises that to 320.
std::int32_t cLineHeightTable::GetContentHeight() const {
    const std::int32_t content = totalHeight_ + margins_.top + margins_.bottom;
    if (heightLimit_ == kUnlimitedHeight) return content;
    cLongRect document;
    GetDocumentRect(&document);
    return std::max(content, document.bottom - document.top);
}

// Document = port + scroll - origin on each axis. With origin 50 and scroll 200, port position 60
// is document position 210.
void cLineHeightTable::PortRectToDocument(const cShortRect& port, cLongRect* document) const {
    const std::int32_t dv = scroll_.v - origin_.v;
    const std::int32_t dh = scroll_.h - origin_.h;
    *document = {port.top + dv, port.left + dh, port.bottom + dv, port.right + dh};
}

cLongPoint cLineHeightTable::PortPointToDocument(cShortPoint port) const {
    return {port.v + scroll_.v - origin_.v, port.h + scroll_.h - origin_.h};
}

// The reverse of PortRectToDocument, but clamped to 16 bits: a rectangle far outside the port does
// not survive the way there and back.
void cLineHeightTable::DocumentRectToPort(const cLongRect& document, cShortRect* port) const {
    const std::int64_t dv = static_cast<std::int64_t>(origin_.v) - scroll_.v;
    const std::int64_t dh = static_cast<std::int64_t>(origin_.h) - scroll_.h;
    *port = {ClampTo16Bit(document.top + dv), ClampTo16Bit(document.left + dh), ClampTo16Bit(document.bottom + dv),
             ClampTo16Bit(document.right + dh)};
}

std::uint32_t cLineHeightTable::DocumentPointToPort(cLongPoint document) const {
    const cShortPoint p{ClampTo16Bit(static_cast<std::int64_t>(document.v) + origin_.v - scroll_.v),
                        ClampTo16Bit(static_cast<std::int64_t>(document.h) + origin_.h - scroll_.h)};
    return PackPoint(p);
}

std::int32_t cLineHeightTable::FindRun(std::int32_t line, std::int32_t* firstLine, std::int32_t* top) const {
    const std::int32_t entries = Count();
    if (entries == 0) {
        *firstLine = 0;
        *top = 0;
        return -1;
    }
    std::int32_t index = 0;
    std::int32_t first = 0;
    std::int32_t height = 0;
    // The search runs forward only, so the remembered entry serves for its own lines and later
    // ones; an earlier line starts again from the top. This is quick for walks down the text, and
    // it is why a change to earlier entries must clear the cache.
    if (cachedEntry_ >= 0 && cachedEntry_ < entries && line >= cachedFirstLine_) {
        index = cachedEntry_;
        first = cachedFirstLine_;
        height = cachedTop_;
    }
    while (index < entries - 1 && line >= first + EntryAt(index).count) {
        const Entry& e = EntryAt(index);
        first += e.count;
        height += e.count * e.metrics.height;
        ++index;
    }
    cachedEntry_ = index;
    cachedFirstLine_ = first;
    cachedTop_ = height;
    *firstLine = first;
    *top = height;
    return index;
}

std::int32_t cLineHeightTable::LineAtHeight(std::int32_t height) const {
    std::int32_t line = 0;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const Entry& e = EntryAt(i);
        const std::int64_t span = static_cast<std::int64_t>(e.count) * e.metrics.height;
        if (height < span) {
            // A height on the boundary between two lines belongs to the lower one.
            return line + (e.metrics.height > 0 ? static_cast<std::int32_t>(height / e.metrics.height) : 0);
        }
        height -= static_cast<std::int32_t>(span);
        line += e.count;
    }
    return std::max(lineCount_ - 1, 0);
}

std::int32_t cLineHeightTable::LineAtVertical(std::int32_t documentV) const {
    // Positions in the margin above the text count as the first line.
    const std::int32_t height = std::max(documentV - TextTop(), 0);
    const std::int32_t line = LineAtHeight(height);
    return std::min(line, std::max(lineCount_ - 1, 0));
}

std::int32_t cLineHeightTable::LineAtPoint(std::uint32_t packedPortPoint) const {
    return LineAtVertical(PortPointToDocument(UnpackPoint(packedPortPoint)).v);
}

std::int32_t cLineHeightTable::HeightOfLines(std::int32_t first, std::int32_t last) const {
    first = std::max(first, 0);
    last = std::min(last, lineCount_);
    if (first >= last) return 0;
    if (first == 0 && last == lineCount_) return totalHeight_;
    std::int32_t firstOfEntry = 0, top = 0;
    const std::int32_t startEntry = FindRun(first, &firstOfEntry, &top);
    const std::int32_t topOfFirst = top + (first - firstOfEntry) * EntryAt(startEntry).metrics.height;
    std::int32_t endFirst = 0, endTop = 0;
    if (last == lineCount_) return totalHeight_ - topOfFirst;
    const std::int32_t endEntry = FindRun(last, &endFirst, &endTop);
    const std::int32_t topOfLast = endTop + (last - endFirst) * EntryAt(endEntry).metrics.height;
    return topOfLast - topOfFirst;
}

// A line's height includes its spacing, which is taken off the bottom unless withSpacing is set:
// height 16 with spacing 3 gives a rectangle of 13.
void cLineHeightTable::GetLineRect(std::int32_t line, bool withSpacing, cLongRect* rect,
                                   std::int32_t* ascent) const {
    const std::int32_t left = margins_.left;
    const std::int32_t right = margins_.left + wrapWidth_;
    // A line that does not exist gives a rectangle of no height at the bottom of the text, so
    // callers can ask for the place after the last line.
    if (line < 0 || line >= lineCount_) {
        const std::int32_t bottom = TextTop() + totalHeight_;
        *rect = {bottom, left, bottom, right};
        if (ascent) *ascent = 0;
        return;
    }
    std::int32_t firstLine = 0, top = 0;
    const std::int32_t entry = FindRun(line, &firstLine, &top);
    const cLineMetrics& m = EntryAt(entry).metrics;
    const std::int32_t lineTop = TextTop() + top + (line - firstLine) * m.height;
    *rect = {lineTop, left, lineTop + m.height - (withSpacing ? 0 : m.spacing), right};
    if (ascent) *ascent = m.ascent;
}

// For a line that does not exist the metrics are cleared and the result is false.
bool cLineHeightTable::GetLineMetrics(std::int32_t line, cLineMetrics* metrics) const {
    if (line < 0 || line >= lineCount_) {
        *metrics = {};
        return false;
    }
    std::int32_t firstLine = 0, top = 0;
    *metrics = EntryAt(FindRun(line, &firstLine, &top)).metrics;
    return true;
}

// Fills the list with groups of lines of equal metrics, at most one per entry. A group's rectangle
// is that of its first line; the others follow at steps of its height. The result is true when
// there is at least one line, so a list that holds just the area below the text comes with false.
bool cLineHeightTable::GetVisibleLines(const cShortRect& port, cVisibleLineList* list) const {
    list->Truncate(0);
    cLongRect wanted, document, visible;
    PortRectToDocument(port, &wanted);
    GetDocumentRect(&document);
    if (!wanted.Intersect(document, &visible)) return false;
    // Lines start inside the left margin, where GetLineRect places them and
    // where clicks and the hilite find them.
    const std::int32_t portLeft =
        ClampTo16Bit(static_cast<std::int64_t>(document.left) + margins_.left + origin_.h - scroll_.h);
    bool any = false;
    std::int32_t line = lineCount_ > 0 ? LineAtVertical(visible.top) : 0;
    std::int32_t firstOfEntry = 0, top = 0;
    std::int32_t entry = lineCount_ > 0 ? FindRun(line, &firstOfEntry, &top) : -1;
    std::int32_t lineTop = TextTop() + top;
    // FindRun gave the top of the entry; this moves down to the first visible line inside it.
    if (entry >= 0) lineTop += (line - firstOfEntry) * EntryAt(entry).metrics.height;
    while (entry >= 0 && entry < Count() && lineTop < visible.bottom) {
        const Entry& e = EntryAt(entry);
        const std::int32_t inEntry = firstOfEntry + e.count - line;
        std::int32_t n = inEntry;
        if (e.metrics.height > 0) {
            // Divides rounding up, so a line that is partly visible counts. With height 12, line
            // top 70 and bottom 100 it is (30 + 11) / 12 = 3 lines. If the entry has more than
            // needed, lineTop passes the bottom and the loop ends.
            const std::int64_t need = (static_cast<std::int64_t>(visible.bottom) - lineTop + e.metrics.height - 1) /
                                      e.metrics.height;
            n = static_cast<std::int32_t>(std::min<std::int64_t>(need, inEntry));
        }
        cVisibleLineGroup group{line, n, e.metrics.ascent, {}};
        cLongRect first{lineTop, document.left, lineTop + e.metrics.height, document.left};
        DocumentRectToPort(first, &group.rect);
        group.rect.left = static_cast<std::int16_t>(portLeft);
        group.rect.right = 32000;
        if (!list->Insert(-1, &group, 1)) return any;
        any = true;
        lineTop += n * e.metrics.height;
        line += n;
        firstOfEntry += e.count;
        ++entry;
    }
    // When the lines end above the visible bottom, a last group with count 0 covers the rest down
    // to the document's bottom. For an empty table it is the only group.
    if (line >= lineCount_ && lineTop < visible.bottom) {
        cVisibleLineGroup tail{lineCount_, 0, 0, {}};
        cLongRect below{lineTop, document.left, document.bottom, document.left};
        DocumentRectToPort(below, &tail.rect);
        tail.rect.left = static_cast<std::int16_t>(portLeft);
        tail.rect.right = 32000;
        list->Insert(-1, &tail, 1);
    }
    return any;
}

// A line number out of range appends. On failure the table is as it was before the call.
ResultCode cLineHeightTable::InsertLine(std::int32_t line, const cLineMetrics& metrics) {
    if (Count() == 0) {
        Entry e{1, metrics};
        if (!Insert(-1, &e, 1)) return kMemFullErr;
        lineCount_ = 1;
        totalHeight_ = metrics.height;
        ClearCache();
        return kNoErr;
    }
    if (line < 0 || line > lineCount_) line = lineCount_;
    if (line == lineCount_) {
        // Appending, as a whole layout does line after line: no search.
        Entry& last = EntryAt(Count() - 1);
        if (last.metrics == metrics) {
            last.count += 1;
        } else {
            Entry e{1, metrics};
            if (!Insert(-1, &e, 1)) return kMemFullErr;
        }
        // The cache can stay: it holds what lies above an entry, and appending changes nothing
        // there.
        lineCount_ += 1;
        totalHeight_ += metrics.height;
        return kNoErr;
    }
    // The new line first joins the entry at the insertion point, then takes
    // its own metrics.
    const std::int32_t at = line == lineCount_ ? lineCount_ - 1 : line;
    std::int32_t firstLine = 0, top = 0;
    const std::int32_t entry = FindRun(at, &firstLine, &top);
    Entry& e = EntryAt(entry);
    e.count += 1;
    lineCount_ += 1;
    totalHeight_ += e.metrics.height;
    ClearCache();
    const ResultCode r = SetLine(entry, firstLine, line, metrics);
    // SetLine fails only before it has touched entries or total, so undoing the extra line is
    // enough.
    if (r != kNoErr) {
        EntryAt(entry).count -= 1;
        lineCount_ -= 1;
        totalHeight_ -= EntryAt(entry).metrics.height;
    }
    return r;
}

ResultCode cLineHeightTable::SetLineMetrics(std::int32_t line, const cLineMetrics& metrics) {
    if (line < 0 || line >= lineCount_) return kParamErr;
    std::int32_t firstLine = 0, top = 0;
    const std::int32_t entry = FindRun(line, &firstLine, &top);
    return SetLine(entry, firstLine, line, metrics);
}

// Joins an entry whose metrics have just changed with equal neighbours. The next one goes first,
// because removing it leaves this entry's index valid; for A, A, A the result is a single entry.
void cLineHeightTable::MergeAround(std::int32_t entry) {
    if (entry + 1 < Count() && EntryAt(entry + 1).metrics == EntryAt(entry).metrics) {
        EntryAt(entry).count += EntryAt(entry + 1).count;
        RemoveElements(entry + 1, 1);
    }
    if (entry > 0 && entry < Count() && EntryAt(entry - 1).metrics == EntryAt(entry).metrics) {
        EntryAt(entry - 1).count += EntryAt(entry).count;
        RemoveElements(entry, 1);
    }
}

// Gives one line new metrics. entry and firstLine must be what FindRun returned for that line. The
// line count stays the same, and the total changes by the difference in height.
ResultCode cLineHeightTable::SetLine(std::int32_t entry, std::int32_t firstLine, std::int32_t line,
                                     const cLineMetrics& metrics) {
    Entry& e = EntryAt(entry);
    if (e.metrics == metrics) return kNoErr;
    // Copied because the entry itself is overwritten or replaced below, while the split and the
    // total still need the old values.
    const cLineMetrics old = e.metrics;
    ClearCache();
    if (e.count == 1) {
        e.metrics = metrics;
        totalHeight_ += metrics.height - old.height;
        MergeAround(entry);
        return kNoErr;
    }
    const std::int32_t before = line - firstLine;
    const std::int32_t after = e.count - before - 1;
    // At the edge of an entry the line can move to an equal neighbour, which would otherwise end
    // up beside an entry with the same metrics. The count is above 1 here, so the old entry is not
    // left empty.
    if (before == 0 && entry > 0 && EntryAt(entry - 1).metrics == metrics) {
        EntryAt(entry - 1).count += 1;
        EntryAt(entry).count -= 1;
    } else if (after == 0 && entry + 1 < Count() && EntryAt(entry + 1).metrics == metrics) {
        EntryAt(entry + 1).count += 1;
        EntryAt(entry).count -= 1;
    } else {
        // Split into up to three entries: before, the line, after.
        Entry pieces[3];
        std::int32_t n = 0;
        if (before > 0) pieces[n++] = {before, old};
        pieces[n++] = {1, metrics};
        if (after > 0) pieces[n++] = {after, old};
        if (Replace(entry, 1, pieces, n) != kNoErr) return kMemFullErr;
    }
    totalHeight_ += metrics.height - old.height;
    return kNoErr;
}

// A count that runs past the end is cut; a negative first line, or one past the end, does nothing.
void cLineHeightTable::DeleteLines(std::int32_t first, std::int32_t count) {
    if (first < 0 || count <= 0 || first >= lineCount_) return;
    count = std::min(count, lineCount_ - first);
    ClearCache();
    if (count == lineCount_) {
        RemoveElements(0, Count());
        lineCount_ = 0;
        totalHeight_ = 0;
        return;
    }
    std::int32_t firstLine = 0, top = 0;
    std::int32_t entry = FindRun(first, &firstLine, &top);
    // Cleared a second time because FindRun has just filled the cache, and the entry it remembers
    // may be shortened, removed or joined below.
    ClearCache();
    std::int32_t offsetInEntry = first - firstLine;
    std::int32_t left = count;
    const std::int32_t firstTouched = entry;
    while (left > 0 && entry < Count()) {
        Entry& e = EntryAt(entry);
        const std::int32_t take = std::min(left, e.count - offsetInEntry);
        e.count -= take;
        totalHeight_ -= take * e.metrics.height;
        lineCount_ -= take;
        left -= take;
        // The offset applies to the first entry alone; later ones lose lines from their start.
        // When an entry is removed, the same index already stands for the next one.
        offsetInEntry = 0;
        if (e.count == 0)
            RemoveElements(entry, 1);
        else
            ++entry;
    }
    // The entries on both sides of what was removed may now be equal.
    const std::int32_t join = std::max(firstTouched - 1, 0);
    // Two joins can be needed, one on each side of the first entry touched. Deleting the 2 lines
    // of B from 3 A, 2 B, 4 A joins the rest here into 7 A; if part of the first entry stayed, its
    // equal neighbour may be the one after it.
    if (join + 1 < Count() && EntryAt(join).metrics == EntryAt(join + 1).metrics) {
        EntryAt(join).count += EntryAt(join + 1).count;
        RemoveElements(join + 1, 1);
    }
    if (firstTouched < Count() && firstTouched + 1 < Count() &&
        EntryAt(firstTouched).metrics == EntryAt(firstTouched + 1).metrics) {
        EntryAt(firstTouched).count += EntryAt(firstTouched + 1).count;
        RemoveElements(firstTouched + 1, 1);
    }
}

// True when each entry has at least one line, no two neighbours are equal and the sums match the
// stored totals. The sums use 64 bits, so a total that overflowed shows up as a mismatch.
bool cLineHeightTable::CheckInvariants() const {
    std::int64_t lines = 0, height = 0;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const Entry& e = EntryAt(i);
        if (e.count < 1) return false;
        if (i > 0 && EntryAt(i - 1).metrics == e.metrics) return false;
        lines += e.count;
        height += static_cast<std::int64_t>(e.count) * e.metrics.height;
    }
    return lines == lineCount_ && height == totalHeight_;
}
