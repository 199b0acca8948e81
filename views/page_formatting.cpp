// The page view's editing and formatting commands: character styles,
// sizes, text colour, paragraph formats and lists, element alignment,
// clear-margin breaks, the clipboard commands and Select All. Each edit is
// one action through the posting routines, so one Undo takes it back.
#include "app/color_popup.h"
#include "elements/table_changes.h"
#include "elements/table_element.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "engine/scrap_stream.h"
#include "engine/text_buffer.h"
#include "engine/text_style.h"
#include "platform/prompts.h"
#include "toolbox/error_report.h"
#include "toolbox/input.h"
#include "toolbox/memory.h"
#include "views/action.h"
#include "views/page_view.h"
#include "views/selection_attributes.h"

namespace {

// Subtracting 40009 from a style id gives its bit, so 40021 is bit 12 and kLastStyle bit 31, the
// highest that fits in 32 bits.
constexpr std::uint32_t kPlain = 40020;
constexpr std::uint32_t kJavaScriptStyle = 40039;
constexpr std::uint32_t kLastStyle = 40040;
constexpr std::uint32_t kSizeIncrease = 40009;
constexpr std::uint32_t kSizeDecrease = 40010;

// Works on a copy, so the engine's own selection keeps its direction; callers may then take start
// as the lower end.
cTextRange OrderedSelection(const cFlowEngine& engine) {
    cTextRange range = engine.Selection().Range();
    range.Order();
    return range;
}

// What a paragraph command sets; false for the ids that set nothing.
bool ParagraphFormatOf(std::uint32_t id, cBlockFormat& format) {
    auto kind = [&](std::int8_t k) {
        InitBlockFormat(&format, kFormatKind);
        SetBlockFormatKind(&format, k);
    };
    // kind() comes first because it initialises the format; the list fields are written on top of
    // that.
    auto list = [&](std::uint8_t type) {
        kind(kBlockListItem);
        format.listType = type;
        format.containerKind = type;
    };
    switch (id) {
    case 25846: kind(kBlockNormal); return true;
    case 25847:
    case 25856: kind(kBlockPreformatted); return true;
    case 25849: kind(kBlockAddress); return true;
    case 25857: list(kBlockBulletList); return true;
    case 25858: kind(kBlockTerm); return true;
    case 25859: kind(kBlockDefinition); return true;
    case 25860:
    case 25861:
    case 25862:
        InitBlockFormat(&format, kFormatAlignment);
        format.alignment = id == 25860 ? kParaAlignLeft : id == 25861 ? kParaAlignCenter : kParaAlignRight;
        return true;
    case 25863:
    case 25864:
        InitBlockFormat(&format, kFormatLevel);
        format.raise = id == 25863 ? 1 : 0;
        return true;
    default:
        break;
    }
    // The id maps straight to the kind number: 25850 gives 1 and 25855 gives 6. The neighbouring
    // ids 25849 and 25856 were handled by the switch.
    if (id >= 25850 && id <= 25855) {
        kind(static_cast<std::int8_t>(id - 25849));
        return true;
    }
    // The tree keeps no numbering style: every numbering makes a numbered list.
    if (id >= 25865 && id <= 25869) {
        list(kBlockNumberedList);
        return true;
    }
    // 25848 has no menu item; its kind (255) is none the page can hold.
    return false;
}

}  // namespace

// Works as a toggle: a mixed selection first gets the style everywhere, and a second use of the
// command removes it. Plain leaves both flags and bits at 0, so its record neither adds nor
// removes single bits but sets an empty face.
void PPageView::ApplyCharStyle(std::uint32_t id) {
    if (id < kPlain || id > kLastStyle) return;
    if (!GetEditContext() && !GetCurrentTable()) return;
    // This runs before the toggle is decided, so invisibles are switched on even when the command
    // ends up removing the style.
    if (id == kJavaScriptStyle) SetShowInvisibles(true);
    std::uint32_t flags = 0;
    std::uint32_t bits = 0;
    if (id != kPlain) {
        bits = 1u << (id - 40009);
        std::uint32_t common = 0;
        // Every requested bit must be common to the selection. For 40021 the bit is 0x1000: common
        // bits of 0x3000 lead to removal, 0x2000 to adding. When GetStyleBits gives false, the
        // style is added.
        const bool uniform = SelectionAttributes().GetStyleBits(common) && (common & bits) == bits;
        flags = uniform ? kFaceRemoveBits : kFaceAddBits;
    }
    auto* record = new (std::nothrow) cStyleChangeRecord(kChangeFace, flags);
    if (!record) {
        ReportError(kMemFullErr);
        return;
    }
    record->Style().SetStyleBits(bits);
    ApplyTextStyle(record, nullptr, true);
}

// Fixed sizes and steps share one kind of record. A fixed size travels in the record's style, a
// step in sizeStep with kSizeRelative set, so a selection of mixed sizes needs no single starting
// size here.
void PPageView::ApplyFontSize(std::uint32_t id) {
    // 40000 would be a size of -1.
    if (id <= 40000 || id > kSizeDecrease || (!GetEditContext() && !GetCurrentTable())) return;
    const bool step = id == kSizeIncrease || id == kSizeDecrease;
    auto* record = new (std::nothrow) cStyleChangeRecord(kChangeSize, step ? kSizeRelative : 0);
    if (!record) {
        ReportError(kMemFullErr);
        return;
    }
    // The fixed ids count from 40001: that one sets size 0, and 40008 sets size 7.
    if (step)
        record->sizeStep = id == kSizeIncrease ? 1 : -1;
    else
        record->Style().SetSize(static_cast<std::int8_t>(id - 40001));
    ApplyTextStyle(record, nullptr, true);
}

// A false result from the popup still posts a change, one that sets kUnsetColor and so takes a
// specific colour off the selection.
void PPageView::ChooseTextColor() {
    if (!GetEditContext() && !GetCurrentTable()) return;
    ColorRef value = kUnsetColorRef;
    const bool specific = TextColorPopup().GetColor(value);
    auto* record = new (std::nothrow) cStyleChangeRecord(kChangeColor, 0);
    if (!record) {
        ReportError(kMemFullErr);
        return;
    }
    record->Style().SetColor(specific ? cRgbColor::FromColorRef(value) : kUnsetColor);
    ApplyTextStyle(record, nullptr, true);
}

// An id that sets nothing returns before ApplyBlockFormat, so no action is posted for it.
void PPageView::ApplyParagraphStyle(std::uint32_t id) {
    cBlockFormat format{};
    if (!ParagraphFormatOf(id, format)) return;
    ApplyBlockFormat(format);
}

// The alignment takes the same posting route as a character style, as a byte value: 25930 gives 0
// and 25934 gives 4. The range check keeps the subtraction from wrapping and the result within a
// byte.
void PPageView::SetObjectAlignment(std::uint32_t id) {
    if (id < 25930 || id > 25934) return;
    auto* record = new (std::nothrow) cByteChangeRecord(kChangeAlignment, 0, static_cast<std::uint8_t>(id - 25930));
    if (!record) {
        ReportError(kMemFullErr);
        return;
    }
    ApplyTextStyle(record, nullptr, true);
}

// A clearing break is one mark byte in the text. The method looks at the byte before the
// selection's start and either inserts a new mark or replaces the one there, so repeated commands
// do not pile up breaks.
void PPageView::ClearMargins(std::uint32_t id) {
    cFlowEngine* engine = GetEditContext();
    if (!engine || id < 25940 || id > 25942) return;
    unsigned char mark = id == 25940 ? kMarkBreakClearLeft : id == 25941 ? kMarkBreakClearRight : kMarkBreakClearAll;
    // Only the start of the selection counts. The empty range built from it makes the edit an
    // insertion, and the selected text stays.
    const std::uint32_t at = OrderedSelection(*engine).start.offset;
    cTextRange range(at, at);
    // At offset 0 there is no byte before; the test also keeps the unsigned at - 1 from wrapping.
    const unsigned char before = at > 0 ? engine->Text().ByteAt(at - 1) : 0;
    // A paragraph mark is never replaced: that would join two paragraphs.
    // At a paragraph's start the break goes in before its text.
    if (at > 0 && IsTextMark(before) && before != kMarkParagraph) {
        // The break there already clears what was asked for, so nothing is posted and no empty
        // Undo step appears.
        if (before == kMarkBreakClearAll || before == mark) return;
        // The two sides add up: clear-right asked for after a clear-left mark becomes a single
        // clear-all mark.
        if (before == kMarkBreakClearLeft || before == kMarkBreakClearRight) mark = kMarkBreakClearAll;
        // The range now covers the old mark, so it is replaced: with the start at 10, the range is
        // 9 to 10.
        range = cTextRange(at - 1, at);
    }
    // The buffer is set only now because the merge above may have changed mark.
    cDataRef text;
    text.SetBuffer(&mark, 1);
    ReplaceRange(range, cInsertSpec(text, &engine->GetCurrentStyle(), nullptr));
}

// The order decides between nested tables: a table selected inside a cell is found before the
// table that cell belongs to.
cTableElement* PPageView::GetTableContainer() const {
    if (cTableElement* table = GetCurrentTable()) return table;
    if (auto* selected = dynamic_cast<cTableElement*>(SelectedElement())) return selected;
    cFlowEngine* context = GetEditContext();
    // Text edited in the page's own engine lies in no table cell. For a nested engine the cast
    // gives null when its host is something other than a table.
    if (!context || context == engine_.get()) return nullptr;
    return dynamic_cast<cTableElement*>(context->HostElement());
}

namespace {

// Posts a table change on the table's own character in the engine that
// holds it, so that Undo gives the table back as it was.
void PostOnTable(PPageView& view, cTableElement* table, cTableChangeRecord* record) {
    // A null table, a table without an owner and one not found in its owner's runs all end with at
    // below 0, and the record is deleted. From there on the record belongs to the action, unless
    // no action can be made.
    cFlowEngine* owner = table ? table->GetOwner() : nullptr;
    const std::int32_t at = owner ? owner->Runs().OffsetOfObject(table) : -1;
    if (at < 0) {
        delete record;
        return;
    }
    auto* action = AllocationAllowed() ? new (std::nothrow) cTextEditAction : nullptr;
    if (!action) {
        delete record;
        view.PostAction(nullptr, kMemFullErr, true);
        return;
    }
    const auto offset = static_cast<std::uint32_t>(at);
    // The table takes up one character, so a table at offset 12 is changed through the range 12 to
    // 13. The result goes to PostAction along with the action, failed or not.
    const ResultCode r = action->InitRunsAt(owner, cTextRange(offset, offset + 1), record);
    view.PostAction(action, r, true);
}

}  // namespace

void PPageView::PostTableRecord(cTableElement* table, cTableChangeRecord* record) {
    ClearLastAction(false);
    PostOnTable(*this, table, record);
}

// Takes ownership of the record in every case. The last action is cleared before the table is
// looked up, so it goes even when there is no table; TableRowColumnCommand looks first and then
// leaves it alone.
void PPageView::PostTableChange(cTableChangeRecord* record) {
    ClearLastAction(false);
    cTableElement* table = GetTableContainer();
    if (!table) {
        delete record;
        return;
    }
    const cTableCellSel& cells = table->CellSelection();
    record->SetCellRange(cells.first, cells.last);
    PostOnTable(*this, table, record);
}

void PPageView::TableRowColumnCommand(std::uint32_t id) {
    if (id < 25921 || id > 25926) return;
    cTableElement* table = GetTableContainer();
    if (!table) return;
    ClearLastAction(false);
    auto* record = AllocationAllowed() ? new (std::nothrow) cTableChangeRecord(kChangeTableLayout, 0) : nullptr;
    if (!record) {
        PostAction(nullptr, kMemFullErr, true);
        return;
    }
    // The operations are numbered from 1: 25921 gives 1 and 25926 gives 6.
    record->operation = static_cast<std::int32_t>(id - 25920);
    cFlowEngine* context = GetEditContext();
    // The cell being edited takes precedence over the cell selection. The index is negative when
    // nothing is edited or when the edited engine is no cell of this table, as with a table
    // selected as an element.
    const std::int32_t active = context ? table->CellIndexOfEngine(context) : -1;
    if (active >= 0) {
        record->SetCell(active);
    } else {
        const cTableCellSel& cells = table->CellSelection();
        record->SetCellRange(cells.first, cells.last);
    }
    PostOnTable(*this, table, record);
}

// The scope is the engine being edited, so inside a cell only that cell's text is selected. With
// no text being edited, the current table's cells are all selected.
void PPageView::SelectAll() {
    FocusDraw();
    if (cFlowEngine* engine = GetEditContext()) {
        SelectRange(cTextRange(0, engine->Text().Length()));
        return;
    }
    cTableElement* table = GetCurrentTable();
    // Without cells the last index below would be -1.
    if (!table || table->CellCount() == 0) return;
    table->SetCellSelection(0, table->CellCount() - 1, true);
    SelectionChanged(false);
    FocusDraw();
}

ResultCode PPageView::Copy() {
    cEngineScrap* scrap = GetEngineScrap();
    if (!scrap) return kNoErr;
    cBusyCursor* busy = GetBusyCursor();
    if (busy) busy->Begin(60);
    FocusDraw();
    ResultCode r = kNoErr;
    if (cFlowEngine* engine = GetEditContext()) {
        // Holds the temporary engine, when one is made, until the scrap has copied from it; it
        // stays null when the range can be copied as it is.
        std::unique_ptr<cFlowEngine> withForm;
        r = CopyWithOpeningForm(engine, engine->Selection().Range(), &withForm);
        if (r == kNoErr) r = scrap->CopySelection(withForm ? *withForm : *engine);
    } else if (cTableElement* table = GetCurrentTable()) {
        const cTableCellSel& cells = table->CellSelection();
        cTableElement* copy = cells.IsEmpty() ? nullptr : CopyCellsToNewTable(*table, cells.first, cells.last);
        if (!copy) {
            r = kMemFullErr;
        } else if ((r = scrap->CopyObject(copy)) != kNoErr) {
            // The new table's reference is given up here only on failure; after a successful
            // CopyObject it is left with the scrap.
            copy->Release();
        }
    }
    return r;
}

// Copying comes first so that a failed copy leaves the selection in place. Only the deletion
// changes the page.
void PPageView::CutCommand() {
    const ResultCode r = Copy();
    if (r != kNoErr) {
        ReportError(r);
        return;
    }
    DeleteCommand();
}

void PPageView::PasteCommand() {
    cEngineScrap* scrap = GetEngineScrap();
    cFlowEngine* engine = GetEditContext();
    if (scrap && !engine && GetCurrentTable()) {
        // Cells take a copied table over them; anything else is refused.
        auto* copied = dynamic_cast<cTableElement*>(scrap->GetSingleObject());
        if (!copied) {
            platform::Beep();
            return;
        }
        // The record gets a clone, which leaves the scrap's own table unchanged for another paste.
        auto* copy = static_cast<cTableElement*>(copied->Clone());
        auto* paste = copy && AllocationAllowed() ? new (std::nothrow) cTableChangeRecord(kChangePasteCells, 0) : nullptr;
        // Covers a failed clone as well as a failed record, so the clone is released only if it
        // exists.
        if (!paste) {
            if (copy) copy->Release();
            ReportError(kMemFullErr);
            return;
        }
        paste->table = copy;
        // PostTableChange adds the target cells' range and takes the record, and the cloned table
        // goes with it.
        PostTableChange(paste);
        return;
    }
    if (!scrap || !engine) {
        platform::Beep();
        return;
    }
    cRunsWriter* reader = nullptr;
    const ResultCode r = scrap->OpenStream(&reader);
    // A missing reader counts as a failure even when the code says success, and is then reported
    // as a lack of memory.
    if (r != kNoErr || !reader) {
        delete reader;
        ReportError(r != kNoErr ? r : kMemFullErr);
        return;
    }
    // The insert spec only refers to the reader, which stays this method's to delete and so must
    // last until ReplaceRange returns.
    ReplaceRange(engine->Selection().Range(), cInsertSpec(reader));
    delete reader;
}
