// cLineHeightTable: the vertical metrics of every display line of one engine
// view, as runs of equal lines, and the view's coordinate frame (layout
// extent, margins, origin of the document in the port, scroll position).
// Everything that converts between lines, document coordinates (32-bit) and
// port coordinates (16-bit, clamped) goes through it.
#pragma once
#include <cstdint>

#include "toolbox/dyn_array.h"
#include "toolbox/geometry.h"
#include "toolbox/result.h"

struct cLineMetrics {
    std::int32_t height = 0;   // spacing included
    std::int32_t spacing = 0;  // extra pixels at the bottom of the line
    std::int32_t ascent = 0;   // from the line's top to its baseline

    bool operator==(const cLineMetrics&) const = default;
};

// One group of visible lines sharing their metrics.
struct cVisibleLineGroup {
    std::int32_t firstLine;
    std::int32_t lineCount;  // 0 in the closing record below the last line
    std::int32_t ascent;
    cShortRect rect;         // port rectangle of the group's first line
};

class cVisibleLineList : public cDynArray {
public:
    cVisibleLineList() : cDynArray(sizeof(cVisibleLineGroup), 8) {}
    const cVisibleLineGroup& operator[](std::int32_t i) const {
        return *static_cast<const cVisibleLineGroup*>(At(i));
    }
};

// Below -32766 gives -32767, above 32766 gives 32767.
std::int16_t ClampTo16Bit(std::int64_t value);

class cLineHeightTable : public cDynArray {
public:
    static constexpr std::int32_t kUnlimitedHeight = 0x40000000;

    cLineHeightTable();

    void SetOrigin(cLongPoint origin) { origin_ = origin; }
    cLongPoint GetOrigin() const { return origin_; }
    void SetViewOffset(const cShortRect& margins) { margins_ = margins; }
    cShortRect GetViewOffset() const { return margins_; }
    void SetScroll(cLongPoint scroll) { scroll_ = scroll; }
    cLongPoint GetScroll() const { return scroll_; }
    void OffsetScroll(cLongPoint delta) {
        scroll_.v -= delta.v;
        scroll_.h -= delta.h;
    }
    // A height of 0 means unlimited. True when the wrap width changed.
    bool SetLimits(std::int32_t height, std::int32_t width);
    void GetLimits(std::int32_t* height, std::int32_t* width) const;

    void GetDocumentRect(cLongRect* rect) const;
    std::int32_t GetContentHeight() const;

    void PortRectToDocument(const cShortRect& port, cLongRect* document) const;
    cLongPoint PortPointToDocument(cShortPoint port) const;
    void DocumentRectToPort(const cLongRect& document, cShortRect* port) const;
    // Packed, vertical in the low half.
    std::uint32_t DocumentPointToPort(cLongPoint document) const;

    std::int32_t LineCount() const { return lineCount_; }
    std::int32_t TotalHeight() const { return totalHeight_; }
    std::int32_t LineAtVertical(std::int32_t documentV) const;
    std::int32_t LineAtPoint(std::uint32_t packedPortPoint) const;
    // Document rectangle of a line: the text's left and right, its top and
    // bottom (less the spacing unless asked for).
    void GetLineRect(std::int32_t line, bool withSpacing, cLongRect* rect, std::int32_t* ascent) const;
    bool GetLineMetrics(std::int32_t line, cLineMetrics* metrics) const;
    // Height of the lines first .. last - 1.
    std::int32_t HeightOfLines(std::int32_t first, std::int32_t last) const;
    bool GetVisibleLines(const cShortRect& port, cVisibleLineList* list) const;

    ResultCode InsertLine(std::int32_t line, const cLineMetrics& metrics);
    ResultCode SetLineMetrics(std::int32_t line, const cLineMetrics& metrics);
    void DeleteLines(std::int32_t first, std::int32_t count);

    // For tests: entries must be non-empty, neighbours unequal, sums right.
    bool CheckInvariants() const;
    std::int32_t EntryCount() const { return Count(); }

private:
    struct Entry {
        std::int32_t count;
        cLineMetrics metrics;
    };
    // The table neither shifts ends nor opens a gap, so its entries stand
    // as stored; the line walks read them without the lazy checks of At.
    Entry& EntryAt(std::int32_t i) { return *static_cast<Entry*>(RawAt(i)); }
    const Entry& EntryAt(std::int32_t i) const { return *static_cast<const Entry*>(RawAt(i)); }

    // The entry holding a line, with its first line and the height above it.
    std::int32_t FindRun(std::int32_t line, std::int32_t* firstLine, std::int32_t* top) const;
    std::int32_t LineAtHeight(std::int32_t height) const;
    std::int32_t TextTop() const { return margins_.top; }
    void ClearCache() const { cachedEntry_ = -1; }
    ResultCode SetLine(std::int32_t entry, std::int32_t firstLine, std::int32_t line, const cLineMetrics& metrics);
    void MergeAround(std::int32_t entry);

    cLongPoint origin_;
    std::int32_t heightLimit_ = 0;
    std::int32_t wrapWidth_ = 0;
    cShortRect margins_;
    std::int32_t lineCount_ = 0;
    cLongPoint scroll_;
    std::int32_t totalHeight_ = 0;
    mutable std::int32_t cachedEntry_ = -1;
    mutable std::int32_t cachedFirstLine_ = 0;
    mutable std::int32_t cachedTop_ = 0;
};
