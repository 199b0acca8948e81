// cTextStyle: the run object of ordinary text (phrase and font style bits,
// colour, HTML size, face id, link), and cTextStylePool, which interns every
// style that sits in a run table so that equal styles are one object.
//
// A pooled style never changes: a change is made on a clone, which is then
// interned. The engine's typing style is a style held by value, never pooled.
#pragma once
#include <cstdint>

#include "engine/run_object.h"
#include "toolbox/color.h"
#include "toolbox/dyn_array.h"
#include "toolbox/font_set.h"
#include "toolbox/link_ref.h"

// The style bits (kStyleB, kStyleSup, ...) are the font sets' style word.
inline constexpr FourCC kTextStyleKind = MakeFourCC("text");

class cTextStyle : public cRunObject {
public:
    cTextStyle();
    ~cTextStyle() override;

    FourCC GetKind() const override { return kTextStyleKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override { return kRunIsStyle | kRunHasLink; }
    bool Equals(const cRunObject& other) const override;
    // The style's link when it has a URL, else null.
    const cLinkRef* GetLink() const override;
    ResultCode SetLink(const cLinkRef* link) override;
    // Selects the style's font (and, when drawing, its colour; black with
    // flag 0x2) into the current port.
    void SetupPort(const cDrawContext* context, std::uint32_t flags, bool forDrawing) override;
    void MeasureWidth(float* width, const unsigned char* bytes, std::int32_t length) override;
    void Draw(const unsigned char* bytes, std::int32_t length, float runWidth, const cDrawContext* context,
              cShortPoint lineOrigin, std::int16_t baselineOffset) override;
    void PositionAtX(const unsigned char* bytes, std::int32_t length, float x, cTextPos* position) override;
    void XOfOffset(float* x, const unsigned char* bytes, std::int32_t length) override;
    int BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start, float* remainingWidth,
                  bool mayOverflow, std::int32_t* count) override;
    ResultCode ApplyChange(const cChangeRecord& record) override;

    // Setters keep the hash current. Calling one on a pooled style is a
    // programming error.
    void SetStyleBits(std::uint32_t bits);
    void AddStyleBits(std::uint32_t bits);
    void ClearStyleBits(std::uint32_t bits);
    void SetSize(std::int8_t size);
    void SetColor(const cRgbColor& color);
    void SetFace(std::int8_t face);
    void Reset();

    std::int32_t Hash() const { return static_cast<std::int32_t>(hash_); }
    std::uint32_t Bits() const { return bits_; }
    const cRgbColor& Color() const { return color_; }
    std::int8_t Face() const { return face_; }
    std::int8_t Size() const { return size_; }
    bool IsDoubleByte() const { return doubleByte_ != 0; }
    bool IsScriptText() const { return (bits_ & kStyleScript) != 0; }
    bool IsPooled() const { return pooled_; }
    // A style that run tables hold as it is, outside the pool, so that a
    // change of its colour shows in every text that uses it (the source
    // view's token styles). Runs of two such styles never merge, even when
    // their values are equal. Not copied by Clone or CopyFrom.
    void MarkShared() { shared_ = true; }
    bool IsShared() const { return shared_; }
    // Bits 0, size 0, default face.
    bool IsPlainDefault() const { return bits_ == 0 && size_ == 0 && face_ == 0; }

    // True for the plain default style (returned at once with the quick
    // flag); otherwise selects the style's font and measures it.
    bool SelectAndMeasure(const cDrawContext* context, bool quick, std::int32_t* lineHeight,
                          std::int32_t* ascent);
    // Line height; superscript raises the ascent, subscript the descent.
    std::int32_t GetMetrics(const cDrawContext* context, std::int32_t* ascent) const;

    // Hit-testing and breaking over a table of 256 character widths (the
    // current port's, for the run-object operations).
    static void PositionInWidths(const float* widths, const unsigned char* bytes, std::int32_t length, float x,
                                 cTextPos* position);
    int BreakInWidths(const float* widths, const unsigned char* bytes, std::int32_t end, std::int32_t start,
                      float* remainingWidth, bool mayOverflow, std::int32_t* count) const;
    // True when a word had to overflow; moves *position to the break.
    bool FindBreak(const unsigned char* bytes, std::int32_t end, std::int32_t* position, bool mayOverflow) const;

private:
    friend class cTextStylePool;
    std::uint32_t ComputeHash() const;
    void AssertMutable() const;

    std::uint32_t hash_ = 0;
    std::uint32_t bits_ = 0;
    cRgbColor color_ = kUnsetColor;
    std::int8_t face_ = 0;
    std::uint8_t doubleByte_ = 0;
    std::int8_t size_ = 0;
    cLinkRef link_;
    bool pooled_ = false;  // not copied by Clone or CopyFrom
    bool shared_ = false;
};

// Interns styles: 64-bit entries (style pointers) in ascending hash order.
// The pool holds no references; a style leaves it in its destructor.
class cTextStylePool : public cDynArray {
public:
    cTextStylePool();
    ~cTextStylePool() override;

    cTextStyle* Find(const cTextStyle& style);
    ResultCode Insert(cTextStyle* style);
    void Remove(cTextStyle* style);

    // Takes the caller's reference to a style and gives back the pooled
    // equal one (with a reference for the caller), pooling the style itself
    // when none exists. Null (and the reference released) when memory runs
    // out.
    cTextStyle* Intern(cTextStyle* style);
    // A pooled style equal to `style` with a new reference for the caller,
    // or a pooled clone; null when memory runs out. The caller's reference
    // to `style` is untouched.
    cTextStyle* InternCopy(const cTextStyle& style);

private:
    cTextStyle* EntryAt(std::int32_t i) const { return *static_cast<cTextStyle* const*>(At(i)); }
    // Bisection on the hash: the index of an entry with that hash, or where
    // it would go.
    std::int32_t SearchHash(std::uint32_t hash, bool* found) const;
    cTextStyle* lastHit_ = nullptr;
};

// The one global pool, created at engine start-up.
cTextStylePool* GetStylePool();
void SetStylePool(cTextStylePool* pool);
