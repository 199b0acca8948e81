// Tables: `table FILE` (the model of every table), `table-layout FILE WIDTH`,
// `walk FILE` (the element walker), `textpath FILE` (the element path).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "elements/element_walker.h"
#include "elements/frame_set.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "html/loaded_page.h"
#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/surface.h"
#include "probe.h"
#include "probe_tables.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "toolbox/stream.h"
#include "tests/support/test_fonts.h"

namespace probe {

namespace {

// Reads a page and prints its tables, their layout, the elements met on a walk, or its text
// ranges, as plain lines that can be compared. The commands create a PageSession, which sets up
// fonts, a surface and a port as globals, and let Read() fill its engine. CollectTables() then
// numbers the tables, nested ones included, and DumpTable() and EngineName() use those numbers.
// The session has to outlive every table pointer and engine taken from it. The tab-text command
// goes another way: it fills a table straight from a file's bytes and dumps it through the same
// code.
std::string Kind(FourCC kind) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((kind >> shift) & 0xFF);
    return s;
}

// The color channels are wider than a byte and only bits 8 to 15 are shown: 0x8000 prints as 80.
// The buffer holds the six digits, the closing zero and one spare byte.
std::string Hex(const cRgbColor& c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", c.red >> 8, c.green >> 8, c.blue >> 8);
    return buffer;
}

// A null list gives an empty string, while an existing but empty list still gives " attrs", so the
// dump tells the two apart. An attribute without a value is printed as its bare name, as in "
// attrs id=x compact".
std::string AttrText(const cAttrList* list) {
    std::string out;
    if (!list) return out;
    out += " attrs";
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        list->Get(i, &name, &value);
        out += " " + Escaped(name, std::strlen(name));
        if (value) out += "=" + Escaped(value, std::strlen(value));
    }
    return out;
}

// Shows an engine's text on one line, with marks in braces: two paragraphs may read
// "one{p}two{p}". An element byte is replaced by the element's four-character kind only when the
// run there really holds an element; otherwise it is printed like an ordinary character. Escaping
// byte by byte works because the text is in a single-byte code page.
std::string TextOf(const cFlowEngine* engine) {
    std::string shown;
    const cTextBuffer& text = engine->Text();
    const cRunTable& runs = engine->Runs();
    for (std::uint32_t i = 0; i < text.Length(); ++i) {
        const unsigned char c = text.ByteAt(i);
        cRunObject* object = runs.RunAt(i, false, nullptr);
        if (c == kElementByte && object && object->IsElement())
            shown += "{" + Kind(object->GetKind()) + "}";
        else if (c == kMarkParagraph)
            shown += "{p}";
        else if (c == kMarkLineBreak)
            shown += "{br}";
        else
            shown += Escaped(reinterpret_cast<const char*>(&c), 1);
    }
    return shown;
}

// Walks depth first and lists a table before those nested in it, its caption's before its cells'.
// If table 0 has a table in its caption and another in cell 2, they become 1 and 2, both with
// depth 1 and parent 0.
void Collect(cFlowEngine* engine, std::int32_t depth, std::int32_t parent, std::int32_t cell,
             std::vector<TableEntry>* out) {
    for (cRunIterator it(engine->Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating);
         !it.Done(); it.Next()) {
        auto* table = dynamic_cast<cTableElement*>(it.Object());
        if (!table) continue;
        // The position is remembered as a number, since the recursion below appends to the vector
        // and may move its entries.
        const auto index = static_cast<std::int32_t>(out->size());
        out->push_back({table, depth, parent, cell});
        if (table->Caption()) Collect(table->Caption(), depth + 1, index, kCaptionIndex, out);
        for (std::int32_t i = 0; i < table->CellCount(); ++i)
            if (cFlowEngine* e = table->GetCellFlow(i)) Collect(e, depth + 1, index, i, out);
    }
}

} // namespace

std::vector<TableEntry> CollectTables(cFlowEngine& engine) {
    std::vector<TableEntry> out;
    // Tables directly in the page's own flow get -1 for both parent and cell, which DumpTable()
    // takes as "not nested".
    Collect(&engine, 0, -1, -1, &out);
    return out;
}

// Finds the table that owns the engine by asking each in turn: "2 5" is cell 5 of table 2, "2
// caption" its caption. An engine that no listed table claims is called "top", so the list must
// cover the whole page.
std::string EngineName(const std::vector<TableEntry>& tables, cFlowEngine* engine) {
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::int32_t cell = tables[t].table->CellIndexOfEngine(engine);
        if (cell == kCaptionIndex) return std::to_string(t) + " caption";
        if (cell >= 0) return std::to_string(t) + " " + std::to_string(cell);
    }
    return "top";
}

// The index both picks the entry and is printed as the table's number, so it must be a valid
// position in the list. Many properties appear only when they are set, which keeps the dump of a
// plain table short.
void DumpTable(const std::vector<TableEntry>& tables, std::int32_t index) {
    const TableEntry& entry = tables[static_cast<std::size_t>(index)];
    const cTableElement& t = *entry.table;
    std::printf("table %d depth %d", index, entry.depth);
    if (entry.parent >= 0) {
        if (entry.cell == kCaptionIndex)
            std::printf(" in %d caption", entry.parent);
        else
            std::printf(" in %d cell %d", entry.parent, entry.cell);
    }
    std::printf(" rows %d cols %d border %d padding %d spacing %d", t.RowCount(), t.ColumnCount(),
                t.Border(), t.Padding(), t.GetCellSpacing());
    bool percent = false;
    if (const std::int32_t w = t.Width(&percent); w > 0) std::printf(" width %d%s", w, percent ? "%" : "");
    if (const std::int32_t h = t.Height(&percent); h > 0) std::printf(" height %d%s", h, percent ? "%" : "");
    if (t.GetAlignment() == 3 || t.GetAlignment() == 4) std::printf(" align %u", t.GetAlignment());
    cRgbColor color;
    if (t.GetTableColor(&color)) std::printf(" color %s", Hex(color).c_str());
    if (t.Caption()) std::printf(" caption %s", t.CaptionPlacement() ? "below" : "above");
    std::printf("%s\n", AttrText(t.ExtraAttrs()).c_str());
    if (t.Caption()) std::printf("caption text %s\n", TextOf(t.Caption()).c_str());
    for (std::int32_t r = 0; r < t.RowCount(); ++r) {
        const cTableRow& row = t.Row(r);
        std::printf("row %d", r);
        // An alignment of -1 is left out of the line, so a printed value is one the row carries
        // itself. The cells below follow the same rule.
        if (row.align != -1) std::printf(" align %d", row.align);
        if (row.valign != -1) std::printf(" valign %d", row.valign);
        if (!row.color.IsUnset()) std::printf(" color %s", Hex(row.color).c_str());
        if (row.heightSpec > 0) std::printf(" height-spec %d", row.heightSpec);
        std::printf("%s\n", AttrText(row.extras).c_str());
        // Raw items are kept in an attribute list with their text in the name. Get() fills in both
        // parts, but the value is not printed.
        if (row.rawItems)
            for (std::int32_t i = 0; i < row.rawItems->Count(); ++i) {
                const char* name = nullptr;
                const char* value = nullptr;
                row.rawItems->Get(i, &name, &value);
                std::printf("raw %s\n", Escaped(name, std::strlen(name)).c_str());
            }
    }
    if (const cAttrList* after = t.TrailingRawItems())
        for (std::int32_t i = 0; i < after->Count(); ++i) {
            const char* name = nullptr;
            const char* value = nullptr;
            after->Get(i, &name, &value);
            std::printf("raw-after %s\n", Escaped(name, std::strlen(name)).c_str());
        }
    for (std::int32_t c = 0; c < t.ColumnCount(); ++c) {
        const cTableColumn& col = t.Column(c);
        std::printf("col %d", c);
        if (col.widthSpec > 0) std::printf(" spec %d%s", col.widthSpec, col.percent ? "%" : "");
        std::printf(" min %d max %d\n", col.minWidth, col.maxWidth);
    }
    // Grid places covered by another cell's span get a line too, marked "covered", so the indices
    // run without gaps. Such a place has no engine, and its minimum, maximum and text are skipped.
    for (std::int32_t i = 0; i < t.CellCount(); ++i) {
        const cTableCell& cell = t.Cell(i);
        std::printf("cell %d row %d col %d%s span %d %d", i, t.RowOf(i), t.ColumnOf(i),
                    cell.engine ? "" : " covered", cell.rowSpan, cell.colSpan);
        if (cell.header) std::printf(" th");
        if (cell.align != -1) std::printf(" align %d", cell.align);
        if (cell.valign != -1) std::printf(" valign %d", cell.valign);
        if (!cell.color.IsUnset()) std::printf(" color %s", Hex(cell.color).c_str());
        if (cell.noWrap) std::printf(" nowrap");
        if (cell.widthSpec > 0)
            std::printf(" width %d%s", cell.widthSpec, cell.widthPercent ? "%" : "");
        if (cell.engine) std::printf(" min %d max %d", cell.minWidth, cell.maxWidth);
        std::printf("%s", AttrText(cell.extras).c_str());
        if (cell.engine) std::printf(" text %s", TextOf(cell.engine).c_str());
        std::printf("\n");
    }
}

// ------------------------------------------------------------ the page

struct PageSession::Impl {
    // Members are destroyed in reverse order: the port goes first, then the device context, then
    // the surface it draws on, and the test fonts outlive the font sets.
    platform::ScopedTestFonts testFonts;
    cFontSetTable fontSets;
    std::unique_ptr<platform::MemorySurface> surface;
    std::unique_ptr<platform::DeviceContext> dc;
    cPort port;
    bool graphics = false;
};

PageSession::PageSession() : impl_(std::make_unique<Impl>()) {
    impl_->graphics = InitGraphics();
    // Without the default font set nothing measures; the probes then fail visibly.
    static_cast<void>(impl_->fontSets.Add(new cFontSet(kDefaultFaceId)));
    gFontSetTable = &impl_->fontSets;
    // A starting size only: measuring needs a port with a device context, and a command that draws
    // calls Resize() once it knows the page's height.
    impl_->surface = platform::MemorySurface::Create(400, 200);
    impl_->dc = std::make_unique<platform::DeviceContext>(impl_->surface.get());
    impl_->port.AttachDC(impl_->dc.get(), 400, 200);
    impl_->port.Lock();
    gCurrentPort = &impl_->port;
    LoadEntityTable();
}

PageSession::~PageSession() {
    // The engine may hold a pointer to the port inside impl_, so it is destroyed before the port
    // is unlocked and the globals are cleared.
    engine_.reset();
    gCurrentPort = nullptr;
    impl_->port.Unlock();
    gFontSetTable = nullptr;
    // Graphics are ended only if this session managed to start them.
    if (impl_->graphics) TermGraphics();
}

bool PageSession::Resize(std::int32_t width, std::int32_t height) {
    auto surface = platform::MemorySurface::Create(width, height);
    // Nothing has been touched yet, so after a failure the session goes on with its old surface.
    if (!surface) return false;
    auto dc = std::make_unique<platform::DeviceContext>(surface.get());
    // The port is moved to the new context before the old one is dropped, so it never points at a
    // dead one. For the same reason the old context goes before the old surface, which it refers
    // to.
    impl_->port.AttachDC(dc.get(), width, height);
    impl_->dc = std::move(dc);
    impl_->surface = std::move(surface);
    return true;
}

bool PageSession::SavePng(const std::string& path) { return impl_->surface->SavePng(path); }

// Gives null, and leaves both sizes unset, unless the surface has 32 bits per pixel. The pixels
// belong to the surface, so the pointer is no longer valid after Resize().
std::uint32_t* PageSession::Pixels(std::int32_t* width, std::int32_t* height) {
    if (!impl_->surface || impl_->surface->BitsPerPixel() != 32) return nullptr;
    *width = impl_->surface->Width();
    *height = impl_->surface->Height();
    return reinterpret_cast<std::uint32_t*>(impl_->surface->Bits(nullptr));
}

// Reads the file into a new engine, replacing any earlier one, so tables collected from a previous
// page must not be used afterwards. A width of 0 skips the layout, which is enough for dumping the
// model; onPort ties the engine to the session's port for drawing. With loaded given, the page
// data stays with the caller.
bool PageSession::Read(const std::string& file, std::int32_t width, bool onPort,
                       cLoadedPage* loaded) {
    std::string bytes;
    if (!ReadWholeFile(file, &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(bytes.size())));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    Str255 path;
    PStringAssignBytes(path, file.data(), static_cast<std::int32_t>(file.size()));
    engine_ = std::make_unique<cFlowEngine>(onPort ? &impl_->port : nullptr, 0, nullptr,
                                            kBlockNormal);
    if (width > 0) engine_->View()->Metrics().SetLimits(0, width);
    ResultCode result = kNoErr;
    if (loaded) {
        // LoadHtmlFile() opens the file itself from the path, so the bytes read above have only
        // served to report an unreadable file.
        FreeSizedBlock(block);
        result = LoadHtmlFile(path, *engine_, *loaded);
    } else {
        cHtmlReader* reader = nullptr;
        cFrameSetGrid* grid = nullptr;
        char* head = nullptr;
        cFlowEngine* formStore = nullptr;
        std::uint32_t formOffset = 0;
        result = ParseHtml(&block, path, *engine_, &reader, &grid, &head, &formStore, &formOffset);
        FreeSizedBlock(block);
        if (head) FreeSizedBlock(head);
        delete grid;
        // This command needs only the engine, so the other products of the parse are released at
        // once.
        delete reader;
    }
    if (result != kNoErr) {
        // The code goes to standard output, where it becomes part of the dump that is compared.
        std::printf("result %d\n", result);
        return false;
    }
    if (width > 0) {
        // Tables are laid out before the lines that contain them, so the line pass comes after
        // their sizes have been worked out for this width.
        RelayoutTablesInEngine(engine_.get(), true);
        static_cast<void>(engine_->Lines().RecalcAll());
    }
    ok_ = true;
    return true;
}

namespace {

// Accepts a positive decimal number and nothing else. *width may be changed even on failure: "12x"
// stores 12 and still returns false.
bool ParseWidth(const std::string& text, std::int32_t* width) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), *width);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && *width > 0;
}

int Table(const Args& args) {
    if (args.size() != 1) return Usage("table FILE");
    PageSession page;
    if (!page.Read(args[0], 0)) return page.ok() ? 0 : 1;
    const std::vector<TableEntry> tables = CollectTables(page.Engine());
    for (std::size_t i = 0; i < tables.size(); ++i)
        DumpTable(tables, static_cast<std::int32_t>(i));
    return 0;
}

int TableLayout(const Args& args) {
    std::int32_t width = 0;
    if (args.size() != 2 || !ParseWidth(args[1], &width)) return Usage("table-layout FILE WIDTH");
    PageSession page;
    if (!page.Read(args[0], width)) return 1;
    const std::vector<TableEntry> tables = CollectTables(page.Engine());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        cTableElement& t = *tables[i].table;
        std::int32_t h = 0, w = 0;
        // Height comes first, both in this call and in the printed line.
        t.GetContentSize(&h, &w);
        std::printf("table %zu size %d %d\n", i, h, w);
        for (std::int32_t c = 0; c < t.ColumnCount(); ++c)
            std::printf("col %d width %d\n", c, t.Column(c).width);
        for (std::int32_t r = 0; r < t.RowCount(); ++r)
            std::printf("row %d height %d\n", r, t.Row(r).height);
        // The cell views have to be placed before their origins are read in the loop below.
        t.PlaceCellViews();
        for (std::int32_t c = 0; c < t.CellCount(); ++c) {
            cFlowEngine* engine = t.GetCellFlow(c);
            // A place covered by a span has no flow of its own and gets no line.
            if (!engine) continue;
            cShortRect rect;
            t.GetCellRect(c, &rect, true);
            const cLongPoint origin = engine->View()->Metrics().GetOrigin();
            // Gives the text's top relative to the table: with an origin at 130, table bounds
            // starting at 100 and a view offset of 4, it prints 34.
            const std::int32_t textTop = static_cast<std::int32_t>(origin.v) - t.GetBounds().top +
                                         engine->View()->Metrics().GetViewOffset().top;
            std::printf("cell %d rect %d,%d,%d,%d text-top %d\n", c, rect.top, rect.left,
                        rect.bottom, rect.right, textTop);
        }
    }
    return 0;
}

int Walk(const Args& args) {
    if (args.size() != 1) return Usage("walk FILE");
    PageSession page;
    if (!page.Read(args[0], 0)) return 1;
    // The walker goes into nested engines as well, and its flags take in both inline and floating
    // elements. Each offset counts within the engine that holds the element, so the depth is
    // needed to read it.
    cElementWalker walker(&page.Engine(), nullptr, cRunIterator::kInline | cRunIterator::kFloating);
    for (; walker.Current(); walker.Next())
        std::printf("%d %s %u\n", walker.CurrentDepth(), Kind(walker.Current()->GetKind()).c_str(),
                    walker.CurrentOffset());
    return 0;
}

int TextPath(const Args& args) {
    const char* usage = "textpath FILE [--backward] [--from T CELL OFFSET]";
    if (args.empty()) return Usage(usage);
    bool backward = false;
    // A table of -1 stands for the page's own flow, in which case the cell number is not used.
    long long table = -1, cell = 0, offset = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--backward") {
            backward = true;
        } else if (args[i] == "--from" && i + 3 < args.size() && ParseInt(args[i + 1], &table) &&
                   ParseInt(args[i + 3], &offset) && offset >= 0) {
            // The word "caption" is translated to the index that GetCellFlow() takes for the
            // caption; "--from 1 caption 4" starts at offset 4 of table 1's caption.
            if (args[i + 2] == "caption")
                cell = kCaptionIndex;
            else if (!ParseInt(args[i + 2], &cell))
                return Usage(usage);
            i += 3;
        } else {
            return Usage(usage);
        }
    }
    PageSession page;
    if (!page.Read(args[0], 0)) return 1;
    const std::vector<TableEntry> tables = CollectTables(page.Engine());
    cFlowEngine* start = &page.Engine();
    cFlowHostElement* host = nullptr;
    if (table >= 0) {
        // The table number can only be checked now, because the number of tables is unknown until
        // the page has been read.
        if (table >= static_cast<long long>(tables.size())) return Usage(usage);
        cTableElement* t = tables[static_cast<std::size_t>(table)].table;
        start = t->GetCellFlow(static_cast<std::int32_t>(cell));
        // No flow comes back when the chosen place holds none, such as a cell covered by a span,
        // and there is nowhere to start.
        if (!start) return Usage(usage);
        host = t;
    } else if (backward) {
        // A backward run without a starting table begins at the end of the page; from offset 0 it
        // would have nothing before it.
        offset = page.Engine().Text().Length();
    }
    cElementPath path(&page.Engine(), start, host, static_cast<std::uint32_t>(offset), backward);
    cFlowHostElement* at = nullptr;
    std::uint32_t from = 0;
    std::int32_t length = 0;
    // The path normally ends by returning no engine. The limit makes the command stop even if a
    // path went round in circles.
    for (int guard = 0; guard < 100000; ++guard) {
        cFlowEngine* engine = path.Next(&at, &from, &length);
        if (!engine) break;
        // The range is given as a start and a length within that engine's own bytes, not as a
        // position in the whole page.
        const std::string text =
            Escaped(reinterpret_cast<const char*>(engine->Text().Bytes()) + from,
                    static_cast<std::size_t>(length));
        std::printf("range %s %u %d %s\n", EngineName(tables, engine).c_str(), from, length,
                    text.c_str());
        path.Update();
    }
    return 0;
}

const Registrar registrar({
    {"table", "table FILE", "reads a page and dumps the model of every table", Table},
    {"table-layout", "table-layout FILE WIDTH", "the page's tables laid out at a width",
     TableLayout},
    {"walk", "walk FILE", "the element walker over a page and its nested engines", Walk},
    {"textpath", "textpath FILE [--backward] [--from T CELL OFFSET]",
     "the plain-text ranges of a page and its nested engines", TextPath},
});

} // namespace
} // namespace probe

namespace probe {
namespace {

int TabText(const Args& args) {
    if (args.size() != 1) return Usage("tabtext FILE");
    std::string bytes;
    if (!ReadWholeFile(args[0], &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
        return 1;
    }
    // Made for the globals it sets up, the fonts and the current port, although no page is read
    // into it. Declared before the engine, it also outlives it.
    PageSession page;
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    auto* table = new cTableElement(&engine);
    cMemoryStream stream;
    if (stream.WriteBytes(bytes.data(), static_cast<std::int32_t>(bytes.size())) != kNoErr) {
        // The table is handed back with Release() on every way out, and before the engine it was
        // created with goes out of scope.
        table->Release();
        return 1;
    }
    // Writing has left the position behind the last byte, so the import would otherwise find
    // nothing to read.
    stream.SetPosition(0);
    const ResultCode r = table->ReadScrapFlavor(stream, static_cast<std::int32_t>(bytes.size()));
    if (r != kNoErr) {
        // A refused import is a result to be shown, not a failure of the command, so the exit
        // status is still 0.
        std::printf("result %d\n", r);
    } else {
        // The table is not placed in any page, so CollectTables() could not find it; the entry is
        // written by hand as number 0, not nested.
        const std::vector<TableEntry> tables{{table, 0, -1, -1}};
        DumpTable(tables, 0);
    }
    table->Release();
    return 0;
}

const Registrar tabTextRegistrar({
    {"tabtext", "tabtext FILE", "FILE's bytes through the tab-text import, dumped as table does",
     TabText},
});

} // namespace
} // namespace probe
