// cImageElementPropsDlg: the element dialog of an image. It holds the
// picture it shows, so that a newly chosen file's own size shows at once,
// and OK posts one undoable change of the image's picture, size, spacing,
// border, function and alternate text.
#pragma once
#include <cstdint>

#include "dialogs/element_props_dlg.h"

class cPictureRef;

class cImageElementPropsDlg : public cElementPropsDlg {
public:
    explicit cImageElementPropsDlg(std::uint32_t templateId);
    ~cImageElementPropsDlg() override;
    void OnItem(std::uint32_t id, void* data) override;

    // Item events of the dialog's own.
    static constexpr std::uint32_t kFunctionClicked = 4509;
    static constexpr std::uint32_t kBrowseClicked = 4510;

    cPictureRef* HeldPicture() const { return picture_; }

protected:
    void Load(std::uint32_t templateId) override;
    void ShowOriginalSize();
    // The picture of the image field; false (the error shown, the held
    // picture kept) when it names a local file that is missing or that no
    // decoder reads.
    bool ReloadPicture();
    void BrowseImage();
    // At load every time; after a click only when the function changed, so
    // that a typed text survives a click on the server-map box.
    void UpdateFunction(bool loading);
    cChangeRecord* BuildChange();

private:
    cPictureRef* picture_ = nullptr;
    bool submitShown_ = false;
};

class cImagePropsDlg final : public cImageElementPropsDlg {
public:
    cImagePropsDlg();
protected:
    void SetSpinRanges() override;
    void OnNotice(std::int32_t id, int notice) override;
};
