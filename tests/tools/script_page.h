// quillet-script's `dump page`: the active page view's page-wide state
// (title, colours, background, BASE and the BODY's other attributes).
#pragma once
#include <cstdio>
#include <iostream>
#include <string>

#include "elements/picture_cache.h"
#include "elements/tag_holders.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"
#include "tests/tools/script_links.h"
#include "toolbox/attr_list.h"
#include "toolbox/link_ref.h"
#include "views/page_view.h"

namespace script_page {

// Writes one page view's settings to standard output, one labelled line after another in a fixed
// order. Dump accepts only the word page, takes the active view from script_links and hands it to
// DumpPage, which reads the rest through that view. A label is printed even when its value is
// absent, so the labels are the same for each page.
inline std::string Hex(const cRgbColor& color) {
    char text[8];
    // The shift keeps a channel's high byte, so 0xFF00 prints as FF; six digits and the terminator
    // fit in eight bytes.
    std::snprintf(text, sizeof text, "%02X%02X%02X", color.red >> 8, color.green >> 8, color.blue >> 8);
    return text;
}

inline void DumpPage(PPageView& view) {
    std::cout << "title \"" << PStringText(view.Title()) << "\"\n";
    const cDocColors& c = view.Colors();
    const struct {
        const char* name;
        bool given;
        const cRgbColor& color;
    } colors[] = {{"text", c.hasText, c.text},
                  {"link", c.hasLink, c.link},
                  {"visited", c.hasVisited, c.visited},
                  {"active", c.hasActive, c.active},
                  {"background", c.hasBackground, c.background}};
    // The flag, not the colour, decides: an unset colour prints - while a black one prints 000000.
    for (const auto& each : colors) std::cout << "color " << each.name << ' ' << (each.given ? Hex(each.color) : "-") << '\n';
    // No background and a background of another class both give null here, and so print none.
    const auto* picture = dynamic_cast<const cPictureRef*>(view.GetBackgroundPicture());
    const cLinkRef* url = picture ? picture->GetUrl() : nullptr;
    std::cout << "background " << (url ? script_links::ShownLink(*url, view) : std::string("none")) << '\n';
    const cLinkRef* base = view.GetBaseLink();
    std::cout << "base " << (base && base->URL() ? std::string(base->URL()) : std::string("none"));
    // Tested apart from the URL, so a base with only a target prints none followed by the target
    // code.
    if (base && base->GetTargetCode() != kNoTarget) {
        std::cout << " target " << base->GetTargetCode();
        if (const unsigned char* name = base->GetTargetName()) std::cout << ' ' << PStringText(name);
    }
    std::cout << '\n';
    std::cout << "bodyattrs";
    const cHtmlReader* reader = view.LoadedPage() ? view.LoadedPage()->Reader() : nullptr;
    if (const cBodyAttrs* body = reader ? reader->BodyAttrs() : nullptr)
        if (const cAttrList* extras = body->ExtraAttrs()) {
            // Get fills both and ends the loop by returning false; a null value leaves nothing
            // after the equals sign.
            const char* name = nullptr;
            const char* value = nullptr;
            for (std::int32_t i = 0; extras->Get(i, &name, &value); ++i)
                std::cout << ' ' << (name ? name : "") << '=' << (value ? value : "");
        }
    std::cout << '\n';
}

// True when the dump is ours.
inline bool Dump(const std::string& what) {
    if (what != "page") return false;
    auto* view = dynamic_cast<PPageView*>(script_links::ActiveView());
    if (!view) {
        std::cout << "no view\n";
        return true;
    }
    DumpPage(*view);
    return true;
}

}  // namespace script_page
