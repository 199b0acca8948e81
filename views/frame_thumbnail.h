// cFrameSetThumbnail: a miniature of a whole frame set, every frame's
// rectangle mapped into a small area with its page drawn shrunk into it and
// one frame ringed. It is painted once into a buffer of its own; drawing
// copies the buffer and then the ring. The frame picker and the frame
// questions show one each.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "toolbox/geometry.h"

class cOffscreenPort;
class PFramePane;
class PPageView;

// The window a miniature is shown in.
class cThumbnailOwner {
public:
    virtual ~cThumbnailOwner() = default;
    // Nothing is drawn into a window that does not show.
    virtual bool ThumbnailShown() const = 0;
    // Paints the miniature again (the buffer, then the ring as it now is).
    virtual void RedrawThumbnail() = 0;
    // A frame was picked.
    virtual void NotifyOwner() = 0;
};

class cFrameSetThumbnail {
public:
    struct Entry {
        PPageView* view;   // not owned
        cShortRect rect;   // in the owner's coordinates
    };

    // Builds the entries of the tree below root over the area (owner's
    // coordinates) and paints the buffer. With an only view, that frame's
    // page alone is drawn. Without an owner drawing goes to the current
    // port.
    cFrameSetThumbnail(const PFramePane& root, const cShortRect& area, PPageView* onlyView,
                       cThumbnailOwner* owner);
    virtual ~cFrameSetThumbnail();
    cFrameSetThumbnail(const cFrameSetThumbnail&) = delete;
    cFrameSetThumbnail& operator=(const cFrameSetThumbnail&) = delete;

    // The buffer, then the ring, into the current port.
    void Draw();
    // The area's top-left corner and every entry move to (left, top).
    void Offset(std::int16_t left, std::int16_t top);
    // A real index is told to the owner when it changes the selection.
    void SelectFrame(std::int32_t index, bool redraw);
    // Length-prefixed, compared without case; null deselects; a name no
    // frame has changes nothing.
    void SelectFrameByName(const unsigned char* name, bool redraw);
    void Deselect(bool redraw);
    // The selected frame's name (length-prefixed), or null.
    const unsigned char* GetSelectedName() const;

    // A press of the primary button at a point of the owner: the points of
    // the press are tested against the entries in order until one hits;
    // an unnamed frame is reported, a named one selected. Moves and the
    // release come as the window sends them.
    void TrackClick(cShortPoint point);
    void TrackMoved(cShortPoint point);
    void TrackReleased();
    bool Tracking() const { return tracking_; }

    const std::vector<Entry>& Entries() const { return frames_; }
    const cShortRect& Area() const { return area_; }
    std::int32_t Selected() const { return selected_; }
    // Whether the buffer could be painted.
    bool Painted() const { return buffer_ != nullptr; }

private:
    void Build(const PFramePane& root);
    void Render();
    void Blit();
    void DrawSelection();
    bool CanDraw() const;
    // True when the point hit an entry (the tracking ends there).
    bool TestPoint(cShortPoint point);

    std::vector<Entry> frames_;
    std::unique_ptr<cOffscreenPort> buffer_;
    cShortRect area_;
    cThumbnailOwner* owner_;
    std::int32_t selected_ = -1;
    PPageView* onlyView_;
    std::uint8_t drawPages_ = 1;
    bool tracking_ = false;
};
