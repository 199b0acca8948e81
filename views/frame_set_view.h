// cFrameSetView: the one concrete frame-set pane. The document frame of a
// frame set makes the root one; the panes make the nested ones and the
// frames (text views in a 2-pixel sunken edge) through it.
#pragma once
#include <memory>

#include "views/frame_pane.h"

class CVectorFrame;
class cTextView;

class cFrameSetView : public PFramePane {
public:
    // The root pane of the frame: it fills the frame's client area and
    // takes over the view shown there (the frame's client view) as its one
    // frame, owning it from then on. Null when it cannot be made (the frame
    // keeps its view).
    static std::unique_ptr<cFrameSetView> MakeRoot(CVectorFrame& frame, cTextView& firstView);

    std::int32_t GetChildCount() const override { return static_cast<std::int32_t>(children_.size()); }
    std::vector<PCommonView*> GetChildrenInOrder() const override;
    // Every frame below the pane leaves the document's view list.
    void RemoveViews() override;

protected:
    std::unique_ptr<PFramePane> CreateEmptyPane() override;
    std::unique_ptr<PPageView> CreateFrameView(PCommonDoc* document,
                                               std::unique_ptr<platform::FrameWindow>* edge) override;
};
