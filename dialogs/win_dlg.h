// cWinDlg: the dialog base that keeps its template id and reports every
// item event through OnItem; cItemDlg: its typed helpers that read and
// write items by control id. A dialog's values live in its controls, never
// in fields of these classes.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/dialog.h"
#include "toolbox/color.h"

class cLinkRef;

class cWinDlg : public platform::DialogListener {
public:
    explicit cWinDlg(std::uint32_t templateId);
    ~cWinDlg() override;
    cWinDlg(const cWinDlg&) = delete;
    cWinDlg& operator=(const cWinDlg&) = delete;

    std::uint32_t TemplateId() const { return templateId_; }
    // Takes effect at the next window the dialog builds.
    void SetTemplateId(std::uint32_t id) { templateId_ = id; }

    // Item events: a control id, the template id (OK), or a subclass's own
    // event number; data is the object that reports the event.
    virtual void OnItem(std::uint32_t id, void* data) = 0;
    // With a window (a modeless dialog created before) shows it and gives
    // 1; otherwise the modal run's result (1 OK, 2 Cancel).
    virtual int Run();
    virtual void Hide();
    virtual void Hide2();
    virtual void EndOK();
    // The dialog that holds the control, or null when there is none.
    virtual platform::Dialog* GetItem(std::uint32_t id);
    // The data exchange, the modal end with 1, then OnItem (template id)
    // while the window still exists; OnItem runs also when the exchange
    // refused.
    virtual void OnOK();

    // Builds the window of a modeless dialog, hidden.
    bool CreateModeless();
    bool HasWindow() const { return dialog_ && dialog_->HasWindow(); }
    platform::Dialog* Window() { return dialog_.get(); }
    void DestroyWindow();

protected:
    // The dialog object of the current template, its window not yet built
    // when there was none.
    platform::Dialog& PrepareDialog();
    // The window's items exist; the dialog fills them here.
    virtual void OnInitDialog() {}
    // False refuses; the base has nothing to exchange.
    virtual bool DoDataExchange() { return true; }
    virtual void OnCancel();
    // Notices other than the OK and Cancel clicks; final classes map the
    // buttons that need logic to OnItem here.
    virtual void OnNotice(std::int32_t id, int notice);
    virtual std::uint32_t HelpId() const { return templateId_; }

    void OnDialogInit(platform::Dialog& dialog) override;
    void OnDialogNotice(platform::Dialog& dialog, std::int32_t id, int notice) override;
    void OnDialogHelp(platform::Dialog& dialog) override;

private:
    bool MakeDialog();

    std::uint32_t templateId_;
    std::unique_ptr<platform::Dialog> dialog_;
};

class cItemDlg : public cWinDlg {
public:
    explicit cItemDlg(std::uint32_t templateId);
    ~cItemDlg() override;

    // At most 254 characters; longer text is cut.
    void GetItemPString(std::uint32_t id, unsigned char* text);
    void SetItemPString(std::uint32_t id, const unsigned char* text);
    // Null empties the text unless it is empty; otherwise sets it only when
    // it differs.
    void SetItemTextIfChanged(std::uint32_t id, const unsigned char* text);
    // The leading decimal number (blanks and a sign before it allowed), 0
    // without one, held within the 32-bit range.
    std::int32_t GetItemInt(std::uint32_t id);
    void SetItemInt(std::uint32_t id, std::int32_t value);
    bool IsItemChecked(std::uint32_t id);
    void SetItemCheck(std::uint32_t id, bool checked);
    // Entries from 1; 0 when none is selected.
    std::int32_t GetComboSelection(std::uint32_t id);
    void SetComboSelection(std::uint32_t id, std::int32_t entry);
    std::int32_t GetItemTextLength(std::uint32_t id);
    // Exactly length bytes, no terminator; zeros past the text's end.
    void GetItemText(std::uint32_t id, char* buffer, std::int32_t length);
    void SetItemText(std::uint32_t id, const char* text, std::int32_t length);
    void ShowItem(std::uint32_t id, bool show);
    void EnableItem(std::uint32_t id, bool enable);
    void FocusItem(std::uint32_t id);
    // False for the default (no colour).
    void GetItemColor(std::uint32_t id, cRgbColor& color, bool& specific);
    void SetItemColor(std::uint32_t id, const cRgbColor& color, bool specific);
    // The base is the length-prefixed path of the page the link belongs to;
    // null or empty for none.
    void GetItemURL(std::uint32_t id, const unsigned char* base, cLinkRef& link);
    void SetItemURL(std::uint32_t id, const unsigned char* base, const cLinkRef* link);
};
