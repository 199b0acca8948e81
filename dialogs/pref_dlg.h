// cPrefDlg: the modal "Preferences" sheet. Each page edits one group of the
// preferences store in fields of its own, taken from the store when the
// sheet is built; leaving a page takes the controls into the fields, Revert
// puts the fields back, and OK runs, in page order, the OK of every page
// that was shown, which stores that page's group and writes it to the
// profile. Cancel changes nothing.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/preferences.h"
#include "dialogs/kv_list_ctrl.h"
#include "dialogs/win_dlg.h"
#include "platform/property_sheet.h"

class cPrefPage : public cItemDlg {
public:
    cPrefPage(std::uint32_t templateId, std::string title, cPreferences& prefs);
    ~cPrefPage() override;

    const std::string& Title() const { return title_; }
    // The page was shown at least once in this sheet.
    bool Opened() const { return opened_; }
    void MarkOpened() { opened_ = true; }
    // The page's dialog, its window not built before the page shows.
    platform::Dialog& PageDialog() { return PrepareDialog(); }

    // Controls to fields (out) or fields to controls.
    virtual void Exchange(bool out) = 0;
    // The fields into the store, and the group to the profile.
    virtual void OnPageOK() = 0;
    virtual void UseDefaults() = 0;

    void OnItem(std::uint32_t id, void* data) override;

protected:
    void OnInitDialog() override;
    void OnNotice(std::int32_t id, int notice) override;
    // The page's own buttons.
    virtual void OnPageClick(std::int32_t id) { static_cast<void>(id); }

    cPreferences& prefs_;

private:
    std::string title_;
    bool opened_ = false;
};

class cPrefGeneral : public cPrefPage {
public:
    explicit cPrefGeneral(cPreferences& prefs);
    void Exchange(bool out) override;
    void OnPageOK() override;
    void UseDefaults() override;

    // Check states of 2116, 2119, 2122, 2118.
    int visibleAnchor = 0, padCells = 0, previewJava = 0, onlyPages = 0;
};

class cPrefCodeGen : public cPrefPage {
public:
    explicit cPrefCodeGen(cPreferences& prefs);
    void Exchange(bool out) override;
    void OnPageOK() override;
    void UseDefaults() override;

    int genAppName = 0, genAuthor = 0, genTime = 0;
    std::string extension, author;
    std::int8_t lineSep = 0;  // -1 when no separator is chosen
    int returnCode = 0;       // 0 a paragraph, 1 a line break
};

class cPrefImages : public cPrefPage {
public:
    explicit cPrefImages(cPreferences& prefs);
    void Exchange(bool out) override;
    void OnPageOK() override;
    void UseDefaults() override;
    // The folder the store can hold becomes the page's; a longer one is
    // refused with kParamErr and changes nothing.
    ResultCode ChooseFolder(const std::string& folder);

    int folderChoice = 0;  // 0 beside the page, 1 the image folder
    std::string folder;
    int mapFormat = 0;  // 0 CERN, 1 NCSA

protected:
    void OnPageClick(std::int32_t id) override;

private:
    void EnableBrowse();
};

// The folder mappings on a grid of two-line rows: remote folder on the
// left, local folder on the right.
class cPrefMappings : public cPrefPage, public cKVListOwner {
public:
    explicit cPrefMappings(cPreferences& prefs);
    void Exchange(bool out) override;
    void OnPageOK() override;
    void UseDefaults() override;
    void OnKVNotice(int message, int column, const platform::GridFocusPeer& other) override;

    cKVListCtrl& Grid() { return grid_; }
    // The page's copy of the mappings: (remote folder, local folder).
    cAttrList mappings;

protected:
    void OnPageClick(std::int32_t id) override;

private:
    cKVListCtrl grid_;
};

class cPrefNetwork : public cPrefPage {
public:
    explicit cPrefNetwork(cPreferences& prefs);
    void Exchange(bool out) override;
    void OnPageOK() override;
    void UseDefaults() override;

    std::string host, user, password, folder;
};

class cPrefColor : public cPrefPage {
public:
    explicit cPrefColor(cPreferences& prefs);
    void Exchange(bool out) override;
    void OnPageOK() override;
    void UseDefaults() override;

    std::array<cRgbColor, cPreferences::kSyntaxColorCount> colors;
};

class cPrefDlg : public platform::PropertySheetListener {
public:
    explicit cPrefDlg(cPreferences& prefs);
    ~cPrefDlg() override;

    // The modal run: kDialogOk after the pages' OK, else kDialogCancel.
    int Run();

    platform::PropertySheet& Sheet() { return sheet_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    cPrefPage& Page(int index) { return *pages_[static_cast<std::size_t>(index)]; }

    void OnSheetPageChange(platform::PropertySheet& sheet, int from, int to) override;
    bool OnSheetOk(platform::PropertySheet& sheet) override;

private:
    static std::vector<std::string> Titles(const std::vector<std::unique_ptr<cPrefPage>>& pages);

    std::vector<std::unique_ptr<cPrefPage>> pages_;
    platform::PropertySheet sheet_;
};

// Runs the sheet over the application's store; nothing without one.
void RunPreferencesSheet();
