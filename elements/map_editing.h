// What an image element needs of the hotspot editor the page view attaches
// to it while the image is the selected element of an active page view.
// The views implement it (cImageMapEditor); the element owns the editor
// while it is attached and deletes it when it lets it go.
#pragma once
#include <cstdint>

#include "toolbox/geometry.h"
#include "toolbox/region.h"

class cImageElement;
class cImageMap;
class cTrackContext;

class cElementMapEditor {
  public:
    virtual ~cElementMapEditor() = default;
    // On activation, a hotspot copied before the system clipboard changed
    // since is forgotten.
    virtual void Activate(bool active) = 0;
    // A crosshair over the picture while a drawing tool is chosen: true.
    virtual bool AdjustCursor(cShortPoint point, std::uint32_t modifiers) = 0;
    // The area under the point; -1 outside the picture or on no area.
    virtual std::int32_t AreaAt(cShortPoint point, bool flag) = 0;
    // A press on the picture (a drag is handed to the context); true when
    // the map or its selection changed.
    virtual bool Click(cShortPoint point, std::int32_t clickCount, std::uint16_t modifiers,
                       cTrackContext* context) = 0;
    // The areas inside the region (all of them without one), on the
    // current port.
    virtual void Draw(RgnHandle region) = 0;
    // 25, 50, 100, 150, 200, 400 or 800.
    virtual std::int16_t GetZoomPercent() const = 0;
    // Backspace (8) and Delete (127) remove the selected area: true then.
    virtual bool HandleKey(std::uint32_t character) = 0;
    // The picture's rectangle in view coordinates at natural scale.
    virtual void SetImageRect(const cShortRect& rect) = 0;
    // A press on an area that has a link: true when released over it, and
    // with follow set the link is opened.
    virtual bool TrackAreaPress(cShortPoint point, bool follow) = 0;
    // The element's map the editor edits (not owned).
    virtual void SetMap(cImageMap* map) = 0;
    // The pointer tool (not a drawing tool) is chosen.
    virtual bool PointerToolChosen() const = 0;
};

// Called by an image element whose selection highlight changed, with
// whether it became active; the page view installs it.
using cImageSelectionHook = void (*)(cImageElement* element, bool active);
inline cImageSelectionHook gImageSelectionHook = nullptr;
// Called as an image element is destroyed, for whatever still points at it.
using cImageElementGoneHook = void (*)(cImageElement* element);
inline cImageElementGoneHook gImageElementGoneHook = nullptr;
