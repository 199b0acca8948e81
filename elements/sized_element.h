// cSizedElement: the base of elements with a WIDTH and HEIGHT that may be
// left to the element's natural size, and HSPACE/VSPACE spacing around them
// (images, plug-ins). cSizeProps is how such an element exchanges size,
// spacing and alignment with its tag's attribute holder; cSizeChangeRecord
// ("rosz") carries an interactive resize and is the base of the image and
// plug-in records.
#pragma once
#include <cstdint>

#include "engine/embedded_element.h"

inline constexpr FourCC kChangeResize = MakeFourCC("rosz");

struct cSizeProps {
    cSizeProps() = default;
    cSizeProps(std::int32_t width, std::int32_t height, std::int32_t hspace, std::int32_t vspace,
               std::int32_t alignment)
        : width(width), height(height), hspace(hspace), vspace(vspace), alignment(alignment) {}
    // -1: not given, or leave unchanged.
    std::int32_t width = -1;
    std::int32_t height = -1;
    std::int32_t hspace = -1;
    std::int32_t vspace = -1;
    std::int32_t alignment = -1;
};

class cSizeChangeRecord : public cByteChangeRecord {
  public:
    explicit cSizeChangeRecord(FourCC kind = kChangeResize, std::uint32_t flags = 0)
        : cByteChangeRecord(kind, flags) {}
    std::int32_t width = -1;
    std::int32_t height = -1;
    std::int32_t hspace = -1;
    std::int32_t vspace = -1;
};

// Finishes an element's Clone: `fresh` (or null) becomes a copy of the
// source with its owner; null, with `fresh` released, when the copy fails.
cRunObject* FinishClone(const cEmbeddedElement& source, cEmbeddedElement* fresh);

class cSizedElement : public cEmbeddedElement {
  public:
    explicit cSizedElement(cFlowEngine* owner = nullptr) : cEmbeddedElement(owner) {}

    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override {
        return cEmbeddedElement::GetFlags() | kRunSelectableWhole | kRunResizeAcross |
               kRunResizeDown;
    }
    ResultCode ApplyChange(const cChangeRecord& record) override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;

    // Bytes the element's data adds to the page, for the download estimate.
    virtual std::int64_t GetDataSize() const = 0;
    virtual std::int32_t GetNaturalWidth() const { return 75; }
    virtual std::int32_t GetNaturalHeight() const { return 75; }

    virtual cChangeRecord* GetChangeRecord(FourCC kind) const;
    virtual cChangeRecord* MakeResizeRecord() const;
    // The bounds, and the smallest rect an interactive resize may give.
    virtual void GetMinimumRect(cShortRect* bounds, cShortRect* minimum) const;
    virtual bool ResizeBy(std::int32_t widthDelta, std::int32_t heightDelta);

    // The interactive resize of the element base reaches the ones above.
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override {
        if (cChangeRecord* record = GetChangeRecord(kind.kind)) return record;
        return cEmbeddedElement::GetChangeRecord(kind);
    }
    cChangeRecord* MakeResizeRecord(void*) override { return MakeResizeRecord(); }
    void GetMinimumRect(void*, cShortRect* bounds, cShortRect* smallest) override {
        GetMinimumRect(bounds, smallest);
    }
    bool ResizeBy(void*, std::int32_t widthDelta, std::int32_t heightDelta) override {
        return ResizeBy(widthDelta, heightDelta);
    }

    void SetProperties(const cSizeProps& props);
    // Fills only what differs from the defaults.
    void GetProperties(cSizeProps* props) const;
    // The same into a holder with align, width, height, hspace and vspace.
    template <class Holder> void GetSizeAttrs(Holder* attrs) const {
        cSizeProps props;
        GetProperties(&props);
        attrs->align = static_cast<std::uint8_t>(props.alignment);
        attrs->width = props.width;
        attrs->height = props.height;
        attrs->hspace = props.hspace;
        attrs->vspace = props.vspace;
    }

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t HSpace() const { return hspace_; }
    std::int32_t VSpace() const { return vspace_; }
    // The size in use: the given one when above 0, else the natural one.
    std::int32_t WidthInUse() const { return width_ > 0 ? width_ : GetNaturalWidth(); }
    std::int32_t HeightInUse() const { return height_ > 0 ? height_ : GetNaturalHeight(); }

  protected:
    void SetSizeValues(std::int32_t width, std::int32_t height) {
        width_ = width;
        height_ = height;
    }
    // Width, height and both spacings from a record, as they stand.
    void TakeSizeRecord(const cSizeChangeRecord& record);

  private:
    std::int32_t width_ = -1;
    std::int32_t height_ = -1;
    std::int32_t hspace_ = 0;
    std::int32_t vspace_ = 0;
};
