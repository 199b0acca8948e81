// form FILE [--width W] [--preview] [--invisibles] [OPS...] [--png OUT]: a
// page's form fields laid out, clicked, typed into and scrolled as in the
// page view, then their places, bars and state.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "elements/form_fields.h"
#include "engine/embedded_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "platform/input_state.h"
#include "probe.h"
#include "probe_tables.h"
#include "toolbox/input.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

namespace probe {
// Loads a page, gathers its form fields, plays the operations on them and prints where they ended
// up. Form lays out the field values first and then the page, because the operations and the dump
// use the resulting bounds. Operations name a field by its index in Session, which also keeps the
// latest undo record and the field that takes typing. Clicks, strips and bar presses all go
// through Press, which updates that state, so "type" and "undo" depend on the presses before them.
// The dump, and the picture if one is asked for, show the state after the last operation.
std::string DescribeElement(const cRunObject* object);
namespace {

constexpr const char* kUsage =
    "form FILE [--width W] [--preview] [--invisibles] [OPS...] [--png OUT.png] (click F [DX DY] "
    "[shift|control|alt|double] | strip F I | bar F vertical|horizontal CODE | type TEXT | undo | "
    "rename F NAME | write OUT)";

bool IsField(const cRunObject* object) {
    return dynamic_cast<const cTextFieldElement*>(object) || dynamic_cast<const cCheckElement*>(object);
}

// The order is top, left, bottom, right, the same as in the braces that build a cShortRect here.
std::string Rect(const cShortRect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

std::string KindName(FourCC kind) {
    std::string s;
    // The highest byte comes first, so 0x54455854 gives "TEXT".
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((kind >> shift) & 0xFF);
    return s;
}

// Null means the field has no bars to press or print, which is also the answer for a select of
// size 1. The pointer leads into the field, so it is valid only as long as the field is.
cFieldScrollBars* BarsOf(cEmbeddedElement* field) {
    if (auto* area = dynamic_cast<cTextAreaElement*>(field)) return &area->ScrollBars();
    if (auto* select = dynamic_cast<cSelectElement*>(field)) return select->Size() != 1 ? &select->ScrollBars() : nullptr;
    return nullptr;
}

// The field pointers are borrowed from the page's runs, so the page must outlive the session. Only
// the undo record is owned here.
struct Session {
    std::vector<cEmbeddedElement*> fields;
    // Holds one step: a press that yields a new record replaces the old one, and a press without a
    // record leaves it in place.
    std::unique_ptr<cChangeRecord> undo;
    // Set together with undo in Press, and read only while undo is not null.
    cEmbeddedElement* undoField = nullptr;
    cTextFieldElement* front = nullptr; // the field typed into
};

// A press and release at the point, as the page view passes it on: a
// field not yet selected becomes the page's selection first (outside
// preview), then the field has the press.
void Select(Session& s, cEmbeddedElement* field) {
    if (IsPreviewMode() || field->IsSelected()) return;
    // The others are deselected before the field is selected, so two fields of the list are not
    // selected at once.
    for (cEmbeddedElement* other : s.fields)
        if (other != field && other->IsSelected()) other->SetSelected(false, false, nullptr);
    field->SetSelected(true, true, nullptr);
}

// Compares byte by byte, folding only the letters A to Z, so "Size" matches "sIZE" while accented
// letters must match exactly. Two empty names are equal, which puts radio buttons without a name
// into one group.
bool SameName(const cFieldText& a, const cFieldText& b) {
    if (a.Length() != b.Length()) return false;
    for (std::int32_t i = 0; i < a.Length(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a.Bytes()[i]) != lower(b.Bytes()[i])) return false;
    }
    return true;
}

void Press(Session& s, cEmbeddedElement* field, cShortPoint point, std::uint16_t modifiers,
           std::int32_t clicks, bool select = true) {
    if (select) Select(s, field);
    // The mouse position and button are set before Click, so that the input state agrees with the
    // point and press handed to the field.
    platform::SetMousePosition(point.h, point.v);
    platform::SetMouseButtons(true, false);
    cTrackContext context([](FourCC) { return false; });
    std::uint32_t result = 0;
    std::uint32_t last = 0;
    // The button is down at the start of each turn and released between Step and Finish. It goes
    // down again only if another click follows, so the input state ends with the button up.
    for (std::int32_t n = 1; n <= clicks; ++n) {
        result = 0;
        field->Click(point, modifiers, n, &context, &result);
        if (context.IsTracking()) context.Step(false);
        platform::SetMouseButtons(false, false);
        if (context.IsTracking()) context.Finish();
        // Keeps the latest result that is not 0. A double click whose second press gives 0 still
        // reports what the first one gave.
        if (result) last = result;
        if (n < clicks) platform::SetMouseButtons(true, false);
    }
    std::string line = "result ";
    // Only these two results are printed by name; other values print as "0".
    line += last == kClickFieldChanged || last == kClickRadioSet ? KindName(last) : "0";
    // The record must be taken out of the context, which ends with this call, for a later "undo"
    // to use it.
    if (context.GetResult(nullptr)) {
        s.undo = context.TakeResult();
        s.undoField = field;
        line += " record " + KindName(s.undo->kind);
    }
    std::printf("%s\n", line.c_str());
    // As the page view answers a radio button set: the others of its NAME
    // are cleared.
    if (last == kClickRadioSet)
        if (auto* radio = dynamic_cast<cCheckElement*>(field))
            for (cEmbeddedElement* other : s.fields)
                if (auto* check = dynamic_cast<cCheckElement*>(other))
                    if (check != radio && check->IsRadio() && SameName(check->Name(), radio->Name()))
                        check->SetChecked(false, true);
    // A press on another sort of field leaves the typing target as it was.
    if (auto* text = dynamic_cast<cTextFieldElement*>(field)) s.front = text;
}

// A cShortPoint has the vertical value first. Top 10, bottom 30, left 100 and right 200 give {20,
// 150}.
cShortPoint Centre(const cShortRect& r) {
    return {static_cast<std::int16_t>((r.top + r.bottom) / 2), static_cast<std::int16_t>((r.left + r.right) / 2)};
}

// A point of the bar's part that gives the code, or false.
bool BarPoint(cFieldScrollBars& bars, cFieldScrollBars::Which which, std::int32_t code, cShortPoint* point) {
    // The bar rectangle and parts are asked for between BeginDraw and EndDraw, as in the dump at
    // the end of Form.
    bars.BeginDraw();
    cShortRect r;
    bars.GetBarRect(which, &r);
    bool found = false;
    const bool vertical = which == cFieldScrollBars::kVertical;
    const int length = vertical ? r.bottom - r.top : r.right - r.left;
    // Walks the bar one pixel at a time, 8 pixels in from its edge, and takes the first point
    // whose part matches. An empty rectangle gives no steps and so the answer false.
    for (int at = 0; at < length && !found; ++at) {
        const cShortPoint p = vertical ? cShortPoint{static_cast<std::int16_t>(r.top + at), static_cast<std::int16_t>(r.left + 8)}
                                       : cShortPoint{static_cast<std::int16_t>(r.top + 8), static_cast<std::int16_t>(r.left + at)};
        if (bars.PartAt(which, p) == code) {
            *point = p;
            // The flag ends the loop instead of a return, so that EndDraw is still reached.
            found = true;
        }
    }
    bars.EndDraw();
    return found;
}

int Form(const Args& args) {
    if (args.empty()) return Usage(kUsage);
    long long width = 600;
    bool preview = false, invisibles = false;
    std::string png;
    std::vector<std::string> ops;
    // Options may stand anywhere after FILE, even between operations. A word that is not a
    // complete option is kept as an operation, so "--width 0" ends in the usage text. An operand
    // spelled like an option is taken as the option.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--width" && i + 1 < args.size() && ParseInt(args[i + 1], &width) && width > 0) {
            ++i;
        } else if (args[i] == "--preview") {
            preview = true;
        } else if (args[i] == "--invisibles") {
            invisibles = true;
        } else if (args[i] == "--png" && i + 1 < args.size()) {
            png = args[++i];
        } else {
            ops.push_back(args[i]);
        }
    }
    // The preferences are set before the page is read and stay in force for a later "write".
    cScopedPreferences prefs;
    prefs.lineSep = kLineSepLF;
    prefs.genTime = 0;
    prefs.genAppName = 0;
    prefs.genAuthor = 0;
    SetInvisiblesShown(invisibles);
    PageSession page;
    cLoadedPage loaded;
    if (!page.Read(args[0], static_cast<std::int32_t>(width), true, &loaded)) return 1;
    cFlowEngine& engine = page.Engine();
    Session s;
    // The order of this iteration gives the field numbers used by the operations and printed in
    // the dump. The cast relies on IsField letting through only embedded elements.
    for (cRunIterator it(engine.Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating); !it.Done(); it.Next())
        if (IsField(it.Object())) s.fields.push_back(static_cast<cEmbeddedElement*>(it.Object()));
    // The values laid out first, so that the fields measure their text.
    for (cEmbeddedElement* field : s.fields)
        if (auto* text = dynamic_cast<cTextFieldElement*>(field))
            static_cast<void>(text->ValueEngine()->Lines().RecalcAll());
    static_cast<void>(engine.Lines().RecalcAll());
    // The first layout uses a view 8000 high, so that the content can be placed before its height
    // is known. The page and view then shrink to that height.
    const cShortRect tall{0, 0, 8000, static_cast<std::int16_t>(width)};
    engine.View()->SetViewRect(tall);
    engine.View()->PlaceInlineElements(0);
    // The height is kept from 1 to 8000: empty content gives 1 and a content height of 9500 gives
    // 8000. This also keeps it within the 16 bits of the rectangle fields.
    const std::int32_t height = std::max(1, std::min(8000, engine.View()->GetContentHeight()));
    if (!page.Resize(static_cast<std::int32_t>(width), height)) return 1;
    engine.View()->SetViewRect(cShortRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)});
    SetPreviewMode(preview);
    // Text that is not a number, or a number outside the list, gives null. The operations that
    // need a field then fail their test and end in the usage text.
    auto fieldAt = [&](const std::string& text) -> cEmbeddedElement* {
        long long n = 0;
        if (!ParseInt(text, &n) || n < 0 || n >= static_cast<long long>(s.fields.size())) return nullptr;
        return s.fields[static_cast<std::size_t>(n)];
    };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const std::string& op = ops[i];
        // Looked up before the operation is known, so "type 3" finds a field here too; that branch
        // does not use it.
        cEmbeddedElement* field = i + 1 < ops.size() ? fieldAt(ops[i + 1]) : nullptr;
        if (op == "click" && field) {
            ++i;
            cShortPoint point = Centre(field->GetBounds());
            long long dx = 0, dy = 0;
            // Both offsets must be numbers, or the press stays at the centre and the words are
            // left for the modifiers or the next operation. DX counts from the left edge and DY
            // from the top, so "3 5" means left + 3 and top + 5.
            if (i + 2 < ops.size() && ParseInt(ops[i + 1], &dx) && ParseInt(ops[i + 2], &dy)) {
                point = {static_cast<std::int16_t>(field->GetBounds().top + dy),
                         static_cast<std::int16_t>(field->GetBounds().left + dx)};
                i += 2;
            }
            std::uint16_t modifiers = 0;
            std::int32_t clicks = 1;
            // The words may come in any order and number. The keys add up, while "double" sets the
            // click count.
            while (i + 1 < ops.size() && (ops[i + 1] == "shift" || ops[i + 1] == "control" ||
                                          ops[i + 1] == "alt" || ops[i + 1] == "double")) {
                const std::string& m = ops[++i];
                if (m == "double") clicks = 2;
                else modifiers |= m == "shift" ? kShiftKey : m == "control" ? kControlKey : kAltKey;
            }
            Press(s, field, point, modifiers, clicks);
        } else if (op == "strip" && field && i + 2 < ops.size()) {
            auto* select = dynamic_cast<cSelectElement*>(field);
            long long option = 0;
            if (!select || !ParseInt(ops[i + 2], &option)) return Usage(kUsage);
            i += 2;
            // The select is selected before its line is measured, so the point fits the state in
            // which it is pressed. The Select inside Press then finds nothing left to do.
            Select(s, select);
            const cLineHeightTable& metrics = select->ValueEngine()->View()->Metrics();
            cLongRect line{};
            std::int32_t ascent = 0;
            // The option number serves as the line number in the list. Its rectangle is in
            // document coordinates and has to be converted to the port before it can be pressed.
            metrics.GetLineRect(static_cast<std::int32_t>(option), false, &line, &ascent);
            cShortRect port;
            metrics.DocumentRectToPort(line, &port);
            const cShortRect& b = select->GetBounds();
            // Halfway down the line and 7 pixels in from the right edge: a right edge at 120 gives
            // 113.
            Press(s, field, {static_cast<std::int16_t>((port.top + port.bottom) / 2), static_cast<std::int16_t>(b.right - 2 - 5)}, 0, 1);
        } else if (op == "bar" && field && i + 3 < ops.size()) {
            cFieldScrollBars* bars = BarsOf(field);
            long long code = 0;
            if (!bars || !ParseInt(ops[i + 3], &code)) return Usage(kUsage);
            // Any word other than "horizontal" means the vertical bar.
            const auto which = ops[i + 2] == "horizontal" ? cFieldScrollBars::kHorizontal : cFieldScrollBars::kVertical;
            i += 3;
            cShortPoint point{};
            // A part that the bar does not show at present is a result to print, not an error, so
            // the session goes on without a press.
            if (!BarPoint(*bars, which, static_cast<std::int32_t>(code), &point)) {
                std::printf("result none\n");
                continue;
            }
            // A text area's bars take presses once it is the selection; a
            // list's only while it is not (selected, it shows its marks
            // where its bar was).
            Press(s, field, point, 0, 1, dynamic_cast<cSelectElement*>(field) == nullptr);
        } else if (op == "type" && i + 1 < ops.size()) {
            const std::string& text = ops[++i];
            // Text typed before a text field has been pressed is dropped without a message.
            if (!s.front) continue;
            cFlowEngine* value = s.front->ValueEngine();
            for (char ch : text) {
                // A "/" types a line break, byte 13, and the other bytes go in unchanged.
                const auto byte = static_cast<unsigned char>(ch == '/' ? 13 : ch);
                value->Key(&byte, 1);
            }
        } else if (op == "undo") {
            if (!s.undo) {
                std::printf("undo none\n");
                continue;
            }
            // The record goes back to the field it came from and is then dropped, so a second
            // "undo" in a row prints "undo none".
            const ResultCode r = s.undoField->ApplyChange(*s.undo);
            if (r != kNoErr) std::printf("result %d\n", r);
            s.undo.reset();
            s.undoField->Invalidate(nullptr);
        } else if (op == "rename" && field && i + 2 < ops.size()) {
            const std::string& name = ops[i + 2];
            i += 2;
            std::unique_ptr<cChangeRecord> record;
            if (auto* select = dynamic_cast<cSelectElement*>(field)) {
                // As the property dialog makes it: name, size and MULTIPLE.
                auto* fresh = new cSelectElement(nullptr);
                fresh->SetSize(select->Size(), select->IsMultiple());
                static_cast<void>(fresh->SetName(name.data(), static_cast<std::int32_t>(name.size())));
                record = std::make_unique<cSelectChangeRecord>(fresh);
            } else {
                // The field makes a record of its own kind, and the name is set on the field which
                // that record carries before the record is applied.
                record.reset(field->GetChangeRecord(cChangeRecord(field->GetKind(), 0)));
                auto* fieldRecord = dynamic_cast<cFieldChangeRecord*>(record.get());
                if (!fieldRecord) return Usage(kUsage);
                if (auto* text = dynamic_cast<cTextFieldElement*>(fieldRecord->field))
                    static_cast<void>(text->SetName(name.data(), static_cast<std::int32_t>(name.size())));
            }
            const ResultCode r = field->ApplyChange(*record);
            if (r != kNoErr) std::printf("result %d\n", r);
        } else if (op == "write" && i + 1 < ops.size()) {
            const std::string& out = ops[++i];
            // The save takes its path as a length-prefixed string. A failed save is printed and
            // the session goes on.
            Str255 path;
            PStringAssignBytes(path, out.data(), static_cast<std::int32_t>(out.size()));
            const ResultCode r = SaveHtmlPage(path, engine, loaded.PageData(), loaded.BaseLink());
            if (r != kNoErr) std::printf("write %d\n", r);
        } else {
            return Usage(kUsage);
        }
    }
    for (std::size_t f = 0; f < s.fields.size(); ++f) {
        cEmbeddedElement* field = s.fields[f];
        std::string line = "field " + std::to_string(f) + " " + KindName(field->GetKind()) + " bounds " +
                           Rect(field->GetBounds());
        if (auto* text = dynamic_cast<cTextFieldElement*>(field))
            line += " view " + Rect(text->ValueEngine()->View()->GetViewRect());
        std::printf("%s\n", line.c_str());
        if (cFieldScrollBars* bars = BarsOf(field)) {
            bars->BeginDraw();
            for (auto which : {cFieldScrollBars::kVertical, cFieldScrollBars::kHorizontal}) {
                // A field with bars prints its vertical one without a test, and the horizontal one
                // only where it exists.
                if (which == cFieldScrollBars::kHorizontal && !bars->HasHorizontal()) continue;
                cShortRect r;
                bars->GetBarRect(which, &r);
                std::printf("%s %s max %d pos %d\n", which == cFieldScrollBars::kVertical ? "vbar" : "hbar",
                            Rect(r).c_str(), bars->Maximum(which), bars->Position(which));
            }
            bars->EndDraw();
        }
    }
    for (cEmbeddedElement* field : s.fields)
        PrintCp1252Line("element " + DescribeElement(field));
    if (!png.empty()) {
        // The region covers the whole resized page, so the picture is redrawn in its final state
        // before it is saved.
        cTempRgn all(cShortRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)});
        engine.View()->RedrawRegion(all, true, false, false);
        if (!page.SavePng(png)) {
            std::fprintf(stderr, "cannot write %s\n", png.c_str());
            return 1;
        }
    }
    // Preview is a global mode and does not end with the page, so it is switched off by hand.
    SetPreviewMode(false);
    return 0;
}

const Registrar registrar({
    {"form", kUsage, "a page's form fields clicked, typed into and scrolled, and their state after", Form},
});

} // namespace
} // namespace probe
