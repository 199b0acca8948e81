/*
 * Runs the paragraph-style list and two popup commands of the format bar. Create fills the list
 * with one entry per style command, and IdleUpdate keeps the selection in step with the page by
 * asking its view which command is checked. Choices travel back as posted commands: the list posts
 * when it loses the focus, the colour popup when a colour was picked. gFormatBar remembers the bar
 * whose Create last succeeded, for GetStyleList.
 */
#include "app/format_bar.h"

#include "app/application.h"
#include "app/color_popup.h"
#include "app/command_handler.h"
#include "app/common_window.h"
#include "app/main_frame.h"
#include "app/text_frame.h"
#include "platform/bar_controls.h"
#include "platform/popup_menu.h"
#include "platform/string_table.h"
#include "platform/window_surface.h"
#include "views/common_view.h"
#include "views/text_view.h"

namespace {

constexpr int kListWidth = 150;
constexpr int kStyleListTip = 25909;

// A string-table id for the entry's text, and the command that is both posted for it and asked for
// its check mark. The position in kStyles is the index in the list.
struct StyleEntry {
    int text;
    std::uint32_t command;
};

constexpr StyleEntry kStyles[] = {
    {5007, 25846}, {5014, 25847}, {5015, 25849}, {5008, 25850}, {5009, 25851}, {5010, 25852}, {5011, 25853},
    {5012, 25854}, {5013, 25855}, {5016, 25865}, {5017, 25857}, {5018, 25858}, {5019, 25859}};
// Counted from 0, this is the row {5016, 25865}; it must change when rows are put in before that
// one.
constexpr int kNumberedListEntry = 9;
// The numbering styles the list shows as its one numbered list.
constexpr std::uint32_t kOtherNumberings[] = {25866, 25867, 25868, 25869};

cFormatToolBar* gFormatBar = nullptr;

bool Checked(cCommandHandler& view, std::uint32_t id, bool& enabled) {
    bool usesCheck = false;
    std::uint16_t mark = 0;
    unsigned char text[256] = {0};
    static_cast<void>(view.GetCommandState(id, enabled, usesCheck, mark, text));  // the text index is not shown here
    return usesCheck && mark != 0;
}

}  // namespace

// The search stops at the first check mark, so `enabled` belongs to the command that matched. With
// only 25867 checked, the 13 styles fail, the second of the other numberings matches and the
// result is 9.
int StyleListEntry(cCommandHandler& view, bool& enabled) {
    enabled = false;
    int entry = 0;
    bool found = false;
    for (int i = 0; i < static_cast<int>(std::size(kStyles)); ++i)
        if (Checked(view, kStyles[i].command, enabled)) {
            entry = i;
            found = true;
            break;
        }
    if (!found)
        for (std::uint32_t id : kOtherNumberings)
            if (Checked(view, id, enabled)) {
                entry = kNumberedListEntry;
                break;
            }
    return entry;
}

cFormatToolBar::cFormatToolBar() = default;
cFormatToolBar::~cFormatToolBar() {
    // A bar that a later Create has replaced leaves the newer pointer alone.
    if (gFormatBar == this) gFormatBar = nullptr;
}

bool cFormatToolBar::Create(platform::ControlBar& bar, platform::MainWindow& main) {
    bar_ = &bar;
    main_ = &main;
    platform::BarComboBox::Hooks hooks;
    // The style applies once, when the user leaves the list: moving through
    // the entries with the arrow keys changes nothing yet.
    hooks.onFocusOut = [this] {
        // list_ is read when the hook runs, not when it is made: it is assigned only after the
        // hooks have been handed over.
        const int at = list_->Selected();
        if (at < 0) return;
        if (cHtmlApp* app = GetApp()) app->PostCommand(list_->EntryData(at));
    };
    // A closed drop-down gives the keyboard back to the page, which leaves
    // the list and so applies what was chosen.
    hooks.onClosed = [] {
        cHtmlApp* app = GetApp();
        cHtmlMainFrame* frame = app ? app->MainFrame() : nullptr;
        auto* child = frame ? dynamic_cast<PCommonWindow*>(frame->ActiveChild()) : nullptr;
        PCommonView* view = child ? child->GetActiveView() : nullptr;
        if (platform::WindowSurface* surface = view ? view->Surface() : nullptr) surface->TakeFocus();
    };
    list_ = platform::BarComboBox::Create(bar, kStyleListId, kListWidth, std::move(hooks));
    // bar_ and main_ are set even so, and the two popup commands work without the list.
    if (!list_) return false;
    // The string is "prompt\ntip", as a button's is.
    std::string tip;
    platform::LookupString(kStyleListTip, tip);
    // Without a newline, find gives npos and adding 1 wraps to 0, so the whole string becomes the
    // tip. "Style\nPick a style" gives "Pick a style".
    list_->SetToolTip(tip.substr(tip.find('\n') + 1));
    for (const StyleEntry& style : kStyles) {
        std::string text;
        platform::LookupString(style.text, text);
        list_->AddEntry(text, style.command);
    }
    list_->Select(0);
    gFormatBar = this;
    return true;
}

void cFormatToolBar::IdleUpdate() {
    // A list in use is left alone; following the page now would overwrite a choice that has not
    // been posted yet.
    if (!list_ || list_->HasFocus()) return;
    cHtmlApp* app = GetApp();
    cHtmlMainFrame* main = app ? app->MainFrame() : nullptr;
    auto* frame = main ? dynamic_cast<cTextFrame*>(main->ActiveChild()) : nullptr;
    auto* view = frame ? dynamic_cast<cTextView*>(frame->GetActiveView()) : nullptr;
    bool enabled = false;
    const int entry = view ? StyleListEntry(*view, enabled) : 0;
    // Runs again and again while idle, so the list is touched only when the entry differs.
    if (list_->Selected() != entry) list_->Select(entry);
    list_->SetEnabled(enabled);
}

void cFormatToolBar::OnTextColor() {
    cColorPickerPopup& popup = TextColorPopup();
    cHtmlApp* app = GetApp();
    auto* child = main_ ? dynamic_cast<PCommonWindow*>(main_->ActiveChild()) : nullptr;
    auto* view = child ? dynamic_cast<cCommandHandler*>(child->GetActiveView()) : nullptr;
    if (view) {
        // The flag is on for this one query alone, so that the selection's colour reaches the
        // popup here and not on other state queries.
        popup.SetTakesSelection(true);
        bool enabled = false, usesCheck = false;
        std::uint16_t mark = 0;
        unsigned char text[256] = {0};
        static_cast<void>(view->GetCommandState(kFormatTextColorCommand, enabled, usesCheck, mark, text));  // asked for the colour it loads
        popup.SetTakesSelection(false);
    } else {
        static_cast<void>(popup.SetColor(kUnsetColorRef, false));  // already the default: nothing to change
    }
    platform::WindowRect button{};
    if (bar_) static_cast<void>(bar_->ButtonScreenRect(kFormatTextColorCommand, button));  // a hidden bar opens at the corner
    const platform::Rect anchor{button.left, button.top, button.right, button.bottom};
    // An answer other than 1 posts nothing, and the page keeps its colour.
    if (popup.Show(anchor) == 1 && app) app->PostCommand(kFormatTextColorCommand);
}

void cFormatToolBar::OnObjectAlignment() {
    if (!main_) return;
    platform::WindowRect button{};
    if (bar_) static_cast<void>(bar_->ButtonScreenRect(kObjectAlignmentCommand, button));  // a hidden bar opens at the corner
    // The menu starts on the button's last pixel row: a bottom of 40 puts it at 39.
    static_cast<void>(platform::PopupMenu(main_, kObjectAlignmentMenu, 0, button.left, button.bottom - 1));  // the choice has run
}

platform::BarComboBox* GetStyleList() { return gFormatBar ? gFormatBar->StyleList() : nullptr; }
