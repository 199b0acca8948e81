/*
 * Shows an inline picture in a page with its border, link, text and image map, and converts it to
 * and from tag attributes, scrap data and change records. The picture is shared by use counts: an
 * element holds one use, taken over or added, and Empty gives it back. A client-side map with
 * content outranks the form-image flag, so GetClientMap and IsInputImage settle which of the two
 * applies for flags, writing and copying. While a map editor is attached, its zoom enters
 * GetContentSize and input is passed to it; SetHoverState with 0 detaches it and restores the
 * natural size.
 */
#include "elements/image_element.h"

#include <chrono>
#include <cstring>
#include <new>

#include "elements/icon_element.h"
#include "elements/image_map.h"
#include "elements/picture_cache.h"
#include "elements/tag_holders.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "toolbox/image_codecs.h"
#include "toolbox/memory.h"
#include "toolbox/offscreen_port.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"

cImageElement::cImageElement(cFlowEngine* owner, cPictureRef* picture)
    : cSizedElement(owner), picture_(picture) {
    // A picture that is not decoded yet gives no size here; TakePictureSize fills it in once
    // loading is done.
    if (picture_ && picture_->GetImage())
        SetSizeValues(picture_->GetWidth(), picture_->GetHeight());
}

void cImageElement::TakePictureSize() {
    if (!picture_) return;
    // Each side is filled in by itself, without keeping proportions: a given width of 120 with no
    // height and a picture of 60 x 40 gives 120 x 40.
    SetSizeValues(Width() < 0 ? picture_->GetWidth() : Width(), Height() < 0 ? picture_->GetHeight() : Height());
}

cImageElement::~cImageElement() {
    Empty();
    link_.Clear();
    if (gImageElementGoneHook) gImageElementGoneHook(this);
}

void cImageElement::DetachMapEditor() {
    cElementMapEditor* editor = editor_;
    // The member is cleared before the delete, so that anything reached from the editor's
    // destructor finds no editor attached and a zoom of 100.
    editor_ = nullptr;
    delete editor;
}

// Frees what the element owns and sets each pointer to null, so a second call does nothing. The
// border, the link and the form-image and ISMAP flags are left as they are; CopyFrom overwrites
// them, while ReadScrapFlavor keeps them for the pasted picture.
void cImageElement::Empty() {
    if (editor_) {
        DetachMapEditor();
        if (gImageSelectionHook) gImageSelectionHook(this, false);
    }
    // The export object was built on picture_, so it goes before the use of the picture is given
    // back.
    delete export_;
    export_ = nullptr;
    if (picture_) picture_->Release();
    picture_ = nullptr;
    FreeCopy(text_);
    text_ = nullptr;
    delete map_;
    map_ = nullptr;
    FreeCopy(usemap_);
    usemap_ = nullptr;
}

cRunObject* cImageElement::Clone() const {
    auto* copy = AllocationAllowed() ? new (std::nothrow) cImageElement(nullptr, nullptr) : nullptr;
    return FinishClone(*this, copy);
}

// Copies part by part and carries on after a failure, so one missing part does not cost the
// others. The editor and the export object are not copied. Another kind of element gives just its
// base part.
ResultCode cImageElement::CopyFrom(const cRunObject& other) {
    if (const ResultCode r = cSizedElement::CopyFrom(other); r != kNoErr) return r;
    const auto* image = dynamic_cast<const cImageElement*>(&other);
    // Copying from itself must stop here, because Empty would free the very parts about to be
    // copied.
    if (!image || image == this) return kNoErr;
    Empty();
    picture_ = image->picture_;
    // The copy needs a use of its own, since its Empty will release one.
    if (picture_) picture_->AddUse();
    border_ = image->border_;
    // Takes the effective state, not the raw flag: a source with the flag set and a map that
    // counts is copied as a plain image.
    formImage_ = image->IsInputImage() ? 1 : 0;
    isMap_ = image->isMap_;
    ResultCode result = kNoErr;
    if (image->text_) {
        text_ = NewPStringCopyKeepingEmpty(image->text_, -1);
        if (!text_) result = kMemFullErr;
    }
    if (link_.CopyFrom(&image->link_) != kNoErr) result = kMemFullErr;
    // An empty map, as an editor may have put there, is not copied, and without a map the USEMAP
    // name is left out too.
    if (const cImageMap* map = image->GetClientMap()) {
        map_ = map->Clone();
        if (!map_) result = kMemFullErr;
    }
    if (image->usemap_ && map_) {
        usemap_ = NewPStringCopy(image->usemap_, -1);
        if (!usemap_) result = kMemFullErr;
    }
    return result;
}

bool cImageElement::IsInputImage() const {
    return formImage_ && !GetClientMap();
}

const cImageMap* cImageElement::GetClientMap() const {
    return map_ && !map_->IsEmpty() ? map_ : nullptr;
}

bool cImageElement::IsMarked() const {
    // Tests map_ itself and not GetClientMap, so an image whose map is still empty in the editor
    // is already framed in the link colour.
    return link_.URL() || IsInputImage() || isMap_ || map_;
}

std::uint32_t cImageElement::GetFlags() const {
    std::uint32_t flags = cSizedElement::GetFlags() | kRunHasLink;
    if (IsInputImage()) flags |= kRunFormField;
    if (editor_) {
        // Keys are asked for once the map has content; with an empty map the editor stays attached
        // but the flag is not set.
        if (GetClientMap()) flags |= kRunTakesKeys | kRunMapEditing;
        // Handles would resize the zoomed picture, not the image.
        if (editor_->GetZoomPercent() != 100) flags &= ~static_cast<std::uint32_t>(kRunResizeAcross | kRunResizeDown);
    }
    return flags;
}

// Works from the size in use, not from the bounds, so the zoom is never applied twice. A picture
// 100 wide with spacing 3 and border 2 takes 100 * 200 / 100 + 6 + 4 = 210 at a zoom of 200.
void cImageElement::GetContentSize(std::int32_t* height, std::int32_t* width) const {
    cSizedElement::GetContentSize(height, width);
    if (const std::int32_t z = ZoomPercent(); z != 100) {
        // Spacing and border stay unscaled.
        *height = HeightInUse() * z / 100 + 2 * VSpace();
        *width = WidthInUse() * z / 100 + 2 * HSpace();
    }
    *height += 2 * border_;
    *width += 2 * border_;
}

// Answers 0 whenever there is no local file to measure: no picture, no URL, or a URL that does not
// lead to a local path.
std::int64_t cImageElement::GetDataSize() const {
    const cLinkRef* url = GetPictureUrl();
    if (!url) return 0;
    Str255 path{};
    bool notLocal = false;
    if (url->GetLocalPath(path, nullptr, nullptr, &notLocal, true) != kNoErr || notLocal) return 0;
    return FileSizeByName(path);
}

const cLinkRef* cImageElement::GetPictureUrl() const {
    return picture_ ? picture_->GetUrl() : nullptr;
}

cWritablePicture* cImageElement::GetPicture() const {
    // A picture the page links to as it is has nothing to export: its URL is
    // all the writer needs, and pages hold thousands of those.
    if (!picture_ || !picture_->NeedsExport()) return nullptr;
    // The export object is made on first demand and belongs to the element, hence the mutable
    // member. One made for an earlier picture is replaced here, so a caller must not keep the
    // pointer across a change of picture.
    if (export_ && export_->Picture() != picture_) {
        delete export_;
        export_ = nullptr;
    }
    if (!export_ && AllocationAllowed()) export_ = new (std::nothrow) cPictureExport(picture_);
    return export_;
}

void cImageElement::SetPicture(cPictureRef* picture) {
    // The caller hands over one use even when the picture is the same. The element already holds
    // its own, so the extra one is released to keep the count right.
    if (picture_ == picture) {
        if (picture_) picture_->Release();
        return;
    }
    if (picture_) picture_->Release();
    picture_ = picture;
}

ResultCode cImageElement::SetAltText(const void* text, std::int32_t length) {
    // The old text is freed before the new one is read, so the argument must not point into this
    // element's own text_.
    FreeCopy(text_);
    text_ = nullptr;
    // An empty text is kept: ALT="" says the picture shows nothing, which
    // differs from a picture without ALT.
    if (!text) return kNoErr;
    text_ = NewPStringCopyKeepingEmpty(text, length);
    return text_ ? kNoErr : kMemFullErr;
}

// Stores the name length-prefixed with its "#". For "nav", room is 254, count is 3 and at ends as
// 2, so the length byte becomes 2 - 1 + 3 = 4 for "#nav". The argument must not point into
// usemap_, which is freed first.
ResultCode cImageElement::SetUsemapName(const char* text, std::int32_t length) {
    FreeCopy(usemap_);
    usemap_ = nullptr;
    if (!text || length <= 0) return kNoErr;
    // The "#" counts towards the 255 bytes; a longer name is cut.
    const bool hasHash = text[0] == '#';
    const std::int32_t room = hasHash ? 255 : 254;
    const std::int32_t count = length > room ? room : length;
    if (!AllocationAllowed()) return kMemFullErr;
    // One length byte and up to 255 characters: a name of 300 without "#" is cut to 254, and with
    // the "#" the length is exactly 255, the most the byte can hold.
    usemap_ = static_cast<unsigned char*>(std::malloc(256));
    if (!usemap_) return kMemFullErr;
    std::int32_t at = 1;
    if (!hasHash) usemap_[at++] = '#';
    std::memcpy(usemap_ + at, text, static_cast<std::size_t>(count));
    usemap_[0] = static_cast<unsigned char>(at - 1 + count);
    return kNoErr;
}

// With copy clear the element takes the map over whatever the outcome, and deletes it if it does
// not count. The current map is deleted first, so the argument must not be map_ itself.
ResultCode cImageElement::SetClientMap(cImageMap* map, bool copy, bool redraw) {
    delete map_;
    map_ = nullptr;
    ResultCode result = kNoErr;
    if (!map && editor_) {
        // The editor always has a map to draw into.
        map = AllocationAllowed() ? new (std::nothrow) cImageMap : nullptr;
        if (!map) result = kMemFullErr;
        copy = false;
    }
    // An empty map is kept just for an editor; otherwise the old USEMAP name goes with the old
    // map.
    if (map && (!map->IsEmpty() || editor_)) {
        if (copy) {
            map_ = map->Clone();
            if (!map_) result = kMemFullErr;
        } else {
            map_ = map;
        }
        // A name that is already there, such as one read from the tag, is kept, so exchanging the
        // map does not rename it.
        if (map_ && !usemap_) result = MakeUsemapName();
    } else {
        if (map && !copy) delete map;
        FreeCopy(usemap_);
        usemap_ = nullptr;
    }
    // The editor still points to the map deleted above and must get the new one, or null, before
    // it draws or tracks again.
    if (editor_) editor_->SetMap(map_);
    if (redraw) Invalidate(nullptr);
    return result;
}

// Names the map after the picture's file without the extension. When that yields nothing, the
// running clock in milliseconds serves as the name, masked to 31 bits so that the number never
// turns negative.
ResultCode cImageElement::MakeUsemapName() {
    Str255 name{};
    if (const cLinkRef* url = GetPictureUrl()) {
        url->GetLastComponent(name);
        RemoveExtension(name);
    }
    if (name[0] == 0) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        NumberToPString(static_cast<std::int32_t>(ms & 0x7FFFFFFF), name);
    }
    return SetUsemapName(reinterpret_cast<const char*>(name + 1), name[0]);
}

ResultCode cImageElement::SetFromAttrs(cImgAttrs& attrs, const cLinkRef* link, bool formImage,
                                       const char* name, std::int32_t nameLength) {
    // A width or height below 1 counts as not given and is taken from a decoded picture; with no
    // decoded picture the value is passed on unchanged for TakePictureSize to handle.
    std::int32_t width = attrs.width, height = attrs.height;
    if (picture_ && picture_->GetImage()) {
        if (width < 1) width = picture_->GetWidth();
        if (height < 1) height = picture_->GetHeight();
    }
    SetProperties(cSizeProps(width, height, attrs.hspace, attrs.vspace,
                             attrs.align == kNotGivenByte ? -1 : attrs.align));
    // The link is set before the border is chosen, because the default border below depends on
    // link_. A failure here is remembered and reported first, but the other attributes are still
    // taken.
    ResultCode result = SetLink(link);
    TakeExtraAttrs(&attrs);
    formImage_ = formImage ? 1 : 0;
    // A border that is given wins, even 0 on a link. Without one, a link, form image or map gets
    // 2, and a plain image keeps the border it has. The attribute's map matters here just for this
    // choice and is not taken over.
    if (attrs.border != -1)
        border_ = attrs.border;
    else if (link_.URL() || formImage || attrs.isMap || attrs.imageMap)
        border_ = 2;
    ResultCode r = kNoErr;
    if (formImage) {
        // For a form image text_ holds the field's NAME in place of the ALT text; GetName reads it
        // back from there.
        r = SetAltText(nameLength > 0 ? name : nullptr, nameLength);
    } else {
        r = SetAltText(attrs.alt.IsGiven() ? attrs.alt.text : nullptr, attrs.alt.length);
        if (r == kNoErr && attrs.useMap.IsGiven())
            r = SetUsemapName(attrs.useMap.text, attrs.useMap.length);
        isMap_ = attrs.isMap ? 1 : 0;
    }
    return result != kNoErr ? result : r;
}

void cImageElement::GetAttrs(cTagAttrs* holder) const {
    auto* attrs = dynamic_cast<cImgAttrs*>(holder);
    if (!attrs) return;
    GetSizeAttrs(attrs);
    attrs->border = border_;
    if (IsInputImage()) return;
    if (text_) {
        // The holder gets pointers into the element's own text, name and map, not copies, so it
        // must be used before any of them changes.
        attrs->alt.text = reinterpret_cast<const char*>(text_ + 1);
        attrs->alt.length = text_[0];
    }
    attrs->isMap = isMap_;
    if (const cImageMap* map = GetClientMap()) {
        attrs->imageMap = const_cast<cImageMap*>(map);
        if (usemap_) {
            attrs->useMap.text = reinterpret_cast<const char*>(usemap_ + 1);
            attrs->useMap.length = usemap_[0];
        }
    }
}

const char* cImageElement::GetName(std::int32_t* length) const {
    if (!IsInputImage() || !text_) {
        *length = 0;
        return nullptr;
    }
    *length = text_[0];
    return reinterpret_cast<const char*>(text_ + 1);
}

const cLinkRef* cImageElement::GetLinkAt(const cShortPoint* point) const {
    if (point) {
        const cImageMap* map = GetClientMap();
        if (!map && isMap_ && picture_) map = picture_->GetServerMap();
        if (map) {
            cShortRect rect;
            // The rect is asked for at natural scale and the zoom is passed beside it, so the map
            // can relate the point to unscaled areas.
            GetPictureRect(&rect, false);
            std::int32_t index = 0;
            return map->UrlAtPoint(*point, rect, ZoomPercent(), &index);
        }
    }
    return GetLink();
}

// The bounds include spacing and border, which are taken off at the end. With asLaidOut clear the
// far edges are first rebuilt without zoom: left 10, width 100, spacing 3 and border 2 give right
// 120, and then a picture from 15 to 115. An empty or hidden element keeps its bounds as they are.
void cImageElement::GetPictureRect(cShortRect* rect, bool asLaidOut) const {
    *rect = GetBounds();
    if (!IsEmptyOrHidden() && !asLaidOut) {
        rect->bottom = static_cast<std::int16_t>(rect->top + HeightInUse() + 2 * VSpace() +
                                                 2 * border_);
        rect->right = static_cast<std::int16_t>(rect->left + WidthInUse() + 2 * HSpace() +
                                                2 * border_);
    }
    const std::int32_t h = HSpace() + border_, v = VSpace() + border_;
    rect->top = static_cast<std::int16_t>(rect->top + v);
    rect->bottom = static_cast<std::int16_t>(rect->bottom - v);
    rect->left = static_cast<std::int16_t>(rect->left + h);
    rect->right = static_cast<std::int16_t>(rect->right - h);
}

bool cImageElement::DrawPicture(const cShortRect& rect) {
    if (!picture_ || !picture_->GetImage()) return false;
    // Answers true though nothing is drawn, so that DrawContent adds neither placeholder nor thin
    // frame for a picture that exists.
    if (gDraftDrawing) return true;
    cPort* port = gCurrentPort;
    if (!port) return false;
    cOffscreenPort* image = picture_->Lock(gPrinting);
    if (!image) return false;
    // The port's colours are changed here and not put back; DrawContent saves them beforehand and
    // restores them at its end.
    port->SetForeColor(kBlackColor);
    cRgbColor back = kWhiteColor;
    const bool transparent = picture_->HasTransparency();
    if (transparent) picture_->GetTransparentColor(&back);
    port->SetBackColor(back);
    // A decoded picture's port has no drawing target, so the copy is made
    // from its whole bitmap.
    const cShortRect source{0, 0, static_cast<std::int16_t>(image->Height()),
                            static_cast<std::int16_t>(image->Width())};
    BlitRect(image->GetDC(), source, port->GetDC(), rect, transparent ? 1 : 0,
             image->GetBits(nullptr) != nullptr);
    // Pairs with the Lock above; the returns before it come before a lock was gained.
    picture_->Unlock();
    return true;
}

void cImageElement::DrawPlaceholder(const cShortRect& rect) {
    const cResBitmap bitmap(kImagePlaceholderBitmap);
    std::int32_t width = 0, height = 0;
    bitmap.GetSize(&width, &height);
    // Centred where the rect is larger; a smaller rect keeps it at the
    // top left.
    const std::int32_t spareX = rect.right - rect.left - width;
    // In a rect 100 wide, a bitmap of 32 leaves 68 spare and moves in by 34. In a rect 20 wide the
    // spare is -12, so it starts at the left edge and reaches beyond the right one.
    const std::int32_t spareY = rect.bottom - rect.top - height;
    cShortRect at;
    at.left = static_cast<std::int16_t>(rect.left + (spareX > 0 ? spareX / 2 : 0));
    at.top = static_cast<std::int16_t>(rect.top + (spareY > 0 ? spareY / 2 : 0));
    at.right = static_cast<std::int16_t>(at.left + width);
    at.bottom = static_cast<std::int16_t>(at.top + height);
    bitmap.Draw(at);
}

void cImageElement::DrawContent(RgnHandle region, std::uint32_t) {
    cPort* port = gCurrentPort;
    if (!port) return;
    // Both colours are read before DrawPicture changes them; the thin frame below also needs the
    // page's own back colour.
    const cRgbColor fore = port->GetForeColor(), back = port->GetBackColor();
    cShortRect rect;
    GetPictureRect(&rect, true);
    cRgbColor linkColor;
    GetDefaultLinkColor(&linkColor);
    const cRgbColor frameColor = IsMarked() ? linkColor : kBlackColor;
    if (!DrawPicture(rect)) {
        if (!gDraftDrawing) DrawPlaceholder(rect);
        if (border_ == 0) {
            // A black frame would vanish on a black page.
            const cRgbColor thin = IsMarked()          ? linkColor
                                   : back == kBlackColor ? kWhiteColor
                                                         : kBlackColor;
            port->SetForeColor(thin);
            port->FrameRect(rect);
        }
    }
    if (border_ > 0) {
        const cPenState pen = port->GetPenState();
        port->ResetPen();
        port->SetForeColor(frameColor);
        const auto b = static_cast<std::int16_t>(border_);
        port->SetPenSize(b, b);
        // The frame lies outside the picture, b further out on each side, in the room
        // GetContentSize added as 2 * border_.
        const cShortRect outer{static_cast<std::int16_t>(rect.top - b),
                               static_cast<std::int16_t>(rect.left - b),
                               static_cast<std::int16_t>(rect.bottom + b),
                               static_cast<std::int16_t>(rect.right + b)};
        port->FrameRect(outer);
        port->SetPenState(pen);
    }
    // Drawn last, so that the areas lie over the picture and its border.
    if (editor_ && !gDraftDrawing) editor_->Draw(region);
    port->SetForeColor(fore);
    port->SetBackColor(back);
}

// ---------------------------------------------------------------- the editor's half

void cImageElement::AttachMapEditor(cElementMapEditor* editor) {
    // Attaching the same editor again must do nothing, since the detach below would delete it. A
    // null editor just detaches the present one.
    if (editor == editor_) return;
    DetachMapEditor();
    editor_ = editor;
    if (!editor_) return;
    cShortRect rect;
    GetPictureRect(&rect, false);
    editor_->SetImageRect(rect);
    if (!map_) {
        // Without memory for the empty map the editor has none and draws
        // nothing new.
        static_cast<void>(SetClientMap(nullptr, false, false));
    } else {
        editor_->SetMap(map_);
        Invalidate(nullptr);
    }
    editor_->Activate(true);
}

bool cImageElement::Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
                          cTrackContext* context, std::uint32_t* result) {
    // The base class comes first, so its own handling of a press wins over the hotspots.
    if (cSizedElement::Click(point, modifiers, clickCount, context, result)) return true;
    if (!editor_) return false;
    if (editor_->Click(point, clickCount, modifiers, context)) *result = kClickMapEdited;
    // The press counts as handled even when the editor declines it; the result value tells the
    // caller whether the map editor took it.
    return true;
}

bool cImageElement::IsOverHandle(cShortPoint point, bool flag) {
    if (cSizedElement::IsOverHandle(point, flag)) return true;
    if (!editor_) return false;
    // With a drawing tool chosen the whole image answers true; with the pointer tool just a point
    // over an existing area does.
    return !editor_->PointerToolChosen() || editor_->AreaAt(point, false) >= 0;
}

bool cImageElement::KeyDown(unsigned char character, cShortPoint point, std::uint16_t modifiers) {
    if (editor_) return editor_->HandleKey(character);
    return cSizedElement::KeyDown(character, point, modifiers);
}

bool cImageElement::AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) {
    if (editor_ && editor_->AdjustCursor(point, modifiers)) return true;
    return cSizedElement::AdjustCursor(point, modifiers, entered);
}

bool cImageElement::TrackPress(cShortPoint point) {
    return editor_ && editor_->TrackAreaPress(point, false);
}

void cImageElement::BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag) {
    // The base runs first, so that the rect worked out for the editor rests on the new bounds.
    cSizedElement::BoundsChanged(boundsChanged, visibleChanged, flag);
    if (!editor_) return;
    cShortRect rect;
    GetPictureRect(&rect, false);
    editor_->SetImageRect(rect);
}

void cImageElement::SetHoverState(std::uint8_t state, bool redraw) {
    // A state that does not change, and state 2, leave the editor attached and do not reach the
    // selection hook.
    if (state == GetHoverState() || state == 2) {
        cSizedElement::SetHoverState(state, redraw);
        return;
    }
    if (editor_ && state == 0) {
        // Read before the editor goes, because ZoomPercent answers 100 without one and the need
        // for a new layout would be missed.
        const std::int16_t zoom = editor_->GetZoomPercent();
        DetachMapEditor();
        // The editor has to be detached by now, or SetClientMap would make a fresh empty map
        // instead of dropping it. A map with content stays and ends the form-image state for good.
        if (map_ && map_->IsEmpty())
            static_cast<void>(SetClientMap(nullptr, false, false));  // dropping needs no memory
        else if (map_)
            formImage_ = 0;
        cSizedElement::SetHoverState(state, false);
        // Back at natural size the line changes with it.
        if (zoom == 100)
            Invalidate(nullptr);
        else
            RecalcOwnLine();
    } else {
        if (editor_ && state == 1) editor_->Activate(true);
        cSizedElement::SetHoverState(state, redraw);
    }
    if (gImageSelectionHook) gImageSelectionHook(this, state == 1);
}

ResultCode cImageElement::WriteScrapFlavor(cStream& stream) {
    if (!picture_) return kFlavorNotAvailableErr;
    cPictureExport exported(picture_);
    const cPixelImage* pixels = exported.Lock();
    if (!pixels) return kFlavorNotAvailableErr;
    const ResultCode result = WriteDibStream(*pixels, stream);
    exported.Unlock();
    return result;
}

ResultCode cImageElement::ReadScrapFlavor(cStream& stream, std::int32_t) {
    Empty();
    // The pixels are read before anything is allocated for the picture, and picture_ is set after
    // the last step that can fail, so each early return leaves the element empty.
    cPixelImage pixels;
    const ResultCode result = ReadDibStream(stream, &pixels);
    if (result != kNoErr) return result;
    // A pasted picture has no file to decode again, so its bits are kept
    // device-independent for the next copy or export.
    bool made = false;
    auto* image = new (std::nothrow) cOffscreenPort(pixels.pixels.get(), pixels.width,
                                                    pixels.height, 32, nullptr, 0, true, &made);
    if (!image || !made) {
        delete image;
        return kMemFullErr;
    }
    image->GetPort()->SetForeColor(kBlackColor);
    image->GetPort()->SetBackColor(kWhiteColor);
    auto* picture = new (std::nothrow) cPictureRef(nullptr, image);
    // The image passes to the picture when that is made; until then it has to be deleted here.
    if (!picture) {
        delete image;
        return kMemFullErr;
    }
    picture_ = picture;
    SetSizeValues(picture->GetWidth(), picture->GetHeight());
    return kNoErr;
}

ResultCode cImageElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind == kChangeLink) {
        const auto* url = dynamic_cast<const cUrlChangeRecord*>(&record);
        if (!url) return kNoErr;
        const bool had = link_.URL() != nullptr;
        const bool will = url->link && url->link->URL();
        // The border follows just when a link appears or disappears, and has to be settled before
        // SetLink overwrites the old state. A border in the record wins; otherwise 0 becomes 2 for
        // a new link and 2 becomes 0 when it goes, while a border of 5 stays.
        if (had != will) {
            if (url->border != -1)
                border_ = url->border;
            else if (will && border_ == 0)
                border_ = 2;
            else if (!will && border_ == 2)
                border_ = 0;
        }
        return SetLink(url->link);
    }
    if (record.kind == kChangeImage) {
        const auto* change = dynamic_cast<const cImageChangeRecord*>(&record);
        if (!change || !change->image) return kNoErr;
        TakeSizeRecord(*change);
        const cImageElement& from = *change->image;
        // SetPicture takes over a use, so one is added first; the record's image keeps its own.
        if (from.picture_) from.picture_->AddUse();
        SetPicture(from.picture_);
        const bool f = from.formImage_ != 0;
        std::int32_t b = from.border_;
        // Compared while the flag and map are still the old ones. If the kind changes but the
        // border was left alone, the default follows: a plain image with border 0 gets 2 as a form
        // image, and one with 2 gets 0 the other way. A border the record changed is kept.
        if (f != (IsInputImage()) && border_ == b) {
            if (f && b == 0) b = 2;
            else if (!f && b == 2) b = 0;
        }
        border_ = b;
        formImage_ = f ? 1 : 0;
        ResultCode r = SetAltText(from.text_, -1);
        if (f) {
            // Dropping the map needs no memory.
            static_cast<void>(SetClientMap(nullptr, false, false));
            return r;
        }
        isMap_ = from.isMap_;
        // Copies the map, because the record's image still owns its own and may be applied again.
        const ResultCode m = SetClientMap(from.map_, true, false);
        return r != kNoErr ? r : m;
    }
    return cSizedElement::ApplyChange(record);
}

cChangeRecord* cImageElement::GetChangeRecord(FourCC kind) const {
    if (kind == kChangeLink) {
        if (!AllocationAllowed()) return nullptr;
        auto* link = new (std::nothrow) cLinkRef;
        if (!link) return nullptr;
        if (link->CopyFrom(&link_) != kNoErr) {
            delete link;
            return nullptr;
        }
        auto* record = new (std::nothrow) cUrlChangeRecord(link, true);
        if (!record) {
            link->Clear();
            delete link;
            return nullptr;
        }
        // Keeps the exact border, so applying the record later does not fall back on the defaults:
        // an image with border 2 before it got a link returns to 2, not 0.
        record->border = border_;
        return record;
    }
    if (kind == kChangeImage) {
        if (!AllocationAllowed()) return nullptr;
        auto* image = new (std::nothrow) cImageElement(nullptr, nullptr);
        if (!image) return nullptr;
        auto* record = new (std::nothrow) cImageChangeRecord(image);
        if (!record) {
            image->Release();
            return nullptr;
        }
        image->picture_ = picture_;
        if (picture_) picture_->AddUse();
        image->border_ = border_;
        image->formImage_ = IsInputImage() ? 1 : 0;
        image->isMap_ = isMap_;
        if ((text_ && image->SetAltText(text_, -1) != kNoErr) ||
            (map_ && !(image->map_ = map_->Clone()))) {
            // The record owns the image by now, so deleting it also releases the image with
            // whatever was already copied.
            delete record;
            return nullptr;
        }
        record->width = Width();
        record->height = Height();
        record->hspace = HSpace();
        record->vspace = VSpace();
        return record;
    }
    return cSizedElement::GetChangeRecord(kind);
}
