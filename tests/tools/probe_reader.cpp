// engine FILE: reads a page with the HTML reader and dumps the engine (text,
// runs, blocks, elements) and the reader's page data.
#include <cstdio>
#include <cstring>
#include <string>

#include "elements/form_fields.h"
#include "elements/frame_set.h"
#include "elements/image_element.h"
#include "elements/image_map.h"
#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "elements/table_element.h"
#include "elements/tag_holders.h"
#include "engine/flow_engine.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "html/map_link.h"
#include "probe.h"
#include "probe_tables.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace probe {
// Prints a parsed page as lines of text. Small helpers each turn one sort of value into text,
// Element joins them into the description of one run object, and DumpContent prints the text, runs
// and block tree of one engine. DumpNested does the same for the engines inside tables, numbering
// each table by its place in the list from CollectTables. The engine command parses a file, calls
// these in turn and adds what the reader collected, while DumpEngine gives the content and nested
// dumps for an engine that already exists.
std::string EmbedElementText(const cRunObject* object);
namespace {

// Indexed by a block entry's kind, 0 to 16. DumpBlocks tests against that 16 by hand, so a name
// added here needs the bound there raised as well.
const char* const kKindNames[] = {"normal", "h1",  "h2", "h3", "h4", "h5", "h6", "pre", "address",
                                  "cont",   "raw", "ol", "ul", "dl", "li", "dt", "dd"};

// Unpacks the code from the high byte down, so 0x41424344 becomes "ABCD".
std::string Kind(FourCC kind) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((kind >> shift) & 0xFF);
    return s;
}

std::string Bytes(const void* bytes, std::size_t count) {
    return Escaped(static_cast<const char*>(bytes), count);
}

// The first byte is the length and the text follows it. A null pointer gives empty text, so
// callers with optional names need no test of their own.
std::string PText(const unsigned char* p) { return p ? Bytes(p + 1, p[0]) : std::string(); }

// Every attribute brings its own leading space, so callers write only the word "attrs" before the
// result. A null value leaves out the equals sign, which keeps a bare attribute ("nowrap")
// distinct from one with an empty value ("alt=").
std::string Attrs(const cAttrList* list) {
    std::string out;
    if (!list) return out;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        list->Get(i, &name, &value);
        out += " ";
        out += Bytes(name, std::strlen(name));
        if (value) out += "=" + Bytes(value, std::strlen(value));
    }
    return out;
}

std::string Color(const cRgbColor& c) {
    if (c.IsUnset()) return "none";
    // Six hex digits and the terminator need 7 bytes. Each component is shifted down to its high
    // byte, so 0xFFFF prints as FF.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", c.red >> 8, c.green >> 8, c.blue >> 8);
    return buffer;
}

// A null or empty link yields an empty string and each part starts with a space, so the result can
// be appended without a test. The target name appears only beside a nonzero target code.
std::string Link(const cLinkRef* link) {
    std::string out;
    if (!link || link->IsEmpty()) return out;
    if (link->URL()) out += " link " + Bytes(link->URL(), std::strlen(link->URL()));
    if (link->GetTargetCode()) {
        out += " target " + std::to_string(link->GetTargetCode());
        if (link->GetTargetName()) out += " " + PText(link->GetTargetName());
    }
    if (link->GetExtraAttrs()) out += " linkattrs" + Attrs(link->GetExtraAttrs());
    return out;
}

std::string FieldBytes(const cFieldText& text) {
    return Bytes(text.Bytes(), static_cast<std::size_t>(text.Length()));
}

// GetValueText hands over a block that is freed here once its bytes are copied. A failure gives
// "?", which keeps it apart from an empty value.
std::string ValueText(const cTextFieldElement& field) {
    char* block = nullptr;
    std::int32_t length = 0;
    if (field.GetValueText(&block, &length) != kNoErr) return "?";
    std::string out = Bytes(block, static_cast<std::size_t>(length));
    if (block) FreeSizedBlock(block);
    return out;
}

// A form field that shows text: its kind's words, then its value.
std::string FieldText(const cTextFieldElement& field) {
    std::string out;
    // Built once with its leading word and space, or left empty for a field without a name, so
    // that each branch can place it without a further test.
    const std::string name =
        field.Name().IsEmpty() ? std::string() : " name " + FieldBytes(field.Name());
    if (const auto* area = dynamic_cast<const cTextAreaElement*>(&field)) {
        out += name + " rows " + std::to_string(area->Rows()) + " cols " +
               std::to_string(area->Size()) + " value " + ValueText(field);
    } else if (const auto* input = dynamic_cast<const cInputElement*>(&field)) {
        out += input->IsHidden() ? " hidden" : input->IsPassword() ? " password" : " text";
        out += name + " size " + std::to_string(input->Size());
        if (input->MaxLength() > 0) out += " maxlength " + std::to_string(input->MaxLength());
        out += " value " + ValueText(field);
    } else if (const auto* button = dynamic_cast<const cButtonElement*>(&field)) {
        out += std::string(button->IsSubmit() ? " submit" : " reset") + name + " caption " +
               ValueText(field);
    } else if (const auto* select = dynamic_cast<const cSelectElement*>(&field)) {
        out += name + " size " + std::to_string(select->Size());
        if (select->IsMultiple()) out += " multiple";
        out += " selected ";
        if (select->SelectionCount() == 0) out += "none";
        // Selected indexes are joined by commas with none before the first: options 0 and 2 print
        // as "0,2".
        for (std::int32_t n = 0; n < select->SelectionCount(); ++n)
            out += (n ? "," : "") + std::to_string(select->GetSelected(n));
    }
    return out;
}

// The options of a select list, a line each.
std::string OptionLines(const cSelectElement& select) {
    std::string out;
    for (std::int32_t i = 0; i < select.GetOptionCount(); ++i) {
        const unsigned char* text = nullptr;
        std::int32_t length = 0;
        bool selected = false;
        const cAttrList* attrs = nullptr;
        select.GetOption(i, &text, &length, &selected, &attrs);
        // Each option starts with a newline instead of ending with one, because the caller has an
        // unfinished element line and adds the final newline itself.
        out += "\noption " + std::to_string(i) + " " +
               Bytes(text, static_cast<std::size_t>(length));
        if (selected) out += " selected";
        if (attrs) out += " attrs" + Attrs(attrs);
    }
    return out;
}

// The kind code comes first, then the words of the first type in the chain that matches, then the
// extra attributes. The result has no trailing newline, but a select list makes it span several
// lines.
std::string Element(const cRunObject* object) {
    std::string out = Kind(object->GetKind());
    if (const auto* raw = dynamic_cast<const cHtmlIconElement*>(object)) {
        std::int32_t length = 0;
        const char* text = raw->GetText(&length);
        out += raw->IsComment() ? " comment" : raw->IsEndTag() ? " end" : " start";
        out += " " + Bytes(text, static_cast<std::size_t>(length));
    } else if (const auto* rule = dynamic_cast<const cRuleElement*>(object)) {
        bool percent = false;
        const std::int32_t width = rule->GetWidth(&percent);
        out += " width " + std::to_string(width) + (percent ? "%" : "") + " size " +
               std::to_string(rule->Size()) + " align " + std::to_string(rule->Align()) +
               (rule->IsShaded() ? " shade" : " noshade");
    } else if (const auto* spacer = dynamic_cast<const cSpacerElement*>(object)) {
        out += std::string(spacer->IsHorizontal() ? " horizontal" : " vertical") + " size " +
               std::to_string(spacer->Size());
    } else if (const auto* anchor = dynamic_cast<const cAnchorIconElement*>(object)) {
        out += " name " + PText(anchor->Name());
    } else if (const auto* form = dynamic_cast<const cFormElement*>(object)) {
        out += " method " + std::to_string(form->Method());
        out += Link(form->GetAction());
        if (form->Encoding()) out += " enctype " + PText(form->Encoding());
    } else if (const auto* script = dynamic_cast<const cScriptElement*>(object)) {
        out += Link(script->GetSource());
    } else if (const auto* image = dynamic_cast<const cImageElement*>(object)) {
        // The word "href" is printed even when the image has no link, in which case nothing
        // follows it before "size".
        out += Link(image->GetPictureUrl()) + " href" + Link(image->GetLink());
        out += " size " + std::to_string(image->Width()) + " " + std::to_string(image->Height());
        out += " align " + std::to_string(image->GetAlignment()) + " border " +
               std::to_string(image->Border());
        if (image->Text()) out += " alt " + PText(image->Text());
        if (image->UsemapName()) out += " usemap " + PText(image->UsemapName());
        if (image->IsMap()) out += " ismap";
    } else if (const auto* field = dynamic_cast<const cTextFieldElement*>(object)) {
        out += FieldText(*field);
    } else if (const auto* check = dynamic_cast<const cCheckElement*>(object)) {
        out += check->IsRadio() ? " radio" : " checkbox";
        if (!check->Name().IsEmpty()) out += " name " + FieldBytes(check->Name());
        if (!check->Value().IsEmpty()) out += " value " + FieldBytes(check->Value());
        if (check->IsChecked()) out += " checked";
    } else if (const auto* table = dynamic_cast<const cTableElement*>(object)) {
        out += " rows " + std::to_string(table->RowCount()) + " cols " +
               std::to_string(table->ColumnCount());
    } else {
        // Types not matched above go to EmbedElementText. It is declared ahead of the unnamed
        // namespace because a declaration inside would name a different function, local to this
        // source file.
        out += EmbedElementText(object);
    }
    if (object->ExtraAttrs()) out += " attrs" + Attrs(object->ExtraAttrs());
    // The options come after the attributes because each begins a new line; attributes added later
    // would land on the last option's line.
    if (const auto* select = dynamic_cast<const cSelectElement*>(object)) out += OptionLines(*select);
    return out;
}

void DumpMap(const cImageMap& map) {
    for (std::int32_t k = 0; k < map.Count(); ++k) {
        const cImageMapArea& area = map.Area(k);
        std::printf("area %d %d %d %d %d %s\n", area.shape, area.bounds.left, area.bounds.top,
                    area.bounds.right, area.bounds.bottom,
                    area.GetUrl() ? area.GetUrl()->URL() : "-");
    }
    if (map.GetDefaultUrl()) std::printf("area default %s\n", map.GetDefaultUrl()->URL());
}

// Entry starts are relative to the list that holds them, so base carries the absolute start of the
// parent. A child at 5 inside a block at 100 prints as 105, and its own children then get 105 as
// their base.
void DumpBlocks(const cBlockList& list, std::uint32_t base, int depth) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const cBlockEntry& e = list.Entry(i);
        // A kind outside the name table prints as "?" instead of reading past the array.
        const char* kind = e.kind >= 0 && e.kind <= 16 ? kKindNames[e.kind] : "?";
        std::printf("block %d %s %u %u", depth, kind, base + list.EntryStart(i),
                    list.EntryLength(i));
        // Level, alignment, list type and attributes are printed only when set, so a line without
        // one of these words means the value is zero or null.
        if (e.level) std::printf(" level %u", e.level);
        if (e.alignment) std::printf(" align %u", e.alignment);
        if (e.listType) std::printf(" type %u", e.listType);
        if (e.attrs) std::printf(" attrs%s", Attrs(e.attrs).c_str());
        std::printf("\n");
        if (e.children) DumpBlocks(*e.children, base + list.EntryStart(i), depth + 1);
    }
}

void DumpGrid(const cFrameSetGrid& grid, int depth) {
    // Writes each size with its unit: "%" for a percentage, "*" for a relative share and no suffix
    // for other units. A list of 20 percent and 1 relative gives " 20% 1*".
    auto sizes = [](const cFrameSizeList& list) {
        std::string out;
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            const cFrameSize& s = list.Entry(i);
            out += " " + std::to_string(s.value) +
                   (s.unit == kFrameSizePercent ? "%" : s.unit == kFrameSizeRelative ? "*" : "");
        }
        return out;
    };
    // The strings made inside the call live until the whole printf statement ends, so their
    // c_str() pointers hold while it prints. Moving one into a pointer variable beforehand would
    // leave it dangling.
    std::printf("frameset %d rows%s cols%s cells %d%s\n", depth, sizes(grid.Rows()).c_str(),
                sizes(grid.Columns()).c_str(), grid.CellCount(),
                grid.ExtraAttrs() ? (" attrs" + Attrs(grid.ExtraAttrs())).c_str() : "");
    for (std::int32_t i = 0; i < grid.CellCount(); ++i) {
        const cFrameCell* cell = grid.Cell(i);
        // A nested set takes the place of its cell's frame line and is dumped at once, one level
        // deeper, so the output keeps cell order. A cell of this kind must have its nested grid,
        // which is used without a null test.
        if (cell->kind == kFrameCellNestedSet) {
            DumpGrid(*cell->nested, depth + 1);
            continue;
        }
        std::printf("frame %d src %s name %s scrolling %d margins %d %d resize %u%s\n", depth,
                    Bytes(cell->src, static_cast<std::size_t>(cell->srcLength)).c_str(),
                    Bytes(cell->name, static_cast<std::size_t>(cell->nameLength)).c_str(),
                    cell->scrolling, cell->marginWidth, cell->marginHeight, cell->resize,
                    cell->extraAttrs ? (" attrs" + Attrs(cell->extraAttrs)).c_str() : "");
    }
}

// The text, runs and blocks of one engine.
void DumpContent(const cFlowEngine& engine) {
    const cTextBuffer& text = engine.Text();
    const cRunTable& runs = engine.Runs();
    std::string shown;
    for (std::uint32_t i = 0; i < text.Length(); ++i) {
        const unsigned char c = text.ByteAt(i);
        cRunObject* object = runs.RunAt(i, false, nullptr);
        // The byte alone does not prove an element: the run at that offset must hold one too.
        // Otherwise the byte falls through to the tests below and is finally shown as ordinary
        // text.
        if (c == kElementByte && object && object->IsElement()) {
            shown += "{" + Kind(object->GetKind()) + "}";
        } else if (c == kMarkLineBreak) {
            shown += "{br}";
        } else if (c == kMarkParagraph) {
            shown += "{p}";
        } else if (c >= 21 && c <= 23) {
            // Bytes 21, 22 and 23 print as {brl}, {brr} and {brc} in that order.
            shown += c == 21 ? "{brl}" : c == 22 ? "{brr}" : "{brc}";
        } else {
            shown += Bytes(&c, 1);
        }
    }
    std::printf("text %s\n", shown.c_str());
    for (std::int32_t i = 0; i < runs.Count(); ++i) {
        const cRunObject* object = runs.ObjectAt(i);
        std::printf("run %u %u ", runs.EntryStart(i), runs.EntryLength(i));
        // A run object that is not a text style is described as an element. Starts and lengths
        // come from the run table, so these lines can be matched with offsets in the block lines.
        if (const auto* style = dynamic_cast<const cTextStyle*>(object)) {
            std::printf("style 0x%x size %d color %s face %d%s", style->Bits(), style->Size(),
                        Color(style->Color()).c_str(), style->Face(),
                        Link(style->GetLink()).c_str());
            if (style->ExtraAttrs()) std::printf(" attrs%s", Attrs(style->ExtraAttrs()).c_str());
            std::printf("\n");
        } else {
            std::printf("element %s\n", Element(object).c_str());
            if (const auto* image = dynamic_cast<const cImageElement*>(object))
                if (const cImageMap* map = image->GetClientMap()) DumpMap(*map);
        }
    }
    DumpBlocks(engine.Tree().Top(), 0, 0);
}

// Every cell and caption engine in walker order, a nested table's cells
// within the cell that holds it.
void DumpNested(cFlowEngine& engine, const std::vector<TableEntry>& tables) {
    for (cRunIterator it(engine.Runs(), 0, cRunIterator::kInline | cRunIterator::kFloating);
         !it.Done(); it.Next()) {
        auto* table = dynamic_cast<cTableElement*>(it.Object());
        if (!table) continue;
        std::size_t t = 0;
        // Finds the table's number by comparing pointers. The same list is passed down through the
        // recursion, so a table inside a cell keeps its number in the whole page. A table absent
        // from the list would print the list's size as its number.
        while (t < tables.size() && tables[t].table != table)
            ++t;
        // The caption goes first if there is one, then the cells from 0: a captioned table of two
        // cells visits kCaptionIndex, 0, 1. The loop test applies to the caption as well, so
        // kCaptionIndex has to compare below the cell count for the caption to be visited.
        for (std::int32_t c = table->Caption() ? kCaptionIndex : 0; c < table->CellCount();
             c = c == kCaptionIndex ? 0 : c + 1) {
            cFlowEngine* nested = table->GetCellFlow(c);
            if (!nested) continue;
            if (c == kCaptionIndex)
                std::printf("nested %zu caption\n", t);
            else
                std::printf("nested %zu %d\n", t, c);
            DumpContent(*nested);
            // Recursing straight after the cell's own content places inner tables before the next
            // cell of the outer one.
            DumpNested(*nested, tables);
        }
    }
}

} // namespace

// The `element` text of one element, as `engine` prints it.
std::string DescribeElement(const cRunObject* object) { return Element(object); }

namespace {

int Engine(const Args& args) {
    if (args.size() != 1) return Usage("engine FILE");
    std::string bytes;
    if (!ReadWholeFile(args[0], &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
        return 1;
    }
    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(bytes.size())));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    Str255 path;
    PStringAssignBytes(path, args[0].data(), static_cast<std::int32_t>(args[0].size()));
    LoadEntityTable();
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    cHtmlReader* reader = nullptr;
    cFrameSetGrid* grid = nullptr;
    char* head = nullptr;
    cFlowEngine* formStore = nullptr;
    std::uint32_t formOffset = 0;
    const ResultCode result =
        ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset);
    // The source block is released before the dump, so nothing printed below may depend on it. The
    // parser received its address, and the pointer freed is the one it left behind.
    FreeSizedBlock(block);
    // Lines are recalculated only for a page that parsed, but the dump below runs either way and
    // shows what the engine holds after a failure.
    if (result == kNoErr) static_cast<void>(engine.Lines().RecalcAll());
    std::printf("result %d\n", result);

    DumpContent(engine);
    DumpNested(engine, CollectTables(engine));
    if (reader) {
        std::printf("html %d\n", reader->IsHtml() ? 1 : 0);
        // The first byte of these Pascal strings is the length, so a zero there means no text and
        // the line is left out. The byte order mark is mentioned only on the charset line, and so
        // only when a charset name is present.
        if (reader->Title()[0]) std::printf("title %s\n", PText(reader->Title()).c_str());
        if (reader->BaseLink()) std::printf("base%s\n", Link(reader->BaseLink()).c_str());
        if (reader->CharsetName()[0])
            std::printf("charset %s%s\n", PText(reader->CharsetName()).c_str(),
                        reader->HadByteOrderMark() ? " bom" : "");
        if (const cBodyAttrs* body = reader->BodyAttrs()) {
            std::printf("body");
            if (reader->Background()) std::printf(" background %s", reader->Background());
            if (body->ExtraAttrs()) std::printf(" attrs%s", Attrs(body->ExtraAttrs()).c_str());
            std::printf("\n");
        }
    }
    // The head text carries no separate length; its size is taken from the sized block itself.
    if (head)
        std::printf("head %s\n", Bytes(head, SizedBlockSize(head)).c_str());
    if (grid) DumpGrid(*grid, 0);
    if (formStore) std::printf("form %u\n", formOffset);
    const char* why = "";
    // Checked only after a successful parse, and silent when the engine's rules hold, so an
    // "invariant" line appears only for a broken one.
    if (result == kNoErr && !CheckInvariants(engine, false, &why)) std::printf("invariant %s\n", why);
    if (head) FreeSizedBlock(head);
    // The grid and the reader may still be null here, which delete accepts. Both go before the
    // engine, a local that lasts until the function returns.
    delete grid;
    delete reader;
    return 0;
}

const Registrar registrar({
    {"engine", "engine FILE", "reads a page and dumps the engine and the page data", Engine},
});

} // namespace

// Stands outside the unnamed namespace so that other source files can call it. It prints the
// engine as it is, without recalculating lines and without the reader's page data.
void DumpEngine(cFlowEngine& engine) {
    DumpContent(engine);
    DumpNested(engine, CollectTables(engine));
}

} // namespace probe
