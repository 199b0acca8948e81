// Image maps: an ordered list of clickable areas over an image, each a
// rectangle, a circle or a polygon with a link, plus an optional default
// link. Client-side maps (MAP and AREA tags) and server-side map files share
// this model.
//
// Areas are stored in image coordinates (pixels of the image at 100 %). For
// drawing, hit testing and editing an area converts itself to view
// coordinates with the image's rectangle in the view (at 100 %; its top-left
// corner is the image's origin) and the zoom percentage, and back.
//
// Shapes as regions and hit tests: rectangles hold their top and left edges
// but not their bottom and right ones (corners given reversed are put in
// order), circles are the ellipse inside their bounds, polygons fill by the
// even-odd rule, a pixel counting as inside when its centre is. GetRegion
// makes exactly the pixels ContainsPoint answers true for, so that what is
// drawn as an area's region is what takes its clicks.
#pragma once
#include <cstdint>

#include "toolbox/attr_list.h"
#include "toolbox/color.h"
#include "toolbox/dyn_array.h"
#include "toolbox/geometry.h"
#include "toolbox/link_ref.h"
#include "toolbox/region.h"
#include "toolbox/result.h"

inline constexpr std::int32_t kAreaRect = 0;
inline constexpr std::int32_t kAreaCircle = 1;
inline constexpr std::int32_t kAreaPolygon = 2;

// What a hit test gives when no area holds the point.
inline constexpr std::int32_t kNoAreaHit = 32767;

// A list of packed points (vertical in the low 16 bits, horizontal in the
// high 16 bits): the form in which shapes are set and read.
class cPointList : public cDynArray {
  public:
    cPointList() : cDynArray(sizeof(std::uint32_t), 8) {}
    ResultCode Append(cShortPoint p) {
        const std::uint32_t packed = PackPoint(p);
        return Insert(-1, &packed, 1) ? kNoErr : kMemFullErr;
    }
    cShortPoint Point(std::int32_t i) const {
        return UnpackPoint(*static_cast<const std::uint32_t*>(At(i)));
    }
};

// The points of a polygon area and their bounds: the smallest rectangle
// holding every point, grown by 1 on every side (0 when there are none).
class cPolygon : public cPointList {
  public:
    cPolygon() = default;

    void GetBounds(cShortRect* out) const { *out = bounds_; }
    // A copy of the list's points; on failure the polygon is emptied.
    ResultCode SetPoints(const cDynArray& list);
    void Offset(std::int16_t dh, std::int16_t dv);
    // Points and bounds mapped from one rectangle onto another.
    void Map(const cShortRect& from, const cShortRect& to);
    bool ContainsPoint(cShortPoint p) const;
    // On the current port: a line from each point to the next, and from the
    // last back to the first.
    void DrawOutline() const;
    // The pixels ContainsPoint holds, into the region.
    void GetRegion(RgnHandle region) const;

  private:
    cShortRect bounds_;
};

// When percent is not 100 the bottom-right corner moves so that the size is
// scaled (truncating toward zero); the top-left corner stays.
void ScaleShortRect(cShortRect* rect, std::int16_t percent);

// One area: a plain record inside the map's array. Its link and polygon are
// its own, freed by Free.
struct cImageMapArea {
    std::int32_t shape = kAreaRect;
    // Rectangle: itself, as given (corners may come reversed). Circle: the
    // square around it. Polygon: the polygon's bounds.
    cShortRect bounds;
    cLinkRef* link = nullptr;
    cPolygon* polygon = nullptr;
    std::uint8_t imageCoords = 1;
    std::uint8_t selected = 0;
    std::uint8_t visible = 1;

    void Init(std::int32_t newShape);
    void Free();

    // The link when it holds a URL, else null.
    const cLinkRef* GetUrl() const { return link && link->URL() ? link : nullptr; }
    // The link's unrecognised attributes (written after the AREA's own).
    const cAttrList* GetLinkExtras() const { return link ? link->GetExtraAttrs() : nullptr; }
    // Null removes the link; otherwise the area's link becomes a deep copy.
    // -108 (link unchanged) when memory runs out.
    ResultCode SetUrl(const cLinkRef* newLink);

    // Rectangle: two points (top-left, bottom-right). Circle: the centre and
    // a point on the circle. Polygon: its points. -50 for a wrong count or
    // shape, nothing changed. The list is deleted unless keepList is set.
    ResultCode SetPoints(cDynArray* list, bool keepList);
    // Replaces the list's content by the shape's points.
    ResultCode GetPoints(cDynArray& list) const;
    ResultCode CopyTo(cImageMapArea& other) const;

    void SetBounds(const cShortRect& rect) { bounds = rect; }
    // The bounds in view coordinates; with handles, grown to hold them.
    void GetBounds(cShortRect* out, const cShortRect& imageRect, std::int16_t percent,
                   bool withHandles) const;
    void Offset(std::int16_t dh, std::int16_t dv);
    void SetBoundsInView(const cShortRect& rect, const cShortRect& imageRect, std::int16_t percent);
    // The 5 x 5 squares inside the corners of the view bounds: top-left,
    // top-right, bottom-right, bottom-left.
    void GetHandles(const cShortRect& imageRect, std::int16_t percent, cShortRect handles[4]) const;
    void ToViewCoords(const cShortRect& imageRect, std::int16_t percent);
    void ToImageCoords(const cShortRect& imageRect, std::int16_t percent);

    // Whether the area's region (plus its handles when it is selected and
    // they are asked for) holds the view point.
    bool ContainsPoint(cShortPoint viewPoint, const cShortRect& imageRect, std::int16_t percent,
                       bool withHandles) const;
    // The same pixels as a region in view coordinates.
    void GetRegion(RgnHandle region, const cShortRect& imageRect, std::int16_t percent,
                   bool withHandles) const;
    // The union of the four handles.
    void HandlesRegion(const cShortRect& imageRect, std::int16_t percent, RgnHandle region) const;
    // A visible area's outline on the current port in the colour (with
    // not-xor mixing when asked), a selected area's handles, and, unless
    // drawn with xor, its link's file name as a label inside.
    void Draw(const cShortRect& imageRect, std::int16_t percent, const cRgbColor& color,
              bool xorMode) const;
};

class cImageMap : public cDynArray {
  public:
    cImageMap();
    ~cImageMap() override;

    // Removing areas frees their links and polygons.
    std::int32_t Remove(std::int32_t index, std::int32_t n) override;
    // A deep copy into another map; -50 for any other array.
    ResultCode CopyTo(cDynArray& destination) const override;

    cImageMapArea& Area(std::int32_t i) { return *static_cast<cImageMapArea*>(At(i)); }
    const cImageMapArea& Area(std::int32_t i) const {
        return *static_cast<const cImageMapArea*>(At(i));
    }
    // Takes the area's link and polygon; on failure the caller keeps them.
    ResultCode AppendArea(const cImageMapArea& area);

    // The default link when it holds a URL, else null.
    const cLinkRef* GetDefaultUrl() const { return defaultLink_.URL() ? &defaultLink_ : nullptr; }
    // A deep copy; null empties the default link. -108 (link then empty).
    ResultCode SetDefaultUrl(const cLinkRef* link) { return defaultLink_.CopyFrom(link); }
    const cLinkRef* GetAreaUrl(std::int32_t index) const { return Area(index).GetUrl(); }
    ResultCode SetAreaUrl(std::int32_t index, const cLinkRef* link) {
        return Area(index).SetUrl(link);
    }
    std::int32_t LastSelectedArea() const;
    // A deep copy, or null when memory runs out.
    cImageMap* Clone() const;

    // The first area, in order, that holds the point; kNoAreaHit when none.
    std::int32_t HitTest(cShortPoint point, const cShortRect& imageRect, std::int16_t percent,
                         bool withHandles) const;
    // The hit area's link, or the default link (index kNoAreaHit) when no
    // area is hit.
    const cLinkRef* UrlAtPoint(cShortPoint point, const cShortRect& imageRect,
                               std::int16_t percent, std::int32_t* index) const;
    // The union of the first n areas' regions (without handles); false, and
    // the region emptied, for n = 0.
    bool AreasRegion(std::int32_t n, const cShortRect& imageRect, std::int16_t percent,
                     RgnHandle region) const;
    bool IsEmpty() const { return Count() == 0 && !GetDefaultUrl(); }

  private:
    cLinkRef defaultLink_;
};
