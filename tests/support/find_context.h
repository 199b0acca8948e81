// Where a page view's editing happens, as the find tests and the script
// tool print it: "context PATH selection START END", PATH "page" or, from
// the page engine inwards, OFFSET.INDEX steps joined by "/" (the host's
// offset in its engine, then its cell, "c" for a caption, 0 for a field).
#pragma once
#include <string>

#include "elements/flow_host.h"
#include "elements/table_element.h"
#include "views/page_view.h"
#include "views/replace_all_action.h"

namespace findcontext {

inline std::string StepName(cFlowEngine* owner, std::uint32_t hostOffset, cFlowEngine* nested) {
    auto* host = dynamic_cast<cFlowHostElement*>(owner->Runs().RunAt(hostOffset, false, nullptr));
    std::string index;
    if (auto* table = dynamic_cast<cTableElement*>(host)) {
        index = nested == table->Caption() ? "c" : std::to_string(table->CellIndexOfEngine(nested));
    } else {
        index = host ? std::to_string(host->IndexOfNestedEngine(nested)) : "?";
    }
    return std::to_string(hostOffset) + "." + index;
}

// The path of an engine of the view's page.
inline std::string EnginePath(PPageView& view, cFlowEngine* engine) {
    cFlowEngine* page = view.Engine();
    if (!engine || engine == page) return "page";
    auto* host = dynamic_cast<cFlowHostElement*>(engine->HostElement());
    cPagePlace place;
    std::vector<cFlowEngine*> owners;
    if (!PlaceOf(page, host, engine, 0, place, &owners)) return "?";
    std::string path;
    for (std::size_t i = 0; i < place.steps.size(); ++i) {
        cFlowEngine* nested = i + 1 < owners.size() ? owners[i + 1] : engine;
        if (!path.empty()) path += "/";
        path += StepName(owners[i], place.steps[i].hostOffset, nested);
    }
    return path;
}

inline std::string Context(PPageView& view) {
    cFlowEngine* engine = view.GetEditContext();
    if (!engine) return "context none";
    cTextRange s = engine->Selection().Range();
    s.Order();
    return "context " + EnginePath(view, engine) + " selection " + std::to_string(s.start.offset) + " " +
           std::to_string(s.end.offset);
}

}  // namespace findcontext
