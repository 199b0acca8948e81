// The Format/Style bar's paragraph-style list: it follows the active page's
// selection and posts the chosen style's command when the focus leaves it.
#pragma once
#include <cstdint>
#include <memory>

namespace platform {
class BarComboBox;
class ControlBar;
class MainWindow;
}  // namespace platform

class cCommandHandler;

inline constexpr std::uint32_t kStyleListId = 25909;
inline constexpr std::uint32_t kFormatTextColorCommand = 25830;
inline constexpr std::uint32_t kObjectAlignmentCommand = 27000;
// "Graphic Alignment": Top, Middle, Bottom, Left, Right.
inline constexpr std::uint32_t kObjectAlignmentMenu = 545;

// The entry a view's states give: the first of the styles' commands with a
// check mark, else the numbered list when another numbering style is
// checked, else entry 0. `enabled` is the last command's answer.
int StyleListEntry(cCommandHandler& view, bool& enabled);

class cFormatToolBar {
public:
    cFormatToolBar();
    ~cFormatToolBar();
    cFormatToolBar(const cFormatToolBar&) = delete;
    cFormatToolBar& operator=(const cFormatToolBar&) = delete;
    // The list on the bar's first item, with the 13 styles, entry 0 chosen.
    bool Create(platform::ControlBar& bar, platform::MainWindow& main);
    // Unless it is being used, the list shows the active page view's style;
    // disabled without one.
    void IdleUpdate();
    platform::BarComboBox* StyleList() const { return list_.get(); }

    // The bar's own commands, seen before the main window routes them.
    // Text Color: the popup, loaded with the selection's colour, opens at
    // the button; a colour picked posts 25830 for the page view to apply.
    void OnTextColor();
    // Object Alignment: menu 545 under the button.
    void OnObjectAlignment();

private:
    std::unique_ptr<platform::BarComboBox> list_;
    platform::ControlBar* bar_ = nullptr;
    platform::MainWindow* main_ = nullptr;
};

// The main window's style list; null without one.
platform::BarComboBox* GetStyleList();
