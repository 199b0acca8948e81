/*
 * Draws and runs a small popup in which the user picks a fixed palette colour, the default, or a
 * colour from the standard dialog. Show lays the controls out, creates the window, marks the wells
 * from the stored colour, paints and then runs the window. While it runs, mouse and key events
 * come back to the popup object, which repaints or passes the picked control to Choose. Choose
 * stores the result in color_ and isDefault_ before it ends the run, so GetColor is valid once
 * Show returns. The grid must be sized before it can be hit, which Layout sees to.
 */
#include "app/color_popup.h"

#include <algorithm>

#include "app/app_palette.h"
#include "platform/color_chooser.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "toolbox/error_report.h"

namespace {

// Set on every colour handed to a device context here, above the three RGB bytes; kBlack is the
// flag with all three bytes zero.
constexpr platform::ColorValue kRelative = 0x02000000;
constexpr platform::ColorValue kFace = kRelative | 0xC0C0C0;
constexpr platform::ColorValue kShadow = kRelative | 0x808080;
constexpr platform::ColorValue kDarkShadow = kRelative | 0x404040;
constexpr platform::ColorValue kHighlight = kRelative | 0xFFFFFF;
constexpr platform::ColorValue kBlack = kRelative;

void Line(platform::DeviceContext& dc, platform::ColorValue color, int x1, int y1, int x2, int y2) {
    dc.SetPen(color, 1, 1);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// The right and bottom of a rectangle lie just outside it, so the lines run on right - 1 and
// bottom - 1: for 0, 0, 10, 10 they run on 0 and 9.
void Edge(platform::DeviceContext& dc, const platform::Rect& r, platform::ColorValue topLeft,
          platform::ColorValue bottomRight) {
    if (r.IsEmpty()) return;
    Line(dc, topLeft, r.left, r.bottom - 1, r.left, r.top);
    Line(dc, topLeft, r.left, r.top, r.right - 1, r.top);
    Line(dc, bottomRight, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    Line(dc, bottomRight, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
}

void FrameOnePixel(platform::DeviceContext& dc, const platform::Rect& r, platform::ColorValue color) {
    dc.SetPen(color, 1, 1);
    dc.FrameRect(r);
}

platform::Rect Inset(platform::Rect r, int left, int top, int right, int bottom) {
    r.left += left;
    r.top += top;
    r.right -= right;
    r.bottom -= bottom;
    return r;
}

// Half open: a point on the right or bottom border is outside, so rectangles that touch never both
// claim it.
bool Contains(const platform::Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Made on the first call and kept. A failed creation is kept too, as a null pointer, and is not
// tried again; DrawCaption then draws nothing.
const platform::Font* DialogFontOnce() {
    static std::unique_ptr<platform::Font> font = [] {
        platform::FontSpec spec;
        spec.face = "MS Sans Serif";
        spec.pixelSize = platform::PointsToPixels(8);
        return platform::Font::Create(spec);
    }();
    return font.get();
}

void DrawCaption(platform::DeviceContext& dc, int stringId, const platform::Rect& r, bool centred) {
    const platform::Font* font = DialogFontOnce();
    if (!font) return;
    unsigned char text[256];
    // The text is length-prefixed: text[0] is the length and the characters start at text + 1.
    LoadStringP(text, stringId, 0);
    dc.SelectFont(font);
    dc.SetTextColor(kBlack);
    dc.SetBackColor(kFace);
    const int width = font->TextWidth(text + 1, text[0]);
    const int height = font->Metrics().ascent + font->Metrics().descent;
    const int x = centred ? r.left + (r.Width() - width) / 2 : r.left;
    // The baseline, not the top of the text: in a height of 20 with ascent 11 and descent 3, half
    // the slack is 3 and the baseline falls at top + 14.
    const int y = r.top + (r.Height() - height) / 2 + font->Metrics().ascent;
    platform::Region clip(r);
    dc.SetClip(&clip);
    dc.MoveTo(x, y);
    dc.DrawText(text + 1, text[0]);
    // The region is a local, so the clip comes off before it goes out of scope; later drawing in
    // this context is then not confined to the caption.
    dc.SetClip(nullptr);
}

}  // namespace

// The lowest byte is printed first, since red is the low byte of a colour value: 0x00C08040 gives
// "4080C0".
std::string ColorText(ColorRef color) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int shift : {0, 8, 16}) {
        const unsigned byte = (color >> shift) & 0xFF;
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// The top byte is masked off on both sides, so a colour with a palette flag matches the same as a
// plain one.
bool IsFixedPaletteColor(ColorRef color) {
    for (int i = 0; i < cAppPalette::kFixedCount; ++i)
        if ((FixedPaletteColor(i) & 0xFFFFFF) == (color & 0xFFFFFF)) return true;
    return false;
}

void DrawSunkenEdge(platform::DeviceContext& dc, const platform::Rect& r) { Edge(dc, r, kShadow, kHighlight); }
void DrawRaisedEdge(platform::DeviceContext& dc, const platform::Rect& r) { Edge(dc, r, kHighlight, kDarkShadow); }

void FillSwatch(platform::DeviceContext& dc, const platform::Rect& rect, ColorRef color) {
    // A palette colour fills with its entry's exact value; any other colour
    // with its own.
    ColorRef rgb = color & 0xFFFFFF;
    // FindColor answers 0 for no match, otherwise the entry number plus kPaletteIndex, which is
    // taken off again to read the entry. Without a palette the colour's own three bytes are used.
    if (cAppPalette* palette = AppPalette())
        if (const ColorRef index = palette->FindColor(color, 0, cAppPalette::kEntryCount))
            rgb = palette->Entry(static_cast<int>(index - kPaletteIndex));
    dc.FillRect(rect, kRelative | rgb);
}

// The grid.

cColorGrid::cColorGrid(std::int64_t initial) {
    columns_ = 9;  // the integer square root of the 81 fixed colours
    rows_ = cAppPalette::kFixedCount / columns_;
    // The parameter is wider than a colour value, so -1 for "none" cannot be confused with a
    // colour whose top bits are set.
    if (initial < 0) return;
    for (int i = 0; i < cAppPalette::kFixedCount; ++i)
        if ((FixedPaletteColor(i) & 0xFFFFFF) == (static_cast<ColorRef>(initial) & 0xFFFFFF)) {
            // Cells are numbered row by row: index 40 is row 4, column 4, and index 80 is the last
            // cell, row 8, column 8.
            row_ = i / columns_;
            column_ = i % columns_;
            return;
        }
}

// Only the first successful sizing sets the cells; later calls keep them and just return the
// extent at the new corner. Division drops the remainder: a window 100 wide gets cells of 11 and
// an extent of 99.
platform::Rect cColorGrid::Size(const platform::Rect& window) {
    if (!IsSized()) {
        cellHeight_ = window.Height() / rows_;
        cellWidth_ = window.Width() / columns_;
    }
    return platform::Rect{window.left, window.top, window.left + columns_ * cellWidth_,
                          window.top + rows_ * cellHeight_};
}

bool cColorGrid::HitTest(int x, int y, int* row, int* column) const {
    // Negative points must go before the division, which rounds towards zero: -1 / 18 is 0 and
    // would count as the first row or column. The row and column are written only on a hit.
    if (x < 0 || y < 0 || !IsSized()) return false;
    const int r = y / cellHeight_;
    const int c = x / cellWidth_;
    if (r >= rows_ || c >= columns_) return false;
    *row = r;
    *column = c;
    return true;
}

// Reads the live palette's entry when there is a palette, else the fixed colour of the same index.
// The result carries kPaletteRelative, so it differs from the plain RGB value of the same colour.
ColorRef cColorGrid::SelectedColor() const {
    if (!HasSelection()) return kUnsetColorRef;
    const int index = row_ * columns_ + column_;
    const cAppPalette* palette = AppPalette();
    const ColorRef rgb = palette ? palette->Entry(index) : FixedPaletteColor(index);
    return kPaletteRelative | (rgb & 0xFFFFFF);
}

// Relative to the grid's own corner; Draw moves it to the control's place.
platform::Rect cColorGrid::CellRect(int row, int column) const {
    return platform::Rect{column * cellWidth_, row * cellHeight_, (column + 1) * cellWidth_, (row + 1) * cellHeight_};
}

void cColorGrid::Draw(platform::DeviceContext& dc, const platform::Rect& control, bool pressed) const {
    auto at = [&](platform::Rect r) {
        r.left += control.left;
        r.right += control.left;
        r.top += control.top;
        r.bottom += control.top;
        return r;
    };
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < columns_; ++x) {
            const platform::Rect cell = at(CellRect(y, x));
            FillSwatch(dc, cell, FixedPaletteColor(y * columns_ + x));
            DrawSunkenEdge(dc, cell);
        }
    // Drawn after the cells so that the frame lies over the selected cell's sunken edge.
    if (HasSelection()) FrameOnePixel(dc, at(CellRect(row_, column_)), kDarkShadow);
    if (pressed) FrameOnePixel(dc, control, kDarkShadow);
}

// The selection follows the pointer with no button held. A point outside the cells leaves the last
// selection standing.
void cColorGrid::MouseMove(int x, int y) {
    int row = -1, column = -1;
    if (HitTest(x, y, &row, &column) && (row != row_ || column != column_)) Select(row, column);
}

void cColorGrid::MouseDown(int x, int y) {
    downX_ = x;
    downY_ = y;
}

// The release point is not used: the cell of the press is compared with the selection, which
// MouseMove has moved along with the pointer. A press in row 2, column 3 that is dragged to column
// 4 is no click. Setting the press point to -1 makes a release without a press miss in HitTest.
bool cColorGrid::MouseUp(int, int) {
    int row = -1, column = -1;
    const bool click = HitTest(downX_, downY_, &row, &column) && row == row_ && column == column_;
    downX_ = downY_ = -1;
    return click;
}

// The wells.

void cColorWell::Draw(platform::DeviceContext& dc, const platform::Rect& item, bool focused, bool pressed) const {
    dc.FillRect(item, kFace);
    const platform::Rect inner = Inset(item, 4, 4, 4, 3);
    // The caption starts 30 pixels in, clear of the 28-pixel column in which the mark is centred.
    DrawCaption(dc, caption_, platform::Rect{inner.left + 30, inner.top, inner.right - 30, inner.bottom}, false);
    if (marked_) {
        // An inner height of 20 gives a square of 18, placed 5 pixels from the left and 1 from the
        // top; 26 is the largest side.
        const int side = std::min(inner.Height() - 2, 26);
        const int left = inner.left + (28 - side) / 2;
        const int top = inner.top + (inner.Height() - side) / 2;
        const platform::Rect square{left, top, left + side, top + side};
        if (bitmap_) {
            // The default mark: an empty swatch crossed out.
            dc.FillRect(square, kHighlight);
            Line(dc, kBlack, square.left, square.bottom - 1, square.right - 1, square.top);
        } else {
            FillSwatch(dc, square, color_);
        }
        DrawSunkenEdge(dc, square);
    }
    if (pressed) DrawSunkenEdge(dc, item);
    else DrawRaisedEdge(dc, item);
    if (focused) {
        dc.SetPen(kDarkShadow, 1, 1);
        static const std::uint8_t kDots[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        dc.FrameRectPattern(inner, 1, 1, kDots, kBlack, kFace);
    }
}

// The popup.

cColorPickerPopup::cColorPickerPopup() = default;
cColorPickerPopup::~cColorPickerPopup() = default;

// Converts dialog units to pixels, a quarter of bx across and an eighth of h down. With bx 6 and h
// 13 the grid is offered 162 by 175, which makes cells of 18 by 19 and an extent of 162 by 171;
// the default well still starts at 175.
void cColorPickerPopup::Layout() {
    int bx = 0, h = 0;
    platform::DialogUnitScale(bx, h);
    auto px = [&](int x) { return x * bx / 4; };
    auto py = [&](int y) { return y * h / 8; };
    gridRect_ = grid_.Size(platform::Rect{0, 0, px(108), py(108)});
    defaultRect_ = platform::Rect{0, py(108), px(107), py(108) + py(14)};
    customRect_ = platform::Rect{0, py(123), px(107), py(123) + py(14)};
}

int cColorPickerPopup::Show(const platform::Rect& anchor) {
    Layout();
    int bx = 0, h = 0;
    platform::DialogUnitScale(bx, h);
    const int width = std::max(108 * bx / 4, gridRect_.right);
    const int height = std::max(137 * h / 8, customRect_.bottom);
    window_ = platform::PopupWindow::Create(kColorPopupTemplate, width, height, this);
    // A window that can't be created looks like a cancel to the caller, and the stored colour
    // stays as it was.
    if (!window_) return platform::PopupWindow::kCancel;
    window_->SetControlRect(kColorGridControl, gridRect_);
    window_->SetControlRect(kDefaultWellControl, defaultRect_);
    window_->SetControlRect(kCustomWellControl, customRect_);
    window_->SetState(isDefault_ ? std::string("default") : ColorText(color_));
    anchor_ = anchor;
    defaultWell_.SetMarked(isDefault_);
    customWell_.SetColor(color_);
    // The custom well is marked only for a specific colour that the grid doesn't hold.
    customWell_.SetMarked(!isDefault_ && !IsFixedPaletteColor(color_));
    focus_ = kDefaultWellControl;
    pressed_ = 0;
    Paint();
    const int result = window_->Run(anchor);
    // Paint and Choose test window_, so they do nothing between runs.
    window_.reset();
    return result;
}

void cColorPickerPopup::Paint() {
    if (!window_) return;
    platform::DeviceContext dc(window_.get());
    dc.FillRect(platform::Rect{0, 0, window_->Width(), window_->Height()}, kFace);
    grid_.Draw(dc, gridRect_, pressed_ == kColorGridControl);
    defaultWell_.Draw(dc, defaultRect_, focus_ == kDefaultWellControl, pressed_ == kDefaultWellControl);
    customWell_.Draw(dc, customRect_, focus_ == kCustomWellControl, pressed_ == kCustomWellControl);
    window_->Refresh();
}

// 0 means no control, the same value pressed_ has when nothing is held. The wells don't touch:
// with h 16 the default well ends at 244 and the custom well starts at 246.
std::uint32_t cColorPickerPopup::ControlAt(int x, int y) const {
    if (Contains(gridRect_, x, y)) return kColorGridControl;
    if (Contains(defaultRect_, x, y)) return kDefaultWellControl;
    if (Contains(customRect_, x, y)) return kCustomWellControl;
    return 0;
}

void cColorPickerPopup::PopupMouse(int kind, int x, int y) {
    const std::uint32_t control = ControlAt(x, y);
    switch (kind) {
    case platform::kPopupMouseMove:
        if (control == kColorGridControl) {
            const int row = grid_.SelectedRow(), column = grid_.SelectedColumn();
            grid_.MouseMove(x - gridRect_.left, y - gridRect_.top);
            // Repaints only when the pointer reached another cell, not on every move.
            if (row != grid_.SelectedRow() || column != grid_.SelectedColumn()) Paint();
        }
        break;
    case platform::kPopupMouseDown:
        pressed_ = control;
        if (control == kColorGridControl) grid_.MouseDown(x - gridRect_.left, y - gridRect_.top);
        if (control) Paint();
        break;
    case platform::kPopupMouseUp: {
        const std::uint32_t pressed = pressed_;
        // Cleared before the choice is handled, so that a repaint below shows the control
        // released.
        pressed_ = 0;
        // The grid judges its own click; a well needs the release over the same well as the press.
        if (pressed == kColorGridControl) {
            if (grid_.MouseUp(x - gridRect_.left, y - gridRect_.top)) Choose(kColorGridControl);
        } else if (pressed && pressed == control) {
            Choose(control);
        }
        // Choose may have ended the run, and then there is nothing left to repaint.
        if (window_ && window_->IsRunning()) Paint();
        break;
    }
    default:
        break;
    }
}

void cColorPickerPopup::PopupKey(int key) {
    static constexpr std::uint32_t kOrder[3] = {kDefaultWellControl, kCustomWellControl, kColorGridControl};
    int at = 0;
    while (at < 3 && kOrder[at] != focus_) ++at;
    if (key == platform::kPopupKeyTab) {
        focus_ = kOrder[(at + 1) % 3];
    } else if (key == platform::kPopupKeyBacktab) {
        // Two steps forward in a ring of three is one step back, without a negative index: from 0
        // to 2.
        focus_ = kOrder[(at + 2) % 3];
    } else if (key == platform::kPopupKeySpace) {
        // A grid with no cell under the pointer since it opened has nothing
        // to give: the press does nothing.
        if (focus_ != kColorGridControl || grid_.HasSelection()) Choose(focus_);
        return;
    }
    Paint();
}

void cColorPickerPopup::Choose(std::uint32_t control) {
    if (!window_) return;
    if (control == kColorGridControl) {
        color_ = grid_.SelectedColor();
        isDefault_ = false;
        window_->End(platform::PopupWindow::kOk);
    } else if (control == kDefaultWellControl) {
        isDefault_ = true;
        color_ = kUnsetColorRef;
        // The default has no cell, so the grid's selection is dropped with it.
        grid_.Select(-1, -1);
        window_->End(platform::PopupWindow::kOk);
    } else if (control == kCustomWellControl) {
        std::uint32_t custom[platform::kCustomColorCount] = {};
        ColorRef palette[cAppPalette::kCustomCount] = {};
        cAppPalette* appPalette = AppPalette();
        if (appPalette) appPalette->GetCustomColors(palette);
        // Without a palette the dialog's custom slots all start white.
        for (int i = 0; i < platform::kCustomColorCount; ++i) custom[i] = appPalette ? palette[i] : 0xFFFFFF;
        std::uint32_t chosen = 0;
        // The default's sentinel is no real colour, so the dialog then starts at black.
        const ColorRef start = isDefault_ ? 0 : (color_ & 0xFFFFFF);
        if (!platform::ChooseColor(start, custom, chosen)) {
            // Cancelling the dialog cancels the whole popup, with the stored colour and the
            // palette's custom colours untouched.
            window_->End(platform::PopupWindow::kCancel);
            return;
        }
        color_ = chosen & 0xFFFFFF;
        isDefault_ = false;
        if (appPalette) {
            for (int i = 0; i < cAppPalette::kCustomCount; ++i) palette[i] = custom[i];
            appPalette->SetCustomColors(palette);
        }
        window_->End(platform::PopupWindow::kOk);
    }
}

bool cColorPickerPopup::GetColor(ColorRef& color) const {
    color = isDefault_ ? kUnsetColorRef : color_;
    return !isDefault_;
}

bool cColorPickerPopup::SetColor(ColorRef color, bool specific) {
    if (!specific) {
        if (isDefault_) return false;
        isDefault_ = true;
        color_ = kUnsetColorRef;
        grid_.Select(-1, -1);
        return true;
    }
    // Whole values are compared, so the same RGB with and without a palette flag counts as a
    // change. Only the stored state changes here; Show marks the wells from it on the next run.
    if (!isDefault_ && color == color_) return false;
    isDefault_ = false;
    color_ = color;
    return true;
}

// One object, made on the first call, so all callers share the colour it keeps.
cColorPickerPopup& TextColorPopup() {
    static cColorPickerPopup popup;
    return popup;
}
