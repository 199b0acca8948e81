/*
 * Finds the link shared by a range of text by walking its runs from the lower offset and giving up
 * at the first run without a link or with a different one.
 */
#include "views/common_link.h"

#include "engine/flow_engine.h"
#include "toolbox/link_ref.h"

const cLinkRef* FindCommonLink(cFlowEngine& engine, std::uint32_t start, std::uint32_t end) {
    if (start > end) {
        const std::uint32_t swap = start;
        start = end;
        end = swap;
    }
    if (start == end) return engine.GetCurrentStyle(true).GetLink();
    const cRunTable& runs = engine.Runs();
    const std::int32_t count = runs.Count();
    if (count == 0) return nullptr;
    const cLinkRef* common = nullptr;
    for (std::int32_t i = runs.IndexOf(start, false); i >= 0 && i < count; ++i) {
        // end is exclusive: for 4..9 a run starting at 9 is ignored.
        if (runs.EntryStart(i) >= end) break;
        const cLinkRef* link = runs.ObjectAt(i)->GetLink();
        if (!link) return nullptr;
        if (!common) common = link;
        else if (!common->Equals(*link)) return nullptr;
    }
    return common;
}
