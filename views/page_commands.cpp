// The page view's command table: which ids the view answers, the rule that
// enables each, its check mark and item text, and its handler. The rows are
// data, asked in order; the values every rule reads are computed once per
// request.
#include <algorithm>
#include <iterator>

#include "app/application.h"
#include "app/color_popup.h"
#include "app/common_window.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "dialogs/properties_manager.h"
#include "elements/applet_element.h"
#include "elements/form_fields.h"
#include "elements/image_element.h"
#include "elements/movie_element.h"
#include "elements/picture_cache.h"
#include "elements/placeholder_elements.h"
#include "elements/plugin_element.h"
#include "elements/rule_element.h"
#include "elements/table_element.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/scrap_stream.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "views/frame_pane.h"
#include "views/page_view.h"
#include "views/selection_attributes.h"

namespace {

// This is the one mark value callers get for a checked item. A nonzero mark from the hotspot
// editor is replaced by it too, so the editor's own value does not get out.
constexpr std::uint16_t kCheckMark = 0x12;
constexpr int kItemTextBase = 26859;

// What one request knows of the view.
struct cCommandContext {
    PPageView* view = nullptr;
    bool active = false;
    bool source = false;
    bool console = false;
    bool readOnly = false;
    bool locked = false;
    cFlowEngine* context = nullptr;
    // Set only when there is no edit context and the engine's active object is a table. A rule
    // that tests both context and cells is therefore choosing between two exclusive cases.
    bool cells = false;
    // Plain implies that context is set, so a table selected as cells is not plain.
    bool plain = false;
    bool formattable = false;
    // Starts as true and is worked out only when there is an edit context, so a request without
    // one counts as having no text selected.
    bool emptySelection = true;
    cEmbeddedElement* selected = nullptr;

    bool TextSelected() const { return context && !emptySelection; }
    // Each call brings the view's attributes up to date before returning them, so a rule that
    // reads several values keeps the reference instead of asking again.
    cSelectionAttributes& Attributes() const { return view->SelectionAttributes(); }
};

// One answer: enabled, check (-1 none: the item does not use a check), and
// a text index (0: the menu's own text).
struct cCommandAnswer {
    bool enabled = false;
    int check = -1;
    int textIndex = 0;
};

using RuleFn = cCommandAnswer (*)(const cCommandContext&, std::uint32_t id);
using DoFn = void (*)(PPageView&, std::uint32_t id);

// Both ends of the id range belong to the row. A row whose closing flag is false has a rule that
// tests for the active view itself, because PageCommandState will not do it.
struct cCommandRow {
    std::uint32_t first;
    std::uint32_t last;
    RuleFn rule;
    DoFn handler;  // null: the command has no action here yet
    bool closing;  // the closing rule applies (rows from Cut onwards)
};

cCommandAnswer Answer(bool enabled, int check = -1, int textIndex = 0) { return {enabled, check, textIndex}; }
int Check(bool marked) { return marked ? 1 : 0; }

// The array reference takes exactly four characters and the closing zero, so a literal of another
// length does not compile. A null element is of no kind, which lets callers pass the selection
// unchecked.
bool IsKind(const cEmbeddedElement* element, const char (&kind)[5]) {
    return element && element->GetKind() == MakeFourCC(kind);
}

// Paragraph styles, lists, alignment and indent.
cCommandAnswer ParagraphRule(const cCommandContext& c, std::uint32_t id) {
    const bool enabled = (c.context || c.cells) && !c.plain && c.active && !c.readOnly;
    // These four ids do not use a check, whether enabled or not, so they leave before any
    // attribute is read.
    if (id == 25848 || id == 25856 || id == 25863 || id == 25864) return Answer(enabled);
    // A check of 0 rather than -1 keeps the item a checkable one while it is disabled, and takes
    // its mark away.
    if (!enabled) return Answer(false, 0);
    cSelectionAttributes& a = c.Attributes();
    std::uint8_t kind = 0, list = 0, alignment = 0, numbering = 0;
    // Each getter's result guards the value it fills in: when it returns false, the value is not
    // trusted and no item that depends on it is marked.
    const bool format = a.GetParaFormat(kind, list);
    const bool aligned = a.GetParaAttrA(alignment);
    const bool numbered = a.GetParaAttrB(numbering);
    const bool item = kind == kBlockListItem || kind == kBlockContinuation;
    bool marked = false;
    switch (id) {
    case 25846: marked = format && kind == kBlockNormal; break;
    case 25847: marked = format && kind == kBlockPreformatted; break;
    case 25849: marked = format && kind == kBlockAddress; break;
    case 25857: marked = format && item && list == kBlockBulletList; break;
    case 25858: marked = format && kind == kBlockTerm; break;
    case 25859: marked = format && kind == kBlockDefinition; break;
    case 25860: marked = aligned && alignment == kParaAlignLeft; break;
    case 25861: marked = aligned && (alignment == kParaAlignCenter || alignment == kParaAlignCenterTag); break;
    case 25862: marked = aligned && alignment == kParaAlignRight; break;
    default:
        if (id >= 25850 && id <= 25855) {
            // The ids map straight onto block kinds 1 to 6: 25850 gives 1 and 25855 gives 6.
            marked = format && kind == id - 25849;
        } else if (id >= 25865 && id <= 25869) {
            // The first numbering item stands for 0 and the others for 3 to 6: 25866 - 25863 is 3
            // and 25869 - 25863 is 6. Numbering values 1 and 2 have no item here, so a list with
            // one of them marks none of the five.
            const std::uint32_t wanted = id == 25865 ? 0 : id - 25863;
            marked = format && item && list == kBlockNumberedList && numbered && numbering == wanted;
        }
        break;
    }
    return Answer(true, Check(marked));
}

cCommandAnswer TableRule(const cCommandContext& c, std::uint32_t id) {
    cTableElement* table = c.active && !c.readOnly ? c.view->GetTableContainer() : nullptr;
    // Besides refusing a missing table, this keeps the column count above zero for the divisions
    // and remainders below.
    if (!table || table->ColumnCount() <= 0) return Answer(false);
    // Ids 25921 to 25924 need only a table that can be edited. The last two delete, 25925 rows and
    // 25926 columns, and need the tests that follow.
    if (id < 25925) return Answer(true);
    const bool rows = id == 25925;
    const cTableCellSel& cells = table->CellSelection();
    if (!cells.IsEmpty()) {
        // Deleting every row or every column would leave no table.
        const std::int32_t columns = table->ColumnCount();
        // Cells are numbered row by row, so dividing by the column count gives the row and the
        // remainder gives the column. With 2 rows of 3 columns and cells 1 to 5 selected, the rows
        // are 0 and 1, which is every row, so deleting rows is off. The columns are 1 and 2, so
        // deleting columns stays on.
        const std::int32_t a = rows ? cells.first / columns : cells.first % columns;
        const std::int32_t b = rows ? cells.last / columns : cells.last % columns;
        const std::int32_t count = rows ? table->RowCount() : columns;
        // The minimum and maximum are needed because the first cell can lie in a later column than
        // the last. In 3 columns, cells 2 to 3 give columns 2 and 0, which still counts as the
        // full width.
        return Answer(!(std::min(a, b) == 0 && std::max(a, b) == count - 1));
    }
    // Without selected cells the caret decides: its engine must belong to a cell of this same
    // table, and at least two rows or columns must exist so that one remains.
    const bool inCell = c.context && table->CellIndexOfEngine(c.context) >= 0;
    return Answer(inCell && (rows ? table->RowCount() : table->ColumnCount()) >= 2);
}

// The style bit of a character style command; 0 for Plain and for the ids
// whose bit would not fit in the style word.
std::uint32_t StyleBitOf(std::uint32_t id) {
    // The first test also catches ids below 40009, whose unsigned difference would wrap. What
    // passes is 40021, giving bit 12, up to 40040, giving bit 31; 40041 would need a shift by 32,
    // which is undefined for a 32-bit value.
    if (id <= 40020 || id - 40009 >= 32) return 0;
    return 1u << (id - 40009);
}

cCommandAnswer CharStyleRule(const cCommandContext& c, std::uint32_t id) {
    // No menu item carries these: a shift past the style word means nothing.
    if (id > 40040) return Answer(false);
    const bool enabled = c.active && c.formattable;
    if (!enabled) return Answer(false, 0);
    std::uint32_t bits = 0;
    const bool known = c.Attributes().GetStyleBits(bits);
    // Plain is marked when no style bit at all is set, not by a bit of its own. If the style bits
    // cannot be told, neither Plain nor any other style is marked.
    if (id == 40020) return Answer(true, Check(known && bits == 0));
    return Answer(true, Check(known && (bits & StyleBitOf(id)) != 0));
}

cCommandAnswer FontSizeRule(const cCommandContext& c, std::uint32_t id) {
    // 40000 would be a size of -1: no menu item, no size.
    if (id == 40000) return Answer(false);
    const bool enabled = c.active && c.formattable;
    std::uint8_t size = 0;
    // The size is read only when the command is enabled; otherwise it stays 0 and uniform is
    // false, so nothing gets marked.
    const bool uniform = enabled && c.Attributes().GetSize(size);
    // Ids 40009 and 40010 are the two relative steps: the first goes off when the whole selection
    // has size 7, the second when it has size 1. A selection of mixed sizes leaves both on.
    if (id == 40009) return Answer(enabled && !(uniform && size == 7));
    if (id == 40010) return Answer(enabled && !(uniform && size == 1));
    // The fixed sizes count from 40001, so 40002 is size 1 and 40008 is size 7.
    return Answer(enabled, Check(uniform && size == id - 40001));
}

cCommandAnswer CutDeleteRule(const cCommandContext& c, std::uint32_t) {
    // No test for the active view is made here or in the rules of the later rows, because their
    // closing flag makes PageCommandState add it.
    return Answer(!c.readOnly && (c.TextSelected() || c.cells));
}

cCommandAnswer CopyRule(const cCommandContext& c, std::uint32_t) { return Answer(c.TextSelected() || c.cells); }

cCommandAnswer PasteRule(const cCommandContext& c, std::uint32_t) {
    cEngineScrap* scrap = GetEngineScrap();
    // The two targets are guarded by different flags: pasting into text asks IsReadOnly, while
    // pasting over selected cells asks ReadOnlyFlag.
    return Answer(scrap && !scrap->IsEmpty() && ((c.context && !c.readOnly) || (c.cells && !c.locked)));
}

cCommandAnswer SelectAllRule(const cCommandContext& c, std::uint32_t) {
    return Answer(c.cells || (c.context && c.context->Text().Length() > 0));
}

bool TakesAlignment(const cEmbeddedElement* e) {
    return IsKind(e, "tabl") || IsKind(e, "imag") || IsKind(e, "movi") || IsKind(e, "plug") || IsKind(e, "java");
}

cCommandAnswer ObjectAlignRule(const cCommandContext& c, std::uint32_t id) {
    const bool enabled = c.context && !c.readOnly && TakesAlignment(c.selected);
    if (id == 27000) return Answer(enabled);
    // Alignment values run from 0 at 25930 to 4 at 25934. Testing enabled first matters, since
    // only then is the selected element known not to be null.
    return Answer(enabled, Check(enabled && c.selected->GetAlignment() == id - 25930));
}

cCommandAnswer Disabled(const cCommandContext&, std::uint32_t) { return Answer(false); }

// 25780 and 25781 open the selected image's picture; a JPEG has no
// transparency or interlace to edit.
cCommandAnswer EditImageRule(const cCommandContext& c, std::uint32_t id) {
    const auto* image = dynamic_cast<const cImageElement*>(c.selected);
    if (!image) return Answer(false);
    // Id 25780 is on for any selected image. Id 25781 goes off only for a picture known to be a
    // JPEG, so an image without a picture keeps it on.
    return Answer(id == 25780 || !image->Picture() || image->Picture()->FileKind() != kJpegFileType);
}
void DoEditImage(PPageView& v, std::uint32_t) { v.EditSelectedImage(); }

cCommandAnswer FormattableRule(const cCommandContext& c, std::uint32_t) { return Answer(c.formattable); }

cCommandAnswer ClearRule(const cCommandContext& c, std::uint32_t id) {
    if (!c.context || c.plain || c.readOnly) return Answer(false);
    bool left = false, right = false;
    c.Attributes().GetFloatFlags(left, right);
    if (id == 25940) return Answer(left);
    if (id == 25941) return Answer(right);
    // The remaining id, 25942, clears both margins and so needs a float on both sides.
    return Answer(left && right);
}

cCommandAnswer TextColorRule(const cCommandContext& c, std::uint32_t) {
    // The selection's one colour goes into the colour control that asks;
    // a selection of several colours leaves it as it was.
    if (c.formattable && TextColorPopup().TakesSelection()) {
        cRgbColor color;
        if (c.Attributes().GetColor(color)) {
            // An unset colour is passed with the flag false, so the control shows that the text
            // has no colour of its own. Because this happens in a rule, merely asking for the
            // command's state can change the control.
            const bool specific = !color.IsUnset();
            static_cast<void>(TextColorPopup().SetColor(specific ? color.ToColorRef() : kUnsetColorRef, specific));  // an unchanged colour is fine
        }
    }
    return Answer(c.formattable);
}

// The item text of the properties command follows the element it is about.
int ContainerTextIndex(const cEmbeddedElement* e, bool* enabled) {
    *enabled = e != nullptr;
    if (!e) return 1;
    const FourCC kind = e->GetKind();
    if (kind == kTableKind) return 10;
    if (kind == kImageKind) return 9;
    if (kind == kAnchorIconKind) return 11;
    if (kind == kRuleKind) return 8;
    if (kind == kInputKind) return 2;
    if (kind == kSelectKind) return 3;
    if (kind == kTextAreaKind) return 4;
    if (kind == kButtonKind) {
        const auto* button = dynamic_cast<const cButtonElement*>(e);
        // Only a submit button has a text of its own here; any other button falls through and is
        // answered as unknown.
        if (button && button->IsSubmit()) return 5;
        *enabled = false;
        return 1;
    }
    if (kind == kCheckKind) {
        const auto* check = dynamic_cast<const cCheckElement*>(e);
        return check && check->IsRadio() ? 7 : 6;
    }
    if (kind == kHtmlIconKind) {
        const auto* icon = dynamic_cast<const cHtmlIconElement*>(e);
        return icon && icon->IsComment() ? 13 : 14;
    }
    if (kind == kPluginKind) return 12;
    if (kind == kMovieKind) return 15;
    if (kind == kAppletKind) return 17;
    if (kind == kScriptKind) return 16;
    if (kind == kSpacerKind) return 18;
    *enabled = false;
    return 1;
}

cCommandAnswer PropertiesRule(const cCommandContext& c, std::uint32_t id) {
    if (c.locked) return Answer(false, -1, 1);
    // The text names the element being edited in too (a table around the
    // caret), though only a selected element opens its dialog.
    const cEmbeddedElement* container = c.view->GetCurrentContainer(nullptr);
    if (!container) container = c.selected;
    // The last resort applies when the caret is in a nested engine, such as that of a table cell:
    // the element hosting that engine gives the text. The page's own engine is left out because it
    // is not inside an element being edited.
    if (!container && c.context && c.context != c.view->Engine()) container = c.context->HostElement();
    bool known = false;
    const int index = ContainerTextIndex(container, &known);
    // The kinds whose dialog exists open it; the text follows the others too.
    return Answer(known && c.view->PropertiesCommandEnabled(id), -1, index);
}

// Inserts: only those whose dialog exists are enabled.
cCommandAnswer InsertRule(const cCommandContext& c, std::uint32_t id) {
    // Plain text refuses inserts unless it is a source view, where plain text is the normal case.
    const bool rule = c.context && !c.readOnly && !(c.plain && !c.source);
    return Answer(rule && c.view->PropertiesCommandEnabled(id));
}

// The inserts that need no dialog: a rule, a file's element, a form field.
cCommandAnswer InsertElementRule(const cCommandContext& c, std::uint32_t) {
    return Answer(c.context && !c.readOnly && !(c.plain && !c.source));
}

cCommandAnswer FrameSourceRule(const cCommandContext& c, std::uint32_t) {
    const auto* document = dynamic_cast<const PHtmlDoc*>(c.view->Document());
    return Answer(!c.locked && document && document->GetKind() == kFrameSetDocument &&
                  PFramePane::PaneOf(c.view) != nullptr);
}

void DoFrameSource(PPageView& v, std::uint32_t) { v.SetFrameSourceCommand(); }

cCommandAnswer OpenFrameRule(const cCommandContext& c, std::uint32_t) {
    return Answer(PFramePane::PaneOf(c.view) != nullptr && c.view->PageFile() != nullptr);
}

void DoOpenFrame(PPageView& v, std::uint32_t) {
    cPageFile* file = v.PageFile();
    cHtmlApp* app = GetApp();
    // The handler checks again for itself, because DoPageCommand runs it without asking the rule.
    if (!file || !app) return;
    Str255 path;
    file->GetSpec(path);
    // The application reports a file it cannot open.
    static_cast<void>(app->OpenFile(path));
}

cCommandAnswer FramePropertiesRule(const cCommandContext& c, std::uint32_t) {
    const cPropertiesManager* manager = GetPropertiesManager();
    const bool shown = manager && manager->IsFramePropertiesVisible();
    return Answer(!c.locked && PFramePane::PaneOf(c.view) != nullptr, -1, shown ? 20 : 19);
}

// A shown pane closes as its close box would (the user's close: it stays
// closed); otherwise it opens on this frame and comes back with the next.
void DoFrameProperties(PPageView& v, std::uint32_t) {
    cPropertiesManager* manager = GetPropertiesManager();
    if (!manager) return;
    if (!manager->IsFramePropertiesVisible()) {
        manager->ShowFrameProperties(&v);
        return;
    }
    cPaneSlot& slot = PaneSlot(ePaneSlot::kFrame);
    // The close is requested before the slot is marked as not open. The slot may have no frame,
    // and then only the flag changes.
    if (slot.frame) slot.frame->Frame().RequestClose();
    slot.open = false;
}

// The last frame of a frame set stays.
cCommandAnswer RemoveFrameRule(const cCommandContext& c, std::uint32_t) {
    const PFramePane* pane = PFramePane::PaneOf(c.view);
    return Answer(!c.locked && pane && pane->GetChildCount() > 1);
}

void DoRemoveFrame(PPageView& v, std::uint32_t) { v.RemoveFrame(); }

cCommandAnswer SplitFrameRule(const cCommandContext& c, std::uint32_t) {
    return Answer(!c.locked && PFramePane::PaneOf(c.view) != nullptr);
}

void DoSplitFrame(PPageView& v, std::uint32_t id) { v.SplitFrameCommand(id == 25879); }

// A selection that can carry a link: text of a page being edited.
cCommandAnswer LinkRule(const cCommandContext& c, std::uint32_t) {
    // Attributes are read only when there is an edit context. The text index still follows the
    // link when the command is disabled: 26 with a link, 25 without.
    const cLinkRef* link = c.context ? c.Attributes().GetLink() : nullptr;
    return Answer(c.context && !c.readOnly && !c.locked && !c.plain && !c.source, -1, link ? 26 : 25);
}


cCommandAnswer InvisiblesRule(const cCommandContext& c, std::uint32_t) {
    // This looks at the page's whole text through the view's own engine, not at the engine being
    // edited, so a caret in an empty table cell does not turn the command off.
    cFlowEngine* page = c.view->Engine();
    const bool enabled = !c.locked && !c.source && page && page->Text().Length() > 0;
    return Answer(enabled, -1, c.view->ShowInvisibles() ? 22 : 21);
}

// The page window's document: the preview belongs to it.
PHtmlDoc* DocumentOf(const PPageView& view) {
    PCommonWindow* frame = view.GetParentFrame();
    return frame ? dynamic_cast<PHtmlDoc*>(frame->GetActiveDocument()) : nullptr;
}

bool Previewing(const PPageView& view) {
    // The document's answer wins over the view's own flag, which is used only when the view has no
    // frame or the frame's active document is not a page document.
    if (const PHtmlDoc* document = DocumentOf(view)) return document->Previewing();
    return view.InPreview();
}

// Page Properties: a page view that is not a source view.
cCommandAnswer PagePropertiesRule(const cCommandContext& c, std::uint32_t) {
    return Answer(!c.locked && !c.source && !c.console);
}

cCommandAnswer FormPropertiesRule(const cCommandContext& c, std::uint32_t) {
    return Answer(!c.locked && !c.source && !c.readOnly && c.context != nullptr);
}

cCommandAnswer PreviewToggleRule(const cCommandContext& c, std::uint32_t) {
    return Answer(!c.source && !c.console, -1, Previewing(*c.view) ? 28 : 27);
}

// Handlers.

void DoParagraph(PPageView& v, std::uint32_t id) { v.ApplyParagraphStyle(id); }
void DoTable(PPageView& v, std::uint32_t id) { v.TableRowColumnCommand(id); }
void DoCharStyle(PPageView& v, std::uint32_t id) { v.ApplyCharStyle(id); }
void DoFontSize(PPageView& v, std::uint32_t id) { v.ApplyFontSize(id); }
void DoCutDelete(PPageView& v, std::uint32_t id) {
    // Cut and Delete share this handler and their rule; 57632 is the only other id that arrives
    // here.
    if (id == 57635) v.CutCommand();
    else v.DeleteCommand();
}
void DoCopy(PPageView& v, std::uint32_t) { ReportError(v.Copy()); }
void DoPaste(PPageView& v, std::uint32_t) { v.PasteCommand(); }
void DoSelectAll(PPageView& v, std::uint32_t) { v.SelectAll(); }
void DoObjectAlign(PPageView& v, std::uint32_t id) {
    // Id 27000 takes its enabled state from the same rule as the alignments but is no alignment
    // itself, so choosing it does nothing.
    if (id != 27000) v.SetObjectAlignment(id);
}
void DoNothing(PPageView&, std::uint32_t) {}
void DoProperties(PPageView& v, std::uint32_t id) { static_cast<void>(v.DoPropertiesCommand(id)); }  // false only for an insert without a dialog, which does nothing
void DoInsert(PPageView& v, std::uint32_t id) { static_cast<void>(v.DoInsertCommand(id)); }  // the rows hold only insert ids
void DoClear(PPageView& v, std::uint32_t id) { v.ClearMargins(id); }
void DoLinkDialog(PPageView& v, std::uint32_t) {
    if (cPropertiesManager* manager = GetPropertiesManager()) manager->ShowLinkDialog(&v);
}
void DoPageProperties(PPageView& v, std::uint32_t) {
    if (cPropertiesManager* manager = GetPropertiesManager()) manager->ShowPageProperties(&v);
}
void DoFormProperties(PPageView& v, std::uint32_t) {
    if (cPropertiesManager* manager = GetPropertiesManager()) manager->ShowFormProperties(&v);
}
void DoTextColor(PPageView& v, std::uint32_t) { v.ChooseTextColor(); }
void DoInvisibles(PPageView& v, std::uint32_t) { v.SetShowInvisibles(!v.ShowInvisibles()); }
void DoPreviewToggle(PPageView& v, std::uint32_t) {
    if (PHtmlDoc* document = DocumentOf(v)) document->TogglePreview();
}

// Dispatch order: the first row holding the id decides. The mode rows (-1,
// 25792-25794, 27118) belong to the mode switch and Download Statistics
// (25796) to the page window: neither is answered here.
constexpr cCommandRow kRows[] = {
    {25846, 25869, ParagraphRule, DoParagraph, false},
    {25921, 25926, TableRule, DoTable, false},
    {40020, 40060, CharStyleRule, DoCharStyle, false},
    {40000, 40010, FontSizeRule, DoFontSize, false},
    {57635, 57635, CutDeleteRule, DoCutDelete, true},
    {57632, 57632, CutDeleteRule, DoCutDelete, true},
    {57634, 57634, CopyRule, DoCopy, true},
    {57637, 57637, PasteRule, DoPaste, true},
    {57642, 57642, SelectAllRule, DoSelectAll, true},
    {27000, 27000, ObjectAlignRule, DoObjectAlign, true},
    {25930, 25934, ObjectAlignRule, DoObjectAlign, true},
    {25800, 25801, InsertElementRule, DoInsert, true},
    {25804, 25816, InsertElementRule, DoInsert, true},
    {25798, 25817, InsertRule, DoProperties, true},
    {110, 110, FormattableRule, DoNothing, true},
    {25940, 25942, ClearRule, DoClear, true},
    {25830, 25830, TextColorRule, DoTextColor, true},
    {25874, 25874, PropertiesRule, DoProperties, true},
    {25884, 25884, FramePropertiesRule, DoFrameProperties, true},
    {25870, 25870, PagePropertiesRule, DoPageProperties, true},
    {25871, 25871, FormPropertiesRule, DoFormProperties, true},
    {25878, 25879, SplitFrameRule, DoSplitFrame, true},
    {25880, 25880, FrameSourceRule, DoFrameSource, true},
    {25881, 25881, OpenFrameRule, DoOpenFrame, true},
    {25882, 25882, RemoveFrameRule, DoRemoveFrame, true},
    {25872, 25872, LinkRule, DoLinkDialog, true},
    {25786, 25786, InvisiblesRule, DoInvisibles, true},
    {57636, 57636, Disabled, nullptr, true},
    {26840, 26843, Disabled, nullptr, true},
    {60000, 60000, PreviewToggleRule, DoPreviewToggle, true},
    {25780, 25781, EditImageRule, DoEditImage, true},
    {50000, 50030, Disabled, nullptr, true},
};

// The order of overlapping rows matters. The rows for 25800-25801 and 25804-25816 stand before the
// wider 25798-25817, so only 25798, 25799, 25802, 25803 and 25817 reach InsertRule. Moving the
// wide row up would make every insert depend on having a dialog.
const cCommandRow* FindRow(std::uint32_t id) {
    // The hotspot editor's row comes first; PageCommandState asks it.
    for (const cCommandRow& row : kRows)
        if (id >= row.first && id <= row.last) return &row;
    return nullptr;
}

cCommandContext MakeContext(PPageView& view) {
    cCommandContext c;
    c.view = &view;
    c.active = view.IsActiveView(false);
    c.source = (view.GetFlags() & kSourceViewFlag) != 0;
    c.console = (view.GetFlags() & kConsoleViewFlag) != 0;
    c.readOnly = view.IsReadOnly();
    c.locked = view.ReadOnlyFlag();
    c.context = view.GetEditContext();
    // The edit context must be known before this line and the next, and the selected element
    // before formattable is worked out at the end.
    c.cells = !c.context && view.GetCurrentTable() != nullptr;
    c.plain = c.context && c.context->IsPlainText();
    c.selected = view.SelectedElement();
    if (c.context) {
        cTextRange range = c.context->Selection().Range();
        c.emptySelection = range.start.offset == range.end.offset;
    }
    // In editable text, a caret or a text range is formattable and so is a selected table, but a
    // selected image or other object is not.
    c.formattable = c.cells || (c.context && !c.readOnly && !c.plain && (!c.selected || IsKind(c.selected, "tabl")));
    return c;
}

}  // namespace

const platform::CommandMap* PPageView::GetCommandMap() const {
    // The map is built from the rows on the first call and then shared by all page views. It holds
    // only which ids are answered, so nothing in it may depend on one view's state.
    static const platform::CommandMap map = [] {
        platform::CommandMap m;
        for (const cCommandRow& row : kRows) cCommandHandler::Bridge<PPageView>(m, row.first, row.last);
        return m;
    }();
    return &map;
}

bool PPageView::PageCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                 unsigned char* itemText, std::int32_t& textIndex) {
    // The hotspot editor is asked first, so it can answer image tool ids such as 50000 while it is
    // in use. When it declines, the last table row answers them as disabled.
    if (MapEditorCommandState(id, enabled, usesCheck, mark)) {
        if (mark) mark = kCheckMark;
        itemText[0] = 0;
        textIndex = 0;
        return true;
    }
    const cCommandRow* row = FindRow(id);
    if (!row) return false;
    const cCommandContext context = MakeContext(*this);
    cCommandAnswer answer = row->rule(context, id);
    // This must come before the Select All test below, so that a view that is not active also
    // marks its Select All state as stale.
    if (row->closing && !context.active) answer.enabled = false;
    if (id == 57642 && !answer.enabled) selectAllStale_ = true;
    enabled = answer.enabled;
    usesCheck = answer.check >= 0;
    mark = answer.check > 0 ? kCheckMark : 0;
    // A length byte of 0 is an empty Pascal string, which stands for the menu's own text. It is
    // replaced only when the rule gave a text index.
    itemText[0] = 0;
    if (answer.textIndex != 0) LoadStringP(itemText, kItemTextBase, answer.textIndex);
    textIndex = answer.textIndex;
    return true;
}

bool PPageView::DoPageCommand(std::uint32_t id) {
    if (DoMapEditorCommand(id)) return true;
    const cCommandRow* row = FindRow(id);
    if (!row) return false;
    // A row without a handler still returns true below: the id counts as answered and is not
    // passed on. For example, 57636 does nothing here, while an id outside the table returns
    // false.
    if (row->handler) row->handler(*this, id);
    return true;
}

cEmbeddedElement* PPageView::SelectedElement() const {
    // While text is being edited, the selected object is looked up in that text alone, even when
    // it is a nested engine. The page engine's active object counts only when there is no edit
    // context.
    if (cFlowEngine* context = GetEditContext()) return context->SelectedObject(nullptr);
    return engine_ ? engine_->ActiveObject() : nullptr;
}

cTableElement* PPageView::GetCurrentTable() const {
    // With an edit context the answer is null even if the caret is inside a table, so a table is
    // current only when it is itself the active object.
    if (!engine_ || GetEditContext()) return nullptr;
    return dynamic_cast<cTableElement*>(engine_->ActiveObject());
}

cSelectionAttributes& PPageView::SelectionAttributes() {
    // The object is made at first use and owned by the view. Later calls update and return the
    // same one, so a reference kept from an earlier call sees the new values.
    if (!selectionAttributes_) selectionAttributes_ = std::make_unique<cSelectionAttributes>(this);
    selectionAttributes_->Update();
    return *selectionAttributes_;
}
