// Run objects: everything a run of an engine's text refers to, a character
// style for text or an embedded element that stands as one character. They
// are reference counted (styles are shared through the style pool; taking a
// reference to an element copies it), carry the attributes the program does
// not interpret, and take attribute changes as change records so that one
// mechanism serves commands, dialogs and undo.
#pragma once
#include <cstdint>

#include "toolbox/attr_list.h"
#include "toolbox/fourcc.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"

class cLinkRef;
class cStream;
class cChangeRecord;
// What the line formatter hands a run object while it measures and draws a
// line (the paragraph's block, the engine's options); defined with layout.
struct cDrawContext;

// cRunObject::GetFlags bits.
enum : std::uint32_t {
    kRunIsStyle = 0x1,
    kRunLive = 0x2,
    kRunOwnLine = 0x4,
    kRunFieldVariantA = 0x8,
    kRunFieldVariantB = 0x10,
    kRunSelectableWhole = 0x20,
    kRunIsElement = 0x40,
    kRunActivateOnly = 0x80,
    kRunFormField = 0x100,
    kRunHasLink = 0x200,
    kRunResizeAcross = 0x400,
    kRunResizeDown = 0x800,
    kRunInvisibleMarker = 0x1000,
    kRunOwnController = 0x2000,
    kRunTakesKeys = 0x4000,
    kRunMapEditing = 0x8000,
};

class cRunObject {
public:
    cRunObject() = default;
    cRunObject(const cRunObject&) = delete;
    cRunObject& operator=(const cRunObject&) = delete;

    // The virtual operations, in their fixed order.
    virtual FourCC GetKind() const = 0;
    // The object to store in a new run: this one with one more reference, or
    // (for elements) a fresh copy.
    virtual cRunObject* AddRef();
    // Null when memory runs out.
    virtual cRunObject* Clone() const = 0;
    virtual ResultCode CopyFrom(const cRunObject& other);
    virtual std::uint32_t GetFlags() const { return 0; }
    virtual bool Equals(const cRunObject& other) const = 0;
    virtual const cLinkRef* GetLink() const { return nullptr; }
    virtual ResultCode SetLink(const cLinkRef* /*link*/) { return kNoErr; }
    // Flag 0x2 asks for black instead of the run's own colour.
    virtual void SetupPort(const cDrawContext* /*context*/, std::uint32_t /*flags*/, bool /*forDrawing*/) {}
    virtual void MeasureWidth(float* width, const unsigned char* bytes, std::int32_t length) = 0;
    virtual void Draw(const unsigned char* bytes, std::int32_t length, float runWidth, const cDrawContext* context,
                      cShortPoint lineOrigin, std::int16_t baselineOffset) = 0;
    virtual void PositionAtX(const unsigned char* bytes, std::int32_t length, float x, cTextPos* position) = 0;
    virtual void XOfOffset(float* x, const unsigned char* bytes, std::int32_t length) = 0;
    // 0, 1 or 2 (see the character style's line breaking).
    virtual int BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start, float* remainingWidth,
                          bool mayOverflow, std::int32_t* count) = 0;
    virtual bool AdjustCursor(cShortPoint /*point*/, std::uint32_t /*modifiers*/, bool /*entered*/) { return false; }
    virtual FourCC GetScrapFlavor() const { return 0; }
    virtual ResultCode WriteScrapFlavor(cStream& /*stream*/) { return kNoErr; }
    virtual ResultCode ReadScrapFlavor(cStream& /*stream*/, std::int32_t /*length*/) { return kNoErr; }
    virtual ResultCode ApplyChange(const cChangeRecord& record) = 0;
    // Moves (not copies) the holder's uninterpreted attributes here.
    virtual void TakeExtraAttrs(cExtraAttrSource* holder);
    // Ownership of the list passes to the object; the old one is deleted.
    virtual void SetExtraAttrs(cAttrList* list);
    virtual ~cRunObject();

    // Drops one reference; the last one destroys the object.
    void Release();
    void Retain() { ++refCount_; }
    std::uint32_t RefCount() const { return refCount_; }
    const cAttrList* ExtraAttrs() const { return extraAttrs_; }
    bool IsStyle() const { return (GetFlags() & kRunIsStyle) != 0; }
    bool IsElement() const { return (GetFlags() & kRunIsElement) != 0; }

private:
    cAttrList* extraAttrs_ = nullptr;
    std::uint32_t refCount_ = 1;
};

// Adopts a reference and drops it at the end of the scope.
class cRunObjectRef {
public:
    explicit cRunObjectRef(cRunObject* object = nullptr) : object_(object) {}
    ~cRunObjectRef() {
        if (object_) object_->Release();
    }
    cRunObjectRef(const cRunObjectRef&) = delete;
    cRunObjectRef& operator=(const cRunObjectRef&) = delete;
    cRunObject* get() const { return object_; }
    cRunObject* release() {
        cRunObject* o = object_;
        object_ = nullptr;
        return o;
    }

private:
    cRunObject* object_;
};

// A property change to apply to run objects. Built and destroyed by the
// caller; run objects only read it.
class cChangeRecord {
public:
    cChangeRecord(FourCC kind, std::uint32_t flags) : kind(kind), flags(flags) {}
    virtual ~cChangeRecord() = default;
    FourCC kind;
    std::uint32_t flags;
};

inline constexpr FourCC kChangeLink = MakeFourCC("murl");
inline constexpr FourCC kChangeFace = MakeFourCC("face");
inline constexpr FourCC kChangeSize = MakeFourCC("vsiz");
inline constexpr FourCC kChangeColor = MakeFourCC("colr");
inline constexpr FourCC kChangeScript = MakeFourCC("scrp");
inline constexpr FourCC kChangeAlignment = MakeFourCC("galn");

// "face" flags; "vsiz" flag.
inline constexpr std::uint32_t kFaceAddBits = 0x2;
inline constexpr std::uint32_t kFaceRemoveBits = 0x4;
inline constexpr std::uint32_t kSizeRelative = 0x8;

class cUrlChangeRecord : public cChangeRecord {
public:
    // With `owned` set the record deletes the link when it is destroyed.
    cUrlChangeRecord(cLinkRef* link, bool owned);
    ~cUrlChangeRecord() override;
    cLinkRef* link;
    std::uint8_t owned;
    // The border an image takes with the change; -1 when not given.
    std::int32_t border = -1;
};

class cTextStyle;

// Carries a style whose fields hold the new values.
class cStyleChangeRecord : public cChangeRecord {
public:
    cStyleChangeRecord(FourCC kind, std::uint32_t flags);
    ~cStyleChangeRecord() override;
    cStyleChangeRecord(const cStyleChangeRecord&) = delete;
    cStyleChangeRecord& operator=(const cStyleChangeRecord&) = delete;
    cTextStyle& Style() { return *style; }
    const cTextStyle& Style() const { return *style; }
    cTextStyle* style;
    std::int8_t sizeStep = 0;
};

// One byte of value; 255 means that no value is set.
class cByteChangeRecord : public cChangeRecord {
public:
    cByteChangeRecord(FourCC kind, std::uint32_t flags, std::uint8_t value = 255)
        : cChangeRecord(kind, flags), value(value) {}
    std::uint8_t value;
};

bool IsStyleChangeKind(FourCC kind);
