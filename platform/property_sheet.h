// A tabbed dialog of pages: tab titles over a stack of pages, OK and Cancel
// below, no Apply. Each page is a template dialog (dialog.h) whose window is
// built inside its tab when the listener places it, usually the first time
// the page is shown. The sheet tells its listener when the user moves to
// another page and when OK is pressed; it keeps no values of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Dialog;
class PropertySheet;

class PropertySheetListener {
public:
    virtual ~PropertySheetListener() = default;
    // The user (or the first showing, with from -1) moves to page `to`;
    // called before it shows.
    virtual void OnSheetPageChange(PropertySheet& sheet, int from, int to) = 0;
    // OK pressed; true ends the run with kDialogOk.
    virtual bool OnSheetOk(PropertySheet& sheet) = 0;
};

class PropertySheet {
public:
    PropertySheet(std::string caption, std::vector<std::string> titles, PropertySheetListener& listener);
    ~PropertySheet();
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    const std::string& Caption() const { return caption_; }
    int PageCount() const { return static_cast<int>(titles_.size()); }
    // Empty for an index out of range.
    std::string PageTitle(int index) const;

    // Builds the window, hidden, and shows the first page (the listener
    // hears of it); true when it exists afterwards.
    bool Create();
    bool HasWindow() const;
    void Destroy();
    // Builds the dialog's window inside the page's tab; false for an index
    // out of range or without the sheet's window.
    bool PlacePage(int index, Dialog& dialog);
    int CurrentPage() const;
    // The dialog placed in the page, null before it was.
    Dialog* PageDialog(int index) const;
    // The template ids of the pages, in order, for those who name pages by
    // id before they are built (0 where none was given).
    void SetPageIds(std::vector<std::uint32_t> ids) { pageIds_ = std::move(ids); }
    std::uint32_t PageId(int index) const;

    // What a user does, for scripts and tests; each acts as the real one.
    bool UserSelectPage(int index);
    void UserOk();
    void UserCancel();

    // Runs modally through the sheet hook when one is installed, else the
    // window system's loop; kDialogOk or kDialogCancel. The window stays
    // until Destroy, so that the owner can take the pages' values first.
    int RunModal();
    bool InModalRun() const { return inModalRun_; }
    // Whether End was called in the current run, and with what.
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    void End(int result);

    bool RenderPng(const std::string& path);

    struct Impl;

private:
    std::string caption_;
    std::vector<std::string> titles_;
    PropertySheetListener& listener_;
    std::unique_ptr<Impl> impl_;
    std::vector<std::uint32_t> pageIds_;
    int result_ = 2;
    bool inModalRun_ = false;
    bool ended_ = false;
};

// Answers sheet runs instead of the window system's loop; a run the hook
// leaves without an end gives kDialogCancel.
class SheetRunHook {
public:
    virtual ~SheetRunHook() = default;
    virtual void RunModal(PropertySheet& sheet) = 0;
};
// Not owned; null goes back to the window system's loop.
void InstallSheetRunHook(SheetRunHook* hook);
SheetRunHook* CurrentSheetRunHook();

}  // namespace platform
