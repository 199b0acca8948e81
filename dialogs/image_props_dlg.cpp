/*
 * Edits an image element's picture, size, spacing, border, alternate text and role as a plain or
 * submit image. Load copies the element into the controls and takes a counted use of its picture;
 * browsing may exchange that picture while the dialog is open. On OK, BuildChange writes just the
 * changed fields into a change record, which goes to the view. The dialog keeps its own use of
 * picture_ throughout, apart from any use the element holds, and each exchange has to keep that
 * count balanced.
 */
#include "dialogs/image_props_dlg.h"

#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/error_report.h"
#include "toolbox/file_chooser.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "views/page_view.h"

namespace {

constexpr int kButtonNameString = 26918;
constexpr int kAlternateTextString = 26919;
constexpr ResultCode kUnreadablePictureErr = ToResult(-5623);

}  // namespace

cImageElementPropsDlg::cImageElementPropsDlg(std::uint32_t templateId) : cElementPropsDlg(templateId) {}

cImageElementPropsDlg::~cImageElementPropsDlg() {
    // Gives back the one use the dialog holds, whether it came from Load or from ReloadPicture.
    if (picture_) picture_->Release();
}

void cImageElementPropsDlg::Load(std::uint32_t templateId) {
    auto* image = dynamic_cast<cImageElement*>(Element());
    if (templateId != kImagePropertiesDialog || !image) {
        cElementPropsDlg::Load(templateId);
        return;
    }
    if (picture_) picture_->Release();
    picture_ = image->Picture();
    if (picture_) picture_->AddUse();
    // A size of 0 or less is not written, so an image without WIDTH or HEIGHT shows no number for
    // it.
    if (image->Width() > 0) SetItemInt(kImageWidthItem, image->Width());
    if (image->Height() > 0) SetItemInt(kImageHeightItem, image->Height());
    ShowOriginalSize();
    // A negative spacing is shown as 0. The attribute itself is kept as long as the field is not
    // edited, because BuildChange skips unchanged fields.
    SetItemInt(kImageHSpaceItem, image->HSpace() < 0 ? 0 : image->HSpace());
    SetItemInt(kImageVSpaceItem, image->VSpace() < 0 ? 0 : image->VSpace());
    SetItemInt(kImageBorderItem, image->Border());
    const bool submit = image->IsInputImage();
    SetItemCheck(kImageSubmitItem, submit);
    SetItemCheck(kImagePlainItem, !submit);
    SetItemCheck(kImageServerMapItem, !submit && image->IsMap());
    // Has to follow the radio buttons, since it reads them to choose the label and to enable the
    // map box; it also fills in the alternate text.
    UpdateFunction(true);
    ShowURL(kImageUrlItem, image->GetPictureUrl());
}

void cImageElementPropsDlg::ShowOriginalSize() {
    if (!picture_) return;
    auto show = [this](std::int32_t id, std::int32_t value) {
        // A picture whose size is not known clears the field, so the numbers of an earlier picture
        // do not linger.
        if (value > 0) SetItemInt(static_cast<std::uint32_t>(id), value);
        else SetItemText(static_cast<std::uint32_t>(id), nullptr, 0);
    };
    show(kImageOriginalWidthItem, picture_->GetWidth());
    show(kImageOriginalHeightItem, picture_->GetHeight());
}

// Puts the named picture in place of the held one, or reports why not and returns false with the
// old one still held.
bool cImageElementPropsDlg::ReloadPicture() {
    Str255 base;
    const unsigned char* basePath = BasePath(base);
    cLinkRef link;
    GetItemURL(kImageUrlItem, basePath, link);
    if (!link.URL()) return true;  // nothing named: the held picture stays
    Str255 path;
    bool notLocal = false;
    const ResultCode local = link.GetLocalPath(path, basePath, nullptr, &notLocal, true);
    // Just a missing file ends it here. Other codes go on to the cache, which may still supply a
    // link that has no local path.
    if (local == kFileNotFoundErr) {
        ReportError(local);
        return false;
    }
    cPictureRef* picture = nullptr;
    if (const ResultCode r = AcquirePicture(&link, &picture); r != kNoErr || !picture) {
        // Success without a picture is reported as lack of memory.
        ReportError(r != kNoErr ? r : kMemFullErr);
        return false;
    }
    // The cache keeps a record for a file it cannot decode; a local file
    // without an image is one no decoder reads.
    if (local == kNoErr && !picture->GetImage()) {
        // The use just acquired is returned, since the dialog will not keep this picture.
        picture->Release();
        ReportError(kUnreadablePictureErr);
        return false;
    }
    // The old picture is let go after the new one has passed all tests; the new one's use comes
    // from AcquirePicture, so none is added.
    if (picture_) picture_->Release();
    picture_ = picture;
    ShowOriginalSize();
    return true;
}

void cImageElementPropsDlg::BrowseImage() {
    if (ShowChosenFile(kImageUrlItem, ChooseImageFile))
        static_cast<void>(ReloadPicture());  // a failure is shown there and changes nothing
}

// Brings the map box, label and text in line with the chosen role. The text is rewritten from the
// element on loading or when the role really changes; a click on the map box alone leaves typed
// text alone.
void cImageElementPropsDlg::UpdateFunction(bool loading) {
    const bool submit = IsItemChecked(kImageSubmitItem);
    // A submit image cannot also be a server-side map, so the box is cleared as well as disabled.
    if (submit) SetItemCheck(kImageServerMapItem, false);
    EnableItem(kImageServerMapItem, !submit);
    Str255 label;
    LoadStringP(label, submit ? kButtonNameString : kAlternateTextString, 0);
    SetItemPString(kImageAltLabel, label);
    const bool functionChanged = submit != submitShown_;
    submitShown_ = submit;
    if (!loading && !functionChanged) return;
    auto* image = dynamic_cast<cImageElement*>(Element());
    if (image && image->Text()) SetItemPString(kImageAltItem, image->Text());
}

// The caller owns the record returned. Null means that there is no image to change or that the
// record could not be completed.
cChangeRecord* cImageElementPropsDlg::BuildChange() {
    auto* image = dynamic_cast<cImageElement*>(Element());
    if (!image) return nullptr;
    auto* record = dynamic_cast<cImageChangeRecord*>(image->GetChangeRecord(kChangeImage));
    if (!record || !record->image) {
        delete record;
        return nullptr;
    }
    // A field left as shown keeps its attribute, so an image without WIDTH
    // stays without.
    if (Changed(kImageUrlItem)) static_cast<void>(ReloadPicture());  // failures shown; the old picture stays
    cImageElement& to = *record->image;
    if (picture_ != to.Picture()) {
        // The element gets a use of its own, because the dialog's is released when it closes.
        if (picture_) picture_->AddUse();
        to.SetPicture(picture_);
    }
    if (Changed(kImageWidthItem)) record->width = GetItemInt(kImageWidthItem);
    if (Changed(kImageHeightItem)) record->height = GetItemInt(kImageHeightItem);
    if (Changed(kImageHSpaceItem)) record->hspace = GetItemInt(kImageHSpaceItem);
    if (Changed(kImageVSpaceItem)) record->vspace = GetItemInt(kImageVSpaceItem);
    if (Changed(kImageBorderItem)) to.SetBorder(GetItemInt(kImageBorderItem));
    // Either radio button changing counts, as the two express one choice.
    if (Changed(kImageSubmitItem, kImagePlainItem)) to.SetFormImage(IsItemChecked(kImageSubmitItem));
    if (Changed(kImageServerMapItem)) to.SetIsMap(IsItemChecked(kImageServerMapItem));
    if (Changed(kImageAltItem)) {
        Str255 text;
        GetItemPString(kImageAltItem, text);
        if (to.SetAltText(text, -1) != kNoErr) {
            // The whole record is dropped, so the other edits are not applied without the text.
            delete record;
            return nullptr;
        }
    }
    return record;
}

void cImageElementPropsDlg::OnItem(std::uint32_t id, void* data) {
    switch (id) {
    // The template's own id serves as the OK command. The record is built before EndOK because
    // that reads the controls. The view takes the record over; without a view it is deleted here.
    case kImagePropertiesDialog:
        if (cChangeRecord* record = BuildChange()) {
            if (View()) View()->ApplyTextStyle(record, Engine(), true);
            else delete record;
        }
        EndOK();
        break;
    case kBrowseClicked: BrowseImage(); break;
    case kFunctionClicked: UpdateFunction(false); break;
    default: cElementPropsDlg::OnItem(id, data); break;
    }
}

cImagePropsDlg::cImagePropsDlg() : cImageElementPropsDlg(kImagePropertiesDialog) {}

void cImagePropsDlg::SetSpinRanges() {
    // Relies on the five spin items having consecutive ids.
    for (std::int32_t spin = kFirstSpinItem; spin <= kFifthSpinItem; ++spin)
        if (platform::Dialog* d = GetItem(static_cast<std::uint32_t>(spin))) d->SetSpinRange(spin, 0, 32767);
}

void cImagePropsDlg::OnNotice(std::int32_t id, int notice) {
    if (notice != platform::kNoticeClicked) return;
    // Both radio buttons and the map box share one command, and UpdateFunction works out from the
    // controls what changed.
    if (id == kImageBrowseItem) OnItem(kBrowseClicked, this);
    else if (id == kImagePlainItem || id == kImageSubmitItem || id == kImageServerMapItem) OnItem(kFunctionClicked, this);
}
