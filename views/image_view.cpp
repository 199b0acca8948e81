/*
 * Shows one picture in a frame's scrolling child window and lets the user edit its hotspots and
 * its transparency and interlace settings. Loading takes a reference to a cached picture and
 * copies its map and settings into the view; edits change those copies until CommitImage writes
 * them back to the picture. Drawing, hit tests and the hotspot editor share one coordinate system,
 * in which the zoomed picture starts at a fixed margin and the port's origin does the scrolling.
 * Commands, presses and keys are mostly offered to the editor before the view acts on them. A
 * change of picture, zoom or window size must pass through ScrollTo, which sets the bars and the
 * origin.
 */
#include "views/image_view.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/common_window.h"
#include "app/link_bar.h"
#include "app/vector_frame.h"
#include "engine/flow_engine.h"
#include "elements/image_map.h"
#include "elements/picture_cache.h"
#include "platform/input_state.h"
#include "platform/prompts.h"
#include "platform/windows.h"
#include "toolbox/clipboard.h"
#include "toolbox/drag_ref.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "toolbox/link_ref.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"
#include "toolbox/input.h"
#include "toolbox/region.h"
#include "views/page_drag.h"

namespace {

// Coordinates are 16-bit: no side of the zoomed picture, with its margins,
// may pass this.
constexpr std::int32_t kLargestSide = 32767;
// Pixels moved by one line step of a scroll bar.
constexpr std::int32_t kScrollStep = 16;
// The frame around the picture is drawn in map colour 6, black.
constexpr cRgbColor kImageFrameColor = kBlackColor;
// GetPixel gives this value when it can't read a point. A real colour uses only the low 24 bits,
// so the two can't be confused.
constexpr std::uint32_t kInvalidPixel = 0xFFFFFFFF;
constexpr std::uint32_t kTabCharacter = 9;

// Works in 32 bits, so a 16-bit side times its percentage doesn't overflow. The division drops the
// fraction: 33 at 50 percent gives 16.
std::int32_t Scaled(std::int32_t size, std::int16_t percent) { return size * percent / 100; }

}  // namespace

ImageView::ImageView() = default;

// The draw focus is given up while the port still exists, since members are destroyed only after
// this body. Release then frees the map, a raw pointer that no member destructor would delete.
ImageView::~ImageView() {
    ReleaseDrawFocus(this);
    Release();
}

// Builds the view, then its surface in the frame, then a port on that surface. Until the frame
// takes over, the unique_ptr owns everything, so each early return frees what was made so far. The
// result is null on failure; otherwise it is a borrowed pointer, because the frame owns the view.
ImageView* ImageView::CreateInFrame(CVectorFrame& frame) {
    std::unique_ptr<ImageView> view(new (std::nothrow) ImageView);
    if (!view) return nullptr;
    view->surface_.reset(new (std::nothrow) platform::WindowSurface(1, 1, view.get()));
    if (!view->surface_) return nullptr;
    view->surface_->PlaceInChild(frame);
    view->port_.reset(new (std::nothrow) cPort(view->surface_.get()));
    if (!view->port_) return nullptr;
    view->surface_->SetEvents(view.get());
    // Taken before the move, which leaves view empty.
    ImageView* made = view.get();
    frame.SetClientView(std::move(view));
    return made;
}

// Empties the view so that it can take another picture. The editor goes first because it holds an
// unowned pointer to the map. The pointers are cleared, so a second call does nothing.
void ImageView::Release() {
    editor_.reset();
    delete imageMap_;
    imageMap_ = nullptr;
    if (picture_) picture_->Release();
    picture_ = nullptr;
}

// Acquires the picture of a local file and hands its reference to SetImage. A picture that has no
// image yet is decoded here, and if that fails the reference is given back and the view keeps what
// it showed before.
ResultCode ImageView::LoadImageFile(const unsigned char* path) {
    cLinkRef link;
    if (const ResultCode code = link.SetFromPath(path, nullptr, 0); code != kNoErr) return code;
    cPictureRef* picture = nullptr;
    if (const ResultCode code = AcquirePicture(&link, &picture); code != kNoErr) return code;
    if (!picture->GetImage()) {
        // The cache keeps a record of a picture it could not decode, for
        // the placeholders of pages; a window has nothing to show of it.
        ResultCode code = picture->Decode(false);
        // Decoding can report success and still leave no image; that too must count as a failure,
        // or the window would open on nothing.
        if (code == kNoErr && !picture->GetImage()) code = kFileTypeNotSupported;
        if (code != kNoErr) {
            picture->Release();
            return code;
        }
    }
    return SetImage(picture);
}

// Takes over the caller's reference to the picture, also on failure, where Release gives it back;
// the caller must not release it again. Null just empties the view and succeeds.
ResultCode ImageView::SetImage(cPictureRef* picture) {
    Release();
    picture_ = picture;
    if (!picture_) return kNoErr;
    const cImageMap* server = picture_->GetServerMap();
    // The view edits a clone, so the picture's own map stays as it was until CommitImage. A
    // picture without a map gets an empty one, so the editor has a map to work on from the start.
    imageMap_ = server ? server->Clone() : new (std::nothrow) cImageMap;
    if (!imageMap_) {
        Release();
        return kMemFullErr;
    }
    editor_.reset(new (std::nothrow) cImageMapEditor(imageMap_, this));
    if (!editor_) {
        Release();
        return kMemFullErr;
    }
    transparent_ = picture_->HasTransparency() ? 1 : 0;
    interlaced_ = picture_->IsInterlaced() ? 1 : 0;
    picture_->GetTransparentColor(&transparentColor_);
    UpdateScrollSizes(false);
    return kNoErr;
}

// Writes the view's settings and a clone of its map back to the picture, then sets the change
// count to 0. An empty map is stored as null, because GetImageMap returns null for it.
void ImageView::CommitImage() {
    if (picture_) {
        picture_->SetSettings(transparent_ != 0, transparentColor_, interlaced_ != 0);
        const cImageMap* map = GetImageMap();
        picture_->SetServerMap(map ? map->Clone() : nullptr);
    }
    SetChangeCount(0, true);
    SelectionChanged(false);
}

// The result still belongs to the view and is deleted by the next SetImageMap or Release, so a
// caller that wants to keep it must clone it.
const cImageMap* ImageView::GetImageMap() const {
    return imageMap_ && !imageMap_->IsEmpty() ? imageMap_ : nullptr;
}

// Replaces the map with a copy of the given one, null meaning an empty map. The copy is made
// before the old map is deleted, so a failure changes nothing and the view's own map may be passed
// in.
ResultCode ImageView::SetImageMap(const cImageMap* map, bool redraw) {
    cImageMap* copy = map ? map->Clone() : new (std::nothrow) cImageMap;
    if (!copy) return kMemFullErr;
    delete imageMap_;
    imageMap_ = copy;
    // The editor still points at the map just deleted, so it must be given the new one before
    // anything draws or tracks.
    if (editor_) editor_->SetMap(imageMap_);
    if (redraw) {
        Redraw();
        SelectionChanged(false);
    }
    return kNoErr;
}

bool ImageView::IsJpeg() const { return picture_ && picture_->FileKind() == kJpegFileType; }

// Tells whether a zoom step exists and keeps both sides, with two margins each, within 16-bit
// coordinates. A side of 10000 pixels at 400 percent would need 40000 and is refused. Without a
// picture, each existing step fits.
bool ImageView::ZoomFits(int index) const {
    if (index < 0 || index >= kZoomSteps) return false;
    if (!picture_) return true;
    const std::int16_t percent = kZoomPercents[index];
    return Scaled(picture_->GetWidth(), percent) + 2 * kImageMargin <= kLargestSide &&
           Scaled(picture_->GetHeight(), percent) + 2 * kImageMargin <= kLargestSide;
}

// Gives the picture's rectangle in view coordinates, before scrolling. A picture 200 wide at 50
// percent ends 100 pixels right of the margin. The casts to 16 bits rely on ZoomFits having
// accepted the zoom. With no picture the rectangle is empty.
void ImageView::GetImageRect(cShortRect* rect, bool zoomed) const {
    const std::int32_t width = picture_ ? picture_->GetWidth() : 0;
    const std::int32_t height = picture_ ? picture_->GetHeight() : 0;
    const std::int16_t percent = zoomed ? ZoomPercent() : std::int16_t{100};
    rect->top = kImageMargin;
    rect->left = kImageMargin;
    rect->bottom = static_cast<std::int16_t>(kImageMargin + Scaled(height, percent));
    rect->right = static_cast<std::int16_t>(kImageMargin + Scaled(width, percent));
}

// Records no undo of its own, so cImageSettingsAction can call it while it is being undone.
void ImageView::ApplySettings(const Settings& settings) {
    transparent_ = settings.transparent;
    interlaced_ = settings.interlaced;
    transparentColor_ = settings.color;
    Redraw();
    SelectionChanged(false);
}

// Has to run before a setting changes, because the action must hold the values from before the
// change.
void ImageView::RecordSettingsUndo() {
    ClearLastAction(false);
    PostAction(new (std::nothrow) cImageSettingsAction(this), kNoErr, true);
}

// Swaps the saved settings with the current ones, so running it a second time brings the newer
// settings back. The current ones must be read before ApplySettings overwrites them.
ResultCode cImageSettingsAction::Undo() {
    const ImageView::Settings now = view_->CurrentSettings();
    view_->ApplySettings(saved_);
    saved_ = now;
    return kNoErr;
}

// ---------------------------------------------------------------- commands

std::int32_t ImageView::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                        unsigned char* itemText) {
    // Commands are offered only for a picture that can be edited in the active view; the cases
    // below combine this with their own condition.
    const bool live = picture_ && !ReadOnlyFlag() && IsActiveView(false);
    usesCheck = false;
    mark = 0;
    if (editor_ && editor_->GetCommandState(id, enabled, usesCheck, mark)) {
        // The editor's answer is narrowed, never widened: what it disables stays disabled, and
        // what it enables still needs a live view.
        enabled = enabled && live;
        return 0;
    }
    switch (id) {
    case kImagePointerTool:
    case kImageTransparencyTool:
        enabled = live && (id == kImagePointerTool || !IsJpeg());
        usesCheck = true;
        mark = tool_ == static_cast<std::int32_t>(id) ? 1 : 0;
        return 0;
    case kImageRemoveTransparency:
        enabled = live && transparent_ != 0;
        return 0;
    case kImageInterlace:
        enabled = live && !IsJpeg();
        usesCheck = true;
        mark = interlaced_ ? 1 : 0;
        return 0;
    // The next step may exist and still be refused, when the enlarged picture would pass the
    // 16-bit limit. Zooming out only needs a lower step.
    case kImageZoomIn:
        enabled = live && ZoomFits(zoomIndex_ + 1);
        return 0;
    case kImageZoomOut:
        enabled = live && zoomIndex_ > 0;
        return 0;
    default:
        if (id >= kImageZoomFirst && id <= kImageZoomLast) {
            const int index = static_cast<int>(id - kImageZoomFirst);
            enabled = live && ZoomFits(index);
            usesCheck = true;
            mark = index == zoomIndex_ ? 1 : 0;
            return 0;
        }
        return PCommonView::GetCommandState(id, enabled, usesCheck, mark, itemText);
    }
}

// Without a picture, the base view gets the command. The editor is asked before the view's own
// cases, and when it takes a command the SelectionChanged at the end is skipped.
bool ImageView::DoCommand(std::uint32_t id, std::int32_t parameter) {
    if (!picture_) return PCommonView::DoCommand(id, parameter);
    if (id == kLinkBarCommitCommand) {
        // In a read-only view the commit is dropped but still reported as handled, so it goes no
        // further.
        if (!ReadOnlyFlag()) ApplyLinkBar(parameter != 0);
        return true;
    }
    if (editor_ && editor_->DoCommand(id)) return true;
    switch (id) {
    case kImagePointerTool:
    case kRectangleTool:
    case kCircleTool:
    case kPolygonTool:
    case kImageTransparencyTool:
        // Another tool ends the polygon that was being drawn.
        if (editor_) editor_->EndPolygon();
        tool_ = static_cast<std::int32_t>(id);
        break;
    case kImageRemoveTransparency:
        // Recorded before the two fields change, so Undo restores both the flag and the old
        // transparent colour.
        RecordSettingsUndo();
        transparent_ = 0;
        transparentColor_ = kWhiteColor;
        Redraw();
        break;
    case kImageInterlace:
        RecordSettingsUndo();
        interlaced_ = interlaced_ ? 0 : 1;
        break;
    case kImageZoomIn:
        SetZoom(zoomIndex_ + 1);
        break;
    case kImageZoomOut:
        SetZoom(zoomIndex_ - 1);
        break;
    default:
        if (id >= kImageZoomFirst && id <= kImageZoomLast) {
            // The zoom ids run in the order of the steps, so the distance from the first id is the
            // step's index.
            SetZoom(static_cast<int>(id - kImageZoomFirst));
            break;
        }
        return PCommonView::DoCommand(id, parameter);
    }
    SelectionChanged(false);
    return true;
}

void ImageView::SetZoom(int index) {
    // The state disables a step that does not fit; a command sent anyway
    // changes nothing.
    if (!ZoomFits(index) || index == zoomIndex_) return;
    // The scroll position is kept in pixels and not rescaled; UpdateScrollSizes only limits it to
    // the new size.
    zoomIndex_ = index;
    UpdateScrollSizes(true);
}

// ---------------------------------------------------------------- input

void ImageView::ActivateClick(const cMouseEvent&) {
    if (!IsActiveView(false))
        if (PCommonWindow* frame = GetParentFrame()) frame->Activate();
}

// Event points are already in view coordinates here, unlike those in MouseMoved. The press goes to
// the transparency tool, the polygon tool or the editor, in that order. Only a press the editor
// refuses, with the pointer tool chosen, can drag the picture out as a file.
void ImageView::Click(const cMouseEvent& event) {
    if (!picture_) return;
    ActivateClick(event);
    FocusDraw();
    if (event.modifiers & kModRightButton) return;
    // With Control held, the press skips the colour picker and goes on to the editor.
    if (tool_ == kImageTransparencyTool && !(event.modifiers & kModControl)) {
        PickTransparentColor(event);
        return;
    }
    if (editor_ && tool_ == kPolygonTool) {
        editor_->PolygonPress(cShortPoint{event.v, event.h}, NowMilliseconds(), platform::DoubleClickTime());
        return;
    }
    if (editor_ && editor_->Click(cShortPoint{event.v, event.h}, event.modifiers, tool_)) return;
    if (tool_ == kImagePointerTool) static_cast<void>(DragImageOut(event));  // false: a plain click
}

// Drags the picture's local file to another target. False means no drag took place: the picture
// has no local file, the pointer didn't start a drag, or the file record couldn't be added.
bool ImageView::DragImageOut(const cMouseEvent& event) {
    const cLinkRef* url = picture_ ? picture_->GetUrl() : nullptr;
    Str255 path{};
    bool notLocal = true;
    // A picture that came from elsewhere has no file to give.
    if (!url || url->GetLocalPath(path, nullptr, nullptr, &notLocal, true) != kNoErr || notLocal) return false;
    cDragRef drag(nullptr, nullptr);
    if (!drag.BeginDrag(cShortPoint{event.v, event.h})) return false;
    unsigned char record[kFileRecordSize] = {};
    // The path is a Pascal string, so its length byte is copied too. It takes at most 256 bytes
    // and so ends before the type at offset 256.
    std::memcpy(record, path, static_cast<std::size_t>(path[0]) + 1);
    const FourCC type = picture_->FileKind();
    // Stores the type's four characters high byte first, whatever the machine's byte order: the
    // shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) record[256 + i] = static_cast<unsigned char>(type >> (24 - 8 * i));
    std::memcpy(record + 260, "????", 4);
    if (AddDragFlavor(&drag, 1, kFlavorFile, record, kFileRecordSize) != kNoErr) return false;
    // The view's own drop refuses the picture it shows.
    ViewDragState().Begin(this);
    static_cast<void>(drag.TrackDrag());  // whether a target took the file is the target's business
    ViewDragState().Reset();
    ReleaseDrawFocus(this);
    return true;
}

// Index -1 asks the editor for the selected area's link, or for the default URL when none is
// selected.
const cLinkRef* ImageView::GetSelectionLink() { return editor_ ? editor_->GetAreaLink(-1) : nullptr; }

void ImageView::SetSelectionLink(cLinkRef* link) {
    // The editor keeps a copy; the link itself goes with the base.
    if (editor_ && picture_ && !ReadOnlyFlag()) static_cast<void>(editor_->SetSelectedLink(link));
    PCommonView::SetSelectionLink(link);
}

// Fills spec with the path of the picture's local file. It is cleared first, so it is an empty
// string when the picture has no URL.
bool ImageView::GetBaseURL(unsigned char* spec) const {
    spec[0] = 0;
    const cLinkRef* url = picture_ ? picture_->GetUrl() : nullptr;
    bool notLocal = true;
    return url && url->GetLocalPath(spec, nullptr, nullptr, &notLocal, true) == kNoErr && !notLocal;
}

// Without an editor or a picture, or when read-only, the view answers that nothing can be dropped;
// Drop makes the same test.
std::uint32_t ImageView::DragTrack(std::int16_t message, cDragRef* drag) {
    return editor_ && picture_ && !ReadOnlyFlag() ? editor_->DragOver(message, drag) : kDropNone;
}

std::uint32_t ImageView::Drop(cDragRef* drag) {
    return editor_ && picture_ && !ReadOnlyFlag() ? editor_->Drop(drag) : kDropNone;
}

void ImageView::Activate() {
    PCommonView::Activate();
    if (editor_) editor_->Activate(true);
}

// A polygon can't go on without the window's input, so it is ended with the vertices it has.
void ImageView::OnKillFocus() {
    if (editor_) editor_->EndPolygon();
}

// A drag follows the window's own mouse events, which carry the point.
bool ImageView::StepTracking(bool) { return editor_ && editor_->Tracking(); }

void ImageView::EndTracking() {
    if (editor_ && editor_->Tracking()) editor_->EndTrack();
}

// While the editor drags or draws a polygon it gets the pointer, and the base view doesn't see the
// move. The event's point is relative to the window, so the scroll offset is added: h 40 with the
// view scrolled by 100 is 140.
void ImageView::MouseMoved(platform::WindowSurface* surface, const platform::EventRecord& event) {
    if (editor_ && (editor_->Tracking() || editor_->DrawingPolygon())) {
        std::int16_t v = 0, h = 0;
        PortOrigin(v, h);
        const cShortPoint point{static_cast<std::int16_t>(event.v + v), static_cast<std::int16_t>(event.h + h)};
        if (editor_->Tracking()) static_cast<void>(editor_->TrackTo(point));
        else editor_->PolygonPointer(point);
        return;
    }
    PCommonView::MouseMoved(surface, event);
}

void ImageView::MouseUp(platform::WindowSurface* surface, const platform::EventRecord& event) {
    // The release point is applied as a last move, so the drag ends exactly where the button came
    // up.
    if (editor_ && editor_->Tracking()) MouseMoved(surface, event);
    EndTracking();
}

void ImageView::PickTransparentColor(const cMouseEvent& event) {
    cShortRect zoomed;
    GetImageRect(&zoomed, true);
    // A press on the margin or the grey changes nothing and must return before an undo is
    // recorded.
    if (event.v < zoomed.top || event.v >= zoomed.bottom || event.h < zoomed.left || event.h >= zoomed.right) return;
    RecordSettingsUndo();
    const std::int16_t percent = ZoomPercent();
    // Turns the zoomed position back into a picture pixel: at 200 percent, a press 151 pixels from
    // the left edge reads column 75.
    const int x = (event.h - zoomed.left) * 100 / percent;
    const int y = (event.v - zoomed.top) * 100 / percent;
    cOffscreenPort* image = picture_->Lock(false);
    const std::uint32_t pixel = image && image->GetDC() ? image->GetDC()->GetPixel(x, y) : kInvalidPixel;
    if (image) picture_->Unlock();
    if (pixel == kInvalidPixel) {
        platform::Beep();
        return;
    }
    transparentColor_.Set(static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                          static_cast<std::uint8_t>(pixel));
    transparent_ = 1;
    Redraw();
    SelectionChanged(false);
}

// The editor sees the key first. A Tab it doesn't take moves the focus to the link bar's field, if
// there is one and it is enabled.
void ImageView::HandleKeyPress(const cKeyEvent& event) {
    if (editor_ && editor_->HandleKey(event.character)) return;
    if (event.character == kTabCharacter)
        if (cToolbarEdit* field = GetLinkBarField(); field && field->IsEnabled()) field->Focus(true);
}

// The point is relative to the window and is moved by the scroll offset before it is compared with
// the picture's rectangle. The sums stay in 32 bits for that test and are cut to 16 only once the
// point is known to lie in the picture.
void ImageView::AdjustCursor(std::int16_t v, std::int16_t h, const cMouseEvent& event) {
    std::int16_t originV = 0, originH = 0;
    PortOrigin(originV, originH);
    cShortRect zoomed;
    GetImageRect(&zoomed, true);
    const std::int32_t dv = v + originV, dh = h + originH;
    const bool over = dv >= zoomed.top && dv < zoomed.bottom && dh >= zoomed.left && dh < zoomed.right;
    // A link that Control+click would follow shows the hand.
    std::int32_t index = -1;
    if (over && editor_ && (event.modifiers & kModControl) &&
        editor_->LinkAtPoint(cShortPoint{static_cast<std::int16_t>(dv), static_cast<std::int16_t>(dh)}, &index)) {
        linkHover_ = true;
        SetAppCursor(LoadAppCursor(kLinkCursor));
        return;
    }
    linkHover_ = false;
    platform::SetCursor(over && tool_ == kImageTransparencyTool ? platform::kCursorEyedropper
                                                                  : platform::kCursorArrow);
}

// ---------------------------------------------------------------- drawing and scrolling

void ImageView::PortOrigin(std::int16_t& v, std::int16_t& h) const {
    // The scroll position is also the port's origin, so adding it to a window point gives view
    // coordinates.
    v = static_cast<std::int16_t>(scrollV_);
    h = static_cast<std::int16_t>(scrollH_);
}

void ImageView::Redraw() {
    if (surface_) surface_->InvalidateAll();
}

// Paints from the outside in: grey, frame, picture, then hotspots on top. It works in unscrolled
// view coordinates, since the port's origin already holds the scroll position. Each way out after
// the clip is set clears it again.
void ImageView::Draw(RgnHandle region) {
    cPort* port = port_.get();
    if (!port || !port->GetDC()) return;
    cShortRect zoomed;
    GetImageRect(&zoomed, true);
    cShortRect framed = zoomed;
    // The negative inset grows the rectangle by 2 pixels on each side, which is the width of the
    // frame.
    InsetShortRect(&framed, -2, -2);
    cShortRect all;
    port->GetPortRect(&all);
    if (region) port->SetClip(region);
    // The grey around the picture, painted around the frame so that the
    // picture's own pixels are never painted twice.
    port->SetForeColor(kLightGrayColor);
    // Above, below, left and right of the frame. When the picture reaches past the window's edge a
    // band's sides cross, and the test in the loop skips it.
    const cShortRect bands[4] = {
        {all.top, all.left, framed.top, all.right},
        {framed.bottom, all.left, all.bottom, all.right},
        {framed.top, all.left, framed.bottom, framed.left},
        {framed.top, framed.right, framed.bottom, all.right},
    };
    for (const cShortRect& band : bands)
        if (band.bottom > band.top && band.right > band.left) port->PaintRect(band);
    if (!picture_) {
        port->SetClip(nullptr);
        return;
    }
    // A link dragged over the picture away from the hotspots would become
    // its default link: the frame lights up as a hotspot does.
    const bool lit = editor_ && editor_->DropArea() == kDefaultAreaIndex;
    port->SetForeColor(lit ? GetHiliteColor(colorIndex_) : kImageFrameColor);
    for (const cShortRect& band : {cShortRect{framed.top, framed.left, zoomed.top, framed.right},
                                   cShortRect{zoomed.bottom, framed.left, framed.bottom, framed.right},
                                   cShortRect{zoomed.top, framed.left, zoomed.bottom, zoomed.left},
                                   cShortRect{zoomed.top, zoomed.right, zoomed.bottom, framed.right}})
        port->PaintRect(band);
    if (transparent_) {
        // Transparent pixels show the grey beneath.
        port->SetForeColor(kLightGrayColor);
        port->PaintRect(zoomed);
    }
    if (cOffscreenPort* image = picture_->Lock(false)) {
        port->SetForeColor(kBlackColor);
        // For a transparent picture the back colour tells the blit which pixels to leave out. It
        // is set back to white afterwards so that later drawing doesn't use it.
        port->SetBackColor(transparent_ ? transparentColor_ : kWhiteColor);
        // The whole picture is the source and the zoomed rectangle the target, so the blit itself
        // does the scaling.
        const cShortRect source{0, 0, static_cast<std::int16_t>(image->Height()),
                                static_cast<std::int16_t>(image->Width())};
        BlitRect(image->GetDC(), source, port->GetDC(), zoomed, transparent_ ? kTransparentRop : 0,
                 image->GetBits(nullptr) != nullptr);
        port->SetBackColor(kWhiteColor);
        picture_->Unlock();
    }
    DrawHotspots(region);
    port->SetClip(nullptr);
}

// Index 2 gives blue, for example; an index outside 0 to 7, such as -1 or 8, gives black.
cRgbColor GetMapColor(std::int32_t index) {
    static constexpr cRgbColor kColors[8] = {
        {0xFFFF, 0, 0},      {0, 0xFFFF, 0},      {0, 0, 0xFFFF},      {0x6666, 0xFFFF, 0xFFFF},
        {0xFFFF, 0x3333, 0xCCCC}, {0xFFFF, 0xFFFF, 0}, {0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF},
    };
    return index >= 0 && index < 8 ? kColors[index] : kBlackColor;
}

// Draws an unfinished polygon, then the hotspots. The polygon's lines are clipped to the picture,
// because its rubber line follows the pointer beyond it; the wider clip is put back before the
// editor draws.
void ImageView::DrawHotspots(RgnHandle region) {
    if (!editor_) return;
    cPort* port = port_.get();
    if (editor_->DrawingPolygon()) {
        cShortRect zoomed;
        GetImageRect(&zoomed, true);
        cTempRgn lines(zoomed);
        if (region) lines.Intersect(region);
        port->SetClip(lines);
        editor_->DrawPendingPolygon();
        port->SetClip(region);
    }
    editor_->Draw(region);
}

// Scrolls to the present position, which makes ScrollTo recompute the bars and limit the offset.
// If the picture shrinks so that the furthest offset is 120, an offset of 300 becomes 120.
void ImageView::UpdateScrollSizes(bool redraw) {
    ScrollTo(scrollH_, scrollV_);
    if (redraw) Redraw();
}

// Decides which bars are needed, limits the position to what they allow and moves the port's
// origin. It doesn't repaint; callers that need that call Redraw afterwards.
void ImageView::ScrollTo(std::int32_t h, std::int32_t v) {
    if (!surface_) return;
    const std::int16_t percent = ZoomPercent();
    const std::int32_t totalWidth = picture_ ? Scaled(picture_->GetWidth(), percent) + 2 * kImageMargin : 0;
    const std::int32_t totalHeight = picture_ ? Scaled(picture_->GetHeight(), percent) + 2 * kImageMargin : 0;
    int clientWidth = 0, clientHeight = 0;
    if (!surface_->ClientArea(&clientWidth, &clientHeight)) {
        clientWidth = surface_->Width();
        clientHeight = surface_->Height();
    }
    // A bar takes room from the other direction, which may then need one too.
    bool horizontal = totalWidth > clientWidth;
    bool vertical = totalHeight > clientHeight - (horizontal ? platform::kSurfaceBarThickness : 0);
    // The width is tested again now that the vertical bar is known. With bars 16 thick, a total of
    // 500 by 300 in a client area of 500 by 290 needs a vertical bar, which leaves 484 of width
    // and so calls for a horizontal one too.
    horizontal = totalWidth > clientWidth - (vertical ? platform::kSurfaceBarThickness : 0);
    const std::int32_t pageWidth = clientWidth - (vertical ? platform::kSurfaceBarThickness : 0);
    const std::int32_t pageHeight = clientHeight - (horizontal ? platform::kSurfaceBarThickness : 0);
    // A direction without a bar goes back to 0, or part of the picture would stay out of view with
    // no means to reach it.
    scrollH_ = horizontal ? std::clamp(h, 0, std::max(0, totalWidth - pageWidth)) : 0;
    scrollV_ = vertical ? std::clamp(v, 0, std::max(0, totalHeight - pageHeight)) : 0;
    surface_->ShowScrollBar(false, horizontal);
    surface_->ShowScrollBar(true, vertical);
    if (horizontal) {
        surface_->EnableScrollBar(false, true);
        surface_->SetScrollRange(false, totalWidth - pageWidth, pageWidth);
        surface_->SetScrollPosition(false, scrollH_);
    }
    if (vertical) {
        surface_->EnableScrollBar(true, true);
        surface_->SetScrollRange(true, totalHeight - pageHeight, pageHeight);
        surface_->SetScrollPosition(true, scrollV_);
    }
    if (port_) {
        ReleaseDrawFocus(this);
        // Draw relies on this origin to shift the picture, and PortOrigin returns the same two
        // values for the pointer.
        port_->SetOrigin(static_cast<std::int16_t>(scrollH_), static_cast<std::int16_t>(scrollV_));
    }
}

void ImageView::OnSize() {
    PCommonView::OnSize();
    UpdateScrollSizes(true);
}

// Works out a target without checking its range, because ScrollTo limits it: a page up of 400 from
// 100 gives -300 and ends at 0. An unknown code returns without a repaint.
void ImageView::OnScroll(bool vertical, int code, std::int32_t position) {
    const std::int32_t now = vertical ? scrollV_ : scrollH_;
    int width = 0, height = 0;
    if (surface_) {
        width = surface_->Width();
        height = surface_->Height();
    }
    const std::int32_t page = vertical ? height : width;
    std::int32_t to = now;
    switch (code) {
    case platform::kScrollLineUp: to = now - kScrollStep; break;
    case platform::kScrollLineDown: to = now + kScrollStep; break;
    case platform::kScrollPageUp: to = now - page; break;
    case platform::kScrollPageDown: to = now + page; break;
    case platform::kScrollTop: to = 0; break;
    // No accepted zoom makes the picture larger than this, so it always lands on the last
    // position.
    case platform::kScrollBottom: to = kLargestSide; break;
    case platform::kScrollThumbTrack:
    case platform::kScrollThumbPosition: to = position; break;
    default: return;
    }
    if (vertical)
        ScrollTo(scrollH_, to);
    else
        ScrollTo(to, scrollV_);
    Redraw();
}

// Takes both directions at once; ScrollTo limits the sums and holds a direction that has no bar at
// 0.
void ImageView::OnWheel(int dh, int dv) {
    ScrollTo(scrollH_ + dh, scrollV_ + dv);
    Redraw();
}
