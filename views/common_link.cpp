#include "views/common_link.h"

#include "engine/flow_engine.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "toolbox/link_ref.h"

const cLinkRef* FindCommonLink(cFlowEngine& engine, std::uint32_t start, std::uint32_t end) {
    if (start > end) {
        const std::uint32_t t = start;
        start = end;
        end = t;
    }
    if (start == end) return engine.GetCurrentStyle().GetLink();
    const cLinkRef* common = nullptr;
    for (cRunIterator it(engine.Runs(), start, cRunIterator::kRuns); !it.Done() && it.Offset() < end; it.Next()) {
        const cLinkRef* link = it.Object()->GetLink();
        if (!link || (common && !link->Equals(*common))) return nullptr;
        common = link;
    }
    return common;
}
