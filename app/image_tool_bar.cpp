#include "app/image_tool_bar.h"

#include <iterator>

#include "app/application.h"
#include "app/common_window.h"
#include "app/main_frame.h"
#include "platform/bar_controls.h"
#include "platform/windows.h"
#include "platform/window_surface.h"
#include "views/common_view.h"
#include "views/image_view.h"
#include "views/page_view.h"

namespace {

constexpr int kComboWidth = 100;
constexpr int kComboListWidth = 150;

struct ZoomEntry {
    const char* text;
    std::uint32_t command;
};
constexpr ZoomEntry kZoomEntries[] = {{"25%", 50009},  {"50%", 50010},  {"100%", 50011}, {"150%", 50012},
                                      {"200%", 50013}, {"400%", 50014}, {"800%", 50015}};
constexpr int kDefaultZoomEntry = 2;

// The menu's swatches show pure cyan and magenta where hotspots are drawn
// light cyan and pink.
constexpr platform::SwatchItem kMapColors[] = {
    {50022, 0x0000FF}, {50023, 0x00FF00}, {50024, 0xFF0000}, {50025, 0xFFFF00},
    {50026, 0xFF00FF}, {50027, 0x00FFFF}, {50028, 0x000000}, {50029, 0xFFFFFF},
};

cImageToolBar* gImageToolBar = nullptr;

// An image window's view, with which the bar comes on screen. A page's
// selected image is edited through the bar too, but the bar is not pushed
// in front of the page's own bars and fields: the View menu shows it.
bool EditsHotspots(PCommonView* view) { return dynamic_cast<ImageView*>(view) != nullptr; }

}  // namespace

void cMapColorMenu::AppendMapColors() {
    for (const platform::SwatchItem& item : kMapColors) AppendColor(item.command, item.color);
}

std::uint32_t cMapColorMenu::Track(platform::MainWindow* owner, int x, int y) const {
    return platform::PopupSwatches(owner, kColorMenuButton, items_, x, y);
}

PCommonView* ImageToolsTarget() {
    cHtmlApp* app = GetApp();
    cHtmlMainFrame* main = app ? app->MainFrame() : nullptr;
    auto* frame = main ? dynamic_cast<PCommonWindow*>(main->ActiveChild()) : nullptr;
    return frame ? frame->GetActiveView() : nullptr;
}

platform::BarComboBox* GetZoomCombo() { return gImageToolBar ? gImageToolBar->ZoomCombo() : nullptr; }

cImageToolBar::cImageToolBar() = default;

cImageToolBar::~cImageToolBar() {
    if (gImageToolBar == this) gImageToolBar = nullptr;
}

bool cImageToolBar::BuildControls(platform::ControlBar& bar, platform::MainWindow& owner) {
    platform::BarComboBox::Hooks hooks;
    hooks.onChosen = [this](int index) { OnZoomSelected(index); };
    combo_ = platform::BarComboBox::Create(bar, kZoomComboId, kComboWidth, std::move(hooks));
    if (!combo_) return false;
    combo_->SetListWidth(kComboListWidth);
    for (const ZoomEntry& entry : kZoomEntries) combo_->AddEntry(entry.text, entry.command);
    combo_->Select(kDefaultZoomEntry);
    bar_ = &bar;
    owner_ = &owner;
    bar.SetButtonHandler([this](std::uint32_t id) { return OnDropDownButton(id); });
    bar.SetKeepsFocusAway(true);
    gImageToolBar = this;
    return true;
}

bool cImageToolBar::OnDropDownButton(std::uint32_t id) {
    if (id != kOrderMenuButton && id != kColorMenuButton) return false;
    int x = 0, y = 0;
    if (bar_) static_cast<void>(bar_->ButtonCorner(id, x, y));  // without it the menu opens at the corner
    if (id == kOrderMenuButton) {
        static_cast<void>(platform::PopupMenu(owner_, kOrderMenu, 0, x, y));  // the choice runs as a command
        return true;
    }
    cMapColorMenu colors;
    colors.AppendMapColors();
    static_cast<void>(colors.Track(owner_, x, y));  // the choice runs as a command
    return true;
}

void cImageToolBar::OnZoomSelected(int index) {
    if (!combo_ || index < 0) return;
    const std::uint32_t command = combo_->EntryData(index);
    PCommonView* view = ImageToolsTarget();
    if (!view) return;
    if (platform::WindowSurface* surface = view->Surface()) surface->TakeFocus();
    if (cHtmlApp* app = GetApp()) app->PostCommand(command);
}

void cImageToolBar::IdleUpdate() {
    if (!combo_ || !bar_) return;
    PCommonView* view = ImageToolsTarget();
    // The bar comes and goes as hotspot editing starts and ends; in between
    // the View menu's choice stands.
    const bool wanted = EditsHotspots(view);
    if (wanted != shownForEditing_ && owner_) {
        owner_->ShowBar(bar_->Id(), wanted);
        shownForEditing_ = wanted;
    }
    // The list is left alone while the user works in it.
    if (combo_->HasFocus()) return;
    bool enabled = false;
    int selection = -1;
    if (view) {
        for (const ZoomEntry& entry : kZoomEntries) {
            bool usesCheck = false;
            std::uint16_t mark = 0;
            unsigned char text[256] = {0};
            static_cast<void>(view->GetCommandState(entry.command, enabled, usesCheck, mark, text));  // no text shown
            if (usesCheck && mark != 0) {
                selection = static_cast<int>(&entry - kZoomEntries);
                break;
            }
        }
    }
    if (selection >= 0 && selection != combo_->Selected()) combo_->Select(selection);
    combo_->SetEnabled(enabled);
}
