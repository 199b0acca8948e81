/*
 * Keeps floating elements beside the text and the lines out of their way. A cached list of the
 * floats in text order drives the work. PlaceFloats puts each float at the height its line gives,
 * re-breaks the lines that its old and new rectangles touch, and repeats while lines with outdated
 * indents turn up. GetFloatMargins and GetClearOffset read the stored placements back as indents
 * and heights for the line breaker. Placements are kept in document coordinates; drawing and
 * hit-testing bring the port's region or point into that space before comparing.
 */
#include "engine/float_layout.h"

#include <algorithm>

#include "engine/embedded_element.h"
#include "engine/line_height_table.h"
#include "engine/line_table.h"
#include "engine/paragraph_tree.h"
#include "engine/run_table.h"

namespace {

// Rectangles that merely share an edge do not overlap, so a float ending at 60 and one starting at
// 60 can stand side by side.
bool Overlaps(const cLongRect& a, const cLongRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// The pointers are kept but not owned, so the four tables must outlive their use here. Until this
// is called runs_ is null, HasFloats answers false and the operations return early.
void cFloatLayout::Attach(cRunTable* runs, cLineTable* lines, cLineHeightTable* metrics,
                          cParagraphTree* tree) {
    runs_ = runs;
    lines_ = lines;
    metrics_ = metrics;
    tree_ = tree;
}

// Rebuilds the list when the run table's float-set version is not the one it was built at. FloatAt
// reads floats_ as it stands, so a loop must call this first and take its bound from it. The list
// is mutable because a const query may be the first to need it.
std::int32_t cFloatLayout::FloatCount() const {
    if (!HasFloats()) return 0;
    if (!floatsKnown_ || floatsVersion_ != runs_->FloatSetVersion()) {
        floats_.Truncate(0);
        for (cRunIterator it(*runs_, 0, cRunIterator::kFloating); !it.Done(); it.Next()) {
            cEmbeddedElement* element = static_cast<cEmbeddedElement*>(it.Object());
            // Index -1 appends, which keeps the iterator's text order; the early breaks in the
            // loops below lean on that order.
            if (!floats_.Insert(-1, &element, 1)) {
                // Without the list nothing is placed this time.
                floats_.Truncate(0);
                return 0;
            }
        }
        // A walk that failed returned above without touching the version, so the next call tries
        // again.
        floatsVersion_ = runs_->FloatSetVersion();
        floatsKnown_ = true;
    }
    return floats_.Count();
}

bool cFloatLayout::FloatOffsets(cDynArray* offsets) const {
    offsets->Truncate(0);
    for (cRunIterator it(*runs_, 0, cRunIterator::kFloating); !it.Done(); it.Next()) {
        const std::uint32_t at = it.Offset();
        if (!offsets->Insert(-1, &at, 1)) return false;
    }
    // The counts differ when FloatCount could not build its list and answered 0; pairing offsets
    // with floats by index would then go wrong.
    return offsets->Count() == FloatCount();
}

bool cFloatLayout::HasFloats() const {
    return runs_ && runs_->FloatingElementCount() > 0;
}

const cLineHeightTable& cFloatLayout::Metrics() const {
    // The line table may have been pointed at the view's metrics since.
    return lines_ ? lines_->Metrics() : *metrics_;
}

// The rectangle has no height: top and bottom are both the top margin. Indents are measured from
// its sides, so a left margin of 10 and a wrap width of 300 give edges at 10 and 310.
void cFloatLayout::TextRect(cLongRect* rect) const {
    const cLineHeightTable& m = Metrics();
    const cShortRect margins = m.GetViewOffset();
    const std::int32_t wrap = lines_ ? lines_->WrapWidth() : 0;
    *rect = {margins.top, margins.left, margins.top, margins.left + wrap};
}

std::int32_t cFloatLayout::LineTop(std::int32_t line) const {
    cLongRect r;
    Metrics().GetLineRect(line, true, &r, nullptr);
    return r.top;
}

// Indents are raised to the furthest float edge and never lowered, so an indent passed in survives
// if it is larger. With the text starting at 10, a left float whose right edge is 60 turns an
// indent of 30 into 50. Floats not yet placed are passed over.
bool cFloatLayout::GetFloatMargins(std::int32_t line, std::int32_t* leftIndent,
                                   std::int32_t* rightIndent, std::int32_t* height) const {
    if (!HasFloats()) {
        *height = 0;
        return true;
    }
    cLongRect text;
    TextRect(&text);
    const std::int32_t lineTop = LineTop(line);
    const std::int32_t lineBottom = lineTop + *height;
    *height = 0;
    bool result = true;
    for (std::int32_t i = 0, n = FloatCount(); i < n; ++i) {
        const cEmbeddedElement* element = FloatAt(i);
        if (!element->IsPlaced()) continue;
        const cLongRect& r = element->GetPlacement();
        // For a line from 100 to 120 and a float starting at 130, the height comes back as 30. The
        // loop can stop because later floats in text order are taken to start no higher.
        if (r.top > lineBottom) {
            *height = r.top - lineTop;
            break;
        }
        // Both comparisons are strict: a float that ends at the line's top or starts at its bottom
        // takes no room.
        if (r.top < lineBottom && r.bottom > lineTop) {
            // This gives false just while RelayoutForFloat or RelayoutStaleLines holds earlyStop_
            // at 0; at other times a line beside a float still answers true.
            result = earlyStop_ != 0;
            if (element->GetAlignment() == kAlignFloatLeft)
                *leftIndent = std::max(*leftIndent, r.right - text.left);
            else
                *rightIndent = std::max(*rightIndent, text.right - r.left);
            *height = 0;
        }
    }
    return result;
}

// Mark 21 clears left floats, 22 right floats and 23 both; other marks give 0. With the line's top
// at 100, heightSoFar 12 and a left float from 90 to 150, mark 21 gives 150 - 100 - 12 = 38.
std::int32_t cFloatLayout::GetClearOffset(std::int32_t line, std::int32_t heightSoFar,
                                          unsigned char mark) const {
    if (mark < 21 || mark > 23 || !HasFloats()) return 0;
    const bool clearLeft = mark == 21 || mark == 23;
    const bool clearRight = mark == 22 || mark == 23;
    const std::int32_t lineTop = LineTop(line);
    std::int32_t target = lineTop + heightSoFar;
    for (std::int32_t i = 0, n = FloatCount(); i < n; ++i) {
        const cEmbeddedElement* element = FloatAt(i);
        if (!element->IsPlaced()) continue;
        const cLongRect& r = element->GetPlacement();
        // The target moves down as floats are cleared, so a later float that starts beside the
        // added space is considered too.
        if (r.top > target) break;
        const bool left = element->GetAlignment() == kAlignFloatLeft;
        if (r.bottom > lineTop && ((left && clearLeft) || (!left && clearRight)) &&
            r.bottom > target)
            target = r.bottom;
    }
    return target - lineTop - heightSoFar;
}

// Earlier floats keep their place, and the new rectangle moves inwards by the width of each one it
// overlaps on its own side. A left float from 10 to 60 pushes a rectangle from 10..50 to 60..100.
// Each test uses the rectangle as already moved, so several floats in a row step along one after
// the other.
void cFloatLayout::AvoidOtherFloats(std::int32_t index, bool isLeft, cLongRect* rect) const {
    for (std::int32_t i = 0; i < index; ++i) {
        const cEmbeddedElement* other = FloatAt(i);
        if (!other->IsPlaced()) continue;
        if ((other->GetAlignment() == kAlignFloatLeft) != isLeft) continue;
        const cLongRect& r = other->GetPlacement();
        if (!Overlaps(r, *rect)) continue;
        const std::int32_t width = r.right - r.left;
        if (isLeft) {
            rect->left += width;
            rect->right += width;
        } else {
            rect->left -= width;
            rect->right -= width;
        }
    }
}

// Stores the new rectangle on the element and returns it in placed, but re-breaks no lines; that
// is left to the caller. Floats must be placed in index order, since both the shared height and
// AvoidOtherFloats read the placements of earlier ones.
void cFloatLayout::PlaceFloat(std::int32_t index, std::uint32_t offset, cLongRect* placed,
                              const cShortRect* clip) {
    cEmbeddedElement* element = FloatAt(index);
    const bool isLeft = element->GetAlignment() == kAlignFloatLeft;
    const cLineHeightTable& m = Metrics();
    const std::int32_t line = lines_->LineOfOffset(offset);
    std::uint32_t lineLength = 0;
    const std::uint32_t lineStart = lines_->GetLineBounds(line, &lineLength);
    cLongRect lineRect;
    std::int32_t ascent = 0;
    m.GetLineRect(line, true, &lineRect, &ascent);
    std::int32_t top = lineRect.bottom;
    // A float that opens the text, or a line whose predecessor carries kLineBreakMark, stands
    // level with its line. Elsewhere it starts at the line's bottom, so the text before it in the
    // line is not narrowed.
    if (offset == lineStart &&
        (line == 0 || (lines_->Line(line - 1).flags & kLineBreakMark) != 0)) {
        top = lineRect.top;
    } else if (offset != lineStart && offset > 0) {
        // Floats written one after the other start at the same height.
        cRunObject* before = runs_->RunAt(offset - 1, false, nullptr);
        // Without this, two floats that open a paragraph would part: the first at the line's top,
        // the second at its bottom.
        if (before && before->IsElement() &&
            static_cast<cEmbeddedElement*>(before)->IsFloating() &&
            static_cast<cEmbeddedElement*>(before)->IsPlaced())
            top = static_cast<cEmbeddedElement*>(before)->GetPlacement().top;
    }
    cLongRect text;
    TextRect(&text);
    cBlockEntry block;
    cBlockPath path;
    InitBlockEntry(&block, kBlockNormal);
    InitBlockPath(&path);
    std::int32_t leftIndent = 0, rightIndent = 0;
    // If no block is found both indents stay 0 and the float stands at the text's own edge.
    if (tree_ && tree_->FindBlock(offset, false, &block, &path, nullptr))
        GetBlockIndent(block, &leftIndent, &rightIndent, path.depth);
    const std::int32_t left = text.left + leftIndent;
    const std::int32_t right = text.right - rightIndent;
    std::int32_t h = 0, w = 0;
    element->GetSize(&h, &w);
    cLongRect rect{top, 0, top + h, 0};
    if (isLeft) {
        rect.left = left;
        rect.right = left + w;
    } else {
        rect.right = right;
        rect.left = right - w;
    }
    AvoidOtherFloats(index, isLeft, &rect);
    cShortRect port;
    m.DocumentRectToPort(rect, &port);
    // The element is given port coordinates here, while SetPlacement keeps the document rectangle
    // that margins, drawing and hit tests compare with.
    element->PlaceAt(static_cast<float>(port.left), port.top, h, ascent, clip);
    element->SetPlacement(rect);
    *placed = rect;
}

// Re-breaks the lines beside both the old and the new place of a float and widens firstLine and
// lastLine to take them in. A result of true tells PlaceAll that the float's own line may have
// moved, so the float must be placed again.
bool cFloatLayout::RelayoutForFloat(const cLongRect& oldRect, const cLongRect& newRect,
                                    std::int32_t* firstLine, std::int32_t* lastLine,
                                    std::int32_t extraHeight, bool* unchanged) {
    const cLineHeightTable& m = Metrics();
    // Left and right both 0 count as never placed. Joining such a rectangle in would stretch the
    // span towards the document's origin, so the new one is used alone, made as tall as the taller
    // of the two.
    const bool oldPlaced = !(oldRect.left == 0 && oldRect.right == 0);
    cLongRect span;
    if (oldPlaced) {
        oldRect.Union(newRect, &span);
    } else {
        span = newRect;
        span.bottom = newRect.top + std::max(oldRect.bottom - oldRect.top,
                                             newRect.bottom - newRect.top);
    }
    std::int32_t topLine = m.LineAtVertical(span.top);
    // A line above the span that was narrowed because it reached down into
    // it must be laid out again too, or it stays narrowed when the float
    // goes.
    for (std::int32_t line = topLine - 1, reach = lines_->maxReach_; line >= 0; --line) {
        const std::int32_t top = LineTop(line);
        // maxReach_ limits how far a line reaches below its top, so the walk up can end early.
        // With the span at 100 and a limit of 40, a line at 60 ends it; a line at 80 with a reach
        // of 30 gets to 110 and becomes topLine.
        if (top + reach <= span.top) break;
        if (top + lines_->Line(line).reach > span.top) topLine = line;
    }
    std::int32_t bottomLine = m.LineAtVertical(span.bottom);
    const bool same = oldRect == newRect;
    // A float that did not move leaves alone the lines the edit did not
    // reach; one that moved always re-lays the lines beside both places.
    if (same && oldPlaced && (topLine > *lastLine || bottomLine < *firstLine)) return false;
    // An unmoved float whose lines take in all the lines already laid out has nothing to add,
    // unless extraHeight is given.
    if (extraHeight == 0 && same && *firstLine >= topLine && *lastLine <= bottomLine)
        return false;
    *unchanged = false;
    if (oldPlaced && extraHeight > 0) bottomLine = m.LineAtVertical(span.bottom + extraHeight);
    std::uint32_t length = 0;
    // Lines are turned into text offsets because re-breaking can change line numbers; first and
    // last bring back the new ones.
    const std::uint32_t from = lines_->GetLineBounds(topLine, nullptr);
    const std::uint32_t to = lines_->GetLineBounds(bottomLine, &length) + length;
    std::int32_t first = 0, last = 0;
    earlyStop_ = 0;
    // Lines that cannot be re-broken keep their breaks until the next layout.
    static_cast<void>(lines_->RecalcRange(from, to, &first, &last));
    // This must go back to 1 whatever RecalcRange returned, or later calls of GetFloatMargins
    // would go on answering false. The clamp below is needed because re-breaking can leave fewer
    // lines than before.
    earlyStop_ = 1;
    *firstLine = std::min(*firstLine, first);
    *lastLine = std::min(std::max(*lastLine, last), lines_->LineCount() - 1);
    return true;
}

// The caller passes the lines it has just laid out and gets back the wider span that changed. The
// rounds are capped because a float can move its line and the line can move the float again,
// without end.
void cFloatLayout::PlaceFloats(std::int32_t* firstLine, std::int32_t* lastLine,
                               std::int32_t extraHeight, const cShortRect* clip,
                               bool* unchanged) {
    *unchanged = true;
    lowestBottom_ = 0;
    if (!HasFloats() || !lines_) return;
    PlaceAll(firstLine, lastLine, extraHeight, clip, unchanged);
    // A line laid out while a float stood elsewhere, that no span of a
    // moved float covers where it is now, is put right; that can move
    // floats again. A few rounds settle it.
    for (int round = 0; round < 4 && RelayoutStaleLines(firstLine, lastLine); ++round) {
        *unchanged = false;
        PlaceAll(firstLine, lastLine, extraHeight, clip, unchanged);
    }
}

bool cFloatLayout::RelayoutStaleLines(std::int32_t* firstLine, std::int32_t* lastLine) {
    bool any = false;
    // Both upper bounds are read anew for each line, since laying out one line can widen lastLine
    // or shorten the line table.
    for (std::int32_t line = std::max(*firstLine, 0);
         line <= *lastLine && line < lines_->LineCount(); ++line) {
        if (!lines_->FloatMarginsStale(line)) continue;
        any = true;
        std::uint32_t length = 0;
        const std::uint32_t from = lines_->GetLineBounds(line, &length);
        std::int32_t first = 0, last = 0;
        earlyStop_ = 0;
        static_cast<void>(lines_->RecalcRange(from, from + length, &first, &last));  // as above
        earlyStop_ = 1;
        *firstLine = std::min(*firstLine, first);
        *lastLine = std::min(std::max(*lastLine, last), lines_->LineCount() - 1);
    }
    return any;
}

void cFloatLayout::PlaceAll(std::int32_t* firstLine, std::int32_t* lastLine,
                            std::int32_t extraHeight, const cShortRect* clip, bool* unchanged) {
    lowestBottom_ = 0;
    cDynArray offsets(sizeof(std::uint32_t), 8);
    // Re-breaking lines moves no characters, so offsets collected once hold for the whole pass. If
    // they cannot be collected, no float is moved.
    if (!FloatOffsets(&offsets)) return;
    for (std::int32_t i = 0, n = FloatCount(); i < n; ++i) {
        cEmbeddedElement* element = FloatAt(i);
        const std::uint32_t offset = *static_cast<const std::uint32_t*>(offsets.At(i));
        // This has to be a copy: PlaceFloat overwrites the placement, and the old one is needed to
        // find the lines the float leaves.
        const cLongRect old = element->GetPlacement();
        cLongRect placed;
        PlaceFloat(i, offset, &placed, clip);
        if (RelayoutForFloat(old, placed, firstLine, lastLine, extraHeight, unchanged)) {
            // Its line may have moved.
            cLongRect again;
            // The float gets one second try per pass. If it lands elsewhere, the lines beside both
            // places are re-broken; further movement is left to the rounds in PlaceFloats.
            PlaceFloat(i, offset, &again, clip);
            if (!(again == placed))
                RelayoutForFloat(placed, again, firstLine, lastLine, extraHeight, unchanged);
            placed = again;
        }
        lowestBottom_ = std::max(lowestBottom_, placed.bottom);
    }
}

// Moves the floats to suit the lines as they stand and re-breaks nothing. It does nothing while
// the line table is suspended.
void cFloatLayout::ReplaceFloats(const cShortRect* clip) {
    if (!HasFloats() || !lines_ || lines_->Suspension() != 0) return;
    cDynArray offsets(sizeof(std::uint32_t), 8);
    if (!FloatOffsets(&offsets)) return;
    for (std::int32_t i = 0, n = FloatCount(); i < n; ++i) {
        cLongRect placed;
        PlaceFloat(i, *static_cast<const std::uint32_t*>(offsets.At(i)), &placed, clip);
    }
}

// The answer is in bytes, not lines: with end at 120 and a float in the range whose bottom lies
// beside a line ending at 300, it is 180. Call it before the change is made, while the float still
// has its old placement.
std::int32_t cFloatLayout::GetAffectedLines(std::uint32_t start, std::uint32_t end,
                                            const cChangeRecord* record) const {
    if (!HasFloats() || !lines_) return 0;
    // A format change matters here if its range is a single float, or if it sets an alignment that
    // is neither of the floating ones and so can turn floats into inline elements. A null record
    // skips this test.
    if (record) {
        bool oneFloat = false;
        if (end == start + 1) {
            const cRunObject* object = runs_->RunAt(start, false, nullptr);
            oneFloat = object && object->IsElement() &&
                       static_cast<const cEmbeddedElement*>(object)->IsFloating();
        }
        bool unfloats = false;
        if (record->kind == kChangeAlignment) {
            if (const auto* byteRecord = dynamic_cast<const cByteChangeRecord*>(record))
                unfloats = byteRecord->value != kAlignFloatLeft &&
                           byteRecord->value != kAlignFloatRight;
        }
        if (!oneFloat && !unfloats) return 0;
    }
    const cLineHeightTable& m = Metrics();
    std::uint32_t reach = end;
    for (cRunIterator it(*runs_, start, cRunIterator::kRuns); !it.Done() && it.Offset() < end;
         it.Next()) {
        const cRunObject* object = it.Object();
        if (!object->IsElement()) continue;
        const auto* element = static_cast<const cEmbeddedElement*>(object);
        if (!element->IsFloating() || !element->IsPlaced()) continue;
        const std::int32_t line = m.LineAtVertical(element->GetPlacement().bottom);
        std::uint32_t length = 0;
        const std::uint32_t lineEnd = lines_->GetLineBounds(line, &length) + length;
        reach = std::max(reach, lineEnd);
    }
    return static_cast<std::int32_t>(reach - end);
}

// Floats are tested against the region's bounding box, so one may pass and still lie outside the
// region's shape; the region itself goes on to DrawIfVisible.
void cFloatLayout::DrawFloats(RgnHandle region, std::uint32_t flags) {
    if (!HasFloats() || !region) return;
    cShortRect portBounds;
    GetRegionBounds(region, &portBounds);
    cLongRect bounds;
    Metrics().PortRectToDocument(portBounds, &bounds);
    for (std::int32_t i = 0, n = FloatCount(); i < n; ++i) {
        cEmbeddedElement* element = FloatAt(i);
        if (!element->IsPlaced()) continue;
        const cLongRect& r = element->GetPlacement();
        if (r.top > bounds.bottom) break;
        if (Overlaps(r, bounds)) element->DrawIfVisible(region, flags);
    }
}

// Where floats overlap, the first in text order wins. On a hit, range is set to the float's single
// character; on a miss it is left alone.
cEmbeddedElement* cFloatLayout::FindFloatAt(cShortPoint portPoint, cTextRange* range) const {
    if (!HasFloats()) return nullptr;
    const cLongPoint p = Metrics().PortPointToDocument(portPoint);
    for (std::int32_t i = 0, n = FloatCount(); i < n; ++i) {
        cEmbeddedElement* element = FloatAt(i);
        if (!element->IsPlaced()) continue;
        if (element->GetPlacement().Contains(p)) {
            if (range) {
                const auto at = static_cast<std::uint32_t>(runs_->OffsetOfObject(element));
                range->Set(at, at + 1, 0, 1);
            }
            return element;
        }
    }
    return nullptr;
}
