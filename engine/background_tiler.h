// cBackgroundTiler: a page's background, as its view draws it: the page's
// background colour and, optionally, a picture repeated over the area being
// redrawn. The tile grid is anchored at the document's origin (through the
// view's line-metrics table), so tiles stay in place while the page scrolls.
// The page view makes one for its engine's view; nested views share it.
#pragma once
#include "engine/line_height_table.h"
#include "engine/tiled_picture.h"
#include "toolbox/color.h"
#include "toolbox/region.h"

class cBackgroundTiler {
  public:
    // No picture; the default background colour (light gray).
    explicit cBackgroundTiler(const cLineHeightTable* metrics);
    virtual ~cBackgroundTiler();
    cBackgroundTiler(const cBackgroundTiler&) = delete;
    cBackgroundTiler& operator=(const cBackgroundTiler&) = delete;

    // Takes over one counted use of the picture (null for none) and gives
    // back the old picture's.
    void SetPicture(cTiledPicture* picture);
    cTiledPicture* GetPicture() const { return picture_; }
    void SetBackColor(const cRgbColor& color) { backColor_ = color; }
    cRgbColor GetBackColor() const { return backColor_; }

    // Tiles the picture over the region (port coordinates) on the current
    // port: every whole tile that touches the region is copied. Nothing
    // without a picture; a picture without size or image erases the region
    // with the background colour instead.
    void Draw(RgnHandle region);

  private:
    const cLineHeightTable* metrics_;
    cRgbColor backColor_;
    cTiledPicture* picture_ = nullptr;
};
