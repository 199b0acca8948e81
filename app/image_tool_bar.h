// The Image Tools bar: buttons routed to the active view like any command,
// the zoom list in place of its item 50008, and the two buttons that open
// menus (the front-to-back order, menu 544, and the hotspot colours). The
// bar shows as an image window becomes the active one and hides as none
// is, at the idle pass.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/popup_menu.h"

namespace platform {
class BarComboBox;
class ControlBar;
class MainWindow;
}  // namespace platform

class PCommonView;

inline constexpr std::uint32_t kZoomComboId = 50008;
inline constexpr std::uint32_t kOrderMenuButton = 50016;
inline constexpr std::uint32_t kColorMenuButton = 50021;
inline constexpr std::uint32_t kOrderMenu = 544;

// The hotspot colours as swatches, each carrying its colour value.
class cMapColorMenu {
public:
    void AppendColor(std::uint32_t command, std::uint32_t color) { items_.push_back({command, color}); }
    // The eight colours 50022-50029, red to white.
    void AppendMapColors();
    // Shown at a screen point; the command chosen, or 0.
    std::uint32_t Track(platform::MainWindow* owner, int x, int y) const;
    const std::vector<platform::SwatchItem>& Items() const { return items_; }

private:
    std::vector<platform::SwatchItem> items_;
};

class cImageToolBar {
public:
    cImageToolBar();
    ~cImageToolBar();
    cImageToolBar(const cImageToolBar&) = delete;
    cImageToolBar& operator=(const cImageToolBar&) = delete;

    // The zoom list (100 pixels, its drop-down 150) with "25%" to "800%",
    // "100%" chosen, and the menu buttons' handler.
    bool BuildControls(platform::ControlBar& bar, platform::MainWindow& owner);
    // The list follows the active view's zoom unless the user has it; the
    // bar shows or hides with what the active view edits.
    void IdleUpdate();
    platform::BarComboBox* ZoomCombo() const { return combo_.get(); }

private:
    bool OnDropDownButton(std::uint32_t id);
    void OnZoomSelected(int index);

    platform::ControlBar* bar_ = nullptr;
    platform::MainWindow* owner_ = nullptr;
    std::unique_ptr<platform::BarComboBox> combo_;
    bool shownForEditing_ = false;
};

// The view the bar's commands go to: the active frame's active view.
PCommonView* ImageToolsTarget();
// The main window's zoom list; null without one.
platform::BarComboBox* GetZoomCombo();
