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
#include "toolbox/geometry.h"
#include "toolbox/result.h"
#include "views/action.h"

class ImageView;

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

class cImageMapEditor {
public:
    // The map is the view's (not owned).
    cImageMapEditor(cImageMap* map, ImageView* view) : map_(map), view_(view) {}
    ~cImageMapEditor();
    cImageMapEditor(const cImageMapEditor&) = delete;
    cImageMapEditor& operator=(const cImageMapEditor&) = delete;

    void SetMap(cImageMap* map) { map_ = map; }
    // Handled: false for commands that are not the editor's.
    bool GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark);
    bool DoCommand(std::uint32_t id);

    // A press at a view point; taken when it started something.
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t tool);
    // The drag goes on to the point; false when no drag runs.
    bool TrackTo(cShortPoint point);
    void EndTrack();
    bool Tracking() const { return drag_.kind != DragKind::None; }
    // Backspace and Delete remove the selected hotspot.
    bool HandleKey(std::uint32_t character);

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
    void RecordUndo();
    // Puts the record at the index without copying its link or polygon.
    bool InsertRecord(std::int32_t index, const cImageMapArea& area);
    void DeleteSelected();
    void CopySelected();
    void Paste();
    void ChangeOrder(std::uint32_t id);
    void Changed();

    cImageMap* map_;
    ImageView* view_;
    Drag drag_;
    std::int32_t pasteOffset_ = 0;
    // A polygon being drawn: its vertices in view coordinates.
    cPointList vertices_;
    cShortPoint pointer_{};
    cShortPoint lastPress_{};
    std::uint32_t lastPressTime_ = 0;
    bool ended_ = false;  // the last press ended a polygon
};

// Undo and Redo swap the saved map with the view's.
class cImageMapAction : public cAction {
public:
    explicit cImageMapAction(ImageView* view);
    ~cImageMapAction() override { delete saved_; }
    ResultCode Do() override { return kNoErr; }
    ResultCode Undo() override;
    ResultCode Redo() override { return Undo(); }

private:
    ImageView* view_;
    cImageMap* saved_ = nullptr;  // owned; null for an empty map
};
