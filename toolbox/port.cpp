/*
 * Keeps drawing settings such as colours, pen, origin and font, and passes them on to a platform
 * context that may come and go. For a window port the outermost Lock makes or borrows the context
 * and the matching Unlock drops it; a port without a window draws through whatever AttachDC gave
 * it. Without a context nothing is drawn, but colours and origin set meanwhile are kept and
 * applied by the next AttachDC. Callers use logical coordinates, which the origin relates to
 * device ones. The free functions and the colour saver work on gCurrentPort, which cPortSaver sets
 * and puts back.
 */
#include "toolbox/port.h"

#include <algorithm>
#include <new>

#include "platform/font.h"
#include "platform/surface.h"
#include "toolbox/font_cache.h"
#include "toolbox/graphics.h"

namespace {

// Set when font_ no longer matches the chosen index, size and style; RealizeFont clears it.
constexpr std::uint8_t kFontChanged = 1;
// While set, FrameRect and FrameRectPattern add to path_ instead of drawing. Ovals and regions do
// not look at it.
constexpr std::uint8_t kRecordingPath = 2;
constexpr std::uint8_t kCallerContext = 4;

platform::Rect PRect(const cShortRect& r) {
    return ToPlatformRect(r);
}

} // namespace

cPort::cPort(platform::Surface* window) : window_(window) {}

cPort::~cPort() {
    while (lockCount_ > 0)
        Unlock();
}

// The port only borrows the context, which must stay alive until it is detached or replaced. Null
// detaches it.
void cPort::AttachDC(platform::DeviceContext* context, std::int32_t width, std::int32_t height) {
    dc_ = context;
    width_ = width;
    height_ = height;
    if (!dc_) return;
    dc_->SetWindowOrigin(originH_, originV_);
    dc_->SetBackColor(backColor_.ToColorRef());
    dc_->SetTextColor(foreColor_.ToColorRef());
    // Unlike the colours and origin, the pen does not carry over: a new context starts with the
    // default pen in black, whatever foreColor_ is.
    pen_ = cPenState{};
    penColor_ = kBlackColor;
    ApplyPen();
    dc_->SelectPalette(GetAppPalette());
}

// Locks nest. Only the first one of a window port attaches a context, so a context passed to an
// inner call is ignored; on a port without a window just the count changes.
void cPort::Lock(platform::DeviceContext* context) {
    ++lockCount_;
    if (lockCount_ != 1 || !window_) return;
    if (context) {
        flags_ |= kCallerContext;
    } else {
        // If memory runs out the context is null. The lock still counts and must be undone, but
        // drawing calls do nothing.
        ownDC_.reset(new (std::nothrow) platform::DeviceContext(window_));
        context = ownDC_.get();
    }
    AttachDC(context, window_->Width(), window_->Height());
}

// An Unlock too many is ignored. The last one also forgets the font choice and any path being
// recorded, so both must be set up again under the next lock.
void cPort::Unlock() {
    if (lockCount_ <= 0) return;
    if (--lockCount_ > 0) return;
    ReleaseFont();
    // A context lent by a caller, or attached to a port without a window, outlives the lock. It
    // must not keep the font just released, nor this user's pen and mix mode.
    if (dc_) {
        dc_->SelectFont(nullptr);
        dc_->SetPen(0x02000000, 1, 1);
        dc_->SetMixMode(platform::kMixCopy);
    }
    if (window_) {
        ownDC_.reset();
        // A window port holds no context between locks, so later drawing calls find null rather
        // than a context that is gone.
        dc_ = nullptr;
    }
    flags_ = 0;
    fontIndex_ = 0;
    fontSize_ = 0;
    fontStyle_ = 0;
    path_.reset();
}

void cPort::ApplyPen() {
    if (!dc_) return;
    dc_->SetPen(penColor_.ToColorRef(), pen_.width, pen_.height);
    dc_->SetMixMode(pen_.mode);
}

void cPort::SetForeColor(const cRgbColor& color) {
    foreColor_ = color;
    if (dc_) dc_->SetTextColor(color.ToColorRef());
    // The test is against the pen's colour, not the old foreColor_, because ResetPen and AttachDC
    // blacken the pen alone. With a red foreground, ResetPen followed by SetForeColor(red) must
    // still turn the pen red.
    if (!(penColor_ == color)) {
        penColor_ = color;
        ApplyPen();
    }
}

void cPort::SetBackColor(const cRgbColor& color) {
    backColor_ = color;
    if (dc_) dc_->SetBackColor(color.ToColorRef());
}

// Without a context the answer is black. Otherwise a pixel value of 0x00112233 is passed to Set as
// 0x11, 0x22, 0x33.
void cPort::GetPixelColor(std::int16_t h, std::int16_t v, cRgbColor* out) const {
    if (!dc_) {
        *out = kBlackColor;
        return;
    }
    const std::uint32_t rgb = dc_->GetPixel(h, v) & 0x00FFFFFF;
    out->Set(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
             static_cast<std::uint8_t>(rgb));
}

cPenState cPort::GetPenState() const {
    return pen_;
}

// The pen's colour is held apart in penColor_ and stays as it is, so code that changed the colour
// must put it back through SetForeColor.
void cPort::SetPenState(const cPenState& state) {
    pen_ = state;
    ApplyPen();
}

// foreColor_ and the context's text colour are left alone, so the pen may differ from the
// foreground until the next SetForeColor.
void cPort::ResetPen() {
    pen_ = cPenState{};
    penColor_ = kBlackColor;
    ApplyPen();
}

void cPort::SetPenMode(std::int32_t mode) {
    pen_.mode = mode;
    if (dc_) dc_->SetMixMode(mode);
}

void cPort::SetPenSize(std::int16_t h, std::int16_t v) {
    if (pen_.width == h && pen_.height == v) return;
    pen_.width = h;
    pen_.height = v;
    ApplyPen();
}

// The rectangle starts at (0, 0) whatever the origin; GetClip and GetClipBox shift it themselves.
// A window is asked for its present size, other ports give the size from AttachDC.
void cPort::GetPortRect(cShortRect* out) const {
    if (window_) {
        SetShortRect(out, 0, 0, static_cast<std::int16_t>(window_->Width()),
                     static_cast<std::int16_t>(window_->Height()));
    } else {
        SetShortRect(out, 0, 0, static_cast<std::int16_t>(width_),
                     static_cast<std::int16_t>(height_));
    }
}

// The logical point (h, v) falls on device (0, 0): with the origin at (100, 50), logical (120, 60)
// is pixel (20, 10).
void cPort::SetOrigin(std::int16_t h, std::int16_t v) {
    originH_ = h;
    originV_ = v;
    if (dc_) dc_->SetWindowOrigin(h, v);
}

// Takes a region in logical coordinates, and null lifts the clip. The clip lives in the context
// alone, so a call without one is lost.
void cPort::SetClip(RgnHandle region) {
    if (!dc_) return;
    if (!region) {
        dc_->SetClip(nullptr);
        return;
    }
    // The shift is made on a copy, which leaves the caller's region in logical coordinates. With
    // the origin at (100, 50), a left edge of 120 becomes 20.
    platform::Region device(*region);
    if (gPrinting) {
        // While printing, clips are rectangles (no printer mapping yet: device
        // units are the port's).
        platform::Rect box;
        device.Bounds(&box);
        device.SetRect(box);
        device.Offset(-originH_, -originV_);
    } else {
        device.Offset(-originH_, -originV_);
    }
    dc_->SetClip(&device);
}

void cPort::ClipToRect(const cShortRect& rect) {
    cTempRgn region(rect);
    SetClip(region);
}

// Gives logical coordinates, so the result can be handed straight back to SetClip. When no clip is
// set it is the whole port.
void cPort::GetClip(RgnHandle region) const {
    if (dc_ && dc_->GetClip(region)) {
        region->Offset(originH_, originV_);
        return;
    }
    cShortRect r;
    GetPortRect(&r);
    OffsetShortRect(&r, originH_, originV_);
    SetRegionToRect(region, r);
}

void cPort::GetClipBox(cShortRect* out) const {
    platform::Region clip;
    // An empty clip is answered like a missing one, with the whole port.
    if (dc_ && dc_->GetClip(&clip) && !clip.IsEmpty()) {
        clip.Offset(originH_, originV_);
        GetRegionBounds(&clip, out);
        return;
    }
    GetPortRect(out);
    OffsetShortRect(out, originH_, originV_);
}

void cPort::MoveTo(std::int16_t h, std::int16_t v) {
    if (dc_) dc_->MoveTo(h, v);
}

cShortPoint cPort::GetPenPosition() const {
    if (!dc_) return {};
    const platform::Point p = dc_->PenPosition();
    // The vertical coordinate comes first in cShortPoint, hence y before x.
    return cShortPoint{static_cast<std::int16_t>(p.y), static_cast<std::int16_t>(p.x)};
}

void cPort::LineBy(std::int16_t dh, std::int16_t dv) {
    if (!dc_) return;
    const platform::Point p = dc_->PenPosition();
    dc_->LineTo(p.x + dh, p.y + dv);
}

void cPort::InvertRect(const cShortRect& rect) {
    if (dc_) dc_->InvertRect(PRect(rect));
}

void cPort::FrameRect(const cShortRect& rect) {
    // Tested before the context, since recording needs none.
    if (flags_ & kRecordingPath) {
        path_->UniteRect(PRect(rect));
        return;
    }
    if (dc_) dc_->FrameRect(PRect(rect));
}

void cPort::EraseRect(const cShortRect& rect) {
    if (dc_) dc_->FillRect(PRect(rect), backColor_.ToColorRef());
}

void cPort::PaintRect(const cShortRect& rect) {
    if (dc_) dc_->FillRect(PRect(rect), foreColor_.ToColorRef());
}

void cPort::FrameOval(const cShortRect& rect) {
    if (dc_) dc_->FrameEllipse(PRect(rect));
}

void cPort::PaintOval(const cShortRect& rect) {
    if (dc_) dc_->FillEllipse(PRect(rect), foreColor_.ToColorRef());
}

void cPort::FrameRegion(RgnHandle region) {
    if (dc_) dc_->FrameRegion(*region, foreColor_.ToColorRef(), pen_.width, pen_.height);
}

void cPort::EraseRegion(RgnHandle region) {
    if (dc_) dc_->FillRegion(*region, backColor_.ToColorRef());
}

void cPort::PaintRegion(RgnHandle region) {
    // Painted in the pen's mix mode, so that a not-xor paint undoes itself.
    if (dc_) dc_->FillRegion(*region, foreColor_.ToColorRef(), true);
}

void cPort::FillRegionPattern(RgnHandle region, cPattern* pattern) {
    const std::uint8_t* rows = pattern ? pattern->GetBrush() : nullptr;
    if (!dc_ || !rows) return;
    cShortRect box;
    GetRegionBounds(region, &box);
    // The pattern's offset follows the region's box, modulo its 8 pixels. A distance of 13 gives
    // (8 - 5) % 8 = 3, and for 16 the outer % 8 turns 8 into 0.
    const int dh = std::abs(box.left - originH_);
    const int dv = std::abs(box.top - originV_);
    const platform::Point saved = dc_->BrushOrigin();
    dc_->SetBrushOrigin((8 - dh % 8) % 8, (8 - dv % 8) % 8);
    dc_->FillRegionPattern(*region, rows, foreColor_.ToColorRef(), backColor_.ToColorRef());
    // The brush origin belongs to the context and would shift later pattern fills if it were left
    // changed.
    dc_->SetBrushOrigin(saved.x, saved.y);
}

void cPort::FrameRectPattern(const cShortRect& rect, cPattern* pattern) {
    if (flags_ & kRecordingPath) {
        FrameRect(rect);
        return;
    }
    const std::uint8_t* rows = pattern ? pattern->GetBrush() : nullptr;
    if (!dc_ || !rows) return;
    dc_->FrameRectPattern(PRect(rect), pen_.width, pen_.height, rows, foreColor_.ToColorRef(),
                          backColor_.ToColorRef());
}

void cPort::FrameRegionPattern(RgnHandle region, cPattern* pattern) {
    const std::uint8_t* rows = pattern ? pattern->GetBrush() : nullptr;
    if (!dc_ || !rows) return;
    // A pen size of 0 still gives a border one pixel wide.
    const int w = std::max<int>(pen_.width, 1), h = std::max<int>(pen_.height, 1);
    platform::Region inner(*region), shifted(*region);
    // A point stays in inner only if the region also covers the points a pen's width to its left
    // and right and a pen's height above and below. A 10 by 10 square with a pen of 1 leaves 8 by
    // 8, so the border is 36 pixels, all inside the region.
    for (const auto& d : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
        shifted = *region;
        shifted.Offset(d.first, d.second);
        inner.Combine(inner, shifted, platform::RegionOp::Intersect);
    }
    platform::Region border;
    border.Combine(*region, inner, platform::RegionOp::Difference);
    dc_->FillRegionPattern(border, rows, foreColor_.ToColorRef(), backColor_.ToColorRef());
}

void cPort::ScrollRect(const cShortRect& rect, std::int16_t dh, std::int16_t dv,
                       RgnHandle updateRegion) {
    if (!dc_) {
        // Nothing moved, so the caller must not find an old area to redraw here.
        if (updateRegion) updateRegion->SetEmpty();
        return;
    }
    dc_->ScrollRect(PRect(rect), dh, dv, updateRegion);
}

void cPort::GetMouse(cShortPoint* out) const {
    int x = 0, y = 0;
    // On failure the point is left untouched, so the caller should give it a value beforehand.
    if (!window_ || !window_->CursorPosition(&x, &y)) return;
    out->h = static_cast<std::int16_t>(x + originH_);
    out->v = static_cast<std::int16_t>(y + originV_);
}

// Takes off the origin, then adds the window's place on the screen: with an origin of 100 and a
// window at 300, h = 120 becomes 320. ScreenToLocal undoes it.
void cPort::LocalToScreen(cShortPoint* point) const {
    int x = 0, y = 0;
    if (window_) window_->ScreenOffset(&x, &y);
    point->h = static_cast<std::int16_t>(point->h - originH_ + x);
    point->v = static_cast<std::int16_t>(point->v - originV_ + y);
}

void cPort::ScreenToLocal(cShortPoint* point) const {
    int x = 0, y = 0;
    if (window_) window_->ScreenOffset(&x, &y);
    point->h = static_cast<std::int16_t>(point->h - x + originH_);
    point->v = static_cast<std::int16_t>(point->v - y + originV_);
}

void cPort::DeviceToLogicalRect(cShortRect* rect) const {
    OffsetShortRect(rect, originH_, originV_);
}
void cPort::LogicalToDeviceRect(cShortRect* rect) const {
    OffsetShortRect(rect, static_cast<std::int16_t>(-originH_),
                    static_cast<std::int16_t>(-originV_));
}

// The region is replaced by its shifted bounding box, so an L shape comes back as a full
// rectangle. RegionToDevice does the same in the other direction.
void cPort::RegionToLogical(RgnHandle region) const {
    cShortRect box;
    GetRegionBounds(region, &box);
    DeviceToLogicalRect(&box);
    SetRegionToRect(region, box);
}

void cPort::RegionToDevice(RgnHandle region) const {
    cShortRect box;
    GetRegionBounds(region, &box);
    LogicalToDeviceRect(&box);
    SetRegionToRect(region, box);
}

// The font setters only note the choice. The font itself is fetched at the next measuring or
// drawing call, so changing index, size and style together costs one lookup.
void cPort::SetFontIndex(std::int32_t index) {
    if (index == fontIndex_) return;
    fontIndex_ = index;
    flags_ |= kFontChanged;
}

void cPort::SetFontSize(std::int32_t size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    flags_ |= kFontChanged;
}

void cPort::SetFontStyle(std::uint8_t style) {
    if (style == fontStyle_) return;
    fontStyle_ = style;
    flags_ |= kFontChanged;
}

// Fonts come from the cache and are handed back to it, not deleted here.
void cPort::ReleaseFont() {
    if (!font_) return;
    if (cFontCache* cache = GetFontCache()) cache->Release(font_);
    font_ = nullptr;
}

// Called first by everything that measures or draws text. font_ can still be null afterwards,
// without a context or a cache, so callers must check it.
void cPort::RealizeFont() {
    if (font_ && !(flags_ & kFontChanged)) return;
    flags_ &= static_cast<std::uint8_t>(~kFontChanged);
    if (!dc_) return;
    ReleaseFont();
    cFontCache* cache = GetFontCache();
    if (!cache) return;
    font_ = cache->SelectFont(dc_, fontIndex_, fontSize_, fontStyle_);
}

void cPort::GetFontMetrics(cFontMetrics* out) {
    RealizeFont();
    *out = cFontMetrics{};
    if (!font_) return;
    const platform::FontMetrics& m = font_->Metrics();
    out->ascent = static_cast<std::int16_t>(m.ascent);
    out->descent = static_cast<std::int16_t>(m.descent);
    out->widest = static_cast<std::int16_t>(m.maxWidth);
    out->average = static_cast<std::int16_t>(m.averageWidth);
    out->leading = static_cast<std::int16_t>(m.externalLeading);
}

const float* cPort::GetCharWidths() {
    RealizeFont();
    cFontCache* cache = GetFontCache();
    return font_ && cache ? cache->GetWidths(font_) : nullptr;
}

std::int32_t cPort::TextWidth(const void* bytes, std::int32_t count) {
    RealizeFont();
    if (!font_ || count <= 0) return 0;
    return font_->TextWidth(static_cast<const unsigned char*>(bytes), count);
}

void cPort::DrawText(const void* bytes, std::int32_t count) {
    RealizeFont();
    if (!dc_ || count <= 0) return;
    dc_->SelectFont(font_);
    dc_->DrawText(static_cast<const unsigned char*>(bytes), count);
}

// Starts with an empty region; a second call drops what was recorded so far. path_ and the flag
// are set together, as FrameRect uses path_ on the strength of the flag alone.
void cPort::BeginRegionPath() {
    path_ = std::make_unique<platform::Region>();
    flags_ |= kRecordingPath;
}

// Returns null when nothing is being recorded. Otherwise the result is a new region for the caller
// to keep, separate from path_.
RgnHandle cPort::EndRegionPath() {
    if (!(flags_ & kRecordingPath)) return nullptr;
    flags_ &= static_cast<std::uint8_t>(~kRecordingPath);
    RgnHandle out = NewRegion();
    out->CopyFrom(*path_);
    path_.reset();
    return out;
}

// Changes the global only; unlike cPortSaver it takes no lock, so a window port must be locked
// separately before it can draw.
void SwapCurrentPort(cPort* port, cPort** saved) {
    if (saved) *saved = gCurrentPort;
    gCurrentPort = port;
}

void RestoreCurrentPort(cPort* saved) {
    gCurrentPort = saved;
}

// A null port is allowed and leaves no port current until the saver ends.
cPortSaver::cPortSaver(cPort* port) : port_(port), previous_(gCurrentPort) {
    if (port_) port_->Lock();
    gCurrentPort = port_;
}

cPortSaver::~cPortSaver() {
    gCurrentPort = previous_;
    if (port_) port_->Unlock();
}

// Saves the colours and sets black on white. The destructor writes to whichever port is current by
// then, so the same one must be current at both ends.
cColorSaver::cColorSaver() {
    if (!gCurrentPort) return;
    fore_ = gCurrentPort->GetForeColor();
    back_ = gCurrentPort->GetBackColor();
    gCurrentPort->SetForeColor(kBlackColor);
    gCurrentPort->SetBackColor(kWhiteColor);
}

cColorSaver::~cColorSaver() {
    if (!gCurrentPort) return;
    gCurrentPort->SetForeColor(fore_);
    gCurrentPort->SetBackColor(back_);
}

// Updates that were already off are not turned on again at the end, so with nested guards the
// outermost decides.
cRedrawGuard::cRedrawGuard(platform::Surface* window)
    : window_(window), wasVisible_(window && window->UpdatesEnabled()) {
    if (wasVisible_) window_->SetUpdatesEnabled(false);
}

cRedrawGuard::~cRedrawGuard() {
    if (wasVisible_) window_->SetUpdatesEnabled(true);
}

// Black on white keeps the outline independent of the port's colours. Not-xor mixing undoes itself
// when applied twice, which suits an outline that is drawn and then taken off.
void DrawDragOutline(const cShortRect& rect, bool gray, std::int16_t penSize, bool xorMode) {
    cPort* port = gCurrentPort;
    if (!port) return;
    cColorSaver colors;
    const cPenState saved = port->GetPenState();
    port->SetPenSize(penSize, penSize);
    port->SetPenMode(xorMode ? platform::kMixNotXor : platform::kMixCopy);
    if (gray) {
        port->FrameRectPattern(rect, GetGrayPattern());
    } else {
        port->FrameRect(rect);
    }
    port->SetPenState(saved);
}

void FrameInColor(const cShortRect& rect, std::int16_t penSize, const cRgbColor* color) {
    cPort* port = gCurrentPort;
    if (!port) return;
    const cRgbColor fore = port->GetForeColor();
    const cPenState saved = port->GetPenState();
    // Must come before the size and colour, as it overwrites both. It also clears a leftover mix
    // mode; the saved state brings size and mode back at the end.
    port->ResetPen();
    port->SetPenSize(penSize, penSize);
    port->SetForeColor(color ? *color : kBlackColor);
    port->FrameRect(rect);
    port->SetForeColor(fore);
    port->SetPenState(saved);
}

// scratch receives the old clip, so the caller can restore it with SetClip(scratch). SetClip works
// on its own copy, so both may die on return.
void IntersectClipRegion(RgnHandle region, RgnHandle scratch) {
    if (!gCurrentPort) return;
    gCurrentPort->GetClip(scratch);
    cTempRgn both;
    CombineRegions(scratch, region, both, platform::RegionOp::Intersect);
    gCurrentPort->SetClip(both);
}

// Fills thin rectangles directly, leaving the port's pen alone. The second colour owns the top
// right and bottom left corners: for 0, 0, 10, 10 the first covers x 0 to 8 of the top row, and
// the second the whole column x = 9.
void DrawTwoToneFrame(const cShortRect& rect, ColorRef color1, ColorRef color2) {
    cPort* port = gCurrentPort;
    if (!port || !port->GetDC()) return;
    platform::DeviceContext* dc = port->GetDC();
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    dc->FillRect({l, t, r - 1, t + 1}, color1);
    dc->FillRect({l, t, l + 1, b - 1}, color1);
    dc->FillRect({r - 1, t, r, b}, color2);
    dc->FillRect({l, b - 1, r, b}, color2);
}

void DrawBevelFrame(const cShortRect& rect, bool raised) {
    if (!gCurrentPort) return;
    // On a white background the light edge is toned down, as it would otherwise vanish.
    const ColorRef light =
        gCurrentPort->GetBackColor() == kWhiteColor ? ColorRef{0x02D0D0D0} : ColorRef{0x02FFFFFF};
    const ColorRef dark = 0x02808080;
    if (raised) {
        DrawTwoToneFrame(rect, light, dark);
    } else {
        DrawTwoToneFrame(rect, dark, light);
    }
}

// Two frames, one inside the other, each with its darker colour at the top left. Together they
// take 2 pixels on every side.
void DrawSunkenFrame(const cShortRect& rect) {
    DrawTwoToneFrame(rect, 0x02656565, 0x02FFFFFF);
    cShortRect inner = rect;
    InsetShortRect(&inner, 1, 1);
    DrawTwoToneFrame(inner, 0x02000000, 0x02C0C0C0);
}

// The counterpart of DrawSunkenFrame, equally thick, with the lighter colours at the top left.
void DrawRaisedFrame(const cShortRect& rect) {
    DrawTwoToneFrame(rect, 0x02FFFFFF, 0x02000000);
    cShortRect inner = rect;
    InsetShortRect(&inner, 1, 1);
    DrawTwoToneFrame(inner, kLightGrayColor.ToColorRef(), 0x02808080);
}
