/*
 * Edits the table around the caret through a two-page pane, and inserts new tables through a
 * separate dialog built on the same class. Control notices arrive through the page objects or
 * OnNotice and meet in OnItem, which decides whether to apply, switch pages or insert. Loading
 * copies the table's state into the shown page; applying reads the fields back into a
 * cTableChangeRecord, which is posted to the view for an existing table and applied directly to a
 * new one. Load and DoApply set table_, engine_ and active_, on which the page code relies. Cell
 * changes are tracked by touched_ and by the fields' modified flags, so that a record names just
 * the settings the user changed.
 */
#include "dialogs/table_settings_dlg.h"

#include <algorithm>
#include <new>

#include "dialogs/properties_manager.h"
#include "elements/flow_host.h"
#include "elements/table_changes.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "platform/tool_frame.h"
#include "platform/window_surface.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/error_report.h"
#include "toolbox/memory.h"
#include "views/page_view.h"

namespace {

constexpr std::uint32_t kTabTitleStrings = 20024;  // "Table", then "Cells"

// Combo entries, from 1.
constexpr std::int32_t kUnitAuto = 1;
constexpr std::int32_t kUnitPixels = 2;
constexpr std::int32_t kUnitPercent = 3;
constexpr std::int32_t kCaptionNone = 1;
constexpr std::int32_t kCaptionAbove = 2;
constexpr std::int32_t kCaptionBelow = 3;

// Start value of the mask of shared fields: CollectCommonCellValues clears a bit for each field in
// which two cells differ.
constexpr std::uint32_t kAllCellFields = 0x1FF;

// Falls back to an empty template for an unknown id, so the page constructor can always bind a
// reference. The fallback is static because that reference outlives the call.
const DialogTemplate& TemplateOf(std::uint32_t id) {
    static constexpr DialogTemplate kNone{0, "", 100, 50, 0, {}};
    const DialogTemplate* found = FindDialogTemplate(id);
    return found ? *found : kNone;
}

// A size spec shown as (value, automatic, percent), 0 for automatic.
struct cDimension {
    std::int32_t value = 0;
    bool automatic = true;
    bool percent = false;
    // Compares all three members, so two automatic sizes are equal only if their value and percent
    // flag match too. TableWidthOf and TableHeightOf therefore return the plain default for every
    // automatic size.
    bool operator==(const cDimension&) const = default;
};

cDimension TableWidthOf(const cTableElement& table) {
    bool percent = false;
    const std::int32_t width = table.Width(&percent);
    // A width of 0 or less means automatic; the percent flag that came with it is dropped.
    return width > 0 ? cDimension{width, false, percent} : cDimension{};
}

cDimension TableHeightOf(const cTableElement& table) {
    bool percent = false;
    const std::int32_t height = table.Height(&percent);
    return height > 0 ? cDimension{height, false, percent} : cDimension{};
}

// Whether a record asks for a table too large to build (one that is no
// larger than the table already is stays allowed).
bool TooManyCells(const cTableChangeRecord& record, const cTableElement* table) {
    // Rows and columns below 1 count as 1. The product is taken in 64 bits, since 100000 by 100000
    // would overflow 32.
    const std::int64_t cells = static_cast<std::int64_t>(std::max(1, record.rows)) * std::max(1, record.columns);
    // With no table the current count is 0, so kMaxTableCells alone decides.
    return cells > kMaxTableCells && cells > (table ? table->CellCount() : 0);
}

// The cell (or caption) whose engine the view edits in, -1 for none: the
// engine being edited is the truth, whatever the table's own marks say.
std::int32_t ActiveCellOf(const PPageView& view, const cTableElement& table) {
    cFlowEngine* context = view.GetEditContext();
    return context ? table.CellIndexOfEngine(context) : -1;
}

// Returns null both when AllocationAllowed refuses and when the allocation itself fails, so
// callers test the pointer and need not catch a failed allocation of T.
template <class T, class... Args>
T* Allocate(Args&&... args) {
    return AllocationAllowed() ? new (std::nothrow) T(std::forward<Args>(args)...) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- pages

cTablePanePage::cTablePanePage(std::uint32_t templateId, CTableSettingsDialog& pane, std::int32_t firstId,
                               std::int32_t lastId)
    : pane_(pane), firstId_(firstId), lastId_(lastId), dialog_(TemplateOf(templateId), *this) {}

void cTablePanePage::OnDialogInit(platform::Dialog& dialog) {
    // Walks the spin ids as one consecutive run and skips those the page lacks. firstId_ tells the
    // Table page from the Cells page where the lower bound is chosen.
    for (std::int32_t spin = kFirstSpinItem; spin <= kFifthSpinItem; ++spin) {
        if (!dialog.HasItem(spin)) continue;
        // Rows and columns need one at least; everything else may be 0.
        const bool atLeastOne = firstId_ == kTableColorItem && (spin == kFirstSpinItem || spin == kSecondSpinItem);
        dialog.SetSpinRange(spin, atLeastOne ? 1 : 0, 32767);
    }
}

// Turns control notices into calls on the pane. Spins come before the range test because it is the
// buddy field's id, not the spin's own, that is passed on.
void cTablePanePage::OnDialogNotice(platform::Dialog& dialog, std::int32_t id, int notice) {
    if (notice == platform::kNoticeSpinMoved) {
        // The spin has written its buddy's text by now.
        const std::int32_t buddy = dialog.SpinBuddy(id);
        if (buddy < 0) return;
        // ApplyCellPage reads a span field only when it is flagged as modified, so a value set by
        // the spin has to raise the flag here.
        dialog.SetItemModified(buddy, true);
        pane_.OnItem(static_cast<std::uint32_t>(buddy), this);
        return;
    }
    if (id < firstId_ || id > lastId_) return;
    const DialogItemKind kind = dialog.ItemKind(id);
    // Each kind of control answers to one notice: an edit applies when it loses the focus, not at
    // each keystroke, and a combo applies when its selection has ended. A colour button needs two
    // steps, a click that opens the picker and a later notice with the choice.
    switch (notice) {
    case platform::kNoticeFocusLost:
        if (kind == DialogItemKind::Edit) pane_.OnItem(static_cast<std::uint32_t>(id), this);
        break;
    case platform::kNoticeSelectionEnded:
        if (kind == DialogItemKind::Combo) pane_.OnItem(static_cast<std::uint32_t>(id), this);
        break;
    case platform::kNoticeClicked:
        if (kind == DialogItemKind::Check) pane_.OnItem(static_cast<std::uint32_t>(id), this);
        else if (kind == DialogItemKind::ColorButton) pane_.ClickColor(id);
        break;
    case platform::kNoticeColorChosen:
        pane_.ColorChosen(id);
        break;
    default:
        break;
    }
}

void cTablePanePage::OnDialogHelp(platform::Dialog&) { platform::ShowHelp(kDialogHelpBase + pane_.HelpContext()); }

bool cTablePanePage::OnDialogKey(platform::Dialog&, Key key) { return pane_.TakePageKey(key); }

cTableSettingsPage::cTableSettingsPage(CTableSettingsDialog& pane)
    : cTablePanePage(kTableSettingsPage, pane, kTableColorItem, kTableWidthItem) {}

// The upper bound is inclusive in OnDialogNotice, so the id just after kCellRowSpanItem is
// accepted as well.
cCellSettingsPage::cCellSettingsPage(CTableSettingsDialog& pane)
    : cTablePanePage(kCellSettingsPage, pane, kCellColorItem, kCellRowSpanItem + 1) {}

// ---------------------------------------------------------------- the dialog

CTableSettingsDialog::CTableSettingsDialog(std::uint32_t templateId, platform::ToolFrame* frame)
    : cPropertyPane(templateId, frame, true), shown_(kTablePageEvent) {
    // Only the pane has pages. Elsewhere a null tablePage_ means that the controls sit in the
    // dialog's own window, and cellPage_ is set whenever tablePage_ is.
    if (templateId == kTablePaneDialog) {
        tablePage_ = std::make_unique<cTableSettingsPage>(*this);
        cellPage_ = std::make_unique<cCellSettingsPage>(*this);
    }
}

CTableSettingsDialog::~CTableSettingsDialog() {
    // OnInitDialog reads this back to reopen the pane on the page last shown. The new-table dialog
    // has no pages and must not overwrite it.
    if (!IsNewTableDialog()) PaneSlot(ePaneSlot::kTable).lastPage = shown_;
    // The pages' windows sit in the pane's: they go first.
    tablePage_.reset();
    cellPage_.reset();
}

bool CTableSettingsDialog::IsNewTableDialog() const { return TemplateId() == kNewTableDialog; }

std::uint32_t CTableSettingsDialog::HelpContext() const {
    if (IsNewTableDialog()) return kNewTableDialog;
    return shown_ == kTablePageEvent ? kTableSettingsPage : kCellSettingsPage;
}

// Finds the window that holds a control. Both pages are searched, hidden or not, before the pane's
// own window, so callers can use an item id without knowing where the control lives.
platform::Dialog* CTableSettingsDialog::GetItem(std::uint32_t id) {
    if (tablePage_) {
        const auto item = static_cast<std::int32_t>(id);
        for (platform::Dialog* page : {&tablePage_->Window(), &cellPage_->Window()})
            if (page->HasWindow() && page->HasItem(item)) return page;
    }
    return cPropertyPane::GetItem(id);
}

// Creates the button wrapper on first use, because its control may not exist earlier. When no
// window holds the control nothing is stored, and the next call tries again. Any id other than
// kCellColorItem selects the table's button.
cColorPickerButton* CTableSettingsDialog::ColorButton(std::int32_t id) {
    std::optional<cColorPickerButton>& button = id == kCellColorItem ? cellColor_ : tableColor_;
    if (!button) {
        platform::Dialog* holder = GetItem(static_cast<std::uint32_t>(id));
        if (!holder) return nullptr;
        button.emplace(holder, id);
    }
    return &*button;
}

// With specific false the button is given kUnsetColorRef and the color argument is ignored.
void CTableSettingsDialog::SetColor(std::int32_t id, const cRgbColor& color, bool specific) {
    if (cColorPickerButton* button = ColorButton(id)) {
        ColorRef value = specific ? color.ToColorRef() : kUnsetColorRef;
        DDX_ColorPicker(false, *button, value);
    }
}

// Returns false both for a missing button and for a button with no colour chosen. In either case
// color has been set to kUnsetColor, so it is never left with the caller's old value.
bool CTableSettingsDialog::ReadColor(std::int32_t id, cRgbColor& color) {
    color = kUnsetColor;
    cColorPickerButton* button = ColorButton(id);
    if (!button) return false;
    ColorRef value = kUnsetColorRef;
    DDX_ColorPicker(true, *button, value);
    if (value == kUnsetColorRef) return false;
    color = cRgbColor::FromColorRef(value);
    return true;
}

void CTableSettingsDialog::ClickColor(std::int32_t id) {
    if (cColorPickerButton* button = ColorButton(id))
        static_cast<void>(button->Click());  // a cancelled popup changes nothing
}

void CTableSettingsDialog::ColorChosen(std::int32_t id) {
    // The button shows what was picked; the picker keeps it from now on.
    if (cColorPickerButton* button = ColorButton(id)) {
        platform::Dialog* holder = GetItem(static_cast<std::uint32_t>(id));
        const ColorRef value = holder ? holder->ItemColor(id) : kUnsetColorRef;
        button->SetColor(value, value != kUnsetColorRef);
    }
    // OnItem applies the choice. For kCellColorItem it first sets the colour's bit in touched_,
    // without which ApplyCellPage would leave the colour out of its record.
    OnItem(static_cast<std::uint32_t>(id), nullptr);
}

// A control that cannot be found counts as unmodified, so ApplyCellPage skips it.
bool CTableSettingsDialog::ItemModified(std::uint32_t id) {
    platform::Dialog* holder = GetItem(id);
    return holder && holder->ItemModified(static_cast<std::int32_t>(id));
}

void CTableSettingsDialog::ClearModified(std::uint32_t id) {
    if (platform::Dialog* holder = GetItem(id)) holder->SetItemModified(static_cast<std::int32_t>(id), false);
}

void CTableSettingsDialog::OnInitDialog() {
    platform::Dialog* window = Window();
    if (IsNewTableDialog()) {
        window->SetSpinRange(kFirstSpinItem, 1, 32767);
        window->SetSpinRange(kSecondSpinItem, 1, 32767);
        for (std::int32_t spin : {kThirdSpinItem, kFourthSpinItem, kFifthSpinItem}) window->SetSpinRange(spin, 0, 32767);
        SetComboSelection(kTableCaptionItem, kCaptionNone);
        SetComboSelection(kTableWidthUnitItem, kUnitPercent);
        SetComboSelection(kTableHeightUnitItem, kUnitAuto);
    } else if (tablePage_) {
        // LoadStringP fills a Pascal string: byte 0 holds the length and the text follows without
        // a terminator. 256 bytes fit the longest possible one, 255 characters plus the length.
        unsigned char title[256];
        std::vector<std::string> titles;
        for (int i = 0; i < 2; ++i) {
            LoadStringP(title, static_cast<int>(kTabTitleStrings), i);
            titles.emplace_back(reinterpret_cast<const char*>(title + 1), title[0]);
        }
        window->SetTabTitles(kTablePaneTabsItem, titles);
        const platform::WindowRect area = window->TabDisplayRect(kTablePaneTabsItem);
        static_cast<void>(window->PlaceChild(tablePage_->Window(), area));  // a page without its window shows nothing
        static_cast<void>(window->PlaceChild(cellPage_->Window(), area));
        // Anything but kCellsPageEvent, including a slot that never stored a page, opens the Table
        // page.
        const std::uint32_t last = PaneSlot(ePaneSlot::kTable).lastPage;
        shown_ = last == kCellsPageEvent ? kCellsPageEvent : kTablePageEvent;
        ShowPages();
    }
    // Starting values for both forms, set after PlaceChild because GetItem skips a page until it
    // has a window. The new-table dialog keeps them; in the pane, LoadTablePage overwrites them
    // once there is a table.
    SetItemInt(kTableRowsItem, 3);
    SetItemInt(kTableColumnsItem, 3);
    SetItemInt(kTableBorderItem, 1);
    SetItemInt(kTablePaddingItem, 1);
    SetItemInt(kTableSpacingItem, 2);
    // Together with the percent unit chosen above, this makes a new table 100 percent wide by
    // default.
    SetItemInt(kTableWidthItem, 100);
    SetColor(kTableColorItem, kUnsetColor, false);
}

void CTableSettingsDialog::ShowPages() {
    if (!tablePage_) return;
    const bool table = shown_ == kTablePageEvent;
    tablePage_->Window().Show(table);
    cellPage_->Window().Show(!table);
    if (platform::Dialog* window = Window()) {
        const int tab = table ? 0 : 1;
        // After a click on a tab the selection already matches. It is set here when the page was
        // chosen in another way, such as from the remembered page at start.
        if (window->TabSelection(kTablePaneTabsItem) != tab) window->SetTabSelection(kTablePaneTabsItem, tab);
    }
}

// Prepares the dialog for one insertion. table_ stays null, which makes Apply do nothing while the
// user changes controls; the fields are read once, at OK. engine_ is the engine being edited and
// becomes the first owner of the new table.
void CTableSettingsDialog::RunNewTable(PPageView* view) {
    table_ = nullptr;
    engine_ = view ? view->GetEditContext() : nullptr;
    shown_ = kTablePageEvent;
    SetTarget(view);
    static_cast<void>(Run());  // OK has inserted the table; Cancel leaves the page
}

int CTableSettingsDialog::Run() {
    if (!IsNewTableDialog() && Frame()) Frame()->Show(true);
    return cPropertyPane::Run();
}

void CTableSettingsDialog::Hide() {
    // Read before the base class hides the pane, because the view is still needed for the
    // notification at the end.
    PPageView* former = Target();
    if (!IsNewTableDialog() && Frame()) Frame()->Show(false);
    // With table_ null, Apply returns at once until Load finds a table again.
    table_ = nullptr;
    engine_ = nullptr;
    cPropertyPane::Hide();
    // So that the controller reopens the pane when the caret comes back;
    // a view that is going away is left alone.
    if (former && !targetClosing_) former->SelectionChanged(true);
}

void CTableSettingsDialog::TargetClosing(PPageView* view) {
    // Hide tests this flag. It is raised around the base call so that a Hide reached from there
    // does not send SelectionChanged to the view being closed.
    targetClosing_ = true;
    cPropertyPane::TargetClosing(view);
    targetClosing_ = false;
}

// The new-table dialog bypasses cPropertyPane's version and ends as a plain dialog.
void CTableSettingsDialog::EndOK() {
    if (IsNewTableDialog()) cWinDlg::EndOK();
    else cPropertyPane::EndOK();
}

// In the pane, OK applies the fields and leaves the pane open. In the new-table dialog it goes
// through OnItem, which inserts the table and ends the dialog.
void CTableSettingsDialog::OnOK() {
    if (!IsNewTableDialog()) {
        Apply(false, true);
        return;
    }
    OnItem(kNewTableOkEvent, this);
}

bool CTableSettingsDialog::OnDialogKey(platform::Dialog& dialog, Key key) {
    // The new-table dialog keeps the dialog's own Enter and Escape.
    if (IsNewTableDialog()) return false;
    return cPropertyPane::OnDialogKey(dialog, key);
}

void CTableSettingsDialog::Apply(bool checkFocus, bool refocus) {
    // No table is loaded in the new-table dialog or after Hide, so the control events that reach
    // OnItem change nothing there.
    if (!table_) return;
    cPropertyPane::Apply(checkFocus, refocus);
}

// Returns false when the caret is in no table. The new-table dialog reports success without
// loading anything, which keeps the defaults from OnInitDialog.
bool CTableSettingsDialog::Load() {
    if (IsNewTableDialog()) return true;
    PPageView* view = Target();
    cTableElement* table = view ? view->GetTableContainer() : nullptr;
    if (!table) {
        table_ = nullptr;
        return false;
    }
    table_ = table;
    engine_ = table->GetOwner();
    active_ = ActiveCellOf(*view, *table);
    // Only the shown page is filled; SelectPage loads the other one when the user turns to it.
    if (shown_ == kTablePageEvent) LoadTablePage();
    else LoadCellPage();
    return true;
}

void CTableSettingsDialog::DoApply() {
    // An undo or a deletion may have replaced the table since the load.
    PPageView* view = Target();
    cTableElement* now = view ? view->GetTableContainer() : nullptr;
    if (!now) return;
    // All three cached values change together: an active_ taken from the former table could point
    // at the wrong cell of the new one, or past its end.
    if (now != table_) {
        table_ = now;
        engine_ = now->GetOwner();
        active_ = ActiveCellOf(*view, *now);
    }
    if (shown_ == kTablePageEvent) ApplyTablePage();
    else ApplyCellPage();
}

void CTableSettingsDialog::SelectPage(std::uint32_t page) {
    if (page != kTablePageEvent && page != kCellsPageEvent) return;
    if (page == shown_) return;
    shown_ = page;
    // The new page is loaded before ShowPages reveals it, so it does not appear with the values of
    // an earlier load.
    if (table_) {
        if (page == kTablePageEvent) LoadTablePage();
        else LoadCellPage();
    }
    ShowPages();
}

// The tab control has already moved while shown_ still names the page being left. Going through
// OnItem instead of SelectPage lets that page's pending edits be applied first. Without a window
// the Table page is assumed.
void CTableSettingsDialog::OnTabChanged() {
    platform::Dialog* window = Window();
    const bool table = !window || window->TabSelection(kTablePaneTabsItem) == 0;
    OnItem(table ? kTablePageEvent : kCellsPageEvent, this);
}

void CTableSettingsDialog::OnNotice(std::int32_t id, int notice) {
    if (id == kTablePaneTabsItem && notice == platform::kNoticeTabChanged) {
        OnTabChanged();
        return;
    }
    // The pane's controls sit on its pages and report through cTablePanePage::OnDialogNotice, so
    // only its tabs are handled here.
    if (!IsNewTableDialog()) return;
    // The new-table dialog holds the Table controls itself.
    if (id == kTableColorItem && notice == platform::kNoticeClicked) ClickColor(id);
    else if (id == kTableColorItem && notice == platform::kNoticeColorChosen) ColorChosen(id);
    else if (notice == platform::kNoticeSelectionEnded && id >= kTableColorItem && id <= kTableWidthItem)
        OnItem(static_cast<std::uint32_t>(id), this);
}

// Every control event ends here. Checks, colours and most combos apply at once, unit combos may
// wait for a number, and edits apply when they are left.
void CTableSettingsDialog::OnItem(std::uint32_t id, void*) {
    switch (id) {
    case kNewTableOkEvent:
        InsertNewTable();
        // The dialog ends whether or not a table went in; InsertNewTable has reported any error by
        // then.
        EndOK();
        return;
    case kTablePageEvent:
    case kCellsPageEvent:
        // The page being left is still the shown one.
        Apply(true, true);
        SelectPage(id);
        return;
    case kTableCaptionItem:
    case kTableColorItem:
        Apply(false, true);
        return;
    case kCellHeaderItem:
    case kCellVAlignItem:
    case kCellWrapItem:
    case kCellColorItem:
        // The bit must be set before Apply, because ApplyCellPage writes these settings only when
        // touched. Bits add up until it takes them and resets the mask.
        touched_ |= id == kCellHeaderItem ? kCellMaskHeader
                    : id == kCellVAlignItem ? kCellMaskVAlign
                    : id == kCellWrapItem   ? kCellMaskNoWrap
                                            : kCellMaskColor;
        Apply(false, true);
        return;
    case kTableWidthUnitItem:
    case kTableHeightUnitItem: {
        const std::uint32_t edit = id == kTableWidthUnitItem ? kTableWidthItem : kTableHeightItem;
        OnUnitChanged(edit, id);
        // Auto needs no number and is applied at once. For other units OnUnitChanged can move the
        // focus to the edit, and the change is applied when that edit loses it.
        if (GetComboSelection(id) == kUnitAuto) Apply(false, true);
        return;
    }
    case kCellWidthUnitItem:
    case kCellHeightUnitItem: {
        // A new unit counts as a change even if the number stays the same: going from 50 pixels to
        // 50 percent does not modify the edit's text.
        touched_ |= id == kCellWidthUnitItem ? kCellMaskWidth : kCellMaskHeight;
        const std::uint32_t edit = id == kCellWidthUnitItem ? kCellWidthItem : kCellHeightItem;
        OnUnitChanged(edit, id);
        if (GetComboSelection(id) == kUnitAuto) Apply(false, true);
        return;
    }
    case kTableRowsItem:
    case kTableColumnsItem:
    case kTableBorderItem:
    case kTablePaddingItem:
    case kTableSpacingItem:
    case kTableWidthItem:
    case kTableHeightItem:
    case kCellWidthItem:
    case kCellHeightItem:
    case kCellRowSpanItem:
    case kCellColSpanItem:
        // Reached when an edit loses the focus or its spin moves. Unlike the cases above, these
        // pass false for refocus.
        Apply(true, false);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- dimensions

void CTableSettingsDialog::ShowDimension(std::uint32_t edit, std::uint32_t unit, std::int32_t value, bool automatic,
                                         bool percent) {
    static const unsigned char kEmpty[1] = {0};
    // A size that is not automatic but has the value 0 shows a blank field beside a real unit.
    // LoadCellPage uses that for selected cells whose sizes differ.
    if (automatic) {
        SetItemPString(edit, kEmpty);
        SetComboSelection(unit, kUnitAuto);
        return;
    }
    if (value > 0) SetItemInt(edit, value);
    else SetItemPString(edit, kEmpty);
    SetComboSelection(unit, percent ? kUnitPercent : kUnitPixels);
}

// Sets all three results on every path, so callers may reuse one cDimension for several fields.
void CTableSettingsDialog::ReadDimension(std::uint32_t edit, std::uint32_t unit, std::int32_t& value, bool& automatic,
                                         bool& percent) {
    value = GetItemInt(edit);
    // A number of 0 or less means automatic, whatever unit is shown.
    if (value <= 0) {
        value = 0;
        automatic = true;
        percent = false;
        return;
    }
    automatic = false;
    // Entries count from 1, so 0 is no selection and is treated like Auto. In a table with percent
    // columns, 30 typed as a cell width beside Auto becomes 30 percent, while 150 becomes pixels.
    // In the other fields a number beside Auto is always pixels.
    const std::int32_t shown = GetComboSelection(unit);
    if (shown == kUnitAuto || shown == 0) {
        // A number typed beside "Auto": a cell of a table sized in percent
        // takes it as a percentage.
        percent = edit == static_cast<std::uint32_t>(kCellWidthItem) && value <= 100 && table_ &&
                  table_->PercentColumnCount() > 0;
    } else {
        percent = shown == kUnitPercent;
    }
}

// Converts the number beside a unit combo when its unit changes. own is what the field shows if
// untouched, and size is the current layout measured in the new unit. Auto just blanks the field.
void CTableSettingsDialog::OnUnitChanged(std::uint32_t edit, std::uint32_t unit) {
    static const unsigned char kEmpty[1] = {0};
    const std::int32_t shown = GetComboSelection(unit);
    if (shown == kUnitAuto) {
        SetItemPString(edit, kEmpty);
        return;
    }
    // The new-table dialog has no layout to measure, so the typed number stays as it is.
    if (!table_) return;
    const bool percent = shown == kUnitPercent;
    std::int32_t own = 0, size = 0;
    if (edit == static_cast<std::uint32_t>(kTableWidthItem)) {
        own = TableWidthOf(*table_).value;
        // A drag distance of 0 asks for the percentage that matches the present size.
        size = percent ? table_->WidthPercentAfterDrag(0) : table_->GetOuterWidth();
    } else if (edit == static_cast<std::uint32_t>(kTableHeightItem)) {
        own = TableHeightOf(*table_).value;
        size = percent ? table_->HeightPercentAfterDrag(0) : table_->GetOuterHeight();
    } else {
        // With several cells selected and none active there is no single size to offer, so the
        // user is only taken to the field.
        if (active_ < 0 || active_ >= table_->CellCount()) {
            FocusItem(edit);
            return;
        }
        bool automatic = false, specPercent = false;
        if (edit == static_cast<std::uint32_t>(kCellWidthItem)) {
            own = table_->GetColumnWidthSpec(table_->ColumnOf(active_), &automatic, &specPercent);
            // In pixels the field means the content width, so the inset is taken off on both
            // sides: a column 60 wide with an inset of 3 gives 54.
            size = percent ? table_->ColumnPercentAfterDrag(active_, 0)
                           : table_->Column(table_->ColumnOf(active_)).width - 2 * table_->GetCellInset();
        } else {
            own = table_->GetRowHeightSpec(table_->RowOf(active_), &automatic);
            size = table_->Cell(active_).contentHeight;
        }
        // An automatic size is shown as a blank field, so it has to compare as 0 below.
        if (automatic) own = 0;
    }
    // Only a field still showing the element's own value takes the size;
    // what the user typed stays.
    if (size <= 0 || GetItemInt(edit) != std::max(own, 0)) return;
    // The lock spans both the new text and the focus move, and no return may come between
    // LowerLock and RaiseLock. A cell width in percent keeps its number and only gets the focus.
    LowerLock();
    if (!(edit == static_cast<std::uint32_t>(kCellWidthItem) && percent)) SetItemInt(edit, size);
    FocusItem(edit);
    RaiseLock();
}

// ---------------------------------------------------------------- the Table page

void CTableSettingsDialog::LoadTablePage() {
    if (!table_) return;
    const cDimension width = TableWidthOf(*table_), height = TableHeightOf(*table_);
    ShowDimension(kTableWidthItem, kTableWidthUnitItem, width.value, width.automatic, width.percent);
    ShowDimension(kTableHeightItem, kTableHeightUnitItem, height.value, height.automatic, height.percent);
    SetItemInt(kTableRowsItem, table_->RowCount());
    SetItemInt(kTableColumnsItem, table_->ColumnCount());
    SetItemInt(kTableBorderItem, table_->Border());
    SetItemInt(kTablePaddingItem, table_->Padding());
    SetItemInt(kTableSpacingItem, table_->GetCellSpacing());
    // Every placement other than 0 is shown as below; IsTableUnchanged compares placements in the
    // same two-way manner.
    SetComboSelection(kTableCaptionItem, !table_->Caption()               ? kCaptionNone
                                         : table_->CaptionPlacement() == 0 ? kCaptionAbove
                                                                           : kCaptionBelow);
    cRgbColor color = kUnsetColor;
    const bool has = table_->GetTableColor(&color);
    SetColor(kTableColorItem, color, has);
}

// Reads the Table controls into a new record that the caller owns, or returns null when out of
// memory. It serves the pane and the new-table dialog alike, since GetItem finds the controls in
// either.
cTableChangeRecord* CTableSettingsDialog::BuildTableRecord() {
    auto* record = Allocate<cTableChangeRecord>(kChangeTable, 0u);
    if (!record) return nullptr;
    record->rows = GetItemInt(kTableRowsItem);
    record->columns = GetItemInt(kTableColumnsItem);
    record->border = GetItemInt(kTableBorderItem);
    record->padding = GetItemInt(kTablePaddingItem);
    record->spacing = GetItemInt(kTableSpacingItem);
    cDimension d;
    ReadDimension(kTableWidthItem, kTableWidthUnitItem, d.value, d.automatic, d.percent);
    record->SetWidth(d.automatic, d.value, d.percent);
    ReadDimension(kTableHeightItem, kTableHeightUnitItem, d.value, d.automatic, d.percent);
    record->SetHeight(d.automatic, d.value, d.percent);
    const std::int32_t caption = GetComboSelection(kTableCaptionItem);
    // A combo without a selection gives 0 and so means no caption, like the "none" entry.
    record->captionPresent = caption == kCaptionAbove || caption == kCaptionBelow;
    record->captionPlacement = caption == kCaptionBelow ? 1 : 0;
    cRgbColor color = kUnsetColor;
    record->SetTableColor(ReadColor(kTableColorItem, color) ? color : kUnsetColor);
    return record;
}

// Lets ApplyTablePage drop a record that would change nothing, which is the usual result of
// leaving a field without editing it. Returns false when there is no table to compare with.
bool CTableSettingsDialog::IsTableUnchanged(const cTableChangeRecord& record) const {
    if (!table_) return false;
    if (record.rows != table_->RowCount() || record.columns != table_->ColumnCount() ||
        record.border != table_->Border() || record.padding != table_->Padding() ||
        record.spacing != table_->GetCellSpacing())
        return false;
    const bool caption = table_->Caption() != nullptr;
    if (record.captionPresent != caption) return false;
    // The record holds 0 or 1 while the table's placement is only tested for being 0, so both are
    // reduced to above or below before comparing.
    if (caption && (record.captionPlacement != 0) != (table_->CaptionPlacement() != 0)) return false;
    cRgbColor color = kUnsetColor;
    // Without a colour of its own the table must compare equal to an unset record colour, whatever
    // the call left in the variable.
    if (!table_->GetTableColor(&color)) color = kUnsetColor;
    if (!(record.tableColor == color)) return false;
    cDimension width, height;
    width.value = record.GetWidth(&width.automatic, &width.percent);
    height.value = record.GetHeight(&height.automatic, &height.percent);
    return width == TableWidthOf(*table_) && height == TableHeightOf(*table_);
}

// Ends the caller's hold on the record: it is deleted here if the view is gone and handed to the
// view otherwise. Callers must not use it afterwards.
void CTableSettingsDialog::Post(cTableChangeRecord* record) {
    PPageView* view = Target();
    if (!view) {
        delete record;
        return;
    }
    view->PostTableRecord(table_, record);
}

void CTableSettingsDialog::ApplyTablePage() {
    cTableChangeRecord* record = BuildTableRecord();
    if (!record) return;
    if (IsTableUnchanged(*record)) {
        delete record;
        return;
    }
    if (TooManyCells(*record, table_)) {
        delete record;
        ReportError(kMemFullErr);
        return;
    }
    Post(record);
}

// Builds the table completely before it touches the page, so each failure up to that point leaves
// the document as it was. View and engine come from RunNewTable.
void CTableSettingsDialog::InsertNewTable() {
    PPageView* view = Target();
    cTableChangeRecord* record = BuildTableRecord();
    if (!record) {
        ReportError(kMemFullErr);
        return;
    }
    if (TooManyCells(*record, nullptr)) {
        delete record;
        ReportError(kMemFullErr);
        return;
    }
    bool automatic = false, percent = false;
    static_cast<void>(record->GetWidth(&automatic, &percent));
    if (!automatic && percent) {
        // Columns share the width evenly; the last takes what division left.
        const std::int32_t n = std::max(1, record->columns);
        // With 3 columns the widths are 33, 33 and 34, which add up to 100. Running out of memory
        // here is no error: a partial list is deleted and the table goes in without one.
        if (auto* list = Allocate<cColumnWidthList>()) {
            bool complete = true;
            for (std::int32_t i = 0; i < n && complete; ++i)
                complete = list->Add(i + 1 < n ? 100 / n : 100 - (n - 1) * (100 / n), true) == kNoErr;
            if (complete) record->savedWidths = list;
            else delete list;
        }
    }
    auto* table = Allocate<cTableElement>(engine_);
    // The change is applied directly instead of posted, since the table is not on a page yet.
    ResultCode r = table ? table->ApplyChange(*record) : kMemFullErr;
    delete record;
    // A missing view is turned into an error here so that the shared failure path releases the
    // table. Below this block view and table are both non-null.
    if (r == kNoErr && !view) r = kParamErr;
    if (r != kNoErr) {
        if (table) table->Release();
        ReportError(r);
        return;
    }
    if (platform::WindowSurface* surface = view->Surface()) surface->TakeFocus();
    // The page holds the table from now on; this reference keeps it for the
    // caret's move below.
    table->Retain();
    view->InsertObject(table, PPageView::kInsertTableCommand, nullptr, nullptr);
    cFlowEngine* owner = table->GetOwner();
    // The caret moves only if the table can be found in its owner's runs, which shows that the
    // insertion took place. The owner is asked for again after the insertion instead of relying on
    // engine_.
    if (!view->IsSourceView() && owner && owner->Runs().OffsetOfObject(table) >= 0) {
        view->FocusDraw();
        // The caret goes into the table's first cell.
        ActivateElement(owner, table, true, true);
        table->ActivateCell(table->FindOccupiedCell(0, true), false);
        view->SelectionChanged(false);
        view->ClearLastAction(false);
    }
    table->Release();
}

// ---------------------------------------------------------------- the Cells page

void CTableSettingsDialog::FillCellRecord(std::int32_t index, cTableChangeRecord& record) const {
    // An index out of range leaves the record untouched.
    if (!table_ || index < 0 || index >= table_->CellCount()) return;
    const cTableCell& cell = table_->Cell(index);
    record.SetHeader(cell.header != 0);
    record.SetAlign(cell.align);
    record.SetVAlign(cell.valign);
    record.SetNoWrap(cell.noWrap != 0);
    bool automatic = false, percent = false;
    // Width is a property of the column and height of the row, so cells in one column report the
    // same width; the other fields come from the cell itself.
    const std::int32_t width = table_->GetColumnWidthSpec(table_->ColumnOf(index), &automatic, &percent);
    record.SetCellWidth(automatic, width, percent);
    const std::int32_t height = table_->GetRowHeightSpec(table_->RowOf(index), &automatic);
    record.SetCellHeight(automatic, height);
    record.SetRowSpan(cell.rowSpan);
    record.SetColSpan(cell.colSpan);
    record.SetCellColor(cell.color);
}

// Fills the record from the first occupied cell of the selection and returns the mask of fields on
// which all its occupied cells agree. Fields outside the mask hold the first cell's value and must
// not be shown as common. Returns 0 for an empty or invalid selection.
std::uint32_t CTableSettingsDialog::CollectCommonCellValues(cTableChangeRecord& record) const {
    if (!table_ || table_->ColumnCount() <= 0) return 0;
    const cTableCellSel& sel = table_->CellSelection();
    if (sel.IsEmpty() || sel.first >= table_->CellCount() || sel.last < 0 || sel.last >= table_->CellCount())
        return 0;
    // The selection's two ends are opposite corners in either order. With 4 columns, ends 6 and 9
    // are row 1, column 2 and row 2, column 1, so the rectangle covers cells 5, 6, 9 and 10.
    const std::int32_t r0 = std::min(table_->RowOf(sel.first), table_->RowOf(sel.last));
    const std::int32_t r1 = std::max(table_->RowOf(sel.first), table_->RowOf(sel.last));
    const std::int32_t c0 = std::min(table_->ColumnOf(sel.first), table_->ColumnOf(sel.last));
    const std::int32_t c1 = std::max(table_->ColumnOf(sel.first), table_->ColumnOf(sel.last));
    std::uint32_t shared = kAllCellFields;
    bool first = true;
    for (std::int32_t r = r0; r <= r1 && shared; ++r)
        for (std::int32_t c = c0; c <= c1 && shared; ++c) {
            const std::int32_t index = r * table_->ColumnCount() + c;
            // Positions without an engine are passed over, so they cannot make a field count as
            // different.
            if (!table_->Cell(index).engine) continue;
            if (first) {
                FillCellRecord(index, record);
                first = false;
                continue;
            }
            cTableChangeRecord other(kChangeCell, 0);
            FillCellRecord(index, other);
            if (other.header != record.header) shared &= ~kCellMaskHeader;
            if (other.align != record.align) shared &= ~kCellMaskAlign;
            if (other.valign != record.valign) shared &= ~kCellMaskVAlign;
            if (other.noWrap != record.noWrap) shared &= ~kCellMaskNoWrap;
            // The unit counts too: 50 pixels and 50 percent are different widths.
            if (other.cellWidth != record.cellWidth || other.cellWidthPercent != record.cellWidthPercent)
                shared &= ~kCellMaskWidth;
            if (other.cellHeight != record.cellHeight) shared &= ~kCellMaskHeight;
            if (other.rowSpan != record.rowSpan) shared &= ~kCellMaskRowSpan;
            if (other.colSpan != record.colSpan) shared &= ~kCellMaskColSpan;
            if (!(other.cellColor == record.cellColor)) shared &= ~kCellMaskColor;
        }
    // If no occupied cell was found the record was never filled, so nothing may count as shared.
    return first ? 0 : shared;
}

void CTableSettingsDialog::LoadCellPage() {
    static const unsigned char kEmpty[1] = {0};
    if (!table_) return;
    const bool cell = active_ >= 0 && active_ < table_->CellCount();
    const bool selection = !table_->CellSelection().IsEmpty();
    // Relies on the Cells items having consecutive ids. Enabling them all first undoes what an
    // earlier load disabled; the exceptions are disabled again below.
    for (std::uint32_t id = kCellColorItem; id <= static_cast<std::uint32_t>(kCellRowSpanItem); ++id)
        EnableItem(id, cell || selection);
    if (!cell && !selection) return;
    // What the user typed before this load is gone from the fields.
    for (std::uint32_t id : {kCellWidthItem, kCellHeightItem, kCellColSpanItem, kCellRowSpanItem}) ClearModified(id);
    cTableChangeRecord record(kChangeCell, 0);
    std::uint32_t shared = kAllCellFields;
    // The cell being edited takes precedence over a selection, and ApplyCellPage chooses its
    // target in the same way.
    if (cell) FillCellRecord(active_, record);
    else shared = CollectCommonCellValues(record);
    SetItemCheck(kCellHeaderItem, (shared & kCellMaskHeader) && record.header);
    // The check box says "wrap" while the record stores the opposite. If the cells differ the box
    // is left unchecked, as for the header.
    SetItemCheck(kCellWrapItem, (shared & kCellMaskNoWrap) && !record.noWrap);
    // Alignments -1 to 2 map to entries 1 to 4, so 0 selects entry 2. Differing cells show entry
    // 1; that is not written back unless the user picks an entry, because touched_ stays clear.
    SetComboSelection(kCellVAlignItem, (shared & kCellMaskVAlign) ? std::clamp(record.valign, -1, 2) + 2 : 1);
    if (shared & kCellMaskRowSpan) SetItemInt(kCellRowSpanItem, record.rowSpan);
    else SetItemPString(kCellRowSpanItem, kEmpty);
    if (shared & kCellMaskColSpan) SetItemInt(kCellColSpanItem, record.colSpan);
    else SetItemPString(kCellColSpanItem, kEmpty);
    // Spans can be edited for a single active cell only.
    if (!cell) {
        EnableItem(kCellRowSpanItem, false);
        EnableItem(kCellColSpanItem, false);
    }
    if (!(shared & kCellMaskColor)) SetColor(kCellColorItem, kUnsetColor, true);
    else SetColor(kCellColorItem, record.cellColor, !record.cellColor.IsUnset());
    // The width setting belongs to one column, so a cell that spans several shows Auto and cannot
    // be given a width here. Heights of cells spanning rows are treated likewise below.
    if ((shared & kCellMaskColSpan) && record.colSpan > 1) {
        ShowDimension(kCellWidthItem, kCellWidthUnitItem, 0, true, false);
        EnableItem(kCellWidthItem, false);
        EnableItem(kCellWidthUnitItem, false);
    } else {
        // If two cells are 40 and 60 wide, same is false and the field is blank with the first
        // cell's unit, not Auto.
        const bool same = (shared & kCellMaskWidth) != 0;
        ShowDimension(kCellWidthItem, kCellWidthUnitItem, same ? record.cellWidth : 0, same && record.cellWidth <= 0,
                      record.cellWidthPercent);
    }
    if ((shared & kCellMaskRowSpan) && record.rowSpan > 1) {
        ShowDimension(kCellHeightItem, kCellHeightUnitItem, 0, true, false);
        EnableItem(kCellHeightItem, false);
        EnableItem(kCellHeightUnitItem, false);
    } else {
        const bool same = (shared & kCellMaskHeight) != 0;
        ShowDimension(kCellHeightItem, kCellHeightUnitItem, same ? record.cellHeight : 0,
                      same && record.cellHeight <= 0, false);
    }
}

// Builds a record holding only what the user changed, so that applying to a range does not
// overwrite settings in which its cells differ.
void CTableSettingsDialog::ApplyCellPage() {
    if (!table_) return;
    const bool cell = active_ >= 0 && active_ < table_->CellCount();
    const cTableCellSel& sel = table_->CellSelection();
    if (!cell && sel.IsEmpty()) return;
    auto* record = Allocate<cTableChangeRecord>(kChangeCell, 0u);
    if (!record) return;
    if (cell) record->SetCell(active_);
    else record->SetCellRange(sel.first, sel.last);
    if (touched_ & kCellMaskHeader) record->SetHeader(IsItemChecked(kCellHeaderItem));
    if (touched_ & kCellMaskNoWrap) record->SetNoWrap(!IsItemChecked(kCellWrapItem));
    // Undoes the mapping of LoadCellPage: entry 1 gives -1 and entry 4 gives 2. No selection, 0,
    // is treated as entry 1.
    if (touched_ & kCellMaskVAlign) record->SetVAlign(std::max(GetComboSelection(kCellVAlignItem), 1) - 2);
    if (ItemModified(kCellRowSpanItem)) {
        record->SetRowSpan(GetItemInt(kCellRowSpanItem));
        ClearModified(kCellRowSpanItem);
    }
    if (ItemModified(kCellColSpanItem)) {
        record->SetColSpan(GetItemInt(kCellColSpanItem));
        ClearModified(kCellColSpanItem);
    }
    cDimension d;
    // Either a new number or a new unit is enough, and the two are read together. The modified
    // flag is cleared afterwards so that the next apply does not send the size again.
    if (ItemModified(kCellWidthItem) || (touched_ & kCellMaskWidth)) {
        ReadDimension(kCellWidthItem, kCellWidthUnitItem, d.value, d.automatic, d.percent);
        record->SetCellWidth(d.automatic, d.value, d.percent);
        ClearModified(kCellWidthItem);
    }
    if (ItemModified(kCellHeightItem) || (touched_ & kCellMaskHeight)) {
        ReadDimension(kCellHeightItem, kCellHeightUnitItem, d.value, d.automatic, d.percent);
        record->SetCellHeight(d.automatic, d.value);
        ClearModified(kCellHeightItem);
    }
    if (touched_ & kCellMaskColor) {
        cRgbColor color = kUnsetColor;
        record->SetCellColor(ReadColor(kCellColorItem, color) ? color : kUnsetColor);
    }
    // Cleared once the record has taken the changes. The early returns above leave the bits set,
    // so those changes are still pending at the next apply.
    touched_ = 0;
    // Happens when a field is left without having been edited; there is nothing to post.
    if (record->mask == 0) {
        delete record;
        return;
    }
    Post(record);
}

// ---------------------------------------------------------------- the maker

void InstallTablePaneMaker() {
    cPaneMaker maker;
    maker.make = [](platform::ToolFrame* frame) -> cPropertyPane* {
        // Null when memory is short, which whoever calls the maker has to expect.
        return Allocate<CTableSettingsDialog>(kTablePaneDialog, frame);
    };
    // The same condition that Load checks, so the pane is offered only where it can find a table
    // to show.
    maker.applies = [](PPageView& view) { return view.GetTableContainer() != nullptr; };
    InstallPaneMaker(ePaneSlot::kTable, maker);
}
