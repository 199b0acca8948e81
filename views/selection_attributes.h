// cSelectionAttributes: the character and paragraph attributes of a page
// view's selection (size, style bits, colour, block kind and list, alignment,
// numbering, floats beside the caret's line, the common link), computed once
// per selection so that menus and bars ask as often as they like. The view
// marks it stale whenever it updates; a change of context, table or cell
// selection also makes it compute again.
#pragma once
#include <cstdint>

#include "toolbox/color.h"
#include "toolbox/link_ref.h"

class PPageView;
class cFlowEngine;
class cTableElement;
struct cTextRange;

class cSelectionAttributes {
public:
    enum : std::uint32_t {
        kComputed = 0x001,
        kSizeUniform = 0x002,
        kStyleBitsValid = 0x004,
        kColorUniform = 0x008,
        kParaFormatUniform = 0x010,
        kAlignmentUniform = 0x020,
        kNumberingUniform = 0x040,
        kFloatLeft = 0x080,
        kFloatRight = 0x100,
        kCharBits = 0x00E,
        kParaBits = 0x070,
        kUniformBits = 0x07E,
    };

    explicit cSelectionAttributes(PPageView* view) : view_(view) {}
    cSelectionAttributes(const cSelectionAttributes&) = delete;
    cSelectionAttributes& operator=(const cSelectionAttributes&) = delete;

    void MarkStale() { valid_ &= ~kComputed; }
    void Update();

    // Each leaves its output alone and answers false when the value is not
    // common to the whole selection.
    bool GetSize(std::uint8_t& size) const { return Give(kSizeUniform, size_, size); }
    bool GetStyleBits(std::uint32_t& bits) const { return Give(kStyleBitsValid, styleBits_, bits); }
    bool GetColor(cRgbColor& color) const { return Give(kColorUniform, color_, color); }
    bool GetParaFormat(std::uint8_t& blockKind, std::uint8_t& listType) const {
        if (!(valid_ & kParaFormatUniform)) return false;
        blockKind = blockKind_;
        listType = listType_;
        return true;
    }
    bool GetParaAttrA(std::uint8_t& alignment) const { return Give(kAlignmentUniform, alignment_, alignment); }
    bool GetParaAttrB(std::uint8_t& numbering) const { return Give(kNumberingUniform, numbering_, numbering); }
    void GetFloatFlags(bool& left, bool& right) const {
        left = (valid_ & kFloatLeft) != 0;
        right = (valid_ & kFloatRight) != 0;
    }
    // The selection's common link, or null. The cache holds a copy of its
    // own: a run's link would dangle after an edit that never passes through
    // the view's update (a dialog's element change, a direct replace).
    const cLinkRef* GetLink() const { return hasLink_ ? &link_ : nullptr; }
    std::uint32_t Valid() const { return valid_; }

private:
    template <class T> bool Give(std::uint32_t bit, const T& value, T& out) const {
        if (!(valid_ & bit)) return false;
        out = value;
        return true;
    }
    void CharAttributes(cFlowEngine& engine, const cTextRange& range, bool first);
    void ParaAttributes(cFlowEngine& engine, const cTextRange& range, bool first);
    void FloatBits(cFlowEngine& engine, const cTextRange& range);

    PPageView* view_;
    std::uint32_t valid_ = 0;
    cFlowEngine* engine_ = nullptr;
    cTableElement* table_ = nullptr;
    std::int32_t firstCell_ = -1;
    std::int32_t lastCell_ = -1;
    // The selection the values are for: a caret moved without an update of
    // the view still gets fresh values.
    std::uint32_t start_ = 0;
    std::uint32_t end_ = 0;
    std::uint32_t styleBits_ = 0;
    cRgbColor color_;
    std::uint8_t size_ = 0;
    std::uint8_t blockKind_ = 0;
    std::uint8_t listType_ = 0;
    std::uint8_t alignment_ = 0;
    std::uint8_t numbering_ = 0;
    cLinkRef link_;
    bool hasLink_ = false;
};
