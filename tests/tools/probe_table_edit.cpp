// table-edit FILE WIDTH OPS...: an editing session on one table of a page
// laid out at a width, and the table's state afterwards.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "elements/table_changes.h"
#include "elements/table_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "html/loaded_page.h"
#include "html/page_save.h"
#include "platform/input_state.h"
#include "probe.h"
#include "probe_tables.h"
#include "toolbox/app_services.h"
#include "toolbox/input.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"

namespace probe {
namespace {

// Drives a table the way a user would, through simulated presses, keys and typed text, or directly
// through change records, then reports the result on standard output. TableEdit reads the page,
// lays it out, picks the table and runs the operations from left to right; Press and MakeRecord
// turn command words into tracked mouse gestures and change records. A Session carries the undo
// record and the copied cells from one operation to the next. Before each operation the drawing
// surface is flooded with a marker colour and the cells' layout counts are noted, so the closing
// `redrew` and `laid` lines describe the last operation alone.
constexpr const char* kUsage =
    "table-edit FILE WIDTH [--table T] [--write OUT] OPS... (select | click X Y [shift|ctrl|right] | "
    "drag X1 Y1 X2 Y2 | key tab|left|right|up|down [shift] [ctrl] | type TEXT | change KIND "
    "FIELD=VALUE... | resize col|row CELL DELTA | resize table DH DV | copy-cells | paste-cells | "
    "undo)";

bool Number(const std::string& text, long long* value) { return ParseInt(text, value); }

// Packs four characters into one number, the first in the highest byte: "tabl" gives 0x7461626C.
// Any other length gives 0, which the `change` operation answers with the usage text.
FourCC KindOf(const std::string& name) {
    if (name.size() != 4) return 0;
    FourCC kind = 0;
    for (char c : name)
        kind = (kind << 8) | static_cast<unsigned char>(c);
    return kind;
}

// A record of the kind, filled with the table's current values ("tabl") or
// its first cell's ("cell"), then the fields given.
std::unique_ptr<cTableChangeRecord> MakeRecord(cTableElement& t, FourCC kind,
                                               const std::vector<std::string>& fields) {
    // Fields are applied in the order given, so a repeated field keeps its last value. A null
    // return means a field had no '=', an unknown name or a value that is no number.
    auto record = std::make_unique<cTableChangeRecord>(kind, 0);
    if (kind == kChangeTable) {
        record->rows = t.RowCount();
        record->columns = t.ColumnCount();
        record->border = t.Border();
        record->padding = t.Padding();
        record->spacing = t.GetCellSpacing();
        cRgbColor color;
        t.GetTableColor(&color);
        record->SetTableColor(color);
        // One flag serves both dimensions: Width fills it and SetWidth uses it before Height
        // writes over it, so these calls must stay in this order.
        bool percent = false;
        const std::int32_t w = t.Width(&percent);
        record->SetWidth(w <= 0, w, percent);
        const std::int32_t h = t.Height(&percent);
        record->SetHeight(h <= 0, h, percent);
        record->captionPresent = t.Caption() != nullptr;
        record->captionPlacement = t.CaptionPlacement();
    }
    for (const std::string& field : fields) {
        const auto eq = field.find('=');
        if (eq == std::string::npos) return nullptr;
        const std::string name = field.substr(0, eq);
        std::string value = field.substr(eq + 1);
        // "50%" becomes the number 50 with the flag set. The sign has to go before the value is
        // parsed as a number. Only SetWidth, SetHeight and SetCellWidth are passed the flag.
        const bool percent = !value.empty() && value.back() == '%';
        if (percent) value.pop_back();
        long long n = 0;
        if (name == "color" || name == "cellcolor") {
            // Stays unset for "none" and for a value that is not six characters long. Otherwise
            // the digits are read as one hexadecimal number and split into bytes: FF8000 gives
            // 0xFF, 0x80 and 0x00, each cast keeping just the low eight bits.
            cRgbColor c = kUnsetColor;
            if (value != "none" && value.size() == 6) {
                unsigned v = 0;
                std::from_chars(value.data(), value.data() + 6, v, 16);
                c = cRgbColor::From8(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                     static_cast<std::uint8_t>(v));
            }
            // "color" means the table's colour only in a table record; in a record of another kind
            // it sets the cell colour, as "cellcolor" does in each kind.
            if (name == "color" && kind == kChangeTable)
                record->SetTableColor(c);
            else
                record->SetCellColor(c);
            // Colours are done here, as their values would fail the number check that follows.
            continue;
        }
        if (!Number(value, &n)) return nullptr;
        const auto v = static_cast<std::int32_t>(n);
        // The order of these tests matters for "width" and "height": the first pair takes them for
        // the table unless the record is of the cell kind, and then they fall through to the
        // cell's own setters near the end. For "caption", 0 means none, 1 a caption with placement
        // 0, and 2 a caption with placement 1.
        if (name == "rows") record->rows = v;
        else if (name == "cols") record->columns = v;
        else if (name == "border") record->border = v;
        else if (name == "padding") record->padding = v;
        else if (name == "spacing") record->spacing = v;
        else if (name == "width" && kind != kChangeCell) record->SetWidth(v <= 0, v, percent);
        else if (name == "height" && kind != kChangeCell) record->SetHeight(v <= 0, v, percent);
        else if (name == "caption") record->captionPresent = v != 0, record->captionPlacement = v == 2 ? 1 : 0;
        else if (name == "first") record->first = v;
        else if (name == "last") record->last = v;
        else if (name == "cell") record->SetCell(v);
        else if (name == "op") record->operation = v;
        else if (name == "align") record->SetAlign(v);
        else if (name == "valign") record->SetVAlign(v);
        else if (name == "header") record->SetHeader(v != 0);
        else if (name == "nowrap") record->SetNoWrap(v != 0);
        else if (name == "rowspan") record->SetRowSpan(v);
        else if (name == "colspan") record->SetColSpan(v);
        else if (name == "width" || name == "cellwidth") record->SetCellWidth(v <= 0, v, percent);
        else if (name == "height" || name == "cellheight") record->SetCellHeight(v <= 0, v);
        else return nullptr;
    }
    return record;
}

// What lasts from one operation to the next. The table is borrowed and not released here, while
// the copied table is held by a reference that the destructor gives back.
struct Session {
    cTableElement* table = nullptr;
    // One level only: a new change replaces it, and `undo` uses it up.
    std::unique_ptr<cChangeRecord> undo;
    bool undoKnown = false; // the last change asked for one
    cTableElement* copied = nullptr;
    ~Session() {
        if (copied) copied->Release();
    }
};

// Plays a whole press, from button down to button up, at one point or as a drag to a second one.
// The simulated mouse state is set before each call into the table or the context, so code that
// polls the mouse sees the same thing as the event says.
void Press(cTableElement& t, cShortPoint point, std::uint16_t modifiers, Session& s,
           const cShortPoint* to) {
    platform::SetMousePosition(point.h, point.v);
    platform::SetMouseButtons(true, false);
    auto context = std::make_unique<cTrackContext>([](FourCC) { return false; });
    std::uint32_t result = 0;
    t.Click(point, modifiers, 1, context.get(), &result);
    // A click that starts no tracking ignores the drag's end point. Otherwise the drag is a single
    // step straight to its end, made while the button is still down.
    if (to && context->IsTracking()) {
        platform::SetMousePosition(to->h, to->v);
        context->Step(false);
    }
    // The button goes up before Finish, so the gesture ends with the mouse in its released state.
    platform::SetMouseButtons(false, false);
    if (context->IsTracking()) context->Finish();
    // A gesture that yields no record leaves the earlier undo record in place.
    if (context->GetResult(nullptr)) {
        s.undo = context->TakeResult();
        s.undoKnown = true;
    }
}

// Painted before each op in a colour no drawing uses, so that whatever the op
// drew afterwards is every pixel of another colour.
constexpr std::uint32_t kUnpainted = 0x00FF00FF;

void PaintUnpainted(PageSession& page) {
    std::int32_t w = 0, h = 0;
    std::uint32_t* pixels = page.Pixels(&w, &h);
    // The row length is widened before the multiplication, so that the pixel count is not computed
    // in 32 bits.
    if (pixels) std::fill(pixels, pixels + static_cast<std::ptrdiff_t>(w) * h, kUnpainted);
}

// The painted pixels as rectangles: the bounds of each group of painted
// pixels that touch (a frame and what it frames are one group), top to
// bottom, then left to right.
void PrintRedrawn(PageSession& page) {
    std::int32_t w = 0, h = 0;
    const std::uint32_t* pixels = page.Pixels(&w, &h);
    if (!pixels) return;
    struct Box {
        std::int32_t top, left, bottom, right;
    };
    // Runs of painted pixels, rows of equal runs joined into one box each.
    std::vector<Box> boxes;
    using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;
    Runs band;
    std::int32_t bandTop = 0;
    // Runs one row past the bottom. That extra row has no runs, so it differs from a band still
    // open at the last row and closes it. Its row pointer falls back to row 0 and is not read.
    for (std::int32_t y = 0; y <= h; ++y) {
        Runs runs;
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y < h ? y : 0) * w;
        for (std::int32_t x = 0; y < h && x < w;) {
            // The top byte is masked off, so only the colour decides whether a pixel was drawn on.
            if ((row[x] & 0x00FFFFFF) == kUnpainted) {
                ++x;
                continue;
            }
            const std::int32_t from = x;
            while (x < w && (row[x] & 0x00FFFFFF) != kUnpainted)
                ++x;
            runs.emplace_back(from, x);
        }
        // Rows with the same runs extend the current band; a different row closes it. With the run
        // 10 to 20 on rows 3 to 5 and nothing on row 6, the box is top 3, left 10, bottom 6, right
        // 20, the bottom and right being exclusive.
        if (runs == band) continue;
        for (const auto& [left, right] : band)
            boxes.push_back({bandTop, left, y, right});
        band = std::move(runs);
        bandTop = y;
    }
    // As bottom and right are exclusive, the inclusive comparisons also join boxes that merely
    // share an edge or a corner: one ending at 20 touches one starting at 20. Bounds are compared,
    // not pixels, which is how a frame takes in what lies inside it.
    auto touch = [](const Box& a, const Box& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    // A box that has grown may now reach one it was already compared with, so passes repeat until
    // one merges nothing.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (!touch(boxes[i], boxes[j])) continue;
                Box& a = boxes[i];
                const Box& b = boxes[j];
                a = {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                     std::max(a.right, b.right)};
                // The union is stored before the erase, which ends the life of the reference to
                // the second box. The first box comes earlier in the vector and stays where it is.
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                // The next box has moved into this slot and must be looked at too. The index is at
                // least 1 here, so it cannot wrap.
                --j;
            }
    }
    // No two remaining boxes can share both top and left, since they would have touched and been
    // merged, so the order is fully determined.
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    for (const Box& b : boxes)
        std::printf("redrew %d,%d,%d,%d\n", b.top, b.left, b.bottom, b.right);
}

int TableEdit(const Args& args) {
    std::int32_t width = 0;
    if (args.size() < 2) return Usage(kUsage);
    const auto parsed = std::from_chars(args[1].data(), args[1].data() + args[1].size(), width);
    if (parsed.ec != std::errc() || width < 1) return Usage(kUsage);
    long long tableIndex = 0;
    std::string writeTo;
    std::size_t i = 2;
    // Options come in pairs before the operations. The first word that is no valid option ends the
    // loop and becomes the first operation, so a bad --table number ends in the usage text.
    for (; i + 1 < args.size(); i += 2) {
        if (args[i] == "--table" && Number(args[i + 1], &tableIndex) && tableIndex >= 0) continue;
        if (args[i] == "--write") {
            writeTo = args[i + 1];
            continue;
        }
        break;
    }
    cScopedPreferences prefs;
    prefs.lineSep = kLineSepLF;
    prefs.genTime = 0;
    prefs.genAppName = 0;
    prefs.genAuthor = 0;
    PageSession page;
    cLoadedPage loaded;
    if (!page.Read(args[0], width, true, &loaded)) return 1;
    cFlowEngine& engine = page.Engine();
    // The view and the drawing surface get the same height of 8000, so a table anywhere in that
    // range can be clicked and its redrawing seen without scrolling.
    const cShortRect tall{0, 0, 8000, static_cast<std::int16_t>(width)};
    engine.View()->SetViewRect(tall);
    engine.View()->PlaceInlineElements(0);
    if (!page.Resize(width, tall.bottom)) return 1;
    // Collected after the layout; the --table number is an index into this list, nested tables
    // included.
    std::vector<TableEntry> tables = CollectTables(engine);
    if (tableIndex >= static_cast<long long>(tables.size())) return Usage(kUsage);
    // Declared after the page, so it is destroyed first and the copied table is released while the
    // page's engine still exists.
    Session s;
    s.table = tables[static_cast<std::size_t>(tableIndex)].table;
    cTableElement& t = *s.table;
    const std::int32_t beeps = BeepCount();
    std::vector<std::int32_t> layouts;
    for (; i < args.size(); ++i) {
        const std::string& op = args[i];
        // Taken afresh for each operation, so the report compares against the state just before
        // the last one. With no operations it stays empty and no `laid` line is printed.
        layouts.clear();
        for (std::int32_t c = 0; c < t.CellCount(); ++c)
            layouts.push_back(t.Cell(c).layouts);
        PaintUnpainted(page);
        long long a = 0, b = 0, c = 0, d = 0;
        // An operation with missing or non-numeric operands fails its own test, falls through the
        // others and ends in the usage text.
        if (op == "select") {
            t.SetSelected(true, true, nullptr);
        } else if (op == "click" && i + 2 < args.size() && Number(args[i + 1], &a) &&
                   Number(args[i + 2], &b)) {
            i += 2;
            std::uint16_t modifiers = 0;
            while (i + 1 < args.size() &&
                   (args[i + 1] == "shift" || args[i + 1] == "ctrl" || args[i + 1] == "right")) {
                const std::string& m = args[++i];
                modifiers |= m == "shift" ? kShiftKey : m == "ctrl" ? kControlKey : kRightButton;
            }
            // Points are built vertical first, while the command line gives X first: `click 120
            // 40` becomes {40, 120}.
            const cShortPoint point{static_cast<std::int16_t>(b), static_cast<std::int16_t>(a)};
            Press(t, point, modifiers, s, nullptr);
        } else if (op == "drag" && i + 4 < args.size() && Number(args[i + 1], &a) &&
                   Number(args[i + 2], &b) && Number(args[i + 3], &c) && Number(args[i + 4], &d)) {
            i += 4;
            const cShortPoint from{static_cast<std::int16_t>(b), static_cast<std::int16_t>(a)};
            const cShortPoint to{static_cast<std::int16_t>(d), static_cast<std::int16_t>(c)};
            Press(t, from, 0, s, &to);
        } else if (op == "key" && i + 1 < args.size()) {
            const std::string& name = args[++i];
            std::uint16_t modifiers = 0;
            while (i + 1 < args.size() && (args[i + 1] == "shift" || args[i + 1] == "ctrl"))
                modifiers |= args[++i] == "shift" ? kShiftKey : kControlKey;
            const unsigned char key = name == "tab" ? 9 : name == "left" ? 28 : name == "right" ? 29
                                      : name == "up" ? 30 : name == "down" ? 31 : 0;
            if (!key) return Usage(kUsage);
            // The table has first refusal of the key. An arrow it declines goes to the engine of
            // the active cell or caption, if there is one; a declined tab goes no further.
            if (!t.KeyDown(key, cShortPoint{}, modifiers) && key != 9)
                if (cFlowEngine* active = t.GetNestedEngine(-1)) active->ArrowKey(key, modifiers);
        } else if (op == "type" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            // With no active engine the text is consumed and nothing is typed.
            cFlowEngine* active = t.GetNestedEngine(-1);
            if (active)
                for (char ch : text) {
                    // As for `edit`: `/` types a line break.
                    const auto byte = static_cast<unsigned char>(ch == '/' ? 13 : ch);
                    active->Key(&byte, 1);
                }
        } else if (op == "change" && i + 1 < args.size()) {
            const FourCC kind = KindOf(args[++i]);
            std::vector<std::string> fields;
            // Takes words as fields for as long as they contain '=', so the first word without one
            // starts the next operation.
            while (i + 1 < args.size() && args[i + 1].find('=') != std::string::npos)
                fields.push_back(args[++i]);
            auto record = MakeRecord(t, kind, fields);
            if (!kind || !record) return Usage(kUsage);
            if (kind == kChangePasteCells && s.copied) {
                // The record gets a reference of its own, and the session keeps its copy for
                // further pastes.
                s.copied->Retain();
                record->table = s.copied;
            }
            // The undo record must be made before the change is applied, while the table still
            // holds the values to return to.
            s.undo.reset(t.GetChangeRecord(*record));
            s.undoKnown = true;
            const ResultCode r = t.ApplyChange(*record);
            if (r != kNoErr) std::printf("result %d\n", r);
            t.RecalcOwnLine();
        } else if (op == "resize" && i + 3 < args.size() && Number(args[i + 2], &a) &&
                   Number(args[i + 3], &b)) {
            const std::string what = args[i + 1];
            i += 3;
            cTableResize state;
            state.cell = static_cast<std::int32_t>(a);
            // Column and row resizes pass the state that names the cell and its edge; a null
            // pointer stands for the table as a whole.
            void* pointer = &state;
            if (what == "col" || what == "row") {
                // Checked only here, because for `resize table` the same number is a horizontal
                // change and may be negative.
                if (a < 0 || a >= t.CellCount()) return Usage(kUsage);
                state.edge = what == "col" ? cTableResize::kColumnEdge : cTableResize::kRowEdge;
                state.minimum = what == "col" ? t.GetColumnWidth(t.ColumnOf(state.cell))
                                              : t.GetRowHeight(t.RowOf(state.cell));
            } else if (what == "table") {
                pointer = nullptr;
            } else {
                return Usage(kUsage);
            }
            s.undo.reset(t.MakeResizeRecord(pointer));
            s.undoKnown = true;
            // The two numbers mean different things by target. `resize col 2 15` passes 15 and 0,
            // `resize row 2 15` passes 0 and 15, and `resize table 30 -10` passes 30 and -10.
            const auto dh = static_cast<std::int32_t>(what == "row" ? 0 : a);
            const auto dv = static_cast<std::int32_t>(what == "row" ? b : what == "table" ? b : 0);
            const std::int32_t h = what == "col" ? static_cast<std::int32_t>(b) : dh;
            t.ResizeBy(pointer, what == "table" ? dh : h, dv);
            t.RecalcOwnLine();
        } else if (op == "copy-cells") {
            // The earlier copy goes first, so copying with no cells selected leaves nothing to
            // paste.
            if (s.copied) s.copied->Release();
            s.copied = nullptr;
            if (!t.CellSelection().IsEmpty())
                s.copied = CopyCellsToNewTable(t, t.CellSelection().first, t.CellSelection().last);
        } else if (op == "paste-cells") {
            // Without both a copy and a cell selection nothing happens, and the earlier undo
            // record is kept.
            if (s.copied && !t.CellSelection().IsEmpty()) {
                cTableChangeRecord record(kChangePasteCells, 0);
                record.SetCellRange(t.CellSelection().first, t.CellSelection().last);
                s.copied->Retain();
                record.table = s.copied;
                s.undo.reset(t.GetChangeRecord(record));
                s.undoKnown = true;
                const ResultCode r = t.ApplyChange(record);
                if (r != kNoErr) std::printf("result %d\n", r);
            }
        } else if (op == "undo") {
            if (!s.undo) {
                std::printf("undo none\n");
            } else {
                const ResultCode r = t.ApplyChange(*s.undo);
                if (r != kNoErr) std::printf("result %d\n", r);
                // Used once: there is no redo, and a second `undo` in a row prints `undo none`.
                s.undo.reset();
                t.RecalcOwnLine();
            }
        } else {
            return Usage(kUsage);
        }
    }
    // Operations can change which tables the page holds and so their numbering. The edited table
    // is therefore found again by its address, and the dump is skipped if it is no longer listed.
    tables = CollectTables(engine);
    std::size_t index = 0;
    while (index < tables.size() && tables[index].table != &t)
        ++index;
    if (index < tables.size()) DumpTable(tables, static_cast<std::int32_t>(index));
    cFlowEngine* active = t.GetNestedEngine(-1);
    const std::int32_t cell = t.CellIndexOfEngine(active);
    if (!active)
        std::printf("active none\n");
    else if (cell == kCaptionIndex)
        std::printf("active caption\n");
    else
        std::printf("active %d\n", cell);
    if (active) {
        const cTextRange& r = active->Selection().Range();
        std::printf("caret %u %u\n", r.start.offset, r.end.offset);
    }
    const cTableCellSel& sel = t.CellSelection();
    if (sel.IsEmpty())
        std::printf("cellsel none mode %u\n", sel.mode);
    else
        std::printf("cellsel %d %d mode %u\n", sel.first, sel.last, sel.mode);
    // The count taken before the first operation is subtracted, leaving the beeps of the whole
    // session, not just of the last operation.
    std::printf("beeps %d\n", BeepCount() - beeps);
    // Bounded by both counts, as the last operation may have added or removed cells. Cells are
    // matched by index, so after an insertion an index can stand for a different cell than before.
    // A count going from 3 to 5 prints a difference of 2.
    for (std::int32_t k = 0; k < t.CellCount() && static_cast<std::size_t>(k) < layouts.size(); ++k)
        if (t.Cell(k).layouts != layouts[static_cast<std::size_t>(k)])
            std::printf("laid %d %d\n", k, t.Cell(k).layouts - layouts[static_cast<std::size_t>(k)]);
    PrintRedrawn(page);
    if (!writeTo.empty()) {
        Str255 out;
        PStringAssignBytes(out, writeTo.data(), static_cast<std::int32_t>(writeTo.size()));
        // Comes after the report, so a failed save still leaves the full state on standard output;
        // the code goes to standard error and the exit status is 1.
        const ResultCode r = SaveHtmlPage(out, engine, loaded.PageData(), loaded.BaseLink());
        if (r != kNoErr) {
            std::fprintf(stderr, "%d\n", static_cast<int>(r));
            return 1;
        }
    }
    return 0;
}

// Built during static initialisation, so that the command can be found by name once main searches
// the list.
const Registrar registrar({
    {"table-edit", kUsage, "an editing session on one table of a page, and its state after", TableEdit},
});

} // namespace
} // namespace probe
