// quillet-script's lines for a page's source window: `dump source` (the
// source view's change count, text and coloured stretches) and `fail
// next-parse CODE` (the reader's failure seam).
#pragma once
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/page_file.h"
#include "engine/flow_engine.h"
#include "engine/run_table.h"
#include "engine/text_style.h"
#include "html/html_reader.h"
#include "tests/tools/text_escape.h"
#include "views/page_view.h"
#include "views/source_styles.h"

namespace script_source {

// The source view of the page the view shows (the view itself when it is
// one), or null.
inline PPageView* SourceOf(PPageView* view) {
    if (!view) return nullptr;
    if (view->IsSourceView()) return view;
    return view->PageFile() ? view->PageFile()->SourceView() : nullptr;
}

inline std::string StretchOf(const cRunObject* object) {
    const int index = SourceStyleIndex(object);
    std::string style = index < 0 ? "other" : std::to_string(index);
    const auto* textStyle = object && object->IsStyle() ? static_cast<const cTextStyle*>(object) : nullptr;
    if (!textStyle || textStyle->Color().IsUnset()) return style + " default";
    const cRgbColor& c = textStyle->Color();
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", c.red >> 8, c.green >> 8, c.blue >> 8);
    return style + ' ' + buffer;
}

inline void DumpSource(PPageView* active) {
    PPageView* source = SourceOf(active);
    if (!source || !source->Engine()) {
        std::cout << "source none\n";
        return;
    }
    const cFlowEngine& engine = *source->Engine();
    std::cout << "source changes " << source->ChangeCount() << '\n';
    std::cout << "text "
              << textescape::Escape(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length())
              << '\n';
    // Runs that look alike are one stretch, however the table split them.
    const cRunTable& runs = engine.Runs();
    std::uint32_t start = 0, length = 0;
    std::string look;
    for (std::int32_t i = 0; i < runs.Count(); ++i) {
        const std::string each = StretchOf(runs.ObjectAt(i));
        const auto count = static_cast<std::uint32_t>(runs.EntryLength(i));
        if (length != 0 && each == look) {
            length += count;
            continue;
        }
        if (length != 0) std::cout << "run " << start << ' ' << length << ' ' << look << '\n';
        start = static_cast<std::uint32_t>(runs.EntryStart(i));
        length = count;
        look = each;
    }
    if (length != 0) std::cout << "run " << start << ' ' << length << ' ' << look << '\n';
}

// "next-parse CODE"; false for a bad line.
inline bool FailVerb(const std::string& rest) {
    const std::string prefix = "next-parse ";
    if (rest.rfind(prefix, 0) != 0) return false;
    const std::string number = rest.substr(prefix.size());
    int code = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), code);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) return false;
    FailNextParse(ToResult(code));
    return true;
}

}  // namespace script_source
