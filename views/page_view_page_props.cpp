// What the Page Properties dialog changes: the page's colours, background
// picture, title and BASE, and how the writer then sees them.
#include <cstring>
#include <new>

#include "elements/picture_cache.h"
#include "engine/background_tiler.h"
#include "engine/embedded_element.h"
#include "html/html_page_data.h"
#include "html/loaded_page.h"
#include "toolbox/input.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "views/page_view.h"
#include "views/view_synchronizer.h"

namespace {

// The colours and whether each is given: a colour given as its default is
// written, one not given is not.
bool SameColors(const cDocColors& a, const cDocColors& b) {
    return a.Equals(b) && a.hasText == b.hasText && a.hasLink == b.hasLink && a.hasVisited == b.hasVisited &&
           a.hasActive == b.hasActive && a.hasBackground == b.hasBackground;
}

bool SameLink(const cLinkRef* a, const cLinkRef* b) {
    if (!a || a->IsEmpty()) return !b || b->IsEmpty();
    return b && a->Equals(*b);
}

}  // namespace

const cLinkRef* PPageView::GetBaseLink() const {
    if (baseLinkSet_) return baseLink_.get();
    return page_ ? page_->BaseLink() : nullptr;
}

void PPageView::ApplyPageProperties(const cDocColors& colors, cPictureRef* picture, const unsigned char* title,
                                    std::int16_t /*language*/, const cLinkRef* baseLink, bool countAsChange) {
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(60);
    cTiledPicture* shown = GetBackgroundPicture();
    const bool changed = !SameColors(colors, colors_) || shown != static_cast<cTiledPicture*>(picture);
    const bool titleChanged = title && (title[0] != title_[0] || std::memcmp(title + 1, title_ + 1, title[0]) != 0);
    const bool baseChanged = !SameLink(baseLink, GetBaseLink());

    colors_ = colors;
    bodyEdited_ = true;
    if (tiler_) {
        cRgbColor back;
        if (colors_.hasBackground) back = colors_.background;
        else GetDefaultBackColor(&back);
        tiler_->SetBackColor(back);
        if (shown != static_cast<cTiledPicture*>(picture)) {
            if (picture) picture->AddUse();  // the tiler's own use
            tiler_->SetPicture(picture);
        }
    }
    if (title) SetPageTitle(title);
    if (baseChanged) {
        std::unique_ptr<cLinkRef> copy;
        if (baseLink && !baseLink->IsEmpty()) {
            copy.reset(new (std::nothrow) cLinkRef);
            // Without the memory for it the page keeps the BASE it had.
            if (!copy || copy->CopyFrom(baseLink) != kNoErr) copy.reset();
        }
        if (copy || !baseLink || baseLink->IsEmpty()) {
            baseLink_ = std::move(copy);
            baseLinkSet_ = true;
        }
    }

    if (changed) Invalidate();
    // Counted whenever the page differs: an Apply followed by Cancel must
    // still leave a page that asks to be saved.
    if (countAsChange || changed || titleChanged || baseChanged) NoteIrreversibleChange();
    RefreshOtherViews(*this, changed);
}

ResultCode PPageView::GetPageData(cHtmlPageData& data, const cLinkRef*& base) {
    data = cHtmlPageData();
    base = nullptr;
    if (page_) {
        data = page_->PageData();
        base = page_->BaseLink();
    }
    if (title_[0]) data.title = title_;
    data.form = GetDefaultFormIfUsed();
    if (baseLinkSet_) base = baseLink_.get();
    if (!bodyEdited_) return kNoErr;
    data.colors = &colors_;
    backgroundExport_.reset();
    auto* picture = dynamic_cast<cPictureRef*>(GetBackgroundPicture());
    if (!picture) return kNoErr;
    // Made afresh for each write: the picture shown may have changed since.
    backgroundExport_.reset(new (std::nothrow) cPictureExport(picture));
    if (!backgroundExport_) return kMemFullErr;
    data.background = backgroundExport_.get();
    return kNoErr;
}
