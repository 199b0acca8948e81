/*
 * Supplies what the base pane leaves open: making windows and views, and telling the order of the
 * children. That order is not stored but read from the window rectangles on each call, so moving a
 * window can change it. Nested panes and frames are returned to the caller unattached, and become
 * children only when the base class appends them.
 */
#include "views/frame_set_view.h"

#include <new>

#include "app/common_doc.h"
#include "app/vector_frame.h"
#include "views/frame_geometry.h"
#include "views/text_view.h"

std::unique_ptr<cFrameSetView> cFrameSetView::MakeRoot(CVectorFrame& frame, cTextView& firstView) {
    std::unique_ptr<cFrameSetView> root(new (std::nothrow) cFrameSetView);
    if (!root || !firstView.Surface()) return nullptr;
    root->window_ = platform::FrameWindow::MakePane(root.get(), nullptr);
    if (!root->window_) return nullptr;
    root->window_->FillChild(frame);
    Child first;
    first.edge = platform::FrameWindow::MakeFrameEdge(*firstView.Surface(), root->window_.get());
    const platform::Rect r = root->window_->WindowRect();
    first.edge->Move(0, 0);
    first.edge->Resize(r.Width(), r.Height());
    // Ownership passes only here, after the last early return, so a null result leaves the view
    // with the caller.
    first.view.reset(&firstView);
    root->children_.push_back(std::move(first));
    return root;
}

std::vector<PCommonView*> cFrameSetView::GetChildrenInOrder() const {
    std::vector<cLongRect> rects;
    rects.reserve(children_.size());
    for (const Child& child : children_) {
        // A child without a window still adds an empty rectangle, because the indexes
        // OrderFrameWindows returns are used on children_ and both lists must match.
        const platform::FrameWindow* window = ChildWindowOf(child.view.get());
        const platform::Rect r = window ? window->WindowRect() : platform::Rect{};
        rects.push_back(cLongRect{r.top, r.left, r.bottom, r.right});
    }
    std::vector<PCommonView*> ordered;
    ordered.reserve(children_.size());
    for (const std::int32_t i : OrderFrameWindows(rects)) ordered.push_back(children_[static_cast<std::size_t>(i)].view.get());
    return ordered;
}

void cFrameSetView::RemoveViews() {
    for (Child& child : children_) {
        if (auto* pane = dynamic_cast<PFramePane*>(child.view.get())) pane->RemoveViews();
        if (document_) document_->RemoveView(child.view.get());
    }
}

// The new pane's window is made inside this one's, so this pane must already have its window.
std::unique_ptr<PFramePane> cFrameSetView::CreateEmptyPane() {
    std::unique_ptr<cFrameSetView> pane(new (std::nothrow) cFrameSetView);
    if (!pane) return nullptr;
    pane->window_ = platform::FrameWindow::MakePane(pane.get(), window_.get());
    if (!pane->window_) return nullptr;
    pane->SetParentFrame(GetParentFrame());
    return pane;
}

std::unique_ptr<PPageView> cFrameSetView::CreateFrameView(PCommonDoc* document,
                                                          std::unique_ptr<platform::FrameWindow>* edge) {
    std::unique_ptr<cTextView> view = cTextView::CreateDetached();
    if (!view) return nullptr;
    *edge = platform::FrameWindow::MakeFrameEdge(*view->Surface(), window_.get());
    if (!*edge) return nullptr;
    view->SetParentFrame(GetParentFrame());
    // The document hears of the view only once its edge exists; a failure above destroys a view
    // that was never listed.
    if (document) document->AddView(view.get());
    return view;
}
