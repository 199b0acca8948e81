// The Link to bar's URL applied to the selection.
#include <new>

#include "app/link_bar.h"
#include "platform/window_surface.h"
#include "toolbox/error_report.h"
#include "toolbox/link_ref.h"
#include "views/page_view.h"

void PPageView::ApplyLinkBar(bool force) {
    cToolbarEdit* field = GetLinkBarField();
    if (!field) return;
    if (force || field->IsModified()) {
        auto* link = new (std::nothrow) cLinkRef;
        if (!link) {
            ReportError(kMemFullErr);
            return;
        }
        Str255 base = {0};
        const bool hasBase = GetBaseURL(base);
        ReadURLField(*field, hasBase ? base : nullptr, *link);
        // A new URL keeps the frame the old link opened in.
        if (const cLinkRef* current = GetSelectionLink(); current && current->GetTargetCode() != kNoTarget) {
            if (const ResultCode r = link->SetTarget(current->GetTargetCode(), current->GetTargetName(), -1);
                r != kNoErr) {
                delete link;
                ReportError(r);
                return;
            }
        }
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
