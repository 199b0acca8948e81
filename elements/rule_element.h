// cRuleElement: the horizontal rule of HR. It stands alone on its line, is a
// fixed pixel width or a percentage of the width its line had, is aligned
// left, centred or right, and is drawn as a sunken groove or a solid bar.
// Its attributes travel in the change record "mrul".
#pragma once
#include <cstdint>

#include "elements/writable_element.h"
#include "engine/embedded_element.h"

class cHrAttrs;

inline constexpr FourCC kRuleKind = MakeFourCC("rule");
inline constexpr FourCC kChangeRule = MakeFourCC("mrul");

enum : std::uint8_t { kRuleCenter = 0, kRuleLeft = 1, kRuleRight = 2 };

class cRuleElement : public cEmbeddedElement, public cWritableElement {
  public:
    explicit cRuleElement(cFlowEngine* owner = nullptr) : cEmbeddedElement(owner) {}

    FourCC GetKind() const override { return kRuleKind; }
    cRunObject* Clone() const override;
    ResultCode CopyFrom(const cRunObject& other) override;
    std::uint32_t GetFlags() const override;
    ResultCode ApplyChange(const cChangeRecord& record) override;
    void GetContentSize(std::int32_t* height, std::int32_t* width) const override;
    // Remembers the width its line had; a percent rule takes its share of
    // it and fills its line.
    int BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start,
                  float* remainingWidth, bool mayOverflow, std::int32_t* count) override;
    // Moves the rule right on its line as its alignment says.
    void AdjustLinePosition(std::int32_t availableWidth, const cBlockEntry& block,
                            std::int32_t* leftIndent, std::int32_t* rightIndent) override;
    void DrawContent(RgnHandle region, std::uint32_t flags) override;
    void GetMinimumRect(void* state, cShortRect* bounds, cShortRect* smallest) override;
    // The new size after a mouse resize by the deltas; always true.
    bool ResizeBy(void* state, std::int32_t widthDelta, std::int32_t heightDelta) override;
    cChangeRecord* MakeResizeRecord(void*) override { return GetChangeRecord(kChangeRule); }
    cChangeRecord* GetChangeRecord(const cChangeRecord& kind) override;

    void SetFromAttrs(cHrAttrs& attrs);
    void GetAttrs(cHrAttrs& attrs) const;
    void GetAttrs(cTagAttrs* holder) const override;
    std::int32_t GetWidth(bool* percent) const {
        if (percent) *percent = percent_ != 0;
        return width_;
    }
    void SetWidth(std::int32_t width, bool percent);
    void SetSize(std::int32_t size);
    void SetAlign(std::uint8_t alignment) { align_ = alignment; }
    void SetShaded(bool shaded) { shade_ = shaded ? 1 : 0; }
    std::int32_t Size() const { return size_; }
    std::uint8_t Align() const { return align_; }
    bool IsShaded() const { return shade_ != 0; }
    std::int32_t Margin() const { return size_ < 10 ? 4 : 1; }
    std::int32_t LaidOutWidth() const { return laidOutWidth_; }
    std::int32_t AvailableWidth() const { return availableWidth_; }
    // "mrul" (or no kind) gives the rule's record; other kinds, none.
    cChangeRecord* GetChangeRecord(FourCC kind) const;

  private:
    std::int32_t width_ = 100;
    std::int32_t size_ = 2;
    std::uint8_t percent_ = 1;
    std::uint8_t align_ = kRuleCenter;
    std::uint8_t shade_ = 1;
    std::int32_t laidOutWidth_ = -1;
    std::int32_t availableWidth_ = 0;
};

// "mrul": carries a rule (made without owner) with the new values.
class cRuleChangeRecord : public cByteChangeRecord {
  public:
    explicit cRuleChangeRecord(cRuleElement* rule)
        : cByteChangeRecord(kChangeRule, 0), rule(rule) {}
    ~cRuleChangeRecord() override {
        if (rule) rule->Release();
    }
    cRuleChangeRecord(const cRuleChangeRecord&) = delete;
    cRuleChangeRecord& operator=(const cRuleChangeRecord&) = delete;
    cRuleElement* rule;
};
