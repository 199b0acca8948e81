// Test equipment: a page's text read into an engine as the reader reads a
// file, and a select's options as one line of text.
#pragma once
#include <cstring>
#include <string>

#include "elements/form_fields.h"
#include "elements/frame_set.h"
#include "engine/flow_engine.h"
#include "html/html_reader.h"
#include "toolbox/attr_list.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

inline ResultCode ReadHtmlPage(const std::string& html, const char* name, cFlowEngine& engine) {
    auto* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(html.size())));
    if (!block) return kMemFullErr;
    if (!html.empty()) std::memcpy(block, html.data(), html.size());
    Str255 path;
    PStringAssignC(path, name);
    cHtmlReader* reader = nullptr;
    cFrameSetGrid* grid = nullptr;
    char* head = nullptr;
    cFlowEngine* formStore = nullptr;
    std::uint32_t formOffset = 0;
    const ResultCode r = ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset);
    FreeSizedBlock(block);
    if (head) FreeSizedBlock(head);
    delete grid;
    delete reader;
    return r;
}

// "text[*][=VALUE]" per option (* when selected, VALUE its first
// attribute's), joined by "|".
inline std::string SelectOptions(const cSelectElement& select) {
    std::string out;
    for (std::int32_t i = 0; i < select.GetOptionCount(); ++i) {
        const unsigned char* text = nullptr;
        std::int32_t length = 0;
        bool selected = false;
        const cAttrList* attrs = nullptr;
        select.GetOption(i, &text, &length, &selected, &attrs);
        out += (i ? "|" : "") + std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        if (selected) out += "*";
        const char* name = nullptr;
        const char* value = nullptr;
        if (attrs && attrs->Get(0, &name, &value)) out += std::string("=") + (value ? value : "");
    }
    return out;
}
