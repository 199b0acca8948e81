// Table drawing: the cell views placed when they wait for it, then the
// cells', caption's and frames' drawing.
#include "elements/table_element.h"
#include "engine/flow_engine.h"

void cTableElement::DrawContent(RgnHandle region, std::uint32_t flags) {
    static_cast<void>(region);
    static_cast<void>(flags);
    if (viewsNeedPlacing_) PlaceCellViews();
}
