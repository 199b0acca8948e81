// CFrameSettingsDialog: the floating Frame Properties pane. It shows the
// frame that holds its target page view (source page, name, size and unit,
// the size of the frame set around it, margins, scrollbars, whether the
// reader may resize it) and turns each change the user confirms into one
// undoable frame-settings action. It closes itself when the target is no
// frame, and comes back with the next frame view.
#pragma once
#include <cstdint>

#include "dialogs/property_pane.h"
#include "toolbox/result.h"

class cFrameSettings;
class PFramePane;
class PHtmlDoc;

class CFrameSettingsDialog final : public cPropertyPane {
public:
    CFrameSettingsDialog(std::uint32_t templateId, platform::ToolFrame* frame);

    void OnItem(std::uint32_t id, void* data) override;
    int Run() override;
    void Hide() override;
    // The pane closing itself (its view is no frame any more) is
    // remembered open, so that it comes back with the next frame view.
    void EndOK() override;

    // Whether applying the record would change nothing.
    bool SameAsCurrent(const cFrameSettings& record) const;
    // Item 5 (the frame's unit) or 9 (the frame set's) was chosen: the
    // number becomes the same extent in the new unit, unless the user has
    // typed one.
    void OnUnitChanged(std::uint32_t unitItem);
    void FillFields();
    // The Source field as a local path (empty for an empty field), or the
    // code of why it is none.
    ResultCode ReadSourceField(unsigned char* path);

protected:
    bool Load() override;
    void DoApply() override;
    void OnInitDialog() override;
    void OnNotice(std::int32_t id, int notice) override;

private:
    PHtmlDoc* TargetDocument() const;
    PFramePane* TargetPane() const;
    // The unit each size field shows, as its combo entry: the number in the
    // field is read against it, not against the frame's own unit, which an
    // unapplied unit change leaves behind.
    std::int32_t shownUnit_[2] = {0, 0};
};

// Whether the view is a frame of a frame set, which the pane can show.
bool IsFrameOfFrameSet(const PPageView& view);

// Makes the Frame Properties pane the controller opens for a frame.
void InstallFramePaneMaker();
