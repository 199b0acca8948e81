// Dialogs built from templates (resources/dialogs): a window whose items
// are found by control id. The program's dialog classes listen to it; the
// window tells them only of what the user did (clicks, list choices, typing,
// focus leaving, spins), never of what the program set. Modal runs go
// through one hook so that tests and scripts drive dialogs without a modal
// loop of the window system.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "resources/dialogs/dialog_template.h"

namespace platform {

class DeviceContext;
class MemorySurface;

// Notice codes, as the dialogs' code knows them.
inline constexpr int kNoticeClicked = 0;
inline constexpr int kNoticeSelectionEnded = 9;
inline constexpr int kNoticeFocusLost = 0x200;
inline constexpr int kNoticeTextChanged = 0x300;
inline constexpr int kNoticeSpinMoved = 1124;
inline constexpr int kNoticeColorChosen = 25694;
// The user picked another tab of a tab item.
inline constexpr int kNoticeTabChanged = -551;

// Modal results.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

class Dialog;
class GridWindow;

class DialogListener {
public:
    virtual ~DialogListener() = default;
    // The window exists and its items are built; before it is shown.
    virtual void OnDialogInit(Dialog& dialog) = 0;
    // A user action on an item. OK (1) and Cancel (2) clicks come as
    // notices too; Enter presses the default button, Escape the Cancel
    // button (when the dialog has one).
    virtual void OnDialogNotice(Dialog& dialog, std::int32_t id, int notice) = 0;
    virtual void OnDialogHelp(Dialog& dialog) = 0;
    // Enter, Escape and Ctrl+Z pressed in the dialog or one of its items,
    // before the dialog's own handling (not while a list is open); true
    // takes the key.
    enum class Key { Enter, Escape, Undo };
    virtual bool OnDialogKey(Dialog& dialog, Key key) {
        static_cast<void>(dialog);
        static_cast<void>(key);
        return false;
    }
};

class Dialog {
public:
    Dialog(const DialogTemplate& source, DialogListener& listener);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const DialogTemplate& Template() const { return template_; }
    // A caption in place of the template's (empty: the template's).
    void SetTitle(const std::string& title);
    std::string Title() const { return title_.empty() ? std::string(template_.caption) : title_; }

    // Builds the window (hidden) and calls OnDialogInit; true when it
    // exists afterwards.
    bool Create();
    bool HasWindow() const;
    void Destroy();
    void Show(bool show);
    bool IsShown() const;
    // Builds the window, runs it modally through the hook and destroys it;
    // the result End gave, else kDialogCancel.
    int RunModal();
    bool InModalRun() const { return inModalRun_; }
    // Whether End was called in the current modal run, and with what.
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    // Ends the modal run with the result (the window stays until the run
    // returns).
    void End(int result);

    // Items by id; calls with an id the template lacks do nothing and
    // read as empty.
    bool HasItem(std::int32_t id) const;
    std::vector<std::int32_t> ItemIds() const;  // template order, ids >= 0 only
    DialogItemKind ItemKind(std::int32_t id) const;
    std::string ItemText(std::int32_t id) const;  // Windows-1252
    void SetItemText(std::int32_t id, const std::string& text);
    // The most characters a one-line edit takes from the user.
    void SetItemLimit(std::int32_t id, int characters);
    bool ItemChecked(std::int32_t id) const;
    void SetItemChecked(std::int32_t id, bool checked);
    // Entries from 0; -1 when none is selected.
    int ComboSelection(std::int32_t id) const;
    void SetComboSelection(std::int32_t id, int index);
    int ComboCount(std::int32_t id) const;
    std::string ComboEntry(std::int32_t id, int index) const;
    // Entries the program adds: a sorted combo (kDialogItemSorted) puts
    // each in order, ASCII case ignored; others append it. The selection
    // stays on the entry it was on.
    void ClearComboEntries(std::int32_t id);
    void AddComboEntry(std::int32_t id, const std::string& text);
    // A custom item draws through the painter (device pixels of the item's
    // inside, top-left at 0, 0) each time it is painted; its text is a
    // description of what it shows, for tools that read the dialog.
    using ItemPainter = std::function<void(DeviceContext& context, int width, int height)>;
    void SetItemPainter(std::int32_t id, ItemPainter painter);
    void InvalidateItem(std::int32_t id);
    // The primary button on a custom item: the press, the moves while it
    // is down and the release, in the coordinates of the item's inside. A
    // double click comes as itself in place of its second press, so that
    // an item may ignore it.
    enum class ItemMouse { Down, Moved, Up, DoubleClick };
    using ItemMouseHandler = std::function<void(ItemMouse what, int x, int y)>;
    void SetItemMouseHandler(std::int32_t id, ItemMouseHandler handler);
    // A custom item's inside in pixels; (0, 0) without the item. A new
    // size keeps its place.
    void CustomItemSize(std::int32_t id, int& width, int& height) const;
    void ResizeCustomItem(std::int32_t id, int width, int height);
    // The inside of a custom item drawn into a new memory surface, as the
    // window paints it; null without the item.
    std::unique_ptr<MemorySurface> RenderItem(std::int32_t id);
    void ShowItem(std::int32_t id, bool show);
    bool ItemShown(std::int32_t id) const;
    void EnableItem(std::int32_t id, bool enable);
    bool ItemEnabled(std::int32_t id) const;
    // Focus with the caret after the text and nothing selected.
    void FocusItem(std::int32_t id);
    bool ItemHasFocus(std::int32_t id) const;
    // An edit that shows masked characters (a password).
    bool ItemIsMasked(std::int32_t id) const;
    // Set by typing and by the spin; cleared by SetItemText.
    bool ItemModified(std::int32_t id) const;
    void SetItemModified(std::int32_t id, bool modified);
    void SetSpinRange(std::int32_t id, int minimum, int maximum);
    void SpinRange(std::int32_t id, int& minimum, int& maximum) const;
    // The edit a spin writes to; -1 for none.
    std::int32_t SpinBuddy(std::int32_t id) const;
    // A colour button's 32-bit colour value (0x02575757 for the default).
    std::uint32_t ItemColor(std::int32_t id) const;
    void SetItemColor(std::int32_t id, std::uint32_t value);
    // An item's place on the screen (left, top, right, bottom); false for a
    // missing item or a dialog without its window.
    bool ItemScreenRect(std::int32_t id, int& left, int& top, int& right, int& bottom) const;
    // A progress bar's position, 0 to 100.
    int ItemProgress(std::int32_t id) const;
    void SetItemProgress(std::int32_t id, int position);
    // The item's rectangle in the window's coordinates (pixels); empty
    // without the item or the window.
    WindowRect ItemRect(std::int32_t id) const;
    // The key/value grid made in place of the item; null for none.
    GridWindow* ItemGrid(std::int32_t id) const;

    // Tab items: titles (they replace the template's entries), the selected
    // tab from 0 (-1 for none) and the inside of the frame below the titles
    // in the window's coordinates. Setting the selection tells no one.
    void SetTabTitles(std::int32_t id, const std::vector<std::string>& titles);
    int TabSelection(std::int32_t id) const;
    void SetTabSelection(std::int32_t id, int index);
    int TabCount(std::int32_t id) const;
    std::string TabTitle(std::int32_t id, int index) const;
    WindowRect TabDisplayRect(std::int32_t id) const;
    // Builds the child's window inside this window at the rectangle's
    // top-left corner, above the items, hidden; false without a window.
    bool PlaceChild(Dialog& child, const WindowRect& where);

    // The window's size in pixels (0, 0 without one); a new height keeps
    // the width and the place.
    void WindowSize(int& width, int& height) const;
    void SetWindowHeight(int height);

    // What a user does, for scripts and tests; each gives the notices the
    // real act gives. False for an item that is missing, hidden or disabled.
    bool UserType(std::int32_t id, const std::string& text);
    bool UserClick(std::int32_t id);
    bool UserChooseCombo(std::int32_t id, int index);
    bool UserSpin(std::int32_t id, bool up);
    bool UserChooseColor(std::int32_t id, std::uint32_t value);
    bool UserSelectTab(std::int32_t id, int index);
    // The primary button on a custom item at a point of its inside.
    bool UserMouse(std::int32_t id, ItemMouse what, int x, int y);
    // A key to the focused item or the dialog: "Return", "Escape", "Tab",
    // "F1", "Ctrl+Z".
    bool UserKey(const std::string& key);
    // Whether the keyboard focus is on the dialog or one of its controls.
    bool ContainsFocus() const;

    // Renders the window as it would show (building it hidden when needed).
    bool RenderPng(const std::string& path);

    struct Impl;
    Impl& Internals() { return *impl_; }

private:
    const DialogTemplate& template_;
    DialogListener& listener_;
    std::unique_ptr<Impl> impl_;
    int result_ = kDialogCancel;
    bool inModalRun_ = false;
    bool ended_ = false;
    std::string title_;
};

// Answers modal runs instead of the window system's loop. The hook gets
// the built dialog and acts on it (its acts end the run through End); when
// it returns without an end the run gives kDialogCancel.
class ModalRunHook {
public:
    virtual ~ModalRunHook() = default;
    virtual void RunModal(Dialog& dialog) = 0;
};
// Not owned; null goes back to the window system's modal loop.
void InstallModalRunHook(ModalRunHook* hook);
ModalRunHook* CurrentModalRunHook();

// The help topic of a context. There are no help files: nothing is shown;
// the observer (scripts, tests) learns of the request.
void ShowHelp(std::uint32_t context);
void SetHelpObserver(std::function<void(std::uint32_t)> observer);

// Dialog units in pixels of the dialog font (Liberation Sans 8 pt).
void DialogUnitScale(int& baseX, int& height);

}  // namespace platform
