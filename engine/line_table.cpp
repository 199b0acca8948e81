/*
 * Breaks a flow engine's text into display lines, stored by their ends and paired one to one with
 * the heights in a cLineHeightTable. LayoutLine picks the block and float margins for a line;
 * MeasureSpan walks its runs, MeasureSegment cuts them at control marks and FitObject asks the run
 * object for the break. RecalcAll lays out everything, RecalcRange works on until new line ends
 * meet old ones, and the edit methods first move the stored ends to the new offsets. Block, font
 * and marks are cached between lines, so a layout starts with ResetLayoutState and moves forward
 * through the text.
 */
#include "engine/line_table.h"

#include <algorithm>

#include "engine/embedded_element.h"
#include "engine/engine_globals.h"
#include "engine/float_layout.h"
#include "engine/flow_engine.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"

namespace {

// Shared by all line tables. While it is set, AttachEngine leaves an empty table empty instead of
// giving it its first line.
bool gReaderFilling = false;

// The marks that end a line: 13, 21 to 25.
constexpr bool IsBreakMark(unsigned char b) {
    return IsTextMark(b);
}

// Gives null both for a null object and for a run that is not an element, so callers can test the
// kind and cast in one condition.
const cEmbeddedElement* AsElement(const cRunObject* object) {
    return object && object->IsElement() ? static_cast<const cEmbeddedElement*>(object) : nullptr;
}

} // namespace

// Measuring selects fonts on a port, so the port's font index, size and style are kept here and
// put back by the destructor. The engine's port comes first, then the current port, then the
// screen port; with none of them the current port stays as it was.
cMeasureSection::cMeasureSection(cFlowEngine* engine) : previous_(gCurrentPort) {
    cPort* port = engine && engine->Port() ? static_cast<cPort*>(engine->Port()) : nullptr;
    if (!port) port = gCurrentPort ? gCurrentPort : GetScreenPort();
    port_ = port;
    if (!port_) return;
    index_ = port_->GetFontIndex();
    size_ = port_->GetFontSize();
    style_ = port_->GetFontStyle();
    gCurrentPort = port_;
}

// Runs on early returns too, such as the one after a failed insertion in RecalcAll. Each section
// remembers the port it replaced, so nested sections unwind in the right order.
cMeasureSection::~cMeasureSection() {
    if (port_) {
        port_->SetFontIndex(index_);
        port_->SetFontSize(size_);
        port_->SetFontStyle(style_);
    }
    gCurrentPort = previous_;
}

void SetReaderFilling(bool filling) {
    gReaderFilling = filling;
}
bool IsReaderFilling() {
    return gReaderFilling;
}

// What one line's measuring carries from piece to piece.
struct cLineTable::cMeasure {
    // Indexed by document offset, not by position in the line: m.text[position] is the byte at
    // position. Indexes below lineStart must not be read.
    const unsigned char* text = nullptr;
    std::uint32_t lineStart = 0;
    float available = 0.0f;
    // The width used so far is available - remaining. A tab at the very start of a line is taken
    // even when it does not fit, so this can drop below zero.
    float remaining = 0.0f;
    std::int32_t height = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::uint8_t flags = 0;
    std::uint32_t breakAt = 0; // where a break found before the piece lies
};

cLineTable::cLineTable(std::uint8_t engineFlags)
    : cOffsetArray(sizeof(cLineEntry), (engineFlags & 0x4) ? 1 : 50), engineFlags_(engineFlags) {
    InitBlockEntry(&block_, kBlockNormal);
}

cLineTable::~cLineTable() = default;

// An empty table gets one empty line, because the rest of the layout and CheckInvariants expect at
// least one. This works with a null engine too: the text length then counts as 0 and the height
// comes from the default font.
void cLineTable::AttachEngine(cFlowEngine* engine) {
    engine_ = engine;
    if (!noWrap_) metrics_->GetLimits(nullptr, &wrapWidth_);
    if (!gReaderFilling && Count() == 0) {
        cMeasureSection section(engine_);
        ResetLayoutState();
        AddFinalEmptyLine();
    }
}

// Null selects the table's own metrics. Heights of lines already laid out are not copied across,
// so after a switch the line counts of the two tables agree again only once RecalcAll has run.
void cLineTable::SetMetricsTable(cLineHeightTable* metrics) {
    cLineHeightTable* next = metrics ? metrics : &ownMetrics_;
    if (next == metrics_) return;
    metrics_ = next;
    if (!noWrap_) metrics_->GetLimits(nullptr, &wrapWidth_);
}

// Changes the width but lays out nothing. Elsewhere the width is read from the metrics limits only
// while noWrap_ is 0, which keeps those reads from overwriting the no-wrap width.
void cLineTable::SetWrap(bool noWrap) {
    noWrap_ = noWrap ? 1 : 0;
    if (noWrap_)
        wrapWidth_ = kNoWrapWidth;
    else
        metrics_->GetLimits(nullptr, &wrapWidth_);
}

// Height of a line in the default face for a block kind. MeasureSpan falls back on it when no
// piece gave the line a height, and AddFinalEmptyLine when there is no style at the end of the
// text.
std::int32_t cLineTable::LineHeightForFont(std::int32_t blockKind, std::int32_t* ascent) {
    cFontMetrics m;
    if (gFontSetTable) gFontSetTable->GetMetrics(blockKind, kDefaultFaceId, 0, 0, &m);
    if (ascent) *ascent = m.ascent;
    return m.ascent + m.descent + m.leading;
}

// A line number outside the table, negative ones included, gives the end of the last line with
// length 0; an empty table gives offset 0.
std::uint32_t cLineTable::GetLineBounds(std::int32_t line, std::uint32_t* length) const {
    if (line < 0 || line >= Count()) {
        const std::uint32_t end = Count() ? EntryEnd(Count() - 1) : 0;
        if (length) *length = 0;
        return end;
    }
    const std::uint32_t start = EntryStart(line);
    if (length) *length = EntryEnd(line) - start;
    return start;
}

std::int32_t cLineTable::LineOfOffset(std::uint32_t offset) const {
    return Count() ? BinarySearch(offset) : 0;
}

// The width includes both indents. A negative widest_ means unknown: ReplaceLine and DeleteLines
// set it when the widest line may have gone, and the full scan happens here on the next request.
std::int32_t cLineTable::GetWidestLine() {
    if (widest_ < 0) {
        widest_ = 0;
        for (std::int32_t i = 0; i < Count(); ++i) {
            const cLineEntry& e = Stored(i);
            widest_ = std::max(widest_, e.width + e.leftIndent + e.rightIndent);
        }
    }
    return widest_;
}

// The cached block end and marks are text offsets, so they are wrong once the text has changed;
// this has to run before the first LayoutLine of a layout. block_ itself stays, and SelectBlockAt
// still compares its kind with that of the next block found.
void cLineTable::ResetLayoutState() {
    blockEnd_ = 0;
    blockKnown_ = false;
    styleReady_ = false;
    selectedStyle_ = nullptr;
    marks_.Reset();
    scanFrom_ = 0;
    scanLimit_ = 0;
    laidOut_ = 0;
}

// Only the block's end is compared with the offset, not its start. Within one layout the offsets
// must therefore not go backwards; an earlier offset would keep the later block until
// ResetLayoutState clears blockKnown_.
void cLineTable::SelectBlockAt(std::uint32_t offset) {
    if (blockKnown_ && offset < blockEnd_) return;
    const std::int8_t oldKind = block_.kind;
    cBlockPath path;
    InitBlockPath(&path);
    cBlockEntry found;
    if (engine_ && engine_->Tree().FindBlock(offset, false, &found, &path, nullptr)) {
        block_ = found;
        listDepth_ = path.depth;
    } else {
        InitBlockEntry(&block_, kBlockNormal);
        listDepth_ = 0;
    }
    blockEnd_ = block_.end;
    blockKnown_ = true;
    // Another kind selects other fonts for the same styles.
    if (block_.kind != oldKind) {
        styleReady_ = false;
        selectedStyle_ = nullptr;
    }
}

// A line often starts before the place where measuring the previous one stopped, or is measured
// twice. If the offset is still inside the scanned stretch, only the current mark is moved back to
// the first one at or after it; otherwise the text is scanned again from the offset.
void cLineTable::SeekMarks(std::uint32_t offset) {
    if (offset < scanFrom_ || offset >= scanLimit_ || marks_.count == 0) {
        scanFrom_ = offset;
        scanLimit_ = marks_.Scan(engine_->Text(), offset, engine_->Text().Length());
        return;
    }
    marks_.current = 0;
    while (marks_.current < marks_.count && marks_.entries[marks_.current].offset < offset)
        ++marks_.current;
}

std::uint32_t cLineTable::LayoutLine(std::int32_t line, std::uint32_t start, cRunIterator& runs,
                                     cLineEntry* entry, cLineMetrics* metrics, bool* floatsFree) {
    // The margins are first asked for a height of 1, since the line's height is not known until it
    // has been measured. If the returned distance is 10 and the line turns out 16 high, it is
    // measured a second time with the margins for all 16 pixels.
    SelectBlockAt(start);
    std::int32_t left = 0, right = 0;
    GetBlockIndent(block_, &left, &right, listDepth_);
    cFloatLayout& floats = engine_->Floats();
    std::int32_t fl = left, fr = right, distance = 1;
    *floatsFree = floats.GetFloatMargins(line, &fl, &fr, &distance);
    *entry = {};
    entry->leftIndent = fl;
    entry->rightIndent = fr;
    entry->blockLeft = left;
    entry->blockRight = right;
    const std::uint32_t total = engine_->Text().Length();
    std::uint32_t length = MeasureSpan(start, total, runs, entry, metrics);
    if (distance != 0 && distance < metrics->height) {
        // The line reaches down to a float that starts below its top.
        fl = left;
        fr = right;
        const std::int32_t reach = metrics->height;
        std::int32_t height = reach;
        *floatsFree = floats.GetFloatMargins(line, &fl, &fr, &height);
        *entry = {};
        entry->leftIndent = fl;
        entry->rightIndent = fr;
        entry->blockLeft = left;
        entry->blockRight = right;
        length = MeasureSpan(start, total, runs, entry, metrics);
        // Keeps the height of the first measurement, because the second one may come out
        // different. FloatMarginsStale needs this value to ask the floats the same question again;
        // 0 means the line was measured once.
        entry->reach = reach;
        maxReach_ = std::max(maxReach_, reach);
    }
    if ((entry->flags & kLineBreakMark) && length > 0) {
        const std::uint32_t end = start + length;
        const unsigned char mark = engine_->Text().ByteAt(end - 1);
        std::int32_t spacing = 0;
        if (mark == kMarkParagraph || end == blockEnd_)
            spacing = engine_->Tree().GetBlockSpacing(start, end, mark);
        std::int32_t clearance = 0;
        if (mark >= kMarkBreakClearLeft && mark <= kMarkBreakClearAll)
            clearance = floats.GetClearOffset(line, metrics->height + spacing, mark);
        // Spacing and clearance go into both fields, so that height - spacing remains the content
        // height, which FloatMarginsStale relies on. With content 16, spacing 8 and clearance 30
        // the line has height 54 and spacing 38, and 54 - 38 is 16 again.
        metrics->height += spacing + clearance;
        metrics->spacing = spacing + clearance;
    }
    ++laidOut_;
    return length;
}

// Fills entry and metrics for the line from start and returns its length in bytes, going no
// further than limit. The caller must have set the indents in entry, since the available width is
// what they leave of the wrap width.
std::uint32_t cLineTable::MeasureSpan(std::uint32_t start, std::uint32_t limit,
                                      cRunIterator& runs, cLineEntry* entry,
                                      cLineMetrics* metrics) {
    const cTextBuffer& text = engine_->Text();
    cMeasure m;
    m.text = text.BytesFrom(start);  // nothing before the line is read
    m.lineStart = start;
    const std::int32_t savedLeft = entry->leftIndent, savedRight = entry->rightIndent;
    if (block_.kind == kBlockPreformatted) {
        m.available = 32767.0f;
        m.flags |= kLineUnwrapped;
    } else {
        const std::int64_t w = static_cast<std::int64_t>(wrapWidth_) - entry->leftIndent -
                               entry->rightIndent;
        // Indents can use up the whole width: 100 less 60 and 50 is -10. The line then gets 12
        // pixels to measure against instead of a width that is zero or negative.
        m.available = w <= 0 ? 12.0f : static_cast<float>(w);
    }
    available_ = m.available;
    m.remaining = m.available;
    SeekMarks(start);
    runs.Seek(start);
    std::uint32_t position = start;
    // The line goes on while this is 2. Any other value ends it after the bytes the piece has
    // taken.
    int code = 2;
    const cDrawContext context{block_.kind, engineFlags_};
    while (!runs.Done() && position < limit) {
        cRunObject* object = runs.Object();
        const std::uint32_t runEnd = runs.Offset() + runs.Length();
        if (object->IsStyle()) {
            if (object != selectedStyle_) {
                styleReady_ = static_cast<cTextStyle*>(object)->SelectAndMeasure(
                    &context, styleReady_, &styleHeight_, &styleAscent_);
                selectedStyle_ = object;
            }
        } else {
            styleReady_ = false;
            selectedStyle_ = nullptr;
        }
        const std::uint32_t segment = std::min(limit, runEnd) - position;
        const std::int64_t n = MeasureSegment(object, m, position, segment, &code);
        if (n < 0) {
            // The break lies before this piece: measure the line again up
            // to it.
            if (m.breakAt > start && m.breakAt < limit) {
                // AdjustLinePosition may have moved the indents, and the repeat must start from
                // those the caller gave. The new limit breakAt is below the present one, so each
                // repeat covers a shorter stretch and the recursion ends.
                entry->leftIndent = savedLeft;
                entry->rightIndent = savedRight;
                return MeasureSpan(start, m.breakAt, runs, entry, metrics);
            }
            break;
        }
        // Reached, for example, when a segment was cut short with code still 2: the same run is
        // tried again, and if no width is left it takes nothing.
        if (n == 0) break;
        position += static_cast<std::uint32_t>(n);
        if ((m.flags & kLineBlockStart) && object->IsElement()) {
            // A preformatted line is measured against 32767, which is not a real width, so there
            // the element is placed within the wrap width.
            const std::int32_t width =
                m.available >= 32767.0f ? wrapWidth_ : static_cast<std::int32_t>(m.available);
            static_cast<cEmbeddedElement*>(object)->AdjustLinePosition(
                width, block_, &entry->leftIndent, &entry->rightIndent);
        }
        if (code != 2 || position >= limit) break;
        if (position >= runEnd) runs.Next();
    }
    if (m.height > 0) {
        *metrics = {m.height, 0, m.ascent};
    } else {
        // Control marks add no height, so a line holding just a paragraph mark gets here and takes
        // the default font's height.
        std::int32_t ascent = 0;
        const std::int32_t height = LineHeightForFont(block_.kind, &ascent);
        *metrics = {height, 0, ascent};
    }
    // Rounds to the nearest pixel: 120.4 gives 120 and 120.6 gives 121. It is computed before the
    // trailing blanks are added below, so these lengthen the line in bytes but not in width.
    entry->width = static_cast<std::int32_t>(m.available - m.remaining + 0.5f);
    // Blanks after the last piece, and a break mark after them, stay on the
    // line (never after a line that a break mark already ended).
    const bool endedByMark =
        position > start && (m.flags & kLineBreakMark) && IsBreakMark(m.text[position - 1]);
    if (!endedByMark && position < limit) {
        // A line that starts with an own-line element takes the blanks after it but not a break
        // mark; the mark is left to begin the next line. On other lines a mark left over would
        // make an extra line of its own.
        const bool blockFirst = (m.flags & kLineBlockStart) != 0;
        if (IsBreakMark(m.text[position])) {
            if (!blockFirst) {
                ++position;
                m.flags |= kLineBreakMark;
            }
        } else if (m.text[position] == ' ') {
            while (position < limit && m.text[position] == ' ')
                ++position;
            if (position < limit && IsBreakMark(m.text[position]) && !blockFirst) {
                ++position;
                m.flags |= kLineBreakMark;
            }
        }
    }
    entry->end = position;
    entry->flags = m.flags;
    return position - start;
}

// Returns how many bytes of the segment go on the line, or -1 with m.breakAt set when the break
// lies before the piece. Text between marks goes to FitObject, while tabs, break marks and other
// control bytes are handled here one byte at a time.
std::int64_t cLineTable::MeasureSegment(cRunObject* object, cMeasure& m, std::uint32_t position,
                                        std::uint32_t count, int* code) {
    *code = 2;
    // A floating element takes up no room in the line, so its bytes are passed over whole and the
    // line goes on.
    if (const cEmbeddedElement* element = AsElement(object); element && element->IsFloating())
        return count;
    const std::uint32_t total = engine_->Text().Length();
    std::uint32_t left = count;
    while (left > 0) {
        const std::uint32_t p = position + (count - left);
        // The next mark; a full table is scanned again from where it stopped,
        // so that a line with many control bytes is not cut at the 32nd.
        while (marks_.current >= marks_.count && scanLimit_ < total) {
            scanFrom_ = scanLimit_;
            scanLimit_ = marks_.Scan(engine_->Text(), scanLimit_, total);
        }
        const std::uint32_t next = marks_.CurrentOffset();
        if (next == p) {
            const unsigned char mark = marks_.CurrentMark();
            if (mark == '\t') {
                if (m.remaining <= 0.0f) {
                    *code = 0;
                    break;
                }
                const float x = m.available - m.remaining;
                const std::int32_t tab = GetTabWidth();
                // Tab stops are multiples of the tab width from the start of the measured width.
                // With stops of 32 and x at 50.3, q is 1 and the advance is 64 - 50.3 = 13.7.
                // Standing exactly on 64, q is 2 and the tab goes on to 96, so a tab always moves.
                const auto q = static_cast<std::int64_t>(x + 0.5f) / tab;
                const float advance = static_cast<float>((q + 1) * tab) - x;
                // A tab that does not fit goes to the next line. At the start of a line it is
                // taken anyway, since the next line would offer no more room and the layout would
                // not get past it.
                if (m.remaining - advance < 0.0f && p != m.lineStart) {
                    *code = 0;
                    break;
                }
                m.remaining -= advance;
            }
            marks_.Next();
            // The mark belongs to this line, and a break mark is the last byte of the line it
            // ends. Marks other than tabs take no width.
            --left;
            if (IsBreakMark(mark)) {
                m.flags |= kLineBreakMark;
                *code = 0;
                break;
            }
            continue;
        }
        if (m.remaining < 0.0f) break;
        const std::uint32_t piece = next < p + left ? next - p : left;
        const std::int32_t taken = FitObject(object, m, p, piece, code);
        if (taken < 0) {
            // A negative result counts back from the piece: -5 at offset 120 puts the break at
            // 115.
            m.breakAt = static_cast<std::uint32_t>(static_cast<std::int64_t>(p) + taken);
            return -1;
        }
        if (taken > 0) {
            if (object->IsElement()) {
                static_cast<cEmbeddedElement*>(object)->GetAscentDescent(&m.height, &m.ascent);
            } else {
                m.height = std::max(m.height, styleHeight_);
                m.ascent = std::max(m.ascent, styleAscent_);
                m.descent = std::max(m.descent, styleHeight_ - styleAscent_);
            }
            // The tallest piece alone is not enough when baselines differ. A piece of height 15
            // with ascent 12 beside one of height 16 with ascent 10 has a largest descent of 6, so
            // the line needs 12 + 6 = 18.
            m.height = std::max(m.height, m.ascent + m.descent);
        }
        // left is unsigned; without the limit a result larger than the piece would wrap it round
        // to a huge count.
        left -= static_cast<std::uint32_t>(std::min<std::int32_t>(taken, static_cast<std::int32_t>(left)));
        if (*code != 2) break;
    }
    return count - left;
}

std::int32_t cLineTable::FitObject(cRunObject* object, cMeasure& m, std::uint32_t position,
                                   std::uint32_t count, int* code) {
    const unsigned char* bytes = m.text + position;
    std::int32_t prefix = 0;
    bool atLineStart = position == m.lineStart;
    if (object->IsStyle() && position != m.lineStart) {
        // The style may find its break in the part of its run already on
        // the line.
        std::uint32_t runStart = 0, runLength = 0;
        engine_->Runs().RunBoundsAt(position, false, &runStart, &runLength);
        // With a run starting at 100, a line at 110, position 125 and count 20, the style is
        // handed 35 bytes from 110, of which the first 15 are already on the line. A negative
        // result can then point back into those 15.
        const std::uint32_t from = std::max(runStart, m.lineStart);
        prefix = static_cast<std::int32_t>(position - from);
        atLineStart = runStart <= m.lineStart;
        bytes = m.text + from;
    } else if (const cEmbeddedElement* element = AsElement(object);
               element && (element->GetFlags() & kRunOwnLine) && !element->IsHidden()) {
        m.flags |= kLineBlockElement;
        // An own-line element that is not first takes no bytes and ends the line before it, so
        // that the next line starts with it. When it is first, the code is set to 0 whatever
        // BreakLine returns, and nothing follows it on its line.
        if (position != m.lineStart) {
            *code = 1;
            return 0;
        }
        m.flags |= kLineBlockStart;
        std::int32_t taken = 0;
        object->BreakLine(bytes, static_cast<std::int32_t>(count), 0, &m.remaining, true, &taken);
        *code = 0;
        return taken;
    }
    std::int32_t taken = 0;
    *code = object->BreakLine(bytes, prefix + static_cast<std::int32_t>(count), prefix,
                              &m.remaining, atLineStart, &taken);
    return taken;
}

void cLineTable::NoteWidth(const cLineEntry& entry) {
    const std::int32_t w = entry.width + entry.leftIndent + entry.rightIndent;
    // While the widest line is unknown nothing is noted; comparing with -1 would make this line
    // the widest without a look at the others.
    if (widest_ >= 0 && w > widest_) widest_ = w;
}

// A line number out of range, such as -1, appends. The entry and its metrics go in together: if
// the metrics find no room the entry is taken out again, which keeps both tables at the same
// count.
ResultCode cLineTable::InsertLine(std::int32_t line, const cLineEntry& entry,
                                  const cLineMetrics& metrics) {
    if (line < 0 || line > Count()) line = Count();
    if (!Insert(line, &entry, 1)) return kMemFullErr;
    if (metrics_->InsertLine(line, metrics) != kNoErr) {
        RemoveElements(line, 1);
        return kMemFullErr;
    }
    NoteWidth(entry);
    return kNoErr;
}

// Returns the old end of the last line this one covers, which RecalcRange compares with the new
// end. If the following lines ended at 55 and 70 and the new end is 60, the line ending at 55 is
// deleted and 55 is returned. beforeBlock depends on the next line, so it is kept for
// UpdateBlockMarks to set.
std::uint32_t cLineTable::ReplaceLine(std::int32_t line, const cLineEntry& entry,
                                      const cLineMetrics& metrics) {
    cLineEntry& old = EntryAt(line);
    const std::int32_t oldWidth = old.width + old.leftIndent + old.rightIndent;
    const std::int32_t newWidth = entry.width + entry.leftIndent + entry.rightIndent;
    if (widest_ >= 0) {
        if (newWidth > widest_)
            widest_ = newWidth;
        else if (oldWidth == widest_ && newWidth < oldWidth)
            widest_ = -1;
    }
    std::uint32_t oldEnd = old.end;
    const std::uint8_t beforeBlock = old.beforeBlock;
    old = entry;
    old.beforeBlock = beforeBlock;
    // A height that finds no room keeps the old one until the next layout.
    static_cast<void>(metrics_->SetLineMetrics(line, metrics));
    if (entry.end != oldEnd) {
        std::int32_t n = 0;
        while (line + 1 + n < Count() && EntryEnd(line + 1 + n) <= entry.end)
            ++n;
        if (n > 0) {
            oldEnd = EntryEnd(line + n);
            DeleteLines(line + 1, n);
        }
    }
    return oldEnd;
}

// Removes lines, not text: the bytes of the deleted lines fall to the line that follows them. The
// widths are checked first, because the entries are gone after the removal.
void cLineTable::DeleteLines(std::int32_t line, std::int32_t count) {
    if (line < 0 || count <= 0 || line >= Count()) return;
    count = std::min(count, Count() - line);
    if (widest_ >= 0) {
        for (std::int32_t i = line; i < line + count; ++i) {
            const cLineEntry& e = Stored(i);
            if (e.width + e.leftIndent + e.rightIndent == widest_) {
                widest_ = -1;
                break;
            }
        }
    }
    RemoveElements(line, count);
    metrics_->DeleteLines(line, count);
}

// Repeats the float queries of LayoutLine from the stored block indents and heights, without
// measuring any text. A line is also stale when it would now need a second measurement and had
// none, or the other way round.
bool cLineTable::FloatMarginsStale(std::int32_t line) const {
    if (!engine_ || line < 0 || line >= Count()) return false;
    const cFloatLayout& floats = engine_->Floats();
    const cLineEntry& e = Line(line);
    std::int32_t left = e.blockLeft, right = e.blockRight, distance = 1;
    floats.GetFloatMargins(line, &left, &right, &distance);
    if (EntryLength(line) > 0) {
        // The same two measurements as the layout made: the content height
        // is the first one's when the line was measured again.
        cLineMetrics metrics;
        metrics_->GetLineMetrics(line, &metrics);
        const std::int32_t measured = e.reach ? e.reach : metrics.height - metrics.spacing;
        const bool again = distance != 0 && distance < measured;
        if (again != (e.reach != 0)) return true;
        if (again) {
            left = e.blockLeft;
            right = e.blockRight;
            std::int32_t height = measured;
            floats.GetFloatMargins(line, &left, &right, &height);
        }
    }
    return left != e.leftIndent || right != e.rightIndent;
}

// Text ending in a break mark needs a line after it: a text of three bytes with a mark as its last
// gets a line ending at 3 and an empty one at 3. Nothing is added after a line without a mark or
// after an existing empty line. True only if a line was inserted.
bool cLineTable::AddFinalEmptyLine() {
    const std::int32_t n = Count();
    if (n > 0) {
        if (EntryLength(n - 1) == 0 || !(Stored(n - 1).flags & kLineBreakMark)) return false;
    }
    const std::uint32_t total = engine_ ? engine_->Text().Length() : 0;
    if (engine_) SelectBlockAt(total);
    cLineEntry entry;
    entry.end = total;
    GetBlockIndent(block_, &entry.leftIndent, &entry.rightIndent, listDepth_);
    entry.blockLeft = entry.leftIndent;
    entry.blockRight = entry.rightIndent;
    if (engine_) {
        std::int32_t height = 1;
        engine_->Floats().GetFloatMargins(n, &entry.leftIndent, &entry.rightIndent, &height);
    }
    cLineMetrics metrics;
    const cDrawContext context{block_.kind, engineFlags_};
    const cTextStyle* style = engine_ ? engine_->Runs().StyleAt(total, true) : nullptr;
    if (style)
        metrics.height = style->GetMetrics(&context, &metrics.ascent);
    else
        metrics.height = LineHeightForFont(block_.kind, &metrics.ascent);
    return InsertLine(-1, entry, metrics) == kNoErr;
}

// A line's beforeBlock tells whether the line below starts with an own-line element, so after a
// change the line above the changed ones must be in the range. Both ends are clamped, and callers
// may pass -1 or Count().
void cLineTable::UpdateBlockMarks(std::int32_t first, std::int32_t last) {
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    for (std::int32_t i = first; i <= last; ++i)
        EntryAt(i).beforeBlock =
            (i + 1 < Count() && (Line(i + 1).flags & kLineBlockStart)) ? 1 : 0;
}

ResultCode cLineTable::RecalcAll() {
    if (!engine_) return kNoErr;
    if (!noWrap_) metrics_->GetLimits(nullptr, &wrapWidth_);
    ResetLayoutState();
    // Each table is emptied by its own count, so this also works when the metrics table has just
    // been exchanged and the two counts differ.
    metrics_->DeleteLines(0, metrics_->LineCount());
    RemoveElements(0, Count());
    // 0 rather than -1: the table is empty, and InsertLine raises the value as lines arrive, which
    // spares a later scan.
    widest_ = 0;
    maxReach_ = 0;
    cMeasureSection section(engine_);
    const std::uint32_t total = engine_->Text().Length();
    cRunIterator runs(engine_->Runs(), 0, cRunIterator::kRuns);
    std::uint32_t position = 0;
    while (position < total) {
        cLineEntry entry;
        cLineMetrics metrics;
        bool floatsFree = true;
        std::uint32_t length = LayoutLine(Count(), position, runs, &entry, &metrics, &floatsFree);
        if (length == 0) {
            // Never stall: a line takes at least one byte.
            length = 1;
            entry.end = position + 1;
        }
        if (InsertLine(-1, entry, metrics) != kNoErr) {
            // The last line that found room takes the rest of the text, so that the lines still
            // cover it up to its end.
            if (Count() > 0) SetEntry(Count() - 1, total);
            UpdateBlockMarks(0, Count() - 1);
            return kMemFullErr;
        }
        position += length;
    }
    AddFinalEmptyLine();
    UpdateBlockMarks(0, Count() - 1);
    return kNoErr;
}

// Lays out again from the line holding start, or from one or two lines above it, until the lines
// fall back into step with the old ones. The stored ends must already be in the new text's
// offsets. While suspended it lays out nothing beyond giving an empty table its one line, and
// reports 0 and 0.
ResultCode cLineTable::RecalcRange(std::uint32_t start, std::uint32_t end,
                                   std::int32_t* firstLine, std::int32_t* lastLine) {
    std::int32_t dummyFirst = 0, dummyLast = 0;
    if (!firstLine) firstLine = &dummyFirst;
    if (!lastLine) lastLine = &dummyLast;
    if (!engine_ || suspension_ < 0) {
        if (engine_ && Count() == 0) {
            cMeasureSection section(engine_);
            ResetLayoutState();
            AddFinalEmptyLine();
        }
        *firstLine = *lastLine = 0;
        return kNoErr;
    }
    ResetLayoutState();
    const std::uint32_t total = engine_->Text().Length();
    start = std::min(start, total);
    end = std::min(std::max(end, start), total);
    if (Count() == 0 || (start == 0 && end >= total)) {
        const ResultCode r = RecalcAll();
        *firstLine = 0;
        *lastLine = Count() - 1;
        return r;
    }
    if (!noWrap_) metrics_->GetLimits(nullptr, &wrapWidth_);
    cMeasureSection section(engine_);
    std::int32_t line = LineOfOffset(start);
    std::int32_t candidate = -1;
    if (line > 0) {
        --line;
        // An edit can pull words up into the previous line.
        if (!(start == end && EntryEnd(line) < start)) candidate = line;
        // The spacing below a paragraph depends on whether the one after it
        // is a lone mark and the last: past such a line the one before it
        // can change too.
        if (line > 0 && EntryLength(line) == 1) {
            --line;
            candidate = line;
        }
    }
    // An empty range must still cover the byte at start. With start and end both 50, a line ending
    // at 50 would satisfy the stop test; with end at 51 the line after it is laid out too.
    if (start == end && end != total) ++end;
    std::int32_t first = -1;
    const std::int32_t firstLaid = line;
    std::int32_t lastLaid = line;
    std::uint32_t lineStart = EntryStart(line);
    std::uint32_t previousOldEnd = lineStart;
    cRunIterator runs(engine_->Runs(), lineStart, cRunIterator::kRuns);
    ResultCode result = kNoErr;
    for (;;) {
        cLineEntry entry;
        cLineMetrics metrics;
        bool floatsFree = true;
        std::uint32_t length = LayoutLine(line, lineStart, runs, &entry, &metrics, &floatsFree);
        if (length == 0 && lineStart < total) {
            length = 1;
            entry.end = lineStart + 1;
        }
        const std::uint32_t newEnd = lineStart + length;
        const bool isCandidate = line == candidate;
        bool inserted = false;
        std::uint32_t oldEnd = 0;
        // A new line ending within text that the last replaced line used to cover has no old line
        // to replace. If the old ends were 80 and 100 and the new ones are 50, 75 and 98, the
        // first replaces the line to 80, the second is inserted, and the third replaces the line
        // to 100.
        if (length > 0 && (line >= Count() || newEnd <= previousOldEnd)) {
            // The text now needs one more line here.
            if (InsertLine(line, entry, metrics) != kNoErr) {
                SetEntry(Count() - 1, total);
                result = kMemFullErr;
                break;
            }
            inserted = true;
            first = first < 0 ? line : std::min(first, line);
        } else if (line >= Count()) {
            break;
        } else {
            oldEnd = EntryEnd(line);
            cLineMetrics oldMetrics;
            metrics_->GetLineMetrics(line, &oldMetrics);
            const cLineEntry& old = Line(line);
            // The candidate is laid out just in case. If nothing about it changed it is left alone
            // and the reported range begins at the line after it.
            const bool confirmed = isCandidate && oldEnd == newEnd && oldMetrics == metrics &&
                                   old.width == entry.width &&
                                   old.leftIndent == entry.leftIndent &&
                                   old.rightIndent == entry.rightIndent && old.flags == entry.flags &&
                                   old.reach == entry.reach && old.blockLeft == entry.blockLeft &&
                                   old.blockRight == entry.blockRight;
            if (!confirmed) oldEnd = ReplaceLine(line, entry, metrics);
            const std::int32_t changed = confirmed ? line + 1 : line;
            first = first < 0 ? changed : std::min(first, changed);
            previousOldEnd = oldEnd;
        }
        lastLaid = line;
        ++line;
        lineStart = newEnd;
        if (newEnd >= total) {
            // Whatever follows a line that reaches the text end is stale.
            if (line < Count()) DeleteLines(line, Count() - line);
            break;
        }
        // From here the old lines would start where they did before, so the rest can stay. An
        // unchanged candidate must not stop the loop, since it lies before the edit, and neither
        // may a line whose float query did not return true.
        if (floatsFree && !isCandidate && !inserted && newEnd == oldEnd && newEnd >= end) break;
    }
    UpdateBlockMarks(firstLaid - 1, lastLaid + 1);
    const bool added = AddFinalEmptyLine();
    if (added) UpdateBlockMarks(Count() - 2, Count() - 1);
    // The final empty line is not laid out in the loop, so the reported range is extended to take
    // it in.
    if ((added || end == total) && lastLaid + 1 < Count()) ++lastLaid;
    if (first < 0) first = lastLaid;
    *firstLine = first;
    *lastLine = std::max(first, lastLaid);
    return result;
}

// Called after the text has changed, while the stored line ends still have the old offsets. It
// first brings these to the new offsets and then lays out the edited range.
ResultCode cLineTable::RecalcAfterEdit(std::uint32_t start, std::uint32_t oldLength,
                                       std::uint32_t newLength, std::int32_t* firstLine,
                                       std::int32_t* lastLine) {
    std::int32_t dummyFirst = 0, dummyLast = 0;
    if (!firstLine) firstLine = &dummyFirst;
    if (!lastLine) lastLine = &dummyLast;
    if (!engine_) {
        *firstLine = *lastLine = 0;
        return kNoErr;
    }
    const std::uint32_t total = engine_->Text().Length();
    if (Count() == 0) return RecalcRange(0, total, firstLine, lastLine);
    // The break the final empty line followed may be gone.
    if (oldLength != 0 && start + newLength == total && Count() > 1 &&
        EntryLength(Count() - 1) == 0)
        DeleteLines(Count() - 1, 1);
    const std::int64_t delta = static_cast<std::int64_t>(newLength) - oldLength;
    std::int32_t began = LineOfOffset(start);
    if (delta > 0) {
        ShiftFrom(began, static_cast<std::int32_t>(delta));
    } else {
        // An old offset, so its line has to be looked up before the ends move. With ends 10, 20,
        // 30 and 40 and the bytes 12 to 25 deleted, the line ending at 20 goes, and the others
        // become 10, 17 and 27.
        const std::uint32_t oldEnd = start + oldLength;
        std::int32_t holdingEnd = LineOfOffset(oldEnd);
        if (holdingEnd > began) {
            // The lines from the one the range begins in up to the one
            // holding its end become one, so that the line before it is
            // the one laid out first (words may move up into it).
            DeleteLines(began, holdingEnd - began);
            holdingEnd = began;
        }
        if (delta != 0) ShiftFrom(holdingEnd, static_cast<std::int32_t>(delta));
        // Every line still ends inside the text.
        for (std::int32_t i = Count() - 1; i >= 0 && EntryEnd(i) > total; --i)
            SetEntry(i, total);
    }
    if (suspension_ < 0) {
        *firstLine = *lastLine = 0;
        return kNoErr;
    }
    const ResultCode r = RecalcRange(start, start + newLength, firstLine, lastLine);
    if (delta <= 0) {
        // Lines merged above may have vanished without RecalcRange noticing a change so early, so
        // the reported range starts no later than the line the edit began in.
        began = std::min(began, Count() - 1);
        *firstLine = std::min(*firstLine, began);
    }
    return r;
}

// On failure, why is pointed at a string literal that the caller must not free; on success it is
// left untouched. An empty line is accepted only as the last one after a break mark, or as the
// single line of an empty text.
bool cLineTable::CheckInvariants(const char** why) const {
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    const std::uint32_t total = engine_ ? engine_->Text().Length() : 0;
    const std::int32_t n = Count();
    if (n == 0) return fail("no lines");
    if (EntryEnd(n - 1) != total) return fail("the last line does not end at the text length");
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t s = EntryStart(i);
        const std::uint32_t e = EntryEnd(i);
        if (e < s) return fail("line ends descend");
        if (e == s) {
            const bool finalAfterBreak =
                i == n - 1 && i > 0 && (Stored(i - 1).flags & kLineBreakMark) != 0;
            const bool emptyText = n == 1 && total == 0;
            if (!finalAfterBreak && !emptyText) return fail("an empty line inside the text");
        }
    }
    if (metrics_->LineCount() != n) return fail("line count differs from the metrics");
    if (!metrics_->CheckInvariants()) return fail("metrics table invariants");
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        cLineMetrics m;
        metrics_->GetLineMetrics(i, &m);
        sum += m.height;
    }
    if (sum != metrics_->TotalHeight()) return fail("total height is not the sum of the lines");
    return true;
}

// The spans must be in ascending order, with offsets in the text as it was before any of them. The
// order of work matters: merge lines by the old offsets, move the line ends, then lay out each
// span.
ResultCode cLineTable::RecalcAfterSpans(const cSpanEdit* edits, std::int32_t count, std::int32_t* firstLine,
                                        std::int32_t* lastLine) {
    std::int32_t dummyFirst = 0, dummyLast = 0;
    if (!firstLine) firstLine = &dummyFirst;
    if (!lastLine) lastLine = &dummyLast;
    *firstLine = *lastLine = 0;
    if (!engine_ || count <= 0) return kNoErr;
    if (Count() == 0) return RecalcRange(0, engine_->Text().Length(), firstLine, lastLine);
    std::int64_t total = engine_->Text().Length();
    // Taking the growth back off gives the old text length, which the old offsets of the last span
    // can be compared with: 105 now, after growths of 3 and -8, was 110.
    for (std::int32_t n = 0; n < count; ++n) total -= edits[n].Delta();
    // The break the final empty line followed may be gone.
    const cSpanEdit& final = edits[count - 1];
    if (final.oldLength != 0 && final.offset + final.oldLength == total && Count() > 1 &&
        EntryLength(Count() - 1) == 0)
        DeleteLines(Count() - 1, 1);
    // A span that does not grow makes one line of those from the one it
    // begins in up to the one holding its end, as a single edit does; from
    // the back, so that the earlier spans' lines keep their numbers.
    for (std::int32_t n = count; n-- > 0;) {
        const cSpanEdit& edit = edits[n];
        if (edit.Delta() > 0) continue;
        const std::int32_t began = LineOfOffset(edit.offset);
        const std::int32_t holdingEnd = LineOfOffset(edit.offset + edit.oldLength);
        if (holdingEnd > began) DeleteLines(began, holdingEnd - began);
    }
    // Every line end moves by the growth of the spans that begin before it.
    std::int32_t next = 0;
    // With spans at 5 growing by 3 and at 25 shrinking by 2, the ends 10, 20 and 30 become 13, 23
    // and 31.
    std::int64_t growth = 0;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const std::uint32_t end = EntryEnd(i);
        while (next < count && edits[next].offset < end) growth += edits[next++].Delta();
        if (growth != 0) SetEntry(i, static_cast<std::uint32_t>(end + growth));
    }
    if (suspension_ < 0) return kNoErr;
    std::int32_t first = -1, last = 0;
    ResultCode result = kNoErr;
    growth = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        const cSpanEdit& edit = edits[n];
        // Turns the old offset into a new one by adding the growth of the spans before it: in that
        // example 25 becomes 28.
        const auto start = static_cast<std::uint32_t>(edit.offset + growth);
        growth += edit.Delta();
        std::int32_t f = 0, l = 0;
        const std::int32_t began = LineOfOffset(start);
        const ResultCode r = RecalcRange(start, start + edit.length, &f, &l);
        // The first failure is the one returned, but the remaining spans are still laid out.
        if (r != kNoErr && result == kNoErr) result = r;
        if (edit.Delta() <= 0) f = std::min(f, std::min(began, Count() - 1));
        first = first < 0 ? f : std::min(first, f);
        last = std::max(last, l);
    }
    *firstLine = std::max(first, 0);
    *lastLine = last;
    return result;
}
