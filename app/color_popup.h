// The colour popup of the colour buttons and the Format bar's text colour:
// a 9 x 9 grid of the palette's fixed colours with a "Default" well and a
// "Custom..." well that opens the standard colour dialog. cColorGrid and
// cColorWell are its controls; cColorPickerPopup runs it (template 549)
// and keeps the colour between runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/device_context.h"
#include "platform/popup_window.h"
#include "toolbox/color.h"

inline constexpr std::uint32_t kColorPopupTemplate = 549;
inline constexpr std::uint32_t kColorGridControl = 25691;
inline constexpr std::uint32_t kDefaultWellControl = 25689;
inline constexpr std::uint32_t kCustomWellControl = 25690;

// RRGGBB of a colour value's low three bytes.
std::string ColorText(ColorRef color);
// Whether a colour is one of the 81 fixed palette colours (low three bytes).
bool IsFixedPaletteColor(ColorRef color);

class cColorGrid {
public:
    // The initial colour selects its cell when it is a fixed colour; -1
    // for none.
    explicit cColorGrid(std::int64_t initial);

    // The first sizing: whole cells that fit the window; the window takes
    // their extent. Returns that extent.
    platform::Rect Size(const platform::Rect& window);
    bool IsSized() const { return cellWidth_ > 0; }
    bool HitTest(int x, int y, int* row, int* column) const;
    void Select(int row, int column) {
        row_ = row;
        column_ = column;
    }
    bool HasSelection() const { return row_ >= 0 && column_ >= 0; }
    int SelectedRow() const { return row_; }
    int SelectedColumn() const { return column_; }
    // The selected cell's palette entry as a palette-relative colour.
    ColorRef SelectedColor() const;
    platform::Rect CellRect(int row, int column) const;
    // The whole grid at the control's place.
    void Draw(platform::DeviceContext& dc, const platform::Rect& control, bool pressed) const;
    // Mouse in control coordinates: true when a click on the selected cell
    // ended (the popup's command).
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    bool MouseUp(int x, int y);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }

private:
    int columns_;
    int rows_;
    int cellHeight_ = 0;
    int cellWidth_ = 0;
    int downX_ = -1;
    int downY_ = -1;
    int row_ = -1;
    int column_ = -1;
};

class cColorWell {
public:
    cColorWell(int captionString, bool bitmapMark) : caption_(captionString), bitmap_(bitmapMark) {}
    void SetColor(ColorRef color) { color_ = color; }
    ColorRef Color() const { return color_; }
    void SetMarked(bool marked) { marked_ = marked; }
    bool Marked() const { return marked_; }
    void Draw(platform::DeviceContext& dc, const platform::Rect& item, bool focused, bool pressed) const;

private:
    ColorRef color_ = 0;
    bool marked_ = false;
    int caption_;
    bool bitmap_;
};

class cColorPickerPopup : public platform::PopupEvents {
public:
    cColorPickerPopup();
    ~cColorPickerPopup() override;

    // Runs the popup beside the anchor (screen coordinates): 1 when a
    // colour or the default was chosen, 2 on cancel.
    int Show(const platform::Rect& anchor);
    // The colour (the sentinel when default); true for a specific colour.
    bool GetColor(ColorRef& color) const;
    // Whether anything changed.
    bool SetColor(ColorRef color, bool specific);
    const cColorGrid& Grid() const { return grid_; }
    // Set while its owner asks the page view for the text colour's state:
    // the view then puts the selection's colour into the popup, as it does
    // for a colour control that has the keyboard focus.
    void SetTakesSelection(bool takes) { takesSelection_ = takes; }
    bool TakesSelection() const { return takesSelection_; }

    void PopupMouse(int kind, int x, int y) override;
    void PopupKey(int key) override;

private:
    void Layout();
    void Paint();
    void Choose(std::uint32_t control);
    std::uint32_t ControlAt(int x, int y) const;

    cColorWell defaultWell_{25692, true};
    cColorWell customWell_{25693, false};
    cColorGrid grid_{-1};
    bool isDefault_ = true;
    ColorRef color_ = kUnsetColorRef;
    platform::Rect anchor_{};
    platform::Rect gridRect_{};
    platform::Rect defaultRect_{};
    platform::Rect customRect_{};
    std::unique_ptr<platform::PopupWindow> window_;
    std::uint32_t focus_ = kDefaultWellControl;
    std::uint32_t pressed_ = 0;
    bool takesSelection_ = false;
};

// The Format bar's text colour popup: what the text colour command applies
// and what the Style menu's colour items set.
cColorPickerPopup& TextColorPopup();

// Fills a swatch: a palette colour by its entry, any other by its value.
void FillSwatch(platform::DeviceContext& dc, const platform::Rect& rect, ColorRef color);
// Edges of owner-drawn controls.
void DrawSunkenEdge(platform::DeviceContext& dc, const platform::Rect& rect);
void DrawRaisedEdge(platform::DeviceContext& dc, const platform::Rect& rect);
