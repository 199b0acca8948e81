// Test equipment: a page view's state as the lines of quillet-script's
// `dump view` (tests/tools/README.md), read from the view and from the real
// scroll bars of its window.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/page_file.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_height_table.h"
#include "platform/text_codec.h"
#include "views/text_view.h"

namespace viewdump {

// Writes one bar as a line such as "vbar shown enabled range 0 500 page 200 pos 40". The lower end
// of the range is a fixed 0; only the maximum comes from the state.
inline std::string Bar(const char* name, const platform::ScrollBarState& bar) {
    return std::string(name) + (bar.shown ? " shown" : " hidden") + (bar.enabled ? " enabled" : " disabled") +
           " range 0 " + std::to_string(bar.maximum) + " page " + std::to_string(bar.page) + " pos " +
           std::to_string(bar.position);
}

// Builds the lines in a fixed order. Without an engine the content, selection and invisibles lines
// are left out; without a surface the size is 0 0 and both bars show default states. A reader must
// therefore find a line by its first word, not by its position.
inline std::vector<std::string> Lines(const cTextView& view) {
    std::vector<std::string> out;
    // The console flag is tested first, so it wins over the source view.
    const char* kind = (view.GetFlags() & kConsoleViewFlag) ? "console" : view.IsSourceView() ? "source" : "page";
    char pending[8];
    // The mask keeps the low byte, so the text is at most "0xFF" and fits the buffer with its end.
    std::snprintf(pending, sizeof pending, "0x%02X", static_cast<unsigned>(view.Pending() & 0xFF));
    out.push_back(std::string("view ") + kind + " preview " + (view.InPreview() ? "1" : "0") + " readonly " +
                  (view.ReadOnlyFlag() ? "1" : "0") + " changes " + std::to_string(view.ChangeCount()) +
                  " pending " + pending);
    const platform::WindowSurface* surface = view.Surface();
    const cPageMargins m = view.Margins();
    // Both stay 0 without an engine. GetLimits fills the two together, but only wrap is written.
    std::int32_t limit = 0, wrap = 0;
    cFlowEngine* engine = view.Engine();
    if (engine) engine->View()->Metrics().GetLimits(&limit, &wrap);
    out.push_back("size " + std::to_string(surface ? surface->Width() : 0) + " " +
                  std::to_string(surface ? surface->Height() : 0) + " margins " + std::to_string(m.left) + " " +
                  std::to_string(m.top) + " " + std::to_string(m.right) + " " + std::to_string(m.bottom) +
                  " wrap " + std::to_string(wrap));
    if (engine) {
        const cLongPoint scroll = engine->View()->Metrics().GetScroll();
        // Scroll is written vertical first, unlike content, which gives width before height.
        out.push_back("content " + std::to_string(engine->View()->GetContentWidth()) + " " +
                      std::to_string(engine->View()->GetContentHeight()) + " scroll " + std::to_string(scroll.v) +
                      " " + std::to_string(scroll.h));
    }
    platform::WindowSurface* bars = view.Surface();
    out.push_back(Bar("vbar", bars ? bars->ScrollBar(true) : platform::ScrollBarState{}));
    out.push_back(Bar("hbar", bars ? bars->ScrollBar(false) : platform::ScrollBarState{}));
    if (engine) {
        const cTextRange& r = engine->Selection().Range();
        out.push_back("selection " + std::to_string(r.start.offset) + " " + std::to_string(r.end.offset));
    }
    const unsigned char* title = view.Title();
    // The title carries its length in byte 0 and its text from byte 1, so a title of 3 bytes is
    // read from title + 1 for 3.
    out.push_back("title " + platform::Utf8FromCp1252(std::string(reinterpret_cast<const char*>(title + 1), title[0])));
    const cPageFile* file = view.PageFile();
    out.push_back(std::string("file ") +
                  (!file ? "none" : file->DeletesOnDestroy() ? "temporary" : platform::Utf8FromCp1252(file->GetPath())));
    // Invisibles: the view's choice, what its drawing shows, the first line shown.
    if (engine) {
        // Constness is cast away for FocusDraw, which has to run before InvisiblesShown: that call
        // names no view, so its answer belongs to this one only after the focus.
        auto& focused = const_cast<cTextView&>(view);
        focused.FocusDraw();
        cFlowView* flow = engine->View();
        cLongRect shown;
        flow->Metrics().PortRectToDocument(flow->GetViewRect(), &shown);
        const std::int32_t line = flow->Metrics().LineAtVertical(shown.top);
        // A line number below 0 or not below LineCount gives 0, so GetLineBounds is asked only
        // about a line that exists.
        const std::uint32_t top = line >= 0 && line < engine->Lines().LineCount() ? engine->Lines().GetLineBounds(line) : 0;
        out.push_back(std::string("invisibles ") + (view.ShowInvisibles() ? "1" : "0") + " markers " +
                      (InvisiblesShown() ? "shown" : "hidden") + " top " + std::to_string(top));
    }
    return out;
}

} // namespace viewdump
