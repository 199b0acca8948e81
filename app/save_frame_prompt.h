// The two questions asked before a changed frame of a frame set is saved:
// cSaveFrameDlg whether to save it (template 551), and cSaveFramedialog,
// the save dialog that names a frame without a file (its panel 349 under
// the file controls). Each shows the frame set's miniature with that frame
// ringed, in the program's shared miniature (dialogs/frame_picker.h).
#pragma once
#include <cstdint>
#include <string>

#include "dialogs/frame_picker.h"
#include "dialogs/win_dlg.h"
#include "platform/file_chooser.h"

class PPageView;

class cSaveFrameDlg final : public cItemDlg {
public:
    explicit cSaveFrameDlg(PPageView* view);
    ~cSaveFrameDlg() override;
    // 1 save, 3 do not save, 2 cancel (also when the window is closed).
    int Ask();

    void OnItem(std::uint32_t, void*) override {}

protected:
    void OnInitDialog() override;
    void OnNotice(std::int32_t id, int notice) override;

private:
    PPageView* view_;
    CMyStatic static_;
};

class cSaveFramedialog final : public platform::DialogListener, public platform::FileDialogPanel {
public:
    cSaveFramedialog(PPageView* view, int titleId);
    ~cSaveFramedialog() override;
    // 1 with the chosen path, 0 when cancelled, negative for a name that
    // cannot be had.
    int DoModal();
    const std::string& ChosenPath() const { return request_.fileName; }
    // The name first offered.
    const std::string& ProposedName() const { return request_.initialName; }

    platform::Dialog& PanelDialog() override { return panel_; }
    void OnSelectionChange(const std::string&) override {}
    void OnFileOk() override {}

    void OnDialogInit(platform::Dialog& dialog) override;
    void OnDialogNotice(platform::Dialog&, std::int32_t, int) override {}
    void OnDialogHelp(platform::Dialog&) override {}

private:
    PPageView* view_;
    platform::FileDialogRequest request_;
    platform::Dialog panel_;
    CMyStatic static_;
};

// The name a frame's file is first offered under: the frame's name, each
// "/" (which would name a folder) made "_", with the extension (".html").
std::string ProposedFrameFileName(const unsigned char* frameName, const std::string& extension);
