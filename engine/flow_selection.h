// cFlowSelection: the engine's selection (a text range, empty for a caret)
// and how it is shown: a blinking caret, inverted line extents for a range,
// an outline while the engine is inactive, or a sole selected element's own
// decoration. It changes through SetRange and ExtendTo only: from clicks
// (characters, words with bracket matching, lines, paragraphs, extension
// with shift, drags), from the arrow keys, and from the engine's edits.
//
// Drawing goes through the engine's view inside a draw section and is held
// back while the hilite nesting is negative (the view's SuspendUpdates and
// the engine's edits lower it).
#pragma once
#include <cstdint>

#include "toolbox/geometry.h"
#include "toolbox/region.h"

class cEmbeddedElement;
class cFlowEngine;
class cTrackContext;

enum : std::uint8_t { kHiliteOff = 0, kHiliteShown = 1, kHiliteInactive = 2 };

// Selection flags.
enum : std::uint8_t {
    kSelectionScrollsItself = 0x01, // the engine's own view scrolls during drags
    kSelectionShowInactive = 0x02,  // a range stays visible (outlined) while inactive
};

// Click units.
enum : std::int32_t { kUnitCharacter = 1, kUnitWord = 2, kUnitLine = 3, kUnitParagraph = 4 };

class cFlowSelection {
  public:
    explicit cFlowSelection(cFlowEngine* engine = nullptr) : engine_(engine) {}

    const cTextRange& Range() const { return range_; }
    void GetRange(cTextRange* out) const { *out = range_; }
    // Ignored for a range outside the text or out of order.
    void SetRange(const cTextRange& range, bool show);
    // Stores a range without drawing (the engine's edits, which redraw).
    void StoreRange(const cTextRange& range) { range_ = range; }
    bool IsEmpty() const { return range_.start.offset == range_.end.offset; }

    // A mouse press: selects by the click count's unit (a click left of the
    // text selects lines, a third click the paragraph), extends with shift,
    // and for the left button tracks the drag in the context. The length of
    // the selection.
    std::int32_t Click(cShortPoint point, std::uint16_t modifiers, std::int32_t count,
                       cTrackContext* context, std::uint32_t* value);
    bool RangeForUnit(cShortPoint point, std::int32_t unit, bool tracking, cTextRange* range);
    void TrackMouse(const cTextRange& anchor, cShortPoint point, std::uint16_t modifiers,
                    std::int32_t unit, cEmbeddedElement* element, cTrackContext* context,
                    std::uint32_t* value);
    // Moves one end to a position, keeping the other; only the difference
    // is inverted when both the old and the new range are plain ranges.
    void ExtendTo(std::uint32_t offset, std::uint8_t side, bool moveStart);
    // The range a click unit gives at a text position; false when empty.
    bool RangeAtPosition(const cTextPos& position, std::int32_t unit, bool tracking,
                         cTextRange* range) const;
    // A one-character bracket or quote grows to the text up to its partner.
    void ExtendToMatching(cTextRange* range, bool backwards) const;

    void ArrowKey(std::uint32_t key, std::uint16_t modifiers);
    // New position of the moving end; false when the move needs line
    // geometry the engine cannot give (then nothing moves).
    bool MoveHorizontally(bool right, std::uint16_t modifiers, cTextPos* position);
    bool MoveVertically(bool up, std::uint16_t modifiers, cTextPos* position);

    // Showing.
    std::uint8_t HiliteState() const { return hilite_; }
    void SetHiliteState(std::uint8_t state);
    void SetActive(bool active, bool show);
    void DrawHilite(RgnHandle region);
    // Whether a drag can start at the point (it is on the shown range).
    bool HitsSelection(cShortPoint point);
    // The region the range's hilite covers (a new region the caller disposes).
    RgnHandle GetRangeRegion(const cTextRange* range);

    // Caret.
    void BlinkCaret();
    std::uint32_t GetBlinkInterval() const;
    void StampTick();
    std::uint32_t BlinkTick() const { return blinkTick_; }

    // Flags.
    std::uint8_t Flags() const { return flags_; }
    void SetFlag1(bool on);
    void ActivateObject(bool active);
    cEmbeddedElement* ObjectIfSole(const cTextRange& range) const;
    bool AnchorAtStart() const { return anchorAtStart_ != 0; }

    // Negative while highlighting is suspended.
    std::int32_t Suspension() const { return nesting_; }
    void Suspend() { --nesting_; }
    void Resume() { ++nesting_; }

    // The goal x of vertical moves; -1 none.
    std::int32_t Column() const { return goalX_; }
    void SetColumn(std::int32_t column) { goalX_ = column; }
    std::uint32_t LastTypingTime() const { return lastTyping_; }
    void StampTyping(std::uint32_t milliseconds) { lastTyping_ = milliseconds; }

  private:
    friend class cSelectionTracker;
    // Inverts the hilite of a range as the given state shows it.
    void DrawRange(const cTextRange& range, std::uint8_t state, RgnHandle region);
    void AddRangeRects(const cTextRange& range, std::uint8_t state, const cShortRect& clip,
                       RgnHandle outline);
    void AddLineHilite(std::int32_t line, const cTextRange& range, std::uint8_t state,
                       RgnHandle outline);
    void AddFloatHilites(const cTextRange& range, const cShortRect& clip, std::uint8_t state,
                         RgnHandle outline);
    void AddHiliteRect(const cLongRect& document, bool caret, std::uint8_t state,
                       RgnHandle outline);
    void DrawInSection(const cTextRange& range, std::uint8_t state);
    bool IsSeparatorAt(std::uint32_t offset) const;

    cFlowEngine* engine_;
    std::uint8_t flags_ = kSelectionScrollsItself | kSelectionShowInactive;
    std::uint8_t hilite_ = kHiliteInactive;
    std::int32_t nesting_ = 0;
    std::uint8_t anchorAtStart_ = 0;
    std::uint32_t blinkTick_ = 0;
    cTextRange range_;
    std::int32_t goalX_ = -1;
    std::uint32_t lastTyping_ = 0;
};
