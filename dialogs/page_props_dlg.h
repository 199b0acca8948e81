// The Page Properties dialog: the page's title, colours, background picture
// (previewed by CDocBackPictPane), language, base URL and base target,
// handed back to the page view by Apply and OK.
#pragma once
#include <cstdint>
#include <memory>

#include "dialogs/win_dlg.h"
#include "toolbox/font_set.h"
#include "toolbox/geometry.h"
#include "toolbox/pstring.h"

class cBaseTargetDlg;
class cLinkRef;
class cPictureRef;
class PPageView;

namespace platform {
class DeviceContext;
}

// The preview of the background picture: a custom item of the dialog,
// drawn through a port.
class CDocBackPictPane {
public:
    CDocBackPictPane() = default;
    ~CDocBackPictPane();
    CDocBackPictPane(const CDocBackPictPane&) = delete;
    CDocBackPictPane& operator=(const CDocBackPictPane&) = delete;

    // Draws into the item of the dialog from now on.
    void Attach(platform::Dialog& dialog, std::int32_t id, const unsigned char* basePath);
    // Takes a use of the picture (null: none), gives the old one back and
    // redraws.
    void SetPicture(cPictureRef* picture);
    cPictureRef* Picture() const { return picture_; }
    // Draws the pane's inside (width by height pixels).
    void Draw(platform::DeviceContext& context, int width, int height);
    // Where a picture of that size goes in a pane of that size: 2 pixels in
    // from the edges; centred at its own size in a direction in which it is
    // smaller, fitted to the area in the others.
    static cShortRect PictureRect(int paneWidth, int paneHeight, int pictureWidth, int pictureHeight);

private:
    void Describe();

    cPictureRef* picture_ = nullptr;  // one use
    platform::Dialog* dialog_ = nullptr;
    std::int32_t id_ = -1;
    Str255 base_ = {0};
};

class cPagePropsDlg : public cItemDlg {
public:
    explicit cPagePropsDlg(std::uint32_t templateId);
    ~cPagePropsDlg() override;

    int Run(PPageView* view);
    void OnItem(std::uint32_t id, void* data) override;
    // The controls handed to the page view; closing for OK.
    void Apply(bool closing);

protected:
    void OnInitDialog() override;
    // The image chooser's file as the preview's picture; false when none
    // was chosen or it could not be had.
    bool ChoosePicture();

    PPageView* view_ = nullptr;
    cDocColors colors_;
    cPictureRef* picture_ = nullptr;  // one use, as loaded
    Str255 title_ = {0};
    std::int16_t language_ = 0;
    std::unique_ptr<cLinkRef> baseLink_;
    CDocBackPictPane preview_;
    // A frame-set page picks its base target in the Base Target dialog: the
    // target chosen so far, and the dialog while it runs.
    bool frameSet_ = false;
    std::int32_t targetCode_ = 0;
    Str255 targetName_ = {0};
    cBaseTargetDlg* baseTarget_ = nullptr;

private:
    void SelectBaseTarget();
};

// Template 306.
class cPagePropertiesDlg final : public cPagePropsDlg {
public:
    cPagePropertiesDlg();

protected:
    void OnNotice(std::int32_t id, int notice) override;
};

void ShowPageProperties(PPageView* view);
