// CTableSettingsDialog: the table settings in two uses. As the modal
// new-table dialog it asks for rows, columns, spacing, size, border,
// caption and colour and inserts the table at the caret. As the floating
// Table Properties pane (a tab control over a Table page and a Cells page)
// it shows the table around the caret of its target view and the cell that
// holds the caret, or the selected cells, and applies each edit as the user
// leaves a field, moves a spin, picks an entry, clicks a check box or picks
// a colour: table edits as "tabl" records, cell edits as "cell" records that
// carry only the fields the user touched, each one undoable step.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "dialogs/color_picker_button.h"
#include "dialogs/property_pane.h"

class cFlowEngine;
class cTableChangeRecord;
class cTableElement;
class CTableSettingsDialog;

// A table of more cells than this (and more than it already has) is refused
// as not enough memory: every cell is an engine of its own.
inline constexpr std::int64_t kMaxTableCells = 100000;

// A page of the pane: a dialog of its own template inside the pane's tab
// area whose user events go to the pane.
class cTablePanePage : public platform::DialogListener {
public:
    cTablePanePage(std::uint32_t templateId, CTableSettingsDialog& pane, std::int32_t firstId,
                   std::int32_t lastId);
    platform::Dialog& Window() { return dialog_; }

    void OnDialogInit(platform::Dialog& dialog) override;
    void OnDialogNotice(platform::Dialog& dialog, std::int32_t id, int notice) override;
    void OnDialogHelp(platform::Dialog& dialog) override;
    bool OnDialogKey(platform::Dialog& dialog, Key key) override;

private:
    CTableSettingsDialog& pane_;
    std::int32_t firstId_, lastId_;
    platform::Dialog dialog_;
};

class cTableSettingsPage final : public cTablePanePage {
public:
    explicit cTableSettingsPage(CTableSettingsDialog& pane);
};

class cCellSettingsPage final : public cTablePanePage {
public:
    explicit cCellSettingsPage(CTableSettingsDialog& pane);
};

class CTableSettingsDialog final : public cPropertyPane {
public:
    // Template 341 makes the new-table dialog, 343 the pane (in its frame).
    CTableSettingsDialog(std::uint32_t templateId, platform::ToolFrame* frame);
    ~CTableSettingsDialog() override;

    // The modal new-table dialog for the view's editing engine.
    void RunNewTable(PPageView* view);
    // Tab 2248 (Table) or 2246 (Cells); reloads it when it is another.
    void SelectPage(std::uint32_t page);

    void Apply(bool checkFocus, bool refocus) override;
    void TargetClosing(PPageView* view) override;
    void OnItem(std::uint32_t id, void* data) override;
    int Run() override;
    void Hide() override;
    void EndOK() override;
    void OnOK() override;
    platform::Dialog* GetItem(std::uint32_t id) override;

    // The pages' side: a colour button clicked, a colour chosen on one.
    void ClickColor(std::int32_t id);
    void ColorChosen(std::int32_t id);
    bool TakePageKey(Key key) { return OnDialogKey(*Window(), key); }
    std::uint32_t HelpContext() const;

    cTableElement* Table() const { return table_; }
    std::int32_t ActiveCell() const { return active_; }
    std::uint32_t ShownPage() const { return shown_; }
    std::uint32_t Touched() const { return touched_; }
    bool IsNewTableDialog() const;

    // Controls and records, public for the tests.
    void ShowDimension(std::uint32_t edit, std::uint32_t unit, std::int32_t value, bool automatic,
                       bool percent);
    void ReadDimension(std::uint32_t edit, std::uint32_t unit, std::int32_t& value, bool& automatic,
                       bool& percent);
    void LoadTablePage();
    void LoadCellPage();
    // Null when memory runs out.
    cTableChangeRecord* BuildTableRecord();
    bool IsTableUnchanged(const cTableChangeRecord& record) const;
    void ApplyTablePage();
    void ApplyCellPage();
    void InsertNewTable();
    void FillCellRecord(std::int32_t cell, cTableChangeRecord& record) const;
    // The fields the selected cells share, as the record's mask bits; the
    // record holds the first cell's values.
    std::uint32_t CollectCommonCellValues(cTableChangeRecord& record) const;
    void OnUnitChanged(std::uint32_t edit, std::uint32_t unit);
    void OnTabChanged();

protected:
    bool Load() override;
    void DoApply() override;
    void OnInitDialog() override;
    void OnNotice(std::int32_t id, int notice) override;
    std::uint32_t HelpId() const override { return HelpContext(); }
    bool OnDialogKey(platform::Dialog& dialog, Key key) override;

private:
    cColorPickerButton* ColorButton(std::int32_t id);
    void SetColor(std::int32_t id, const cRgbColor& color, bool specific);
    // False for the default.
    bool ReadColor(std::int32_t id, cRgbColor& color);
    void ShowPages();
    bool ItemModified(std::uint32_t id);
    void ClearModified(std::uint32_t id);
    void Post(cTableChangeRecord* record);

    cTableElement* table_ = nullptr;
    cFlowEngine* engine_ = nullptr;
    std::int32_t active_ = -1;
    std::uint32_t shown_;
    std::uint32_t touched_ = 0;
    bool targetClosing_ = false;  // the target view is going away
    std::unique_ptr<cTableSettingsPage> tablePage_;
    std::unique_ptr<cCellSettingsPage> cellPage_;
    std::optional<cColorPickerButton> tableColor_;
    std::optional<cColorPickerButton> cellColor_;
};

// Makes the Table Properties pane the controller opens for a caret in a
// table.
void InstallTablePaneMaker();
