// The Find/Replace dialog (template 309): it edits the program's find
// settings and hands its Find, Replace and Replace All buttons to the page
// view it was opened for, as that view's commands.
#pragma once
#include <cstdint>

#include "dialogs/win_dlg.h"

class PPageView;

class cFindReplaceDlg : public cItemDlg {
  public:
    explicit cFindReplaceDlg(std::uint32_t templateId);
    void SetView(PPageView* view) { view_ = view; }
    // 26842, 26844, 26845: the settings are saved, the dialog ends with OK
    // and the id goes to the view.
    void OnItem(std::uint32_t id, void* data) override;
    // The two texts (at most 255 bytes each, also when empty) and the three
    // options, from the controls.
    void SaveSettings();

  protected:
    void OnInitDialog() override;

  private:
    PPageView* view_ = nullptr;
};

class cFindReplaceItemsDlg : public cFindReplaceDlg {
  public:
    cFindReplaceItemsDlg();
    void OnOK() override;

  protected:
    void OnNotice(std::int32_t id, int notice) override;
};

// Runs the dialog modally for the view.
void RunFindReplaceDialog(PPageView& view);
