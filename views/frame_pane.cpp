/*
 * Runs a tree of frame panes on real windows: building it, laying it out, dragging its borders,
 * splitting and removing frames. Layout methods share one path: Snapshot copies sizes and window
 * rectangles into a record, a free function of the same or a similar name works on the record, and
 * Apply writes the sizes back and moves the windows that differ. Mouse events go from a press that
 * creates the Drag, through moves, to EndDrag, which posts an action for the resize. Frames taken
 * out of the tree are unlinked and parked in a shared list, and DestroyPendingFrameWindows empties
 * it later.
 */
#include "views/frame_pane.h"

#include <algorithm>
#include <new>

#include "app/common_doc.h"
#include "app/common_window.h"
#include "app/html_doc.h"
#include "elements/frame_set.h"
#include "platform/input_state.h"
#include "toolbox/attr_list.h"
#include "views/frame_actions.h"
#include "views/frame_geometry.h"
#include "views/page_view.h"

namespace {

// The frames removed from a tree, destroyed at the next tick.
struct cPendingWindow {
    // Members are destroyed in reverse order, so the view goes before the edge window around it.
    // The edge is null for a nested pane, which has a window of its own.
    std::unique_ptr<platform::FrameWindow> edge;
    std::unique_ptr<PCommonView> view;
};
std::vector<cPendingWindow>& PendingWindows() {
    static std::vector<cPendingWindow> pending;
    return pending;
}

// Every page view below a view (itself when it is one).
void CollectPages(PCommonView* view, std::vector<PPageView*>& pages) {
    if (auto* page = dynamic_cast<PPageView*>(view)) {
        pages.push_back(page);
        return;
    }
    if (auto* pane = dynamic_cast<PFramePane*>(view))
        for (PCommonView* child : pane->GetChildrenInOrder()) CollectPages(child, pages);
}

// A window parked for destruction points to no frame and no document.
void Orphan(PCommonView* view) {
    // Children are unlinked before their pane, while the tree below it can still be walked.
    if (auto* pane = dynamic_cast<PFramePane*>(view))
        for (PCommonView* child : pane->GetChildrenInOrder()) Orphan(child);
    if (auto* page = dynamic_cast<PPageView*>(view)) page->SetDocument(nullptr);
    // The frame is told while the view still points to it; once the link is cleared there would be
    // no way to reach it.
    if (PCommonWindow* frame = view->GetParentFrame()) frame->ViewLeaving(view);
    view->SetParentFrame(nullptr);
}

}  // namespace

// State of one border drag, alive from mouse down to mouse up. A live drag moves the frames as the
// mouse moves and sums the steps in delta; otherwise only border follows the mouse, and the whole
// distance from startEdge is applied on release.
struct PFramePane::Drag {
    PCommonView* before = nullptr;
    PCommonView* after = nullptr;
    std::int32_t orientation = kFrameColumns;
    cLongRect border;
    cLongRect limit;
    std::int32_t startEdge = 0;
    std::int32_t lastEdge = 0;
    std::int32_t delta = 0;
    bool live = true;
    bool inside = true;
};

PFramePane::PFramePane() = default;

PFramePane::~PFramePane() {
    // The children and their windows go before the pane's own window.
    children_.clear();
}

void PFramePane::SetExtraAttributes(cAttrList* list) {
    // Takes the list over. Resetting to the pointer already held would destroy the list and keep a
    // dangling pointer to it.
    if (list != extraAttrs_.get()) extraAttrs_.reset(list);
}

bool PFramePane::Previewing() const {
    const auto* document = dynamic_cast<const PHtmlDoc*>(document_);
    return document && document->Previewing();
}

// Looks only down the first child at each level, so the answer is null when that path ends in an
// empty pane, even if later children hold pages.
PPageView* PFramePane::GetFirstPageView() const {
    const std::vector<PCommonView*> children = GetChildrenInOrder();
    if (children.empty()) return nullptr;
    if (auto* page = dynamic_cast<PPageView*>(children.front())) return page;
    if (auto* pane = dynamic_cast<PFramePane*>(children.front())) return pane->GetFirstPageView();
    return nullptr;
}

void PFramePane::SetDocument(PCommonDoc* document) {
    document_ = document;
    for (Child& child : children_) {
        if (auto* page = dynamic_cast<PPageView*>(child.view.get()))
            page->SetDocument(document);
        else if (auto* pane = dynamic_cast<PFramePane*>(child.view.get()))
            pane->SetDocument(document);
    }
}

// With two or more children the orientation is not stored but read from where their windows stand,
// so defaultOrientation_ has no say then. Code that adds a window must place it accordingly before
// asking again.
std::int32_t PFramePane::GetOrientation() const {
    if (GetChildCount() < 2) return defaultOrientation_;
    return PaneOrientation(Snapshot());
}

platform::FrameWindow* PFramePane::ChildWindowOf(const PCommonView* child) const {
    // A child without an edge window has to be a nested pane; the cast relies on that.
    for (const Child& each : children_)
        if (each.view.get() == child)
            return each.edge ? each.edge.get() : static_cast<const PFramePane*>(child)->Window();
    return nullptr;
}

// Starts from the root pane of the view's frame, so it works from any page view. Null means the
// view has no frame, the frame has no pane tree, or the tree does not hold the view.
PFramePane* PFramePane::PaneOf(const PPageView* view) {
    auto* frame = view ? view->GetParentFrame() : nullptr;
    auto* root = frame ? dynamic_cast<PFramePane*>(frame->GetFrameSetView()) : nullptr;
    if (!root) return nullptr;
    // Depth first through the tree: frames are few.
    std::vector<PFramePane*> panes{root};
    while (!panes.empty()) {
        PFramePane* pane = panes.back();
        panes.pop_back();
        for (const Child& child : pane->children_) {
            if (child.view.get() == view) return pane;
            if (auto* nested = dynamic_cast<PFramePane*>(child.view.get())) panes.push_back(nested);
        }
    }
    return nullptr;
}

// Gives a position in children_, or its size when the child is absent. It must not be used on a
// record's children, which follow GetChildrenInOrder.
std::size_t PFramePane::IndexOf(const PCommonView* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].view.get() == child) return i;
    return children_.size();
}

// Copies the whole subtree, nested panes included. A child without a window keeps a zero
// rectangle, and the record's children stand in the order GetChildrenInOrder gives, which is how
// the other methods find a child's record by index.
cFrameNode PFramePane::Snapshot() const {
    cFrameNode node;
    node.size = size_;
    node.relative = relative_;
    node.pane = true;
    node.defaultOrientation = defaultOrientation_;
    if (window_) {
        const platform::Rect r = window_->WindowRect();
        // The root stands at the frame's client origin.
        node.x = parent_ ? r.left : 0;
        node.y = parent_ ? r.top : 0;
        node.width = r.Width();
        node.height = r.Height();
    }
    for (PCommonView* child : GetChildrenInOrder()) {
        if (auto* pane = dynamic_cast<PFramePane*>(child)) {
            node.children.push_back(pane->Snapshot());
            continue;
        }
        cFrameNode leaf;
        if (auto* page = dynamic_cast<PPageView*>(child)) page->GetFrameSize(leaf.size, leaf.relative);
        if (platform::FrameWindow* window = ChildWindowOf(child)) {
            const platform::Rect r = window->WindowRect();
            leaf.x = r.left;
            leaf.y = r.top;
            leaf.width = r.Width();
            leaf.height = r.Height();
        }
        node.children.push_back(leaf);
    }
    return node;
}

// Pairs views and records by index, so the record must come from a Snapshot of this same tree with
// no child added, removed or moved since. The pane's own size and window are left alone; only what
// lies below it is written.
void PFramePane::Apply(const cFrameNode& node, bool redraw) {
    const std::vector<PCommonView*> children = GetChildrenInOrder();
    platform::FrameRedrawGuard guard(window_.get(), redraw);
    for (std::size_t i = 0; i < children.size() && i < node.children.size(); ++i) {
        const cFrameNode& record = node.children[i];
        platform::FrameWindow* window = ChildWindowOf(children[i]);
        if (auto* page = dynamic_cast<PPageView*>(children[i])) page->SetFrameSize(record.size, record.relative);
        if (window) {
            const platform::Rect r = window->WindowRect();
            // Windows already in place are not touched, so a layout that changes nothing moves
            // nothing.
            if (r.left != record.x || r.top != record.y) window->Move(record.x, record.y);
            if (r.Width() != record.width || r.Height() != record.height) window->Resize(record.width, record.height);
        }
        if (auto* pane = dynamic_cast<PFramePane*>(children[i])) {
            pane->SetSize(record.size, record.relative);
            pane->Apply(record, redraw);
        }
    }
}

// The pane's window must already have its new size, since Snapshot reads it from there; dw and dh
// tell the layout what the size was before.
void PFramePane::Layout(std::int32_t dw, std::int32_t dh, bool redraw, bool force) {
    cFrameNode node = Snapshot();
    LayoutPane(node, dw, dh, force);
    Apply(node, redraw);
}

void PFramePane::Relayout() { RelayoutChildren(false, false); }

void PFramePane::RelayoutChildren(bool resetSizes, bool force100) {
    // The record is laid out by the free function of the same name; without the leading colons the
    // call would find this method instead.
    cFrameNode node = Snapshot();
    ::RelayoutChildren(node, resetSizes, force100);
    Apply(node, false);
}

void PFramePane::OnChildMoved() {
    cFrameNode node = Snapshot();
    ::OnChildMoved(node);
    Apply(node, false);
}

void PFramePane::ResizeChildTo(PCommonView* child, std::int32_t extent) {
    const std::vector<PCommonView*> children = GetChildrenInOrder();
    // The position in this list is also the position in the record, because both come from
    // GetChildrenInOrder with no window moved between them.
    const auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    cFrameNode node = Snapshot();
    ::ResizeChildTo(node, node.children[static_cast<std::size_t>(it - children.begin())], extent);
    Apply(node, false);
}

void PFramePane::SetChildSize(PCommonView* child, double size, bool relative) {
    const std::vector<PCommonView*> children = GetChildrenInOrder();
    const auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    cFrameNode node = Snapshot();
    ::SetChildSize(node, node.children[static_cast<std::size_t>(it - children.begin())], size, relative);
    Apply(node, false);
}

bool PFramePane::ExtentToSize(PCommonView* child, bool childRelative, bool toPercent, double* size) const {
    const std::vector<PCommonView*> children = GetChildrenInOrder();
    const auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return false;
    const cFrameNode node = Snapshot();
    return ::ExtentToSize(node, node.children[static_cast<std::size_t>(it - children.begin())], childRelative,
                          toPercent, size);
}

// Takes over the child and passes extras on to its view. The size is stored before the layout at
// the end, which works from it.
void PFramePane::AppendChild(Child child, double size, bool relative, cAttrList* extras) {
    PCommonView* view = child.view.get();
    auto* pane = dynamic_cast<PFramePane*>(view);
    platform::FrameWindow* window = child.edge ? child.edge.get() : pane ? pane->Window() : nullptr;
    // Read before the child joins, while the orientation still depends only on children that have
    // been placed.
    const std::int32_t orientation = GetOrientation();
    const platform::Rect own = window_ ? window_->WindowRect() : platform::Rect{};
    if (pane) pane->parent_ = this;
    children_.push_back(std::move(child));
    if (window) {
        window->SetParent(window_.get());
        // A later child starts at the pane's far edge, so that its left edge differs from the
        // first child's in columns and equals it in rows. In columns 400 wide it stands at x = 400
        // until the layout packs it.
        if (children_.size() == 1) {
            window->Move(0, 0);
        } else if (orientation == kFrameColumns) {
            window->Move(own.Width(), 0);
        } else {
            window->Move(0, own.Height());
        }
        if (orientation == kFrameColumns)
            window->Resize(64, own.Height());
        else
            window->Resize(own.Width(), 64);
    }
    if (pane) {
        pane->SetExtraAttributes(extras);
        pane->SetSize(size, relative);
    } else if (auto* page = dynamic_cast<PPageView*>(view)) {
        page->SetFrameExtras(extras);
        page->SetFrameSize(size, relative);
    }
    if (relative)
        OnChildMoved();
    else
        ResizeChildTo(view, NearestPixel(size));
}

// Hands ownership to the caller and does nothing to windows, documents or layout. An unknown view
// gives an empty Child. The raw pointer stays good as long as the caller keeps the result.
PFramePane::Child PFramePane::TakeChild(PCommonView* view) {
    Child taken;
    const std::size_t i = IndexOf(view);
    if (i >= children_.size()) return taken;
    taken = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    if (auto* pane = dynamic_cast<PFramePane*>(view)) pane->parent_ = nullptr;
    return taken;
}

// Owns extras from the moment it is called, so a failure to create the pane has to delete them.
PFramePane* PFramePane::AddNestedSet(double size, bool relative, PCommonDoc* document, cAttrList* extras) {
    std::unique_ptr<PFramePane> pane = CreateEmptyPane();
    if (!pane) {
        delete extras;
        return nullptr;
    }
    PFramePane* made = pane.get();
    made->SetParentFrame(GetParentFrame());
    Child child;
    child.view = std::move(pane);
    AppendChild(std::move(child), size, relative, extras);
    made->SetDocument(document);
    made->Window()->Show(true);
    return made;
}

namespace {

void TakeCellSettings(PPageView* view, cFrameCell* cell) {
    if (!cell) return;
    view->SetFrameName(reinterpret_cast<const unsigned char*>(cell->name), cell->name ? cell->nameLength : 0);
    // Margins are held to -1..32767 before the cast, as larger values would change when narrowed
    // to 16 bits.
    view->SetMargins(static_cast<std::int16_t>(std::clamp(cell->marginWidth, -1, 32767)),
                     static_cast<std::int16_t>(std::clamp(cell->marginHeight, -1, 32767)));
    view->SetResizable(cell->resize);
}

}  // namespace

// Like AddNestedSet, it owns extras even when it fails. The frame and document are set on the view
// before AppendChild lays it out.
PPageView* PFramePane::AddFrame(double size, bool relative, cFrameCell* cell, PCommonDoc* document,
                                cAttrList* extras) {
    Child child;
    std::unique_ptr<PPageView> view = CreateFrameView(document, &child.edge);
    if (!view) {
        delete extras;
        return nullptr;
    }
    PPageView* made = view.get();
    made->SetParentFrame(GetParentFrame());
    made->SetDocument(document);
    TakeCellSettings(made, cell);
    child.edge->Resize(48, 48);
    child.view = std::move(view);
    AppendChild(std::move(child), size, relative, extras);
    return made;
}

// Reuses the frame already standing first instead of creating one. When there is none, or it is
// not a page view, the cell is left as it was and still has its extra attributes.
PPageView* PFramePane::SetupSoleFrame(double size, bool relative, cFrameCell* cell, PCommonDoc* document) {
    if (children_.empty()) return nullptr;
    auto* view = dynamic_cast<PPageView*>(children_.front().view.get());
    if (!view) return nullptr;
    view->SetFrameSize(size, relative);
    if (cell) view->SetFrameExtras(cell->TakeExtraAttributes());
    view->SetDocument(document);
    TakeCellSettings(view, cell);
    if (!relative) {
        platform::FrameWindow* window = children_.front().edge.get();
        const platform::Rect r = window->WindowRect();
        // A pixel size sets the window's extent along the orientation directly; a relative one is
        // left for Relayout to work out.
        if (GetOrientation() == kFrameColumns)
            window->Resize(NearestPixel(size), r.Height());
        else
            window->Resize(r.Width(), NearestPixel(size));
    } else {
        Relayout();
    }
    return view;
}

void PFramePane::DetachSoleFrame(PPageView* view) {
    if (IndexOf(view) >= children_.size()) return;
    // The view gives up its roles in the frame and the document first, while both are still linked
    // to it. Nothing takes its place.
    if (PCommonWindow* frame = GetParentFrame(); frame && frame->GetActiveView() == view) frame->SetActiveView(nullptr);
    if (document_) {
        document_->RemoveView(view);
        if (document_->GetActiveView() == view) document_->SetActiveView(nullptr);
    }
    Child taken = TakeChild(view);
    taken.edge->SetParent(nullptr);
    taken.edge->Show(false);
    Orphan(taken.view.get());
    // The view lives on in the list until DestroyPendingFrameWindows, so a caller still holding
    // its pointer can finish with it.
    PendingWindows().push_back(cPendingWindow{std::move(taken.edge), std::move(taken.view)});
}

// ---------------------------------------------------------------- drawing

void PFramePane::DrawBorders(platform::FramePainter& painter) {
    const cFrameNode node = Snapshot();
    const std::int32_t orientation = PaneOrientation(node);
    const platform::Rect client{0, 0, node.width, node.height};
    painter.Fill(client, 0xC0C0C0);
    for (const cLongRect& border : FrameBorderRects(node)) {
        platform::Rect r{border.left, border.top, border.right, border.bottom};
        painter.Fill(r, 0xC0C0C0);
        // The border's two ends are drawn in by one pixel, leaving the plain fill visible there:
        // top and bottom between columns, left and right between rows.
        if (orientation == kFrameColumns) {
            r.top += 1;
            r.bottom -= 1;
        } else {
            r.left += 1;
            r.right -= 1;
        }
        if (r.IsEmpty()) continue;
        painter.Fill({r.left, r.top, r.right, r.top + 1}, 0xF0F0F0);
        painter.Fill({r.left, r.top, r.left + 1, r.bottom}, 0xF0F0F0);
        // Drawn after the light lines, so the darker shade wins at the corners they share.
        painter.Fill({r.left, r.bottom - 1, r.right, r.bottom}, 0xD0D0D0);
        painter.Fill({r.right - 1, r.top, r.right, r.bottom}, 0xD0D0D0);
    }
}

void PFramePane::PanePaint(platform::FramePainter& painter) { DrawBorders(painter); }

// Each output may be null, and none is written on a miss.
bool PFramePane::HitTestBorder(cLongPoint point, cLongRect* border, cLongRect* both, PCommonView** before,
                               PCommonView** after) const {
    const cFrameNode node = Snapshot();
    cBorderHit hit;
    if (!HitTestFrameBorder(node, point, &hit)) return false;
    const std::vector<PCommonView*> children = GetChildrenInOrder();
    if (border) *border = hit.border;
    if (both) *both = hit.both;
    if (before) *before = children[static_cast<std::size_t>(hit.before)];
    if (after) *after = children[static_cast<std::size_t>(hit.after)];
    return true;
}

void PFramePane::AdjustCursor(cLongPoint point) {
    if (Previewing()) return;
    if (HitTestBorder(point, nullptr, nullptr, nullptr, nullptr))
        platform::SetCursor(FrameBorderCursor(GetOrientation()));
    else
        platform::SetCursor(platform::kCursorArrow);
}

// Leaves out this pane's own window, so callers that moved a border invalidate that one
// themselves.
void PFramePane::RedrawAllFrames() {
    for (Child& child : children_) {
        if (auto* pane = dynamic_cast<PFramePane*>(child.view.get())) {
            pane->Window()->Invalidate();
            pane->RedrawAllFrames();
        } else if (auto* page = dynamic_cast<PPageView*>(child.view.get())) {
            page->Invalidate();
        }
    }
}

// Called with the window already at its new size; the change is shared among the children.
void PFramePane::PaneResized(int dw, int dh) { Layout(dw, dh, true, false); }

// ---------------------------------------------------------------- border drags

void PFramePane::MoveBorder(PCommonView* before, PCommonView* after, std::int32_t d, bool redraw) {
    // The views are looked up afresh at each call, so a pair of which one has left the pane
    // changes nothing.
    const std::vector<PCommonView*> children = GetChildrenInOrder();
    const auto b = std::find(children.begin(), children.end(), before);
    const auto a = std::find(children.begin(), children.end(), after);
    if (b == children.end() || a == children.end() || d == 0) return;
    cFrameNode node = Snapshot();
    MoveFrameBorder(node, static_cast<std::size_t>(b - children.begin()), static_cast<std::size_t>(a - children.begin()),
                    d);
    Apply(node, redraw);
}

void PFramePane::PaneMouseDown(const platform::EventRecord& event) {
    if (Previewing() || drag_) return;
    // The point takes the vertical coordinate first.
    const cLongPoint point{event.v, event.h};
    auto drag = std::make_unique<Drag>();
    cLongRect both;
    // A press off the borders drops the local drag, so drag_ is only set when there is a border to
    // move.
    if (!HitTestBorder(point, &drag->border, &both, &drag->before, &drag->after)) return;
    drag->orientation = GetChildCount() < 2 ? kFrameColumns : GetOrientation();
    cBorderHit hit;
    hit.border = drag->border;
    hit.both = both;
    drag->limit = BorderDragLimit(hit, drag->orientation);
    // Holding Control makes the drag wait: the frames stay put until the button is released.
    drag->live = (event.modifiers & platform::kModifierControl) == 0;
    drag->startEdge = drag->lastEdge = drag->orientation == kFrameColumns ? drag->border.left : drag->border.top;
    drag_ = std::move(drag);
}

void PFramePane::PaneMouseMoved(const platform::EventRecord& event) {
    const cLongPoint point{event.v, event.h};
    if (!drag_) {
        AdjustCursor(point);
        return;
    }
    Drag& drag = *drag_;
    drag.inside = FrameRectContains(drag.limit, point);
    // FollowBorderDrag comes before the test of live because a waiting drag still needs its border
    // moved along; EndDrag reads the final edge from it.
    if (!FollowBorderDrag(drag.limit, drag.orientation, point, &drag.border) || !drag.live) return;
    const std::int32_t edge = drag.orientation == kFrameColumns ? drag.border.left : drag.border.top;
    const std::int32_t d = edge - drag.lastEdge;
    if (d == 0) return;
    // Steps are measured from the last edge and summed: edges 100, 110 and 105 give steps of 10
    // and -5 and a delta of 5.
    drag.delta += d;
    drag.lastEdge = edge;
    MoveBorder(drag.before, drag.after, d, false);
    window_->Invalidate();
    RedrawAllFrames();
    window_->UpdateNow();
}

void PFramePane::PaneMouseUp(const platform::EventRecord& event) {
    if (!drag_) return;
    // The release point is handled as a last move, so that distance covered since the previous
    // event counts.
    PaneMouseMoved(event);
    EndDrag(cLongPoint{event.v, event.h}, true);
}

void PFramePane::EndDrag(cLongPoint, bool) {
    // Moved out first, so the pane is no longer dragging while the frames are moved and the action
    // is posted.
    std::unique_ptr<Drag> drag = std::move(drag_);
    std::int32_t delta = drag->delta;
    if (!drag->live) {
        const std::int32_t edge = drag->orientation == kFrameColumns ? drag->border.left : drag->border.top;
        // A waiting drag released outside its limit is dropped. A live one keeps what it has
        // already moved, wherever the button is released.
        delta = drag->inside ? edge - drag->startEdge : 0;
        if (delta != 0) {
            MoveBorder(drag->before, drag->after, delta, false);
            window_->Invalidate();
            RedrawAllFrames();
            window_->UpdateNow();
        }
    }
    if (delta == 0) return;
    if (auto* document = dynamic_cast<PHtmlDoc*>(document_))
        if (auto* action = new (std::nothrow) cFrameResizeAction(this, drag->before, drag->after, delta))
            document->PostAction(action, false);
}

// ---------------------------------------------------------------- split and remove

PPageView* PFramePane::SplitFrame(PPageView* view, std::int32_t direction) {
    platform::FrameWindow* viewWindow = ChildWindowOf(view);
    if (!viewWindow) return nullptr;
    const platform::Rect r = viewWindow->WindowRect();
    const std::int32_t width = r.Width(), height = r.Height();
    double size = 100;
    bool relative = true;
    view->GetFrameSize(size, relative);
    // Direction 0 splits side by side, while orientation 0 means rows, so equal numbers mean that
    // the split runs across the pane's own axis. The pane cannot hold both, and the two halves go
    // into a nested pane.
    const bool nest = GetChildCount() > 1 && GetOrientation() == direction;
    // A pane of one frame takes the split's orientation, so that it lays
    // its frame out along that axis again once the split is undone.
    if (GetChildCount() == 1) SetOrientation(direction == 0 ? kFrameColumns : kFrameRows);
    const cFrameSplit split = SplitFrameExtent(direction == 0 ? width : height, size, relative, nest);

    PFramePane* owner = this;
    std::unique_ptr<PFramePane> nestedPane;
    if (nest) {
        nestedPane = CreateEmptyPane();
        if (!nestedPane) return nullptr;
    }
    // The new frame first, so that a failure leaves the tree as it was.
    PFramePane* frameOwner = nestedPane ? nestedPane.get() : this;
    Child made;
    std::unique_ptr<PPageView> newView = frameOwner->CreateFrameView(document_, &made.edge);
    if (!newView) return nullptr;
    if (nestedPane) {
        PFramePane* nested = nestedPane.get();
        nested->SetParentFrame(GetParentFrame());
        nested->document_ = document_;
        nested->parent_ = this;
        nested->Window()->Resize(width, height);
        nested->Window()->Move(r.left, r.top);
        // The nested pane takes over the old frame's rectangle and size, so the outer pane's
        // percentages keep their sum; inside it the two frames get 50 each when relative.
        nested->SetSize(size, relative);
        nested->SetOrientation(direction == 0 ? kFrameColumns : kFrameRows);
        // The window and view only change owner, so the pointers to them stay valid; the window is
        // then placed at the nested pane's origin.
        Child moved = TakeChild(view);
        moved.edge->SetParent(nested->Window());
        moved.edge->Move(0, 0);
        nested->children_.push_back(std::move(moved));
        Child paneChild;
        paneChild.view = std::move(nestedPane);
        children_.push_back(std::move(paneChild));
        owner = nested;
    }
    // The old frame keeps the first part.
    view->SetFrameSize(split.oldSize, relative);
    platform::FrameWindow* oldWindow = owner->ChildWindowOf(view);
    const platform::Rect old = oldWindow->WindowRect();
    {
        platform::FrameRedrawGuard guard(oldWindow, false);
        if (direction == 0)
            oldWindow->Resize(split.oldExtent, height);
        else
            oldWindow->Resize(width, split.oldExtent);
    }
    PPageView* created = newView.get();
    created->SetParentFrame(GetParentFrame());
    created->SetFrameSize(split.newSize, relative);
    if (direction == 0) {
        made.edge->Resize(split.newExtent, height);
        // The new window's place decides how the pane is read: beside the old one it makes
        // columns, below it rows. A frame 204 wide at x = 0 keeps 100, and the new one starts at
        // 104.
        made.edge->Move(old.left + split.oldExtent + kFrameBorder, 0);
    } else {
        made.edge->Resize(width, split.newExtent);
        made.edge->Move(0, old.top + split.oldExtent + kFrameBorder);
    }
    made.view = std::move(newView);
    owner->children_.push_back(std::move(made));
    created->SetDocument(document_);
    if (document_) document_->AddView(created);
    // Laying out this pane also reaches the nested one, so a single call serves both cases.
    Relayout();
    owner->Window()->Show(true);
    owner->ChildWindowOf(created)->Show(true);
    window_->Invalidate();
    return created;
}

// Returns the view that really left the tree: the child, or this whole pane when it collapses. In
// the second case this pane is parked with the child inside, and it stays alive until the pending
// windows are destroyed, which lets the rest of the method go on using its members. Null means the
// view is no child of this pane.
PCommonView* PFramePane::RemoveChild(PCommonView* child, bool relayout) {
    if (IndexOf(child) >= children_.size()) return nullptr;
    PFramePane* outer = parent_;
    PFramePane* owner = this;
    PCommonView* removed = child;
    // Only a nested pane collapses; the root stays even with a single child.
    if (children_.size() == 2 && outer) {
        // The pane collapses: the other child takes its place in the outer
        // pane.
        PCommonView* other = children_[0].view.get() == child ? children_[1].view.get() : children_[0].view.get();
        const platform::Rect place = window_->WindowRect();
        double size = 100;
        bool rel = true;
        GetSize(size, rel);
        Child moved = TakeChild(other);
        platform::FrameWindow* window = moved.edge ? moved.edge.get() : static_cast<PFramePane*>(other)->Window();
        window->SetParent(outer->Window());
        window->Move(place.left, place.top);
        window->Resize(place.Width(), place.Height());
        if (auto* pane = dynamic_cast<PFramePane*>(other)) {
            pane->parent_ = outer;
            pane->SetSize(size, rel);
            pane->Layout(0, 0, false, false);
        } else if (auto* page = dynamic_cast<PPageView*>(other)) {
            page->SetFrameSize(size, rel);
        }
        outer->children_.push_back(std::move(moved));
        removed = this;
        owner = nullptr;
    }
    PFramePane* from = owner ? owner : outer;
    std::vector<PPageView*> pages;
    // After a collapse the surviving child has already been moved out, so only pages that are
    // really going are collected.
    CollectPages(removed, pages);
    Child taken = owner ? TakeChild(removed) : outer->TakeChild(removed);
    platform::FrameWindow* removedWindow = taken.edge ? taken.edge.get() : static_cast<PFramePane*>(removed)->Window();
    const platform::Rect gone = removedWindow->WindowRect();
    // The roles the removed views held pass to the first frame left.
    PCommonWindow* frame = GetParentFrame();
    // Chosen after the removal, so it cannot be one of the removed pages. It is null when no page
    // is found, and the roles then pass to nobody.
    PPageView* heir = from->GetFirstPageView();
    auto* htmlDocument = dynamic_cast<PHtmlDoc*>(document_);
    for (PPageView* page : pages) {
        // Asked before the page is taken out of the document, while the answer still describes the
        // old state.
        const bool documentView = document_ && document_->GetActiveView() == page;
        if (htmlDocument) htmlDocument->FrameRemoved(page);
        if (document_) document_->RemoveView(page);
        page->SetDocument(nullptr);
        if (frame && frame->GetActiveView() == page) frame->SetActiveView(heir);
        if (documentView) document_->SetActiveView(heir);
    }
    removedWindow->SetParent(nullptr);
    removedWindow->Show(false);
    Orphan(taken.view.get());
    PendingWindows().push_back(cPendingWindow{std::move(taken.edge), std::move(taken.view)});
    if (relayout) {
        if (owner) {
            // The freed room is handed out as if the pane had grown. Three columns of 100 in 308
            // lose one: grow is 104, and the other two become 152 each, which with one border
            // fills 308 again. The sizes are then reset from these extents.
            const std::int32_t grow = (owner->GetOrientation() == kFrameColumns ? gone.Width() : gone.Height()) + kFrameBorder;
            if (owner->GetOrientation() == kFrameColumns)
                owner->Layout(grow, 0, false, false);
            else
                owner->Layout(0, grow, false, false);
            owner->RelayoutChildren(true, false);
        } else {
            // The survivor fills the collapsed pane's rectangle and the number of children is
            // unchanged, so there is no room to hand out.
            outer->RelayoutChildren(true, false);
        }
    }
    from->Window()->Invalidate();
    if (heir && frame && frame->GetActiveView() == heir) MakeFrameActive(heir, heir->HasKeyboardFocus());
    return removed;
}

// ---------------------------------------------------------------- iteration

PPageView* cFrameIterator::Next() {
    for (;;) {
        if (sub_) {
            if (PPageView* page = sub_->Next()) return page;
            sub_.reset();
        }
        PCommonView* child = nullptr;
        if (!children_.Next(&child)) return nullptr;
        if (auto* page = dynamic_cast<PPageView*>(child)) return page;
        if (auto* pane = dynamic_cast<PFramePane*>(child)) sub_ = std::make_unique<cFrameIterator>(*pane);
    }
}

void DestroyPendingFrameWindows() {
    // The list is emptied before anything is destroyed, so a view parked by a destructor lands in
    // the fresh list and waits for the next call.
    std::vector<cPendingWindow> pending = std::move(PendingWindows());
    PendingWindows().clear();
    pending.clear();
}

std::size_t PendingFrameWindowCount() { return PendingWindows().size(); }

// The frame and the document learn of the new view before the old one is deactivated and the new
// one activated. For a view that is already active only the focus step runs, and a view without a
// frame is ignored.
void MakeFrameActive(PPageView* view, bool focus) {
    PCommonWindow* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame) return;
    PCommonView* previous = frame->GetActiveView();
    if (previous != view) {
        frame->ActivateView(view);
        if (PCommonDoc* document = view->Document()) document->SetActiveView(view);
        if (previous) previous->Deactivate();
        view->Activate();
    }
    if (focus)
        if (platform::WindowSurface* surface = view->Surface()) surface->TakeFocus();
}
