// Showing and hiding the page's invisible markers (comments, anchors,
// scripts and other elements that show only as icons). The fuller walk
// that also turns script text into markers and back belongs with links.
#include "elements/table_element.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "toolbox/input.h"
#include "views/page_view.h"

void PPageView::SetShowInvisibles(bool show) {
    if (show == showInvisibles_) return;
    if (cBusyCursor* busy = GetBusyCursor()) busy->Begin(60);
    ReleaseDrawFocus(this);
    showInvisibles_ = show;
    // The global switch follows the focus view's flag.
    FocusDraw();
    if (!engine_) return;
    // The markers take or give up their room: every line is measured again,
    // tables' cells included.
    RelayoutTablesInEngine(engine_.get(), true);
    static_cast<void>(engine_->RecalcRange(0, -1));  // lines left unbroken for lack of memory keep their old breaks
    Invalidate();
    FocusDraw();
    engine_->View()->PinScroll();
    Update(true, false, 1, true);
}
