// Regions: sets of pixels made of rectangles, and the small rectangle type of
// the drawing layer. Rectangles are half-open (right and bottom are outside).
// The core creates, combines and tests regions only through these calls and
// never looks inside one.
#pragma once
#include <memory>
#include <vector>

namespace platform {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

enum class RegionKind { Empty, Simple, Complex };
enum class RegionOp { Intersect, Union, Difference, Xor };

class Region {
  public:
    Region();
    explicit Region(const Rect& rect);
    ~Region();
    Region(const Region& other);
    Region& operator=(const Region& other);

    void SetEmpty();
    void SetRect(const Rect& rect);
    // this = a op b; a or b may be this region.
    void Combine(const Region& a, const Region& b, RegionOp op);
    void CopyFrom(const Region& other) { *this = other; }
    void UniteRect(const Rect& rect);

    // The bounding box (all zeros when empty) and whether the region is
    // empty, one rectangle or more.
    RegionKind Bounds(Rect* out) const;
    bool IsEmpty() const;
    bool Contains(int x, int y) const;
    bool Touches(const Rect& rect) const;
    void Offset(int dx, int dy);
    // The rectangles that make the region, banded top to bottom.
    std::vector<Rect> Rects() const;
    bool operator==(const Region& other) const;

    // Regions alive in the process; tests use it to see that a region was
    // really deleted.
    static long LiveCount();

    struct Data;
    Data& data() { return *d_; }
    const Data& data() const { return *d_; }

  private:
    std::unique_ptr<Data> d_;
};

} // namespace platform
