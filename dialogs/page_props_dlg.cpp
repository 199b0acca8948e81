/*
 * Loads a page's title, colours, background picture, language and BASE link into the dialog's
 * controls and hands them back with ApplyPageProperties. OnInitDialog fills members and controls
 * from the view; Apply reads the controls again, with closing false for the Apply button and true
 * for OK. The picture has no control to be read from: the preview pane holds the current choice
 * and Apply takes it from there. For a frame set the base target is picked in a nested dialog,
 * whose OK arrives in OnItem and is kept in targetCode_ and targetName_ until Apply. Pictures are
 * counted, so the pane and the dialog hold separate uses.
 */
#include "dialogs/page_props_dlg.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/html_doc.h"
#include "dialogs/link_dlg.h"
#include "elements/picture_cache.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/file_chooser.h"
#include "toolbox/error_report.h"
#include "toolbox/graphics.h"
#include "toolbox/link_ref.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"
#include "views/page_view.h"

namespace {

// The colour buttons and the page colours they show.
struct cColorItem {
    std::int32_t id;
    // Pointers to members, so one table serves whichever cDocColors is at hand: colors_ when the
    // controls are filled, a local one when Apply reads them.
    cRgbColor cDocColors::*color;
    bool cDocColors::*given;
};
constexpr cColorItem kColorItems[] = {
    {kPageTextColorItem, &cDocColors::text, &cDocColors::hasText},
    {kPageBackColorItem, &cDocColors::background, &cDocColors::hasBackground},
    {kPageLinkColorItem, &cDocColors::link, &cDocColors::hasLink},
    {kPageActiveColorItem, &cDocColors::active, &cDocColors::hasActive},
    {kPageVisitedColorItem, &cDocColors::visited, &cDocColors::hasVisited},
};

// Language codes run from 0 to 4 and the list's entries from 1 to 5, so an entry is its code plus
// 1.
constexpr std::int32_t kLanguageCount = 5;
// The base-target list: Default, the four named targets, then a frame.
constexpr std::int32_t kNamedFrameEntry = 6;

}  // namespace

// ---------------------------------------------------------------- the preview

CDocBackPictPane::~CDocBackPictPane() {
    if (picture_) picture_->Release();
}

// The painter captures this, so the pane must neither move nor die while the dialog can still
// paint. Describe comes last because it needs dialog_, id_ and base_. A null basePath leaves base_
// empty, and the picture's URL is then described unshortened.
void CDocBackPictPane::Attach(platform::Dialog& dialog, std::int32_t id, const unsigned char* basePath) {
    dialog_ = &dialog;
    id_ = id;
    PStringAssignBytes(base_, basePath ? basePath + 1 : nullptr, basePath ? basePath[0] : 0);
    dialog.SetItemPainter(id, [this](platform::DeviceContext& context, int width, int height) {
        Draw(context, width, height);
    });
    Describe();
}

void CDocBackPictPane::SetPicture(cPictureRef* picture) {
    // The new use is taken before the old one is given back: if the same picture is set again and
    // the pane holds its last use, the reverse order would free it in between.
    if (picture) picture->AddUse();
    if (picture_) picture_->Release();
    picture_ = picture;
    Describe();
    if (dialog_) dialog_->InvalidateItem(id_);
}

// Each direction is worked out alone, so proportions are not kept. A 40 by 200 picture in a 100 by
// 80 pane has 96 by 76 pixels of room: across it is centred, left 2 + (96 - 40) / 2 = 30 and right
// 70; down it is too large and is squeezed between top 2 and bottom 78.
cShortRect CDocBackPictPane::PictureRect(int paneWidth, int paneHeight, int pictureWidth, int pictureHeight) {
    constexpr int kInset = 2;
    auto place = [](int start, int room, int size, std::int16_t& from, std::int16_t& to) {
        if (size < room) {
            from = static_cast<std::int16_t>(start + (room - size) / 2);
            to = static_cast<std::int16_t>(from + size);
        } else {
            from = static_cast<std::int16_t>(start);
            to = static_cast<std::int16_t>(start + room);
        }
    };
    cShortRect r;
    // A pane narrower than the two insets would give a negative room and a right edge left of the
    // left one; with the room held at 0 the rectangle is merely empty, from 2 to 2.
    place(kInset, std::max(0, paneWidth - 2 * kInset), pictureWidth, r.left, r.right);
    place(kInset, std::max(0, paneHeight - 2 * kInset), pictureHeight, r.top, r.bottom);
    return r;
}

void CDocBackPictPane::Draw(platform::DeviceContext& context, int width, int height) {
    cPort port;
    port.AttachDC(&context, width, height);
    port.Lock();
    {
        // The saver lives only to the end of this block, so it is gone before the port is unlocked
        // and destroyed.
        cPortSaver current(&port);
        port.SetForeColor(kBlackColor);
        port.SetBackColor(kWhiteColor);
        // Rectangles are given as top, left, bottom, right, hence height before width.
        const cShortRect all{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
        if (picture_) port.FrameRect(all);
        else port.FrameRectPattern(all, GetGrayPattern());
        const cShortRect inside{1, 1, static_cast<std::int16_t>(height - 1), static_cast<std::int16_t>(width - 1)};
        port.EraseRect(inside);
        if (picture_) {
            // A picture that cannot be locked leaves just the frame and the white inside; Unlock
            // is called only after a Lock that succeeded.
            if (cOffscreenPort* image = picture_->Lock(false)) {
                const cShortRect r = PictureRect(width, height, picture_->GetWidth(), picture_->GetHeight());
                // White stands unless GetTransparentColor puts another colour here. It is the
                // port's back colour during the copy, and black on white is set again afterwards.
                cRgbColor background = kWhiteColor;
                picture_->GetTransparentColor(&background);
                port.SetForeColor(kBlackColor);
                port.SetBackColor(background);
                // A decoded picture's port has no drawing target: the copy
                // is made from its whole bitmap.
                const cShortRect source{0, 0, static_cast<std::int16_t>(image->Height()),
                                        static_cast<std::int16_t>(image->Width())};
                BlitRect(image->GetDC(), source, port.GetDC(), r, 0, image->GetBits(nullptr) != nullptr);
                port.SetForeColor(kBlackColor);
                port.SetBackColor(kWhiteColor);
                picture_->Unlock();
            }
        }
    }
    port.Unlock();
}

// Keeps the item's text in step with what is drawn: "preview none" without a picture, otherwise
// the URL and the rectangle as top, left, bottom, right, for example "preview bg.gif rect
// 2,30,78,70". A picture without a URL shows "-".
void CDocBackPictPane::Describe() {
    if (!dialog_) return;
    std::string text = "preview ";
    const cLinkRef* url = picture_ ? picture_->GetUrl() : nullptr;
    if (!picture_) {
        text += "none";
    } else {
        cLinkRef relative;
        const cLinkRef* shown = url;
        // The shortened URL is used only when there is a base and MakeRelative succeeds; otherwise
        // the picture's own URL is shown.
        if (url && base_[0] && relative.MakeRelative(*url, base_, true) == kNoErr) shown = &relative;
        text += shown && shown->URL() ? std::string(shown->URL(), static_cast<std::size_t>(shown->URLLength()))
                                      : std::string("-");
        // The inside as the window paints it.
        int width = 0, height = 0;
        // The rendered surface serves only to learn the pane's size. Without one the size stays 0
        // by 0 and the text ends in "rect 2,2,2,2".
        if (const std::unique_ptr<platform::MemorySurface> drawn = dialog_->RenderItem(id_)) {
            width = drawn->Width();
            height = drawn->Height();
        }
        const cShortRect r = PictureRect(width, height, picture_->GetWidth(), picture_->GetHeight());
        text += " rect " + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
                std::to_string(r.right);
    }
    dialog_->SetItemText(id_, text);
}

// ---------------------------------------------------------------- the dialog

cPagePropsDlg::cPagePropsDlg(std::uint32_t templateId) : cItemDlg(templateId) {}

// Members are destroyed before the cItemDlg base, so preview_ would be gone while a window left to
// the base could still call its painter.
cPagePropsDlg::~cPagePropsDlg() {
    // The preview draws no more once the window is gone.
    DestroyWindow();
    if (picture_) picture_->Release();
}

int cPagePropsDlg::Run(PPageView* view) {
    // Must be set before the base runs the dialog: OnInitDialog reads it and fills in nothing when
    // it is null.
    view_ = view;
    return cItemDlg::Run();
}

void cPagePropsDlg::OnInitDialog() {
    if (!view_) return;
    colors_ = view_->Colors();
    // A dialog that is run again still holds the use from its last run. The member keeps the
    // picture as loaded; later choices go to preview_ alone.
    if (picture_) picture_->Release();
    picture_ = dynamic_cast<cPictureRef*>(view_->GetBackgroundPicture());
    if (picture_) picture_->AddUse();
    auto* document = dynamic_cast<PHtmlDoc*>(view_->Document());
    frameSet_ = document && document->GetKind() == kFrameSetDocument;
    // A frame set's title is that of its own page, which the no-frames
    // window shows.
    const PPageView* titled = frameSet_ && document->NoFramesView() ? document->NoFramesView() : view_;
    PStringAssignBytes(title_, titled->Title() + 1, titled->Title()[0]);
    language_ = view_->GetLanguageCode();
    baseLink_.reset();
    if (const cLinkRef* base = view_->GetBaseLink()) {
        // The dialog works on its own copy, so the view's link is unchanged until Apply hands over
        // a new one.
        baseLink_.reset(new (std::nothrow) cLinkRef);
        // Without the memory for the copy the dialog starts without a BASE.
        if (baseLink_ && baseLink_->CopyFrom(base) != kNoErr) baseLink_.reset();
    }

    Str255 spec;
    if (platform::Dialog* dialog = GetItem(kPagePreviewItem))
        preview_.Attach(*dialog, kPagePreviewItem, view_->GetBaseURL(spec) ? spec : nullptr);
    preview_.SetPicture(picture_);
    SetItemCheck(kPageImageCheck, picture_ != nullptr);

    SetItemPString(kPageTitleItem, title_);
    for (const cColorItem& item : kColorItems)
        SetItemColor(static_cast<std::uint32_t>(item.id), colors_.*item.color, colors_.*item.given);
    // A code outside 0 to 4 shows entry 1, which Apply reads back as code 0; code 3 shows entry 4.
    SetComboSelection(kPageLanguageItem, language_ >= 0 && language_ < kLanguageCount ? language_ + 1 : 1);
    if (baseLink_ && baseLink_->URL()) SetItemText(kPageBaseUrlItem, baseLink_->URL(), baseLink_->URLLength());

    targetCode_ = baseLink_ ? baseLink_->GetTargetCode() : kNoTarget;
    const unsigned char* targetName = baseLink_ ? baseLink_->GetTargetName() : nullptr;
    PStringAssignBytes(targetName_, targetName ? targetName + 1 : nullptr, targetName ? targetName[0] : 0);
    // A frame set gets the button that opens the nested dialog, other pages the list with its
    // label, so just one of the two ways to choose a target is visible.
    ShowItem(kPageBaseTargetButton, frameSet_);
    ShowItem(kPageBaseTargetLabel, !frameSet_);
    ShowItem(kPageBaseTargetItem, !frameSet_);
    if (baseLink_ && !frameSet_) {
        const std::int32_t code = baseLink_->GetTargetCode();
        const unsigned char* name = baseLink_->GetTargetName();
        // A frame's name is not among the list's fixed entries, so it is added behind them and
        // selected as entry 6. Apply takes the name back from the item's text.
        if (code == kTargetNamed && name && name[0]) {
            if (platform::Dialog* dialog = GetItem(kPageBaseTargetItem))
                dialog->AddComboEntry(kPageBaseTargetItem, PStringText(name));
            SetComboSelection(kPageBaseTargetItem, kNamedFrameEntry);
        } else if (code >= kNoTarget && code <= kTargetParent) {
            SetComboSelection(kPageBaseTargetItem, code + 1);
        }
    }
}

void cPagePropertiesDlg::OnNotice(std::int32_t id, int notice) {
    // Only the check box and the buttons need an event; title, colours, language and URL are read
    // from their controls in Apply.
    if (notice != platform::kNoticeClicked) return;
    if (id == kPageImageCheck || id == kPageApplyItem || id == kPageBaseTargetButton || id == kPageImageButton)
        OnItem(static_cast<std::uint32_t>(id), this);
}

void cPagePropsDlg::SelectBaseTarget() {
    cLinkRef target;
    // Without the memory for the name the dialog starts from no target.
    if (target.SetTarget(targetCode_, targetName_, -1) != kNoErr) static_cast<void>(target.SetTarget(kNoTarget, nullptr, 0));
    cBaseTargetDlg dialog;
    dialog.SetOwningDialog(this);
    // Set before Run, because OnItem accepts event 302 only from the dialog held here, and cleared
    // after it, because that dialog lives on this stack frame. No link owner is passed: the result
    // is fetched with BuildLink.
    baseTarget_ = &dialog;
    // Its OK has come back as item 302.
    static_cast<void>(dialog.Run(view_, nullptr, &target));
    baseTarget_ = nullptr;
}

void cPagePropsDlg::OnItem(std::uint32_t id, void* data) {
    if (id == TemplateId()) {
        // The framework's OK has ended the run; the controls are still there.
        Apply(true);
    } else if (id == static_cast<std::uint32_t>(kPageApplyItem)) {
        Apply(false);
    } else if (id == static_cast<std::uint32_t>(kPageImageButton)) {
        if (ChoosePicture()) SetItemCheck(kPageImageCheck, true);
    } else if (id == static_cast<std::uint32_t>(kPageImageCheck)) {
        // The box has already changed when the click arrives. Now clear, it drops the picture; now
        // set, it needs one, and a cancelled or failed choice clears it again. The image button,
        // by contrast, leaves box and picture alone when nothing is chosen.
        if (!IsItemChecked(kPageImageCheck)) preview_.SetPicture(nullptr);
        else if (!ChoosePicture()) SetItemCheck(kPageImageCheck, false);
    }
    else if (id == static_cast<std::uint32_t>(kPageBaseTargetButton)) {
        SelectBaseTarget();
    } else if (id == kBaseTargetDialog && data && data == baseTarget_) {
        // BuildLink hands over ownership. When it fails, the target chosen before stays in force.
        const std::unique_ptr<cLinkRef> built(baseTarget_->BuildLink());
        if (!built) {
            ReportError(kMemFullErr);
            return;
        }
        targetCode_ = built->GetTargetCode();
        // Only a named target carries a name; for other codes targetName_ is emptied, so no old
        // frame name lingers.
        const unsigned char* name = targetCode_ == kTargetNamed ? built->GetTargetName() : nullptr;
        PStringAssignBytes(targetName_, name ? name + 1 : nullptr, name ? name[0] : 0);
    }
}

bool cPagePropsDlg::ChoosePicture() {
    cChooserReply reply;
    if (!ChooseImageFile(&reply) || !reply.chosen) return false;
    cLinkRef link;
    if (link.SetFromPath(reply.path, nullptr, 0) != kNoErr) return false;
    cPictureRef* picture = nullptr;
    if (AcquirePicture(&link, &picture) != kNoErr || !picture) return false;
    // The cache keeps a record for a file no decoder reads: no background.
    if (!picture->GetImage()) {
        picture->Release();
        return false;
    }
    // The pane takes a use of its own, so the one obtained from AcquirePicture is given back right
    // after.
    preview_.SetPicture(picture);
    picture->Release();
    return true;
}

// Everything that can fail is done on local objects first: an error is reported and returns before
// ApplyPageProperties, so the view never gets half of the values.
void cPagePropsDlg::Apply(bool closing) {
    if (!view_) return;
    Str255 title = {0};
    if (platform::Dialog* dialog = GetItem(kPageTitleItem)) {
        const std::string text = dialog->ItemText(kPageTitleItem);
        // A length-prefixed string holds at most 255 bytes; a longer title is cut there.
        PStringAssignBytes(title, text.data(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 255)));
    }
    cDocColors colors;
    for (const cColorItem& item : kColorItems)
        GetItemColor(static_cast<std::uint32_t>(item.id), colors.*item.color, colors.*item.given);
    colors.FillMissing();
    const std::int32_t entry = GetComboSelection(kPageLanguageItem);
    const auto language = static_cast<std::int16_t>(entry >= 1 && entry <= kLanguageCount ? entry - 1 : 0);

    std::unique_ptr<cLinkRef> base(new (std::nothrow) cLinkRef);
    // Starting from the loaded BASE keeps what the dialog does not show; only URL and target are
    // replaced below.
    if (!base || (baseLink_ && base->CopyFrom(baseLink_.get()) != kNoErr)) {
        ReportError(kMemFullErr);
        return;
    }
    std::string url;
    if (platform::Dialog* dialog = GetItem(kPageBaseUrlItem)) url = dialog->ItemText(kPageBaseUrlItem);
    // The field wraps long URLs and takes Return: no line end or other
    // control byte belongs in a URL.
    std::erase_if(url, [](char c) { return static_cast<unsigned char>(c) < 32; });
    ResultCode code = base->SetURL(url.data(), static_cast<std::int32_t>(url.size()));
    const std::int32_t target = GetComboSelection(kPageBaseTargetItem);
    // A frame set uses the target from the nested dialog. In the list, entry 3 means code 2 and
    // entry 6 a frame by name; with no entry selected the copied target stays as it was.
    if (code == kNoErr && frameSet_) {
        code = base->SetTarget(targetCode_, targetName_, -1);
    } else if (code == kNoErr && target >= 1 && target <= kTargetParent + 1) {
        code = base->SetTarget(target - 1, nullptr, 0);
    } else if (code == kNoErr && target == kNamedFrameEntry) {
        Str255 name;
        GetItemPString(kPageBaseTargetItem, name);
        code = base->SetTarget(kTargetNamed, name, -1);
    }
    if (code != kNoErr) {
        ReportError(code);
        return;
    }
    // A BASE with nothing in it is passed as null. Otherwise base remains the owner and frees the
    // link on return, so the pointer holds for this call only.
    if (base->IsEmpty()) base.reset();
    view_->ApplyPageProperties(colors, preview_.Picture(), frameSet_ ? nullptr : title, language, base.get(),
                               closing);
    // The frame set's title is its own page's, written with the FRAMESET:
    // only OK changes it.
    if (frameSet_ && closing) {
        auto* document = dynamic_cast<PHtmlDoc*>(view_->Document());
        if (PPageView* page = document ? document->NoFramesView() : nullptr) page->SetPageTitle(title);
        if (document) document->MarkModified(true);
    }
}

cPagePropertiesDlg::cPagePropertiesDlg() : cPagePropsDlg(kPagePropertiesDialog) {}

void ShowPageProperties(PPageView* view) {
    if (!view) return;
    cPagePropertiesDlg dialog;
    static_cast<void>(dialog.Run(view));  // Apply and OK have handed the values over already
}
