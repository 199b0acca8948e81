/*
 * Splits one line into pieces, measures them, and from that prepared state draws the line and
 * converts between text offsets and x positions. PrepareLine fills the shared members (pieces,
 * block, start x, widths); DrawLine, OffsetToX, XToOffset and GetExtent call it first with force
 * set, since they need a width for each piece. Asking again for the same line costs little,
 * because the state is kept, so an edit has to invalidate it. Positions are relative to the line's
 * left edge, and DrawLine alone adds the rectangle's left.
 */
#include "engine/line_formatter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "engine/run_table.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"

namespace {

// A line that holds a run of this kind keeps its left indent: PrepareLine does not shift it for
// the paragraph's alignment.
constexpr FourCC kRuleKind = MakeFourCC("rule");

bool IsBreakMark(unsigned char b) {
    return IsTextMark(b);
}

// Appends to a length-prefixed string: out[0] must already hold a valid length. Text beyond 255
// characters is cut off, so the length byte cannot wrap.
void Append(Str255 out, const char* text) {
    const std::size_t n = std::strlen(text);
    const std::size_t room = 255 - out[0];
    const std::size_t take = std::min(n, room);
    std::memcpy(out + 1 + out[0], text, take);
    out[0] = static_cast<unsigned char>(out[0] + take);
}

// The advance of a tab from x to the next stop, as the line breaker
// measures it.
float TabAdvance(float x) {
    const std::int32_t tab = GetTabWidth();
    // x is rounded to a whole pixel before the division, and the stop is always a later one. With
    // a tab width of 40, x = 85.3 gives q = 2 and an advance of 120 - 85.3 = 34.7; x = 80 sits on
    // a stop and advances a full 40.
    const auto q = static_cast<std::int64_t>(x + 0.5f) / tab;
    return static_cast<float>((q + 1) * tab) - x;
}

} // namespace

// Type 2 gives decimal digits, 3 and 4 lower and upper case letters, and all other types roman
// numerals, in capitals for type 6. A full stop ends each of them.
void FormatListNumber(std::int32_t number, std::uint8_t listType, Str255 out) {
    out[0] = 0;
    if (listType == 2) {
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, number);
        *r.ptr = 0;
        Append(out, digits);
    } else if (listType == 3 || listType == 4) {
        // Letters start again after 26: 27 gives "a" like 1, not "aa". Numbers below 1 are shown
        // as 1.
        const std::int32_t n = number > 0 ? number : 1;
        char letter[2] = {static_cast<char>((listType == 4 ? 'A' : 'a') + (n - 1) % 26), 0};
        Append(out, letter);
    } else {
        static const char* const kHundreds[] = {"",  "c",  "cc",  "ccc",  "cd",
                                                "d", "dc", "dcc", "dccc", "cm"};
        static const char* const kTens[] = {"",  "x",  "xx",  "xxx",  "xl",
                                            "l", "lx", "lxx", "lxxx", "xc"};
        static const char* const kUnits[] = {"",  "i",  "ii",  "iii",  "iv",
                                             "v", "vi", "vii", "viii", "ix"};
        // Zero and negative numbers have no roman digits and come out as a lone ".". The thousands
        // stop at 240 characters, which leaves room for the longest remainder (12 letters) and the
        // full stop.
        std::int32_t n = std::max(number, 0);
        // One "m" per thousand, as far as the string holds.
        for (std::int32_t k = n / 1000; k > 0 && out[0] < 240; --k)
            Append(out, "m");
        n %= 1000;
        // One table lookup per decimal digit: 1994 has given one "m" above, and its rest 994 gives
        // "cm", "xc" and "iv", so "mcmxciv".
        Append(out, kHundreds[n / 100]);
        Append(out, kTens[(n / 10) % 10]);
        Append(out, kUnits[n % 10]);
        if (listType == 6)
            for (int i = 1; i <= out[0]; ++i)
                out[i] = static_cast<unsigned char>(out[i] - 'a' + 'A');
    }
    Append(out, ".");
}

cLineFormatter::cLineFormatter(cFlowEngine* engine)
    : engine_(engine), pieces_(sizeof(cLinePiece), 16) {
    InitBlockEntry(&block_, kBlockNormal);
}

// Carries the prepared line's block kind and the engine's flags, so the result is right only after
// PrepareLine. Region and draw flags are left for DrawLine to fill in.
cDrawContext cLineFormatter::Context() const {
    cDrawContext context;
    context.blockKind = block_.kind;
    context.options = engine_->Flags();
    return context;
}

// Without force the line table's width is enough and the pieces may stay unmeasured; with force
// each piece gets its width. Both ways set the start x, the block and the pieces.
void cLineFormatter::PrepareLine(std::int32_t line, bool force) {
    cLineTable& lines = engine_->Lines();
    std::uint32_t length = 0;
    const std::uint32_t start = lines.GetLineBounds(line, &length);
    // prepared_ tells whether the pieces were measured, so a line prepared without force is done
    // again once a caller forces it. preparedStart_ is 64 bits wide so that -1, the invalid value,
    // equals no text offset.
    if (static_cast<std::int64_t>(start) == preparedStart_ && line == preparedLine_ &&
        static_cast<std::int32_t>(length) == length_ && (prepared_ || !force))
        return;
    const cLineEntry* entry = line >= 0 && line < lines.LineCount() ? &lines.Line(line) : nullptr;
    totalWidth_ = entry ? static_cast<float>(entry->width) : 0.0f;
    xOffset_ = entry ? static_cast<float>(entry->leftIndent) : 0.0f;
    cMeasureSection section(engine_);
    preparedStart_ = start;
    preparedLine_ = line;
    length_ = static_cast<std::int32_t>(length);
    trimmed_ = length_;
    hasRule_ = false;
    cBlockPath path;
    InitBlockPath(&path);
    // When no block is found the line is treated as a normal paragraph that does not start here,
    // which also keeps a list marker from being drawn.
    if (!engine_->Tree().FindBlock(start, false, &block_, &path, &blockStart_)) {
        InitBlockEntry(&block_, kBlockNormal);
        blockStart_ = false;
    }
    listDepth_ = path.depth;
    containerKind_ = path.containerKind;

    pieces_.Truncate(0);
    const cTextBuffer& text = engine_->Text();
    const std::uint32_t end = start + length;
    if (length > 0) {
        // The same scan as the line breaker's: a full mark table is scanned
        // again from where it stopped.
        cMarkTable marks;
        std::uint32_t scanned = marks.Scan(text, start, end);
        // The first run may begin before the line and the last may end after it, so both are cut
        // to the line. For "ab", a tab and "cd" in one run the loop makes three pieces, at offsets
        // 0, 2 and 3 with lengths 2, 1 and 2.
        for (cRunIterator runs(engine_->Runs(), start, cRunIterator::kRuns);
             !runs.Done() && runs.Offset() < end; runs.Next()) {
            cRunObject* object = runs.Object();
            if (object->GetKind() == kRuleKind) hasRule_ = true;
            std::uint32_t position = std::max(runs.Offset(), start);
            const std::uint32_t runEnd = std::min(runs.Offset() + runs.Length(), end);
            while (position < runEnd) {
                while (marks.current >= marks.count && scanned < end)
                    scanned = marks.Scan(text, scanned, end);
                const std::uint32_t next = marks.CurrentOffset();
                cLinePiece piece{object, static_cast<std::int32_t>(position - start), 1, 0.0f, 0};
                if (next == position) {
                    piece.mark = marks.CurrentMark();
                    // Break marks get a nominal 10 pixels. GetTotalWidth does not add them to its
                    // sum, but GetExtent adds the same 10 when a whole line is covered.
                    if (piece.mark == kMarkLineBreak ||
                        (piece.mark >= kMarkBreakClearLeft && piece.mark <= kMarkParagraph))
                        piece.width = 10.0f;
                    marks.Next();
                    ++position;
                } else {
                    const std::uint32_t stop = std::min(next, runEnd);
                    piece.length = static_cast<std::int32_t>(stop - position);
                    position = stop;
                }
                if (!pieces_.Insert(-1, &piece, 1)) return;
            }
        }
    }
    // Blanks at the end must go before measuring, or right-aligned text would stop short of the
    // right edge by their width.
    if (block_.alignment == 1) TrimTrailingBlanks();
    // Once blanks were trimmed the table's width is too large, so the line is measured even
    // without force.
    if (force || trimmed_ != length_) {
        totalWidth_ = GetTotalWidth();
        prepared_ = 1;
    } else {
        prepared_ = 0;
    }
    // With an extent of 500, a right indent of 20, a left indent of 30 and a width of 250, the
    // slack is 480 - 30 - 250 = 200. Alignment 1 then starts at 230, any other non-zero alignment
    // at 130 (centred). A line wider than its space keeps its indent.
    if (block_.alignment != 0 && !hasRule_ && entry) {
        std::int32_t extent = 0;
        lines.Metrics().GetLimits(nullptr, &extent);
        const float slack =
            static_cast<float>(extent - entry->rightIndent) - xOffset_ - totalWidth_;
        if (slack > 0.0f) xOffset_ += block_.alignment == 1 ? slack : slack / 2.0f;
    }
}

// Works backwards from the end of the line, dropping pieces that hold nothing but blanks, and
// stops at a mark or a run that is not a style. Blanks in front of a break mark therefore stay.
// length_ keeps the full length, and a line of blanks alone ends with no pieces and trimmed_ 0.
void cLineFormatter::TrimTrailingBlanks() {
    // The pieces lie at and after the line start: the text's gap may stay open.
    const unsigned char* bytes = engine_->Text().BytesFrom(preparedStart_) + preparedStart_;
    for (std::int32_t i = pieces_.Count() - 1; i >= 0; --i) {
        cLinePiece& p = PieceAt(i);
        if (!p.object->IsStyle() || p.mark != 0) break;
        while (p.length > 0 && bytes[p.offset + p.length - 1] == ' ') {
            --p.length;
            --trimmed_;
        }
        if (p.length > 0) break;
        pieces_.Remove(i, 1);
    }
    if (pieces_.Count() > 0) {
        cLinePiece& last = PieceAt(pieces_.Count() - 1);
        last.length = std::min(last.length, trimmed_ - last.offset);
    }
}

// Fills in the pieces' widths and returns their sum, without the 10 pixels of break marks. The
// pieces must be walked in order, as a tab's width depends on the sum before it.
float cLineFormatter::GetTotalWidth() {
    const std::int32_t n = pieces_.Count();
    if (n == 0) return 0.0f;
    cLineTable& lines = engine_->Lines();
    // An untrimmed line of one piece is as wide as the line table says, so the text need not be
    // measured again. A break mark keeps its own 10 pixels.
    if (n == 1 && trimmed_ == length_ && preparedLine_ < lines.LineCount()) {
        const float width = static_cast<float>(lines.Line(preparedLine_).width);
        cLinePiece& only = PieceAt(0);
        if (only.mark == 0 || only.mark == '\t') only.width = width;
        return width;
    }
    const unsigned char* bytes = engine_->Text().BytesFrom(preparedStart_) + preparedStart_;
    const cDrawContext context = Context();
    float sum = 0.0f;
    for (std::int32_t i = 0; i < n; ++i) {
        cLinePiece& p = PieceAt(i);
        if (p.mark == '\t') {
            p.width = TabAdvance(sum);
            sum += p.width;
        } else if (p.mark == 0) {
            const cEmbeddedElement* element =
                p.object->IsElement() ? static_cast<const cEmbeddedElement*>(p.object) : nullptr;
            // A floating element takes no room in the line. Its width of 0 also makes DrawLine
            // pass over it and XToOffset skip it.
            if (element && element->IsFloating()) {
                p.width = 0.0f;
                continue;
            }
            // The port has to carry this run's settings before measuring, since neighbouring
            // pieces can belong to different runs.
            p.object->SetupPort(&context, engine_->Flags(), false);
            p.object->MeasureWidth(&p.width, bytes + p.offset, p.length);
            sum += p.width;
        }
    }
    return sum;
}

// Draws from left to right at one baseline, rect.top + ascent. x is kept as a float and rounded
// anew for each piece, so rounding errors do not add up along the line.
void cLineFormatter::DrawLine(std::int32_t line, const cShortRect& rect, std::int32_t ascent,
                              RgnHandle region, std::uint32_t flags) {
    PrepareLine(line, true);
    cMeasureSection section(engine_);
    float x = rect.left + xOffset_;
    const std::int32_t baseline = rect.top + ascent;
    // Only the first line of a list item gets a marker; its continuation lines have blockStart_
    // false.
    if (block_.kind == kBlockListItem && blockStart_) DrawListBullet(x, baseline);
    cDrawContext context = Context();
    context.region = region;
    context.drawFlags = flags;
    const unsigned char* bytes = engine_->Text().BytesFrom(preparedStart_) + preparedStart_;
    for (std::int32_t i = 0; i < pieces_.Count(); ++i) {
        const cLinePiece& p = Piece(i);
        // Tabs and break marks draw nothing but still move x on by their width.
        if (p.mark == 0 && p.width != 0.0f) {
            if (p.object->IsElement()) {
                // Inline elements take their place on the line they are drawn on.
                auto* element = static_cast<cEmbeddedElement*>(p.object);
                element->PlaceAt(x, rect.top, rect.bottom - rect.top, ascent, nullptr);
            }
            p.object->SetupPort(&context, engine_->Flags(), true);
            if (gCurrentPort)
                gCurrentPort->MoveTo(static_cast<std::int16_t>(static_cast<std::int32_t>(x + 0.5f)),
                                     static_cast<std::int16_t>(baseline));
            p.object->Draw(bytes + p.offset, p.length, p.width, &context,
                           cShortPoint{rect.top, static_cast<std::int16_t>(x + 0.5f)},
                           static_cast<std::int16_t>(ascent));
        }
        x += p.width;
    }
}

// Draws on the current port and relies on the block that PrepareLine found. Types 2 to 6 are text
// and the higher ones shapes; type 1 has no marker.
void cLineFormatter::DrawListBullet(float x, std::int32_t baseline) {
    cPort* port = gCurrentPort;
    if (!port) return;
    std::uint8_t type = block_.listType;
    if (type == 1) return;
    // Type 0 leaves the choice to the list: decimal numbers in a numbered list, otherwise a filled
    // circle, an open circle and a filled square at depths 1, 2, and 3 or more.
    if (type == 0) {
        if (containerKind_ == kBlockNumberedList)
            type = 2;
        else
            type = listDepth_ <= 1 ? 7 : listDepth_ == 2 ? 8 : 9;
    }
    // Kept because selecting the font may change the foreground colour; it is set again before the
    // text is drawn and once more at the end.
    const cRgbColor color = port->GetForeColor();
    if (type >= 2 && type <= 6) {
        if (gFontSetTable)
            gFontSetTable->SelectFont(block_.kind, kDefaultFaceId, 0, 0, nullptr, false);
        port->SetForeColor(color);
        Str255 number;
        FormatListNumber(engine_->Tree().ListItemNumber(static_cast<std::uint32_t>(preparedStart_)),
                         type, number);
        // Right-aligned, so the full stops of "9." and "10." line up. With x = 40 and a width of
        // 14 the text starts at 21 and ends at 35.
        const std::int32_t width = port->TextWidth(number + 1, number[0]);
        port->MoveTo(static_cast<std::int16_t>(static_cast<std::int32_t>(x - (width + 5) + 0.5f)),
                     static_cast<std::int16_t>(baseline));
        port->DrawText(number + 1, number[0]);
    } else {
        // A box of 6 by 6 pixels standing on the baseline: x = 40 gives 29 to 35 horizontally.
        const auto right = static_cast<std::int16_t>(static_cast<std::int32_t>(x + 0.5f) - 5);
        const cShortRect box{static_cast<std::int16_t>(baseline - 6),
                             static_cast<std::int16_t>(right - 6),
                             static_cast<std::int16_t>(baseline), right};
        if (type == 7)
            port->PaintOval(box);
        else if (type == 8)
            port->FrameOval(box);
        else
            port->PaintRect(box);
    }
    port->SetForeColor(color);
}

// Returns the index of the piece that holds the offset and, in x, where that piece starts. At a
// border between two pieces side picks the earlier one: with pieces 0 to 4 and 5 to 7, offset 5
// finds the second piece, or the first when side is set.
std::int32_t cLineFormatter::OffsetToXInPiece(std::uint32_t offset, bool side, float* x) const {
    std::int64_t rel = static_cast<std::int64_t>(offset) - preparedStart_;
    if (side && rel != 0) --rel;
    // Offsets in the trimmed blanks or beyond the line count as the last character left, so they
    // end up in the last piece.
    rel = std::min<std::int64_t>(rel, trimmed_ - 1);
    float at = xOffset_;
    const std::int32_t n = pieces_.Count();
    for (std::int32_t i = 0; i < n; ++i) {
        const cLinePiece& p = Piece(i);
        if (rel < p.offset + p.length || i == n - 1) {
            *x = at;
            return i;
        }
        at += p.width;
    }
    *x = at;
    return n - 1;
}

std::int32_t cLineFormatter::OffsetToX(std::int32_t line, std::uint32_t offset, bool side) {
    PrepareLine(line, true);
    if (pieces_.Count() == 0) return static_cast<std::int32_t>(xOffset_ + 0.5f);
    float x = 0.0f;
    const std::int32_t i = OffsetToXInPiece(offset, side, &x);
    const cLinePiece& p = Piece(i);
    // Taken from the offset afresh, without the step back for side: in the case of offset 5 with
    // side set, inner is 5 in a piece of length 5, so x is that piece's right edge. Trimmed blanks
    // give the end of the visible text in the same way.
    const std::int64_t rel =
        std::min<std::int64_t>(static_cast<std::int64_t>(offset) - preparedStart_, length_);
    const std::int32_t inner = static_cast<std::int32_t>(std::max<std::int64_t>(rel - p.offset, 0));
    float part = p.width;
    if (inner == 0) {
        // Also the result for offsets before the line, whose inner was raised to 0.
        part = 0.0f;
    } else if (inner < p.length && p.mark == 0) {
        cMeasureSection section(engine_);
        const cDrawContext context = Context();
        p.object->SetupPort(&context, engine_->Flags(), false);
        p.object->XOfOffset(&part, engine_->Text().BytesFrom(preparedStart_) + preparedStart_ + p.offset, inner);
    }
    return static_cast<std::int32_t>(x + part + 0.5f);
}

// point.h counts from the line's left edge, and point.v is not used. Returns the run object hit,
// or null with an empty range at the line start when the line has no pieces. With clamp, points
// beside the text go to the line's start or end.
cRunObject* cLineFormatter::XToOffset(std::int32_t line, cShortPoint point, cTextRange* range,
                                      bool clamp) {
    PrepareLine(line, true);
    const auto start = static_cast<std::uint32_t>(preparedStart_);
    const std::int32_t n = pieces_.Count();
    if (n == 0) {
        range->Set(start, start, 0, 0);
        return nullptr;
    }
    float x = point.h;
    if (clamp) {
        if (x < xOffset_) {
            range->Set(start, start, 0, 0);
            return Piece(0).object;
        }
        if (x > xOffset_ + totalWidth_) {
            std::uint32_t at = start + static_cast<std::uint32_t>(trimmed_);
            const cLinePiece& last = Piece(n - 1);
            // The end of the line is in front of its break mark; behind the mark the position
            // would already belong to the next line.
            if (last.mark != 0 && IsBreakMark(last.mark) && at > start) --at;
            range->Set(at, at, 1, 1);
            return last.object;
        }
    }
    x = std::max(0.0f, static_cast<float>(static_cast<std::int32_t>(x - xOffset_)));
    std::int32_t i = 0;
    for (; i < n; ++i) {
        const cLinePiece& p = Piece(i);
        // Finds the piece under x, which becomes relative to that piece: widths 30, 0 and 40 with
        // x = 50 give 20 in the third. An x exactly on a border stays with the left piece.
        if (p.width == 0.0f) continue;
        if (x <= p.width) break;
        x -= p.width;
    }
    // Without clamp x can lie beyond the last piece; it is then taken as that piece's right edge.
    if (i >= n) {
        i = n - 1;
        x = Piece(i).width;
    }
    const cLinePiece& p = Piece(i);
    if (p.mark == 0) {
        cMeasureSection section(engine_);
        const cDrawContext context = Context();
        if (p.object->IsElement()) {
            static_cast<cEmbeddedElement*>(p.object)->PositionRangeAtX(p.length, x, range);
        } else {
            p.object->SetupPort(&context, engine_->Flags(), false);
            cTextPos position;
            p.object->PositionAtX(engine_->Text().BytesFrom(start) + start + p.offset, p.length, x,
                                  &position);
            range->SetPositions(position, position);
        }
    } else if (IsBreakMark(p.mark) || x < p.width / 2.0f) {
        range->Set(0, 0, 0, 0);
    } else {
        range->Set(1, 1, 1, 1);
    }
    // The ranges set above count from the piece, so the line start and the piece's offset are
    // added to both ends.
    const std::uint32_t base = start + static_cast<std::uint32_t>(p.offset);
    range->start.offset += base;
    range->end.offset += base;
    return p.object;
}

// Returns the width of the part of the range on this line and puts its left edge in left. The
// range may run either way, as a copy is put in order first, and may reach past the line; one that
// misses the line gives width 0.
std::int32_t cLineFormatter::GetExtent(std::int32_t line, const cTextRange& range,
                                       std::int32_t* left) {
    PrepareLine(line, true);
    cTextRange r = range;
    r.Order();
    const auto start = static_cast<std::uint32_t>(preparedStart_);
    const std::uint32_t end = start + static_cast<std::uint32_t>(length_);
    // A fully covered line needs no search by offset. Its break mark adds 10 pixels, so a covered
    // line that holds nothing else still has some width; a bare line end adds none.
    if (r.start.offset <= start && r.end.offset >= end) {
        *left = static_cast<std::int32_t>(xOffset_ + 0.5f);
        std::int32_t width = static_cast<std::int32_t>(totalWidth_ + 0.5f);
        if (pieces_.Count() > 0) {
            const cLinePiece& last = Piece(pieces_.Count() - 1);
            if (last.mark != 0 && IsBreakMark(last.mark) && last.mark != kMarkBareLineEnd)
                width += 10;
        }
        return width;
    }
    *left = OffsetToX(line, std::max(r.start.offset, start), false);
    // Both edges are rounded before the subtraction, so the parts of neighbouring ranges meet
    // without a gap: edges at 52 and 97 give left 52 and width 45.
    return OffsetToX(line, r.end.offset, false) - *left;
}
