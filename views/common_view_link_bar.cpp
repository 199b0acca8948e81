// The Link to bar's URL applied to the selection of any view.
#include <new>

#include "app/link_bar.h"
#include "platform/window_surface.h"
#include "toolbox/error_report.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "views/common_view.h"

void PCommonView::SetSelectionLink(cLinkRef* link) { delete link; }

void PCommonView::ApplyLinkBar(bool force) {
    cToolbarEdit* field = GetLinkBarField();
    if (!field) return;
    if (force || field->IsModified()) {
        auto* link = new (std::nothrow) cLinkRef;
        if (!link) {
            ReportError(kMemFullErr);
            return;
        }
        // The link keeps what the bar does not show (CLASS, TITLE, onclick
        // and the frame it opens in): only the URL is the field's.
        if (const cLinkRef* current = GetSelectionLink()) {
            if (const ResultCode r = link->CopyFrom(current); r != kNoErr) {
                delete link;
                ReportError(r);
                return;
            }
        }
        Str255 base = {0};
        const bool hasBase = GetBaseURL(base);
        ReadURLField(*field, hasBase ? base : nullptr, *link);
        if (!link->URL()) {
            // An emptied field takes the link away.
            delete link;
            link = nullptr;
        }
        SetSelectionLink(link);
    }
    if (force)
        if (platform::WindowSurface* surface = Surface()) surface->TakeFocus();
}
