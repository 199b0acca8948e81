// cFloatLayout: the elements that float at the left or right edge of an
// engine's text (alignment 3 or 4). It tells the line breaker how much room
// floats take from a line and how far a clearing break must reach down,
// places every float (starting at the line where its character stands, or
// just below it) and lays out again the lines a moved float covers; it also
// says how far an edit around a float reaches, and draws and hit-tests
// floats. A text without floats never gets past the first test of any
// operation.
#pragma once
#include <cstdint>

#include "toolbox/dyn_array.h"
#include "toolbox/geometry.h"
#include "toolbox/region.h"

class cRunTable;
class cLineTable;
class cLineHeightTable;
class cParagraphTree;
class cEmbeddedElement;
class cChangeRecord;

class cFloatLayout {
  public:
    cFloatLayout() = default;
    void Attach(cRunTable* runs, cLineTable* lines, cLineHeightTable* metrics,
                cParagraphTree* tree);

    // Widens the indents for a line of the given height at the line's top;
    // the height becomes the distance to the next float starting below the
    // line's top (0 when none). Returns the floats-free flag.
    bool GetFloatMargins(std::int32_t line, std::int32_t* leftIndent, std::int32_t* rightIndent,
                         std::int32_t* height) const;
    // Extra pixels a clearing break (21, 22, 23) needs below the floats.
    std::int32_t GetClearOffset(std::int32_t line, std::int32_t heightSoFar,
                                unsigned char mark) const;
    void PlaceFloats(std::int32_t* firstLine, std::int32_t* lastLine, std::int32_t extraHeight,
                     const cShortRect* clip, bool* unchanged);
    void ReplaceFloats(const cShortRect* clip);
    // Bytes after end that a recalculation must also cover.
    std::int32_t GetAffectedLines(std::uint32_t start, std::uint32_t end,
                                  const cChangeRecord* record) const;
    void DrawFloats(RgnHandle region, std::uint32_t flags);
    cEmbeddedElement* FindFloatAt(cShortPoint portPoint, cTextRange* range) const;

    std::int32_t LowestFloatBottom() const { return lowestBottom_; }
    bool HasFloats() const;

  private:
    // The floats in text order, found again only when one came or went.
    std::int32_t FloatCount() const;
    cEmbeddedElement* FloatAt(std::int32_t i) const {
        return *static_cast<cEmbeddedElement* const*>(floats_.At(i));
    }
    const cLineHeightTable& Metrics() const;
    // The text's left, right and top in document coordinates.
    void TextRect(cLongRect* rect) const;
    std::int32_t LineTop(std::int32_t line) const;
    void PlaceFloat(std::int32_t index, std::uint32_t offset, cLongRect* placed,
                    const cShortRect* clip);
    void AvoidOtherFloats(std::int32_t index, bool isLeft, cLongRect* rect) const;
    // Offsets of the floats, in the list's order (one walk of the runs).
    bool FloatOffsets(cDynArray* offsets) const;
    // Places every float in text order, laying out the lines moved floats
    // cover.
    void PlaceAll(std::int32_t* firstLine, std::int32_t* lastLine, std::int32_t extraHeight,
                  const cShortRect* clip, bool* unchanged);
    // Lays out again the lines of [first, last] whose indents the floats no
    // longer give; whether there were any.
    bool RelayoutStaleLines(std::int32_t* firstLine, std::int32_t* lastLine);
    bool RelayoutForFloat(const cLongRect& oldRect, const cLongRect& newRect,
                          std::int32_t* firstLine, std::int32_t* lastLine,
                          std::int32_t extraHeight, bool* unchanged);

    cRunTable* runs_ = nullptr;
    cLineTable* lines_ = nullptr;
    cLineHeightTable* metrics_ = nullptr;
    cParagraphTree* tree_ = nullptr;
    mutable cDynArray floats_{sizeof(cEmbeddedElement*), 8};
    mutable std::uint32_t floatsVersion_ = 0;
    mutable bool floatsKnown_ = false;
    std::int32_t lowestBottom_ = 0;
    std::uint8_t earlyStop_ = 1;
};
