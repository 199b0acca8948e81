// The script tool's view of the two property panes: `dump panes` and
// `paneframe table|frame X Y`. Header-only, beside the dialog verbs.
#pragma once
#include <charconv>
#include <ostream>
#include <string>

#include "dialogs/properties_manager.h"
#include "dialogs/property_pane.h"
#include "dialogs/table_settings_dlg.h"
#include "platform/text_codec.h"
#include "views/page_view.h"

namespace scriptpanes {

// Reports and drives the table and frame panes through their shared slots, which PaneSlot looks up
// by ePaneSlot. Dump prints one line per slot and MoveFrame repositions a slot's floating frame,
// while ShownPane and FocusedPane find a pane's window for other verbs and ScreenshotPane renders
// the frame pane. A slot can be empty, so its pointers are tested before use.
inline void Dump(std::ostream& out) {
    const struct {
        ePaneSlot slot;
        const char* name;
    } kSlots[] = {{ePaneSlot::kTable, "table"}, {ePaneSlot::kFrame, "frame"}};
    for (const auto& entry : kSlots) {
        const cPaneSlot& s = PaneSlot(entry.slot);
        out << "pane " << entry.name;
        // The code below dereferences both pointers, so a slot lacking either one prints none and
        // is skipped.
        if (!s.pane || !s.frame) {
            out << " none";
            // The slot keeps lastPage apart from the pane, so a nonzero one can be shown with no
            // pane there.
            if (entry.slot == ePaneSlot::kTable && s.lastPage != 0) out << " last " << s.lastPage;
            out << '\n';
            continue;
        }
        const bool shown = s.pane->HasWindow() && s.pane->Window()->IsShown();
        const platform::WindowRect r = s.frame->Frame().Frame();
        // The corner is printed top first, but the frame rectangle left first.
        out << (shown ? " shown" : " hidden") << " open " << (s.open ? 1 : 0) << " corner " << s.cornerTop << ','
            << s.cornerLeft << " frame " << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << " target ";
        if (PPageView* target = s.pane->Target()) {
            const unsigned char* title = target->Title();
            // The title's first byte is its length and the text follows it, with no terminator
            // relied on.
            const std::string bytes(reinterpret_cast<const char*>(title + 1), title[0]);
            // An empty title prints -, which keeps it distinct from the none of a pane without a
            // target.
            out << (bytes.empty() ? "-" : platform::Utf8FromCp1252(bytes));
        } else {
            out << "none";
        }
        if (const auto* table = dynamic_cast<const CTableSettingsDialog*>(s.pane))
            out << " page " << table->ShownPage() << " last " << s.lastPage;
        out << '\n';
    }
}

// `paneframe table|frame X Y`: the frame moved as a drag of its caption
// would; false for a bad line or a slot without a frame.
inline bool MoveFrame(const std::string& rest) {
    const std::size_t a = rest.find(' ');
    // A missing first blank is passed on as npos, since npos + 1 would wrap to 0 and search from
    // the start. For "table 40 60" a is 5 and b is 8, giving 40 and 60.
    const std::size_t b = a == std::string::npos ? a : rest.find(' ', a + 1);
    if (b == std::string::npos) return false;
    const std::string name = rest.substr(0, a);
    if (name != "table" && name != "frame") return false;
    int x = 0, y = 0;
    const std::string xs = rest.substr(a + 1, b - a - 1), ys = rest.substr(b + 1);
    // The number must reach the end of its word: 12px stops at the p and is refused.
    if (std::from_chars(xs.data(), xs.data() + xs.size(), x).ptr != xs.data() + xs.size()) return false;
    if (std::from_chars(ys.data(), ys.data() + ys.size(), y).ptr != ys.data() + ys.size()) return false;
    cPaneSlot& s = PaneSlot(name == "table" ? ePaneSlot::kTable : ePaneSlot::kFrame);
    if (!s.frame) return false;
    s.frame->Frame().MoveTo(x, y);
    return true;
}

// A templateId of 0 accepts either pane, and the table pane wins when both are shown; null when
// none matches.
inline platform::Dialog* ShownPane(std::uint32_t templateId) {
    for (ePaneSlot slot : {ePaneSlot::kTable, ePaneSlot::kFrame}) {
        cPaneSlot& s = PaneSlot(slot);
        if (s.pane && s.pane->HasWindow() && s.pane->Window()->IsShown() &&
            (templateId == 0 || s.pane->TemplateId() == templateId))
            return s.pane->Window();
    }
    return nullptr;
}

inline platform::Dialog* FocusedPane() {
    for (ePaneSlot slot : {ePaneSlot::kTable, ePaneSlot::kFrame}) {
        cPaneSlot& s = PaneSlot(slot);
        // HasWindow comes first because Window() is dereferenced right after it.
        if (s.pane && s.pane->HasWindow() && s.pane->Window()->IsShown() && s.pane->Window()->ContainsFocus())
            return s.pane->Window();
    }
    return nullptr;
}

// `screenshot PATH pane`: the Frame Properties pane's floating frame as a
// PNG; false without a shown one.
inline bool ScreenshotPane(const std::string& path) {
    cPaneSlot& s = PaneSlot(ePaneSlot::kFrame);
    if (!s.frame || path.empty() || !s.frame->Frame().IsShown()) return false;
    // A failed rendering also returns false, just like a frame that is not shown.
    return s.frame->Frame().RenderPng(path);
}

}  // namespace scriptpanes
