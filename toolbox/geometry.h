// Geometry value types: 16-bit drawing rectangles and points (top, left,
// bottom, right; points vertical first), 32-bit document rectangles, and the
// positions and ranges by which everything names places in an engine's text.
//
// A point that travels as one 32-bit value holds v in its low 16 bits and h
// in its high 16 bits (the memory order of the two fields).
#pragma once
#include <cstdint>

struct cShortPoint {
    std::int16_t v = 0;
    std::int16_t h = 0;
};

struct cShortRect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
};

struct cLongPoint {
    std::int32_t v = 0;
    std::int32_t h = 0;
};

struct cLongRect {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;

    bool Contains(cLongPoint p) const { return left <= p.h && p.h <= right && top <= p.v && p.v <= bottom; }
    bool operator==(const cLongRect&) const = default;
    void Union(const cLongRect& other, cLongRect* out) const;
    // Always stores the overlap; true when it is not empty.
    bool Intersect(const cLongRect& other, cLongRect* out) const;
};

constexpr std::uint32_t PackPoint(cShortPoint p) {
    return static_cast<std::uint16_t>(p.v) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.h)) << 16);
}
constexpr cShortPoint UnpackPoint(std::uint32_t packed) {
    return cShortPoint{static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16)};
}

void SetShortRect(cShortRect* rect, std::int16_t left, std::int16_t top, std::int16_t right,
                  std::int16_t bottom);
bool IntersectShortRect(const cShortRect& a, const cShortRect& b, cShortRect* out);
void UnionShortRect(const cShortRect& a, const cShortRect& b, cShortRect* out);
bool EqualShortRect(const cShortRect& a, const cShortRect& b);
void InsetShortRect(cShortRect* rect, std::int16_t dh, std::int16_t dv);
void OffsetShortRect(cShortRect* rect, std::int16_t dh, std::int16_t dv);
bool ShortRectIsEmpty(const cShortRect& rect);
// Every edge counts as inside.
bool ShortRectContainsPoint(std::uint32_t packedPoint, const cShortRect& rect);
// The point moved inside the rectangle, returned with v in the HIGH 16 bits
// and h in the low 16 bits: the reverse of the packed argument.
std::uint32_t PinPointToShortRect(const cShortRect& rect, std::uint32_t packedPoint);
void ShortRectFromPoints(cShortPoint p1, cShortPoint p2, cShortRect* out);
// Rounded to the nearest, halves away from zero; a source span of 0 gives
// the destination start.
std::int32_t ScaleCoordinate(std::int32_t x, std::int32_t sourceStart, std::int32_t sourceSpan,
                             std::int32_t destinationStart, std::int32_t destinationSpan);
cShortPoint MapShortPoint(cShortPoint point, const cShortRect& source, const cShortRect& destination);
void MapShortRect(cShortRect* rect, const cShortRect& source, const cShortRect& destination);

// A place in an engine's text. Where a line wraps, the side says whether the
// position sticks to the end of the earlier line (set) or the start of the
// later one (clear).
struct cTextPos {
    std::uint32_t offset = 0;
    std::uint8_t side = 0;

    bool operator==(const cTextPos&) const = default;
};

struct cTextRange {
    cTextPos start;
    cTextPos end;

    cTextRange() = default;
    cTextRange(std::uint32_t startOffset, std::uint32_t endOffset, std::uint8_t startSide = 0,
               std::uint8_t endSide = 0) {
        Set(startOffset, endOffset, startSide, endSide);
    }
    void Set(std::uint32_t startOffset, std::uint32_t endOffset, std::uint8_t startSide = 0,
             std::uint8_t endSide = 0) {
        start = {startOffset, startSide};
        end = {endOffset, endSide};
    }
    void SetPositions(cTextPos s, cTextPos e) {
        start = s;
        end = e;
    }
    bool operator==(const cTextRange&) const = default;
    // Swaps the offsets (not the sides) when start lies after end.
    bool Order();
};
