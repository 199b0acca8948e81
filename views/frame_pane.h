// PFramePane: a node of a frame set's tree of windows inside one document
// frame. Its children are page views (the frames) and nested panes, placed
// side by side (columns) or stacked (rows) with a 4-pixel grey border
// between neighbours. The pane owns its children and their windows; the
// layout arithmetic runs on a record of the subtree (views/frame_layout.h)
// whose result is copied back to the windows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_window.h"
#include "toolbox/geometry.h"
#include "views/common_view.h"
#include "views/frame_layout.h"

class cAttrList;
class cFrameCell;
class cFrameSetGrid;
class PCommonDoc;
class PPageView;

class PFramePane : public PCommonView, public platform::FrameWindowEvents {
public:
    PFramePane();
    ~PFramePane() override;

    void GetSize(double& size, bool& relative) const {
        size = size_;
        relative = relative_;
    }
    void SetSize(double size, bool relative) {
        size_ = size;
        relative_ = relative;
    }
    void SetOrientation(std::int32_t orientation) { defaultOrientation_ = orientation; }
    // Replaces the list (owned), deleting the previous one.
    void SetExtraAttributes(cAttrList* list);
    const cAttrList* ExtraAttributes() const { return extraAttrs_.get(); }
    PCommonDoc* Document() const { return document_; }

    // The first child in order: a frame, or a nested pane's first frame.
    virtual PPageView* GetFirstPageView() const;
    // The pane and everything below it.
    virtual void SetDocument(PCommonDoc* document);
    virtual std::int32_t GetChildCount() const = 0;
    // Columns (1) when the first two children in order start at different
    // left edges, rows (0) when at the same; the default below two.
    virtual std::int32_t GetOrientation() const;
    // Left edge, then top edge.
    virtual std::vector<PCommonView*> GetChildrenInOrder() const = 0;
    // Null when no pane could be made.
    virtual PFramePane* AddNestedSet(double size, bool relative, PCommonDoc* document, cAttrList* extras);
    // Null when no view could be made; the source and scrolling are the
    // caller's.
    virtual PPageView* AddFrame(double size, bool relative, cFrameCell* cell, PCommonDoc* document,
                                cAttrList* extras);
    // The first child, the view the pane already shows, becomes the frame.
    PPageView* SetupSoleFrame(double size, bool relative, cFrameCell* cell, PCommonDoc* document);
    // The first child leaves the pane for the pending list (the frame
    // window forgets it as its active view).
    void DetachSoleFrame(PPageView* view);
    // The pane's window changed by (dw, dh): its children follow.
    virtual void Layout(std::int32_t dw, std::int32_t dh, bool redraw, bool force);
    virtual void RemoveViews() {}
    virtual void DrawBorders(platform::FramePainter& painter);
    virtual void AdjustCursor(cLongPoint point);

    bool HitTestBorder(cLongPoint point, cLongRect* border, cLongRect* both, PCommonView** before,
                       PCommonView** after) const;

    // The FRAMESET the writer puts out for this pane: a cell per child in
    // order (a nested grid for a nested pane), each SRC the frame's file
    // made relative to basePath (none: left absolute), and the COLS or ROWS
    // text from the children's sizes. Null without memory; a child that
    // cannot be described is left out.
    std::unique_ptr<cFrameSetGrid> BuildFrameSetGrid(const unsigned char* basePath) const;

    // The layout (views/frame_layout.h) on the pane's children.
    void Relayout();
    void RelayoutChildren(bool resetSizes, bool force100);
    void OnChildMoved();
    void ResizeChildTo(PCommonView* child, std::int32_t extent);
    // A child's new size and unit, the pane laid out from the sizes.
    void SetChildSize(PCommonView* child, double size, bool relative);
    // The size that expresses a child's current extent, in pixels or as a
    // percentage of what the pane has for relative children; false when
    // nothing is available.
    bool ExtentToSize(PCommonView* child, bool childRelative, bool toPercent, double* size) const;

    // Editing.
    // Divides the view: direction 0 side by side, 1 stacked. The new
    // frame, or null when it could not be made (nothing changed then).
    PPageView* SplitFrame(PPageView* view, std::int32_t direction);
    // Takes the child out (or this pane, when it collapses into its
    // parent); the window removed joins the pending list. Returns it.
    PCommonView* RemoveChild(PCommonView* child, bool relayout);
    void MoveBorder(PCommonView* before, PCommonView* after, std::int32_t d, bool redraw);
    void RedrawAllFrames();
    // True while a border drag runs.
    bool Dragging() const { return drag_ != nullptr; }

    platform::FrameWindow* Window() const { return window_.get(); }
    // The window of a child: a frame's edge or a nested pane's own.
    platform::FrameWindow* ChildWindowOf(const PCommonView* child) const;
    // The pane holding this pane (null for the root).
    PFramePane* ParentPane() const { return parent_; }
    // The pane holding a page view.
    static PFramePane* PaneOf(const PPageView* view);

    // The record of the subtree: sizes and window rectangles, children in
    // order.
    cFrameNode Snapshot() const;

    // Window events.
    void PaneMouseDown(const platform::EventRecord& event) override;
    void PaneMouseMoved(const platform::EventRecord& event) override;
    void PaneMouseUp(const platform::EventRecord& event) override;
    void PanePaint(platform::FramePainter& painter) override;
    void PaneResized(int dw, int dh) override;

    // A PCommonView's duties the pane has no use for.
    void HandleKeyPress(const cKeyEvent&) override {}
    void Click(const cMouseEvent&) override {}
    void AdjustCursor(std::int16_t, std::int16_t, const cMouseEvent&) override {}

protected:
    struct Child {
        std::unique_ptr<platform::FrameWindow> edge; // a frame's
        std::unique_ptr<PCommonView> view;           // goes first
    };
    // A hidden pane whose window is a child of this one's, not yet a child
    // of this pane; null when it cannot be made.
    virtual std::unique_ptr<PFramePane> CreateEmptyPane() = 0;
    // A frame view with its edge, a child window of this pane's; null
    // when either cannot be made.
    virtual std::unique_ptr<PPageView> CreateFrameView(PCommonDoc* document,
                                                       std::unique_ptr<platform::FrameWindow>* edge) = 0;
    // Makes the child the pane's own, at the far end, then lays out.
    void AppendChild(Child child, double size, bool relative, cAttrList* extras);
    Child TakeChild(PCommonView* child);
    std::size_t IndexOf(const PCommonView* child) const;
    void Apply(const cFrameNode& node, bool redraw);
    bool Previewing() const;

    std::unique_ptr<platform::FrameWindow> window_;
    std::vector<Child> children_; // in the order they were added
    PFramePane* parent_ = nullptr;
    PCommonDoc* document_ = nullptr;

private:
    struct Drag;
    void EndDrag(cLongPoint point, bool released);
    double size_ = 100.0;
    bool relative_ = true;
    std::unique_ptr<cAttrList> extraAttrs_;
    std::int32_t defaultOrientation_ = kFrameColumns;
    std::unique_ptr<Drag> drag_;
    friend class cFrameSetView;
};

// The children of a pane in its order.
class cPaneChildIter {
public:
    cPaneChildIter() = default;
    explicit cPaneChildIter(const PFramePane& pane) { Begin(pane); }
    void Begin(const PFramePane& pane) {
        children_ = pane.GetChildrenInOrder();
        next_ = 0;
    }
    bool Next(PCommonView** child) {
        if (next_ >= children_.size()) return false;
        *child = children_[next_++];
        return true;
    }

private:
    std::vector<PCommonView*> children_;
    std::size_t next_ = 0;
};

// Every page view below a pane, depth first in child order.
class cFrameIterator {
public:
    explicit cFrameIterator(const PFramePane& pane) : children_(pane) {}
    virtual ~cFrameIterator() = default;
    PPageView* Next();

private:
    cPaneChildIter children_;
    std::unique_ptr<cFrameIterator> sub_;
};

// Frames removed from a tree wait here (parked, hidden, pointing to no
// document) until the next tick destroys them.
void DestroyPendingFrameWindows();
std::size_t PendingFrameWindowCount();

// The SRC of a frame's saved page file: its "file:" link made relative to
// basePath (none: left absolute). False for a frame without such a file.
bool FrameFileSource(const PPageView& view, const unsigned char* basePath, std::string& src);

// The view becomes its frame window's active view (with the focus when
// asked), the previous one deactivated.
void MakeFrameActive(PPageView* view, bool focus);
