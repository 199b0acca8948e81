// The Link dialog (a URL, an anchor of the page, or a file and one of its
// anchors for the selection's link) and AnchorFileDlg, the file dialog that
// lists the named anchors of the file selected in it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/frame_picker.h"
#include "dialogs/win_dlg.h"
#include "platform/dialog.h"
#include "platform/file_chooser.h"
#include "toolbox/result.h"

class cLinkRef;
class PPageView;

// What the Link dialog edits: the link of a selection.
class cLinkOwner {
public:
    virtual ~cLinkOwner() = default;
    // The selection's one link, or null.
    virtual const cLinkRef* GetSelectionLink() = 0;
    // Takes the link (null removes the selection's link).
    virtual void SetSelectionLink(cLinkRef* link) = 0;
};

// A page view's text selection as a link owner.
class cPageLinkOwner final : public cLinkOwner {
public:
    explicit cPageLinkOwner(PPageView& view) : view_(view) {}
    const cLinkRef* GetSelectionLink() override;
    void SetSelectionLink(cLinkRef* link) override;

private:
    PPageView& view_;
};

class cLinkDlg : public cItemDlg {
public:
    explicit cLinkDlg(std::uint32_t templateId);

    // Runs the dialog modally for the owner's selection; the link shown
    // stays the caller's. 1 OK, 2 Cancel.
    int Run(PPageView* view, cLinkOwner* owner, const cLinkRef* link);
    void OnItem(std::uint32_t id, void* data) override;
    // A new link from the controls, which the caller owns: the link shown
    // with its other attributes and its target, given the URL of the
    // field. Null when memory runs out.
    cLinkRef* BuildLink();
    void ApplyLink();

    // Adds count names (each NUL-terminated, one after another), each cut
    // to 255 bytes, to the list; false for a count of 0.
    static bool FillAnchorCombo(const char* names, std::int32_t count, platform::Dialog& dialog,
                                std::int32_t list);
    // The anchors of the file at the length-prefixed path (those of an open
    // page view showing it, else read from the file) added to the list;
    // whether there were any.
    static bool FillAnchorsFromFile(const unsigned char* path, platform::Dialog& dialog, std::int32_t list);

protected:
    void OnInitDialog() override;
    // Browse, an anchor chosen, a target radio clicked: each as its item
    // event (an item the template lacks never notifies).
    void OnNotice(std::int32_t id, int notice) override;
    // The page's path as the URL field's base; null for none.
    const unsigned char* BasePath(unsigned char* spec) const;
    void Browse();
    // The frame picker and the target radios, where the template has them.
    void ShowTarget();
    bool HasTargetGroup();
    // The target the radios or the picked frame give the link.
    ResultCode TakeTarget(cLinkRef& link);

    PPageView* view_ = nullptr;
    cLinkOwner* owner_ = nullptr;
    const cLinkRef* link_ = nullptr;
    // After the window: it goes before the items it draws into.
    CFramePickerPane picker_;
};

// Template 313: the URL and an anchor of the page.
class cLinkUrlDlg final : public cLinkDlg {
public:
    cLinkUrlDlg();
};

// Template 312: the URL, an anchor, and the window or frame the link opens
// in, for a frame of a frame set.
class cFrameLinkDlg final : public cLinkDlg {
public:
    cFrameLinkDlg();
};

// Template 302: a target alone, for Page Properties of a frame-set page.
// Its OK hands the dialog to the owning dialog as item event 302.
class cBaseTargetDlg final : public cLinkDlg {
public:
    cBaseTargetDlg();
    void SetOwningDialog(cWinDlg* owner) { owning_ = owner; }
    void OnOK() override;

private:
    cWinDlg* owning_ = nullptr;
};

// The open-file dialog with the panel "Anchors in file:" under its file
// controls (template 301).
class AnchorFileDlg final : public platform::DialogListener, public platform::FileDialogPanel {
public:
    // The filter in the program's form ("...|*.htm||"); flags those of
    // FileDialogRequest.
    AnchorFileDlg(bool open, const std::string& defaultExtension, const std::string& fileName, unsigned flags,
                  const std::string& filter);
    ~AnchorFileDlg() override;

    // 1 when a file was chosen, 0 when cancelled, negative for a name that
    // cannot be had.
    int DoModal();
    // The chosen file's path, its length, or -1 when the buffer is too
    // small; 0 with an empty string for none.
    std::int32_t GetSelectedPath(char* buffer, std::int32_t size) const;
    // The chosen anchor's bytes (no NUL), their count, 0 for "None" or
    // none, -1 when the buffer is too small.
    std::int32_t GetAnchor(char* buffer, std::int32_t size) const;

    platform::Dialog& PanelDialog() override { return panel_; }
    void OnSelectionChange(const std::string& path) override;
    void OnFileOk() override;

    void OnDialogInit(platform::Dialog&) override {}
    void OnDialogNotice(platform::Dialog&, std::int32_t, int) override {}
    void OnDialogHelp(platform::Dialog&) override {}

private:
    platform::FileDialogRequest request_;
    platform::Dialog panel_;
    std::string selected_;
    std::string anchor_;
};

// The Link dialog of a page view's selection.
void ShowLinkDialog(PPageView* view);
