// cImageMapEditor: edits the hotspots of an image window's map. It draws
// new rectangles and circles, selects, moves (Control moves a copy) and
// deletes hotspots, copies and pastes them through one process-wide
// hotspot clipboard, reorders them front to back and chooses the colour
// they are drawn in. Every change is one Undo: cImageMapAction keeps a
// snapshot of the whole map from before it.
//
// Areas stay in picture coordinates; the editor maps the pointer through
// the view's picture rectangle and zoom.
#pragma once
#include <cstdint>

#include "elements/image_map.h"
#include "elements/map_editing.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"
#include "views/action.h"

class ImageView;
class PCommonView;
class cDragRef;
class PPageView;
class cImageElement;

enum : std::uint32_t {
    kHotspotDelete = 57632,
    kHotspotCopy = 57634,
    kHotspotCut = 57635,
    kHotspotPaste = 57637,
    kRectangleTool = 50003,
    kCircleTool = 50004,
    kPolygonTool = 50005,
    kOrderButton = 50016,
    kMoveForward = 50017,
    kMoveToFront = 50018,
    kMoveBackward = 50019,
    kMoveToBack = 50020,
    kColorButton = 50021,
    kFirstMapColor = 50022,
    kLastMapColor = 50029,
};

inline constexpr std::uint32_t kActionImageMap = 501;
inline constexpr std::uint32_t kImageZoomCombo = 50008;
// The index that stands for the default area.
inline constexpr std::int32_t kDefaultAreaIndex = 32767;

class cImageMapEditor : public cElementMapEditor {
public:
    // The map is the view's (not owned).
    cImageMapEditor(cImageMap* map, ImageView* view);
    // For an image selected in a page: its own zoom, tool and colour; the
    // element points it at its map.
    cImageMapEditor(PPageView* view, cImageElement* element);
    ~cImageMapEditor() override;
    cImageMapEditor(const cImageMapEditor&) = delete;
    cImageMapEditor& operator=(const cImageMapEditor&) = delete;

    // cElementMapEditor.
    void SetMap(cImageMap* map) override { map_ = map; }
    void Activate(bool active) override;
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers) override;
    std::int32_t AreaAt(cShortPoint point, bool flag) override;
    bool Click(cShortPoint point, std::int32_t clickCount, std::uint16_t modifiers,
               cTrackContext* context) override;
    void Draw(RgnHandle region) override;
    std::int16_t GetZoomPercent() const override;
    void SetImageRect(const cShortRect& rect) override { imageRect_ = rect; }
    bool TrackAreaPress(cShortPoint point, bool follow) override;
    bool PointerToolChosen() const override;
    // The link under a point of the zoomed picture: an area's, else the
    // default URL (index 32767); null outside or on nothing.
    const cLinkRef* LinkAtPoint(cShortPoint point, std::int32_t* index) const;

    const cImageMap* Map() const { return map_; }
    cImageElement* Element() const { return element_; }
    std::int32_t CurrentTool() const;
    std::int32_t ColorIndex() const;
    // The picture's rectangle at 100% and at the zoom, in view coordinates.
    void GetImageRect(cShortRect* rect, bool zoomed) const;
    // The selected area's link (-1), or an area's; none selected: the
    // default URL.
    const cLinkRef* GetAreaLink(std::int32_t index) const;
    // The selected area takes a copy of the link (an element's editor
    // refuses without one selected); one Undo. False when not taken.
    bool SetSelectedLink(const cLinkRef* link);
    // The area (kDefaultAreaIndex: the default URL) takes a copy of the
    // link and becomes the selected one; one Undo.
    void SetAreaLink(const cLinkRef* link, std::int32_t index);
    // A URL or a file dragged over a hotspot lights it: a drop would link
    // it (kTrackEnter, kTrackLeave, kTrackInWindow; the effect to show).
    std::uint32_t DragOver(std::int16_t message, cDragRef* drag);
    // The dropped URL becomes the lit hotspot's link, keeping the frame its
    // link opened in; one Undo. None when no hotspot is lit under the drop.
    std::uint32_t Drop(cDragRef* drag);
    std::int32_t DropArea() const { return dropArea_; }
    // Handled: false for commands that are not the editor's.
    bool GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark);
    bool DoCommand(std::uint32_t id);
    // Where no drawing tools or zoom of an image window answer.
    bool ElementCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark);
    bool DoElementCommand(std::uint32_t id);

    // A press at a view point; taken when it started something.
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t tool);
    // The drag goes on to the point; false when no drag runs.
    bool TrackTo(cShortPoint point);
    void EndTrack();
    bool Tracking() const { return drag_.kind != DragKind::None; }
    // Backspace and Delete remove the selected hotspot.
    bool HandleKey(std::uint32_t character) override;

    // The polygon tool: each press is a vertex; a press within the
    // double-click time and 2 pixels of the last vertex ends the polygon.
    void PolygonPress(cShortPoint point, std::uint32_t now, std::uint32_t doubleClickTime);
    // The rubber line from the last vertex follows the pointer.
    void PolygonPointer(cShortPoint point);
    // Ends the polygon with the vertices it has (the grab was lost).
    void EndPolygon();
    bool DrawingPolygon() const { return vertices_.Count() > 0; }
    // The vertices so far and the rubber line, on the current port.
    void DrawPendingPolygon() const;

    std::int32_t SelectedArea() const;
    void Deselect();
    // Whether the process-wide hotspot clipboard holds a hotspot.
    static bool ClipboardHolds();
    // Frees the copied hotspot; false when there was none.
    static bool FreeClipboard();

private:
    enum class DragKind { None, NewArea, Move, Resize };
    struct Drag {
        DragKind kind = DragKind::None;
        cShortPoint start{};
        std::int32_t index = -1;
        std::int16_t movedH = 0;  // picture pixels applied so far
        std::int16_t movedV = 0;
        bool copy = false;
        bool started = false;
        std::int32_t shape = kAreaRect;  // of a new area
        cShortPoint fixed{};             // a resize's corner that stays (view)
        cShortPoint grab{};              // the press's distance from the moving corner
    };
    // A press on a corner handle of the selected hotspot starts a resize.
    bool BeginResize(cShortPoint point);

    cShortPoint ToPicture(cShortPoint point) const;
    void SetCurrentTool(std::int32_t tool);
    // Opens the link as the application opens links (relative to the
    // picture's file for an image window).
    void FollowLink(const cLinkRef& link);
    void SetColorIndex(std::int32_t index);
    // An element editor's zoom step: the line is laid out again.
    void SetZoom(int index);
    bool ZoomFits(int index) const;
    void RecordUndo();
    // Puts the record at the index without copying its link or polygon.
    bool InsertRecord(std::int32_t index, const cImageMapArea& area);
    void DeleteSelected();
    void CopySelected();
    void Paste();
    void ChangeOrder(std::uint32_t id);
    void Changed();
    // The picture drawn again, the selection as it is.
    void Redraw();
    // The area a link dragged now would go to: the hotspot under the
    // pointer, or in an image window the default area; -1 for none.
    std::int32_t AreaForDrop(cDragRef* drag) const;
    // The area under a view point: its index, kNoAreaHit on the picture
    // away from every area, -1 outside the picture.
    std::int32_t HitAt(cShortPoint point) const;
    void SetDropArea(std::int32_t index);

    cImageMap* map_;
    PCommonView* view_;
    ImageView* imageView_ = nullptr;  // for an image window
    PPageView* pageView_ = nullptr;  // for an image in a page
    cImageElement* element_ = nullptr;
    cShortRect imageRect_{};  // an element's picture at 100%
    int zoomIndex_ = 2;
    std::int32_t colorIndex_ = 2;
    std::int32_t tool_ = 50002;
    Drag drag_;
    std::int32_t pasteOffset_ = 0;
    std::int32_t dropArea_ = -1;  // lit under a link being dragged
    // A polygon being drawn: its vertices in view coordinates.
    cPointList vertices_;
    cShortPoint pointer_{};
    cShortPoint lastPress_{};
    std::uint32_t lastPressTime_ = 0;
    bool ended_ = false;  // the last press ended a polygon
};

// Undo and Redo swap the saved map with the view's (or the element's).
class cImageMapAction : public cAction {
public:
    explicit cImageMapAction(ImageView* view);
    explicit cImageMapAction(cImageElement* element);
    ~cImageMapAction() override;
    ResultCode Do() override { return kNoErr; }
    ResultCode Undo() override;
    ResultCode Redo() override { return Undo(); }

    // The element is going: the record no longer does anything.
    static void ForgetElement(cImageElement* element);

private:
    ImageView* view_ = nullptr;
    cImageElement* element_ = nullptr;
    cImageMap* saved_ = nullptr;  // owned; null for an empty map
};
