/*
 * Keeps one selected range of an engine's text, turns clicks, drags and arrow keys into new
 * ranges, and draws the highlight. Clicks and drag steps find a unit through RangeForUnit and
 * RangeAtPosition, and keys move one end; both then store the result through SetRange or ExtendTo.
 * The visible highlight is an inversion, so drawing the same range in the same state a second time
 * removes it. range_ and hilite_ must therefore match what is on the screen, and the old highlight
 * comes off before either changes, unless only the difference is inverted. A negative nesting_
 * lets both change without drawing.
 */
#include "engine/flow_selection.h"

#include <algorithm>

#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_formatter.h"
#include "engine/run_table.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "engine/track_context.h"
#include "platform/input_state.h"
#include "toolbox/input.h"

namespace {

bool IsBreakMark(unsigned char c) {
    return c == 13 || (c >= 21 && c <= 25);
}

// The paragraph around an offset: its first byte, and the end before its
// closing mark.
std::uint32_t ParagraphFirst(const cTextBuffer& text, std::uint32_t offset) {
    // ParagraphStart gives a distance back from the offset, not a position, hence the subtraction;
    // ParagraphEnd likewise counts forward.
    return offset - text.ParagraphStart(offset);
}
std::uint32_t ParagraphLast(const cTextBuffer& text, std::uint32_t offset) {
    std::uint32_t end = offset + text.ParagraphEnd(offset);
    // With "ab", a carriage return and offset 1, an end of 3 has the mark at byte 2 and becomes 2.
    // The end > offset test keeps the result from falling before the offset when the distance is
    // zero.
    if (end > offset && end <= text.Length() && IsBreakMark(text.ByteAt(end - 1))) --end;
    return end;
}

// The partner a bracket looks for, and whether it is the opening one.
bool BracketPartner(unsigned char c, unsigned char* partner, bool* opening) {
    // For a byte that is no bracket the two outputs are left untouched, so they may be read only
    // after a true result.
    switch (c) {
    case '(': *partner = ')'; *opening = true; return true;
    case ')': *partner = '('; *opening = false; return true;
    case '<': *partner = '>'; *opening = true; return true;
    case '>': *partner = '<'; *opening = false; return true;
    case '{': *partner = '}'; *opening = true; return true;
    case '}': *partner = '{'; *opening = false; return true;
    default: return false;
    }
}

} // namespace

// A range that is out of order or ends past the text is ignored and the old one stays. Without an
// engine the length counts as 0, so only an empty range at 0 is accepted.
void cFlowSelection::SetRange(const cTextRange& range, bool show) {
    const std::uint32_t length = engine_ ? engine_->Text().Length() : 0;
    if (range.start.offset > range.end.offset || range.end.offset > length) return;
    anchorAtStart_ = 0;
    // With nesting_ negative nothing is drawn, so the range is stored alone; the highlight state
    // and the goal x stay as they were.
    if (nesting_ < 0) {
        range_ = range;
        return;
    }
    // Setting the same range again would only take the highlight off and put it back; it goes on
    // just when the highlight is asked for and is not showing yet.
    if (range == range_ && !(show && hilite_ != kHiliteShown)) return;
    // An inactive selection stays inactive: with show cleared, the old state is put back over the
    // new range below.
    if (hilite_ == kHiliteInactive) show = false;
    const std::uint8_t old = hilite_;
    // Must come before range_ changes, since the old highlight is removed by drawing it again over
    // the old range.
    SetHiliteState(kHiliteOff);
    goalX_ = -1;
    range_ = range;
    if (show) {
        SetHiliteState(kHiliteShown);
        StampTick();
    } else {
        SetHiliteState(old);
    }
}

// Moves one end to the given position while the other stays. The moving end may cross the fixed
// one; the range is then put back in order.
void cFlowSelection::ExtendTo(std::uint32_t offset, std::uint8_t side, bool moveStart) {
    cTextRange next = range_;
    if (moveStart)
        next.start = {offset, side};
    else
        next.end = {offset, side};
    const bool swapped = next.Order();
    // Remembers which end the next key should move. With 5 to 9 and the end moved to 2, the
    // ordered range is 2 to 5, so the moved end is now the start and anchorAtStart_ becomes 1.
    const bool startMoved = moveStart != swapped;
    // Inverting only the difference works just when the old highlight is really on the screen and
    // both ranges are drawn as text. A caret or a sole element is drawn in another way and takes
    // the full path below.
    if (!IsEmpty() && !ObjectIfSole(range_) && !ObjectIfSole(next) && hilite_ == kHiliteShown &&
        nesting_ >= 0) {
        // Only what changed is inverted: the spans between the old and the
        // new starts and between the old and the new ends.
        const cTextRange old = range_;
        --nesting_;
        range_ = next;
        ++nesting_;
        auto span = [](cTextPos a, cTextPos b) {
            cTextRange r;
            r.SetPositions(a, b);
            r.Order();
            return r;
        };
        // Going from 5–9 to 5–12 leaves the heads empty and inverts 9–12. Going from 5–9 to 2–5
        // inverts 2–5, which lights it, and 5–9, which clears it, so a crossing needs no case of
        // its own.
        const cTextRange heads = span(old.start, next.start);
        const cTextRange tails = span(old.end, next.end);
        if (heads.start.offset != heads.end.offset) DrawInSection(heads, kHiliteShown);
        if (tails.start.offset != tails.end.offset) DrawInSection(tails, kHiliteShown);
    } else {
        const std::uint8_t old = hilite_;
        SetHiliteState(kHiliteOff);
        range_ = next;
        // An empty result stays off here; BlinkCaret brings the caret back.
        if (next.start.offset != next.end.offset)
            SetHiliteState(old == kHiliteInactive ? kHiliteInactive : kHiliteShown);
    }
    anchorAtStart_ = startMoved ? 1 : 0;
}

// Turns a position into the unit around it, with the offset first held to the text length. A line
// includes its closing mark, a paragraph leaves it out, and a unit value not listed counts as a
// paragraph. False means that no word was found.
bool cFlowSelection::RangeAtPosition(const cTextPos& position, std::int32_t unit, bool tracking,
                                     cTextRange* range) const {
    if (!engine_) return false;
    const cTextBuffer& text = engine_->Text();
    const std::uint32_t offset = std::min(position.offset, text.Length());
    switch (unit) {
    case kUnitCharacter:
        range->SetPositions({offset, position.side}, {offset, position.side});
        return true;
    case kUnitWord:
        range->SetPositions({offset, position.side}, {offset, position.side});
        engine_->FindWord(offset, position.side, range, false);
        // Only a click reaches for the matching bracket or quote; during a drag the range would
        // otherwise jump as the mouse passes one. The side of the position picks the direction of
        // the search: a non-zero side searches backwards.
        if (!tracking) ExtendToMatching(range, position.side != 0);
        return range->start.offset != range->end.offset;
    case kUnitLine: {
        const std::int32_t line = engine_->LineOfPosition(offset, position.side);
        std::uint32_t length = 0;
        const std::uint32_t start = engine_->Lines().GetLineBounds(line, &length);
        range->Set(start, start + length, 0, 1);
        return true;
    }
    default:
        range->Set(ParagraphFirst(text, offset), ParagraphLast(text, offset), 0, 1);
        return true;
    }
}

// Widens a range of exactly one bracket or quote to the text between it and its partner, leaving
// both marks out. The range stays as it was if there is no partner or nothing lies between them.
void cFlowSelection::ExtendToMatching(cTextRange* range, bool backwards) const {
    if (!engine_ || range->end.offset != range->start.offset + 1) return;
    const cTextBuffer& text = engine_->Text();
    const unsigned char* bytes = text.Bytes();
    // Signed 64-bit positions let the backward scan step to -1 and stop there; an unsigned index
    // would wrap round.
    const std::int64_t length = text.Length();
    const std::int64_t at = range->start.offset;
    const unsigned char c = bytes[at];
    std::int64_t found = -1;
    unsigned char partner = 0;
    bool opening = false;
    if (BracketPartner(c, &partner, &opening)) {
        if (backwards == opening) return; // backwards only from a closing one
        const std::int64_t step = backwards ? -1 : 1;
        // Counts nested pairs of the same kind. In "(a(b)c)" from byte 0, the bracket at 2 raises
        // the depth to 1, the one at 4 lowers it to 0, and the one at 6 is the partner, so the
        // range becomes 1 to 6.
        int depth = 0;
        for (std::int64_t i = at + step; i >= 0 && i < length; i += step) {
            if (bytes[i] == c) {
                ++depth;
            } else if (bytes[i] == partner) {
                if (depth == 0) {
                    found = i;
                    break;
                }
                --depth;
            }
        }
    } else if (c == '"' || c == '\'') {
        // Opening and closing quotes are the same byte, so there is no depth to count: the nearest
        // equal byte in the search direction is taken.
        const std::int64_t step = backwards ? -1 : 1;
        for (std::int64_t i = at + step; i >= 0 && i < length; i += step)
            if (bytes[i] == c) {
                found = i;
                break;
            }
    } else {
        return;
    }
    if (found < 0) return;
    const std::int64_t from = std::min(found, at) + 1;
    const std::int64_t to = std::max(found, at);
    if (to > from)
        range->Set(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), 0, 1);
}

bool cFlowSelection::IsSeparatorAt(std::uint32_t offset) const {
    // Only the space counts; a tab or a break mark ends the run of blanks in MoveHorizontally.
    const unsigned char c = engine_->Text().ByteAt(offset);
    return c == ' ';
}

// Changes only the position passed in; ArrowKey stores it. Alt goes to the edge of the line,
// Control goes by word, and a plain key goes by one offset.
bool cFlowSelection::MoveHorizontally(bool right, std::uint16_t modifiers, cTextPos* position) {
    // A sideways move ends the run of vertical moves, so the next one takes a new goal x.
    goalX_ = -1;
    if (modifiers & kAltKey) {
        const std::int32_t line = engine_->LineOfPosition(position->offset, position->side);
        std::uint32_t length = 0;
        const std::uint32_t start = engine_->Lines().GetLineBounds(line, &length);
        if (!right) {
            *position = {start, 0};
        } else {
            std::uint32_t end = start + length;
            // Stops before the closing mark, so that the caret stays on this line and does not
            // land at the start of the next.
            if (end > start && IsBreakMark(engine_->Text().ByteAt(end - 1))) --end;
            *position = {end, 1};
        }
        return true;
    }
    if (modifiers & kControlKey) {
        cTextRange word;
        // At the border of two words the side decides which one is found: 0 when going right, 1
        // when going left.
        engine_->FindWord(position->offset, right ? 0 : 1, &word, false);
        if (right) {
            // In "one  two" from 0 the word ends at 3, and the two blanks carry the end to 5, the
            // start of "two". If the range found starts with a blank itself, its end is taken as
            // it is.
            std::uint32_t end = word.end.offset;
            const std::uint32_t length = engine_->Text().Length();
            // After a word, the blanks that follow it go too.
            if (!(end > word.start.offset && IsSeparatorAt(word.start.offset)))
                while (end < length && IsSeparatorAt(end))
                    ++end;
            *position = {end, 1};
        } else {
            *position = {word.start.offset, 0};
        }
        return true;
    }
    // Without Shift, an arrow key first collapses a selection to its edge on that side and goes no
    // further.
    if (!(modifiers & kShiftKey) && !IsEmpty()) {
        *position = right ? range_.end : range_.start;
        return true;
    }
    // At a place where no move is possible the offset stays, but the side is still set by the
    // direction of the key.
    if (engine_->CanMove(position->offset, right)) {
        position->offset = right ? position->offset + 1 : position->offset - 1;
    }
    position->side = right ? 1 : 0;
    return true;
}

bool cFlowSelection::MoveVertically(bool up, std::uint16_t modifiers, cTextPos* position) {
    const cTextBuffer& text = engine_->Text();
    if (modifiers & kAltKey) {
        *position = up ? cTextPos{0, 0} : cTextPos{text.Length(), 1};
        return true;
    }
    if (modifiers & kControlKey) {
        goalX_ = -1;
        if (up) {
            std::uint32_t offset = position->offset;
            // At the start of a paragraph the byte before is the mark of the previous one.
            // Stepping over it puts the offset in that paragraph, so repeated keys climb one
            // paragraph at a time.
            if (offset > 0 && IsBreakMark(text.ByteAt(offset - 1))) --offset;
            *position = {ParagraphFirst(text, offset), 0};
        } else {
            *position = {ParagraphLast(text, position->offset), 1};
        }
        return true;
    }
    // By line, keeping the goal x.
    cLongPoint at;
    std::int32_t height = 0;
    engine_->OffsetToPoint(position->offset, position->side, &at, &height);
    // Taken only at the first of a run of vertical moves. A caret at x 200 that passes a short
    // line thus returns to about 200 on the next long one.
    if (goalX_ < 0) goalX_ = at.h;
    const std::int32_t line = engine_->LineOfPosition(position->offset, position->side);
    const std::int32_t target = up ? line - 1 : line + 1;
    // Past the first or the last line the caret goes to the start or the end of the text.
    if (target < 0) {
        *position = {0, 0};
        return true;
    }
    if (target >= engine_->Lines().LineCount()) {
        *position = {text.Length(), 1};
        return true;
    }
    const cLineHeightTable& metrics = engine_->View()->Metrics();
    cLongRect rect;
    std::int32_t ascent = 0;
    metrics.GetLineRect(target, false, &rect, &ascent);
    // The target position comes from a hit test at the top of the target line and the goal x, so
    // it follows the same rules as a click there.
    const cShortPoint point = UnpackPoint(metrics.DocumentPointToPort(cLongPoint{rect.top, goalX_}));
    cTextRange hit;
    cRunObject* object = engine_->PointToPosition(point, &hit, false);
    cTextPos next = hit.start;
    // Going down onto an element takes its end, since its start would leave the caret in front of
    // it.
    if (!up && object && (object->GetFlags() & kRunIsElement) && hit.end.offset > hit.start.offset)
        next = hit.end;
    // The hit test can give back the offset the caret came from. One step in the direction of the
    // key then keeps the caret from being stuck.
    if (next.offset == position->offset) {
        if (up && next.offset > 0)
            next = {next.offset - 1, 0};
        else if (!up && next.offset < text.Length())
            next = {next.offset + 1, 1};
    }
    *position = next;
    return true;
}

// Moves one end with Shift, or sets a caret without it. The range test on the key relies on the
// four arrow codes lying together, with left first and down last.
void cFlowSelection::ArrowKey(std::uint32_t key, std::uint16_t modifiers) {
    if (!engine_ || key < kLeftArrowKey || key > kDownArrowKey) return;
    const bool vertical = key == kUpArrowKey || key == kDownArrowKey;
    const bool backwardKey = key == kUpArrowKey || key == kLeftArrowKey;
    // In an empty selection the key decides which end will move: the start for left and up, the
    // end for right and down. Otherwise the end that moved last moves again.
    if (IsEmpty()) anchorAtStart_ = backwardKey ? 1 : 0;
    const bool movingStart = anchorAtStart_ != 0;
    cTextPos position = movingStart ? range_.start : range_.end;
    const bool moved = vertical ? MoveVertically(backwardKey, modifiers, &position)
                                : MoveHorizontally(!backwardKey, modifiers, &position);
    if (!moved) return;
    engine_->FixPositionSide(&position);
    // Read after the move, which may have set or cleared it, and put back at the end, because
    // SetRange resets goalX_ for each new range it draws.
    const std::int32_t goal = goalX_;
    if (modifiers & kShiftKey) {
        ExtendTo(position.offset, position.side, movingStart);
    } else {
        cTextRange caret;
        caret.SetPositions(position, position);
        SetRange(caret, true);
    }
    goalX_ = goal;
}

// Changes the highlight of the current range. range_ must still be the range last drawn, or the
// first drawing below inverts the wrong text. With nesting_ negative only the state is recorded.
void cFlowSelection::SetHiliteState(std::uint8_t state) {
    if (state == hilite_) return;
    if (cEmbeddedElement* sole = ObjectIfSole(range_)) {
        // A sole element shows the state itself.
        if (state == kHiliteInactive && !(flags_ & kSelectionShowInactive)) state = kHiliteOff;
        hilite_ = state;
        sole->SetHoverState(state, nesting_ >= 0);
        return;
    }
    const std::uint8_t old = hilite_;
    if (nesting_ >= 0) DrawInSection(range_, old); // inverts the old hilite away
    hilite_ = state;
    if (nesting_ >= 0) DrawInSection(range_, state);
}

void cFlowSelection::SetActive(bool active, bool show) {
    // An empty selection starts with its caret off, and BlinkCaret turns it on.
    if (active)
        SetHiliteState(show && !IsEmpty() ? kHiliteShown : kHiliteOff);
    else
        SetHiliteState(kHiliteInactive);
}

// Draws the highlight in its current state without changing that state. Since it inverts, the
// pixels under it must have been redrawn without the highlight first.
void cFlowSelection::DrawHilite(RgnHandle region) {
    if (nesting_ < 0) return;
    DrawRange(range_, hilite_, region);
}

void cFlowSelection::DrawInSection(const cTextRange& range, std::uint8_t state) {
    if (!engine_ || !engine_->View() || !UpdatesEnabled()) return;
    cDrawSection section;
    if (engine_->View()->BeginDraw(&section)) DrawRange(range, state, nullptr);
    // EndDraw is called even when BeginDraw fails; GetRangeRegion pairs them in the same way.
    engine_->View()->EndDraw(&section);
}

void cFlowSelection::BlinkCaret() {
    if (!engine_ || hilite_ == kHiliteInactive) return;
    if (IsEmpty()) {
        const std::uint32_t phase = platform::CaretBlinkPhase();
        // A phase of 0 means that the caret does not blink, so it is shown once and left on.
        if (phase == 0) {
            if (hilite_ != kHiliteShown) SetHiliteState(kHiliteShown);
            return;
        }
        // With a phase of 500 the caret toggles at the first call 500 ms or more after the last
        // stamp. SetRange stamps too when it shows the range, so a caret just moved stays visible
        // for a whole phase.
        if (NowMilliseconds() - blinkTick_ >= phase) {
            SetHiliteState(hilite_ == kHiliteShown ? kHiliteOff : kHiliteShown);
            StampTick();
        }
        return;
    }
    // With a range selected there is no caret to blink; the time goes to a selected element,
    // inside a draw section so that it can draw.
    if (cEmbeddedElement* element = engine_->SelectedObject(&range_)) {
        cDrawSection section;
        if (engine_->View()) engine_->View()->BeginDraw(&section);
        element->Idle();
        if (engine_->View()) engine_->View()->EndDraw(&section);
    }
}

std::uint32_t cFlowSelection::GetBlinkInterval() const {
    if (IsEmpty()) return platform::CaretBlinkPhase();
    if (engine_)
        if (cEmbeddedElement* element = engine_->SelectedObject(&range_))
            return element->GetIdleInterval();
    // Selected text has nothing to animate, so the interval is the largest signed 32-bit value.
    return 0x7FFFFFFF;
}

void cFlowSelection::StampTick() {
    blinkTick_ = NowMilliseconds();
}

void cFlowSelection::SetFlag1(bool on) {
    // Read by the drag in cSelectionTracker: when set, the drag scrolls the view itself; when
    // clear, it only tells the context.
    flags_ = static_cast<std::uint8_t>(on ? (flags_ | kSelectionScrollsItself)
                                          : (flags_ & ~kSelectionScrollsItself));
}

void cFlowSelection::ActivateObject(bool active) {
    // The flag lets an inactive selection keep its outline and still count in HitsSelection. Only
    // a sole element is told at once; text is not redrawn here.
    flags_ = static_cast<std::uint8_t>(active ? (flags_ | kSelectionShowInactive)
                                              : (flags_ & ~kSelectionShowInactive));
    if (cEmbeddedElement* sole = ObjectIfSole(range_)) sole->SetHilited(active);
}

cEmbeddedElement* cFlowSelection::ObjectIfSole(const cTextRange& range) const {
    // Gives null without an engine, which lets DrawRange ask before it checks engine_. An element
    // that is not selectable as a whole is treated like text.
    if (!engine_) return nullptr;
    cEmbeddedElement* element = engine_->SelectedObject(&range);
    return element && (element->GetFlags() & kRunSelectableWhole) ? element : nullptr;
}

// The drag of a selection: one Step per poll of the mouse.
class cSelectionTracker : public cTracker {
  public:
    // The anchor is the piece that stays selected during the drag. The selection is held by a bare
    // pointer and must outlive the tracker.
    cSelectionTracker(cFlowSelection* selection, const cTextRange& anchor, std::int32_t unit)
        : selection_(selection), anchor_(anchor), unit_(unit) {}
    cDrawSection* Section() { return &section_; }

    bool Step(cTrackContext& context, bool tick) override {
        if (!IsMouseButtonDown()) return false;
        cFlowEngine* engine = selection_->engine_;
        cFlowView* view = engine->View();
        cEventRecord mouse;
        GetMouseEvent(&mouse);
        cShortPoint point{mouse.v, mouse.h};
        const cShortRect& r = view->GetViewRect();
        const bool outside =
            point.h < r.left || point.h >= r.right || point.v < r.top || point.v >= r.bottom;
        // Outside the view the context is asked first and can end the drag here.
        if (outside && context.CallSuspended(kNoticeBounds)) return false;
        cLongPoint delta{};
        bool scrolling = false;
        if (tick && view->AutoScrollDelta(&point, startTick_, &delta)) {
            scrolling = true;
            // Once the drag has scrolled it selects by whole lines, and it goes on so until it
            // ends, as unit_ is not set back.
            unit_ = kUnitLine;
            startTick_ = NowMilliseconds();
        }
        cTextRange range;
        // The range is extended before any scrolling, so the point is still read against the lines
        // where they were when the mouse was polled.
        if (selection_->RangeForUnit(point, unit_, true, &range)) Extend(range);
        if (scrolling) {
            if (selection_->flags_ & kSelectionScrollsItself) {
                view->ScrollBy(&delta);
                context.CallSuspended(kNoticeScrolled);
            } else {
                context.CallSuspended(kNoticeCheckScroll);
            }
        }
        return true;
    }
    void End(cTrackContext& context) override {
        // Undoes TrackMouse in reverse order: the section leaves the context before its drawing
        // ends.
        context.Pop(&section_);
        selection_->engine_->View()->EndDraw(&section_);
    }
    cFlowEngine* Engine() const override { return selection_->engine_; }

  private:
    void Extend(const cTextRange& range) {
        cTextRange next;
        // With an anchor of 10–14, a unit at 20–25 gives 10–25 and one at 3–6 gives 3–14. A unit
        // strictly inside the anchor changes nothing.
        if (anchor_.end.offset <= range.end.offset)
            next.SetPositions(anchor_.start, range.end);
        else if (anchor_.start.offset >= range.start.offset)
            next.SetPositions(range.start, anchor_.end);
        else
            return;
        const cTextRange& now = selection_->Range();
        if (next == now) return;
        // If one end stays, ExtendTo inverts only the difference, which avoids flicker at each
        // poll. An empty range, or one with both ends changed, goes through SetRange.
        if (next.start == now.start && !(now.start.offset == now.end.offset))
            selection_->ExtendTo(next.end.offset, next.end.side, false);
        else if (next.end == now.end && !(now.start.offset == now.end.offset))
            selection_->ExtendTo(next.start.offset, next.start.side, true);
        else
            selection_->SetRange(next, true);
    }

    cFlowSelection* selection_;
    cTextRange anchor_;
    std::int32_t unit_;
    std::uint32_t startTick_ = 0;
    cDrawSection section_;
};

bool cFlowSelection::RangeForUnit(cShortPoint point, std::int32_t unit, bool tracking,
                                  cTextRange* range) {
    cTextRange at;
    cRunObject* object = engine_->PointToPosition(point, &at, false);
    // A single click on an element takes its whole range; other hits go on with the start of the
    // range found.
    if (unit == kUnitCharacter && object && (object->GetFlags() & kRunIsElement) &&
        at.start.offset != at.end.offset) {
        *range = at; // the element under the point
        return true;
    }
    return RangeAtPosition(at.start, unit, tracking, range);
}

// Selects at the point, starts the drag and returns the length of the selection. If no unit is
// found there, the old selection stays and its length is returned.
std::int32_t cFlowSelection::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t count,
                                   cTrackContext* context, std::uint32_t* value) {
    const bool left = !(modifiers & kRightButton);
    // The click count serves as the unit itself. A left click beside the text then makes it a
    // line, and a third click a paragraph, which wins over the line.
    std::int32_t unit = count;
    if (left && engine_->IsLeftOfText(point)) unit = kUnitLine;
    if (left && count == 3) unit = kUnitParagraph;
    cTextRange range;
    if (!RangeForUnit(point, unit, false, &range)) return range_.end.offset - range_.start.offset;
    cTextRange anchor = range;
    bool track = left;
    if (!(modifiers & kShiftKey) || !left) {
        SetRange(range, true);
        StampTick();
        if (cEmbeddedElement* element = engine_->SelectedObject(&range_))
            if (element->GetFlags() & kRunActivateOnly) track = false;
    } else if (range.start.offset > range_.start.offset) {
        // The anchor shrinks to the end that stays. With 10–20 selected, a Shift click at 15 keeps
        // 10 and gives 10–15; one at 4 keeps 20 and gives 4–20.
        anchor.SetPositions(range_.start, range_.start);
        ExtendTo(range.end.offset, range.end.side, false);
    } else {
        anchor.SetPositions(range_.end, range_.end);
        ExtendTo(range.start.offset, range.start.side, true);
    }
    if (track) TrackMouse(anchor, point, modifiers, unit, engine_->SelectedObject(&range_),
                          context, value);
    // The side of the start is set only after the drag, since the drag compares whole positions,
    // sides included, to see what changed. With a context, the call is handed over and the
    // selection must still exist when it runs.
    auto fixSide = [this] {
        if (!IsEmpty()) range_.start.side = 0;
    };
    if (context)
        context->AfterTracking(fixSide);
    else
        fixSide();
    return static_cast<std::int32_t>(range_.end.offset - range_.start.offset);
}

void cFlowSelection::TrackMouse(const cTextRange& anchor, cShortPoint, std::uint16_t,
                                std::int32_t unit, cEmbeddedElement* element,
                                cTrackContext* context, std::uint32_t*) {
    // Without a context there is no one to feed the drag: the click stays.
    if (!context || !engine_->View() || element) return;
    auto tracker = std::make_unique<cSelectionTracker>(this, anchor, unit);
    // The section is opened and pushed before the tracker is handed over. It lives inside the
    // tracker, and moving the owning pointer does not move the object, so the address held by the
    // context stays good.
    engine_->View()->BeginDraw(tracker->Section());
    context->Push(engine_->View(), tracker->Section());
    context->BeginTracking(std::move(tracker));
}

// ---- geometry (needs the lines) ----

void cFlowSelection::DrawRange(const cTextRange& range, std::uint8_t state, RgnHandle region) {
    const bool caret = range.start.offset == range.end.offset;
    cEmbeddedElement* sole = ObjectIfSole(range);
    // Text that is off has nothing to draw, but a sole element still has to redraw itself to lose
    // its highlight.
    if (state == kHiliteOff && !sole) return;
    if (state == kHiliteInactive && (caret || !(flags_ & kSelectionShowInactive))) return;
    if (!engine_ || !engine_->View() || !gCurrentPort) return;
    if (sole) {
        sole->DrawHover();
        return;
    }
    cShortRect limit = engine_->View()->GetViewRect();
    // The bounds of the region only choose which lines are worth drawing; the rects are not cut to
    // them. An inactive outline keeps the full view, because leaving out lines would put a false
    // edge in its frame.
    if (region && state != kHiliteInactive) {
        platform::Rect b;
        region->Bounds(&b);
        limit = {static_cast<std::int16_t>(std::max<int>(limit.top, b.top)),
                 static_cast<std::int16_t>(std::max<int>(limit.left, b.left)),
                 static_cast<std::int16_t>(std::min<int>(limit.bottom, b.bottom)),
                 static_cast<std::int16_t>(std::min<int>(limit.right, b.right))};
    }
    if (state == kHiliteInactive) {
        cTempRgn outline;
        // The line rects are joined into one region and framed once, so no edges show between
        // lines. In this pen mode a second identical frame restores the pixels, which is how
        // SetHiliteState removes it.
        AddRangeRects(range, state, limit, outline);
        cPort* port = gCurrentPort;
        const cPenState pen = port->GetPenState();
        port->SetPenSize(1, 1);
        port->SetPenMode(platform::kMixNotXor);
        port->FrameRegionPattern(outline, GetGrayPattern());
        port->SetPenState(pen);
        return;
    }
    AddRangeRects(range, state, limit, nullptr);
}

void cFlowSelection::AddRangeRects(const cTextRange& range, std::uint8_t state,
                                   const cShortRect& clip, RgnHandle outline) {
    cFlowView* view = engine_->View();
    const cLineHeightTable& metrics = view->Metrics();
    if (range.start.offset == range.end.offset) {
        cLongPoint point;
        std::int32_t height = 0;
        engine_->OffsetToPoint(range.start.offset, range.start.side, &point, &height);
        // The caret is a rect two units wide, as high as the text at that position.
        AddHiliteRect(cLongRect{point.v, point.h, point.v + height, point.h + 2}, true, state,
                      outline);
        return;
    }
    const std::int32_t first = engine_->LineOfPosition(range.start.offset, range.start.side);
    const std::int32_t last = engine_->LineOfPosition(range.end.offset, range.end.side);
    for (std::int32_t line = first; line <= last; ++line) {
        cLongRect rect;
        std::int32_t ascent = 0;
        metrics.GetLineRect(line, false, &rect, &ascent);
        cShortRect port;
        metrics.DocumentRectToPort(rect, &port);
        if (port.bottom <= clip.top) continue;
        // Stopping here relies on the lines running down the page: once one is below the clip, so
        // are those after it.
        if (port.top >= clip.bottom) break;
        AddLineHilite(line, range, state, outline);
    }
    AddFloatHilites(range, clip, state, outline);
}

void cFlowSelection::AddLineHilite(std::int32_t line, const cTextRange& range, std::uint8_t state,
                                   RgnHandle outline) {
    const cLineHeightTable& metrics = engine_->View()->Metrics();
    cLongRect rect;
    std::int32_t ascent = 0;
    metrics.GetLineRect(line, false, &rect, &ascent);
    std::int32_t left = 0;
    // The left edge comes back relative to the line. With the line at 40, a left of 15 and a width
    // of 100, the rect runs from 55 to 155.
    const std::int32_t width = engine_->View()->Formatter().GetExtent(line, range, &left);
    if (width <= 0) return;
    const std::int32_t textLeft = rect.left;
    rect.left = textLeft + left;
    rect.right = rect.left + width;
    AddHiliteRect(rect, false, state, outline);
}

void cFlowSelection::AddFloatHilites(const cTextRange& range, const cShortRect& clip,
                                     std::uint8_t state, RgnHandle outline) {
    const cLineHeightTable& metrics = engine_->View()->Metrics();
    for (cRunIterator it(engine_->Runs(), range.start.offset, cRunIterator::kFloating); !it.Done();
         it.Next()) {
        // Ending at the first element past the range relies on the iterator going by rising
        // offset.
        if (it.Offset() >= range.end.offset) break;
        auto* element = dynamic_cast<cEmbeddedElement*>(it.Object());
        if (!element || !element->IsPlaced()) continue;
        cShortRect port;
        metrics.DocumentRectToPort(element->GetPlacement(), &port);
        if (port.bottom <= clip.top || port.top >= clip.bottom || port.right <= clip.left ||
            port.left >= clip.right)
            continue;
        AddHiliteRect(element->GetPlacement(), false, state, outline);
    }
}

void cFlowSelection::AddHiliteRect(const cLongRect& document, bool caret, std::uint8_t state,
                                   RgnHandle outline) {
    cPort* port = gCurrentPort;
    if (!port) return;
    cShortRect rect;
    engine_->View()->Metrics().DocumentRectToPort(document, &rect);
    // While a path is recorded the rect is added to it and nothing is inverted; GetRangeRegion
    // uses the normal drawing code in this way.
    if (port->IsRecordingPath()) {
        port->FrameRect(rect);
        return;
    }
    if (state == kHiliteShown) {
        if (caret)
            port->InvertRect(rect);
        else
            InvertRectVisibly(rect);
        return;
    }
    // What is left is the inactive state, where rects are only collected for DrawRange to frame. A
    // caret adds nothing.
    if (!caret && outline) {
        cTempRgn r(rect);
        outline->Combine(*outline, *r.Get(), platform::RegionOp::Union);
    }
}

bool cFlowSelection::HitsSelection(cShortPoint point) {
    if (IsEmpty()) return false;
    // A selection that shows no highlight cannot be hit, even if the point lies over its text.
    if (!(hilite_ == kHiliteShown || (hilite_ == kHiliteInactive && (flags_ & kSelectionShowInactive))))
        return false;
    if (engine_->IsLeftOfText(point)) return false;
    const cShortRect& view = engine_->View()->GetViewRect();
    if (point.h < view.left || point.h >= view.right || point.v < view.top || point.v >= view.bottom)
        return false;
    cTextRange at;
    cRunObject* object = engine_->PointToPosition(point, &at, false);
    // The end is exclusive: with 5–9 selected, a hit at 9 is outside.
    if (at.start.offset < range_.start.offset || at.start.offset >= range_.end.offset) return false;
    if (auto* element = dynamic_cast<cEmbeddedElement*>(object))
        if (element->IsOverHandle(point, false)) return false;
    return true;
}

// Builds the region that the highlight covers within the view; a null range means the current
// selection. The caller owns the result, which is null if it could not be made and empty if there
// is no view.
RgnHandle cFlowSelection::GetRangeRegion(const cTextRange* range) {
    const cTextRange r = range ? *range : range_;
    cFlowView* view = engine_->View();
    RgnHandle result = NewRegion();
    if (!result || !view) return result;
    cDrawSection section;
    if (view->BeginDraw(&section)) {
        cPort* port = gCurrentPort;
        cEmbeddedElement* sole = ObjectIfSole(r);
        const std::uint8_t hover = sole ? sole->GetHoverState() : 0;
        // A sole element draws by its hover state, so that is set for the recording, without
        // drawing, and put back afterwards.
        if (sole) sole->SetHoverState(1, false);
        port->BeginRegionPath();
        DrawRange(r, kHiliteShown, nullptr);
        if (RgnHandle path = port->EndRegionPath()) {
            CopyRegion(path, result);
            DisposeRegion(path);
        }
        if (sole) sole->SetHoverState(hover, false);
    }
    view->EndDraw(&section);
    cTempRgn viewRgn(view->GetViewRect());
    // The recorded lines can reach beyond the view, as DrawRange skips whole lines but does not
    // cut them; this trims them.
    result->Combine(*result, *viewRgn.Get(), platform::RegionOp::Intersect);
    return result;
}
