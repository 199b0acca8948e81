// cImageElement "imag": an inline image of a page, read from IMG (or INPUT
// TYPE=IMAGE, a form image button) and written back as the same tag. It
// shows a picture shared through the picture cache, draws a border in the
// link colour when it is a link, a form image or an image map, and keeps a
// client-side image map with its USEMAP name.
//
// cImageChangeRecord "imge" carries an image (made without owner) with the
// new picture, border, texts and map beside the size fields of its base.
#pragma once
#include <cstdint>

#include "elements/client_map_user.h"
#include "elements/map_editing.h"
#include "elements/sized_element.h"
#include "elements/writable_element.h"
#include "toolbox/link_ref.h"

class cImageMap;
class cImgAttrs;
class cPictureExport;
class cPictureRef;

inline constexpr FourCC kImageKind = MakeFourCC("imag");
inline constexpr FourCC kChangeImage = MakeFourCC("imge");
// The placeholder drawn for an image without a drawable picture.
inline constexpr std::int16_t kImagePlaceholderBitmap = 16128;
// The click result of a press the hotspot editor took.
inline constexpr std::uint32_t kClickMapEdited = MakeFourCC("umdf");

// While gDraftDrawing (toolbox/graphics.h) is set, during drag feedback,
// images draw only their borders and frames.
class cImageElement : public cSizedElement, public cWritableElement, public cClientMapUser {
  public:
    // Takes over one use of the picture (or none); a decoded picture gives
    // the element its size.
    explicit cImageElement(cFlowEngine* owner = nullptr, cPictureRef* picture = nullptr);
    ~cImageElement() override;

    FourCC GetKind() const override { return kImageKind; }
    cRunObject* Clone() const override;
    // -108 when a part cannot be copied (that part is left empty).
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override;
    const cLinkRef* GetLink() const override { return link_.URL() ? &link_ : nullptr; }
    ResultCode SetLink(const cLinkRef* link) override { return link_.CopyFrom(link); }
    ResultCode ApplyChange(const cChangeRecord& record) override;
    cChangeRecord* GetChangeRecord(FourCC kind) const override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;
    std::int32_t GetNaturalWidth() const override { return 32; }
    std::int32_t GetNaturalHeight() const override { return 32; }
    std::int64_t GetDataSize() const override;
    void DrawContent(RgnHandle region, std::uint32_t flags) override;

    // The hotspot editor's half: while an editor is attached, the picture
    // lays out at its zoom, its areas are drawn over it, and presses, keys
    // and the cursor go to it first.
    // Takes over the editor; an image without a map gets an empty one.
    void AttachMapEditor(cElementMapEditor* editor);
    cElementMapEditor* MapEditor() const { return editor_; }
    bool Click(cShortPoint point, std::uint16_t modifiers, std::int32_t clickCount,
               cTrackContext* context, std::uint32_t* result) override;
    bool IsOverHandle(cShortPoint point, bool flag) override;
    bool KeyDown(unsigned char character, cShortPoint point, std::uint16_t modifiers) override;
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) override;
    bool TrackPress(cShortPoint point) override;
    void BoundsChanged(bool boundsChanged, bool visibleChanged, bool flag = false) override;
    // Turning the highlight off lets the editor go; every change other
    // than to inactive tells the image-selection hook.
    void SetHoverState(std::uint8_t state, bool redraw) override;
    // "PICT": the picture as a packed device-independent bitmap. Writing
    // answers -102 without a picture or when it cannot be locked; reading
    // empties the element first and leaves it empty on any failure.
    FourCC GetScrapFlavor() const override { return MakeFourCC("PICT"); }
    ResultCode WriteScrapFlavor(cStream& stream) override;
    ResultCode ReadScrapFlavor(cStream& stream, std::int32_t length) override;

    // The link under a point of the image: the client-side map when it
    // counts, else (ISMAP) the picture's server-side map; the map's answer is
    // final. Without a point or a map, the element's own link.
    const cLinkRef* GetLinkAt(const cShortPoint* point) const;

    // Takes an IMG or INPUT holder; for a form image the name is its NAME.
    ResultCode SetFromAttrs(cImgAttrs& attrs, const cLinkRef* link, bool formImage,
                            const char* name, std::int32_t nameLength);
    // cWritableElement: fills a cImgAttrs (or cInputAttrs).
    void GetAttrs(cTagAttrs* holder) const override;
    const char* GetName(std::int32_t* length) const override;
    bool IsInputImage() const override;
    const cLinkRef* GetPictureUrl() const override;
    cWritablePicture* GetPicture() const override;

    // cClientMapUser.
    ResultCode SetClientMap(const cImageMap* map, bool copy) override {
        return SetClientMap(const_cast<cImageMap*>(map), copy, false);
    }
    // Deletes the old map; takes the map (or a copy) when it counts, and then
    // makes a USEMAP name when there is none. -108 when the copy fails.
    ResultCode SetClientMap(cImageMap* map, bool copy, bool redraw);
    // The map object whatever it holds (an attached editor's may be empty).
    cImageMap* EditedMap() const { return map_; }
    // The map when it counts (it has areas or a default URL), else null.
    const cImageMap* GetClientMap() const;
    const cImageMap* ClientMapObject() const { return map_; }

    cPictureRef* Picture() const { return picture_; }
    // The picture finished loading: a width or height not given (below 0)
    // becomes the picture's.
    void TakePictureSize();
    // Releases the old picture; the new one's use is the caller's.
    void SetPicture(cPictureRef* picture);
    // A length of -1 takes a length-prefixed text.
    ResultCode SetAltText(const void* text, std::int32_t length);
    // Null or empty clears; "#" is put in front when missing.
    ResultCode SetUsemapName(const char* text, std::int32_t length);
    // Length-prefixed, or null.
    const unsigned char* Text() const { return text_; }
    const unsigned char* UsemapName() const { return usemap_; }
    std::int32_t Border() const { return border_; }
    bool IsMap() const { return isMap_ != 0; }
    // The fields a change record's image carries from the image dialog.
    void SetBorder(std::int32_t border) { border_ = border < 0 ? 0 : border; }
    void SetIsMap(bool on) { isMap_ = on ? 1 : 0; }
    void SetFormImage(bool on) { formImage_ = on ? 1 : 0; }
    bool FormImageFlag() const { return formImage_ != 0; }
    // A link, a form image, ISMAP or a client-side map object.
    bool IsMarked() const;
    // The bounds less spacing and border; with asLaidOut clear, the size at
    // natural scale.
    void GetPictureRect(cShortRect* rect, bool asLaidOut) const;

  private:
    void Empty();
    void DetachMapEditor();
    ResultCode MakeUsemapName();
    std::int16_t ZoomPercent() const { return editor_ ? editor_->GetZoomPercent() : std::int16_t{100}; }
    // False when nothing was drawn (no picture, not decoded, no lock).
    bool DrawPicture(const cShortRect& rect);
    // The placeholder bitmap at its own size, centred in the rect.
    void DrawPlaceholder(const cShortRect& rect);

    cPictureRef* picture_ = nullptr;
    std::int32_t border_ = 0;
    unsigned char* text_ = nullptr;
    cLinkRef link_;
    std::uint8_t formImage_ = 0;
    std::uint8_t isMap_ = 0;
    cImageMap* map_ = nullptr;
    unsigned char* usemap_ = nullptr;
    mutable cPictureExport* export_ = nullptr;
    cElementMapEditor* editor_ = nullptr;  // owned while attached
};

class cImageChangeRecord : public cSizeChangeRecord {
  public:
    explicit cImageChangeRecord(cImageElement* image)
        : cSizeChangeRecord(kChangeImage), image(image) {}
    ~cImageChangeRecord() override {
        if (image) image->Release();
    }
    cImageChangeRecord(const cImageChangeRecord&) = delete;
    cImageChangeRecord& operator=(const cImageChangeRecord&) = delete;
    cImageElement* image;
};
