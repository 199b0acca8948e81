// ImageView: the view of an image window. It shows one picture on light
// grey with a 10-pixel margin, at the zoom of the Image Tools bar, and holds
// the edited copies of what a GIF file says besides its pixels (the
// transparent flag and colour, interlacing) and the server-side map, until
// the document saves them back into the picture. Picking the transparent
// colour, Remove Transparency and Interlace are undoable, one at a time,
// through cImageSettingsAction.
#pragma once
#include <cstdint>
#include <memory>

#include "toolbox/color.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"
#include "views/action.h"
#include "views/common_view.h"
#include "views/image_map_editor.h"

class CVectorFrame;
class cImageMap;
class cPictureRef;
class cPort;

// The framework scrolls the view (GetFlags).
inline constexpr std::uint32_t kFrameworkScrollFlag = 0x10000;
inline constexpr std::int16_t kImageMargin = 10;

// Commands of the image tools.
enum : std::uint32_t {
    kImageZoomIn = 50000,
    kImageZoomOut = 50001,
    kImagePointerTool = 50002,
    kImageTransparencyTool = 50006,
    kImageRemoveTransparency = 50007,
    kImageZoomFirst = 50009,  // 25%
    kImageZoomLast = 50015,   // 800%
    kImageInterlace = 50030,
};

inline constexpr std::uint32_t kActionImageSettings = 500;
inline constexpr int kZoomSteps = 7;
inline constexpr std::int16_t kZoomPercents[kZoomSteps] = {25, 50, 100, 150, 200, 400, 800};
inline constexpr int kDefaultZoomIndex = 2;
inline constexpr std::int32_t kDefaultMapColor = 2;  // blue

// The colours hotspots are drawn in (0 red ... 7 white); black past them.
cRgbColor GetMapColor(std::int32_t index);
// A pressed hotspot, or one a dragged link would go to: red, or pink when
// the hotspots are drawn red.
inline cRgbColor GetHiliteColor(std::int32_t mapColorIndex) { return GetMapColor(mapColorIndex == 0 ? 4 : 0); }

class ImageView : public PCommonView {
public:
    ImageView();
    ~ImageView() override;

    // Makes the view's window in the frame's client area and gives the
    // frame the view; null when memory runs out.
    static ImageView* CreateInFrame(CVectorFrame& frame);

    // The picture of the file (its "file:" URL through the picture cache).
    // A file that does not decode gives the decoder's code and leaves the
    // view as it was.
    ResultCode LoadImageFile(const unsigned char* path);
    // Takes one use of the picture (the caller's use passes to the view) and
    // its settings; the map is a copy of the picture's server-side map.
    // -108 when the map cannot be made (the view then holds nothing).
    ResultCode SetImage(cPictureRef* picture);
    // The settings and the map go back into the picture; no change is left.
    void CommitImage();

    cPictureRef* Picture() const { return picture_; }
    // The map, or null when it is empty.
    const cImageMap* GetImageMap() const;
    // Replaces the map (a copy of it; none: an empty map). -108 without
    // memory, the map unchanged.
    ResultCode SetImageMap(const cImageMap* map, bool redraw);

    bool IsTransparent() const { return transparent_ != 0; }
    bool IsInterlaced() const { return interlaced_ != 0; }
    void GetTransparency(cRgbColor* color) const { *color = transparentColor_; }
    // Unzoomed: the picture at 100% inside the margin; zoomed: at the zoom.
    void GetImageRect(cShortRect* rect, bool zoomed) const;
    std::int32_t Tool() const { return tool_; }
    std::int32_t MapColorIndex() const { return colorIndex_; }
    void SetMapColorIndex(std::int32_t index) { colorIndex_ = index; }
    void SetTool(std::int32_t tool) { tool_ = tool; }
    cImageMapEditor* Editor() const { return editor_.get(); }
    int ZoomIndex() const { return zoomIndex_; }
    std::int16_t ZoomPercent() const { return kZoomPercents[zoomIndex_]; }
    // Whether the picture fits 16-bit coordinates at that zoom step.
    bool ZoomFits(int index) const;
    bool IsJpeg() const;

    // The settings as the undo record keeps them.
    struct Settings {
        std::uint8_t transparent = 0;
        std::uint8_t interlaced = 1;
        cRgbColor color = kWhiteColor;
    };
    Settings CurrentSettings() const { return {transparent_, interlaced_, transparentColor_}; }
    void ApplySettings(const Settings& settings);

    std::uint32_t GetFlags() const override { return PCommonView::GetFlags() | kFrameworkScrollFlag; }
    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                 unsigned char* itemText) override;
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;
    // The selected hotspot's link (none selected: the default URL).
    const cLinkRef* GetSelectionLink() override;
    void SetSelectionLink(cLinkRef* link) override;
    // The picture's file, when it has a local one.
    bool GetBaseURL(unsigned char* spec) const override;
    // A URL dragged over a hotspot becomes its link.
    std::uint32_t DragTrack(std::int16_t message, cDragRef* drag) override;
    std::uint32_t Drop(cDragRef* drag) override;
    // The picture's file dragged out of the window; false when the picture
    // has no local file or no drag began.
    bool DragImageOut(const cMouseEvent& event);
    void HandleKeyPress(const cKeyEvent& event) override;
    void Click(const cMouseEvent& event) override;
    void AdjustCursor(std::int16_t v, std::int16_t h, const cMouseEvent& event) override;
    void ActivateClick(const cMouseEvent& event) override;
    // A hotspot copied before something else was copied is forgotten.
    void Activate() override;
    void Draw(RgnHandle region) override;
    platform::WindowSurface* Surface() const override { return surface_.get(); }
    cPort* ViewPort() const override { return port_.get(); }
    bool HasKeyboardFocus() const override { return surface_ && surface_->HasFocus(); }
    void PortOrigin(std::int16_t& v, std::int16_t& h) const override;
    bool StepTracking(bool tick) override;
    void EndTracking() override;
    void MouseMoved(platform::WindowSurface* surface, const platform::EventRecord& event) override;
    void MouseUp(platform::WindowSurface* surface, const platform::EventRecord& event) override;

protected:
    // A polygon being drawn ends when the view loses the keyboard.
    void OnKillFocus() override;
    void OnSize() override;
    void OnScroll(bool vertical, int code, std::int32_t position) override;
    void OnWheel(int dh, int dv) override;

private:
    void Release();
    void RecordSettingsUndo();
    void SetZoom(int index);
    void UpdateScrollSizes(bool redraw);
    void ScrollTo(std::int32_t h, std::int32_t v);
    void PickTransparentColor(const cMouseEvent& event);
    void Redraw();
    void DrawHotspots(RgnHandle region);

    std::unique_ptr<platform::WindowSurface> surface_;
    std::unique_ptr<cPort> port_;
    cPictureRef* picture_ = nullptr;  // one use
    std::uint8_t transparent_ = 0;
    std::uint8_t interlaced_ = 1;
    cRgbColor transparentColor_ = kWhiteColor;
    cImageMap* imageMap_ = nullptr;  // owned, never null while a picture is shown
    std::unique_ptr<cImageMapEditor> editor_;  // over imageMap_
    std::int32_t tool_ = kImagePointerTool;
    int zoomIndex_ = kDefaultZoomIndex;
    std::int32_t colorIndex_ = kDefaultMapColor;
    std::int32_t scrollH_ = 0;
    std::int32_t scrollV_ = 0;
};

// Undo and Redo swap the saved settings with the view's.
class cImageSettingsAction : public cAction {
public:
    explicit cImageSettingsAction(ImageView* view)
        : cAction(kActionImageSettings), view_(view), saved_(view->CurrentSettings()) {}
    ResultCode Do() override { return kNoErr; }
    ResultCode Undo() override;
    ResultCode Redo() override { return Undo(); }

private:
    ImageView* view_;
    ImageView::Settings saved_;
};
